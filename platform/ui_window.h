// The editor's child window as the window system gives it: one small
// interface, an X11 implementation today, a Win32 one later. The window
// reports input as Windows-style codes (virtual-key codes, MK_ flags) so that
// everything above it is the same on both systems.
#pragma once

namespace ui {

// Modifier and button flags of mouse events (the MK_ values).
enum MouseFlags { kLeftButton = 0x1, kRightButton = 0x2, kShift = 0x4, kControl = 0x8, kMiddleButton = 0x10 };
// Modifier state of key events.
enum KeyModifiers { kKeyShift = 0x1, kKeyControl = 0x2, kKeyAlt = 0x4 };

// What the window reports. Coordinates are client pixels, y downwards,
// except rightClick, which gets screen coordinates.
class IWindowClient {
public:
    virtual ~IWindowClient() = default;
    virtual void onMouseMove(int x, int y, int flags) = 0;
    virtual void onButtonDown(int x, int y, int flags) = 0;
    virtual void onButtonUp(int x, int y, int flags) = 0;
    // delta > 0 away from the user; flags as for the mouse.
    virtual void onWheel(int delta, int x, int y, int flags) = 0;
    virtual void onRightClick(int screenX, int screenY) = 0;
    // A key press (releases are never reported): Windows virtual-key code,
    // the character it types in Latin-1 (0 if none; Ctrl+letter gives the
    // control character 1..26 as on Windows) and KeyModifiers. Answers
    // whether the key was used; unused keys go back to the host.
    virtual bool onKey(int virtualKey, int character, int modifiers) = 0;
    // The window system wants [left, right) x [top, bottom) shown again.
    virtual void onPaint(int left, int top, int right, int bottom) = 0;
    virtual void onTimer(int id) = 0;
};

class CPlatformWindow {
public:
    // A visible child window of `parent` (an X11 Window id on Linux, an HWND
    // on Windows) at x, y with the given client size; nullptr on failure.
    static CPlatformWindow* create(void* parent, int x, int y, int width, int height, const char* title,
                                   IWindowClient* client);
    virtual ~CPlatformWindow() = default;

    // Copies [left, right) x [top, bottom) of a 24-bit bottom-up BGR image of
    // the client's size (rows `stride` bytes apart) to the window.
    virtual void present(const unsigned char* pixels, int width, int height, int stride, int left, int top,
                         int right, int bottom) = 0;
    // Cursor codes: 0 hidden, 2 cross, 3 hand, 7 help, 8 text beam, 9 not
    // allowed, 10 move, 11 size NE-SW, 12 size N-S, 13 size NW-SE, 14 size
    // W-E, 17 wait, anything else the arrow.
    virtual void setCursor(int code) = 0;
    virtual void captureMouse(bool on) = 0;
    virtual void screenToClient(int& x, int& y) = 0;
    virtual void clientSize(int& width, int& height) = 0;
    // Calls onTimer(id) about every `ms` milliseconds from pump().
    virtual void startTimer(int id, int ms) = 0;
    // Handles the window's pending events and due timers on the caller's
    // (the user-interface) thread; the host's idle call drives it.
    virtual void pump() = 0;
    virtual void* handle() = 0;
};

}  // namespace ui
