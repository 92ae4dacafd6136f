// Shapes and icons the painters share.
#include "skin_paint.h"

#include <cmath>

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is clamped to half the shorter side. With w = 20, h = 4 and r = 3, r becomes 2
    // and the short ends are full semicircles.
    r = std::min(r, std::min(w, h) / 2);
    // A new sub-path keeps the first arc from being joined by a line to any earlier current point.
    // The corners then follow clockwise from the top right, and close_path joins the last arc back
    // to the first.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void vertical(const Canvas& c, double y0, double y1, const Rgb& top, const Rgb& bottom) {
    // The gradient varies only along y, from y0 to y1. Outside that range cairo's default extend
    // for gradients holds the end colours.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(c.cr, p);
    // cairo_set_source keeps its own reference, so the pattern can be released here while the
    // source stays set on c.cr.
    cairo_pattern_destroy(p);
}

// With t = 0 the point is straight below the centre, (cx, cy + r). With t = pi/2 it is at (cx - r,
// cy), to the left, which is clockwise on a y-down screen.
void knobPoint(double cx, double cy, double r, double t, double& x, double& y) {
    x = cx - r * std::sin(t);
    y = cy + r * std::cos(t);
}

void knobArc(cairo_t* cr, double cx, double cy, double r, double t0, double t1) {
    // Screen angle (cairo: 0 = right, clockwise) of knob angle t is t + pi/2.
    cairo_new_sub_path(cr);
    // Adding pi/2 maps knob angle 0 to cairo's straight-down direction, matching knobPoint.
    cairo_arc(cr, cx, cy, r, t0 + kPi / 2, t1 + kPi / 2);
}

void triangle(cairo_t* cr, double x, double y, double w, double h, bool right) {
    // With right set, the tip is at the middle of the right edge, (x + w, y + h/2). Otherwise
    // every x is mirrored and the tip is on the left.
    cairo_move_to(cr, right ? x : x + w, y);
    cairo_line_to(cr, right ? x + w : x, y + h / 2);
    cairo_line_to(cr, right ? x : x + w, y + h);
    cairo_close_path(cr);
}

// b selects the icon: 0..5 as labelled, and any other value draws play. Every case only adds to
// the path except loop, and the single cairo_fill at the end fills whatever is left.
void transportIcon(cairo_t* cr, int b, double cx, double cy) {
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
        // The loop arc runs from -0.2 pi to 1.5 pi, which leaves a gap between the top and a
        // little above the right. The arrowhead is drawn into that gap and filled with the other
        // shapes at the end.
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

void tick(cairo_t* cr, double x, double y, double size) {
    // The stroke width scales with size (size / 7). The cap is set back to butt afterwards so
    // later strokes on the same context are not rounded.
    cairo_set_line_width(cr, size / 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x + size * 0.22, y + size * 0.52);
    cairo_line_to(cr, x + size * 0.42, y + size * 0.72);
    cairo_line_to(cr, x + size * 0.78, y + size * 0.28);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// The arrow is w wide and 0.6 w tall, with its tip at (x + w/2, y + 0.6 w). Unlike triangle, it
// fills itself.
void downArrow(cairo_t* cr, double x, double y, double w) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_line_to(cr, x + w / 2, y + w * 0.6);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Icons are drawn around the origin in about a 14 by 13 pixel box, so callers translate first. The
// line width set here, and 2.4 for the magnet, stays on the context; toolbar() undoes this with
// cairo_restore.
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
    case 6:  // snap: a magnet, poles up
        cairo_set_line_width(cr, 2.4);
        cairo_move_to(cr, -4, -6);
        cairo_line_to(cr, -4, 0);
        cairo_arc_negative(cr, 0, 0, 4, kPi, 0);
        cairo_line_to(cr, 4, -6);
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
        // sin(x pi / 3.5) has a 7-pixel period, so x = -7..7 draws two full waves of amplitude
        // 3.5, with one segment per pixel.
        for (int x = -7; x <= 7; ++x) cairo_line_to(cr, x, -3.5 * std::sin(x * kPi / 3.5));
        cairo_stroke(cr);
    }
}
