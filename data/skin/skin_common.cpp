/*
 * Reads skin.txt into name and value lines, wraps one cairo ARGB32 surface per image, and turns
 * finished canvases into uncompressed .bmp byte images. Look::load must succeed before any lookup,
 * and get, num and colour end the program on a missing name or value instead of returning a
 * default. Canvas::pixel undoes cairo's premultiplied storage, so every encoder works on straight
 * colour. Each encoder starts from bmpHead and then appends rows from the bottom up, padding a row
 * to four bytes where the pixel size needs it.
 */
#include "skin_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Text after '#' is dropped and a line with no words is skipped. Repeated names are all kept in
// file order: get sees only the first, all sees every one.
bool Look::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "make_skin: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string name, value;
        if (!(words >> name)) continue;
        std::vector<std::string> values;
        while (words >> value) values.push_back(value);
        lines_.emplace_back(name, values);
    }
    return true;
}

// Linear scan, so the earliest line with the name wins.
const std::vector<std::string>& Look::get(const std::string& name) const {
    for (const auto& [n, v] : lines_)
        if (n == name) return v;
    std::fprintf(stderr, "make_skin: skin.txt has no \"%s\"\n", name.c_str());
    std::exit(1);
}

std::vector<std::vector<std::string>> Look::all(const std::string& name) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& [n, v] : lines_)
        if (n == name) out.push_back(v);
    return out;
}

// atoi gives 0 for a value that is not a number, with no message.
int Look::num(const std::string& name, std::size_t i) const {
    const auto& v = get(name);
    if (i >= v.size()) {
        std::fprintf(stderr, "make_skin: \"%s\" needs value %zu\n", name.c_str(), i + 1);
        std::exit(1);
    }
    return std::atoi(v[i].c_str());
}

Rgb Look::colour(const std::string& name) const { return parseColour(get(name).at(0)); }

// Base 16 with no end check: "ff8000" gives r 1, g 128/255, b 0. Text that does not parse gives 0,
// which is black. Only the low 24 bits are used.
Rgb parseColour(const std::string& hex) {
    unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// Cairo image surfaces start fully transparent, which bmp24 and the masks rely on for untouched
// pixels.
Canvas::Canvas(int width, int height) : w(width), h(height) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
}

Canvas::~Canvas() {
    // The context holds a reference to the surface, so it is destroyed first.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void Canvas::colour(const Rgb& c, double alpha) const { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Cairo stores native-endian 32-bit words with premultiplied colour. Dividing by alpha with
// half-alpha rounding undoes that: stored red 64 at alpha 128 gives (64*255+64)/128 = 128. The
// flush makes pending drawing visible in the data.
void Canvas::pixel(int x, int y, int rgba[4]) const {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    int a = static_cast<int>(v >> 24);
    int pr = (v >> 16) & 255, pg = (v >> 8) & 255, pb = v & 255;
    rgba[3] = a;
    // A fully transparent pixel has no colour to recover, and returning zeros also avoids dividing
    // by zero.
    if (a == 0) {
        rgba[0] = rgba[1] = rgba[2] = 0;
        return;
    }
    rgba[0] = std::min(255, (pr * 255 + a / 2) / a);
    rgba[1] = std::min(255, (pg * 255 + a / 2) / a);
    rgba[2] = std::min(255, (pb * 255 + a / 2) / a);
}

namespace {

void put16(std::vector<unsigned char>& o, int v) {
    o.push_back(static_cast<unsigned char>(v));
    o.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Rounds the row's byte count up to a multiple of four: width 5 at 24 bits is 15 bytes, stored as
// 16.
int rowStride(int w, int bits) { return (w * bits / 8 + 3) & ~3; }

// File header, info header and (for 8 bits) the grey palette; pixels follow.
std::vector<unsigned char> bmpHead(int w, int h, int bits) {
    int palette = bits == 8 ? 256 * 4 : 0;
    uint32_t pixels = static_cast<uint32_t>(rowStride(w, bits) * h);
    // The 14-byte file header plus the 40-byte info header plus the palette gives where pixels
    // start.
    uint32_t offset = 14 + 40 + palette;
    std::vector<unsigned char> o;
    o.reserve(offset + pixels);
    o.push_back('B');
    o.push_back('M');
    put32(o, offset + pixels);
    put32(o, 0);
    put32(o, offset);
    put32(o, 40);
    put32(o, static_cast<uint32_t>(w));
    // A positive height marks a bottom-up file, which is why every encoder walks y from h-1 down
    // to 0.
    put32(o, static_cast<uint32_t>(h));
    put16(o, 1);
    put16(o, bits);
    put32(o, 0);  // uncompressed
    put32(o, pixels);
    put32(o, 2835);  // 72 dpi
    put32(o, 2835);
    put32(o, bits == 8 ? 256 : 0);
    put32(o, 0);
    // Entry i is blue, green and red all set to i with a zero reserved byte, so a pixel's index
    // equals its grey level.
    for (int i = 0; i < palette / 4; ++i) {
        o.push_back(static_cast<unsigned char>(i));
        o.push_back(static_cast<unsigned char>(i));
        o.push_back(static_cast<unsigned char>(i));
        o.push_back(0);
    }
    return o;
}

// Counts on from the bytes already in the row and pushes zeros until a multiple of four: 15
// written gives one zero, 16 gives none.
void padRow(std::vector<unsigned char>& o, int written) {
    while (written++ % 4) o.push_back(0);
}

// Clamps, then adds 0.5 before truncating, so 127.5 becomes 128.
unsigned char byte(double v) { return static_cast<unsigned char>(std::clamp(v, 0.0, 255.0) + 0.5); }

}  // namespace

std::vector<unsigned char> bmp24(const Canvas& c, const Rgb& ground) {
    std::vector<unsigned char> o = bmpHead(c.w, c.h, 24);
    int p[4];
    for (int y = c.h - 1; y >= 0; --y) {
        for (int x = 0; x < c.w; ++x) {
            c.pixel(x, y, p);
            // Straight colour weighted by alpha plus the ground weighted by the rest:
            // half-transparent white over a black ground gives about 128.
            double a = p[3] / 255.0;
            o.push_back(byte(p[2] * a + ground.b * 255 * (1 - a)));
            o.push_back(byte(p[1] * a + ground.g * 255 * (1 - a)));
            o.push_back(byte(p[0] * a + ground.r * 255 * (1 - a)));
        }
        padRow(o, c.w * 3);
    }
    return o;
}

std::vector<unsigned char> bmp24Grey(int w, int h, const std::vector<unsigned char>& grey) {
    std::vector<unsigned char> o = bmpHead(w, h, 24);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) o.push_back(grey[static_cast<std::size_t>(y * w + x)]);
        padRow(o, w * 3);
    }
    return o;
}

std::vector<unsigned char> bmp8(int w, int h, const std::vector<unsigned char>& level) {
    std::vector<unsigned char> o = bmpHead(w, h, 8);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) o.push_back(level[static_cast<std::size_t>(y * w + x)]);
        padRow(o, w);
    }
    return o;
}

std::vector<unsigned char> bmp32(const Canvas& c) {
    std::vector<unsigned char> o = bmpHead(c.w, c.h, 32);
    int p[4];
    // No padRow here: four bytes a pixel always fills whole words.
    for (int y = c.h - 1; y >= 0; --y)
        for (int x = 0; x < c.w; ++x) {
            c.pixel(x, y, p);
            o.push_back(static_cast<unsigned char>(p[2]));
            o.push_back(static_cast<unsigned char>(p[1]));
            o.push_back(static_cast<unsigned char>(p[0]));
            o.push_back(static_cast<unsigned char>(255 - p[3]));
        }
    return o;
}

void greyAndMask(const Canvas& c, std::vector<unsigned char>& grey, std::vector<unsigned char>& mask) {
    // The vectors are row-major top-down, the order bmp8 expects.
    grey.assign(static_cast<std::size_t>(c.w * c.h), 0);
    mask.assign(grey.size(), 255);
    int p[4];
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            c.pixel(x, y, p);
            std::size_t i = static_cast<std::size_t>(y * c.w + x);
            // Standard luma weights of red, green and blue.
            grey[i] = byte(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
            mask[i] = static_cast<unsigned char>(255 - p[3]);
        }
}
