// lyrena editor PLUGIN.so: shows a VST 2.4 plug-in's editor in a top-level
// X11 window of its own, as a host does: the editor opens inside our window,
// gets effEditIdle about every 20 ms, and the plug-in processes audio blocks
// in real time on a thread of their own (no sound device: the blocks are
// dropped, or written to --output) so that transport and meters move. --screenshot writes the window
// to a PNG once the editor has drawn, and ends. --page asks the editor for a
// page through a request of our own (effVendorSpecific), which a plug-in
// that does not know it answers with 0.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "files/wave_io.h"
#include "host/commands.h"
#include "host/editor_audio.h"
#include "host/editor_host.h"
#include "host/vst_host.h"
#include "plugin/vendor_requests.h"

namespace {

const char kUsage[] =
    "usage: lyrena editor PLUGIN.so [--project SONG.qlp] [--page N] [--screenshot OUT.png] [--wait SECONDS]\n"
    "                               [--seconds SECONDS] [--output OUT.wav] [--verbose]\n"
    "  Opens the plug-in's editor in a window of its own; audio is processed in real time and dropped.\n"
    "  --project     loads a project into lyrena.so (as lyrena render does); the host's transport plays it\n"
    "  --page        the editor page to show first: 0..4 the page tabs (score, voice, filter, effects, choir),\n"
    "                10 and 20, 21 their sub-pages (asked of lyrena.so through effVendorSpecific)\n"
    "  --screenshot  writes the window to a PNG after --wait seconds (default 0.5) of idle, then ends\n"
    "  --seconds     ends after this many seconds (default: when the window is closed)\n"
    "  --output      writes what the plug-in played while the window was open to a 16-bit WAV file\n"
    "  --verbose     reports the time the editor took to open and to show its first picture, and the\n"
    "                processor time of the user-interface thread (idle calls and window events)\n";

using Clock = std::chrono::steady_clock;

using editor_audio::AudioThread;
using editor_audio::kBlock;
using editor_audio::kRate;
using editor_host::fail;
using editor_host::parsePage;
using editor_host::parseSeconds;
using editor_host::usageError;
constexpr auto kIdlePeriod = std::chrono::milliseconds(20);

std::atomic<bool> interrupted{false};

// Processor time of the calling thread, in seconds.
double threadCpuSeconds() {
    rusage r{};
    if (getrusage(RUSAGE_THREAD, &r) != 0) return 0;
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// 8-bit value of a true-colour channel.
unsigned channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1ul << shift)) ++shift;
    const unsigned long max = mask >> shift;
    return unsigned(((pixel & mask) >> shift) * 255 / max);
}

// The window as it shows, its children included, as RGB rows.
bool grab(Display* d, Window w, int width, int height, std::vector<unsigned char>& rgb) {
    XImage* image = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    rgb.resize(size_t(width) * size_t(height) * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            *out++ = static_cast<unsigned char>(channel(p, image->red_mask));
            *out++ = static_cast<unsigned char>(channel(p, image->green_mask));
            *out++ = static_cast<unsigned char>(channel(p, image->blue_mask));
        }
    XDestroyImage(image);
    return true;
}

// Whether a picture holds more than one colour (an editor has drawn).
bool drawn(const std::vector<unsigned char>& rgb) {
    for (size_t i = 3; i < rgb.size(); ++i)
        if (rgb[i] != rgb[i % 3]) return true;
    return false;
}

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
              std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, rgb.data() + size_t(y) * size_t(width) * 3);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        error = "cannot write " + path;
        std::remove(path.c_str());
    }
    return ok;
}

// The top-level window the editor opens in; closing it ends the tool.
struct HostWindow {
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    int width = 0, height = 0;

    ~HostWindow() {
        if (window) XDestroyWindow(display, window);
        if (display) XCloseDisplay(display);
    }

    bool open(int w, int h, const std::string& title) {
        display = XOpenDisplay(nullptr);
        if (!display) return false;
        width = w;
        height = h;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(w), unsigned(h), 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
        XStoreName(display, window, title.c_str());
        // A fixed size: the editor does not follow a resized frame.
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            hints->flags = PMinSize | PMaxSize;
            hints->min_width = hints->max_width = w;
            hints->min_height = hints->max_height = h;
            XSetWMNormalHints(display, window, hints);
            XFree(hints);
        }
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &deleteWindow, 1);
        XSelectInput(display, window, StructureNotifyMask | KeyPressMask);
        XMapWindow(display, window);
        // The editor opens in a window that shows.
        for (XEvent e;;) {
            XNextEvent(display, &e);
            if (e.type == MapNotify && e.xmap.window == window) break;
        }
        return true;
    }

    void resize(int w, int h) {
        width = w;
        height = h;
        XResizeWindow(display, window, unsigned(w), unsigned(h));
        XFlush(display);
    }

    // Handles our window's events; false once the user closed it.
    bool events() {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == ClientMessage && Atom(e.xclient.data.l[0]) == deleteWindow) return false;
            if (e.type == DestroyNotify && e.xdestroywindow.window == window) {
                window = 0;
                return false;
            }
        }
        return true;
    }
};

}  // namespace

int cmdEditor(int argc, char** argv) {
    std::string plugin, project, screenshot, output;
    long page = -1;
    double wait = 0.5, seconds = -1;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--verbose") {
            verbose = true;
            continue;
        }
        if (a.size() > 1 && a[0] == '-') {
            if (i + 1 >= argc) return usageError(a + " needs a value");
            const char* v = argv[++i];
            if (a == "--project") {
                project = v;
            } else if (a == "--screenshot") {
                screenshot = v;
            } else if (a == "--page") {
                if (!parsePage(v, page)) return usageError("--page wants 0..4, 10, 20 or 21");
            } else if (a == "--wait") {
                if (!parseSeconds(v, wait)) return usageError("--wait wants seconds");
            } else if (a == "--output") {
                output = v;
            } else if (a == "--seconds") {
                if (!parseSeconds(v, seconds)) return usageError("--seconds wants seconds");
            } else {
                return usageError("unknown option " + a);
            }
            continue;
        }
        if (!plugin.empty()) return usageError("one plug-in only");
        plugin = a;
    }
    if (plugin.empty()) return usageError("no plug-in");

    // The project is checked before the window exists: a damaged one fails
    // without a flash of a window.
    VstHost host;
    std::string error;
    if (!editor_host::start(host, plugin, project, kRate, kBlock, error)) return fail(error);

    int width = 0, height = 0;
    editor_host::editorSize(host, width, height);
    if (width <= 0 || height <= 0) width = 900, height = 600;
    HostWindow frame;
    std::string title = host.stringOf(vst::effGetEffectName);
    if (title.empty()) title = plugin;
    if (!frame.open(width, height, "lyrena editor: " + title)) {
        const char* display = std::getenv("DISPLAY");
        return fail("cannot open the X display " + std::string(display ? display : "(DISPLAY is not set)"));
    }

    CWaveFile wave;
    if (!output.empty() && !wave.open(output.c_str(), kRate)) return fail("cannot write " + output + ": " + wave.why());
    // The audio runs from before the editor opens until after it closed.
    AudioThread audio(host, output.empty() ? nullptr : &wave);
    const Clock::time_point opening = Clock::now();
    if (!host.dispatch(vst::effEditOpen, 0, 0,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(frame.window)))) {
        return fail("the plug-in did not open its editor");
    }
    const Clock::time_point opened = Clock::now();
    // Before the first idle call: the first picture is already the page's.
    if (page >= 0 && host.dispatch(vst::effVendorSpecific, kRequestEditorPage, page) != 1) {
        host.dispatch(vst::effEditClose);
        return fail("the plug-in does not show page " + std::to_string(page));
    }
    // Some editors know their size only once open.
    int w = width, h = height;
    editor_host::editorSize(host, w, h);
    if (w != width || h != height) frame.resize(w, h);

    auto signalled = [](int) { interrupted = true; };
    std::signal(SIGINT, signalled);
    std::signal(SIGTERM, signalled);

    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    bool firstSeen = !verbose;
    std::vector<unsigned char> rgb;
    Clock::time_point nextIdle = Clock::now();
    int status = 0;
    // The idle cost is counted from the first picture on: opening is not idle.
    double cpuFrom = threadCpuSeconds();
    Clock::time_point idleFrom = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= nextIdle) {
            host.dispatch(vst::effEditIdle);
            nextIdle = std::max(nextIdle + kIdlePeriod, now);
        }
        if (!frame.events() || interrupted) break;
        const double elapsed = std::chrono::duration<double>(Clock::now() - opened).count();
        if (!firstSeen) {
            // Looked for between idle calls, each look about a millisecond.
            // The picture was there when the server took it: the time before
            // the grab, not after its conversion, counts.
            XSync(frame.display, False);
            const Clock::time_point looked = Clock::now();
            if (grab(frame.display, frame.window, frame.width, frame.height, rgb) && drawn(rgb)) {
                firstSeen = true;
                std::fprintf(stderr, "lyrena editor: effEditOpen took %.1f ms, first picture after %.1f ms\n",
                             ms(opened - opening), ms(looked - opening));
                cpuFrom = threadCpuSeconds();
                idleFrom = Clock::now();
            } else if (elapsed > 10) {
                firstSeen = true;
                std::fprintf(stderr, "lyrena editor: no picture within 10 s\n");
            }
        }
        if (!screenshot.empty() && elapsed >= wait) {
            XSync(frame.display, False);
            if (!grab(frame.display, frame.window, frame.width, frame.height, rgb))
                status = fail("cannot read the window's picture");
            else if (!writePng(screenshot, frame.width, frame.height, rgb, error))
                status = fail(error);
            break;
        }
        if (seconds >= 0 && elapsed >= seconds) break;
        if (firstSeen) std::this_thread::sleep_until(std::min(nextIdle, Clock::now() + kIdlePeriod));
    }
    if (verbose) {
        const double wall = std::chrono::duration<double>(Clock::now() - idleFrom).count();
        const double cpu = threadCpuSeconds() - cpuFrom;
        std::fprintf(stderr, "lyrena editor: user-interface thread used %.1f ms of processor time in %.1f s (%.2f %% of a core)\n",
                     cpu * 1e3, wall, wall > 0 ? 100 * cpu / wall : 0.0);
    }
    host.dispatch(vst::effEditClose);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (!output.empty()) {
        audio.stop();
        if (audio.writeFailed() || !wave.close()) status = fail("cannot write " + output + ": " + wave.why());
    }
    return status;
}
