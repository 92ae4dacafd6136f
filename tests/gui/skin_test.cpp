// The skin built into the library: every resource the editor asks for is
// there, decodes as the drawing layer reads it, and has the shape the
// drawing relies on (film strip frames, background halves, font cells).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gui/skin_ids.h"
#include "platform/resources.h"

namespace {

std::uint32_t rd32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A bitmap resource decoded far enough to read pixels back; ok is false for
// anything the drawing layer could not read.
struct Bmp {
    bool ok = false;
    int w = 0, h = 0, bits = 0;
    const unsigned char* pixels = nullptr;
    int stride = 0;
    // Blue byte of (x, y), y from the top (grey images: their level).
    int level(int x, int y) const { return pixels[(h - 1 - y) * stride + x * bits / 8]; }
};

Bmp bitmap(int id) {
    Bmp b;
    const unsigned char* d = nullptr;
    std::size_t size = 0;
    if (!findResource(ResourceType::kBitmap, id, &d, &size) || size < 54 || d[0] != 'B' || d[1] != 'M') return b;
    b.w = static_cast<int>(rd32(d + 18));
    b.h = static_cast<int>(rd32(d + 22));
    b.bits = d[28] | (d[29] << 8);
    b.stride = (b.w * b.bits / 8 + 3) & ~3;
    std::size_t offset = rd32(d + 10);
    bool knownBits = b.bits == 8 || b.bits == 24 || b.bits == 32;
    // 8-bit images carry a palette of 256 entries before the pixels.
    bool palette = b.bits != 8 || offset >= 54 + 256 * 4;
    if (!knownBits || !palette || rd32(d + 14) != 40 || rd32(d + 30) != 0 || b.w <= 0 || b.h <= 0 ||
        rd32(d + 2) != size || offset + static_cast<std::size_t>(b.stride) * b.h > size)
        return b;
    b.pixels = d + offset;
    b.ok = true;
    return b;
}

struct Metrics {
    int height = 0;
    std::vector<int> advance;  // codes 0..256, quarter pixels
    std::vector<int> start;    // font 3: x of each code's glyph
};

Metrics metrics(int font) {
    Metrics m;
    const unsigned char* d = nullptr;
    std::size_t size = 0;
    if (!findResource(ResourceType::kFontMetrics, skin::fontMetrics(font), &d, &size)) return m;
    auto at = [&](std::size_t i) { return static_cast<int>(static_cast<std::int16_t>(d[2 * i] | (d[2 * i + 1] << 8))); };
    std::size_t values = size / 2;
    if (values < 258) return m;
    m.height = at(0);
    for (std::size_t i = 1; i <= 257; ++i) m.advance.push_back(at(i));
    for (std::size_t i = 258; i < values && i <= 514; ++i) m.start.push_back(at(i));
    return m;
}

// Darkest level in a box of a grey image (255: no ink).
int darkest(const Bmp& b, int x0, int y0, int x1, int y1) {
    int dark = 255;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) dark = std::min(dark, b.level(x, y));
    return dark;
}

// Ink-weighted mean x of a box, in pixels from its left edge.
double inkCentre(const Bmp& b, int x0, int y0, int x1, int y1) {
    double sum = 0, weight = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            double ink = 255 - b.level(x, y);
            sum += ink * (x - x0);
            weight += ink;
        }
    return weight > 0 ? sum / weight : -1;
}

TEST(Skin, CellFontsHoldFourPhaseRowsOfTenPixelCells) {
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        Bmp img = bitmap(skin::font(n));
        Metrics m = metrics(n);
        ASSERT_TRUE(img.ok);
        ASSERT_EQ(m.advance.size(), 257u);
        EXPECT_TRUE(m.start.empty());
        EXPECT_EQ(img.bits, 24);
        EXPECT_EQ(img.w, 95 * 10);
        EXPECT_EQ(img.h, 4 * m.height);
        EXPECT_GE(m.height, 8);
        // Fonts 0 and 1 are proportional; font 2 (values) is monospaced.
        if (n < 2) EXPECT_GT(m.advance['M'], m.advance['i']);
        else EXPECT_EQ(m.advance['M'], m.advance['i']);
        // Digits share one width, so a changing value does not jitter.
        for (int c = '1'; c <= '9'; ++c) EXPECT_EQ(m.advance[c], m.advance['0']) << c;
        // No glyph outgrows its cell.
        for (int c = 32; c <= 126; ++c) EXPECT_LE(m.advance[c], 4 * 10) << c;
        // Outside 32..126 a character advances as a space.
        EXPECT_EQ(m.advance[200], m.advance[' ']);
        EXPECT_EQ(m.advance[10], m.advance[' ']);

        auto cell = [&](int c) { return (c - 32) * 10; };
        EXPECT_EQ(darkest(img, cell(' '), 0, cell(' ') + 10, img.h), 255) << "space has ink";
        EXPECT_LT(darkest(img, cell('M'), 0, cell('M') + 10, m.height), 80) << "M has no dark ink";
        // Row p holds the glyph p quarter pixels further right.
        double row0 = inkCentre(img, cell('I'), 0, cell('I') + 10, m.height);
        for (int p = 1; p < 4; ++p) {
            double rowP = inkCentre(img, cell('I'), p * m.height, cell('I') + 10, (p + 1) * m.height);
            EXPECT_NEAR(rowP - row0, p * 0.25, 0.1) << "phase " << p;
        }
    }
}

TEST(Skin, LyricFontIsOneRowOfLatin1WithRisingStarts) {
    Bmp img = bitmap(skin::font(3));
    Metrics m = metrics(3);
    ASSERT_TRUE(img.ok);
    ASSERT_EQ(m.start.size(), 257u);
    EXPECT_EQ(img.h, m.height);
    EXPECT_EQ(img.w, m.start[256]);
    for (int c = 33; c <= 256; ++c) ASSERT_GT(m.start[c], m.start[c - 1]) << c;
    EXPECT_GT(m.advance['M'], m.advance['i']);
    // The German letters are real glyphs of their own.
    for (int c : {228, 246, 252, 196, 214, 220, 223}) {
        SCOPED_TRACE(c);
        EXPECT_LT(darkest(img, m.start[c], 0, m.start[c + 1], img.h), 100);
        EXPECT_GT(m.advance[c], m.advance[' ']);
    }
    // ä carries its dots: more ink than a plain a.
    auto ink = [&](int c) {
        double sum = 0;
        for (int y = 0; y < img.h; ++y)
            for (int x = m.start[c]; x < m.start[c + 1]; ++x) sum += 255 - img.level(x, y);
        return sum;
    };
    EXPECT_GT(ink(228), ink('a') * 1.1);
    EXPECT_EQ(darkest(img, m.start[' '], 0, m.start[' ' + 1], img.h), 255);
}

TEST(Skin, UnknownResourceLeavesOutputsAlone) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(&d);
    const unsigned char* before = d;
    std::size_t size = 7;
    EXPECT_FALSE(findResource(ResourceType::kBitmap, 0, &d, &size));
    EXPECT_FALSE(findResource(ResourceType::kBitmap, skin::kBitmapCount + 1, &d, &size));
    EXPECT_FALSE(findResource(ResourceType::kFontMetrics, 4, &d, &size));
    EXPECT_EQ(d, before);
    EXPECT_EQ(size, 7u);
}

}  // namespace
