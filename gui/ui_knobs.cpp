/*
 * Draws a knob from its Style. Each draw restores the background under the knob, its margins and
 * its label box, then blits the film-strip frame picked from the bound value. It then adds the
 * label, a dotted value arc from the rest step to the current step, the press animation and, where
 * the style allows, the value text inside the knob. idle counts the animation down and invalidates
 * on each tick, so every draw shows the next phase. The three knob kinds share all of this code
 * and differ only in their Style tables.
 */
#include "gui/ui_knobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/global_data.h"
#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/skin_ids.h"
#include "gui/ui_clip.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"
#include "params/descriptors.h"

namespace {

constexpr float kPi = 3.14159265f;
// The background is restored this far around the knob, where the arcs and
// the animation reach.
constexpr int kMarginSide = 4, kMarginBottom = 2;
constexpr int kLabelAbove = 8;
// Each turning arc is kPi / 8 long; kAnimationDots takes the place that style.arcUnit has as
// dottedArc's last argument for the value arc.
constexpr float kAnimationArc = kPi / 8, kAnimationDots = kPi / 40;
constexpr int kLabelFont = 0;

// An empty b leaves a unchanged, so an empty label box cannot stretch the covered area toward the
// origin.
CUIRectangle unite(const CUIRectangle& a, const CUIRectangle& b) {
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// Angles: 0 points down and they grow clockwise; both arcs sweep 270
// degrees from the lower left.
const CUIKnobFamily::Style CUIKnob::kStyle = {
    42, skin::kKnobLarge, true, 18, 30, 5.9f, 5.8f, kPi / 20, CUIKnobFamily::kArcLarge, 2, 19, true, "KNOB"};
// With arc and valueText false, the arc fields are never read, so only the strip, the label and
// the animation are drawn.
const CUIKnobFamily::Style CUISKnob::kStyle = {32, skin::kKnobSmall, false, 0, 0, 0, 0, 0, 0, 0, 14, false, "SKNB"};
const CUIKnobFamily::Style CUIMKnob::kStyle = {
    21, skin::kKnobMini, true, 10, 22.5f, 4.5f, 4.5f, kPi / 15, CUIKnobFamily::kArcMini, 0, 10, false, "MKNB"};

CUIKnobFamily::CUIKnobFamily(const Style& s, int x, int y, int space_, int index_, int extra_)
    : CUIContinous(space_, index_, extra_), style(s) {
    rect = {x, y, x + s.size, y + s.size};
}

int CUIKnobFamily::shownStep() const {
    return readStep(0.01f, false);
}

// Truncates step × scale and clamps the result, so no step can pick a frame past the end of the
// strip.
int CUIKnobFamily::frameOf(int step) const {
    return std::clamp(int(float(step) * scale), 0, skin::kKnobFrames - 1);
}

// For KNOB, step 0 gives 5.9 × π/20 ≈ 53 degrees and step == steps gives 35.9 × π/20 ≈ 323
// degrees, a sweep of 270 degrees.
float CUIKnobFamily::arcStartAngle(int step) const {
    return (float(step) * style.arcSpan / float(steps) + style.arcStart) * style.arcUnit;
}

// For KNOB the far end of a step lies 0.1 × π/20 short of that step's start angle.
float CUIKnobFamily::arcFarAngle(int step) const {
    return (float(step) * style.arcSpan / float(steps) + style.arcFarEnd) * style.arcUnit;
}

// Uses integer halving, so 127 steps give 63.
int CUIKnobFamily::restStep() const { return properties().bipolar ? steps / 2 : 0; }

const char* CUIKnobFamily::labelText() const {
    // A label given by the layout names the knob in place of the parameter.
    return label[0] ? label : properties().name;
}

CUIRectangle CUIKnobFamily::labelBox(CUnifiedDC& d, int imageTop) const {
    const char* name = labelText();
    const int height = d.font().glyphHeight() + 1;
    // A leading line feed puts the box kLabelAbove pixels over the image; otherwise the box starts
    // directly under the image.
    const int top = name[0] == '\n' ? imageTop - kLabelAbove : imageTop + style.size;
    return {rect.left - kMarginSide, top, rect.right + kMarginSide, top + height};
}

void CUIKnobFamily::drawLabel(CUnifiedDC& d, int imageLeft, int imageTop) {
    const char* name = labelText();
    const CUIRectangle box = labelBox(d, imageTop);
    const int centre = imageLeft + style.size / 2;
    const int width = box.right - box.left;
    const uint32_t savedPen = d.penColor();
    // A line-feed label skips its first character and is never replaced; any other label shows the
    // value text, kept in the member buffer text, while focused and bound.
    if (name[0] == '\n') {
        d.setPenColor(focused ? kLabelOn : kLabelOff);
        d.text(centre, box.top, name + 1, CUnifiedDC::kCentre | CUnifiedDC::kTransparent, 0, width);
    } else {
        const char* shown = name;
        if (focused && values) {
            values->valueText(space, index + indexOffset, text, sizeof text);
            shown = text;
        }
        d.setPenColor(focused ? kLabelOn : kLabelOff);
        d.text(centre, box.top, shown, CUnifiedDC::kCentre | CUnifiedDC::kTransparent, 0, width);
    }
    d.setPenColor(savedPen);
}

CUIRectangle CUIKnobFamily::draw(CUnifiedDC& d) {
    const int savedFont = d.font().selected();
    d.font().select(kLabelFont);
    // The knob sits at the top of its rectangle, centred across it.
    const int imageLeft = rect.left + (rect.right - rect.left - style.size) / 2, imageTop = rect.top;
    // The knob rectangle grown by the reach of the arcs and the animation. The label box is added
    // to it, so the returned area covers everything drawn.
    CUIRectangle covered{rect.left - kMarginSide, rect.top - kMarginSide, rect.right + kMarginSide,
                         rect.bottom + kMarginBottom};
    covered = unite(covered, labelBox(d, imageTop));
    CUIClip clip(d, covered);
    // The background is restored only when dialog is 0.
    if (dialog == 0) d.restoreBackground(covered.left, covered.top, covered.right, covered.bottom);

    const int step = shownStep();
    if (step >= 0) {
        CGLBitmapCache skin;
        const uint32_t savedPen = d.setPenColor(kWhite);
        d.maskedBlit(imageLeft, imageTop, imageLeft + style.size, imageTop + style.size, skin.bitmap(style.strip),
                     skin.bitmap(style.strip + 1), frameOf(step) * style.size, 0);
        d.setPenColor(savedPen);
        drawLabel(d, imageLeft, imageTop);

        // The arcs turn around the knob's centre (pixel centres lie half a
        // pixel inside).
        const float cx = float(imageLeft) + float(style.size) / 2 - 0.5f;
        const float cy = float(imageTop) + float(style.size) / 2 - 0.5f + float(style.centreDrop);
        const int rest = restStep();
        // No arc is drawn at rest. Otherwise the arc spans between the two steps in either
        // direction: a bipolar knob with 100 steps at step 30 draws from 30 to 50.
        if (style.arc && step != rest) {
            const int low = std::min(step, rest), high = std::max(step, rest);
            d.setPenColor(style.arcColour);
            d.dottedArc(cx, cy, style.arcRadius, arcStartAngle(low), arcFarAngle(high), style.arcUnit);
            d.setPenColor(savedPen);
        }
        if (animation > 0 && globalData().knobAnimation) {
            // As animation counts down, the arcs at phase × 2π and (1 − phase) × 2π move in
            // opposite directions.
            const float phase = float(animation) / kAnimationTicks;
            d.setPenColor(kWhite);
            for (float at : {phase * 2 * kPi, (1 - phase) * 2 * kPi})
                d.dottedArc(cx, cy, style.animationRadius, at, at + kAnimationArc, kAnimationDots);
            d.setPenColor(savedPen);
        }
        if (style.valueText && globalData().parameterLabel && values) {
            values->valueText(space, index + indexOffset, text, sizeof text);
            d.setPenColor(focused ? kInsideOn : kInsideOff);
            // Centred on the knob centre, raised by half a glyph, with the width capped at size −
            // 4.
            d.text(int(cx + 0.5f), int(cy + 0.5f) - d.font().glyphHeight() / 2, text,
                   CUnifiedDC::kCentre | CUnifiedDC::kTransparent, 0, style.size - 4);
            d.setPenColor(savedPen);
        }
    }
    d.font().select(savedFont);
    return covered;
}

void CUIKnobFamily::idle() {
    if (animation <= 0) return;
    // When the setting is off, the animation is dropped at once, so it cannot resume when the
    // setting returns.
    if (!globalData().knobAnimation) {
        animation = 0;
        return;
    }
    --animation;
    invalidate();
}
