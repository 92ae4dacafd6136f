// Menus, dialogs and boxes, the editors' grounds, keyboard keys, the score
// toolbar and small pieces.
#include "skin_paint.h"

#include <array>
#include <cmath>

// ---- Menus and dialogs. The menu body is near-white with dark text.
void Painter::menusAndDialogs() {
    // Both menu pictures are m by m pixels, drawn in near-black and handed to bmp24 with the
    // near-white menu colour as their ground.
    int m = look_.num("menu_icon");
    Rgb menu = parseColour("fafafa");
    {
        Canvas c(m, m);
        c.colour({0.1, 0.1, 0.1});
        // The arrow points right: its back edge runs down x = 3 from y = 1.5 to 8.5, and its tip
        // is at (7.5, 5).
        triangle(c.cr, 3, 1.5, 4.5, 7, true);
        cairo_fill(c.cr);
        out_.add(skin::kMenuArrow, bmp24(c, menu));
    }
    {
        Canvas c(m, m);
        c.colour({0.1, 0.1, 0.1});
        // The tick's points are fractions of m, so it fills the whole square.
        tick(c.cr, 0, 0, m);
        out_.add(skin::kMenuTick, bmp24(c, menu));
    }
    // close_box gives the width and height. The loop draws the plain box first and the hover box
    // second, and each goes under its own id.
    int cw = look_.num("close_box", 0), ch = look_.num("close_box", 1);
    for (int hover = 0; hover < 2; ++hover) {
        Canvas c(cw, ch);
        cairo_t* cr = c.cr;
        // Insetting by half a pixel and shrinking by one puts the 1-pixel stroke on whole pixels
        // inside the canvas.
        roundRect(cr, 0.5, 0.5, cw - 1, ch - 1, 2);
        c.colour(hover ? warn() : button_);
        cairo_fill_preserve(cr);
        // The hover edge is the warning colour moved 40 % toward white, so it stays visible
        // against the warning fill.
        c.colour(hover ? warn().mix({1, 1, 1}, 0.4) : buttonEdge_);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        out_.add(hover ? skin::kCloseBoxHover : skin::kCloseBox, bmp24(c, ground_));
    }
    {
        Canvas c(400, 300);
        // The gradient runs from the panel colour lightened 5 % at the top to 80 % of it at the
        // bottom.
        vertical(c, 0, 300, panel_.mix({1, 1, 1}, 0.05), panel_.scaled(0.8));
        cairo_paint(c.cr);
        c.colour(fieldEdge_);
        cairo_rectangle(c.cr, 0.5, 0.5, 399, 299);
        cairo_set_line_width(c.cr, 1);
        cairo_stroke(c.cr);
        out_.add(skin::kDialogGround, bmp24(c, ground_));
    }
    {
        // The about box's size comes from the look, but the text baselines (82, 110, 150, 164) and
        // the wave axis at y = 70 are fixed.
        int w = look_.num("about_box", 0), h = look_.num("about_box", 1);
        Canvas c(w, h);
        cairo_t* cr = c.cr;
        vertical(c, 0, h, ground_.mix({1, 1, 1}, 0.08), ground_.scaled(0.7));
        cairo_paint(cr);
        // Sound waves behind the name.
        c.colour(accent_, 0.25);
        cairo_set_line_width(cr, 1.2);
        // There are five waves, k = 0..4, each with amplitude 10 + 5k (10 to 30 px), frequency
        // 0.02 + 0.006k per pixel and phase k. The factor sin(pi x / w) is 0 at both ends and 1 at
        // x = w/2, so every wave starts and ends on the line y = 70.
        for (int k = 0; k < 5; ++k) {
            cairo_move_to(cr, 0, 70);
            // Segments are 3 px apart; when w is not a multiple of 3, the last point falls short
            // of the right edge.
            for (int x = 0; x <= w; x += 3)
                cairo_line_to(cr, x, 70 + (10 + 5 * k) * std::sin(x * (0.02 + 0.006 * k) + k) *
                                            std::sin(kPi * x / w));
            cairo_stroke(cr);
        }
        c.colour(accent_);
        // The title is bold, size 34, centred (align 1) on x = w/2 at baseline 82, with 3 px
        // between letters.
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
        // A 3-pixel accent strip runs across the top edge, under the outer frame drawn last.
        cairo_rectangle(cr, 0, 0, w, 3);
        cairo_fill(cr);
        // An hourglass at the left; the message goes in the middle.
        c.colour(accent_.mix({1, 1, 1}, 0.2));
        // The hourglass is one closed path: a top bar at y = 25 from x = 18 to 34, a waist at (26,
        // h/2) and a bottom bar at y = h - 25.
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
void Painter::editorGrounds() {
    // Mid grey: the editor's fixed colours (white and yellow part notes,
    // black frames and song line, light grid lines) all show on it.
    Rgb paper = look_.colour("score_paper");
    {
        // The areas below sit at fixed pixel positions, whatever w and h are.
        int w = look_.num("score_ground", 0), h = look_.num("score_ground", 1);
        Canvas c(w, h);
        cairo_t* cr = c.cr;
        vertical(c, 0, h, panel_.mix({1, 1, 1}, 0.04), panel_.scaled(0.85));
        cairo_paint(cr);
        // Ruler, row labels, note area and automation area (the
        // editor's own geometry).
        c.colour(field_);
        // The ruler strip is 652 by 16 at (64, 30). It is as wide as the note area below it.
        cairo_rectangle(cr, 64, 30, 652, 16);
        cairo_fill(cr);
        c.colour(look_.colour("score_labels"));
        cairo_rectangle(cr, 2, 52, 55, 384);
        cairo_fill(cr);
        c.colour(paper);
        cairo_rectangle(cr, 64, 52, 652, 384);
        cairo_rectangle(cr, 64, 442, 650, 62);
        cairo_fill(cr);
        c.colour(line_);
        cairo_set_line_width(cr, 1);
        // Each frame is its fill rectangle grown by one pixel on every side, then stroked half a
        // pixel inside. For the note area, the fill covers x 64..716 and the stroke lies on 63.5
        // and 716.5, so the line covers pixels 63 and 716, just outside the fill.
        for (auto [x, y, ww, hh] : {std::array<double, 4>{63, 29, 654, 18}, {1, 51, 57, 386}, {63, 51, 654, 386},
                                   {63, 441, 652, 64}}) {
            cairo_rectangle(cr, x + 0.5, y + 0.5, ww - 1, hh - 1);
            cairo_stroke(cr);
        }
        // Toolbar groups' wells.
        c.colour(line_, 0.6);
        // Each pair is a group's left x and its button count. A well is 21 px per button plus 3.
        // The first group (x = 63, six buttons) gives a well from x = 61.5, 129 px wide.
        // Mock::composeScore places the toolbar groups at these same offsets.
        for (auto [x, n] : {std::pair{63, 6}, {200, 2}, {253, 3}}) {
            roundRect(cr, x - 1.5, 0.5, 21 * n + 3, 24, 3);
            cairo_fill(cr);
        }
        out_.add(skin::kScoreGround, bmp24(c, ground_));
    }
    // The lambda draws one graph ground. top and areaH set the plot area, which keeps a 4-pixel
    // margin left and right.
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
            // Flooring and adding 0.5 puts each quarter line on a pixel centre. With areaH = 165
            // and k = 1, floor(41.25) = 41, so the line is at top + 41.5.
            double y = top + std::floor(areaH * k / 4.0) + 0.5;
            cairo_move_to(cr, 4, y);
            cairo_line_to(cr, w - 4, y);
        }
        // All three horizontal lines are stroked in one call, at 14 % of the dim text colour.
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
        // The frame lies one pixel outside the filled area. From x = 3.5 with width w - 7, the
        // stroke covers pixel 3 and pixel w - 4, around the fill's 4..w-4.
        cairo_rectangle(cr, 3.5, top - 0.5, w - 7, areaH + 1);
        cairo_stroke(cr);
        out_.add(id, bmp24(c, ground_));
    };
    // The spectrum and filter grounds share their plot geometry (top 31, 165 high); the band
    // editor's plot starts at 18 and is 164 high.
    graph(skin::kPartialEditorGround, "spectrum", 31, 165, true);
    graph(skin::kFilterEditorGround, "filter", 31, 165, true);
    graph(skin::kBandEditorGround, "band_editor", 18, 164, false);
}

// ---- Keyboard keys
void Painter::keys() {
    // keys gives four numbers: white key width and height, then black key width and height.
    int ww = look_.num("keys", 0), wh = look_.num("keys", 1), bw = look_.num("keys", 2), bh = look_.num("keys", 3);
    Rgb white = look_.colour("key_white"), black = look_.colour("key_black");
    for (int down = 0; down < 2; ++down) {
        Canvas c(ww, wh);
        cairo_t* cr = c.cr;
        // The rounded rectangle starts 3 px above the canvas and ends at wh - 0.5. Its top corners
        // are cut off, so only the bottom of the key is rounded.
        roundRect(cr, 0.5, -3, ww - 1, wh + 2.5, 2.5);
        // A pressed white key runs from 50 % to 30 % accent mixed into white; an idle one runs
        // from white to 88 % of it.
        vertical(c, 0, wh, down ? accent_.mix(white, 0.5) : white, down ? accent_.mix(white, 0.3) : white.scaled(0.88));
        cairo_fill_preserve(cr);
        c.colour(line_);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // White keys are handed line_ as their ground and black keys white (below), each differing
        // from the key's own colour.
        out_.add(down ? skin::kKeyWhiteDown : skin::kKeyWhite, bmp24(c, line_));
    }
    for (int down = 0; down < 2; ++down) {
        Canvas c(bw, bh);
        cairo_t* cr = c.cr;
        roundRect(cr, 0.5, -3, bw - 1, bh + 2.5, 2);
        // A pressed black key runs from 60 % of the accent to the full accent; an idle one is
        // lifted 12 % toward white at the top.
        vertical(c, 0, bh, down ? accent_.scaled(0.6) : black.mix({1, 1, 1}, 0.12), down ? accent_ : black);
        cairo_fill_preserve(cr);
        c.colour(line_);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        out_.add(down ? skin::kKeyBlackDown : skin::kKeyBlack, bmp24(c, white));
    }
}

// ---- Score editor toolbar pictures.
void Painter::toolbar() {
    // toolbar gives button width, button height and button count n. Each variant is one strip of n
    // buttons side by side.
    int bw = look_.num("toolbar", 0), bh = look_.num("toolbar", 1), n = look_.num("toolbar", 2);
    for (int on = 0; on < 2; ++on) {
        Canvas c(bw * n, bh);
        cairo_t* cr = c.cr;
        for (int k = 0; k < n; ++k) {
            buttonFace(c, k * bw, 0, bw, bh, on, 2.5);
            c.colour(on ? Rgb{1, 1, 1} : text_);
            cairo_save(cr);
            // toolIcon draws around the origin, so the origin is moved to each button's centre.
            // save/restore keeps the translation from adding up over the buttons.
            cairo_translate(cr, k * bw + bw / 2.0, bh / 2.0);
            toolIcon(c, k);
            cairo_restore(cr);
        }
        // The off and on strips have the same layout, so a caller can cut any button's lit face at
        // the same x as its idle face.
        out_.add(on ? skin::kToolbarOn : skin::kToolbarOff, bmp24(c, panel_));
    }
}

// ---- Small pieces
void Painter::smallParts() {
    {
        Canvas c(8, 8);
        // A filled circle of radius 3 is centred in the 8 by 8 canvas.
        cairo_arc(c.cr, 4, 4, 3, 0, 2 * kPi);
        c.colour(look_.colour("meter_low"));
        cairo_fill(c.cr);
        out_.add(skin::kPartActivity, bmp24(c, ground_.scaled(0.75)));
    }
    {
        Canvas c(160, 32);
        c.colour(accent_);
        // The logo text is bold, size 22, left-aligned (align 0) at x = 4, baseline 25, with 2 px
        // letter spacing.
        type_.text(c, "LYRENA", 4, 25, 22, true, 0, 2);
        out_.add(skin::kLogo, bmp24(c, ground_));
    }
    {
        // Song position: a downward pointer over the ruler.
        Canvas c(9, 8);
        c.colour({1, 1, 1});
        // The pointer spans the full 9-pixel width at the top and narrows to its tip at (4.5, 7).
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
        // The left bracket is a 2-pixel post at x 1..3 with its bar reaching to x 7. The right
        // bracket mirrors it, with its post at x 13..15 and its bar from x 9, so each stays in its
        // own 8-pixel half.
        cairo_rectangle(c.cr, 1, 0, 2, 12);
        cairo_rectangle(c.cr, 1, 0, 6, 2);
        cairo_rectangle(c.cr, 13, 0, 2, 12);
        cairo_rectangle(c.cr, 9, 0, 6, 2);
        cairo_fill(c.cr);
        out_.add(skin::kLoopMarkers, bmp24(c, field_));
    }
}
