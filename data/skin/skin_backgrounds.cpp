// The ten window backgrounds (one frame over ten grounds) and the chosen
// page and part tab pictures drawn over them.
#include "skin_paint.h"

#include <cmath>

// ---- Backgrounds: one geometry, ten grounds.
void Painter::backgrounds() {
    // Exactly kBackgrounds entries are required. Any other count stops the build tool with exit
    // status 1.
    auto list = look_.all("background");
    if (list.size() != skin::kBackgrounds) {
        std::fprintf(stderr, "make_skin: skin.txt must name %d backgrounds\n", skin::kBackgrounds);
        std::exit(1);
    }
    for (const auto& b : list) {
        // Field 0 is the background's number, passed through atoi, which yields 0 for non-numeric
        // text. Fields 1 and 2 are the top and bottom colours, and field 3 is the texture kind.
        int n = std::atoi(b.at(0).c_str());
        Canvas full(900, 600);
        Rgb top = parseColour(b.at(1)), bottom = parseColour(b.at(2));
        vertical(full, 0, 600, top, bottom);
        // vertical installs the gradient as the source, and cairo_paint spreads it over the whole
        // 900×600 canvas.
        cairo_paint(full.cr);
        // The texture goes down before the frame, so the title strip and side strips paint over
        // it.
        texture(full, b.at(3), top);
        frame(full, top, bottom);
        for (int half = 0; half < 2; ++half) {
            Canvas c(450, 600);
            // Offsetting the source by −450 for the second half maps window x 450–900 onto the
            // 450-wide canvas. The two halves are stored as separate bitmaps.
            cairo_set_source_surface(c.cr, full.surface, -450.0 * half, 0);
            cairo_paint(c.cr);
            out_.add(half ? skin::backgroundRight(n) : skin::backgroundLeft(n), bmp24(c, bottom));
        }
    }
}

// Faint, regular patterns (regular so the archive stays small).
void Painter::texture(const Canvas& c, const std::string& kind, const Rgb& ground) {
    cairo_t* cr = c.cr;
    // The pattern colour is the ground colour mixed halfway toward white.
    Rgb light = ground.mix({1, 1, 1}, 0.5);
    cairo_set_line_width(cr, 1);
    auto hline = [&](double y, double a) {
        c.colour(light, a);
        // The half-pixel offset centres each 1 px line on a pixel row, so it does not blur across
        // two rows.
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, 900, y + 0.5);
        cairo_stroke(cr);
    };
    if (kind == "lines") {
        for (int y = 0; y < 600; y += 3) hline(y, 0.035);
    } else if (kind == "grid") {
        for (int y = 0; y < 600; y += 24) hline(y, 0.04);
        // The vertical grid lines are stroked with the colour left by the last hline call (alpha
        // 0.04).
        for (int x = 0; x < 900; x += 24) {
            cairo_move_to(cr, x + 0.5, 0);
            cairo_line_to(cr, x + 0.5, 600);
        }
        cairo_stroke(cr);
    } else if (kind == "diagonal") {
        c.colour(light, 0.03);
        // Starting x at −600 makes the lines that begin left of the canvas still cross it. Each
        // line rises 600 px while moving 600 px right.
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
        // The rings are centred on the bottom-right corner. Radii up to 1188 pass the far corner,
        // which is about 1082 px away.
        for (int r = 12; r < 1200; r += 12) {
            // A new sub-path for each ring keeps cairo from joining consecutive arcs with a
            // straight line.
            cairo_new_sub_path(cr);
            cairo_arc(cr, 900, 600, r, 0, 2 * kPi);
        }
        cairo_stroke(cr);
    } else if (kind == "steps") {
        for (int y = 0; y < 600; y += 40) {
            // Even bands get alpha 0, so only every other 40 px band is lightened.
            c.colour(light, (y / 40) % 2 ? 0.025 : 0.0);
            cairo_rectangle(cr, 0, y, 900, 40);
            cairo_fill(cr);
        }
    } else if (kind == "waves") {
        c.colour(light, 0.035);
        // Rows start above the canvas and end below it so the 4 px crests still reach both edges.
        // Each wave has a period of 180 px.
        for (int y0 = -20; y0 < 620; y0 += 14) {
            cairo_move_to(cr, 0, y0);
            for (int x = 0; x <= 900; x += 6) cairo_line_to(cr, x, y0 + 4 * std::sin(x * 2 * kPi / 180.0));
            cairo_stroke(cr);
        }
    } else if (kind == "brushed") {
        // A fixed seed gives every build the same streaks. Each row's alpha is between 0 and
        // 0.0495.
        unsigned seed = 12345;
        for (int y = 0; y < 600; ++y) {
            seed = seed * 1103515245u + 12345u;
            hline(y, ((seed >> 16) % 100) / 100.0 * 0.05);
        }
    }
}

// The frame every background shares: title strip with the name, the
// page tabs at the left and the part tabs at the right.
void Painter::frame(const Canvas& c, const Rgb& top, const Rgb& bottom) {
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
    // The 1 px rules sit on the inner edge of each side strip.
    cairo_rectangle(cr, left, titleH, 1, 600 - titleH);
    cairo_rectangle(cr, 900 - right - 1, titleH, 1, 600 - titleH);
    cairo_fill(cr);
    // All tabs are drawn unchosen, with the canvas origin at the window origin.
    for (int p = 0; p < skin::kPageTabs; ++p) pageTab(c, p, false);
    for (int i = 0; i < skin::kParts; ++i) partTab(c, i, false, 0, 0);
}

// Page tab p (vertical, label reading upwards) at its place on a
// canvas whose origin is at (ox, oy) of the window.
void Painter::pageTab(const Canvas& c, int p, bool chosen, double ox, double oy) {
    // The page_tabs fields are x, the first tab's y, and the tab height, which is also the
    // spacing. Example: tab 2 sits at y + 2h.
    int x = look_.num("page_tabs", 0), y = look_.num("page_tabs", 1) + p * look_.num("page_tabs", 2);
    int h = look_.num("page_tabs", 2);
    cairo_t* cr = c.cr;
    cairo_save(cr);
    // Subtracting the canvas origin lets the same drawing land in the full window (origin 0, 0) or
    // on a canvas the size of one tab.
    cairo_translate(cr, x - ox, y - oy);
    roundRect(cr, 0.5, 1.5, 19, h - 3, 3);
    if (chosen) {
        vertical(c, 0, h, accent_.mix({1, 1, 1}, 0.1), accent_.scaled(0.8));
    } else {
        c.colour(button_, 0.55);
    }
    // The preserved path is then stroked for the edge.
    cairo_fill_preserve(cr);
    c.colour(chosen ? accent_.mix({1, 1, 1}, 0.4) : buttonEdge_, chosen ? 1.0 : 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_translate(cr, 14, h / 2.0);
    // After moving to the tab's centre, a −90° rotation makes the label read upwards.
    cairo_rotate(cr, -kPi / 2);
    c.colour(chosen ? Rgb{1, 1, 1} : textDim_);
    // at() throws if page_labels has fewer entries than kPageTabs.
    type_.text(c, look_.get("page_labels").at(static_cast<std::size_t>(p)), 0, 0, 8.5, true, 1, 0.8);
    cairo_restore(cr);
}

void Painter::partTab(const Canvas& c, int i, bool chosen, double ox, double oy) {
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
void Painter::backgroundPictures() {
    int px = look_.num("page_tabs", 0), py = look_.num("page_tabs", 1), ph = look_.num("page_tabs", 2);
    for (int p = 0; p < skin::kPageTabs; ++p) {
        Canvas c(20, ph);
        // Passing the tab's own window position as the origin puts the tab at (0, 0) of its
        // 20-pixel-wide canvas.
        pageTab(c, p, true, px, py + p * ph);
        out_.add(skin::pagePicture(p), bmp24(c, ground_.scaled(0.75)));
    }
    int tx = look_.num("part_tabs", 0), ty = look_.num("part_tabs", 1), th = look_.num("part_tabs", 2);
    for (int i = 0; i < skin::kParts; ++i) {
        // The canvas is one pixel wider than the 18 px tab so its stroked edge at x + 0.5 fits
        // inside.
        Canvas c(19, th);
        partTab(c, i, true, tx, ty + i * th);
        out_.add(skin::partPicture(i), bmp24(c, ground_.scaled(0.75)));
    }
}
