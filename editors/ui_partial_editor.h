// "PEDT": the partial editor. Paints the levels of the source's harmonic
// partials: 80 bands over harmonics 1..256 on a logarithmic harmonic axis,
// band b editing value (space, base + b) through the normal set-value path
// (base: the binding index, 128 in the layout), a value v showing as
// (1 - v) x -100 dB. A press sets the band under the pointer, each drag
// paints the straight line from the previous pointer position over the
// harmonics between. Its right-click menu resets, copies and pastes the 80
// values (the process-wide partial clipboard) and loads the shape presets.
//
// The painting area lies 4 pixels inside the left and right edges, 31 below
// the top (the info line and the harmonic axis) and 4 above the bottom, so
// the control works at any size. User-interface thread only.
#pragma once

#include "editors/partial_shapes.h"
#include "gui/ui_object.h"

class CUIPartialEditor : public CUIObject {
public:
    static constexpr int kMarginX = 4, kMarginTop = 31, kMarginBottom = 4;

    CUIPartialEditor();
    const char* typeCode() const override { return "PEDT"; }
    bool isBoundTo(int s, int i) const override { return s == space && i >= index && i < index + partials::kBands; }
    void sync() override;
    void mouseDown(int flags, int x, int y) override;
    void drag(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;
    void hover(int x, int y) override;
    int contextMenu(int x, int y) override;
    CUIPoint contextMenuPosition() override { return menuAt; }
    void menuCommand(int menu, int value) override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // The painting area.
    CUIRectangle area() const;
    // The harmonic under client x (0..256; 0 left of harmonic 1) and the
    // level 0..area height under client y.
    int harmonicAt(int x) const;
    int levelAt(int y) const;
    // Client x of harmonic position h (fractional: a harmonic's column
    // spans h - 0.5 .. h + 0.5).
    float xOf(float h) const;
    // The band the pointer is over (-1: none) and the info line shown.
    int highlighted() const { return pointerBand; }
    const char* infoText() const { return info; }
    // The band values as last read or painted.
    float band(int b) const { return b >= 0 && b < partials::kBands ? levels[b] : 0; }

private:
    void setBand(int b, float v);
    // Paints the harmonics between two pointer positions.
    void paintLine(int x0, int y0, int x1, int y1);
    // The band under client x becomes the highlighted one; the info line
    // names it and its level.
    void pointAt(int x);
    void showInfo();
    void writeAll(const float* v);

    float levels[partials::kBands] = {};
    int lastX = 0, lastY = 0;
    bool painting = false;
    int pointerBand = -1;
    char info[64] = {};
    CUIPoint menuAt;
};
