// The editor's figures as a host sees them: the plug-in's editor open in a
// window of ours on the X display, the screen read back through our own
// connection, timing and processor-time helpers. For the figure programs
// (editor_figures, score_figures), not for the test suites.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/ui_head.h"
#include "gui/ui_object.h"
#include "plugin/vst_editor.h"
#include "plugin/vst_synth.h"

namespace figures {

using namespace vst;
using Clock = std::chrono::steady_clock;

// Host callback that answers the version query and returns 0 to every other opcode, so the plug-in
// runs with no real host behind it.
inline IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// User plus system time of the calling thread only. The microsecond parts are summed before
// scaling, so a total above one million still comes out right. A failing call returns 0, which
// would spoil a difference.
inline double threadCpuSeconds() {
    rusage r{};
    if (getrusage(RUSAGE_THREAD, &r) != 0) return 0;
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// The editor pointer and registry point into the synth, so teardown closes the editor first, then
// frees the synth, then destroys the window and closes the display.
struct Figures {
    Display* display = nullptr;
    Window window = 0;
    std::unique_ptr<CVSTSynth> synth;
    AEffect* e = nullptr;
    CUIHead* head = nullptr;

    ~Figures() {
        if (e) e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
        synth.reset();
        if (window) XDestroyWindow(display, window);
        if (display) XCloseDisplay(display);
    }

    // Waiting for MapNotify makes sure the window is on screen before the editor attaches to it.
    // After a false return, the destructor still cleans up whatever was opened.
    bool open() {
        display = XOpenDisplay(nullptr);
        if (!display) return false;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 900, 600, 0, 0,
                                     WhitePixel(display, screen));
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        for (XEvent ev;;) {
            XNextEvent(display, &ev);
            if (ev.type == MapNotify) break;
        }
        synth = std::make_unique<CVSTSynth>(quietHost);
        e = synth->getAeffect();
        if (!e->dispatcher(e, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)), 0))
            return false;
        head = synth->getVSTEditor()->registry();
        settle(300);
        return head != nullptr;
    }

    void idle() { e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0); }
    // Idle calls every millisecond for a while: every pending redraw done.
    void settle(int milliseconds) {
        const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (Clock::now() < end) {
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // XSync first, so every drawing request sent so far is done before the pixels are read. A
    // failed XGetImage gives an empty vector, which compares unequal to any real picture.
    std::vector<unsigned long> picture(const CUIRectangle& r) {
        XSync(display, False);
        std::vector<unsigned long> out;
        XImage* image = XGetImage(display, window, r.left, r.top, unsigned(r.right - r.left), unsigned(r.bottom - r.top),
                                  AllPlanes, ZPixmap);
        if (!image) return out;
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x) out.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return out;
    }

    // Only objects outside any dialog (dialog 0) count, taken in registry order.
    CUIObject* firstOf(const char* type, int page) {
        for (CUIObject* c = head->head(); c; c = c->next)
            if (!std::strcmp(c->typeCode(), type) && c->page == page && c->dialog == 0) return c;
        return nullptr;
    }
    CUIObject* controlOfPage(int page) {
        for (CUIObject* c = head->head(); c; c = c->next)
            if (c->page == page && c->dialog == 0 && c->layer == 2) return c;
        return nullptr;
    }
};

// An even count averages the middle two: {1, 4, 2, 3} gives 2.5. Empty input gives 0.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline void report(const char* what, const std::vector<double>& v) {
    if (v.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::printf("%s: median %.2f ms of %zu (%.2f .. %.2f)\n", what, median(v), v.size(),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

// atoi gives 0 for text that is not a number, so "abc", "0" and "-3" all fall back.
inline int count(const char* arg, int fallback) {
    const int n = arg ? std::atoi(arg) : fallback;
    return n > 0 ? n : fallback;
}

// Processor time of this thread over `seconds` with an idle call every 20 ms.
struct IdleCost {
    double cpu = 0, wall = 0;  // seconds
    int calls = 0;
};
// The deadline advances 20 ms from the start rather than sleeping after each call, so the time an
// idle call takes does not stretch the period. After an overrun, sleep_until returns at once and
// the loop catches up.
inline IdleCost idleCost(Figures& f, int seconds) {
    IdleCost c;
    const double cpuFrom = threadCpuSeconds();
    const Clock::time_point from = Clock::now();
    Clock::time_point next = from;
    while (Clock::now() - from < std::chrono::seconds(seconds)) {
        f.idle();
        ++c.calls;
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);
    }
    c.wall = std::chrono::duration<double>(Clock::now() - from).count();
    c.cpu = threadCpuSeconds() - cpuFrom;
    return c;
}

}  // namespace figures
