// The contact sheet: every bitmap of the skin on one PNG, for judging the
// look by eye (make_skin --sheet). Reads the .bmp images back as the editor
// would: 8-bit images as grey, 32-bit images over a checkerboard with the
// destination weight in the fourth byte.
#include "skin_draw.h"

#include "gui/skin_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Reads a little-endian 32-bit value. Offset 10 holds the pixel data start, 18 the width, 22 the
// height and byte 28 the bits per pixel, as in the BMP header.
uint32_t rd32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Paints a .bmp image onto the sheet at (x0, y0), at most maxW pixels wide.
void paint(const std::vector<unsigned char>& bmp, cairo_surface_t* sheet, int x0, int y0, int maxW) {
    int w = static_cast<int>(rd32(bmp, 18)), h = static_cast<int>(rd32(bmp, 22));
    int bits = bmp[28];
    std::size_t off = rd32(bmp, 10);
    // BMP rows are padded to a multiple of 4 bytes. A 9-pixel 24-bit row is 27 bytes and is stored
    // as 28.
    int stride = (w * bits / 8 + 3) & ~3;
    unsigned char* data = cairo_image_surface_get_data(sheet);
    int sstride = cairo_image_surface_get_stride(sheet);
    int sw = cairo_image_surface_get_width(sheet), sh = cairo_image_surface_get_height(sheet);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < std::min(w, maxW); ++x) {
            // BMP rows are stored bottom-up, so image row y is read from stored row h - 1 - y.
            const unsigned char* p = &bmp[off + static_cast<std::size_t>((h - 1 - y) * stride + x * bits / 8)];
            int r, g, b;
            int dx = x0 + x, dy = y0 + y;
            // Pixels beyond the sheet's edge are dropped rather than written outside the surface.
            if (dx >= sw || dy >= sh) continue;
            if (bits == 8) {
                r = g = b = p[0];
            } else if (bits == 32) {
                // keep = fourth byte + 1 (1..256) is how much of the underlying colour shows, here
                // a checkerboard of 6-pixel squares in greys 60 and 90. A fourth byte of 255 shows
                // only the checker, and 0 shows the image almost alone.
                int keep = p[3] + 1;
                int check = ((dx / 6 + dy / 6) & 1) ? 90 : 60;
                b = (p[0] * (256 - keep) + keep * check) >> 8;
                g = (p[1] * (256 - keep) + keep * check) >> 8;
                r = (p[2] * (256 - keep) + keep * check) >> 8;
            } else {
                // Other depths are read as 24-bit, with bytes in blue, green, red order.
                b = p[0];
                g = p[1];
                r = p[2];
            }
            *reinterpret_cast<uint32_t*>(data + dy * sstride + dx * 4) =
                0xff000000u | static_cast<uint32_t>(r << 16 | g << 8 | b);
        }
}


// ---- A mock editor page composed with the editor's own blending rules, to
// judge the skin at 100 % as it will look: background halves, panel bars
// (alpha blit, minimum alpha 0.6), knobs (masked blit, pen white), fields,
// buttons, meter frames and text in the bitmap fonts (blit mode 10).
struct Image {
    // at() flips rows the same way paint() does, because BMP pixels are stored bottom-up.
    int w = 0, h = 0, bits = 0, stride = 0;
    const unsigned char* px = nullptr;
    const unsigned char* at(int x, int y) const { return px + (h - 1 - y) * stride + x * bits / 8; }
};

// Mock writes straight into the bytes of its own 900 by 600 canvas, using the same weighting rules
// as above. compose() or composeScore() fills it, and both end in finish(), which makes it opaque
// and hands the surface back.
class Mock {
public:
    // The Image views and metric pointers point into items' bytes, so items must outlive the Mock.
    // Any resource that is not a bitmap is stored as metrics under its id.
    explicit Mock(const std::vector<Resource>& items) : c_(900, 600) {
        for (const Resource& r : items) {
            if (r.type == kResBitmap) {
                Image im;
                im.w = static_cast<int>(rd32(r.bytes, 18));
                im.h = static_cast<int>(rd32(r.bytes, 22));
                im.bits = r.bytes[28];
                im.stride = (im.w * im.bits / 8 + 3) & ~3;
                im.px = r.bytes.data() + rd32(r.bytes, 10);
                images_[r.id] = im;
            } else {
                metrics_[r.id] = &r.bytes;
            }
        }
        // The surface is flushed before its data pointer is taken, since every drawing call below
        // writes the bytes directly.
        cairo_surface_flush(c_.surface);
        data_ = cairo_image_surface_get_data(c_.surface);
        stride_ = cairo_image_surface_get_stride(c_.surface);
    }

    // The score page: score ground at its place, grid, the other parts'
    // notes at alpha 0.7 and the selected part's notes with a lyric, in the
    // score editor's fixed colours (COLORREF).
    cairo_surface_t* composeScore() {
        // Background 3's two 450-pixel halves fill the page. The score ground goes at (150, 62),
        // so ground coordinates below are offset by 150 and 62.
        copy(skin::backgroundLeft(3), 0, 0, 0, 0, 450, 600);
        copy(skin::backgroundRight(3), 0, 0, 450, 0, 450, 600);
        copy(skin::pagePicture(0), 0, 0, 9, 116, 20, 75);
        copy(skin::partPicture(0), 0, 0, 874, 114, 19, 48);
        copy(skin::kTransport, 0, 0, 402, 12, 225, 20);
        copy(skin::kScoreGround, 0, 0, 150, 62, 720, 507);
        // The off strip's first six buttons (6 × 21 = 126 px) fill the first well, then button 1
        // is replaced by its lit face from the on strip at x = 21. The later groups are cut the
        // same way, at well offsets 200 and 253.
        copy(skin::kToolbarOff, 0, 0, 150 + 63, 64, 126, 20);
        copy(skin::kToolbarOn, 21, 0, 150 + 63 + 21, 64, 21, 20);
        copy(skin::kToolbarOff, 126, 0, 150 + 200, 64, 42, 20);
        copy(skin::kToolbarOn, 168, 0, 150 + 253, 64, 21, 20);
        copy(skin::kToolbarOff, 189, 0, 150 + 274, 64, 42, 20);
        text(0, 156, 69, "C4", 0xc8c8c8);
        text(0, 156, 84, "1.2.0", 0xc8c8c8);
        int left = 150 + 64, top = 62 + 52;
        // A grid line is drawn every 20 px: dark on multiples of 80, mid grey on other multiples
        // of 40, light otherwise.
        for (int x = 0; x < 652; x += 20) {
            unsigned col = x % 80 == 0 ? 0x5a6e78 : x % 40 == 0 ? 0x7e8995 : 0xc8c8c8;
            for (int y = 0; y < 384; ++y) blend(left + x, top + y, col, 1);
        }
        // box blends a filled rectangle at weight a. With frame set, its one-pixel border is black
        // at full weight.
        auto box = [&](int x, int y, int w, int h, unsigned fill, double a, bool frame) {
            for (int yy = 0; yy < h; ++yy)
                for (int xx = 0; xx < w; ++xx) {
                    bool edge = frame && (xx == 0 || yy == 0 || xx == w - 1 || yy == h - 1);
                    blend(x + xx, y + yy, edge ? 0 : fill, edge ? 1 : a);
                }
        };
        unsigned parts[] = {0x6464ff, 0x64ff64, 0xff6464, 0xffff64, 0xff64ff, 0x64ffff, 0x646464, 0xffffff};
        // The seven other parts' notes are blended at 0.7 with colours parts[1..7], each 70 px
        // right of and 30 px below the one before.
        for (int k = 1; k < 8; ++k) box(left + 30 + k * 70, top + 60 + k * 30, 60, 6, parts[k], 0.7, false);
        // These strings are UTF-8 in the source; text() turns two-byte sequences back into Latin-1
        // codes for font 3.
        const char* words[] = {"Früh", "lings", "lied", "singt"};
        for (int k = 0; k < 4; ++k) {
            int x = left + 40 + k * 150, y = top + 150 - k * 12;
            box(x, y, 120, 6, k == 2 ? 0x646464 : 0xdcffff, 1, true);
            for (int yy = 0; yy < 6; ++yy) blend(x + 30, y + yy, 0x0000ff, 1);
            box(x, y - 18, 40, 15, 0xf0eef9, 0.8, false);
            text(3, x + 4, y - 17, words[k], 0x000000);
        }
        // The song position is a black line at x = 333 in the note area, across its full 384 rows.
        for (int y = 0; y < 384; ++y) blend(left + 333, top + y, 0x000000, 1);
        // The meter strip's frames are 11 px wide, so x = 11 × 15 is frame 15.
        copy(skin::kLevelMeter, 11 * 15, 0, 100, 300, 11, 49);
        return finish();
    }

    cairo_surface_t* compose() {
        copy(skin::backgroundLeft(0), 0, 0, 0, 0, 450, 600);
        copy(skin::backgroundRight(0), 0, 0, 450, 0, 450, 600);
        copy(skin::pagePicture(4), 0, 0, 9, 416, 20, 75);
        copy(skin::partPicture(2), 0, 0, 874, 210, 19, 48);
        copy(skin::kTransport, 0, 0, 402, 12, 225, 20);
        // The lit frame starts at x = 225, the idle frame's width, so 225 + 6 × 32 is the lit face
        // of button 6. That is the default (play) case of transportIcon.
        copy(skin::kTransport, 225 + 6 * 32, 0, 402 + 6 * 32, 12, 32, 20);  // playing
        copy(skin::kFileMenuOff, 0, 0, 660, 13, 48, 18);
        panel(50, 60, 380, 200, "Choir settings");
        panel(450, 60, 400, 200, "Master");
        panel(50, 280, 800, 290, "MIDI import");
        const char* names[] = {"Voices", "Detune", "Jitter", "Gender", "Pan", "Spread"};
        // The value is used directly as the film-strip frame index. For k = 0..5 it gives 0, 25,
        // 50, 76, 101 and 127, and knob 2 is drawn focused.
        for (int k = 0; k < 6; ++k) knob(skin::kKnobLarge, 42, 70 + k * 58, 100, 127 * k / 5, names[k], k == 2);
        for (int k = 0; k < 8; ++k) knob(skin::kKnobSmall, 32, 470 + k * 46, 100, 16 * k + 8, "Lvl", false);
        for (int k = 0; k < 8; ++k) knob(skin::kKnobMini, 21, 470 + k * 46, 170, 127 - 16 * k, "", false);
        // k × 3 % 24 picks meter frames 0, 3, ..., 21.
        for (int k = 0; k < 8; ++k) copy(skin::kLevelMeter, 11 * (k * 3 % 24), 0, 470 + k * 46 + 5, 200, 11, 49);
        copy(skin::kSpinField, 0, 0, 70, 320, 56, 16);
        text(0, 74, 322, "120.00", 0xffffff);
        copy(skin::kSpinFieldFocused, 0, 0, 140, 320, 56, 16);
        text(0, 144, 322, "4 / 4", 0xffffff);
        copy(skin::kSelectionField, 0, 0, 210, 320, 96, 16);
        text(0, 214, 322, "automatic", 0xffffff);
        copy(skin::kInfoField, 0, 0, 320, 320, 120, 16);
        text(0, 324, 322, "CPU 3.2 %", 0xc8c8c8);
        copy(skin::kButtonOff, 0, 0, 70, 350, 48, 16);
        text(0, 94, 352, "Loop", 0xc8c8c8, true);
        copy(skin::kButtonOn, 0, 0, 130, 350, 48, 16);
        text(0, 154, 352, "Sync", 0xb4ffff, true);
        copy(skin::kCheckOn, 0, 0, 190, 351, 14, 14);
        copy(skin::kTabOn, 0, 0, 220, 350, 64, 18);
        copy(skin::kTabOff, 0, 0, 286, 350, 64, 18);
        copy(skin::kEditFieldBig, 0, 0, 70, 380, 180, 18);
        text(3, 74, 383, "Grüße aus Köln", 0xffffff);
        text(2, 270, 380, "-12.5 dB", 0xffffff);
        copy(skin::kSliderTrack, 0, 0, 460, 300, 42, 144);
        copy(skin::kSliderHandle, 0, 0, 466, 300 + 8 + 40 - 6, 30, 12);
        // Modulation wheel frames are 12 px wide, so x = 12 × 90 is frame 90.
        copy(skin::kModWheel, 12 * 90, 0, 520, 320, 12, 50);
        // Fourteen white keys sit 14 px apart, and key 9 is shown pressed.
        for (int k = 0; k < 14; ++k)
            copy(k == 9 ? skin::kKeyWhiteDown : skin::kKeyWhite, 0, 0, 560 + k * 14, 320, 14, 60);
        int blacks[] = {0, 1, 3, 4, 5, 7, 8, 10, 11, 12};
        // Each black key sits 10 px into the white key of its index in blacks, and the one after
        // white key 4 is shown pressed.
        for (int b : blacks) copy(b == 4 ? skin::kKeyBlackDown : skin::kKeyBlack, 0, 0, 560 + b * 14 + 10, 320, 9, 38);
        copy(skin::kToolbarOff, 0, 0, 70, 420, 231, 20);
        copy(skin::kToolbarOn, 21, 0, 91, 420, 21, 20);
        text(0, 70, 450, "The quick brown fox jumps over the lazy dog 0123456789", 0xc8c8c8);
        text(1, 70, 466, "PANEL TITLES IN FONT 1: DISTORTION ECHO/DELAY", 0xffffff);
        text(2, 70, 482, "Large values 440.0 Hz", 0xb4ffff);
        // Font 3 is drawn on the ground colour 0xd2faf9 instead of over the pixels already there.
        text(3, 70, 502, "Lyrics: Über Bäche ließ die Möwe Öl und Ärger zurück", 0x000000, false, 0xd2faf9);
        return finish();
    }

    cairo_surface_t* finish() {
        // Setting every fourth byte to 255 makes the ARGB32 surface opaque, so painting it onto
        // the sheet covers what is under it.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 900; ++x) dst(x, y)[3] = 255;
        // The surface must be marked dirty after the direct byte writes, before cairo reads it
        // again.
        cairo_surface_mark_dirty(c_.surface);
        return c_.surface;
    }

private:
    unsigned char* dst(int x, int y) { return data_ + y * stride_ + x * 4; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < 900 && y < 600; }

    // Only the first three bytes are copied, so a 32-bit image's fourth byte is ignored here.
    // Pixels outside the source image or the canvas are skipped.
    void copy(int id, int sx, int sy, int dx, int dy, int w, int h) {
        const Image& im = images_[id];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!inside(dx + x, dy + y) || sx + x >= im.w || sy + y >= im.h) continue;
                const unsigned char* s = im.at(sx + x, sy + y);
                unsigned char* d = dst(dx + x, dy + y);
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
    }

    // Fourth byte + 1 = weight the destination keeps, at least minAlpha.
    void alpha(int id, int dx, int dy, int w, int h, double minAlpha) {
        const Image& im = images_[id];
        // floor is the least weight the destination keeps: 0.6 gives 153 of 256. A pixel whose
        // fourth byte is 0 then mixes as (s × 103 + d × 153) >> 8 instead of replacing d.
        int floor = static_cast<int>(minAlpha * 256);
        for (int y = 0; y < std::min(h, im.h); ++y)
            for (int x = 0; x < std::min(w, im.w); ++x) {
                if (!inside(dx + x, dy + y)) continue;
                const unsigned char* s = im.at(x, y);
                unsigned char* d = dst(dx + x, dy + y);
                int keep = std::max(s[3] + 1, floor);
                for (int k = 0; k < 3; ++k) d[k] = static_cast<unsigned char>((s[k] * (256 - keep) + keep * d[k]) >> 8);
            }
    }

    // The corner goes at (x, y), the top bar starts at the corner's right edge one pixel lower,
    // and a 4-pixel side strip runs down from below the corner. All three keep at least 60 % of
    // what lies under them.
    void panel(int x, int y, int w, int h, const char* label) {
        const Image& corner = images_[skin::kPanelCorner];
        alpha(skin::kPanelCorner, x, y, corner.w, corner.h, 0.6);
        alpha(skin::kPanelTop, x + corner.w, y + 1, w - corner.w, images_[skin::kPanelTop].h, 0.6);
        alpha(skin::kPanelSide, x, y + corner.h, 4, h - corner.h, 0.6);
        // The spacing argument counts in quarter pixels, so 2 opens each letter gap by half a
        // pixel.
        text(0, x + 10, y + 4, label, 0xffffff, false, -1, 2);
    }

    void knob(int id, int size, int x, int y, int value, const char* label, bool focused) {
        const Image& g = images_[id];
        // The mask strip is the resource right after the grey strip (id + 1). Frame f starts at x
        // = f × size in both strips.
        const Image& m = images_[id + 1];
        int f = value;
        for (int yy = 0; yy < size; ++yy)
            for (int xx = 0; xx < size; ++xx) {
                int v = *g.at(f * size + xx, yy), mk = *m.at(f * size + xx, yy);
                unsigned char* d = dst(x + xx, y + yy);
                // The mask byte + 1 is the weight the destination keeps, as for 32-bit images. A
                // mask of 255 leaves the background almost untouched, and 0 shows the grey value v
                // almost alone.
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<unsigned char>((((v * 256) >> 8) * (256 - (mk + 1)) + (mk + 1) * d[k]) >> 8);
            }
        // Only the large and mini knobs get dots; the small knob gets none.
        if (id == skin::kKnobLarge || id == skin::kKnobMini) {
            // The editor's dotted value arc.
            bool large = id == skin::kKnobLarge;
            double cx = x + size / 2.0 + (large ? 0 : 0), cy = y + size / 2.0 + (large ? 2 : 0), r = large ? 18 : 10;
            double step = large ? 3.14159265 / 20 : 3.14159265 / 15;
            double a0 = large ? 5.9 * step : 4.5 * step;
            double a1 = large ? (value * 30 / 127.0 + 5.8) * step : (value * 22.5 / 127 + 4.5) * step;
            unsigned col = large ? 0xffdcdc : 0xa0a0a0;
            // Dots step by one angle step from a0 while t ≤ a1 + half a step, on knobPoint's angle
            // scale. A large knob at value 0 has a1 = 5.8 steps, which gives the single dot at
            // 5.9. At 127, a1 = 35.8 steps, which gives about 31 dots up to 35.9.
            for (double t = a0; t <= a1 + step / 2; t += step) dot(cx - r * std::sin(t), cy + r * std::cos(t), col);
        }
        // The label is bold and centred under the knob.
        if (*label) text(0, x + size / 2, y + size + 2, label, focused ? 0xb4ffff : 0xc8c8c8, true);
    }

    // Pen as COLORREF 0x00BBGGRR, as the editor passes colours.
    void blend(int x, int y, unsigned pen, double w) {
        if (!inside(x, y) || w <= 0) return;
        unsigned char* d = dst(x, y);
        // COLORREF keeps red in the low byte, while the canvas stores blue, green, red. So p[0]
        // takes bits 16..23 (blue) to match d[0].
        int p[3] = {static_cast<int>((pen >> 16) & 255), static_cast<int>((pen >> 8) & 255), static_cast<int>(pen & 255)};
        for (int k = 0; k < 3; ++k) d[k] = static_cast<unsigned char>(std::lround(p[k] * w + d[k] * (1 - w)));
    }

    void dot(double fx, double fy, unsigned pen) {
        // The dot is a 4/3-pixel square centred on (fx + 0.5, fy + 0.5), and each pixel it touches
        // is blended by the area covered. At fx = fy = 10, the centre pixel gets 1, its four
        // neighbours about 0.17 and the corners about 0.03.
        double x0 = fx + 0.5 - 2.0 / 3, x1 = fx + 0.5 + 2.0 / 3, y0 = fy + 0.5 - 2.0 / 3, y1 = fy + 0.5 + 2.0 / 3;
        for (int y = static_cast<int>(std::floor(y0)); y < y1; ++y)
            for (int x = static_cast<int>(std::floor(x0)); x < x1; ++x) {
                double cover = (std::min<double>(x + 1, x1) - std::max<double>(x, x0)) *
                               (std::min<double>(y + 1, y1) - std::max<double>(y, y0));
                blend(x, y, pen, cover);
            }
    }

    // Text in font n at (x, y), mode 10 (transparent) or on a ground colour.
    void text(int n, int x, int y, const std::string& s, unsigned pen, bool centre = false, long ground = -1,
              int spacing = 0) {
        const Image& img = images_[skin::font(n)];
        const std::vector<unsigned char>& m = *metrics_[n];
        // Metrics are little-endian 16-bit values. Entry 0 is the height, and entries 1..257 are
        // the advances in quarter pixels for codes 0..256. For font 3, the glyph starts follow
        // from entry 258 on.
        auto val = [&](int i) { return static_cast<int>(static_cast<int16_t>(m[2 * i] | (m[2 * i + 1] << 8))); };
        int height = val(0);
        auto advance = [&](int c) { return val(1 + c); };
        std::vector<int> codes;
        for (std::size_t i = 0; i < s.size(); ++i) {
            unsigned char ch = static_cast<unsigned char>(s[i]);
            // A byte of 0xC0 or more is taken as a two-byte UTF-8 lead. For example, C3 BC gives
            // (3 << 6) | 0x3C = 252.
            if (ch >= 0xc0 && i + 1 < s.size()) {  // UTF-8 Latin-1 letters of this source file
                codes.push_back(((ch & 0x1f) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3f));
            } else {
                codes.push_back(ch);
            }
        }
        int width = 0;
        for (int c : codes) width += advance(c) + spacing;
        width += static_cast<int>(codes.size()) * spacing / 4;
        // width is counted in quarter pixels, so width / 8 is half the text's width in pixels.
        if (centre) x -= width / 8;
        // xq is the pen position in quarter pixels. Its low two bits choose the glyph row for
        // fonts 0..2, and xq >> 2 is the pixel column.
        int xq = x * 4;
        int p[3] = {static_cast<int>((pen >> 16) & 255), static_cast<int>((pen >> 8) & 255), static_cast<int>(pen & 255)};
        for (int c : codes) {
            // advance + spacing is rounded to the nearest whole pixel, which gives the number of
            // columns copied for this glyph.
            int box = (advance(c) + spacing + 2) >> 2;
            int sx, sy;
            if (n < 3) {
                // Fonts 0..2 have 10-pixel cells for codes 32..126 only, so other codes show as a
                // space. Each quarter-pixel phase is its own row, height pixels tall.
                int cc = c < 32 || c > 126 ? 32 : c;
                sx = (cc - 32) * 10;
                sy = (xq & 3) * height;
            } else {
                sx = val(258 + c);
                sy = 0;
            }
            for (int yy = 0; yy < height; ++yy)
                for (int xx = 0; xx < box; ++xx) {
                    int dx = (xq >> 2) + xx, dy = y + yy;
                    if (!inside(dx, dy) || sx + xx >= img.w) continue;
                    int sv = *img.at(sx + xx, sy + yy);
                    unsigned char* d = dst(dx, dy);
                    for (int k = 0; k < 3; ++k) {
                        int base = ground < 0 ? d[k] : static_cast<int>((ground >> (16 - 8 * k)) & 255);
                        // A grey of 255 means no ink. The result is pen × (255 - sv) plus the base
                        // × sv, shifted down by 8. The base is the pixel already there, or the
                        // ground colour when one is given.
                        d[k] = static_cast<unsigned char>((p[k] * (255 - sv) + base * sv) >> 8);
                    }
                }
            xq += advance(c) + spacing;
        }
    }

    // data_ and stride_ address the pixel bytes of c_'s surface and are read once, in the
    // constructor.
    Canvas c_;
    unsigned char* data_;
    int stride_;
    std::map<int, Image> images_;
    std::map<int, const std::vector<unsigned char>*> metrics_;
};

}  // namespace

bool writeSheet(const std::vector<Resource>& items, const std::string& png, const std::string&) {
    // Shelf packing at full size; wide film strips are cut to their first
    // kMaxW pixels (their frames repeat the idea).
    constexpr int kWidth = 1842, kGap = 14, kMaxW = 900;
    struct Place {
        const Resource* r;
        int x, y, w, h;
    };
    std::vector<Place> places;
    constexpr int kMockH = 600;
    // Shelves start below the row of two 600-pixel mock pages.
    int x = kGap, y = kMockH + 2 * kGap, shelf = 0;
    for (const Resource& r : items) {
        if (r.type != kResBitmap) continue;
        int w = std::min<int>(static_cast<int>(rd32(r.bytes, 18)), kMaxW), h = static_cast<int>(rd32(r.bytes, 22));
        // When the next image would cross the right edge, a new shelf starts. It sits below the
        // previous shelf's tallest image, plus the gap and 12 px for the id labels.
        if (x + w + kGap > kWidth) {
            x = kGap;
            y += shelf + kGap + 12;
            shelf = 0;
        }
        // Each image sits 12 px below its shelf's top, leaving room for its id, which is drawn
        // with its baseline 2 px above the image.
        places.push_back({&r, x, y + 12, w, h});
        // The cursor advances at least 24 px, so the ids of narrow images do not run into each
        // other.
        x += std::max(w, 24) + kGap;
        shelf = std::max(shelf, h);
    }
    int height = y + shelf + kGap + 12;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.47);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 0.6);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    for (const Place& p : places) {
        cairo_move_to(cr, p.x, p.y - 2);
        // The ids are drawn before the images are written, into the 12-pixel band that paint()
        // leaves untouched.
        cairo_show_text(cr, std::to_string(p.r->id).c_str());
    }
    // paint() writes the surface's bytes directly, so cairo's pending drawing is flushed first.
    cairo_surface_flush(sheet);
    for (const Place& p : places) paint(p.r->bytes, sheet, p.x, p.y, p.w);
    // Each Mock composes on its own canvas and keeps pointers into items, which live through this
    // call.
    Mock page(items), score(items);
    cairo_set_source_surface(cr, page.compose(), kGap, kGap);
    cairo_paint(cr);
    // The score page goes at x = 2 × 14 + 900 = 928. With its 900 px and one more gap, that fills
    // kWidth = 1842.
    cairo_set_source_surface(cr, score.composeScore(), 2 * kGap + 900, kGap);
    cairo_paint(cr);
    cairo_surface_mark_dirty(sheet);
    bool ok = cairo_surface_write_to_png(sheet, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(sheet);
    // A write failure is reported only after the context and surface have been released.
    if (!ok) std::fprintf(stderr, "make_skin: cannot write %s\n", png.c_str());
    return ok;
}
