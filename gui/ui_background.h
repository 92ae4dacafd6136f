// The window background: the skin's two halves over the whole client area,
// the page tabs at the left and the part tabs at the right.
#pragma once

#include "gui/ui_object.h"

class CUIBackground : public CUIObject {
public:
    CUIBackground() : CUIObject(0, 0, 0, 0) {}
    const char* typeCode() const override { return "BKGD"; }
    void sync() override;
    void mouseDown(int flags, int x, int y) override;
    CUIRectangle draw(CUnifiedDC& dc) override;
    // A right click opens the help menu where it happened.
    int contextMenu(int x, int y) override;
    CUIPoint contextMenuPosition() override { return clickedAt; }
    void menuCommand(int menu, int value) override;

    // The page tab (0..4) or part tab (0..7) under (x, y), or -1.
    static int pageTabAt(int x, int y);
    static int partTabAt(int x, int y);

private:
    CUIPoint clickedAt;
};
