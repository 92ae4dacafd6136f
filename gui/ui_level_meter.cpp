/*
 * Shows a bound value as one film-strip frame. idle compares the frame the value would pick now
 * with the frame last drawn and invalidates only on a change; draw records the frame it blits.
 */
#include "gui/ui_level_meter.h"

#include <algorithm>
#include <cmath>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/skin_ids.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

CUILMeter::CUILMeter(int x, int y, int space_, int index_, int extra_) : CUIObject(2, space_, index_, extra_) {
    rect = {x, y, x + kWidth, y + kHeight};
}

int CUILMeter::stepOf(float v) {
    // A non-finite value shows frame 0. Otherwise the value is rounded: with 24 frames, 0.5 gives
    // 12.5 + 0.5 = 12.5, which truncates to 12.
    if (!std::isfinite(v)) return 0;
    const float s = std::clamp(v * skin::kMeterFrames + 0.5f, 0.0f, float(skin::kMeterFrames - 1));
    return int(s);
}

float CUILMeter::level() const { return values ? values->value(space, index) : 0.0f; }

void CUILMeter::idle() {
    if (stepOf(level()) != shown) invalidate();
}

CUIRectangle CUILMeter::draw(CUnifiedDC& d) {
    CGLBitmapCache skin;
    const CGLBitmap& strip = skin.levelMeter();
    shown = stepOf(level());
    d.blit(CUnifiedDC::kCopy, rect.left, rect.top, std::min(rect.right, rect.left + kWidth),
           std::min(rect.bottom, rect.top + strip.height()), strip, shown * kWidth, 0);
    return rect;
}
