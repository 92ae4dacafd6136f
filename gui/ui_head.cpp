#include "gui/ui_head.h"

#include <cstring>

#include "gui/ui_factory.h"
#include "gui/ui_object.h"
#include "gui/unified_dc.h"
#include "platform/resources.h"

CUIHead::CUIHead(CUnifiedDC* dc_, CUIValues* values_) : dc(dc_), values(values_) {}

CUIHead::~CUIHead() { removeAll(); }

void CUIHead::add(CUIObject* c) {
    if (!c) return;
    c->head = this;
    c->values = values;
    c->dc = dc;
    c->sync();
    // After every control whose layer is not greater: equal layers keep
    // their order of adding, and the last added wins hit tests.
    CUIObject* after = last;
    while (after && after->layer > c->layer) after = after->previous;
    c->previous = after;
    c->next = after ? after->next : first;
    if (c->next) c->next->previous = c; else last = c;
    if (after) after->next = c; else first = c;
}

bool CUIHead::load() {
    removeAll();
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!findResource(ResourceType::kText, kLayoutResource, &data, &size)) return false;
    loadText(reinterpret_cast<const char*>(data), size);
    return true;
}

void CUIHead::loadText(const char* text, std::size_t size) {
    std::size_t at = 0;
    // A line's last control needs at least its code and a line feed.
    while (size - at >= 5) {
        // The code: up to four characters, fewer when a line ends sooner.
        char code[5] = {};
        for (int n = 0; n < 4 && at < size;) {
            const char ch = text[at++];
            code[n++] = ch;
            if (ch == '\n') break;
        }
        CUIObject* c = createControl(code);
        // An unknown code consumes only itself: the rest of its line is
        // read four characters at a time as codes that match nothing.
        if (!c) continue;
        char line[256];
        std::size_t n = 0;
        while (n < sizeof line - 1 && at < size) {
            const char ch = text[at++];
            line[n++] = ch;
            if (ch == '\n') break;
        }
        line[n] = '\0';
        readLayoutLine(*c, line);
        add(c);
    }
}

void CUIHead::removeAll() {
    for (CUIObject* c = first; c;) {
        CUIObject* n = c->next;
        delete c;
        c = n;
    }
    first = last = captured = focused = nullptr;
}

int CUIHead::count() const {
    int n = 0;
    for (CUIObject* c = first; c; c = c->next) ++n;
    return n;
}

CUIObject* CUIHead::findByType(const char* code) const {
    for (CUIObject* c = first; c; c = c->next)
        if (c->visible() && !std::strcmp(c->typeCode(), code)) return c;
    return nullptr;
}

CUIObject* CUIHead::hitTest(int x, int y) const {
    for (CUIObject* c = last; c; c = c->previous)
        if (c->visible() && c->rect.contains(x, y) && c->hitRefine(x, y)) return c;
    return nullptr;
}

void CUIHead::redrawAll() {
    if (!dc) return;
    for (CUIObject* c = first; c; c = c->next)
        if (c->visible()) c->draw(*dc);
    dc->presentAll();
}

void CUIHead::redrawRegion(int left, int top, int right, int bottom) {
    if (!dc) return;
    const CUIRectangle r{left, top, right, bottom};
    // The clip is inclusive on every side.
    dc->setClip(left, top, right - 1, bottom - 1);
    for (CUIObject* c = first; c; c = c->next)
        if (c->layer > 0 && c->visible() && c->rect.meets(r)) c->draw(*dc);
    dc->resetClip();
    dc->present(left, top, right, bottom);
}

void CUIHead::closeDialog() { redrawAll(); }

void CUIHead::controlChanged(int space, int index) {
    for (CUIObject* c = last; c; c = c->previous)
        if (c->isBoundTo(space, index)) c->dirty = true;
}

void CUIHead::mouseDown(int flags, int x, int y) {
    buttonIsDown = true;
    ++downs;
    CUIObject* c = hitTest(x, y);
    if (!c) return;
    if (c->isTextField()) {
        for (CUIObject* o = first; o; o = o->next)
            if (o->isFocused()) {
                o->blur();
                o->invalidate();
            }
        c->focus();
        focused = c;
    }
    c->mouseDown(flags, x, y);
    captured = c;
}

void CUIHead::mouseUp(int flags, int x, int y) {
    buttonIsDown = false;
    if (!captured) return;
    CUIObject* c = captured;
    c->mouseUp(flags, x, y);
    if (!c->isTextField()) captured = nullptr;
}

void CUIHead::mouseMove(int flags, int x, int y) {
    if (captured) {
        if (flags & 1) captured->drag(flags, x, y);
        return;
    }
    CUIObject* c = hitTest(x, y);
    if (!c) return;
    // Hovering gives a control the keyboard and wheel (a text field that
    // was clicked stays captured above and keeps them).
    if (!c->isFocused() && c->layer > 1 && std::strcmp(c->typeCode(), "DLOG")) {
        for (CUIObject* o = first; o; o = o->next)
            if (o->isFocused()) {
                o->blur();
                o->invalidate();
            }
        if (!c->isTextField()) {
            c->focus();
            focused = c;
            c->invalidate();
        }
    }
    if ((flags & 1) && !std::strcmp(c->typeCode(), "SCOR"))
        c->drag(flags, x, y);
    else
        c->hover(x, y);
}

void CUIHead::rightClick(int, int) {
    // Context menus come with the menus.
}

bool CUIHead::key(int keyCode, int character, int flags) {
    for (CUIObject* c = first; c; c = c->next)
        if (c->isFocused()) return c->key(keyCode, character, flags);
    return false;
}

bool CUIHead::wheel(int keyCode, int x, int y) {
    for (CUIObject* c = first; c; c = c->next)
        if (c->isFocused()) return c->wheel(keyCode, x, y);
    return false;
}

void CUIHead::tick() {
    if (refreshPending) {
        refreshPending = false;
        for (CUIObject* c = first; c; c = c->next) c->sync();
        redrawAll();
        return;
    }
    for (CUIObject* c = first; c; c = c->next) {
        if (!c->visible()) continue;
        if (c->dirty) {
            c->dirty = false;
            c->sync();
            c->invalidate();
        } else {
            c->idle();
        }
    }
}
