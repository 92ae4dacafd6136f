/*
 * Implements the vertical slider and the modulation wheel on top of the shared continuous control.
 * The slider turns the position read from the base into a handle centre on its track. On a press
 * it uses that centre to decide whether drags move the handle through the base or page the value
 * towards the pointer. Held carries that choice from mouseDown through drag to mouseUp. The wheel
 * draws one film-strip frame picked from the same position, and the pitch wheel index sends 0.5 on
 * release.
 */
#include "gui/ui_slider.h"

#include <algorithm>
#include <cstdlib>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/skin_ids.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

// ---- Slider

CUISlider::CUISlider(int x, int y, int space_, int index_, int extra_) : CUIContinous(space_, index_, extra_) {
    rect = {x, y, x + kWidth, y + kHeight};
}

int CUISlider::handleCentre() const {
    const float shown = float(readStep(0.01f, true)) * scale;
    // The track is centred in the rectangle. The handle centre sits kRange pixels below the
    // track's top, less the scaled position, so a higher value draws higher.
    return rect.top + (rect.bottom - rect.top - kTrack) / 2 + int(kRange) - int(shown);
}

void CUISlider::mouseDown(int flags, int x, int y) {
    held = Held::kNone;
    if (!visible()) return;
    pressY = float(y);
    // With Ctrl the press only records pressY; held stays kNone, so the base press is skipped and
    // later drags do nothing.
    if (flags & kControlFlag) return;
    CGLBitmapCache skin;
    const int halfHandle = std::max(1, skin.sliderHandle().height() / 2);
    // The hit test comes before the base press, which may move the value and the handle.
    const bool onHandle = std::abs(y - handleCentre()) <= halfHandle;
    CUIContinous::mouseDown(flags, x, y);
    held = onHandle ? Held::kHandle : Held::kPaging;
}

void CUISlider::mouseUp(int, int, int) { held = Held::kNone; }

void CUISlider::drag(int flags, int x, int y) {
    if (held == Held::kHandle) {
        CUIContinous::drag(flags, x, y);
        return;
    }
    if (held != Held::kPaging) return;
    // One page towards the pointer while it lies more than a page beyond
    // the handle.
    const float page = float(pageSteps()) * scale;
    const int centre = handleCentre();
    // Screen y grows downwards, so a pointer above the handle pages upwards by adding a page to
    // start.
    if (float(y) < float(centre) - page)
        moveTo(start + page);
    else if (float(y) > float(centre) + page)
        moveTo(start - page);
    else
        return;
    invalidate();
}

CUIRectangle CUISlider::draw(CUnifiedDC& d) {
    CGLBitmapCache skin;
    const CGLBitmap& track = skin.sliderTrack();
    const CGLBitmap& handle = skin.sliderHandle();
    d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    const int width = rect.right - rect.left;
    const int trackLeft = rect.left + (width - track.width()) / 2;
    d.blit(CUnifiedDC::kCopy, trackLeft, rect.top, std::min(rect.right, trackLeft + track.width()),
           std::min(rect.bottom, rect.top + track.height()), track, 0, 0);
    const int handleLeft = rect.left + (width - handle.width()) / 2;
    const int handleTop = handleCentre() - handle.height() / 2;
    d.blit(CUnifiedDC::kCopy, handleLeft, std::max(rect.top, handleTop), handleLeft + handle.width(),
           std::min(rect.bottom, handleTop + handle.height()), handle, 0, std::max(0, rect.top - handleTop));
    return rect;
}

// ---- Modulation wheel

CUIMWheel::CUIMWheel(int x, int y, int space_, int index_, int extra_) : CUIContinous(space_, index_, extra_) {
    rect = {x, y, x + kWidth, y + kHeight};
}

void CUIMWheel::mouseUp(int, int, int) {
    if (index != kPitchWheel) return;
    if (values) values->setValue(space, kPitchWheel, 0.5f);
    invalidate();
}

int CUIMWheel::shownFrame() const {
    // The scaled position picks the frame, held within the strip's frames.
    return std::clamp(int(float(readStep(0.01f, true)) * scale), 0, skin::kKnobFrames - 1);
}

CUIRectangle CUIMWheel::draw(CUnifiedDC& d) {
    CGLBitmapCache skin;
    const CGLBitmap& strip = skin.modWheel();
    d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    // The source x is the frame number times the wheel width, so frame 10 starts at x 120 in the
    // strip.
    d.blit(CUnifiedDC::kCopy, rect.left, rect.top, std::min(rect.right, rect.left + kWidth),
           std::min(rect.bottom, rect.top + strip.height()), strip, shownFrame() * kWidth, 0);
    return rect;
}
