// lyrena editor PLUGIN.dll on Windows: shows a VST 2.4 plug-in's editor in a
// top-level window of its own, as a host does: the editor opens inside our
// window, gets effEditIdle about every 20 ms from our message loop, and the
// plug-in processes audio blocks in real time on a thread of their own.
// --screenshot writes the window to a PNG after --wait seconds and ends.
// --click and --keys act as the user would (SendInput), so that keys take
// the way a host's keys take: through the plug-in's keyboard hook.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/commands.h"
#include "host/editor_audio.h"
#include "host/editor_host.h"
#include "host/png_writer.h"
#include "host/vst_host.h"
#include "plugin/vendor_requests.h"

namespace {

const char kUsage[] =
    "usage: lyrena editor PLUGIN.dll [--project SONG.qlp] [--page N] [--screenshot OUT.png] [--wait SECONDS]\n"
    "                                [--seconds SECONDS] [--click X,Y] [--keys KEYS] [--save-chunk OUT.bin]\n"
    "  Opens the plug-in's editor in a window of its own; audio is processed in real time and dropped.\n"
    "  --project     loads a project into the plug-in (as lyrena render does); the host's transport plays it\n"
    "  --page        the editor page to show first: 0..4 the page tabs, 10 and 20, 21 their sub-pages\n"
    "  --screenshot  writes the window to a PNG after --wait seconds (default 0.5) of idle, then ends\n"
    "  --seconds     ends after this many seconds (default: when the window is closed)\n"
    "  --click       clicks the left button at X,Y of the editor once it shows\n"
    "  --keys        then types these keys: characters, or {NAME} for up, down, home, end, enter, escape, tab\n"
    "  --save-chunk  at the end writes the plug-in's bank chunk (effGetChunk) to a file\n";

using editor_audio::AudioThread;
using editor_audio::Clock;
using editor_audio::kBlock;
using editor_audio::kRate;
using editor_host::fail;
using editor_host::parsePage;
using editor_host::parseSeconds;
using editor_host::usageError;

// The spacing of effEditIdle calls, and also the longest wait of MsgWaitForMultipleObjects at the
// loop's end, so the loop wakes at least every 20 ms even when no message comes.
constexpr auto kIdlePeriod = std::chrono::milliseconds(20);
// openFrame registers the class and creates the window under this one name, so both calls must use
// it.
constexpr const char* kFrameClass = "LyrenaToolFrame";

// Set by frameProc and read by cmdEditor's loop after each message pump. The window procedure gets
// no pointer to the loop's state, so the flag lives at file scope.
bool closed = false;

// WM_CLOSE only raises the flag and returns 0 without DefWindowProcA, so the frame is not
// destroyed here. The loop then leaves, the editor gets effEditClose while its parent still
// exists, and only after that does cmdEditor call DestroyWindow. Every other message gets default
// handling.
LRESULT CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        closed = true;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The result of RegisterClassA is not checked; a null return from CreateWindowExA is what reports
// failure to the caller.
HWND openFrame(int width, int height, const std::string& title) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kFrameClass;
    RegisterClassA(&wc);
    // There is no WS_THICKFRAME or WS_MAXIMIZEBOX, so the user cannot resize the frame.
    // WS_CLIPCHILDREN keeps the black background brush from painting over the editor's child
    // window.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT r{0, 0, width, height};
    // This grows the client rectangle to the outer size for this style, so that the client area,
    // where the editor sits, is exactly width by height. For example, a 900 by 600 client gains
    // the caption and borders.
    AdjustWindowRect(&r, style, FALSE);
    HWND frame = CreateWindowExA(0, kFrameClass, title.c_str(), style, 0, 0, r.right - r.left, r.bottom - r.top,
                                 nullptr, nullptr, wc.hInstance, nullptr);
    if (frame) {
        ShowWindow(frame, SW_SHOW);
        UpdateWindow(frame);
    }
    return frame;
}

void resizeFrame(HWND frame, int width, int height) {
    RECT r{0, 0, width, height};
    // The outer size is computed from the frame's current style, as openFrame does. SWP_NOMOVE and
    // SWP_NOZORDER keep its position and stacking.
    AdjustWindowRect(&r, DWORD(GetWindowLongA(frame, GWL_STYLE)), FALSE);
    SetWindowPos(frame, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

// The frame's client area as it shows, the editor in it, as RGB rows.
bool grab(HWND frame, int& width, int& height, std::vector<unsigned char>& rgb) {
    RECT r{};
    GetClientRect(frame, &r);
    // The size is passed back to the caller because the PNG must use the client area's real size,
    // which can differ from the size the editor asked for.
    width = r.right - r.left;
    height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(frame);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    // At 24 bits each pixel is stored as blue, green, red, and each row is padded as computed
    // below.
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // The frame's DC clips its children away; the screen's shows them.
        HDC desktop = GetDC(nullptr);
        POINT origin{0, 0};
        ClientToScreen(frame, &origin);
        // Whatever shows on the screen at the client area's position is copied, so a window lying
        // over the frame appears in the picture.
        ok = BitBlt(memory, 0, 0, width, height, desktop, origin.x, origin.y, SRCCOPY) != 0;
        ReleaseDC(nullptr, desktop);
        // GDI may batch its drawing, so it is flushed before the bits are read through the
        // pointer.
        GdiFlush();
        // The old bitmap goes back into the memory DC before the bitmap is deleted.
        SelectObject(memory, old);
        if (ok) {
            // Rows are padded to a multiple of 4 bytes. For example, a width of 101 gives 303
            // bytes, rounded to 304.
            const int stride = (width * 3 + 3) & ~3;
            rgb.resize(size_t(width) * size_t(height) * 3);
            for (int y = 0; y < height; ++y) {
                const auto* row = static_cast<const unsigned char*>(bits) + size_t(y) * size_t(stride);
                unsigned char* out = rgb.data() + size_t(y) * size_t(width) * 3;
                for (int x = 0; x < width; ++x) {
                    // The bytes are swapped from BGR into the RGB order the PNG writer takes.
                    out[3 * x] = row[3 * x + 2];
                    out[3 * x + 1] = row[3 * x + 1];
                    out[3 * x + 2] = row[3 * x];
                }
            }
        }
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(frame, screen);
    return ok;
}

// The virtual keys of --keys: characters, and {name} for the named keys.
bool parseKeys(const std::string& text, std::vector<INPUT>& inputs) {
    // Each key becomes a down event and an up event. A shifted character is wrapped in Shift down
    // and Shift up, so 'A' gives four INPUTs. The second Shift event reuses the input whose
    // KEYEVENTF_KEYUP flag is still set, which makes it a release.
    auto press = [&](WORD vk, bool shift) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        if (shift) {
            in.ki.wVk = VK_SHIFT;
            inputs.push_back(in);
        }
        in.ki.wVk = vk;
        inputs.push_back(in);
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
        if (shift) {
            in.ki.wVk = VK_SHIFT;
            inputs.push_back(in);
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            // A '{' with no closing '}' fails the whole text.
            const size_t end = text.find('}', i);
            if (end == std::string::npos) return false;
            // Names match only as written, in lower case; "{Up}" is not found.
            const std::string name = text.substr(i + 1, end - i - 1);
            const struct {
                const char* name;
                WORD vk;
            } named[] = {{"up", VK_UP},     {"down", VK_DOWN},     {"home", VK_HOME}, {"end", VK_END},
                         {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"tab", VK_TAB}};
            bool found = false;
            for (const auto& n : named)
                if (name == n.name) {
                    press(n.vk, false);
                    found = true;
                }
            if (!found) return false;
            // The index moves to the '}', and the loop's ++i then steps past it.
            i = end;
            continue;
        }
        // The low byte is the virtual key and the high byte the shift state; -1 means no key of
        // the current layout types the character.
        const SHORT scan = VkKeyScanA(text[i]);
        if (scan == -1) return false;
        // Only the Shift bit (0x100) of the high byte is applied; the Ctrl and Alt bits are
        // ignored.
        press(WORD(scan & 0xFF), (scan & 0x100) != 0);
    }
    return true;
}

// X and Y are relative to the editor's client area and are turned into screen coordinates. The
// cursor is moved first because the button events carry no position and act where the cursor is.
void click(HWND editor, int x, int y) {
    POINT p{x, y};
    ClientToScreen(editor, &p);
    SetCursorPos(p.x, p.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

}  // namespace

int cmdEditor(int argc, char** argv) {
    std::string plugin, project, screenshot, keys, chunkFile;
    long page = -1;
    int clickX = -1, clickY = -1;
    double wait = 0.5, seconds = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Any argument of two or more characters that starts with '-' takes the next argument as
        // its value; a lone "-" counts as the plug-in's name.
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
            } else if (a == "--seconds") {
                if (!parseSeconds(v, seconds)) return usageError("--seconds wants seconds");
            } else if (a == "--click") {
                if (std::sscanf(v, "%d,%d", &clickX, &clickY) != 2 || clickX < 0 || clickY < 0)
                    return usageError("--click wants X,Y");
            } else if (a == "--keys") {
                keys = v;
            } else if (a == "--save-chunk") {
                chunkFile = v;
            } else {
                return usageError("unknown option " + a);
            }
            continue;
        }
        if (!plugin.empty()) return usageError("one plug-in only");
        plugin = a;
    }
    if (plugin.empty()) return usageError("no plug-in");
    std::vector<INPUT> typed;
    // Keys are parsed before the plug-in loads, so a bad --keys fails before anything opens. An
    // empty text gives no inputs and succeeds.
    if (!parseKeys(keys, typed)) return usageError("--keys: a key that cannot be typed");

    VstHost host;
    std::string error;
    if (!editor_host::start(host, plugin, project, kRate, kBlock, error)) return fail(error);

    int width = 0, height = 0;
    editor_host::editorSize(host, width, height);
    if (width <= 0 || height <= 0) width = 900, height = 600;
    std::string title = host.stringOf(vst::effGetEffectName);
    if (title.empty()) title = plugin;
    HWND frame = openFrame(width, height, "lyrena editor: " + title);
    if (!frame) return fail("cannot open a window");

    // A null file means the audio blocks are dropped; the thread runs from before the editor opens
    // until audio.stop().
    AudioThread audio(host, nullptr);
    if (!host.dispatch(vst::effEditOpen, 0, 0, frame)) {
        DestroyWindow(frame);
        return fail("the plug-in did not open its editor");
    }
    // A plug-in that shows the page answers 1; any other answer, such as 0 from a plug-in that
    // does not know the request, closes the editor and ends the tool.
    if (page >= 0 && host.dispatch(vst::effVendorSpecific, kRequestEditorPage, page) != 1) {
        host.dispatch(vst::effEditClose);
        DestroyWindow(frame);
        return fail("the plug-in does not show page " + std::to_string(page));
    }
    int w = width, h = height;
    editor_host::editorSize(host, w, h);
    if (w != width || h != height) resizeFrame(frame, w, h);
    SetForegroundWindow(frame);
    // The frame's first child is taken to be the editor's window, and focus goes to it so that
    // typed keys reach the plug-in.
    HWND editor = GetWindow(frame, GW_CHILD);
    if (editor) SetFocus(editor);

    const Clock::time_point opened = Clock::now();
    Clock::time_point nextIdle = opened;
    // With neither --click nor --keys there is nothing to do, so the actions start out as done.
    bool acted = clickX < 0 && typed.empty();
    int status = 0;
    std::vector<unsigned char> rgb;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        const Clock::time_point now = Clock::now();
        if (now >= nextIdle) {
            host.dispatch(vst::effEditIdle);
            // A late loop does not catch up with a burst of idle calls. For example, with nextIdle
            // at 100 ms and now at 145 ms, the next idle call is due at max(120, 145) = 145 ms.
            nextIdle = std::max(nextIdle + kIdlePeriod, now);
        }
        if (closed) break;
        const double elapsed = std::chrono::duration<double>(Clock::now() - opened).count();
        // The user's actions once the editor has shown for a moment.
        if (!acted && elapsed >= 0.3) {
            acted = true;
            if (editor) SetFocus(editor);
            if (clickX >= 0 && editor) click(editor, clickX, clickY);
            if (!typed.empty()) SendInput(UINT(typed.size()), typed.data(), sizeof(INPUT));
        }
        // With --wait below 0.3 seconds, the picture is taken before the click and keys are sent.
        if (!screenshot.empty() && elapsed >= wait) {
            int gw = 0, gh = 0;
            if (!grab(frame, gw, gh, rgb))
                status = fail("cannot read the window's picture");
            else if (!writeRgbPng(screenshot, gw, gh, rgb, error))
                status = fail(error);
            break;
        }
        if (seconds >= 0 && elapsed >= seconds) break;
        // This waits up to 20 ms, or returns early when any message or input arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(kIdlePeriod.count()), QS_ALLINPUT);
    }
    // The editor closes while its parent frame still exists, and the audio thread stops before the
    // frame is destroyed.
    host.dispatch(vst::effEditClose);
    audio.stop();
    DestroyWindow(frame);
    if (!chunkFile.empty()) {
        void* data = nullptr;
        // Index 0 asks for the bank chunk. The plug-in fills in the pointer to its own data and
        // returns the size, and the host only reads that data.
        const vst::IntPtr size = host.dispatch(vst::effGetChunk, 0, 0, &data);
        std::FILE* f = size > 0 && data ? std::fopen(chunkFile.c_str(), "wb") : nullptr;
        const bool written = f && std::fwrite(data, 1, size_t(size), f) == size_t(size);
        // A chunk of size 0 or a null pointer opens no file, so written is false and the command
        // fails.
        if ((f && std::fclose(f) != 0) || !written) status = fail("cannot write the bank chunk to " + chunkFile);
    }
    return status;
}
