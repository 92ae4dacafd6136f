// Shared pieces of the skin generator (build-time tool, never linked into the
// plug-in): the look read from skin.txt, the resources it produces and the
// .bmp encoders the drawing layer of the editor reads back.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

// Resource kinds, numbered as the plug-in's resource lookup numbers them.
constexpr int kResBitmap = 0;
constexpr int kResFontMetrics = 1;

struct Resource {
    int type;
    int id;
    std::vector<unsigned char> bytes;
};

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0..1
    Rgb mix(const Rgb& o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
    Rgb scaled(double k) const { return {r * k, g * k, b * k}; }
};

// skin.txt: one setting a line, a name and its values.
class Look {
public:
    bool load(const std::string& path);
    // The values of the first line with this name; a missing name ends the
    // program with a message (the look file and the generator go together).
    const std::vector<std::string>& get(const std::string& name) const;
    // Every line with this name, in file order.
    std::vector<std::vector<std::string>> all(const std::string& name) const;
    int num(const std::string& name, std::size_t i = 0) const;
    Rgb colour(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> lines_;
};

Rgb parseColour(const std::string& hex);

// Cairo drawing surface of one image (ARGB32, cleared to transparent).
struct Canvas {
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void colour(const Rgb& c, double alpha = 1.0) const;
    // Straight (not premultiplied) colour and alpha of a pixel, 0..255.
    void pixel(int x, int y, int rgba[4]) const;
    int w, h;
    cairo_surface_t* surface;
    cairo_t* cr;
};

// .bmp file images, rows bottom-up, each padded to 4 bytes.
// 24-bit: the canvas composited over an opaque ground.
std::vector<unsigned char> bmp24(const Canvas& c, const Rgb& ground);
// 24-bit from grey levels (0 black .. 255 white), row-major top-down.
std::vector<unsigned char> bmp24Grey(int w, int h, const std::vector<unsigned char>& grey);
// 8-bit with a grey palette (index = level), row-major top-down levels.
std::vector<unsigned char> bmp8(int w, int h, const std::vector<unsigned char>& level);
// 32-bit for the editor's alpha blit: colour unpremultiplied, and the fourth
// byte the weight the destination keeps (255 - the canvas alpha), because
// that blit writes (s x (256 - w) + w x d) >> 8 with w from that byte.
std::vector<unsigned char> bmp32(const Canvas& c);
// The masked blit's pair: grey image (straight colour's luminance) and mask
// (the weight the destination keeps, 255 - alpha).
void greyAndMask(const Canvas& c, std::vector<unsigned char>& grey, std::vector<unsigned char>& mask);

// Fonts 0..3: images (bitmap ids of gui/skin_ids.h) and metric tables.
bool drawFonts(const Look& look, const std::string& fontDir, std::vector<Resource>& out);
// Every other bitmap; uses the fonts in fontDir for labels drawn into images.
void drawBitmaps(const Look& look, std::vector<Resource>& out, const std::string& fontDir);
// A PNG of every bitmap on a grey sheet, labelled with its id.
bool writeSheet(const std::vector<Resource>& items, const std::string& png, const std::string& fontDir);
