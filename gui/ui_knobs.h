// The knobs: large "KNOB" (42 x 42, with value arc and optional value text),
// small "SKNB" (32 x 32, its film strip shows the arc) and modulation "MKNB"
// (21 x 21, with value arc). Each draws a frame of a 128-frame film strip,
// its label and, for 8 ticks after a press, two turning arcs.
#pragma once

#include "gui/ui_continous.h"

class CUIKnobFamily : public CUIContinous {
public:
    struct Style {
        int size;
        int strip;               // film strip id (skin), its mask follows
        bool arc;                // draws the value arc
        float arcRadius;         // around the knob centre
        float arcSpan, arcStart, arcFarEnd, arcUnit;  // angle of v: (v x span / steps + start) x unit
        unsigned arcColour;
        int centreDrop;          // the centre lies this far below the middle of the image
        float animationRadius;
        bool valueText;          // the value's text inside the knob (setting "ParameterLabel")
        const char* code;
    };
    // Colours (0x00BBGGRR).
    static constexpr unsigned kLabelOn = 0xB4FFFF, kLabelOff = 0xC8C8C8, kArcLarge = 0xFFDCDC, kArcMini = 0xA0A0A0,
                              kInsideOn = 0x00FFFF, kInsideOff = 0x505050, kWhite = 0xFFFFFF;

    CUIKnobFamily(const Style& style, int x, int y, int space, int index, int extra);
    const char* typeCode() const override { return style.code; }
    void idle() override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // The step the knob shows: the bound value read back, or -1 when it lies
    // outside 0..steps.
    int shownStep() const;
    // The film strip frame of a step: 0..127 over the whole range.
    int frameOf(int step) const;
    // The value arc's angles for a step (start end and far end).
    float arcStartAngle(int step) const;
    float arcFarAngle(int step) const;
    // The step the value arc starts from: the centre of a bipolar value.
    int restStep() const;
    const Style& look() const { return style; }

private:
    void drawLabel(CUnifiedDC& dc, int imageLeft, int imageTop);
    // Where the label goes: below the knob, or above when its name starts
    // with a line feed.
    CUIRectangle labelBox(CUnifiedDC& dc, int imageTop) const;
    const char* labelText() const;

    Style style;
};

class CUIKnob : public CUIKnobFamily {
public:
    static const Style kStyle;
    CUIKnob(int x, int y, int space, int index, int extra) : CUIKnobFamily(kStyle, x, y, space, index, extra) {}
};

class CUISKnob : public CUIKnobFamily {
public:
    static const Style kStyle;
    CUISKnob(int x, int y, int space, int index, int extra) : CUIKnobFamily(kStyle, x, y, space, index, extra) {}
};

class CUIMKnob : public CUIKnobFamily {
public:
    static const Style kStyle;
    CUIMKnob(int x, int y, int space, int index, int extra) : CUIKnobFamily(kStyle, x, y, space, index, extra) {}
};
