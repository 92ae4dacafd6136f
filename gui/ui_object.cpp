/*
 * Gives every control its default behaviour: input handlers that do nothing, a wheel that is
 * swallowed, and a hit test that accepts the whole rectangle. It also holds the visibility and
 * redraw rules that the registry's chain of controls depends on.
 */
#include "gui/ui_object.h"

#include <cstring>

#include "gui/ui_head.h"
#include "gui/unified_dc.h"
#include "params/descriptors.h"

// Voice and mixer descriptors are looked up by entry (address mod 1024), master and system ones by
// the whole address. For example, voice address 2053 (part 2, entry 5) reads
// voiceDescriptors()[5]. A negative address, an entry past its table or any other space gives 0.
int parameterContextMenu(int space, int address) {
    // Part-scoped groups carry the part in the address (entry + part x 1024).
    const int entry = address % 1024;
    if (address < 0) return 0;
    switch (space) {
        case 0: return entry < kVoiceEntries ? voiceDescriptors()[entry].contextMenu : 0;
        case 1: return entry < kMixerEntries ? mixerDescriptors()[entry].contextMenu : 0;
        case 2: return address < kMasterEntries ? masterDescriptors()[address].contextMenu : 0;
        case 9: return address < kSystemEntries ? systemDescriptors()[address].contextMenu : 0;
        default: return 0;
    }
}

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
    // Dialog members show only while their dialog is open.
    if (dialog > 0 && dialog == head->openDialog()) return true;
    // Page -1 shows on every page. A dialog member whose dialog is closed also fails here, because
    // its dialog is not 0.
    return dialog == 0 && (page == -1 || page == head->currentPage());
}

int CUIObject::parameterMenu(int, int) { return parameterContextMenu(space, index); }

void CUIObject::invalidate() {
    if (!head || !dc || layer < 1 || !visible()) return;
    CUIRectangle r = draw(*dc);
    if (r.empty()) r = rect;
    // The controls after this one in the chain are drawn above it. If any visible one overlaps the
    // drawn area, presenting now would hide it, so the head redraws the whole region instead.
    for (CUIObject* c = next; c; c = c->next)
        if (c->visible() && c->rect.meets(r)) {
            head->redrawRegion(r.left, r.top, r.right, r.bottom);
            return;
        }
    dc->present(r.left, r.top, r.right, r.bottom);
}
