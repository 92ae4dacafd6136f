// The level meter "LMTR" (11 x 49): a bound value 0..1 shown as one of the
// 24 frames of a film strip, redrawn only when the frame changes.
#pragma once

#include "gui/ui_object.h"

class CUILMeter : public CUIObject {
public:
    static constexpr int kWidth = 11, kHeight = 49;

    CUILMeter(int x, int y, int space, int index, int extra);
    const char* typeCode() const override { return "LMTR"; }
    void idle() override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // The frame a value shows: rounded, within 0..23.
    static int stepOf(float value);
    // The frame last drawn, -1 before the first drawing.
    int shownStep() const { return shown; }

private:
    float level() const;
    int shown = -1;
};
