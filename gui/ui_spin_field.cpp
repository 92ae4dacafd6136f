/*
 * Implements a drag-to-change number field. A press records the pointer and the current position
 * in steps. Each drag turns vertical movement into steps and sends the new fraction through the
 * base. draw shows the display text read from the values interface and keeps the drawn value in
 * thousandths, so the tempo binding can redraw only when that value changes.
 */
#include "gui/ui_spin_field.h"

#include <algorithm>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

namespace {
constexpr int kTextFont = 0;
constexpr int kTextInset = 2;
}  // namespace

CUISpinField::CUISpinField(int x, int y, int space_, int index_, int extra_) : CUIContinous(space_, index_, extra_) {
    CGLBitmapCache skin;
    const CGLBitmap& ground = skin.spinField(false);
    rect = {x, y, x + ground.width(), y + ground.height()};
}

int CUISpinField::thousandths() const {
    const float v = current() * 1000;
    // Held to a range with an int for every value, and no number as 0.
    return v > -1e6f && v < 1e6f ? int(v) : v >= 1e6f ? 1000000 : 0;
}

void CUISpinField::mouseDown(int, int, int y) {
    if (!visible()) return;
    pressY = float(y);
    startSteps = currentInRange() * float(steps);
    invalidate();
}

void CUISpinField::drag(int flags, int, int y) {
    // Moving the pointer up gives a positive d and raises the value. pressY moves along, so each
    // drag counts only the new movement.
    const float d = pressY - float(y);
    pressY = float(y);
    // Shift moves a step's fraction per pixel; the value is sent as reached.
    startSteps = std::clamp(startSteps + ((flags & kShiftFlag) ? d / float(steps) : d), 0.0f, float(steps));
    // The position is clamped to 0..steps before it is sent, so the fraction stays within 0..1.
    send(startSteps / float(steps));
    invalidate();
}

void CUISpinField::idle() {
    // The host may change the tempo at any time.
    if (space != kTempoSpace) return;
    if (thousandths() != shown) invalidate();
}

CUIRectangle CUISpinField::draw(CUnifiedDC& d) {
    CGLBitmapCache skin;
    const CGLBitmap& ground = skin.spinField(focused);
    d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    d.blit(CUnifiedDC::kCopy, rect.left, rect.top, std::min(rect.right, rect.left + ground.width()),
           std::min(rect.bottom, rect.top + ground.height()), ground, 0, 0);
    shown = thousandths();
    // Cleared first, so with no values interface the field shows nothing rather than stale text.
    text[0] = '\0';
    if (values) values->valueText(space, index + indexOffset, text, sizeof text);
    // Font and pen are put back after drawing, so the shared context keeps the caller's state.
    const int savedFont = d.font().selected();
    d.font().select(kTextFont);
    const uint32_t savedPen = d.setPenColor(focused ? kTextOn : kTextOff);
    const int width = rect.right - rect.left;
    const int y = rect.top + (rect.bottom - rect.top - d.font().glyphHeight()) / 2;
    d.text(rect.left + width / 2, y, text, CUnifiedDC::kCentre | CUnifiedDC::kTransparent, 0,
           width - 2 * kTextInset);
    d.setPenColor(savedPen);
    d.font().select(savedFont);
    return rect;
}
