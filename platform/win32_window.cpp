// The editor's child window on Windows: one registered window class shared
// by every open editor (counted), a thread keyboard hook that hands keys to
// the editor holding the focus although hosts keep the focus in their own
// windows, window timers, cursors, and the 24-bit back buffer copied to the
// window with GDI.
#include <vector>
#include <windows.h>
#include <windowsx.h>

#include "platform/ui_window.h"

namespace ui {

namespace {

constexpr const char* kClassName = "LYRENAVSTWindowClass";

class Win32Window;

// Process-wide, touched only on the user-interface thread.
int classCount = 0;
// Each window's open installs this thread's hook again; the last window to go removes it.
HHOOK keyboardHook = nullptr;
// Shared by all windows: setCursor sets it and WM_SETCURSOR applies it again. A null value, from
// code 0, leaves no cursor shown.
HCURSOR currentCursor = nullptr;
// The searches below keep the last match, so a later window wins when several hold the focus.
std::vector<Win32Window*> openWindows;

HINSTANCE thisModule() {
    HMODULE module = nullptr;
    // Looked up by this function's address, so a DLL loaded into a host gets its own module rather
    // than the host's.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&thisModule), &module);
    return module;
}

// The low five bits are MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL and MK_MBUTTON.
int mouseFlags(WPARAM wParam) { return int(GET_KEYSTATE_WPARAM(wParam)) & 0x1F; }

int keyModifiers() {
    int m = 0;
    // GetKeyState is negative while the key is down.
    if (GetKeyState(VK_SHIFT) < 0) m |= kKeyShift;
    if (GetKeyState(VK_CONTROL) < 0) m |= kKeyControl;
    if (GetKeyState(VK_MENU) < 0) m |= kKeyAlt;
    return m;
}

HCURSOR cursorOf(int code) {
    LPCSTR id = IDC_ARROW;
    switch (code) {
    // Code 0 asks for no cursor; codes not listed get the arrow.
    case 0: return nullptr;
    case 2: id = IDC_CROSS; break;
    case 3: id = IDC_HAND; break;
    case 7: id = IDC_HELP; break;
    case 8: id = IDC_IBEAM; break;
    case 9: id = IDC_NO; break;
    case 10: id = IDC_SIZEALL; break;
    case 11: id = IDC_SIZENESW; break;
    case 12: id = IDC_SIZENS; break;
    case 13: id = IDC_SIZENWSE; break;
    case 14: id = IDC_SIZEWE; break;
    case 17: id = IDC_WAIT; break;
    default: break;
    }
    return LoadCursorA(nullptr, id);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK keyboardProc(int code, WPARAM wParam, LPARAM lParam);

class Win32Window final : public CPlatformWindow {
public:
    Win32Window(IWindowClient* c) : client(c) {}

    ~Win32Window() override {
        if (hwnd) {
            // Its timers end with it.
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }
        for (auto it = openWindows.begin(); it != openWindows.end(); ++it)
            if (*it == this) {
                openWindows.erase(it);
                break;
            }
        // registered is set only after a successful count, so a window whose class registration
        // failed does not decrement. The last counted window unregisters the class and removes the
        // hook.
        if (registered && --classCount == 0) {
            UnregisterClassA(kClassName, thisModule());
            if (keyboardHook) UnhookWindowsHookEx(keyboardHook);
            keyboardHook = nullptr;
        }
    }

    bool open(HWND parent, int x, int y, int width, int height, const char* title) {
        // Only the first window registers the class; classCount counts the windows using it.
        if (classCount == 0) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = windowProc;
            wc.hInstance = thisModule();
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = kClassName;
            if (!RegisterClassA(&wc)) return false;
        }
        ++classCount;
        registered = true;
        // A window of the client size asked for.
        const DWORD style = (parent ? WS_CHILD : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU) | WS_VISIBLE;
        RECT r{0, 0, width, height};
        AdjustWindowRect(&r, style, FALSE);
        hwnd = CreateWindowExA(0, kClassName, title, style, x, y, r.right - r.left, r.bottom - r.top, parent, nullptr,
                               thisModule(), nullptr);
        if (!hwnd) return false;
        // windowProc finds this object through the pointer; messages sent during CreateWindowExA
        // arrive before it is set.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        openWindows.push_back(this);
        // Every new editor (re)installs the hook for this thread.
        if (keyboardHook) UnhookWindowsHookEx(keyboardHook);
        keyboardHook = SetWindowsHookExA(WH_KEYBOARD, keyboardProc, nullptr, GetCurrentThreadId());
        // If the hook cannot be installed, open fails and create deletes the window.
        return keyboardHook != nullptr;
    }

    void present(const unsigned char* pixels, int width, int height, int stride, int left, int top, int right,
                 int bottom) override {
        // Rows must use DIB padding to four bytes: width 101 gives 303 bytes per row, so stride
        // must be 304.
        if (!hwnd || !pixels || left >= right || top >= bottom || stride != ((width * 3 + 3) & ~3)) return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;  // bottom-up rows, as the buffer keeps them
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        HDC dc = GetDC(hwnd);
        if (!dc) return;
        // The source rectangle's rows are counted from the bottom.
        SetDIBitsToDevice(dc, left, top, DWORD(right - left), DWORD(bottom - top), left, height - bottom, 0,
                          UINT(height), pixels, &info, DIB_RGB_COLORS);
        ReleaseDC(hwnd, dc);
    }

    void setCursor(int code) override {
        currentCursor = cursorOf(code);
        SetCursor(currentCursor);
    }

    void captureMouse(bool on) override {
        // Releasing does nothing unless this window holds the capture.
        if (on)
            SetCapture(hwnd);
        else if (GetCapture() == hwnd)
            ReleaseCapture();
    }

    void screenToClient(int& x, int& y) override {
        POINT p{x, y};
        ScreenToClient(hwnd, &p);
        x = p.x;
        y = p.y;
    }

    void clientSize(int& width, int& height) override {
        RECT r{};
        GetClientRect(hwnd, &r);
        width = r.right - r.left;
        height = r.bottom - r.top;
    }

    void startTimer(int id, int ms) override { SetTimer(hwnd, UINT_PTR(id), UINT(ms), nullptr); }

    // The host's (or our tool's) message loop delivers everything.
    void pump() override {}

    void* handle() override { return hwnd; }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        // These are client coordinates for the button and move messages; the wheel and context
        // menu messages carry screen ones.
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        switch (message) {
        case WM_MOUSEMOVE: client->onMouseMove(x, y, mouseFlags(wParam)); break;
        case WM_LBUTTONDOWN: client->onButtonDown(x, y, mouseFlags(wParam)); break;
        case WM_LBUTTONUP: client->onButtonUp(x, y, mouseFlags(wParam)); break;
        case WM_MOUSEWHEEL: {
            POINT p{x, y};  // screen coordinates in this message
            ScreenToClient(hwnd, &p);
            client->onWheel(GET_WHEEL_DELTA_WPARAM(wParam), p.x, p.y, mouseFlags(wParam));
            break;
        }
        case WM_CONTEXTMENU: {
            int sx = x, sy = y;
            if (lParam == -1) {  // the menu key: at the window's corner
                POINT p{0, 0};
                ClientToScreen(hwnd, &p);
                sx = p.x;
                sy = p.y;
            }
            // onRightClick receives screen coordinates in both cases.
            client->onRightClick(sx, sy);
            return 0;
        }
        case WM_PAINT: {
            RECT r{};
            // With no update region, as when WM_PAINT is sent directly, the whole client area is
            // painted without BeginPaint.
            if (!GetUpdateRect(hwnd, &r, FALSE)) {
                GetClientRect(hwnd, &r);
                client->onPaint(r.left, r.top, r.right, r.bottom);
                return 0;
            }
            PAINTSTRUCT ps;
            // BeginPaint validates the update region; without it Windows would keep sending
            // WM_PAINT.
            BeginPaint(hwnd, &ps);
            SetMapMode(ps.hdc, MM_TEXT);
            client->onPaint(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            // Outside the client area the default handling chooses the cursor, for instance over
            // borders.
            if (LOWORD(lParam) != HTCLIENT) break;
            SetCursor(currentCursor);
            return TRUE;
        case WM_ENABLE: return 0;
        // The id is the one given to startTimer.
        case WM_TIMER: client->onTimer(int(wParam)); return 0;
        default: break;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    // Whether this window is focus or one of its ancestors.
    bool holds(HWND focus) const {
        // Walks up from the focus window through its parents.
        for (HWND w = focus; w; w = GetParent(w))
            if (w == hwnd) return true;
        return false;
    }

    IWindowClient* client;
    HWND hwnd = nullptr;
    bool registered = false;
};

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // No pointer is found before open stores it or after the destructor clears it; the message
    // then goes to the editor holding the focus.
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!window) {
        // A message for a window we do not know: the editor holding the focus.
        for (Win32Window* w : openWindows)
            if (w->holds(GetFocus())) window = w;
    }
    if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
    return window->handle(message, wParam, lParam);
}

LRESULT CALLBACK keyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) {
        Win32Window* target = nullptr;
        const HWND focus = GetFocus();
        for (Win32Window* w : openWindows)
            if (w->holds(focus)) target = w;
        if (target) {
            // Bit 31 is set for key releases; returning 1 swallows the message.
            if (lParam & (1u << 31)) return 1;  // releases never reach the controls
            BYTE state[256] = {};
            GetKeyboardState(state);
            WORD typed = 0;
            // Bits 16 to 23 of lParam hold the scan code.
            const UINT scan = (UINT(lParam) >> 16) & 0xFF;
            // ToAscii returns 1 for a single typed character; a dead key or a key that types
            // nothing gives character 0.
            int character = ToAscii(UINT(wParam), scan, state, &typed, 0) == 1 ? (typed & 0xFF) : 0;
            int modifiers = keyModifiers();
            // Bit 29 is set while Alt is held.
            if (lParam & (1 << 29)) modifiers |= kKeyAlt;
            // A key the editor handles is swallowed, so the host never sees it; any other key
            // passes down the hook chain.
            if (target->client->onKey(int(wParam), character, modifiers)) return 1;
        }
    }
    return CallNextHookEx(keyboardHook, code, wParam, lParam);
}

}  // namespace

// On failure the half-made window is deleted, and its destructor undoes the class count, the list
// entry and the hook, so the caller only gets nullptr.
CPlatformWindow* CPlatformWindow::create(void* parent, int x, int y, int width, int height, const char* title,
                                         IWindowClient* client) {
    auto* window = new Win32Window(client);
    if (!window->open(static_cast<HWND>(parent), x, y, width, height, title)) {
        delete window;
        return nullptr;
    }
    return window;
}

}  // namespace ui
