// "RECT": a panel's header, a translucent top bar and left bar meeting in a
// corner, with the panel's title. Only the bars take clicks, so the
// controls on the panel stay reachable.
#pragma once

#include "gui/ui_object.h"

class CUIRect : public CUIObject {
public:
    CUIRect(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0);
    const char* typeCode() const override { return "RECT"; }
    void layoutChanged() override;
    bool hitRefine(int x, int y) const override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // Computed from the rectangle and the bar images, clipped to it.
    CUIRectangle corner, topBar, leftBar;
};

// "TEXT": a caption, its label in grey over the window's ground: what a
// row of controls does, where a page is. It takes no clicks.
class CUILabel : public CUIObject {
public:
    static constexpr unsigned kColour = 0xC8C8C8;
    CUILabel() : CUIObject(2, 0, 0, 0) {}
    const char* typeCode() const override { return "TEXT"; }
    void sync() override {}
    bool hitRefine(int, int) const override { return false; }
    CUIRectangle draw(CUnifiedDC& dc) override;
};
