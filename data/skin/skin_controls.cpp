// Controls: knob, wheel and meter strips, slider, transport bar, buttons,
// field grounds, panel header bars and scrollbars.
#include "skin_paint.h"

#include <cmath>

// ---- Knobs: grey film strips with a mask (tinted white by the blit).
void Painter::knobs() {
    // One frame count serves all three sizes. The centre, body and ring numbers after it are fixed
    // pixels and are not scaled from the size read from skin.txt.
    int frames = look_.num("knob_frames");
    knobStrip(skin::kKnobLarge, skin::kKnobLargeMask, look_.num("knob_large"), frames, 21, 23, 13.5, 18, false);
    knobStrip(skin::kKnobSmall, skin::kKnobSmallMask, look_.num("knob_small"), frames, 16, 16.5, 10, 14, true);
    knobStrip(skin::kKnobMini, skin::kKnobMiniMask, look_.num("knob_mini"), frames, 10.5, 10.5, 6.5, 10, false);
}

// body: body radius; ring: radius of the value arc (drawn here when
// ownArc, else by the editor; a dark groove marks its path either way).
void Painter::knobStrip(int id, int maskId, int size, int frames, double cx, double cy, double body, double ring,
               bool ownArc) {
    // Frames sit side by side, each size by size pixels.
    Canvas c(size * frames, size);
    cairo_t* cr = c.cr;
    for (int f = 0; f < frames; ++f) {
        cairo_save(cr);
        // Moving the origin lets each frame be drawn in the same local coordinates. The save and
        // restore around it undo the shift before the next frame.
        cairo_translate(cr, f * size, 0);
        // The angle grows linearly from kSweepStart at frame 0 to kSweepStart + kSweep at the last
        // frame. With 5 frames, frame 2 sits halfway along the sweep.
        double t = kSweepStart + kSweep * f / (frames - 1);
        // Groove of the value arc.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, size > 30 ? 3.0 : 2.0);
        cairo_set_source_rgba(cr, 0.12, 0.12, 0.12, 0.9);
        knobArc(cr, cx, cy, ring, kSweepStart, kSweepStart + kSweep);
        cairo_stroke(cr);
        // Frame 0 is the minimum, where the value arc would have no length.
        if (ownArc && f > 0) {
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_set_line_width(cr, 2.0);
            knobArc(cr, cx, cy, ring, kSweepStart, t);
            cairo_stroke(cr);
        }
        // Shadow, body with light from the top left, rim.
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        // The shadow is shifted down and right and is slightly larger than the body, so it shows
        // under its lower-right edge.
        cairo_arc(cr, cx + 0.8, cy + 1.4, body + 0.8, 0, 2 * kPi);
        cairo_fill(cr);
        // The bright centre of the gradient sits up and to the left of the middle, fading to the
        // darker edge at the body radius.
        cairo_pattern_t* g = cairo_pattern_create_radial(cx - body * 0.4, cy - body * 0.5, body * 0.1, cx, cy, body);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.50, 0.50, 0.50);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.24, 0.24, 0.24);
        cairo_set_source(cr, g);
        cairo_arc(cr, cx, cy, body, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 0.62, 0.62, 0.62, 0.8);
        // With y pointing down, angles pi to 1.5 pi give the upper-left quarter (light) and 0 to
        // 0.5 pi give the lower-right quarter (dark), forming a bevel.
        cairo_arc(cr, cx, cy, body - 0.5, kPi, 1.5 * kPi);
        cairo_stroke(cr);
        cairo_set_source_rgba(cr, 0.08, 0.08, 0.08, 0.9);
        cairo_arc(cr, cx, cy, body - 0.5, 0, kPi * 0.5);
        cairo_stroke(cr);
        // Pointer: a bright line from near the centre to the rim.
        double x0, y0, x1, y1;
        // The pointer runs from 30 % of the body radius to 1.2 px inside the rim along the frame's
        // angle.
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
    // The drawn colour is not kept: only luminance and 255 - alpha survive, written as two 8-bit
    // images under the two ids.
    greyAndMask(c, grey, mask);
    out_.add(id, bmp8(c.w, c.h, grey));
    out_.add(maskId, bmp8(c.w, c.h, mask));
}

// ---- Slider and modulation wheel
void Painter::sliderAndWheel() {
    int w = look_.num("slider", 0), h = look_.num("slider", 1);
    {
        Canvas c(w, h);
        cairo_t* cr = c.cr;
        // The 128-pixel scale is centred vertically. A height under 128 puts top above the canvas.
        double top = (h - 128) / 2.0, cx = w / 2.0;
        c.colour(textDim_, 0.5);
        // Nine ticks at i*127/8 below top, with i 0, 4 and 8 long (7 px) and the rest short (4
        // px). They sit on both sides of an 18 px gap around the centre.
        for (int i = 0; i <= 8; ++i) {
            double y = top + i * 127 / 8.0 + 0.5;
            double len = i % 4 == 0 ? 7 : 4;
            cairo_rectangle(cr, cx - 9 - len, std::floor(y), len, 1);
            cairo_rectangle(cr, cx + 9, std::floor(y), len, 1);
        }
        cairo_fill(cr);
        c.colour(line_);
        // The slot is 132 high from top - 2, so it reaches 2 px past each end of the scale.
        roundRect(cr, cx - 3, top - 2, 6, 132, 3);
        cairo_fill(cr);
        c.colour(fieldEdge_, 0.7);
        roundRect(cr, cx - 2.5, top - 1.5, 5, 131, 2.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        out_.add(skin::kSliderTrack, bmp24(c, ground_));
    }
    {
        // The handle is a fixed 30 by 12 regardless of skin.txt, with a 2 px accent bar across its
        // middle.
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
    // The wheel's frame count comes from kKnobFrames, not from skin.txt.
    int ww = look_.num("mod_wheel", 0), wh = look_.num("mod_wheel", 1), frames = skin::kKnobFrames;
    Canvas c(ww * frames, wh);
    cairo_t* cr = c.cr;
    for (int f = 0; f < frames; ++f) {
        cairo_save(cr);
        cairo_translate(cr, f * ww, 0);
        // A drum seen from the front: ridges crowd towards its edges.
        vertical(c, 0, wh, button_.scaled(0.5), button_.scaled(0.5));
        // Dark at the top and bottom and 1.3 times the button colour in the middle, shading the
        // face like a cylinder.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, wh);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.11, 0.12);
        cairo_pattern_add_color_stop_rgb(g, 0.5, button_.r * 1.3, button_.g * 1.3, button_.b * 1.3);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.11, 0.12);
        cairo_set_source(cr, g);
        roundRect(cr, 0.5, 0.5, ww - 1, wh - 1, 3);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // Across the frames the turn runs from 0 to 0.9 pi, so the ridges roll as the value rises.
        double turn = f / double(frames - 1) * kPi * 0.9;
        // 24 ridges pi/12 apart; those with a negative sine are on the far side and skipped. The
        // row is y = wh/2 - cos(a)*(wh/2 - 2): with wh 100, a = 0 gives 2, pi/2 gives 50 and pi
        // gives 98, so equal steps in angle crowd near the edges.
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
void Painter::meter() {
    int w = look_.num("meter", 0), h = look_.num("meter", 1), frames = look_.num("meter", 2);
    Canvas c(w * frames, h);
    cairo_t* cr = c.cr;
    Rgb low = look_.colour("meter_low"), mid = look_.colour("meter_mid"), high = look_.colour("meter_high");
    // One frame more than segments: frame 0 lights none and the last frame lights all.
    int segments = frames - 1;
    for (int f = 0; f < frames; ++f) {
        cairo_save(cr);
        cairo_translate(cr, f * w, 0);
        c.colour(line_);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
        for (int s = 0; s < segments; ++s) {
            // Segments sit on a 2 px pitch from the bottom. Segment 0 has y = h - 4 and is drawn
            // as a one-pixel line at h - 3.
            double y = h - 2 - 2 * (s + 1);
            double pos = s / double(segments - 1);
            // The colour depends on position: with 23 segments pos = s/22, so segments 0 to 14 are
            // low, 15 to 19 mid and 20 to 22 high.
            Rgb col = pos < 0.65 ? low : pos < 0.87 ? mid : high;
            bool lit = s < f;
            // Unlit segments keep their colour at 22 % brightness.
            c.colour(lit ? col : col.scaled(0.22));
            cairo_rectangle(cr, 2, y + 1, w - 4, 1);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    out_.add(skin::kLevelMeter, bmp24(c, ground_));
}

// ---- Transport bar: seven 32-pixel buttons, idle frame then lit frame.
void Painter::transport() {
    int w = look_.num("transport", 0), h = look_.num("transport", 1), bw = look_.num("transport", 2);
    Canvas c(2 * w, h);
    cairo_t* cr = c.cr;
    for (int lit = 0; lit < 2; ++lit)
        for (int b = 0; b < 7; ++b) {
            // The lit row starts w pixels right of the idle row, and button b sits b*bw into
            // either row.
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
    // The ground is half as bright as the usual one and shows only where the canvas stays
    // transparent, such as the gaps and rounded corners.
    out_.add(skin::kTransport, bmp24(c, ground_.scaled(0.5)));
}

// ---- Buttons
void Painter::buttonFace(const Canvas& c, double x, double y, double w, double h, bool on, double r) {
    cairo_t* cr = c.cr;
    // Half-pixel offsets put the 1 px edge on whole pixels.
    roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    if (on) vertical(c, y, y + h, buttonOn_.mix({1, 1, 1}, 0.12), buttonOn_.scaled(0.72));
    else vertical(c, y, y + h, button_.mix({1, 1, 1}, 0.1), button_.scaled(0.78));
    cairo_fill_preserve(cr);
    c.colour(on ? buttonOn_.mix({1, 1, 1}, 0.35) : buttonEdge_);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A half-pixel dark line along the bottom edge acts as a shadow.
    c.colour(line_, 0.7);
    cairo_rectangle(cr, x + 2, y + h - 0.5, w - 4, 0.5);
    cairo_fill(cr);
}

// Each pass makes a separate image, off first, then on. Without an icon only the face is drawn; an
// icon is white when on and in the text colour when off.
void Painter::buttonPair(int offId, int onId, const char* sizeName, const Icon& icon) {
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

void Painter::buttons() {
    buttonPair(skin::kButtonOff, skin::kButtonOn, "button_normal");
    buttonPair(skin::kMonoButtonOff, skin::kMonoButtonOn, "button_normal");
    // Check box: a box, ticked when on.
    int cw = look_.num("check", 0), ch = look_.num("check", 1);
    for (int on = 0; on < 2; ++on) {
        Canvas c(cw, ch);
        cairo_t* cr = c.cr;
        roundRect(cr, 0.5, 0.5, cw - 1, ch - 1, 2);
        // Filled with the on colour when ticked and with the field colour when clear.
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
        // The shape is th + 3 high, so its bottom corners and bottom edge fall outside the canvas
        // and the tab stays open at the bottom.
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
        // A fresh sub-path keeps cairo_arc from joining the arc to an earlier current point with a
        // straight line.
        cairo_new_sub_path(cr);
        // The arc leaves a gap between 1.6 pi and 0.1 pi at the top right, where the arrow head
        // drawn next sits.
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
    // Panic (every note off): an exclamation mark in the warning colour.
    Icon panic = [this](cairo_t* cr, double x, double y) {
        cairo_set_source_rgb(cr, warn().r, warn().g, warn().b);
        roundRect(cr, x - 1.25, y - 6, 2.5, 8, 1.2);
        cairo_fill(cr);
        cairo_arc(cr, x, y + 4.5, 1.4, 0, 2 * kPi);
        cairo_fill(cr);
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
    // Width comes from button_normal and height from button_wide.
    int fw = look_.num("button_normal", 0), fh = look_.num("button_wide", 1);
    for (int on = 0; on < 2; ++on) {
        Canvas c(fw, fh);
        buttonFace(c, 0, 0, fw, fh, on);
        c.colour(on ? Rgb{1, 1, 1} : text_);
        // The word starts 7 px in, with its baseline 3.5 px below the middle.
        type_.text(c, "FILE", 7, fh / 2.0 + 3.5, 9, true, 0, 0.8);
        menuArrow(c.cr, fw - 13, fh / 2.0 - 2);
        out_.add(on ? skin::kFileMenuOn : skin::kFileMenuOff, bmp24(c, ground_));
    }
    buttonPair(skin::kButtonSmallOff, skin::kButtonSmallOn, "button_small");
    buttonPair(skin::kButtonWideOff, skin::kButtonWideOn, "button_wide");
}

// ---- Text field grounds: dark wells with a fine edge.
void Painter::well(int id, const char* sizeName, const Rgb& edge, const Rgb& fill) {
    int w = look_.num(sizeName, 0), h = look_.num(sizeName, 1);
    Canvas c(w, h);
    wellOn(c, 0, 0, w, h, edge, fill);
    out_.add(id, bmp24(c, ground_));
}

void Painter::wellOn(const Canvas& c, double x, double y, double w, double h, const Rgb& edge, const Rgb& fill) {
    cairo_t* cr = c.cr;
    // Fill, then the 1 px edge, then a dark line just under the top edge.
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

void Painter::fields() {
    well(skin::kSpinField, "spin_field", fieldEdge_, field_);
    // Differs from the plain spin field only by the accent edge.
    well(skin::kSpinFieldFocused, "spin_field", accent_, field_);
    // The fill is moved 30 % towards the panel colour, with a dimmer edge.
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
        // The arrow starts 11 px from the right end.
        downArrow(c.cr, w - 11, h / 2.0 - 2, 7);
        out_.add(skin::kSelectionField, bmp24(c, ground_));
    }
    {
        // The arrow alone is composited over the field colour so that it blends into the field it
        // is placed on.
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
        // A square-cornered outline at the selection size, composited over the field colour.
        Canvas c(w, h);
        cairo_t* cr = c.cr;
        cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        c.colour(fieldEdge_);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        out_.add(skin::kSelectionRect, bmp24(c, field_));
    }
}

// ---- Panel header bars (32-bit): the editor blends them at 40 % at
// most, so they are drawn bright.
void Painter::panelBars() {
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
        // DEST_OUT removes the canvas alpha by the fade's alpha: the left end stays opaque and the
        // right end becomes transparent. bmp32 turns that into the weight byte, so the right end
        // leaves the destination unchanged.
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
        // The side bar fades downwards in the same way.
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
        // The outer edge runs up the left, round a radius-6 corner and across the top. The inner
        // edge comes back at the top bar's height and turns down through a radius-4 corner to the
        // side bar's width.
        cairo_move_to(cr, 0, chh);
        cairo_line_to(cr, 0, 6);
        cairo_arc(cr, 6, 6, 6, kPi, 1.5 * kPi);
        cairo_line_to(cr, cw, 0);
        cairo_line_to(cr, cw, th);
        cairo_line_to(cr, sw + 4, th);
        cairo_arc_negative(cr, sw + 4, th + 4, 4, 1.5 * kPi, kPi);
        cairo_line_to(cr, sw, chh);
        cairo_close_path(cr);
        // The same gradient over 0..th as the top bar keeps the corner's colour matched to it.
        vertical(c, 0, th, accent_.mix({1, 1, 1}, 0.1), accent_.scaled(0.55));
        cairo_fill(cr);
        out_.add(skin::kPanelCorner, bmp32(c));
    }
}

// ---- Scrollbars
void Painter::scrollbars() {
    int t = look_.num("scroll", 0), len = look_.num("scroll", 1);
    // Tracks are composited over the usual ground, while thumbs go over the field colour because
    // they lie on the track's field fill.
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
    // Thumbs are a fixed 40 px long.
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
        // The triangle is drawn pointing right. Dir 0 turns it half a turn to the left, and 2 and
        // 3 turn it a quarter turn up and down. The ids must therefore run consecutively from
        // kScrollLeft in this order.
        cairo_rotate(cr, (dir == 0 ? 1.0 : dir == 1 ? 0.0 : dir == 2 ? -0.5 : 0.5) * kPi);
        triangle(cr, -2, -3.5, 5, 7, true);
        cairo_fill(cr);
        out_.add(skin::kScrollLeft + dir, bmp24(c, ground_));
    }
    Canvas corner(t, t);
    corner.colour(panel_);
    cairo_paint(corner.cr);
    corner.colour(textDim_, 0.6);
    // Three parallel diagonal strokes, each 3 px further from the corner, running from the right
    // edge down to the bottom edge.
    for (int k = 0; k < 3; ++k) {
        cairo_move_to(corner.cr, t - 2, 3 + k * 3);
        cairo_line_to(corner.cr, 3 + k * 3, t - 2);
    }
    cairo_set_line_width(corner.cr, 1);
    cairo_stroke(corner.cr);
    out_.add(skin::kScrollCorner, bmp24(corner, ground_));
}
