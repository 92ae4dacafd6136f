// "WEDT": the band editor. Paints a 48-band curve, band b editing value
// (space, base + b) through the normal set-value path: the breath-noise
// transfer function (base 208) or the glottal filter (base 256); bound to
// (0, 0) it starts on the breath noise and its header label switches
// between the two. Bound to space 55 it shows time envelopes instead of
// levels.
#pragma once

#include "gui/ui_object.h"

class CUIWaveEditor : public CUIObject {
public:
    static constexpr int kBands = 48;
    static constexpr float kBandWidth = 13.5f;  // pixels, where the control is wide enough
    static constexpr int kLevelHeight = 164;    // pixels, where the control is high enough
    // The painting area lies this far inside the control's edges.
    static constexpr int kInset = 4, kHeader = 31;
    static constexpr int kBreathBase = 208, kGlottalBase = 256, kPartialBase = 128;
    static constexpr int kTimeSpace = 55;

    struct Area {
        float left, top, width, height;  // width = kBands x band width
        float bandWidth;
    };

    CUIWaveEditor();
    const char* typeCode() const override { return "WEDT"; }
    bool isBoundTo(int s, int i) const override;
    void sync() override {}
    void mouseDown(int flags, int x, int y) override;
    void drag(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;
    void hover(int x, int y) override;
    void blur() override;
    int clickMenu(int x, int y) override;
    CUIPoint clickMenuPosition() const override;
    int contextMenu(int x, int y) override;
    CUIPoint contextMenuPosition() override;
    void menuCommand(int menu, int v) override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // The painting area of the control's rectangle: the fixed band width and
    // height where they fit, else scaled to what the rectangle leaves.
    Area area() const;
    // The index of band 0 being edited (the binding index, or the choice
    // of the header label when bound to (0, 0)).
    int base() const { return switchable() ? (glottalChosen ? kGlottalBase : kBreathBase) : index; }
    bool switchable() const { return space == 0 && index == 0; }
    bool timeMode() const { return space == kTimeSpace; }
    // The band under client x, clamped to 0..47, and the level at client y
    // in pixels of the area, clamped to 0..area height.
    int bandAt(int x) const;
    float levelAt(int y) const;
    // The band the pointer last showed, -1 for none.
    int pointedBand() const { return pointerBand; }
    // The header's selector label (bound to (0, 0) only; else empty).
    CUIRectangle selectorRect() const;
    // What the info line shows for a band: its number, centre frequency
    // where it has one, and its level (or time).
    void bandText(int band, char* out, int size) const;
    const char* infoText() const { return info; }

    // The gain in dB a band value v stands for: 1000^(v - 1).
    static float levelDb(float v) { return (v - 1) * 60; }
    // The centre frequency of noise / glottal band b in Hz.
    static float bandHz(int b);
    // A time envelope's band value x: "endless" for 1, else 2^(17x)/1000 s.
    static void timeText(float x, char* out, int size);
    // The title of a base ("Breath noise", "Glottal filter", ...).
    const char* title() const;

private:
    float bandValue(int b) const;
    void setBand(int b, float level);
    // Points at the band under client x and shows it in the info line.
    void point(int x);
    void drawCurve(CUnifiedDC& d, const Area& a);
    void drawGrid(CUnifiedDC& d, const Area& a);

    bool glottalChosen = false;
    int lastBand = -1;
    float lastLevel = 0;
    int pointerBand = -1;
    char info[64] = {};
};
