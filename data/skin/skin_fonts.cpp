// The four bitmap fonts: glyph images and metric tables from DejaVu outlines.
//
// Fonts 0..2: codes 32..126 in cells of 10 pixels, one row of cells per
// quarter-pixel phase p (the glyph drawn p/4 pixel right of the cell's
// left edge), so text set at quarter-pixel positions keeps its spacing.
// Font 3 (lyrics): codes 32..255 in one row, each glyph at its own start.
// Ink is dark on white with anti-aliased greys: the editor's text blit
// paints the pen where the image is dark.
#include "skin_draw.h"

#include "gui/skin_ids.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kCell = 10;
constexpr int kFirst = 32;
constexpr int kLastAscii = 126;
constexpr int kLastLatin1 = 255;
constexpr int kCodes = 257;  // advance table: codes 0..256

struct Face {
    FT_Face face = nullptr;
    double gamma = 1.0;
    int ascent = 0, height = 0;
};

// Coverage (0..255) of one glyph drawn with its origin at (x, baseline) plus
// a shift of quarter pixels, added into a grey image (255 = no ink).
void drawGlyph(const Face& f, unsigned code, int quarterShift, int x, int top, int boxLeft, int boxRight,
               int imageW, std::vector<unsigned char>& ink) {
    // Light hinting fits the outline to the pixel grid vertically only, so
    // the horizontal quarter-pixel phases stay true.
    if (FT_Load_Char(f.face, code, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP)) return;
    FT_GlyphSlot g = f.face->glyph;
    if (g->format != FT_GLYPH_FORMAT_OUTLINE) return;
    FT_Outline_Translate(&g->outline, quarterShift * 16, 0);  // 26.6: a quarter pixel is 16
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL)) return;
    const FT_Bitmap& b = g->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
        for (unsigned col = 0; col < b.width; ++col) {
            int px = x + g->bitmap_left + static_cast<int>(col);
            int py = top + f.ascent - g->bitmap_top + static_cast<int>(row);
            if (px < boxLeft || px >= boxRight || py < top || py >= top + f.height) continue;
            double cover = b.buffer[row * static_cast<unsigned>(b.pitch) + col] / 255.0;
            cover = std::pow(cover, f.gamma);
            auto& dst = ink[static_cast<std::size_t>(py * imageW + px)];
            dst = static_cast<unsigned char>(std::lround(std::max(0.0, dst - cover * 255.0)));
        }
}

// Advance in quarter pixels, unhinted, so that the running quarter-pixel
// position of the text follows the outline font's own spacing.
int advanceQuarters(const Face& f, unsigned code) {
    if (FT_Load_Char(f.face, code, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP)) return 0;
    return static_cast<int>(std::lround(f.face->glyph->linearHoriAdvance * 4.0 / 65536.0));
}

bool hasGlyph(const Face& f, unsigned code) { return FT_Get_Char_Index(f.face, code) != 0; }

void put16(std::vector<unsigned char>& o, int v) {
    o.push_back(static_cast<unsigned char>(v & 255));
    o.push_back(static_cast<unsigned char>((v >> 8) & 255));
}

}  // namespace

bool drawFonts(const Look& look, const std::string& fontDir, std::vector<Resource>& out) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        std::fprintf(stderr, "make_skin: FreeType does not start\n");
        return false;
    }
    auto fonts = look.all("font");
    if (fonts.size() != 4) {
        std::fprintf(stderr, "make_skin: skin.txt must name fonts 0..3\n");
        return false;
    }
    for (const auto& row : fonts) {
        if (row.size() < 4) {
            std::fprintf(stderr, "make_skin: font line needs number, file, size, gamma\n");
            return false;
        }
        int n = std::atoi(row[0].c_str());
        Face f;
        std::string path = fontDir + "/" + row[1];
        if (FT_New_Face(lib, path.c_str(), 0, &f.face)) {
            std::fprintf(stderr, "make_skin: cannot open font %s\n", path.c_str());
            return false;
        }
        FT_Select_Charmap(f.face, FT_ENCODING_UNICODE);  // Latin-1 codes are their Unicode code points
        FT_Set_Char_Size(f.face, 0, static_cast<FT_F26Dot6>(std::atof(row[2].c_str()) * 64), 72, 72);
        f.gamma = std::atof(row[3].c_str());
        f.ascent = static_cast<int>((f.face->size->metrics.ascender + 63) / 64);
        f.height = f.ascent + static_cast<int>((-f.face->size->metrics.descender + 63) / 64);

        bool latin1 = n == 3;
        int last = latin1 ? kLastLatin1 : kLastAscii;
        int space = advanceQuarters(f, ' ');
        std::vector<int> advance(kCodes, space);
        for (int c = kFirst; c <= last; ++c)
            if (hasGlyph(f, static_cast<unsigned>(c)) && !(c >= 127 && c < 160)) advance[c] = advanceQuarters(f, c);

        std::vector<unsigned char> metrics;
        put16(metrics, f.height);
        for (int a : advance) put16(metrics, a);

        int w = 0, h = 0;
        std::vector<unsigned char> ink;
        if (!latin1) {
            w = (last - kFirst + 1) * kCell;
            h = 4 * f.height;
            ink.assign(static_cast<std::size_t>(w * h), 255);
            for (int p = 0; p < 4; ++p)
                for (int c = kFirst; c <= last; ++c) {
                    int x = (c - kFirst) * kCell;
                    drawGlyph(f, static_cast<unsigned>(c), p, x, p * f.height, x, x + kCell, w, ink);
                    // Half a pixel of anti-aliased edge may fall off the widest bold letters.
                    if (advance[c] + p > 4 * kCell + 2)
                        std::fprintf(stderr, "make_skin: font %d '%c' is wider than its cell\n", n, c);
                }
        } else {
            // Each glyph gets the pixels its advance covers plus one to keep
            // neighbours' anti-aliased edges apart; codes outside 32..255
            // start at the space.
            std::vector<int> start(kCodes, 0);
            int x = 0;
            for (int c = kFirst; c <= last; ++c) {
                start[c] = x;
                x += (advance[c] + 3) / 4 + 1;
            }
            start[256] = x;
            w = x;
            h = f.height;
            ink.assign(static_cast<std::size_t>(w * h), 255);
            for (int c = kFirst; c <= last; ++c)
                if (!(c >= 127 && c < 160))
                    drawGlyph(f, static_cast<unsigned>(c), 0, start[c], 0, start[c], start[c + 1], w, ink);
            for (int c = 0; c < kFirst; ++c) start[c] = start[kFirst];
            for (int s : start) put16(metrics, s);
        }
        out.push_back({kResBitmap, skin::font(n), bmp24Grey(w, h, ink)});
        out.push_back({kResFontMetrics, skin::fontMetrics(n), std::move(metrics)});
        FT_Done_Face(f.face);
    }
    FT_Done_FreeType(lib);
    return true;
}
