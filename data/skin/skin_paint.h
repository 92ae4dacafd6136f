// The skin generator's bitmap painters (build-time tool): the Painter
// draws every bitmap but the fonts; its parts live in skin_backgrounds.cpp,
// skin_controls.cpp and skin_editors.cpp, the shapes they share in
// skin_shapes.cpp.
#pragma once

#include "skin_draw.h"

#include "gui/skin_ids.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

constexpr double kPi = 3.14159265358979323846;

// ---- Text drawn into images (labels of the title, pictures and icons):
// the DejaVu files themselves, not the system's font choice, so the output
// is the same on every machine.
class Type {
public:
    explicit Type(const std::string& dir) {
        FT_Init_FreeType(&lib_);
        sans_ = load(dir + "/DejaVuSans.ttf");
        bold_ = load(dir + "/DejaVuSans-Bold.ttf");
        options_ = cairo_font_options_create();
        cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
    }
    ~Type() {
        cairo_font_options_destroy(options_);
        for (auto* f : {sans_, bold_}) cairo_font_face_destroy(f);
        for (auto* f : faces_) FT_Done_Face(f);
        FT_Done_FreeType(lib_);
    }
    // Text with its left end (align 0), centre (1) or right end (2) at x
    // and its baseline at y; letter spacing in pixels.
    void text(const Canvas& c, const std::string& s, double x, double y, double size, bool bold, int align = 0,
              double spacing = 0) const {
        cairo_set_font_face(c.cr, bold ? bold_ : sans_);
        cairo_set_font_size(c.cr, size);
        cairo_set_font_options(c.cr, options_);
        double width = 0;
        for (char ch : s) width += advance(c, ch) + spacing;
        width -= spacing;
        double at = x - (align == 1 ? width / 2 : align == 2 ? width : 0);
        for (char ch : s) {
            char one[2] = {ch, 0};
            cairo_move_to(c.cr, at, y);
            cairo_show_text(c.cr, one);
            at += advance(c, ch) + spacing;
        }
    }

private:
    static double advance(const Canvas& c, char ch) {
        char one[2] = {ch, 0};
        cairo_text_extents_t e;
        cairo_text_extents(c.cr, one, &e);
        return e.x_advance;
    }
    cairo_font_face_t* load(const std::string& path) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib_, path.c_str(), 0, &face)) {
            std::fprintf(stderr, "make_skin: cannot open font %s\n", path.c_str());
            std::exit(1);
        }
        faces_.push_back(face);
        return cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    FT_Library lib_{};
    std::vector<FT_Face> faces_;
    cairo_font_face_t* sans_;
    cairo_font_face_t* bold_;
    cairo_font_options_t* options_;
};

// ---- Shapes (skin_shapes.cpp)
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void vertical(const Canvas& c, double y0, double y1, const Rgb& top, const Rgb& bottom);
// The point of a knob angle t: t = 0 points straight down and t grows
// clockwise on the screen, as the editor draws its value arcs.
void knobPoint(double cx, double cy, double r, double t, double& x, double& y);
// Arc on the knob's angle scale from t0 to t1.
void knobArc(cairo_t* cr, double cx, double cy, double r, double t0, double t1);
void triangle(cairo_t* cr, double x, double y, double w, double h, bool right);
void transportIcon(cairo_t* cr, int b, double cx, double cy);
void tick(cairo_t* cr, double x, double y, double size);
void downArrow(cairo_t* cr, double x, double y, double w);
void toolIcon(const Canvas& c, int k);

// The knobs' sweep: 270 degrees, from lower left (value 0) clockwise to
// lower right, matching the value arcs the editor draws around them.
constexpr double kSweepStart = 0.3 * kPi;
constexpr double kSweep = 1.5 * kPi;

struct Out {
    std::vector<Resource>& items;
    void add(int id, std::vector<unsigned char> bytes) { items.push_back({kResBitmap, id, std::move(bytes)}); }
};

using Icon = std::function<void(cairo_t*, double, double)>;

class Painter {
public:
    Painter(const Look& look, std::vector<Resource>& items, const std::string& fontDir);
    void all();

private:
    // ---- Backgrounds: one geometry, ten grounds.
    void backgrounds();
    // Faint, regular patterns (regular so the archive stays small).
    void texture(const Canvas& c, const std::string& kind, const Rgb& ground);
    // The frame every background shares: title strip with the name, the
    // page tabs at the left and the part tabs at the right.
    void frame(const Canvas& c, const Rgb& top, const Rgb& bottom);
    // Page tab p (vertical, label reading upwards) at its place on a
    // canvas whose origin is at (ox, oy) of the window.
    void pageTab(const Canvas& c, int p, bool chosen, double ox = 0, double oy = 0);
    void partTab(const Canvas& c, int i, bool chosen, double ox, double oy);
    // The chosen page's and part's tabs, drawn over the ground of
    // background 0 so that they sit on any background alike.
    void backgroundPictures();
    // ---- Knobs: grey film strips with a mask (tinted white by the blit).
    void knobs();
    // body: body radius; ring: radius of the value arc (drawn here when
    // ownArc, else by the editor; a dark groove marks its path either way).
    void knobStrip(int id, int maskId, int size, int frames, double cx, double cy, double body, double ring,
                   bool ownArc);
    // ---- Slider and modulation wheel
    void sliderAndWheel();
    // ---- Level meter: frame s lights the lowest s of 23 segments.
    void meter();
    // ---- Transport bar: seven 32-pixel buttons, idle frame then lit frame.
    void transport();
    // ---- Buttons
    void buttonFace(const Canvas& c, double x, double y, double w, double h, bool on, double r = 3);
    void buttonPair(int offId, int onId, const char* sizeName, const Icon& icon = {});
    void buttons();
    // ---- Text field grounds: dark wells with a fine edge.
    void well(int id, const char* sizeName, const Rgb& edge, const Rgb& fill);
    void wellOn(const Canvas& c, double x, double y, double w, double h, const Rgb& edge, const Rgb& fill);
    void fields();
    // ---- Panel header bars (32-bit): the editor blends them at 40 % at
    // most, so they are drawn bright.
    void panelBars();
    // ---- Scrollbars
    void scrollbars();
    // ---- Menus and dialogs. The menu body is near-white with dark text.
    void menusAndDialogs();
    // ---- Editor grounds
    void editorGrounds();
    // ---- Keyboard keys
    void keys();
    // ---- Score editor toolbar pictures.
    void toolbar();
    // ---- Small pieces
    void smallParts();

    Rgb warn() const { return look_.colour("warn"); }

    const Look& look_;
    Out out_;
    Type type_;
    Rgb accent_, text_, textDim_, line_, panel_, field_, fieldEdge_, button_, buttonEdge_, buttonOn_;
    Rgb ground_;
};
