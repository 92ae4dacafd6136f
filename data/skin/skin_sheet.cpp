// The contact sheet: every bitmap of the skin on one PNG, for judging the
// look by eye (make_skin --sheet). Reads the .bmp images back as the editor
// would: 8-bit images as grey, 32-bit images over a checkerboard with the
// destination weight in the fourth byte.
#include "skin_draw.h"

#include <algorithm>
#include <cstdio>

namespace {

uint32_t rd32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Paints a .bmp image onto the sheet at (x0, y0), at most maxW pixels wide.
void paint(const std::vector<unsigned char>& bmp, cairo_surface_t* sheet, int x0, int y0, int maxW) {
    int w = static_cast<int>(rd32(bmp, 18)), h = static_cast<int>(rd32(bmp, 22));
    int bits = bmp[28];
    std::size_t off = rd32(bmp, 10);
    int stride = (w * bits / 8 + 3) & ~3;
    unsigned char* data = cairo_image_surface_get_data(sheet);
    int sstride = cairo_image_surface_get_stride(sheet);
    int sw = cairo_image_surface_get_width(sheet), sh = cairo_image_surface_get_height(sheet);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < std::min(w, maxW); ++x) {
            const unsigned char* p = &bmp[off + static_cast<std::size_t>((h - 1 - y) * stride + x * bits / 8)];
            int r, g, b;
            int dx = x0 + x, dy = y0 + y;
            if (dx >= sw || dy >= sh) continue;
            if (bits == 8) {
                r = g = b = p[0];
            } else if (bits == 32) {
                int keep = p[3] + 1;
                int check = ((dx / 6 + dy / 6) & 1) ? 90 : 60;
                b = (p[0] * (256 - keep) + keep * check) >> 8;
                g = (p[1] * (256 - keep) + keep * check) >> 8;
                r = (p[2] * (256 - keep) + keep * check) >> 8;
            } else {
                b = p[0];
                g = p[1];
                r = p[2];
            }
            *reinterpret_cast<uint32_t*>(data + dy * sstride + dx * 4) =
                0xff000000u | static_cast<uint32_t>(r << 16 | g << 8 | b);
        }
}

}  // namespace

bool writeSheet(const std::vector<Resource>& items, const std::string& png, const std::string&) {
    // Shelf packing at full size; wide film strips are cut to their first
    // kMaxW pixels (their frames repeat the idea).
    constexpr int kWidth = 1800, kGap = 14, kMaxW = 900;
    struct Place {
        const Resource* r;
        int x, y, w, h;
    };
    std::vector<Place> places;
    int x = kGap, y = kGap, shelf = 0;
    for (const Resource& r : items) {
        if (r.type != kResBitmap) continue;
        int w = std::min<int>(static_cast<int>(rd32(r.bytes, 18)), kMaxW), h = static_cast<int>(rd32(r.bytes, 22));
        if (x + w + kGap > kWidth) {
            x = kGap;
            y += shelf + kGap + 12;
            shelf = 0;
        }
        places.push_back({&r, x, y + 12, w, h});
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
        cairo_show_text(cr, std::to_string(p.r->id).c_str());
    }
    cairo_surface_flush(sheet);
    for (const Place& p : places) paint(p.r->bytes, sheet, p.x, p.y, p.w);
    cairo_surface_mark_dirty(sheet);
    bool ok = cairo_surface_write_to_png(sheet, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(sheet);
    if (!ok) std::fprintf(stderr, "make_skin: cannot write %s\n", png.c_str());
    return ok;
}
