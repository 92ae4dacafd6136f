// The editor's child window on Linux: an Xlib window inside the host's
// window, on a Display connection of its own so that its events never pass
// through the host's event loop (and several plug-in instances each have
// theirs). Everything runs on the host's user-interface thread: create,
// present, pump and the destructor.
#include "platform/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ui_window.h"

namespace ui {
namespace x11 {

int virtualKeyOf(unsigned long keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return int('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return int('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9) return int('0' + (keysym - XK_0));
    if (keysym >= XK_F1 && keysym <= XK_F24) return int(0x70 + (keysym - XK_F1));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return int(0x60 + (keysym - XK_KP_0));
    struct Pair {
        unsigned long sym;
        int vk;
    };
    static constexpr Pair kKeys[] = {
        {XK_BackSpace, 0x08}, {XK_Tab, 0x09}, {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D}, {XK_KP_Enter, 0x0D},
        {XK_Shift_L, 0x10}, {XK_Shift_R, 0x10}, {XK_Control_L, 0x11}, {XK_Control_R, 0x11}, {XK_Alt_L, 0x12},
        {XK_Alt_R, 0x12}, {XK_Meta_L, 0x12}, {XK_Meta_R, 0x12}, {XK_Pause, 0x13}, {XK_Caps_Lock, 0x14},
        {XK_Escape, 0x1B}, {XK_space, 0x20}, {XK_Prior, 0x21}, {XK_Next, 0x22}, {XK_End, 0x23}, {XK_Home, 0x24},
        {XK_Left, 0x25}, {XK_Up, 0x26}, {XK_Right, 0x27}, {XK_Down, 0x28}, {XK_Print, 0x2C}, {XK_Insert, 0x2D},
        {XK_Delete, 0x2E}, {XK_Help, 0x2F}, {XK_Super_L, 0x5B}, {XK_Super_R, 0x5C}, {XK_Menu, 0x5D},
        {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B}, {XK_KP_Separator, 0x6C}, {XK_KP_Subtract, 0x6D},
        {XK_KP_Decimal, 0x6E}, {XK_KP_Divide, 0x6F}, {XK_KP_Home, 0x24}, {XK_KP_End, 0x23}, {XK_KP_Prior, 0x21},
        {XK_KP_Next, 0x22}, {XK_KP_Left, 0x25}, {XK_KP_Up, 0x26}, {XK_KP_Right, 0x27}, {XK_KP_Down, 0x28},
        {XK_KP_Insert, 0x2D}, {XK_KP_Delete, 0x2E}, {XK_Num_Lock, 0x90}, {XK_Scroll_Lock, 0x91},
        {XK_semicolon, 0xBA}, {XK_equal, 0xBB}, {XK_comma, 0xBC}, {XK_minus, 0xBD}, {XK_period, 0xBE},
        {XK_slash, 0xBF}, {XK_grave, 0xC0}, {XK_bracketleft, 0xDB}, {XK_backslash, 0xDC},
        {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE}, {XK_less, 0xE2},
    };
    for (const Pair& p : kKeys)
        if (p.sym == keysym) return p.vk;
    return 0;
}

namespace {

// The accents of the dead keys: the Latin-1 letters they make with the
// vowels a e i o u y, with n and c, and the accent alone after a space.
struct Accent {
    unsigned long sym;
    int alone;
    unsigned char lower[8];  // a e i o u y n c; 0: none
    unsigned char upper[8];
};
constexpr Accent kAccents[] = {
    {XK_dead_diaeresis, 0xA8, {0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF, 0, 0}, {0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0, 0, 0}},
    {XK_dead_acute, 0xB4, {0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFD, 0, 0}, {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xDD, 0, 0}},
    {XK_dead_grave, '`', {0xE0, 0xE8, 0xEC, 0xF2, 0xF9, 0, 0, 0}, {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0, 0, 0}},
    {XK_dead_circumflex, '^', {0xE2, 0xEA, 0xEE, 0xF4, 0xFB, 0, 0, 0}, {0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0, 0, 0}},
    {XK_dead_tilde, '~', {0xE3, 0, 0, 0xF5, 0, 0, 0xF1, 0}, {0xC3, 0, 0, 0xD5, 0, 0, 0xD1, 0}},
    {XK_dead_cedilla, 0xB8, {0, 0, 0, 0, 0, 0, 0, 0xE7}, {0, 0, 0, 0, 0, 0, 0, 0xC7}},
};

}  // namespace

bool isDeadKey(unsigned long keysym) {
    for (const Accent& a : kAccents)
        if (a.sym == keysym) return true;
    return false;
}

int composeDeadKey(unsigned long dead, int character) {
    static constexpr char kLetters[] = "aeiouync";
    for (const Accent& a : kAccents) {
        if (a.sym != dead) continue;
        if (character == ' ') return a.alone;
        for (int i = 0; i < 8; ++i) {
            if (character == kLetters[i]) return a.lower[i];
            if (character == kLetters[i] - 32) return a.upper[i];
        }
    }
    return 0;
}

int mouseFlagsOf(unsigned int state) {
    int flags = 0;
    if (state & Button1Mask) flags |= kLeftButton;
    if (state & Button3Mask) flags |= kRightButton;
    if (state & ShiftMask) flags |= kShift;
    if (state & ControlMask) flags |= kControl;
    if (state & Button2Mask) flags |= kMiddleButton;
    return flags;
}

int keyModifiersOf(unsigned int state) {
    return (state & ShiftMask ? kKeyShift : 0) | (state & ControlMask ? kKeyControl : 0) |
           (state & Mod1Mask ? kKeyAlt : 0);
}

}  // namespace x11

namespace {

// Xlib's default error handler ends the process, the host's with it. Our
// requests may fail for reasons outside our control (a host that destroyed
// its window first, a display without shared memory, focus on a window being
// unmapped), and Xlib reports an error whenever it next reads the
// connection. So every entry that talks to the server runs inside an
// ErrorTrap, which waits for the server's answers before it ends: errors of
// our connection are counted and dropped, errors of other connections (the
// host's) still go to the handler that was installed before.
class ErrorTrap {
public:
    // sync false: the trap only covers what is read from the connection
    // meanwhile (the event loop), and ends without a round trip.
    explicit ErrorTrap(Display* d, bool sync = true) : display(d), outer(active), syncAtEnd(sync) {
        active = this;
        previous = XSetErrorHandler(handler);
    }
    ~ErrorTrap() {
        if (syncAtEnd) XSync(display, False);
        XSetErrorHandler(previous);
        active = outer;
    }
    // Waits for the server's answer to what was sent so far.
    bool failed() {
        XSync(display, False);
        return errors > 0;
    }

private:
    static int handler(Display* d, XErrorEvent* e) {
        for (ErrorTrap* t = active; t; t = t->outer)
            if (t->display == d) {
                ++t->errors;
                return 0;
            }
        return active && active->previous ? active->previous(d, e) : 0;
    }

    static inline ErrorTrap* active = nullptr;
    Display* display;
    ErrorTrap* outer;
    bool syncAtEnd;
    XErrorHandler previous = nullptr;
    int errors = 0;
};

using Clock = std::chrono::steady_clock;

class CX11Window final : public CPlatformWindow {
public:
    CX11Window(IWindowClient* c) : client(c) {}
    ~CX11Window() override;

    bool create(Window parentWindow, int x, int y, int w, int h, const char* title);

    void present(const unsigned char* pixels, int width, int height, int stride, int left, int top, int right,
                 int bottom) override;
    void setCursor(int code) override;
    void captureMouse(bool on) override;
    void screenToClient(int& x, int& y) override;
    void clientSize(int& w, int& h) override {
        w = width;
        h = height;
    }
    void startTimer(int id, int ms) override;
    void pump() override;
    void* handle() override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

private:
    struct Timer {
        int id;
        Clock::duration period;
        Clock::time_point due;
    };

    bool createImage();
    void freeImage();
    void dispatch(XEvent& e);
    void key(XKeyEvent& e);
    void passToHost(XKeyEvent e);
    Cursor cursorFor(int code);

    IWindowClient* client;
    Display* display = nullptr;
    Window window = 0;
    Window parent = 0;
    bool destroyed = false;  // by the server, with the host's window
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0, height = 0;

    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool usesShm = false;

    struct CursorSlot {
        int code;
        Cursor cursor;
    };
    std::vector<CursorSlot> cursors;
    int cursorCode = 1;

    std::vector<Timer> timers;
    bool pumping = false;
    bool keyUsed[256] = {};  // per key code: its press went to the client
    unsigned long deadKey = 0;  // an accent waiting for its letter
    // The damaged area of the Expose events not yet reported.
    int damageLeft = 0, damageTop = 0, damageRight = 0, damageBottom = 0;
};

bool CX11Window::create(Window parentWindow, int x, int y, int w, int h, const char* title) {
    display = XOpenDisplay(nullptr);
    if (!display) return false;
    parent = parentWindow;
    width = w;
    height = h;

    XWindowAttributes pa{};
    {
        ErrorTrap trap(display);
        if (!XGetWindowAttributes(display, parent, &pa) || trap.failed()) return false;
    }
    // The child shares its parent's visual and depth (a host may use a
    // visual other than the screen's default).
    visual = pa.visual;
    depth = pa.depth;

    XSetWindowAttributes wa{};
    wa.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                    KeyReleaseMask | StructureNotifyMask;
    wa.background_pixel = BlackPixel(display, DefaultScreen(display));
    wa.border_pixel = 0;
    {
        ErrorTrap trap(display);
        window = XCreateWindow(display, parent, x, y, unsigned(w), unsigned(h), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWEventMask | CWBackPixel | CWBorderPixel, &wa);
        if (trap.failed()) window = 0;
    }
    if (!window) return false;
    if (title) XStoreName(display, window, title);
    gc = XCreateGC(display, window, 0, nullptr);
    if (!createImage()) return false;
    XMapWindow(display, window);
    XFlush(display);
    return true;
}

bool CX11Window::createImage() {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (XShmQueryExtension(display) && XShmQueryVersion(display, &major, &minor, &pixmaps)) {
        image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &shm, unsigned(width),
                                unsigned(height));
        if (image) {
            shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
            void* at = shm.shmid >= 0 ? shmat(shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (at != reinterpret_cast<void*>(-1)) {
                shm.shmaddr = image->data = static_cast<char*>(at);
                shm.readOnly = False;
                ErrorTrap trap(display);
                // A server on another machine cannot attach our segment.
                usesShm = XShmAttach(display, &shm) && !trap.failed();
            }
            // Marked for removal at once: the segment goes when the last
            // attachment does, even if the process dies.
            if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);
            if (!usesShm) {
                if (shm.shmaddr) shmdt(shm.shmaddr);
                shm = {};
                image->data = nullptr;
                XDestroyImage(image);
                image = nullptr;
            }
        }
    }
    if (usesShm) return true;
    image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(width), unsigned(height),
                         32, 0);
    if (!image) return false;
    image->data = static_cast<char*>(std::calloc(size_t(image->bytes_per_line), size_t(height)));
    if (!image->data) {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    return true;
}

void CX11Window::freeImage() {
    if (!image) return;
    if (usesShm) {
        ErrorTrap trap(display);
        XShmDetach(display, &shm);
        trap.failed();
        shmdt(shm.shmaddr);
        image->data = nullptr;
    }
    XDestroyImage(image);  // frees calloc'ed pixels with free()
    image = nullptr;
}

CX11Window::~CX11Window() {
    if (!display) return;
    freeImage();
    {
        ErrorTrap trap(display);
        if (window && !destroyed) XDestroyWindow(display, window);
        for (const CursorSlot& c : cursors) XFreeCursor(display, c.cursor);
        if (gc) XFreeGC(display, gc);
    }
    XCloseDisplay(display);
}

void CX11Window::present(const unsigned char* pixels, int w, int h, int stride, int left, int top, int right,
                         int bottom) {
    if (!image || destroyed || !pixels) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min({right, w, width});
    bottom = std::min({bottom, h, height});
    if (left >= right || top >= bottom) return;
    // Its end waits for the server, which has then read the shared image
    // before the next present writes it again.
    ErrorTrap trap(display);
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = top; y < bottom; ++y) {
        const unsigned char* src = pixels + size_t(h - 1 - y) * size_t(stride) + size_t(left) * 3;
        if (direct) {
            auto* dst = reinterpret_cast<uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line)) + left;
            for (int x = left; x < right; ++x, src += 3)
                *dst++ = uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
        } else {
            // Any other true-colour layout: place each channel by its mask.
            auto place = [](unsigned long mask, unsigned value) {
                if (!mask) return 0ul;
                int shift = 0;
                while (!(mask & 1ul << shift)) ++shift;
                int bits = 0;
                while (mask & 1ul << (shift + bits)) ++bits;
                return (bits >= 8 ? (unsigned long)value << (bits - 8) : (unsigned long)value >> (8 - bits)) << shift;
            };
            for (int x = left; x < right; ++x, src += 3)
                XPutPixel(image, x, y,
                          place(image->red_mask, src[2]) | place(image->green_mask, src[1]) |
                              place(image->blue_mask, src[0]));
        }
    }
    const unsigned cw = unsigned(right - left), ch = unsigned(bottom - top);
    if (usesShm)
        XShmPutImage(display, window, gc, image, left, top, left, top, cw, ch, False);
    else
        XPutImage(display, window, gc, image, left, top, left, top, cw, ch);
}

Cursor CX11Window::cursorFor(int code) {
    for (const CursorSlot& c : cursors)
        if (c.code == code) return c.cursor;
    Cursor cursor = 0;
    if (code == 0) {
        // No cursor: a one-pixel pixmap with an empty mask.
        static const char kBlank[1] = {0};
        Pixmap blank = XCreateBitmapFromData(display, window, kBlank, 1, 1);
        XColor black{};
        cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
        XFreePixmap(display, blank);
    } else {
        unsigned shape = XC_left_ptr;
        switch (code) {
            case 2: shape = XC_crosshair; break;
            case 3: shape = XC_hand2; break;
            case 7: shape = XC_question_arrow; break;
            case 8: shape = XC_xterm; break;
            case 9: shape = XC_X_cursor; break;
            case 10: shape = XC_fleur; break;
            case 11: shape = XC_bottom_left_corner; break;
            case 12: shape = XC_sb_v_double_arrow; break;
            case 13: shape = XC_bottom_right_corner; break;
            case 14: shape = XC_sb_h_double_arrow; break;
            case 17: shape = XC_watch; break;
            default: break;
        }
        cursor = XCreateFontCursor(display, shape);
    }
    cursors.push_back({code, cursor});
    return cursor;
}

void CX11Window::setCursor(int code) {
    if (destroyed) return;
    // Every "arrow" code shares one cursor.
    static constexpr int kShapes[] = {0, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 17};
    if (std::find(std::begin(kShapes), std::end(kShapes), code) == std::end(kShapes)) code = 1;
    if (code == cursorCode) return;
    cursorCode = code;
    ErrorTrap trap(display);
    XDefineCursor(display, window, cursorFor(code));
}

void CX11Window::captureMouse(bool on) {
    if (destroyed) return;
    ErrorTrap trap(display);
    if (on)
        XGrabPointer(display, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, 0, 0, CurrentTime);
    else
        XUngrabPointer(display, CurrentTime);
}

void CX11Window::screenToClient(int& x, int& y) {
    if (destroyed) return;
    ErrorTrap trap(display);
    Window child = 0;
    int cx = x, cy = y;
    if (XTranslateCoordinates(display, DefaultRootWindow(display), window, x, y, &cx, &cy, &child)) {
        x = cx;
        y = cy;
    }
}

void CX11Window::startTimer(int id, int ms) {
    const auto period = std::chrono::milliseconds(std::max(ms, 1));
    for (Timer& t : timers)
        if (t.id == id) {
            t.period = period;
            t.due = Clock::now() + period;
            return;
        }
    timers.push_back({id, period, Clock::now() + period});
}

void CX11Window::pump() {
    // The client's timer work may lead back here (an idle call that pumps):
    // one level only.
    if (pumping || !display) return;
    pumping = true;
    {
        // Whatever the handling of an event sends runs in a trap of its own.
        ErrorTrap trap(display, false);
        while (!destroyed && XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            dispatch(e);
        }
    }
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < timers.size() && !destroyed; ++i) {
        Timer& t = timers[i];
        if (now < t.due) continue;
        // A late pump fires once, not once per missed period.
        t.due = std::max(t.due + t.period, now);
        client->onTimer(t.id);
    }
    pumping = false;
}

void CX11Window::dispatch(XEvent& e) {
    switch (e.type) {
        case Expose: {
            const XExposeEvent& x = e.xexpose;
            const int r = x.x + x.width, b = x.y + x.height;
            if (damageRight <= damageLeft || damageBottom <= damageTop) {
                damageLeft = x.x, damageTop = x.y, damageRight = r, damageBottom = b;
            } else {
                damageLeft = std::min(damageLeft, x.x), damageTop = std::min(damageTop, x.y);
                damageRight = std::max(damageRight, r), damageBottom = std::max(damageBottom, b);
            }
            if (x.count == 0) {
                const int l = damageLeft, t = damageTop, rr = damageRight, bb = damageBottom;
                damageLeft = damageTop = damageRight = damageBottom = 0;
                client->onPaint(l, t, rr, bb);
            }
            break;
        }
        case MotionNotify: {
            // Only the latest position of a run of moves matters; a move
            // queued behind a press or release stays behind it (a drag would
            // otherwise arrive before its press and be lost).
            XEvent next;
            while (XEventsQueued(display, QueuedAlready) > 0) {
                XPeekEvent(display, &next);
                if (next.type != MotionNotify || next.xmotion.window != window) break;
                XNextEvent(display, &e);
            }
            client->onMouseMove(e.xmotion.x, e.xmotion.y, x11::mouseFlagsOf(e.xmotion.state));
            break;
        }
        case ButtonPress: {
            const XButtonEvent& b = e.xbutton;
            const int flags = x11::mouseFlagsOf(b.state);
            if (b.button == Button1) {
                // Typed keys reach us only with the focus; hosts keep it in
                // their own windows, so a click takes it.
                {
                    ErrorTrap trap(display);
                    XSetInputFocus(display, window, RevertToParent, b.time);
                }
                client->onButtonDown(b.x, b.y, flags | kLeftButton);
            } else if (b.button == Button4 || b.button == Button5) {
                client->onWheel(b.button == Button4 ? 120 : -120, b.x, b.y, flags);
            }
            break;
        }
        case ButtonRelease: {
            const XButtonEvent& b = e.xbutton;
            const int flags = x11::mouseFlagsOf(b.state);
            if (b.button == Button1)
                client->onButtonUp(b.x, b.y, flags & ~kLeftButton);
            else if (b.button == Button3)  // as the context menu follows the release on Windows
                client->onRightClick(b.x_root, b.y_root);
            break;
        }
        case KeyPress: key(e.xkey); break;
        case KeyRelease: {
            // Releases never reach the client; those of keys it did not use
            // go to the host with their presses.
            const unsigned code = e.xkey.keycode & 0xFF;
            if (!keyUsed[code]) passToHost(e.xkey);
            break;
        }
        case DestroyNotify:
            if (e.xdestroywindow.window == window) destroyed = true;
            break;
        default: break;
    }
}

void CX11Window::key(XKeyEvent& e) {
    char text[8] = {};
    KeySym sym = 0;
    const int n = XLookupString(&e, text, sizeof text, &sym, nullptr);
    int character = n == 1 ? int(static_cast<unsigned char>(text[0])) : 0;
    // Without an input method X leaves dead keys to us: the accent waits
    // for the next character (a modifier key in between keeps it waiting).
    if (x11::isDeadKey(sym)) {
        deadKey = sym;
    } else if (deadKey && character) {
        if (const int composed = x11::composeDeadKey(deadKey, character)) character = composed;
        deadKey = 0;
    }
    const int vk = x11::virtualKeyOf(XLookupKeysym(&e, 0));
    const bool used = client->onKey(vk, character, x11::keyModifiersOf(e.state));
    keyUsed[e.keycode & 0xFF] = used;
    if (!used) passToHost(e);
}

void CX11Window::passToHost(XKeyEvent e) {
    if (destroyed || !parent) return;
    e.window = parent;
    e.subwindow = 0;
    e.send_event = True;
    ErrorTrap trap(display);
    XSendEvent(display, parent, True, e.type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&e));
}

}  // namespace

CPlatformWindow* CPlatformWindow::create(void* parent, int x, int y, int width, int height, const char* title,
                                         IWindowClient* client) {
    if (!parent || !client || width <= 0 || height <= 0) return nullptr;
    auto* w = new (std::nothrow) CX11Window(client);
    if (!w) return nullptr;
    if (!w->create(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)), x, y, width, height, title)) {
        delete w;
        return nullptr;
    }
    return w;
}

}  // namespace ui
