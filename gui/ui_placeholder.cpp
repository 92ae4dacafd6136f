/*
 * Stands in for a control known only by its four-character type code, drawing a framed box with a
 * caption. The frame codes RECT and DLOG take clicks only in their title bar.
 */
#include "gui/ui_placeholder.h"

#include <cstdio>
#include <cstring>

#include "gui/unified_dc.h"

CUIPlaceholder::CUIPlaceholder(const char* code_) : CUIObject(2, 0, 0, 0) {
    // Takes exactly four characters from code_.
    std::memcpy(code, code_, 4);
}

bool CUIPlaceholder::isFrame() const {
    return !std::strcmp(code, "RECT") || !std::strcmp(code, "DLOG");
}

bool CUIPlaceholder::hitRefine(int, int y) const {
    return !isFrame() || y < rect.top + kTitleBarHeight;
}

CUIRectangle CUIPlaceholder::draw(CUnifiedDC& d) {
    if (rect.empty()) return {};
    // Dialog members lie on their frame, page controls on the window.
    const uint32_t pen = d.setPenColor(0x302820);
    if (dialog == 0) d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    else d.fillRect(rect.left, rect.top, rect.right, rect.bottom, 0.85f);
    d.setPenColor(isFrame() ? 0xB4B4B4 : 0x787878);
    d.frameRect(rect.left, rect.top, rect.right, rect.bottom);
    char caption[48];
    // Frames show only their label. Other codes show the code with the label, or with space.index
    // when there is no label, e.g. "KNOB 0.12". snprintf cuts the caption at 47 characters.
    if (isFrame()) std::snprintf(caption, sizeof caption, "%s", label);
    else if (label[0]) std::snprintf(caption, sizeof caption, "%s %s", code, label);
    else std::snprintf(caption, sizeof caption, "%s %d.%d", code, space, index);
    d.setPenColor(focused ? 0xB4FFFF : 0xC8C8C8);
    d.text(rect.left + 2, rect.top + 2, caption, CUnifiedDC::kTransparent, 0, rect.right - rect.left - 4);
    d.setPenColor(pen);
    return rect;
}
