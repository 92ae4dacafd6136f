// Keeps a control's drawing inside its rectangle: narrows the drawing
// context's clip to it for the lifetime of the object, then restores the
// clip the registry had set. And the same for the font.
#pragma once

#include <algorithm>

#include "gui/ui_object.h"
#include "gui/unified_dc.h"

class CUIClip {
public:
    CUIClip(CUnifiedDC& dc, const CUIRectangle& r) : d(dc), saved(dc.clip()) {
        // The clip is inclusive on every side.
        d.setClip(std::max(saved.left, r.left), std::max(saved.top, r.top), std::min(saved.right, r.right - 1),
                  std::min(saved.bottom, r.bottom - 1));
    }
    ~CUIClip() { d.setClip(saved.left, saved.top, saved.right, saved.bottom); }
    CUIClip(const CUIClip&) = delete;
    CUIClip& operator=(const CUIClip&) = delete;

private:
    CUnifiedDC& d;
    DCRect saved;
};

// Selects a font for the lifetime of the object, then gives back the font
// whoever drew before had chosen.
class CUIFontScope {
public:
    CUIFontScope(CUnifiedDC& dc, int font) : d(dc), saved(dc.font().selected()) { d.font().select(font); }
    ~CUIFontScope() { d.font().select(saved); }
    CUIFontScope(const CUIFontScope&) = delete;
    CUIFontScope& operator=(const CUIFontScope&) = delete;

private:
    CUnifiedDC& d;
    int saved;
};
