#include "gui/ui_object.h"

#include <cstring>

#include "gui/ui_head.h"
#include "gui/unified_dc.h"

CUIObject::CUIObject(int layer_, int space_, int index_, int extra_)
    : space(space_), index(index_), extra(extra_), layer(layer_) {}

bool CUIObject::isTextField() const {
    const char* code = typeCode();
    return !std::strcmp(code, "EDIT") || !std::strcmp(code, "EDTB") || !std::strcmp(code, "EDTS");
}

void CUIObject::mouseUp(int, int, int) {}
void CUIObject::mouseDown(int, int, int) {}
void CUIObject::drag(int, int, int) {}
bool CUIObject::key(int, int, int) { return false; }
bool CUIObject::wheel(int, int, int) { return true; }
bool CUIObject::hitRefine(int, int) const { return true; }
CUIRectangle CUIObject::draw(CUnifiedDC&) { return {}; }

void CUIObject::hover(int, int) {
    if (dc) dc->setCursor(1);
}

void CUIObject::setRect(int l, int t, int r, int b) {
    rect = {l, t, r, b};
    layoutChanged();
}

bool CUIObject::visible() const {
    if (!head) return false;
    // Dialog members show only while their dialog is open; there is no
    // open dialog yet.
    if (dialog != 0) return false;
    return page == -1 || page == head->currentPage();
}

void CUIObject::invalidate() {
    if (!head || !dc || layer < 1 || !visible()) return;
    CUIRectangle r = draw(*dc);
    if (r.empty()) r = rect;
    for (CUIObject* c = next; c; c = c->next)
        if (c->visible() && c->rect.meets(r)) {
            head->redrawRegion(r.left, r.top, r.right, r.bottom);
            return;
        }
    dc->present(r.left, r.top, r.right, r.bottom);
}
