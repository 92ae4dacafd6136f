// The editor's window: a child of the host's window (ui::CPlatformWindow)
// that routes its events to the control registry of its editor (see
// gui/wnd_routing.h), presents the drawing context's pixels and drives the
// editor's idle step from timer 1. Only the host's user-interface thread
// uses it; the process-wide window count and open-editor table are shared by
// every plug-in instance of the process without locks for that reason.
#pragma once

#include <memory>

#include "gui/draw_target.h"
#include "platform/ui_window.h"

class CEditorFrame;
class CUIHead;

class CWnd : public CDrawTarget, public ui::IWindowClient {
public:
    // Editors that receive keys at once; a further window shows and takes
    // the mouse but no keys.
    static constexpr int kMaxEditors = 32;
    static constexpr int kIdleTimer = 1;

    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A visible child window of `parent` (an X11 Window id) for `frame`;
    // the window's handle, or nullptr when it cannot be made. A window that
    // is open already is closed first.
    void* create(int x, int y, int width, int height, void* parent, CEditorFrame* frame);
    void close();
    bool isOpen() const { return window != nullptr; }
    void* handle() const;

    // The window's pending events and due timers; the editor's idle call.
    void pump();
    void startTimer(int id, int ms);
    void captureMouse(bool on);
    void screenToClient(int& x, int& y);

    // Open editor windows in the process, and whether this one holds a slot
    // of the open-editor table (receives keys).
    static int windowCount();
    bool receivesKeys() const { return slot >= 0; }

    // CDrawTarget
    void clientSize(int& width, int& height) override;
    void present(const unsigned char* pixels, int width, int height, int stride, int left, int top, int right,
                 int bottom) override;
    void setCursor(int code) override;

    // ui::IWindowClient: the routing, also for a test without a display.
    void onMouseMove(int x, int y, int flags) override;
    void onButtonDown(int x, int y, int flags) override;
    void onButtonUp(int x, int y, int flags) override;
    void onWheel(int delta, int x, int y, int flags) override;
    void onRightClick(int screenX, int screenY) override;
    bool onKey(int virtualKey, int character, int modifiers) override;
    void onPaint(int left, int top, int right, int bottom) override;
    void onTimer(int id) override;

    // Test seam: routes to `frame` as an open window would, without a
    // window (slot taken from the table as create does).
    void attach(CEditorFrame* frame);

private:
    CUIHead* registry() const;
    void enter(CEditorFrame* f);

    std::unique_ptr<ui::CPlatformWindow> window;
    CEditorFrame* frame = nullptr;
    int slot = -1;
    bool counted = false;
    int width = 0, height = 0;
};
