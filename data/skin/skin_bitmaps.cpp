// Every bitmap of the skin except the fonts: backgrounds, film strips,
// buttons, field grounds, panel bars, icons and the editors' grounds. Sizes
// and colours come from skin.txt; the code draws shapes.
#include "skin_draw.h"

#include "gui/skin_ids.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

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

// ---- Shapes
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void vertical(const Canvas& c, double y0, double y1, const Rgb& top, const Rgb& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(c.cr, p);
    cairo_pattern_destroy(p);
}

// The point of a knob angle t: t = 0 points straight down and t grows
// clockwise on the screen, as the editor draws its value arcs.
void knobPoint(double cx, double cy, double r, double t, double& x, double& y) {
    x = cx - r * std::sin(t);
    y = cy + r * std::cos(t);
}

// Arc on the knob's angle scale from t0 to t1.
void knobArc(cairo_t* cr, double cx, double cy, double r, double t0, double t1) {
    // Screen angle (cairo: 0 = right, clockwise) of knob angle t is t + pi/2.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, t0 + kPi / 2, t1 + kPi / 2);
}

// The knobs' sweep: 270 degrees, from lower left (value 0) clockwise to
// lower right, matching the value arcs the editor draws around them.
constexpr double kSweepStart = 0.3 * kPi;
constexpr double kSweep = 1.5 * kPi;

struct Out {
    std::vector<Resource>& items;
    void add(int id, std::vector<unsigned char> bytes) { items.push_back({kResBitmap, id, std::move(bytes)}); }
};

class Painter {
public:
    Painter(const Look& look, std::vector<Resource>& items, const std::string& fontDir)
        : look_(look), out_{items}, type_(fontDir) {
        accent_ = look.colour("accent");
        accentDim_ = look.colour("accent_dim");
        text_ = look.colour("text");
        textDim_ = look.colour("text_dim");
        line_ = look.colour("line");
        panel_ = look.colour("panel");
        field_ = look.colour("field");
        fieldEdge_ = look.colour("field_edge");
        button_ = look.colour("button");
        buttonEdge_ = look.colour("button_edge");
        buttonOn_ = look.colour("button_on");
        ground_ = parseColour(look.all("background").at(0).at(1));
    }

    void all() {
        backgrounds();
        knobs();
        sliderAndWheel();
        meter();
        transport();
        buttons();
        fields();
        panelBars();
        scrollbars();
        menusAndDialogs();
        editorGrounds();
        keys();
        backgroundPictures();
        toolbar();
        smallParts();
    }

private:
    // ---- Backgrounds: one geometry, ten grounds.
    void backgrounds() {
        auto list = look_.all("background");
        if (list.size() != skin::kBackgrounds) {
            std::fprintf(stderr, "make_skin: skin.txt must name %d backgrounds\n", skin::kBackgrounds);
            std::exit(1);
        }
        for (const auto& b : list) {
            int n = std::atoi(b.at(0).c_str());
            Canvas full(900, 600);
            Rgb top = parseColour(b.at(1)), bottom = parseColour(b.at(2));
            vertical(full, 0, 600, top, bottom);
            cairo_paint(full.cr);
            texture(full, b.at(3), top);
            frame(full, top, bottom);
            for (int half = 0; half < 2; ++half) {
                Canvas c(450, 600);
                cairo_set_source_surface(c.cr, full.surface, -450.0 * half, 0);
                cairo_paint(c.cr);
                out_.add(half ? skin::backgroundRight(n) : skin::backgroundLeft(n), bmp24(c, bottom));
            }
        }
    }

    // Faint, regular patterns (regular so the archive stays small).
    void texture(const Canvas& c, const std::string& kind, const Rgb& ground) {
        cairo_t* cr = c.cr;
        Rgb light = ground.mix({1, 1, 1}, 0.5);
        cairo_set_line_width(cr, 1);
        auto hline = [&](double y, double a) {
            c.colour(light, a);
            cairo_move_to(cr, 0, y + 0.5);
            cairo_line_to(cr, 900, y + 0.5);
            cairo_stroke(cr);
        };
        if (kind == "lines") {
            for (int y = 0; y < 600; y += 3) hline(y, 0.035);
        } else if (kind == "grid") {
            for (int y = 0; y < 600; y += 24) hline(y, 0.04);
            for (int x = 0; x < 900; x += 24) {
                cairo_move_to(cr, x + 0.5, 0);
                cairo_line_to(cr, x + 0.5, 600);
            }
            cairo_stroke(cr);
        } else if (kind == "diagonal") {
            c.colour(light, 0.03);
            for (int x = -600; x < 900; x += 8) {
                cairo_move_to(cr, x, 600);
                cairo_line_to(cr, x + 600, 0);
            }
            cairo_stroke(cr);
        } else if (kind == "dots") {
            c.colour(light, 0.07);
            for (int y = 4; y < 600; y += 8)
                for (int x = 4 + (y / 8 % 2) * 4; x < 900; x += 8) cairo_rectangle(cr, x, y, 1, 1);
            cairo_fill(cr);
        } else if (kind == "weave") {
            c.colour(light, 0.035);
            for (int y = 0; y < 600; y += 6)
                for (int x = 0; x < 900; x += 6)
                    if ((x / 6 + y / 6) % 2) cairo_rectangle(cr, x, y + 2, 6, 1);
                    else cairo_rectangle(cr, x + 2, y, 1, 6);
            cairo_fill(cr);
        } else if (kind == "rings") {
            c.colour(light, 0.035);
            for (int r = 12; r < 1200; r += 12) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, 900, 600, r, 0, 2 * kPi);
            }
            cairo_stroke(cr);
        } else if (kind == "steps") {
            for (int y = 0; y < 600; y += 40) {
                c.colour(light, (y / 40) % 2 ? 0.025 : 0.0);
                cairo_rectangle(cr, 0, y, 900, 40);
                cairo_fill(cr);
            }
        } else if (kind == "waves") {
            c.colour(light, 0.035);
            for (int y0 = -20; y0 < 620; y0 += 14) {
                cairo_move_to(cr, 0, y0);
                for (int x = 0; x <= 900; x += 6) cairo_line_to(cr, x, y0 + 4 * std::sin(x * 2 * kPi / 180.0));
                cairo_stroke(cr);
            }
        } else if (kind == "brushed") {
            unsigned seed = 12345;
            for (int y = 0; y < 600; ++y) {
                seed = seed * 1103515245u + 12345u;
                hline(y, ((seed >> 16) % 100) / 100.0 * 0.05);
            }
        }
    }

    // The frame every background shares: title strip with the name, the
    // page tabs at the left and the part tabs at the right.
    void frame(const Canvas& c, const Rgb& top, const Rgb& bottom) {
        cairo_t* cr = c.cr;
        int titleH = look_.num("title_height");
        int left = look_.num("left_strip"), right = look_.num("right_strip");
        // Title strip: a little lighter, with an accent rule under it.
        vertical(c, 0, titleH, top.mix({1, 1, 1}, 0.08), top.mix({1, 1, 1}, 0.02));
        cairo_rectangle(cr, 0, 0, 900, titleH);
        cairo_fill(cr);
        c.colour(accent_, 0.9);
        cairo_rectangle(cr, 0, titleH - 2, 900, 1);
        cairo_fill(cr);
        c.colour(line_, 0.8);
        cairo_rectangle(cr, 0, titleH - 1, 900, 1);
        cairo_fill(cr);
        c.colour(accent_);
        type_.text(c, "LYRENA", 12, 28, 19, true, 0, 1.5);
        c.colour(textDim_);
        type_.text(c, "singing voice synthesizer", 116, 27, 9, false, 0, 0.3);
        // The transport bar's well.
        c.colour(line_, 0.6);
        roundRect(cr, 399.5, 9.5, 231, 26, 4);
        cairo_fill(cr);
        // Side strips.
        Rgb strip = bottom.scaled(0.75);
        c.colour(strip);
        cairo_rectangle(cr, 0, titleH, left, 600 - titleH);
        cairo_rectangle(cr, 900 - right, titleH, right, 600 - titleH);
        cairo_fill(cr);
        c.colour(line_, 0.7);
        cairo_rectangle(cr, left, titleH, 1, 600 - titleH);
        cairo_rectangle(cr, 900 - right - 1, titleH, 1, 600 - titleH);
        cairo_fill(cr);
        for (int p = 0; p < skin::kPageTabs; ++p) pageTab(c, p, false);
        for (int i = 0; i < skin::kParts; ++i) partTab(c, i, false, 0, 0);
    }

    // Page tab p (vertical, label reading upwards) at its place on a
    // canvas whose origin is at (ox, oy) of the window.
    void pageTab(const Canvas& c, int p, bool chosen, double ox = 0, double oy = 0) {
        int x = look_.num("page_tabs", 0), y = look_.num("page_tabs", 1) + p * look_.num("page_tabs", 2);
        int h = look_.num("page_tabs", 2);
        cairo_t* cr = c.cr;
        cairo_save(cr);
        cairo_translate(cr, x - ox, y - oy);
        roundRect(cr, 0.5, 1.5, 19, h - 3, 3);
        if (chosen) {
            vertical(c, 0, h, accent_.mix({1, 1, 1}, 0.1), accent_.scaled(0.8));
        } else {
            c.colour(button_, 0.55);
        }
        cairo_fill_preserve(cr);
        c.colour(chosen ? accent_.mix({1, 1, 1}, 0.4) : buttonEdge_, chosen ? 1.0 : 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_translate(cr, 14, h / 2.0);
        cairo_rotate(cr, -kPi / 2);
        c.colour(chosen ? Rgb{1, 1, 1} : textDim_);
        type_.text(c, look_.get("page_labels").at(static_cast<std::size_t>(p)), 0, 0, 8.5, true, 1, 0.8);
        cairo_restore(cr);
    }

    void partTab(const Canvas& c, int i, bool chosen, double ox, double oy) {
        int x = look_.num("part_tabs", 0), h = look_.num("part_tabs", 2);
        int y = look_.num("part_tabs", 1) + i * h;
        cairo_t* cr = c.cr;
        cairo_save(cr);
        cairo_translate(cr, x - ox, y - oy);
        roundRect(cr, 0.5, 1.5, 18, h - 3, 3);
        if (chosen) vertical(c, 0, h, accent_.mix({1, 1, 1}, 0.1), accent_.scaled(0.8));
        else c.colour(button_, 0.55);
        cairo_fill_preserve(cr);
        c.colour(chosen ? accent_.mix({1, 1, 1}, 0.4) : buttonEdge_, chosen ? 1.0 : 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        c.colour(chosen ? Rgb{1, 1, 1} : textDim_);
        type_.text(c, std::to_string(i + 1), 9.5, h / 2.0 + 4, 11, true, 1);
        cairo_restore(cr);
    }

    // The chosen page's and part's tabs, drawn over the ground of
    // background 0 so that they sit on any background alike.
    void backgroundPictures() {
        int px = look_.num("page_tabs", 0), py = look_.num("page_tabs", 1), ph = look_.num("page_tabs", 2);
        for (int p = 0; p < skin::kPageTabs; ++p) {
            Canvas c(20, ph);
            pageTab(c, p, true, px, py + p * ph);
            out_.add(skin::pagePicture(p), bmp24(c, ground_.scaled(0.75)));
        }
        int tx = look_.num("part_tabs", 0), ty = look_.num("part_tabs", 1), th = look_.num("part_tabs", 2);
        for (int i = 0; i < skin::kParts; ++i) {
            Canvas c(19, th);
            partTab(c, i, true, tx, ty + i * th);
            out_.add(skin::partPicture(i), bmp24(c, ground_.scaled(0.75)));
        }
    }

    // ---- Knobs: grey film strips with a mask (tinted white by the blit).
    void knobs() {
        int frames = look_.num("knob_frames");
        knobStrip(skin::kKnobLarge, skin::kKnobLargeMask, look_.num("knob_large"), frames, 21, 23, 13.5, 18, false);
        knobStrip(skin::kKnobSmall, skin::kKnobSmallMask, look_.num("knob_small"), frames, 16, 16.5, 10, 14, true);
        knobStrip(skin::kKnobMini, skin::kKnobMiniMask, look_.num("knob_mini"), frames, 10.5, 10.5, 6.5, 10, false);
    }

    // body: body radius; ring: radius of the value arc (drawn here when
    // ownArc, else by the editor; a dark groove marks its path either way).
    void knobStrip(int id, int maskId, int size, int frames, double cx, double cy, double body, double ring,
                   bool ownArc) {
        Canvas c(size * frames, size);
        cairo_t* cr = c.cr;
        for (int f = 0; f < frames; ++f) {
            cairo_save(cr);
            cairo_translate(cr, f * size, 0);
            double t = kSweepStart + kSweep * f / (frames - 1);
            // Groove of the value arc.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, size > 30 ? 3.0 : 2.0);
            cairo_set_source_rgba(cr, 0.12, 0.12, 0.12, 0.9);
            knobArc(cr, cx, cy, ring, kSweepStart, kSweepStart + kSweep);
            cairo_stroke(cr);
            if (ownArc && f > 0) {
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_set_line_width(cr, 2.0);
                knobArc(cr, cx, cy, ring, kSweepStart, t);
                cairo_stroke(cr);
            }
            // Shadow, body with light from the top left, rim.
            cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
            cairo_arc(cr, cx + 0.8, cy + 1.4, body + 0.8, 0, 2 * kPi);
            cairo_fill(cr);
            cairo_pattern_t* g = cairo_pattern_create_radial(cx - body * 0.4, cy - body * 0.5, body * 0.1, cx, cy, body);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.50, 0.50, 0.50);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.24, 0.24, 0.24);
            cairo_set_source(cr, g);
            cairo_arc(cr, cx, cy, body, 0, 2 * kPi);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            cairo_set_line_width(cr, 1);
            cairo_set_source_rgba(cr, 0.62, 0.62, 0.62, 0.8);
            cairo_arc(cr, cx, cy, body - 0.5, kPi, 1.5 * kPi);
            cairo_stroke(cr);
            cairo_set_source_rgba(cr, 0.08, 0.08, 0.08, 0.9);
            cairo_arc(cr, cx, cy, body - 0.5, 0, kPi * 0.5);
            cairo_stroke(cr);
            // Pointer: a bright line from near the centre to the rim.
            double x0, y0, x1, y1;
            knobPoint(cx, cy, body * 0.3, t, x0, y0);
            knobPoint(cx, cy, body - 1.2, t, x1, y1);
            cairo_set_line_width(cr, size > 30 ? 2.4 : 1.8);
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        std::vector<unsigned char> grey, mask;
        greyAndMask(c, grey, mask);
        out_.add(id, bmp8(c.w, c.h, grey));
        out_.add(maskId, bmp8(c.w, c.h, mask));
    }

    // ---- Slider and modulation wheel
    void sliderAndWheel() {
        int w = look_.num("slider", 0), h = look_.num("slider", 1);
        {
            Canvas c(w, h);
            cairo_t* cr = c.cr;
            double top = (h - 128) / 2.0, cx = w / 2.0;
            c.colour(textDim_, 0.5);
            for (int i = 0; i <= 8; ++i) {
                double y = top + i * 127 / 8.0 + 0.5;
                double len = i % 4 == 0 ? 7 : 4;
                cairo_rectangle(cr, cx - 9 - len, std::floor(y), len, 1);
                cairo_rectangle(cr, cx + 9, std::floor(y), len, 1);
            }
            cairo_fill(cr);
            c.colour(line_);
            roundRect(cr, cx - 3, top - 2, 6, 132, 3);
            cairo_fill(cr);
            c.colour(fieldEdge_, 0.7);
            roundRect(cr, cx - 2.5, top - 1.5, 5, 131, 2.5);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            out_.add(skin::kSliderTrack, bmp24(c, ground_));
        }
        {
            Canvas c(30, 12);
            cairo_t* cr = c.cr;
            roundRect(cr, 0.5, 0.5, 29, 11, 2.5);
            vertical(c, 0, 12, button_.mix({1, 1, 1}, 0.35), button_.scaled(0.8));
            cairo_fill_preserve(cr);
            c.colour(line_);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            c.colour(accent_);
            cairo_rectangle(cr, 3, 5, 24, 2);
            cairo_fill(cr);
            out_.add(skin::kSliderHandle, bmp24(c, ground_));
        }
        int ww = look_.num("mod_wheel", 0), wh = look_.num("mod_wheel", 1), frames = skin::kKnobFrames;
        Canvas c(ww * frames, wh);
        cairo_t* cr = c.cr;
        for (int f = 0; f < frames; ++f) {
            cairo_save(cr);
            cairo_translate(cr, f * ww, 0);
            // A drum seen from the front: ridges crowd towards its edges.
            vertical(c, 0, wh, button_.scaled(0.5), button_.scaled(0.5));
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, wh);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.11, 0.12);
            cairo_pattern_add_color_stop_rgb(g, 0.5, button_.r * 1.3, button_.g * 1.3, button_.b * 1.3);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.11, 0.12);
            cairo_set_source(cr, g);
            roundRect(cr, 0.5, 0.5, ww - 1, wh - 1, 3);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            double turn = f / double(frames - 1) * kPi * 0.9;
            for (int k = 0; k < 24; ++k) {
                double a = k * kPi / 12 + turn;
                double s = std::cos(a);
                if (std::sin(a) < 0) continue;
                double y = wh / 2.0 - s * (wh / 2.0 - 2);
                c.colour(line_, 0.5);
                cairo_rectangle(cr, 1.5, std::floor(y), ww - 3, 1);
                cairo_fill(cr);
            }
            // Value mark: bright across the wheel at the value's height.
            double y = wh - 4 - f * (wh - 8) / double(frames - 1);
            c.colour(accent_);
            cairo_rectangle(cr, 1, std::round(y) - 1, ww - 2, 2);
            cairo_fill(cr);
            c.colour(line_);
            roundRect(cr, 0.5, 0.5, ww - 1, wh - 1, 3);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        out_.add(skin::kModWheel, bmp24(c, ground_));
    }

    // ---- Level meter: frame s lights the lowest s of 23 segments.
    void meter() {
        int w = look_.num("meter", 0), h = look_.num("meter", 1), frames = look_.num("meter", 2);
        Canvas c(w * frames, h);
        cairo_t* cr = c.cr;
        Rgb low = look_.colour("meter_low"), mid = look_.colour("meter_mid"), high = look_.colour("meter_high");
        int segments = frames - 1;
        for (int f = 0; f < frames; ++f) {
            cairo_save(cr);
            cairo_translate(cr, f * w, 0);
            c.colour(line_);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_fill(cr);
            for (int s = 0; s < segments; ++s) {
                double y = h - 2 - 2 * (s + 1);
                double pos = s / double(segments - 1);
                Rgb col = pos < 0.65 ? low : pos < 0.87 ? mid : high;
                bool lit = s < f;
                c.colour(lit ? col : col.scaled(0.22));
                cairo_rectangle(cr, 2, y + 1, w - 4, 1);
                cairo_fill(cr);
            }
            cairo_restore(cr);
        }
        out_.add(skin::kLevelMeter, bmp24(c, ground_));
    }

    // ---- Transport bar: seven 32-pixel buttons, idle frame then lit frame.
    void transport() {
        int w = look_.num("transport", 0), h = look_.num("transport", 1), bw = look_.num("transport", 2);
        Canvas c(2 * w, h);
        cairo_t* cr = c.cr;
        for (int lit = 0; lit < 2; ++lit)
            for (int b = 0; b < 7; ++b) {
                double x = lit * w + b * bw;
                roundRect(cr, x + 1.5, 0.5, bw - 2, h - 1, 3);
                if (lit) vertical(c, 0, h, accent_.mix({1, 1, 1}, 0.15), accent_.scaled(0.7));
                else vertical(c, 0, h, button_.mix({1, 1, 1}, 0.12), button_.scaled(0.8));
                cairo_fill_preserve(cr);
                c.colour(line_);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                c.colour(lit ? Rgb{1, 1, 1} : text_);
                transportIcon(cr, b, x + 1 + bw / 2.0, h / 2.0);
            }
        out_.add(skin::kTransport, bmp24(c, ground_.scaled(0.5)));
    }

    static void triangle(cairo_t* cr, double x, double y, double w, double h, bool right) {
        cairo_move_to(cr, right ? x : x + w, y);
        cairo_line_to(cr, right ? x + w : x, y + h / 2);
        cairo_line_to(cr, right ? x : x + w, y + h);
        cairo_close_path(cr);
    }

    static void transportIcon(cairo_t* cr, int b, double cx, double cy) {
        switch (b) {
        case 0:  // to start
            cairo_rectangle(cr, cx - 6, cy - 5, 2, 10);
            triangle(cr, cx - 4, cy - 5, 9, 10, false);
            break;
        case 1:  // wind back
            triangle(cr, cx - 8, cy - 5, 8, 10, false);
            triangle(cr, cx, cy - 5, 8, 10, false);
            break;
        case 2:  // wind forward
            triangle(cr, cx - 8, cy - 5, 8, 10, true);
            triangle(cr, cx, cy - 5, 8, 10, true);
            break;
        case 3:  // to end
            triangle(cr, cx - 5, cy - 5, 9, 10, true);
            cairo_rectangle(cr, cx + 4, cy - 5, 2, 10);
            break;
        case 4:  // loop
            cairo_set_line_width(cr, 1.8);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, 5, -0.2 * kPi, 1.5 * kPi);
            cairo_stroke(cr);
            cairo_move_to(cr, cx + 1, cy - 8.5);
            cairo_line_to(cr, cx + 5, cy - 5);
            cairo_line_to(cr, cx + 1, cy - 1.5);
            cairo_close_path(cr);
            break;
        case 5:  // stop
            cairo_rectangle(cr, cx - 4.5, cy - 4.5, 9, 9);
            break;
        default:  // play
            triangle(cr, cx - 4, cy - 6, 10, 12, true);
        }
        cairo_fill(cr);
    }

    // ---- Buttons
    void buttonFace(const Canvas& c, double x, double y, double w, double h, bool on, double r = 3) {
        cairo_t* cr = c.cr;
        roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
        if (on) vertical(c, y, y + h, buttonOn_.mix({1, 1, 1}, 0.12), buttonOn_.scaled(0.72));
        else vertical(c, y, y + h, button_.mix({1, 1, 1}, 0.1), button_.scaled(0.78));
        cairo_fill_preserve(cr);
        c.colour(on ? buttonOn_.mix({1, 1, 1}, 0.35) : buttonEdge_);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        c.colour(line_, 0.7);
        cairo_rectangle(cr, x + 2, y + h - 0.5, w - 4, 0.5);
        cairo_fill(cr);
    }

    using Icon = std::function<void(cairo_t*, double, double)>;

    void buttonPair(int offId, int onId, const char* sizeName, const Icon& icon = {}) {
        int w = look_.num(sizeName, 0), h = look_.num(sizeName, 1);
        for (int on = 0; on < 2; ++on) {
            Canvas c(w, h);
            buttonFace(c, 0, 0, w, h, on);
            if (icon) {
                c.colour(on ? Rgb{1, 1, 1} : text_);
                icon(c.cr, w / 2.0, h / 2.0);
            }
            out_.add(on ? onId : offId, bmp24(c, ground_));
        }
    }

    void buttons() {
        buttonPair(skin::kButtonOff, skin::kButtonOn, "button_normal");
        buttonPair(skin::kMonoButtonOff, skin::kMonoButtonOn, "button_normal");
        // Check box: a box, ticked when on.
        int cw = look_.num("check", 0), ch = look_.num("check", 1);
        for (int on = 0; on < 2; ++on) {
            Canvas c(cw, ch);
            cairo_t* cr = c.cr;
            roundRect(cr, 0.5, 0.5, cw - 1, ch - 1, 2);
            c.colour(on ? buttonOn_ : field_);
            cairo_fill_preserve(cr);
            c.colour(on ? buttonOn_.mix({1, 1, 1}, 0.35) : fieldEdge_);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            if (on) {
                c.colour({1, 1, 1});
                tick(cr, 0, 0, cw);
            }
            out_.add(on ? skin::kCheckOn : skin::kCheckOff, bmp24(c, ground_));
        }
        // Tab: flat until chosen, then lit with an accent underline.
        int tw = look_.num("tab", 0), th = look_.num("tab", 1);
        for (int on = 0; on < 2; ++on) {
            Canvas c(tw, th);
            cairo_t* cr = c.cr;
            roundRect(cr, 0.5, 0.5, tw - 1, th + 3, 3);
            c.colour(on ? panel_.mix({1, 1, 1}, 0.1) : panel_.scaled(0.7));
            cairo_fill_preserve(cr);
            c.colour(on ? buttonEdge_ : line_);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            if (on) {
                c.colour(accent_);
                cairo_rectangle(cr, 1, th - 2, tw - 2, 2);
                cairo_fill(cr);
            }
            out_.add(on ? skin::kTabOn : skin::kTabOff, bmp24(c, ground_));
        }
        Icon next = [](cairo_t* cr, double x, double y) {
            triangle(cr, x - 2.5, y - 4, 6, 8, true);
            cairo_fill(cr);
        };
        Icon prev = [](cairo_t* cr, double x, double y) {
            triangle(cr, x - 3.5, y - 4, 6, 8, false);
            cairo_fill(cr);
        };
        Icon reload = [](cairo_t* cr, double x, double y) {
            cairo_set_line_width(cr, 1.5);
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 4, 0.1 * kPi, 1.6 * kPi);
            cairo_stroke(cr);
            cairo_move_to(cr, x + 1, y - 7.5);
            cairo_line_to(cr, x + 4, y - 4);
            cairo_line_to(cr, x + 0.5, y - 1.5);
            cairo_close_path(cr);
            cairo_fill(cr);
        };
        buttonPair(skin::kNextProgramOff, skin::kNextProgramOn, "button_small", next);
        buttonPair(skin::kPrevProgramOff, skin::kPrevProgramOn, "button_small", prev);
        buttonPair(skin::kReloadProgramOff, skin::kReloadProgramOn, "button_small", reload);
        // Panic: every note off, a crossed-out note head.
        Icon panic = [this](cairo_t* cr, double x, double y) {
            cairo_save(cr);
            cairo_translate(cr, x - 1, y + 2);
            cairo_scale(cr, 1.3, 1);
            cairo_arc(cr, 0, 0, 2.4, 0, 2 * kPi);
            cairo_restore(cr);
            cairo_fill(cr);
            cairo_rectangle(cr, x + 1.5, y - 6, 1.2, 8);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, warn().r, warn().g, warn().b);
            cairo_set_line_width(cr, 1.6);
            cairo_move_to(cr, x - 5.5, y + 5.5);
            cairo_line_to(cr, x + 5.5, y - 5.5);
            cairo_stroke(cr);
        };
        buttonPair(skin::kPanicOff, skin::kPanicOn, "button_small", panic);
        Icon stop = [](cairo_t* cr, double x, double y) {
            cairo_rectangle(cr, x - 3.5, y - 3.5, 7, 7);
            cairo_fill(cr);
        };
        Icon pause = [](cairo_t* cr, double x, double y) {
            cairo_rectangle(cr, x - 4, y - 4, 3, 8);
            cairo_rectangle(cr, x + 1, y - 4, 3, 8);
            cairo_fill(cr);
        };
        Icon record = [this](cairo_t* cr, double x, double y) {
            cairo_set_source_rgb(cr, warn().r, warn().g, warn().b);
            cairo_arc(cr, x, y, 4, 0, 2 * kPi);
            cairo_fill(cr);
        };
        buttonPair(skin::kRecStopOff, skin::kRecStopOn, "button_small", stop);
        buttonPair(skin::kRecPauseOff, skin::kRecPauseOn, "button_small", pause);
        buttonPair(skin::kRecRecordOff, skin::kRecRecordOn, "button_small", record);
        // Dialog buttons carry their meaning as a picture at the left; the
        // control writes any label itself.
        Icon save = [](cairo_t* cr, double x, double y) { tick(cr, x - 30, y - 7, 14); };
        Icon cancel = [](cairo_t* cr, double x, double y) {
            cairo_set_line_width(cr, 1.6);
            cairo_move_to(cr, x - 26, y - 3.5);
            cairo_line_to(cr, x - 19, y + 3.5);
            cairo_move_to(cr, x - 19, y - 3.5);
            cairo_line_to(cr, x - 26, y + 3.5);
            cairo_stroke(cr);
        };
        buttonPair(skin::kSaveButtonOff, skin::kSaveButtonOn, "tab", save);
        buttonPair(skin::kCancelButtonOff, skin::kCancelButtonOn, "tab", cancel);
        buttonPair(skin::kCommandButtonOff, skin::kCommandButtonOn, "button_normal");
        // File menu: the word and a menu arrow.
        auto menuArrow = [](cairo_t* cr, double x, double y) { downArrow(cr, x, y, 7); };
        int fw = look_.num("button_normal", 0), fh = look_.num("button_wide", 1);
        for (int on = 0; on < 2; ++on) {
            Canvas c(fw, fh);
            buttonFace(c, 0, 0, fw, fh, on);
            c.colour(on ? Rgb{1, 1, 1} : text_);
            type_.text(c, "FILE", 7, fh / 2.0 + 3.5, 9, true, 0, 0.8);
            menuArrow(c.cr, fw - 13, fh / 2.0 - 2);
            out_.add(on ? skin::kFileMenuOn : skin::kFileMenuOff, bmp24(c, ground_));
        }
        buttonPair(skin::kButtonSmallOff, skin::kButtonSmallOn, "button_small");
        buttonPair(skin::kButtonWideOff, skin::kButtonWideOn, "button_wide");
    }

    Rgb warn() const { return look_.colour("warn"); }

    static void tick(cairo_t* cr, double x, double y, double size) {
        cairo_set_line_width(cr, size / 7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, x + size * 0.22, y + size * 0.52);
        cairo_line_to(cr, x + size * 0.42, y + size * 0.72);
        cairo_line_to(cr, x + size * 0.78, y + size * 0.28);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }

    // ---- Text field grounds: dark wells with a fine edge.
    void well(int id, const char* sizeName, const Rgb& edge, const Rgb& fill) {
        int w = look_.num(sizeName, 0), h = look_.num(sizeName, 1);
        Canvas c(w, h);
        wellOn(c, 0, 0, w, h, edge, fill);
        out_.add(id, bmp24(c, ground_));
    }

    void wellOn(const Canvas& c, double x, double y, double w, double h, const Rgb& edge, const Rgb& fill) {
        cairo_t* cr = c.cr;
        roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2.5);
        c.colour(fill);
        cairo_fill_preserve(cr);
        c.colour(edge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        c.colour(line_, 0.8);
        cairo_rectangle(cr, x + 2, y + 1, w - 4, 1);
        cairo_fill(cr);
    }

    void fields() {
        well(skin::kSpinField, "spin_field", fieldEdge_, field_);
        well(skin::kSpinFieldFocused, "spin_field", accent_, field_);
        well(skin::kInfoField, "info_field", fieldEdge_.scaled(0.8), field_.mix(panel_, 0.3));
        well(skin::kBigInfoField, "big_info", fieldEdge_.scaled(0.8), field_.mix(panel_, 0.3));
        well(skin::kEditField, "edit_field", fieldEdge_, field_.scaled(0.8));
        well(skin::kEditFieldBig, "edit_big", fieldEdge_, field_.scaled(0.8));
        // Selection: a well with the menu arrow at its right end.
        int w = look_.num("selection", 0), h = look_.num("selection", 1);
        {
            Canvas c(w, h);
            wellOn(c, 0, 0, w, h, fieldEdge_, field_);
            c.colour(accent_);
            downArrow(c.cr, w - 11, h / 2.0 - 2, 7);
            out_.add(skin::kSelectionField, bmp24(c, ground_));
        }
        {
            Canvas c(8, 8);
            c.colour(accent_);
            downArrow(c.cr, 0.5, 2, 7);
            out_.add(skin::kSelectionArrow, bmp24(c, field_));
        }
        {
            // Circular selector: a dark disc with a ring; the editor draws
            // the chosen sector over it.
            int d = look_.num("circular");
            Canvas c(d, d);
            cairo_t* cr = c.cr;
            cairo_arc(cr, d / 2.0, d / 2.0, d / 2.0 - 1, 0, 2 * kPi);
            c.colour(field_);
            cairo_fill_preserve(cr);
            c.colour(fieldEdge_);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            out_.add(skin::kCircularSelector, bmp24(c, ground_));
        }
        {
            Canvas c(w, h);
            cairo_t* cr = c.cr;
            cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
            c.colour(fieldEdge_);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            out_.add(skin::kSelectionRect, bmp24(c, field_));
        }
    }

    static void downArrow(cairo_t* cr, double x, double y, double w) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        cairo_line_to(cr, x + w / 2, y + w * 0.6);
        cairo_close_path(cr);
        cairo_fill(cr);
    }

    // ---- Panel header bars (32-bit): the editor blends them at 40 % at
    // most, so they are drawn bright.
    void panelBars() {
        int tw = look_.num("panel_bar", 0), th = look_.num("panel_bar", 1);
        {
            Canvas c(tw, th);
            vertical(c, 0, th, accent_.mix({1, 1, 1}, 0.1), accent_.scaled(0.55));
            cairo_rectangle(c.cr, 0, 0, tw, th);
            cairo_fill(c.cr);
            // Fade out towards the right end.
            cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, tw, 0);
            cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 1);
            cairo_set_operator(c.cr, CAIRO_OPERATOR_DEST_OUT);
            cairo_set_source(c.cr, fade);
            cairo_paint(c.cr);
            cairo_pattern_destroy(fade);
            out_.add(skin::kPanelTop, bmp32(c));
        }
        int sw = look_.num("panel_side", 0), sh = look_.num("panel_side", 1);
        {
            Canvas c(sw, sh);
            c.colour(accent_);
            cairo_rectangle(c.cr, 0, 0, sw, sh);
            cairo_fill(c.cr);
            cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, sh);
            cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 1);
            cairo_set_operator(c.cr, CAIRO_OPERATOR_DEST_OUT);
            cairo_set_source(c.cr, fade);
            cairo_paint(c.cr);
            cairo_pattern_destroy(fade);
            out_.add(skin::kPanelSide, bmp32(c));
        }
        int cw = look_.num("panel_corner", 0), chh = look_.num("panel_corner", 1);
        {
            // Quarter ring joining the left bar to the top bar.
            Canvas c(cw, chh);
            cairo_t* cr = c.cr;
            cairo_move_to(cr, 0, chh);
            cairo_line_to(cr, 0, 6);
            cairo_arc(cr, 6, 6, 6, kPi, 1.5 * kPi);
            cairo_line_to(cr, cw, 0);
            cairo_line_to(cr, cw, th);
            cairo_line_to(cr, sw + 4, th);
            cairo_arc_negative(cr, sw + 4, th + 4, 4, 1.5 * kPi, kPi);
            cairo_line_to(cr, sw, chh);
            cairo_close_path(cr);
            vertical(c, 0, th, accent_.mix({1, 1, 1}, 0.1), accent_.scaled(0.55));
            cairo_fill(cr);
            out_.add(skin::kPanelCorner, bmp32(c));
        }
    }

    // ---- Scrollbars
    void scrollbars() {
        int t = look_.num("scroll", 0), len = look_.num("scroll", 1);
        auto track = [&](int w, int h, int id) {
            Canvas c(w, h);
            wellOn(c, 0, 0, w, h, fieldEdge_.scaled(0.7), field_);
            out_.add(id, bmp24(c, ground_));
        };
        auto thumb = [&](int w, int h, int id) {
            Canvas c(w, h);
            cairo_t* cr = c.cr;
            roundRect(cr, 1.5, 1.5, w - 3, h - 3, 3);
            c.colour(button_.mix({1, 1, 1}, 0.2));
            cairo_fill_preserve(cr);
            c.colour(buttonEdge_.mix({1, 1, 1}, 0.2));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            out_.add(id, bmp24(c, field_));
        };
        track(len, t, skin::kScrollTrackH);
        thumb(40, t, skin::kScrollThumbH);
        track(t, len, skin::kScrollTrackV);
        thumb(t, 40, skin::kScrollThumbV);
        // Arrow buttons: left, right, up, down.
        for (int dir = 0; dir < 4; ++dir) {
            Canvas c(t, t);
            cairo_t* cr = c.cr;
            buttonFace(c, 0, 0, t, t, false, 2);
            c.colour(text_);
            cairo_translate(cr, t / 2.0, t / 2.0);
            cairo_rotate(cr, (dir == 0 ? 1.0 : dir == 1 ? 0.0 : dir == 2 ? -0.5 : 0.5) * kPi);
            triangle(cr, -2, -3.5, 5, 7, true);
            cairo_fill(cr);
            out_.add(skin::kScrollLeft + dir, bmp24(c, ground_));
        }
        Canvas corner(t, t);
        corner.colour(panel_);
        cairo_paint(corner.cr);
        corner.colour(textDim_, 0.6);
        for (int k = 0; k < 3; ++k) {
            cairo_move_to(corner.cr, t - 2, 3 + k * 3);
            cairo_line_to(corner.cr, 3 + k * 3, t - 2);
        }
        cairo_set_line_width(corner.cr, 1);
        cairo_stroke(corner.cr);
        out_.add(skin::kScrollCorner, bmp24(corner, ground_));
    }

    // ---- Menus and dialogs. The menu body is near-white with dark text.
    void menusAndDialogs() {
        int m = look_.num("menu_icon");
        Rgb menu = parseColour("fafafa");
        {
            Canvas c(m, m);
            c.colour({0.1, 0.1, 0.1});
            triangle(c.cr, 3, 1.5, 4.5, 7, true);
            cairo_fill(c.cr);
            out_.add(skin::kMenuArrow, bmp24(c, menu));
        }
        {
            Canvas c(m, m);
            c.colour({0.1, 0.1, 0.1});
            tick(c.cr, 0, 0, m);
            out_.add(skin::kMenuTick, bmp24(c, menu));
        }
        int cw = look_.num("close_box", 0), ch = look_.num("close_box", 1);
        for (int hover = 0; hover < 2; ++hover) {
            Canvas c(cw, ch);
            cairo_t* cr = c.cr;
            roundRect(cr, 0.5, 0.5, cw - 1, ch - 1, 2);
            c.colour(hover ? warn() : button_);
            cairo_fill_preserve(cr);
            c.colour(hover ? warn().mix({1, 1, 1}, 0.4) : buttonEdge_);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            out_.add(hover ? skin::kCloseBoxHover : skin::kCloseBox, bmp24(c, ground_));
        }
        {
            Canvas c(400, 300);
            vertical(c, 0, 300, panel_.mix({1, 1, 1}, 0.05), panel_.scaled(0.8));
            cairo_paint(c.cr);
            c.colour(fieldEdge_);
            cairo_rectangle(c.cr, 0.5, 0.5, 399, 299);
            cairo_set_line_width(c.cr, 1);
            cairo_stroke(c.cr);
            out_.add(skin::kDialogGround, bmp24(c, ground_));
        }
        {
            int w = look_.num("about_box", 0), h = look_.num("about_box", 1);
            Canvas c(w, h);
            cairo_t* cr = c.cr;
            vertical(c, 0, h, ground_.mix({1, 1, 1}, 0.08), ground_.scaled(0.7));
            cairo_paint(cr);
            // Sound waves behind the name.
            c.colour(accent_, 0.25);
            cairo_set_line_width(cr, 1.2);
            for (int k = 0; k < 5; ++k) {
                cairo_move_to(cr, 0, 70);
                for (int x = 0; x <= w; x += 3)
                    cairo_line_to(cr, x, 70 + (10 + 5 * k) * std::sin(x * (0.02 + 0.006 * k) + k) *
                                                std::sin(kPi * x / w));
                cairo_stroke(cr);
            }
            c.colour(accent_);
            type_.text(c, "LYRENA", w / 2.0, 82, 34, true, 1, 3);
            c.colour(text_);
            type_.text(c, "singing voice synthesizer", w / 2.0, 110, 11, false, 1, 0.5);
            c.colour(textDim_);
            type_.text(c, "free software under the GNU GPL", w / 2.0, 150, 9, false, 1);
            type_.text(c, "DejaVu fonts: Bitstream Vera licence", w / 2.0, 164, 9, false, 1);
            c.colour(accent_);
            cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            out_.add(skin::kAboutBox, bmp24(c, ground_));
        }
        {
            int w = look_.num("wait_box", 0), h = look_.num("wait_box", 1);
            Canvas c(w, h);
            cairo_t* cr = c.cr;
            vertical(c, 0, h, panel_.mix({1, 1, 1}, 0.06), panel_.scaled(0.8));
            cairo_paint(cr);
            c.colour(accent_);
            cairo_rectangle(cr, 0, 0, w, 3);
            cairo_fill(cr);
            // An hourglass at the left; the message goes in the middle.
            c.colour(accent_.mix({1, 1, 1}, 0.2));
            cairo_move_to(cr, 18, 25);
            cairo_line_to(cr, 34, 25);
            cairo_line_to(cr, 26, h / 2.0);
            cairo_line_to(cr, 34, h - 25);
            cairo_line_to(cr, 18, h - 25);
            cairo_line_to(cr, 26, h / 2.0);
            cairo_close_path(cr);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            c.colour(fieldEdge_);
            cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            out_.add(skin::kWaitBox, bmp24(c, ground_));
        }
    }

    // ---- Editor grounds
    void editorGrounds() {
        Rgb paper = parseColour("dcdee2");
        {
            int w = look_.num("score_ground", 0), h = look_.num("score_ground", 1);
            Canvas c(w, h);
            cairo_t* cr = c.cr;
            vertical(c, 0, h, panel_.mix({1, 1, 1}, 0.04), panel_.scaled(0.85));
            cairo_paint(cr);
            // Ruler, row labels, note area and automation area (the
            // editor's own geometry).
            c.colour(field_);
            cairo_rectangle(cr, 64, 30, 652, 16);
            cairo_fill(cr);
            c.colour(field_.mix(panel_, 0.5));
            cairo_rectangle(cr, 2, 52, 55, 384);
            cairo_fill(cr);
            c.colour(paper);
            cairo_rectangle(cr, 64, 52, 652, 384);
            cairo_rectangle(cr, 64, 442, 650, 62);
            cairo_fill(cr);
            c.colour(line_);
            cairo_set_line_width(cr, 1);
            for (auto [x, y, ww, hh] : {std::array<double, 4>{63, 29, 654, 18}, {1, 51, 57, 386}, {63, 51, 654, 386},
                                       {63, 441, 652, 64}}) {
                cairo_rectangle(cr, x + 0.5, y + 0.5, ww - 1, hh - 1);
                cairo_stroke(cr);
            }
            // Toolbar groups' wells.
            c.colour(line_, 0.6);
            for (auto [x, n] : {std::pair{63, 6}, {200, 2}, {253, 3}}) {
                roundRect(cr, x - 1.5, 0.5, 21 * n + 3, 24, 3);
                cairo_fill(cr);
            }
            out_.add(skin::kScoreGround, bmp24(c, ground_));
        }
        auto graph = [&](int id, const char* sizeName, int top, int areaH, bool logGrid) {
            int w = look_.num(sizeName, 0), h = look_.num(sizeName, 1);
            Canvas c(w, h);
            cairo_t* cr = c.cr;
            vertical(c, 0, h, panel_.mix({1, 1, 1}, 0.04), panel_.scaled(0.85));
            cairo_paint(cr);
            c.colour(line_);
            cairo_rectangle(cr, 4, top, w - 8, areaH);
            cairo_fill(cr);
            cairo_set_line_width(cr, 1);
            c.colour(textDim_, 0.14);
            for (int k = 1; k < 4; ++k) {
                double y = top + std::floor(areaH * k / 4.0) + 0.5;
                cairo_move_to(cr, 4, y);
                cairo_line_to(cr, w - 4, y);
            }
            cairo_stroke(cr);
            c.colour(textDim_, 0.10);
            for (int k = 1; k < 8; ++k) {
                double x = logGrid ? 4 + (w - 8) * std::log(std::pow(2.0, k)) / std::log(256.0)
                                   : 4 + (w - 8) * k / 8.0;
                cairo_move_to(cr, std::floor(x) + 0.5, top);
                cairo_line_to(cr, std::floor(x) + 0.5, top + areaH);
            }
            cairo_stroke(cr);
            c.colour(fieldEdge_);
            cairo_rectangle(cr, 3.5, top - 0.5, w - 7, areaH + 1);
            cairo_stroke(cr);
            out_.add(id, bmp24(c, ground_));
        };
        graph(skin::kPartialEditorGround, "spectrum", 31, 165, true);
        graph(skin::kFilterEditorGround, "filter", 31, 165, true);
        graph(skin::kBandEditorGround, "band_editor", 18, 164, false);
    }

    // ---- Keyboard keys
    void keys() {
        int ww = look_.num("keys", 0), wh = look_.num("keys", 1), bw = look_.num("keys", 2), bh = look_.num("keys", 3);
        Rgb white = look_.colour("key_white"), black = look_.colour("key_black");
        for (int down = 0; down < 2; ++down) {
            Canvas c(ww, wh);
            cairo_t* cr = c.cr;
            roundRect(cr, 0.5, -3, ww - 1, wh + 2.5, 2.5);
            vertical(c, 0, wh, down ? accent_.mix(white, 0.5) : white, down ? accent_.mix(white, 0.3) : white.scaled(0.88));
            cairo_fill_preserve(cr);
            c.colour(line_);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            out_.add(down ? skin::kKeyWhiteDown : skin::kKeyWhite, bmp24(c, line_));
        }
        for (int down = 0; down < 2; ++down) {
            Canvas c(bw, bh);
            cairo_t* cr = c.cr;
            roundRect(cr, 0.5, -3, bw - 1, bh + 2.5, 2);
            vertical(c, 0, bh, down ? accent_.scaled(0.6) : black.mix({1, 1, 1}, 0.12), down ? accent_ : black);
            cairo_fill_preserve(cr);
            c.colour(line_);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            out_.add(down ? skin::kKeyBlackDown : skin::kKeyBlack, bmp24(c, white));
        }
    }

    // ---- Score editor toolbar pictures.
    void toolbar() {
        int bw = look_.num("toolbar", 0), bh = look_.num("toolbar", 1), n = look_.num("toolbar", 2);
        for (int on = 0; on < 2; ++on) {
            Canvas c(bw * n, bh);
            cairo_t* cr = c.cr;
            for (int k = 0; k < n; ++k) {
                buttonFace(c, k * bw, 0, bw, bh, on, 2.5);
                c.colour(on ? Rgb{1, 1, 1} : text_);
                cairo_save(cr);
                cairo_translate(cr, k * bw + bw / 2.0, bh / 2.0);
                toolIcon(c, k);
                cairo_restore(cr);
            }
            out_.add(on ? skin::kToolbarOn : skin::kToolbarOff, bmp24(c, panel_));
        }
    }

    void toolIcon(const Canvas& c, int k) {
        cairo_t* cr = c.cr;
        cairo_set_line_width(cr, 1.3);
        switch (k) {
        case 0:  // select: an arrow pointer
            cairo_move_to(cr, -3, -6);
            cairo_line_to(cr, -3, 5);
            cairo_line_to(cr, 0, 2);
            cairo_line_to(cr, 3, 6);
            cairo_line_to(cr, 4.5, 5);
            cairo_line_to(cr, 1.5, 1);
            cairo_line_to(cr, 5, 0.5);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 1:  // pen
            cairo_move_to(cr, -5, 5);
            cairo_line_to(cr, -4, 2);
            cairo_line_to(cr, 3, -5);
            cairo_line_to(cr, 5, -3);
            cairo_line_to(cr, -2, 4);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 2:  // eraser
            cairo_move_to(cr, -6, 2);
            cairo_line_to(cr, 0, -4);
            cairo_line_to(cr, 5, 1);
            cairo_line_to(cr, 1, 5);
            cairo_line_to(cr, -3, 5);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 3:  // copy: two sheets
            cairo_rectangle(cr, -4.5, -5.5, 7, 8);
            cairo_stroke(cr);
            cairo_rectangle(cr, -1.5, -2.5, 7, 8);
            cairo_fill(cr);
            break;
        case 4:  // paste: a board with a sheet
            cairo_rectangle(cr, -5.5, -4.5, 9, 10);
            cairo_stroke(cr);
            cairo_rectangle(cr, -2.5, -6, 3, 2.5);
            cairo_rectangle(cr, -1, -1, 6.5, 7);
            cairo_fill(cr);
            break;
        case 5:  // undo: a hooked arrow
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.5, 1, 4.5, -kPi / 2, kPi / 2);
            cairo_stroke(cr);
            triangle(cr, -5, -6.5, 5, 7, false);
            cairo_fill(cr);
            break;
        case 6:  // snap: a magnet
            cairo_set_line_width(cr, 2.4);
            cairo_new_sub_path(cr);
            cairo_arc_negative(cr, 0, 0, 4, kPi, 0);
            cairo_line_to(cr, 4, 5);
            cairo_move_to(cr, -4, 0);
            cairo_line_to(cr, -4, 5);
            cairo_stroke(cr);
            break;
        case 7:  // follow: an arrow to the right past a line
            cairo_rectangle(cr, -6, -6, 1.5, 12);
            cairo_rectangle(cr, -3, -1, 5, 2);
            cairo_fill(cr);
            triangle(cr, 2, -4.5, 5, 9, true);
            cairo_fill(cr);
            break;
        case 8:  // note view: two note boxes
            cairo_rectangle(cr, -7, -4, 7, 3);
            cairo_rectangle(cr, 1, 1, 6, 3);
            cairo_fill(cr);
            break;
        case 9:  // pitch view: a bent line
            cairo_move_to(cr, -7, 3);
            cairo_curve_to(cr, -3, 3, -2, -4, 2, -3);
            cairo_line_to(cr, 7, -3);
            cairo_stroke(cr);
            break;
        default:  // vibrato view: a wave
            cairo_move_to(cr, -7, 0);
            for (int x = -7; x <= 7; ++x) cairo_line_to(cr, x, -3.5 * std::sin(x * kPi / 3.5));
            cairo_stroke(cr);
        }
    }

    // ---- Small pieces
    void smallParts() {
        {
            Canvas c(8, 8);
            cairo_arc(c.cr, 4, 4, 3, 0, 2 * kPi);
            c.colour(look_.colour("meter_low"));
            cairo_fill(c.cr);
            out_.add(skin::kPartActivity, bmp24(c, ground_.scaled(0.75)));
        }
        {
            Canvas c(160, 32);
            c.colour(accent_);
            type_.text(c, "LYRENA", 4, 25, 22, true, 0, 2);
            out_.add(skin::kLogo, bmp24(c, ground_));
        }
        {
            // Song position: a downward pointer over the ruler.
            Canvas c(9, 8);
            c.colour({1, 1, 1});
            cairo_move_to(c.cr, 0, 0);
            cairo_line_to(c.cr, 9, 0);
            cairo_line_to(c.cr, 4.5, 7);
            cairo_close_path(c.cr);
            cairo_fill(c.cr);
            out_.add(skin::kSongPosition, bmp24(c, field_));
        }
        {
            // Loop start and end brackets, 8 x 12 each.
            Canvas c(16, 12);
            c.colour(accent_);
            cairo_rectangle(c.cr, 1, 0, 2, 12);
            cairo_rectangle(c.cr, 1, 0, 6, 2);
            cairo_rectangle(c.cr, 13, 0, 2, 12);
            cairo_rectangle(c.cr, 9, 0, 6, 2);
            cairo_fill(c.cr);
            out_.add(skin::kLoopMarkers, bmp24(c, field_));
        }
    }

    const Look& look_;
    Out out_;
    Type type_;
    Rgb accent_, accentDim_, text_, textDim_, line_, panel_, field_, fieldEdge_, button_, buttonEdge_, buttonOn_;
    Rgb ground_;
};

}  // namespace

void drawBitmaps(const Look& look, std::vector<Resource>& out, const std::string& fontDir) {
    std::size_t before = out.size();
    Painter(look, out, fontDir).all();
    // Every id from the first background to the last cache image, once.
    std::vector<int> seen(skin::kBitmapCount + 1, 0);
    for (std::size_t i = before; i < out.size(); ++i) ++seen.at(static_cast<std::size_t>(out[i].id));
    for (int id = 1; id <= skin::kBitmapCount; ++id) {
        bool font = id >= skin::font(0) && id <= skin::font(3);
        if (seen[static_cast<std::size_t>(id)] != (font ? 0 : 1)) {
            std::fprintf(stderr, "make_skin: bitmap %d drawn %d times\n", id, seen[static_cast<std::size_t>(id)]);
            std::exit(1);
        }
    }
}
