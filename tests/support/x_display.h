// Helpers of the tests that need an X display (run by ctest under xvfb-run):
// a parent window standing in for a host's, pumping until something
// happened, and xdotool for real input.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace xtest {

inline bool haveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// Runs xdotool with the arguments; true when it succeeded.
inline bool xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; }

inline Window windowOf(void* handle) { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(handle)); }
inline void* handleOf(Window w) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w)); }

// A mapped top-level window on a connection of its own, as a host has.
class HostWindow {
public:
    explicit HostWindow(int width = 1000, int height = 700) {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width), unsigned(height), 0,
                                     0, WhitePixel(display, screen));
        XSelectInput(display, window, StructureNotifyMask | KeyPressMask | KeyReleaseMask);
        XMapWindow(display, window);
        for (XEvent e;;) {
            XNextEvent(display, &e);
            if (e.type == MapNotify) break;
        }
    }
    ~HostWindow() {
        if (window) XDestroyWindow(display, window);
        if (display) XCloseDisplay(display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // The host's window goes first (some hosts do): no editor call follows.
    void destroy() {
        XDestroyWindow(display, window);
        XSync(display, False);
        window = 0;
    }

    // The window's pixel (x, y) as the X server shows it.
    unsigned long pixel(int x, int y) const {
        XSync(display, False);
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return p;
    }

    Display* display = nullptr;
    Window window = 0;
};

// Calls pump() until done() or the time is up; done()'s last answer.
template <class Pump, class Done>
bool pumpUntil(Pump pump, Done done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace xtest
