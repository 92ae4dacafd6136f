/*
 * Owns one platform child window and forwards its events to the control registry of the attached
 * editor frame, found through frame->registry(). create and attach both close any earlier state
 * and then call enter, which bumps the process-wide window count and takes the lowest free slot of
 * the open-editor table. close undoes both. The destructor calls close. Drawing-target calls are
 * forwarded to the platform window only while one exists.
 */
#include "gui/wnd.h"

#include "gui/editor_frame.h"
#include "gui/ui_head.h"
#include "gui/unified_dc.h"
#include "gui/wnd_routing.h"

namespace {

// The open windows and the editors that receive keys; user-interface thread
// only.
int windows = 0;
// A null entry is a free slot; with all kMaxEditors slots taken, enter leaves slot at -1, so that
// window gets no keys.
const CWnd* editors[CWnd::kMaxEditors] = {};

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() { close(); }

int CWnd::windowCount() { return windows; }

void CWnd::enter(CEditorFrame* f) {
    frame = f;
    // counted stops close from decrementing windows for a window that never entered, or twice when
    // the destructor follows an explicit close.
    counted = true;
    ++windows;
    for (int i = 0; i < kMaxEditors; ++i)
        if (!editors[i]) {
            editors[i] = this;
            slot = i;
            break;
        }
}

void* CWnd::create(int x, int y, int w, int h, void* parent, CEditorFrame* f) {
    // Closing first releases the old count and slot, so re-creating an open window does not count
    // it twice.
    close();
    window.reset(ui::CPlatformWindow::create(parent, x, y, w, h, "LYRENA", this));
    // On failure enter is skipped: the window is neither counted nor given a slot.
    if (!window) return nullptr;
    width = w;
    height = h;
    enter(f);
    return window->handle();
}

void CWnd::attach(CEditorFrame* f) {
    close();
    enter(f);
}

void CWnd::close() {
    window.reset();
    if (counted) --windows;
    counted = false;
    if (slot >= 0) editors[slot] = nullptr;
    slot = -1;
    frame = nullptr;
}

void* CWnd::handle() const { return window ? window->handle() : nullptr; }

void CWnd::pump() {
    if (window) window->pump();
}

void CWnd::startTimer(int id, int ms) {
    if (window) window->startTimer(id, ms);
}

void CWnd::captureMouse(bool on) {
    if (window) window->captureMouse(on);
}

void CWnd::screenToClient(int& x, int& y) {
    if (window) window->screenToClient(x, y);
}

// These are the sizes passed to create, not queried from the window.
void CWnd::clientSize(int& w, int& h) {
    w = width;
    h = height;
}

void CWnd::present(const unsigned char* pixels, int w, int h, int stride, int left, int top, int right, int bottom) {
    if (window) window->present(pixels, w, h, stride, left, top, right, bottom);
}

void CWnd::setCursor(int code) {
    if (window) window->setCursor(code);
}

// Null without a frame, and the routing functions then receive that null.
CUIHead* CWnd::registry() const { return frame ? frame->registry() : nullptr; }

void CWnd::onMouseMove(int x, int y, int flags) { wnd::mouseMove(registry(), x, y, flags); }
void CWnd::onButtonDown(int x, int y, int flags) { wnd::buttonDown(registry(), x, y, flags); }
void CWnd::onButtonUp(int x, int y, int flags) { wnd::buttonUp(registry(), x, y, flags); }
void CWnd::onWheel(int delta, int x, int y, int flags) { wnd::wheel(registry(), delta, x, y, flags); }
void CWnd::onRightClick(int screenX, int screenY) { wnd::rightClick(registry(), screenX, screenY); }

bool CWnd::onKey(int virtualKey, int character, int modifiers) {
    // A window beyond the open-editor table gets no keys: they go to the host.
    if (slot < 0) return false;
    return wnd::key(registry(), virtualKey, character, modifiers);
}

void CWnd::onPaint(int left, int top, int right, int bottom) {
    wnd::paint(registry(), left, top, right, bottom, width, height);
}

void CWnd::onTimer(int id) {
    // Any other timer id is ignored.
    if (id == kIdleTimer && frame) frame->idle();
}
