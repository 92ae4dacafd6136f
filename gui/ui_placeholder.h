// A stand-in for a control whose class is not written yet: it takes its
// place in the layout, binds its value like the real control and draws a
// thin frame with its type code and label, so a page shows where each
// control goes.
#pragma once

#include "gui/ui_object.h"

class CUIPlaceholder : public CUIObject {
public:
    // code: the layout's four-character type code.
    explicit CUIPlaceholder(const char* code);
    const char* typeCode() const override { return code; }
    // Panels and dialog frames take only their title bar, so presses inside
    // reach the controls on them.
    bool hitRefine(int x, int y) const override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    static constexpr int kTitleBarHeight = 20;

private:
    bool isFrame() const;
    char code[5] = {};
};
