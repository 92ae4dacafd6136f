// The spin field "SPIN": a value's display text on a field ground, changed
// by vertical drags (one step per pixel, a step's fraction with Shift) and
// the keyboard. A tempo field follows tempo changes made elsewhere.
#pragma once

#include "gui/ui_continous.h"

class CUISpinField : public CUIContinous {
public:
    static constexpr int kTempoSpace = 13;
    static constexpr unsigned kTextOn = 0xB4FFFF, kTextOff = 0xC8C8C8;

    // Sized to the skin's field ground.
    CUISpinField(int x, int y, int space, int index, int extra);
    const char* typeCode() const override { return "SPIN"; }
    void mouseDown(int flags, int x, int y) override;
    void drag(int flags, int x, int y) override;
    void idle() override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // The value in steps the drag has reached (not rounded to a step).
    float dragValue() const { return startSteps; }
    // int(value x 1000) of the value last drawn.
    int shownValue() const { return shown; }

private:
    int thousandths() const;
    float startSteps = 0;
    int shown = -1;
};
