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
    // The page a press on page tab `tab` shows when `current` is shown: the
    // tab's main page, or, when that main page or one of its sub-pages is
    // already shown, the next sub-page (after the last, the main page again).
    // The voice page 1 has the spectrum pages 20 and 21, the phoneme page 2
    // the filter pages 10..15.
    static int pageAfterTab(int current, int tab);
    // The main page (0..4) whose tab belongs to a page.
    static int mainPageOf(int page);

private:
    CUIPoint clickedAt;
};
