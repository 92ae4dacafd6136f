// How the editor window's events reach the control registry: CWnd's routing
// as templates over the registry type, so that it is the same code for
// CUIHead and for a test's fake. Registry needs mouseMove/mouseDown/mouseUp
// (flags, x, y), rightClick(sx, sy), key(code, character, flags) -> bool,
// wheel(code, x, y) and drawingContext()->present(l, t, r, b). A null
// registry (editor closed) takes nothing: keys stay unused.
#pragma once

#include "platform/ui_window.h"

namespace wnd {

constexpr int kKeyUp = 0x26;  // virtual keys the wheel turns into
constexpr int kKeyDown = 0x28;
constexpr int kKeyControl = 0x11;
constexpr int kAltFlag = 32;  // the registry's flag for a key typed with Alt

template <class Registry>
void mouseMove(Registry* r, int x, int y, int flags) {
    if (r) r->mouseMove(flags, x, y);
}

template <class Registry>
void buttonDown(Registry* r, int x, int y, int flags) {
    if (r) r->mouseDown(flags, x, y);
}

template <class Registry>
void buttonUp(Registry* r, int x, int y, int flags) {
    if (r) r->mouseUp(flags, x, y);
}

// With the middle button held the wheel acts as the arrow keys; otherwise it
// scrolls what lies under the pointer.
template <class Registry>
void wheel(Registry* r, int delta, int x, int y, int flags) {
    if (!r) return;
    const int code = delta > 0 ? kKeyUp : kKeyDown;
    if (flags & ui::kMiddleButton)
        r->key(code, 0, 0);
    else
        r->wheel(code, x, y);
}

template <class Registry>
void rightClick(Registry* r, int screenX, int screenY) {
    if (r) r->rightClick(screenX, screenY);
}

// A control character typed with Ctrl arrives as the Ctrl key with its
// letter (Ctrl+A: key 0x11, character 'a'), as controls expect shortcuts.
template <class Registry>
bool key(Registry* r, int virtualKey, int character, int modifiers) {
    if (!r) return false;
    const int flags = modifiers & ui::kKeyAlt ? kAltFlag : 0;
    if (character >= 1 && character <= 31 && (modifiers & ui::kKeyControl)) {
        virtualKey = kKeyControl;
        character += 96;
    }
    return r->key(virtualKey, character, flags);
}

// An empty rectangle stands for the whole client area.
template <class Registry>
void paint(Registry* r, int left, int top, int right, int bottom, int width, int height) {
    if (!r || !r->drawingContext()) return;
    if (right <= left || bottom <= top) left = 0, top = 0, right = width, bottom = height;
    r->drawingContext()->present(left, top, right, bottom);
}

}  // namespace wnd
