/*
 * Keeps the editor's controls in one doubly linked list ordered by layer key, owns and deletes
 * them, and routes window events to them. An open popup menu takes pointer, key and wheel events
 * first, then an open file browser, then the captured, focused or hit control. Drawing walks the
 * list forwards and hit tests walk it backwards, so a later control both paints over and wins over
 * an earlier one. Dialogs are frames found by number; opening one moves its members relative to
 * the frame, and closing it also removes an open file browser and sends that browser's answer
 * last.
 */
#include "gui/ui_head.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gui/ui_dialog.h"
#include "gui/ui_factory.h"
#include "gui/ui_fields.h"
#include "gui/ui_file_browser.h"
#include "gui/ui_menu.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_object.h"
#include "gui/unified_dc.h"
#include "gui/wnd.h"
#include "platform/resources.h"

namespace {
// The client area when the drawing context has no buffers.
constexpr int kDefaultWidth = 900, kDefaultHeight = 600;
// Right clicks within this corner of the background open the colour menu.
constexpr int kColourCornerWidth = 80, kColourCornerHeight = 40;
// The colour menu's values 0..16 in order of the colour effects they pick.
constexpr int kColourEffects[17] = {0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 100, 102, 103, 101, 104, 105, 106};
// Key codes that close an open dialog in key() when the focused control did not take them.
constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeyF5 = 116;

// Both frame type codes count as frames for finding dialogs, for hover focus and for background
// right clicks.
bool isFrame(const CUIObject* c) { return !std::strcmp(c->typeCode(), "DLOG") || !std::strcmp(c->typeCode(), "UDLG"); }
}  // namespace

// A dialog member's text: the open dialog's handler's field of its label.
class CUIHead::DialogTexts : public CUITextStore {
public:
    explicit DialogTexts(CUIHead& h) : head(h) {}
    bool loadText(int, int, const char* key, char* text, int size) override {
        // With no dialog open, or one opened without a handler, nothing loads and the call reports
        // false.
        CIDialog* handler = openHandler();
        return handler && key && handler->getField(key, text, size);
    }
    void storeText(int, int, const char* key, const char* text) override {
        if (CIDialog* handler = openHandler(); handler && key) handler->setField(key, text);
    }

private:
    CIDialog* openHandler() const {
        const CUIDialog* frame = head.dialogOpen == -1 ? nullptr : head.findDialog(head.dialogOpen);
        return frame ? frame->handler : nullptr;
    }
    CUIHead& head;
};

// Any other field's text: the editor's names, by the field's binding.
class CUIHead::NameTexts : public CUITextStore {
public:
    explicit NameTexts(CUIHead& h) : head(h) {}
    // Without a name store every load fails and every store is dropped.
    bool loadText(int space, int index, const char* key, char* text, int size) override {
        return head.names && head.names->loadText(space, index, key, text, size);
    }
    void storeText(int space, int index, const char* key, const char* text) override {
        if (head.names) head.names->storeText(space, index, key, text);
    }

private:
    CUIHead& head;
};

CUIHead::CUIHead(CUnifiedDC* dc_, CUIValues* values_)
    : dc(dc_),
      values(values_),
      menu(std::make_unique<CUIMenu>()),
      matrixHandler(std::make_unique<CIModMatrix>()),
      preferencesHandler(std::make_unique<CISystemPreferences>()),
      dialogTexts(std::make_unique<DialogTexts>(*this)),
      nameTexts(std::make_unique<NameTexts>(*this)) {}

// The controls are deleted here; the owned menu, handlers and text stores go afterwards with the
// members.
CUIHead::~CUIHead() { removeAll(); }

// Wires the control to this registry, the values and the drawing context. An edit field without a
// store gets the dialog store when it belongs to a dialog (dialog > 0) and the name store
// otherwise. The control is synced before it is linked in.
void CUIHead::add(CUIObject* c) {
    if (!c) return;
    c->head = this;
    c->values = values;
    c->dc = dc;
    if (auto* field = dynamic_cast<CUIEditField*>(c); field && !field->store)
        field->store = c->dialog > 0 ? dialogTexts.get() : nameTexts.get();
    c->sync();
    // After every control whose layer key is not greater: equal keys keep
    // their order of adding, and the last added wins hit tests.
    CUIObject* after = last;
    while (after && after->layerKey() > c->layerKey()) after = after->previous;
    // Example: with layer keys 1, 2, 2, 3 and a new key 2, the walk stops at the second 2, so the
    // new control goes between it and the 3.
    c->previous = after;
    c->next = after ? after->next : first;
    if (c->next) c->next->previous = c; else last = c;
    if (after) after->next = c; else first = c;
}

bool CUIHead::load() {
    // Clearing first means a missing layout resource leaves no controls at all.
    removeAll();
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!findResource(ResourceType::kText, kLayoutResource, &data, &size)) return false;
    loadText(reinterpret_cast<const char*>(data), size);
    return true;
}

// Each control is a four-character code followed by the rest of its line, which readLayoutLine
// parses before the control is added.
void CUIHead::loadText(const char* text, std::size_t size) {
    std::size_t at = 0;
    // A line's last control needs at least its code and a line feed.
    while (size - at >= 5) {
        // The code: up to four characters, fewer when a line ends sooner.
        char code[5] = {};
        // A line feed within the first four characters stays in the code and ends it, so the next
        // read starts on the following line.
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
        // At most 255 characters are kept; the rest of a longer line is read again as codes.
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
    // The browser is a list member, so this loop deletes it and its answer is never called.
    for (CUIObject* c = first; c;) {
        CUIObject* n = c->next;
        delete c;
        c = n;
    }
    // Every cached pointer into the list is cleared so none is left pointing at a deleted control.
    first = last = captured = focused = context = menuTarget = nullptr;
    browser = nullptr;
    browserAnswer = nullptr;
    dialogOpen = -1;
}

int CUIHead::count() const {
    int n = 0;
    for (CUIObject* c = first; c; c = c->next) ++n;
    return n;
}

CUIObject* CUIHead::findByType(const char* code) const {
    // Hidden controls are skipped here; findByTypeAnywhere finds them too.
    for (CUIObject* c = first; c; c = c->next)
        if (c->visible() && !std::strcmp(c->typeCode(), code)) return c;
    return nullptr;
}

CUIObject* CUIHead::hitTest(int x, int y) const {
    // Walking backwards makes the last added control of the highest layer win; hitRefine lets a
    // control turn down points inside its rectangle.
    for (CUIObject* c = last; c; c = c->previous)
        if (c->visible() && c->rect.contains(x, y) && c->hitRefine(x, y)) return c;
    return nullptr;
}

void CUIHead::redrawAll() {
    if (!dc) return;
    for (CUIObject* c = first; c; c = c->next)
        if (c->visible()) c->draw(*dc);
    // An open menu stays on top of a full redraw.
    if (menu->isOpen()) menu->refresh();
    dc->presentAll();
}

void CUIHead::redrawRegion(int left, int top, int right, int bottom) {
    // Without a drawing context neither redraw does anything.
    if (!dc) return;
    const CUIRectangle r{left, top, right, bottom};
    // The clip is inclusive on every side.
    dc->setClip(left, top, right - 1, bottom - 1);
    for (CUIObject* c = first; c; c = c->next)
        if (c->layerKey() > 0 && c->visible() && c->rect.meets(r)) c->draw(*dc);
    dc->resetClip();
    dc->present(left, top, right, bottom);
}


void CUIHead::controlChanged(int space, int index) {
    // Marking is enough: tick() syncs and redraws the marked controls.
    for (CUIObject* c = last; c; c = c->previous)
        if (c->isBoundTo(space, index)) c->dirty = true;
}

void CUIHead::blurAll() {
    for (CUIObject* o = first; o; o = o->next)
        if (o->isFocused()) {
            o->blur();
            // Invalidating redraws the control without its focus look; the focused pointer itself
            // is left as it is.
            o->invalidate();
        }
}

void CUIHead::mouseDown(int flags, int x, int y) {
    buttonIsDown = true;
    // The press count and the hidden wait box happen even when a menu takes the press.
    ++downs;
    hideWaitBox();
    if (menu->isOpen()) {
        menu->press(x, y);
        // A press that closed the menu also releases the control that opened it.
        if (!menu->isOpen()) menuDismissed();
        return;
    }
    CUIObject* c = hitTest(x, y);
    // The mouse is captured before any routing, so moves and the release arrive while the button
    // is down.
    if (window) window->captureMouse(true);
    if (browser) {
        // Only the browser and its frame's close box take presses.
        if (c == browser) {
            captured = c;
            c->mouseDown(flags, x, y);
            browserEvent();
        } else if (c && isFrame(c) && c->dialog == CUIFileBrowser::kDialog) {
            c->mouseDown(flags, x, y);
        }
        return;
    }
    if (!c) return;
    // A control that offers a menu at this point opens it instead of taking the press; both
    // captured and menuTarget point at it so the choice goes back to it.
    if (const int m = c->clickMenu(x, y)) {
        const CUIPoint at = c->clickMenuPosition();
        if (openMenu(m, at.x, at.y)) captured = menuTarget = c;
        return;
    }
    // Only a click gives a text field the focus; it then keeps the capture after the release (see
    // mouseUp).
    if (c->isTextField()) {
        blurAll();
        c->focus();
        focused = c;
    }
    c->mouseDown(flags, x, y);
    captured = c;
}

void CUIHead::mouseUp(int flags, int x, int y) {
    buttonIsDown = false;
    if (window) window->captureMouse(false);
    if (menu->isOpen()) {
        const int entry = menu->release(x, y);
        if (entry > 0) menuChosen(entry);
        return;
    }
    if (!captured) return;
    CUIObject* c = captured;
    c->mouseUp(flags, x, y);
    // Keeping a text field captured sends later moves to it, so hovering cannot move the focus
    // away from it.
    if (!c->isTextField()) captured = nullptr;
}

void CUIHead::mouseMove(int flags, int x, int y) {
    if (menu->isOpen()) {
        menu->move(x, y);
        return;
    }
    if (browser) {
        // Bit 0 of the flags chooses a drag over a hover.
        if (captured == browser && (flags & 1))
            browser->drag(flags, x, y);
        else if (hitTest(x, y) == browser)
            browser->hover(x, y);
        return;
    }
    if (captured) {
        if (flags & 1) captured->drag(flags, x, y);
        return;
    }
    CUIObject* c = hitTest(x, y);
    if (!c) return;
    // Hovering gives a control the keyboard and wheel (a text field that
    // was clicked stays captured above and keeps them).
    if (!c->isFocused() && c->layerKey() > 1 && !isFrame(c)) {
        blurAll();
        // Text fields are blurred like the rest but gain focus only by a click.
        if (!c->isTextField()) {
            c->focus();
            focused = c;
            c->invalidate();
        }
    }
    // "SCOR" controls take drags under the pointer even without the capture.
    if ((flags & 1) && !std::strcmp(c->typeCode(), "SCOR"))
        c->drag(flags, x, y);
    else
        c->hover(x, y);
}

void CUIHead::rightClick(int screenX, int screenY) {
    int x = screenX, y = screenY;
    if (window) window->screenToClient(x, y);
    // A right click while a menu is open only closes it.
    if (menu->isOpen()) {
        menu->close();
        menuDismissed();
        return;
    }
    if (browser) return;
    contextX = x;
    contextY = y;
    CUIObject* c = hitTest(x, y);
    // Empty space falls back to the first control in the list.
    if (!c) c = first;
    context = c;
    if (!c) return;
    // The chosen value goes to the control clicked now, not to a text field
    // that still holds the capture.
    menuTarget = c;
    // A background or frame outside the colour corner, and any control with a context menu, reach
    // the context menu below; a control without one offers its parameter menu instead.
    if (!std::strcmp(c->typeCode(), "BKGD") || isFrame(c)) {
        if (x >= 0 && x < kColourCornerWidth && y >= 0 && y < kColourCornerHeight) {
            openMenu(CUIMenuResource::kColourMenu, x, y);
            return;
        }
    } else if (!c->contextMenu(x, y)) {
        if (const int m = c->parameterMenu(x, y)) openMenu(m, x, y);
        return;
    }
    if (const int m = c->contextMenu(x, y)) {
        const CUIPoint at = c->contextMenuPosition();
        openMenu(m, at.x, at.y);
    }
}

bool CUIHead::openMenu(int m, int x, int y, const CUIRectangle* exclude) {
    if (!dc || !menu->open(dc, x, y, m, exclude)) return false;
    // The root decides in menuChosen() where the chosen value goes.
    menuRoot = m;
    return true;
}

bool CUIHead::menuIsOpen() const { return menu->isOpen(); }

void CUIHead::menuDismissed() {
    // The control that opened the menu no longer holds the pointer.
    if (captured == menuTarget) captured = nullptr;
    menuTarget = nullptr;
}

void CUIHead::menuChosen(int entry) {
    // Entries outside the table, or belonging to no menu, are ignored; the entry's value is what
    // gets routed.
    if (entry < 1 || entry >= CUIMenuResource::kEntries || CUIMenuResource::menuOf(entry) == 0) return;
    const int v = CUIMenuResource::entry(entry).value;
    switch (menuRoot) {
        case CUIMenuResource::kColourMenu:
            // Example: value 3 picks colour effect kColourEffects[3] = 1.
            if (v < 0 || v > 16) return;
            if (dc) dc->setColorEffect(kColourEffects[v]);
            redrawAll();
            return;
        case CUIMenuResource::kParameterMenu:
        case CUIMenuResource::kParameterMenuAlt:
            // Both parameter menus act on the binding of the control that was right-clicked.
            if (!midiLearn || !context) return;
            if (v == CUIMenuResource::kMidiLearn) midiLearn->midiLearn(context->space, context->index);
            if (v == CUIMenuResource::kMidiForget) midiLearn->midiForget(context->space, context->index);
            return;
        default: {
            // The target is the control that opened the menu, else the captured one, else the
            // right-clicked one; its capture is released before the command runs.
            CUIObject* target = menuTarget ? menuTarget : captured ? captured : context;
            if (captured == target) captured = nullptr;
            menuTarget = nullptr;
            if (target) target->menuCommand(menuRoot, v);
        }
    }
}

bool CUIHead::key(int keyCode, int character, int flags) {
    if (menu->isOpen()) {
        const int entry = menu->key(keyCode);
        if (entry > 0)
            menuChosen(entry);
        else if (!menu->isOpen())
            menuDismissed();
        // Escape that closed the menu is ours too: it must not reach the host.
        return entry > 0 || menu->isOpen() || keyCode == kKeyEscape;
    }
    if (browser) {
        // The browser takes every key while it asks, so none reaches the host.
        browser->key(keyCode, character, flags);
        browserEvent();
        return true;
    }
    // Only the first focused control in the list gets the key; when it declines, no other control
    // is tried.
    for (CUIObject* c = first; c; c = c->next)
        if (c->isFocused()) {
            if (c->key(keyCode, character, flags)) return true;
            break;
        }
    if (dialogOpen != -1 && (keyCode == kKeyEnter || keyCode == kKeyEscape || keyCode == kKeyF5)) {
        closeDialog();
        return true;
    }
    return false;
}

bool CUIHead::wheel(int keyCode, int x, int y) {
    if (menu->isOpen()) {
        // Only key codes 0x26 and 0x28 pass to the menu; any other wheel code becomes 0, and every
        // wheel event is consumed while a menu is open.
        const int entry = menu->key(keyCode == 0x26 || keyCode == 0x28 ? keyCode : 0);
        if (entry > 0) menuChosen(entry);
        return true;
    }
    if (browser) return browser->wheel(keyCode, x, y);
    for (CUIObject* c = first; c; c = c->next)
        if (c->isFocused()) return c->wheel(keyCode, x, y);
    return false;
}

CUIDialog* CUIHead::findDialog(int n) const {
    // Frames are found whether shown or not.
    for (CUIObject* c = first; c; c = c->next)
        if (c->dialog == n && isFrame(c)) return static_cast<CUIDialog*>(c);
    return nullptr;
}

CUIObject* CUIHead::findByTypeAnywhere(const char* code) const {
    for (CUIObject* c = first; c; c = c->next)
        if (!std::strcmp(c->typeCode(), code)) return c;
    return nullptr;
}

bool CUIHead::openDialog(int n, int x, int y, CIDialog* handler) {
    // Any open dialog closes first, which also answers an open file browser.
    closeDialog();
    CUIDialog* frame = findDialog(n);
    if (!frame) return false;
    // Without a ready context the frame is placed within a 900 by 600 area.
    const bool sized = dc && dc->ready();
    const CUIRectangle covered =
        frame->openAt(x, y, sized ? dc->width() : kDefaultWidth, sized ? dc->height() : kDefaultHeight);
    frame->handler = handler;
    frame->isOpen = true;
    dialogOpen = n;
    // Only members after the frame are moved; each keeps its size at its dialog offset, so a
    // member with dialogX 10 and width 50 under a frame at left 100 spans 110..160.
    for (CUIObject* c = frame->next; c; c = c->next) {
        if (c->dialog != n) continue;
        const int w = c->rect.right - c->rect.left, h = c->rect.bottom - c->rect.top;
        const int l = frame->rect.left + c->dialogX, t = frame->rect.top + c->dialogY;
        c->setRect(l, t, l + w, t + h);
    }
    if (handler) handler->opened();
    // Only the area the frame covers is redrawn.
    redrawRegion(covered.left, covered.top, covered.right, covered.bottom);
    return true;
}

void CUIHead::closeDialog() {
    if (dialogOpen == -1) return;
    CUIDialog* frame = findDialog(dialogOpen);
    if (frame) {
        frame->isOpen = false;
        // The handler hears closed() before it is detached.
        if (frame->handler) frame->handler->closed();
        frame->handler = nullptr;
    }
    // The browser goes with its dialog, however that is closed, and its
    // answer comes last, when the window is ours again.
    CFileAnswer* answer = nullptr;
    bool chosen = false;
    std::string path;
    if (browser) {
        answer = browserAnswer;
        chosen = browser->chosen();
        path = browser->path();
        // Unlinking clears the registry's cached pointers to the browser before it is deleted.
        unlink(browser);
        delete browser;
        browser = nullptr;
        browserAnswer = nullptr;
        // Puts back the frame label saved by openFileBrowser.
        if (frame) std::memcpy(frame->label, frameLabel, sizeof frame->label);
    }
    dialogOpen = -1;
    redrawAll();
    // By now browser and dialogOpen are cleared, so the answer can open another request.
    if (answer) answer->fileChosen(chosen, path);
}

void CUIHead::unlink(CUIObject* c) {
    if (c->previous) c->previous->next = c->next; else first = c->next;
    if (c->next) c->next->previous = c->previous; else last = c->previous;
    c->next = c->previous = nullptr;
    for (CUIObject** p : {&captured, &focused, &context, &menuTarget})
        if (*p == c) *p = nullptr;
}

bool CUIHead::openFileBrowser(const CFileRequest& request, CFileAnswer* answer) {
    // Refused while any dialog or browser is open; nothing is answered then.
    if (dialogOpen != -1 || browser) return false;
    CUIDialog* frame = findDialog(CUIFileBrowser::kDialog);
    if (!frame) return false;
    if (menu->isOpen()) {
        menu->close();
        menuDismissed();
    }
    blurAll();
    captured = nullptr;
    // Any menu is closed and all focus and capture dropped, so the browser starts with every
    // event.
    auto* b = new CUIFileBrowser(request);
    // Inside the frame's edge, below its title (the request's) and close box.
    const int w = frame->rect.right - frame->rect.left, h = frame->rect.bottom - frame->rect.top;
    // Example: frame top 100 and close box bottom 118 give a band of 20, so the browser sits 20
    // below the frame top and is h - 21 high; setRect sets only the size, openDialog places it.
    const int titleBand = frame->closeBox().bottom - frame->rect.top + 2;
    b->dialogX = 1;
    b->dialogY = titleBand;
    b->setRect(0, 0, w - 2, h - titleBand - 1);
    add(b);
    browser = b;
    browserAnswer = answer;
    std::memcpy(frameLabel, frame->label, sizeof frameLabel);
    // A title too long for the frame ends in "...".
    const int room = int(sizeof frame->label) - 1;
    std::string title = request.title;
    if (int(title.size()) > room) {
        title.resize(size_t(room - 3));
        while (!title.empty() && title.back() == ' ') title.pop_back();
        title += "...";
    }
    std::snprintf(frame->label, sizeof frame->label, "%s", title.c_str());
    b->focus();
    focused = b;
    // No handler is attached, and closeDialog inside does nothing since no dialog is open.
    openDialog(CUIFileBrowser::kDialog, frame->rect.left, frame->rect.top, nullptr);
    redrawAll();
    return true;
}

void CUIHead::cancelFileBrowser() {
    if (!browser) return;
    // cancel() leaves the browser unchosen, so closeDialog answers with no file.
    browser->cancel();
    closeDialog();
}

void CUIHead::browserEvent() {
    // Called after each press and key the browser takes.
    if (browser && browser->finished()) closeDialog();
}

void CUIHead::toggleDialog(int n, int x, int y, CIDialog* handler) {
    if (dialogOpen == n)
        closeDialog();
    else
        openDialog(n, x, y, handler);
}

void CUIHead::showBox(CUIObject* box) {
    // The about and wait boxes are placed and drawn directly here rather than opened as frames;
    // only dialogOpen records them, and drawing is skipped without a ready context.
    auto* b = static_cast<CUIAboutBox*>(box);
    const bool sized = dc && dc->ready();
    b->place(sized ? dc->width() : kDefaultWidth, sized ? dc->height() : kDefaultHeight);
    dialogOpen = box->dialog;
    if (!sized) return;
    const CUIRectangle r = b->draw(*dc);
    dc->present(r.left, r.top, r.right, r.bottom);
}

void CUIHead::toggleAboutBox() {
    if (dialogOpen == CUIAboutBox::kDialog) {
        closeDialog();
        return;
    }
    closeDialog();
    if (CUIObject* box = findByTypeAnywhere("ABOX")) showBox(box);
}

void CUIHead::toggleWaitBox(const char* message) {
    if (dialogOpen == CUIWaitBox::kDialog) {
        closeDialog();
        return;
    }
    closeDialog();
    auto* box = static_cast<CUIWaitBox*>(findByTypeAnywhere("WBOX"));
    if (!box) return;
    // A null message shows an empty box.
    std::snprintf(box->message, sizeof box->message, "%s", message ? message : "");
    showBox(box);
}

void CUIHead::hideWaitBox() {
    if (dialogOpen == CUIWaitBox::kDialog) closeDialog();
}

void CUIHead::openPreferences() {
    if (CUIDialog* frame = findDialog(CISystemPreferences::kDialog))
        openDialog(CISystemPreferences::kDialog, frame->rect.left, frame->rect.top, preferencesHandler.get());
}

void CUIHead::tick() {
    // A pending refresh replaces this tick's per-control work and happens even while a menu is
    // open.
    if (refreshPending) {
        refreshPending = false;
        for (CUIObject* c = first; c; c = c->next) c->sync();
        redrawAll();
        return;
    }
    if (menu->isOpen()) return;
    for (CUIObject* c = first; c; c = c->next) {
        if (!c->visible()) continue;
        // Dirty controls re-read and redraw; the others get idle() for their own polling.
        if (c->dirty) {
            c->dirty = false;
            c->sync();
            c->invalidate();
        } else {
            c->idle();
        }
    }
}
