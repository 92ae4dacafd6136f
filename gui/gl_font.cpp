/*
 * Keeps one shared table of four font faces, each holding a glyph height, per-code advances, font
 * 3's per-code starts and an image source, and answers measuring and drawing queries for the face
 * a CGLFont object has selected. faces() builds the table from 16-bit metric resources. install
 * overwrites one face, and restoreBuiltIn rereads all four, so both change what every object sees.
 * An object holds only its font number and spacing. glyphCode turns a character into the table
 * index that advance, glyphOrigin and measure use.
 */
#include "gui/gl_font.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/skin_ids.h"
#include "platform/resources.h"

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCellCode = 126;
constexpr int kLastRowCode = 255;
// Values in a metric table: height, advances, and for font 3 the starts.
constexpr size_t kCellMetrics = 1 + CGLFont::kCodes;
constexpr size_t kRowMetrics = 1 + 2 * CGLFont::kCodes;

struct Face {
    const CGLBitmap* image = nullptr;  // set by install; null: the built-in image (builtIn) or none
    bool builtIn = false;
    int height = 0;
    int16_t advance[CGLFont::kCodes] = {};
    int16_t start[CGLFont::kCodes] = {};
};

// Always reads values[0..257], so callers must check first that at least 258 values are present. A
// zero or negative height is stored as 0, which makes glyphHeight fall back to the image. Starts
// are copied only for font 3 with all 515 values.
void fill(Face& face, int n, const int16_t* values, size_t count) {
    face.height = values[0] > 0 ? values[0] : 0;
    std::memcpy(face.advance, values + 1, sizeof face.advance);
    if (n == CGLFont::kRowFont && count >= kRowMetrics) std::memcpy(face.start, values + 1 + CGLFont::kCodes, sizeof face.start);
}

size_t needed(int n) { return n == CGLFont::kRowFont ? kRowMetrics : kCellMetrics; }

// The built-in metrics; the images are taken from the skin when drawn.
void loadBuiltIn(Face* faces) {
    for (int n = 0; n < CGLFont::kFonts; ++n) {
        faces[n] = Face();
        faces[n].builtIn = true;
        const unsigned char* data = nullptr;
        size_t size = 0;
        // A missing or short table leaves the reset face: built-in image, height 0, every advance
        // 0.
        if (!findResource(ResourceType::kFontMetrics, skin::fontMetrics(n), &data, &size) || size / 2 < needed(n)) continue;
        int16_t values[kRowMetrics] = {};
        // Little-endian pairs, capped at 515 values; e.g. a 600-byte table gives 300 values,
        // enough for fonts 0..2 but skipped for font 3.
        size_t count = size / 2 < kRowMetrics ? size / 2 : kRowMetrics;
        for (size_t i = 0; i < count; ++i) values[i] = int16_t(data[2 * i] | data[2 * i + 1] << 8);
        fill(faces[n], n, values, count);
    }
}

// The metrics are read the first time a font measures or draws, not when a
// drawing context (and with it a plug-in's editor) is made.
Face* faces() {
    // The same array serves every object; install and restoreBuiltIn change it in place.
    static Face* const table = [] {
        static Face built[CGLFont::kFonts];
        loadBuiltIn(built);
        return built;
    }();
    return table;
}

}  // namespace

CGLFont::CGLFont() = default;

bool CGLFont::install(int n, const int16_t* values, size_t count, const CGLBitmap* image) {
    if (n < 0 || n >= kFonts || values == nullptr || count < needed(n)) return false;
    Face& face = faces()[n];
    fill(face, n, values, count);
    // Without an image the face keeps its earlier image source, built-in or installed.
    if (image != nullptr) {
        face.image = image;
        face.builtIn = false;
    }
    return true;
}

void CGLFont::restoreBuiltIn() { loadBuiltIn(faces()); }

void CGLFont::select(int n) { number = n >= 0 && n < kFonts ? n : 0; }

int CGLFont::glyphHeight() const {
    const Face& face = faces()[number];
    // Otherwise the image's height is used: all of it for font 3, a quarter for the others, e.g.
    // 64 → 16.
    if (face.height > 0) return face.height;
    // No metrics: the image's shape tells the height.
    return number == kRowFont ? image().height() : image().height() / kPhases;
}

// Results stay within 32..255, so they always index advance and start in bounds.
int CGLFont::glyphCode(unsigned char c) const {
    if (number == kRowFont) {
        switch (c) {
            case 128: return 196;  // Ä
            case 133: return 214;  // Ö
            case 134: return 220;  // Ü
            case 138: return 228;  // ä
            case 154: return 246;  // ö
            case 159: return 252;  // ü
            case 167: return 223;  // ß
            default: return c >= kFirstCode && c <= kLastRowCode ? c : kFirstCode;
        }
    }
    return c >= kFirstCode && c <= kLastCellCode ? c : kFirstCode;
}

int CGLFont::advance(int code) const { return code >= 0 && code < kCodes ? faces()[number].advance[code] : 0; }

void CGLFont::glyphOrigin(int code, int phase, int& x, int& y) const {
    if (code < 0 || code >= kCodes) code = kFirstCode;
    if (number == kRowFont) {
        x = faces()[number].start[code];
        y = 0;
        return;
    }
    // E.g. code 65 at phase 5 gives x = 33 × 10 = 330 and y = (5 & 3) = one glyph height; the mask
    // relies on kPhases being a power of two.
    x = (code - kFirstCode) * kCellWidth;
    y = (phase & (kPhases - 1)) * glyphHeight();
}

const CGLBitmap& CGLFont::image() const {
    static const CGLBitmap none;
    const Face& face = faces()[number];
    if (face.builtIn) return CGLBitmapCache().font(number);
    return face.image != nullptr ? *face.image : none;
}

int CGLFont::measure(const char* text, size_t count) const {
    if (text == nullptr) return 0;
    const Face& face = faces()[number];
    // Summed in long long and clamped. E.g. advances 24 and 28 with spacing 4: 28 + 32 + 2 × 4 / 4
    // = 62.
    long long width = 0;
    for (size_t i = 0; i < count; ++i) width += face.advance[glyphCode(static_cast<unsigned char>(text[i]))] + spacing;
    width += (long long)count * spacing / 4;
    return int(std::clamp<long long>(width, INT32_MIN, INT32_MAX));
}

int CGLFont::measure(const char* text) const { return text == nullptr ? 0 : measure(text, std::strlen(text)); }
