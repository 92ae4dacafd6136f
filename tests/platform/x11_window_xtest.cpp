// The editor's child window on a real X server (Xvfb): it sits inside the
// host's window, shows what is presented, reports clicks, wheel, keys and
// exposure as the client expects, hands unused keys back to the host, and
// comes and goes in any order without leaking.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ui_window.h"
#include "tests/support/x_display.h"

namespace {

// a, b and c hold the callback's arguments in the order add received them, and that order differs
// per callback.
struct Event {
    std::string what;
    int a = 0, b = 0, c = 0;
};

// It records every callback in order, so tests can look up the newest event of a kind or count
// events.
class RecordingClient : public ui::IWindowClient {
public:
    std::vector<Event> events;
    // Counts only firings of timer id 7, the id TimerFiresFromThePump starts.
    int timers = 0;
    // Letters are used, everything else goes back to the host.
    void onMouseMove(int x, int y, int flags) override { add("move", x, y, flags); }
    void onButtonDown(int x, int y, int flags) override { add("down", x, y, flags); }
    void onButtonUp(int x, int y, int flags) override { add("up", x, y, flags); }
    // The position is packed as x + 10000 * y so that one int compares both coordinates. For
    // example, 120, 80 gives 800120.
    void onWheel(int delta, int x, int y, int flags) override { add("wheel", delta, flags, x + 10000 * y); }
    void onRightClick(int x, int y) override { add("right", x, y, 0); }
    bool onKey(int vk, int ch, int mods) override {
        add("key", vk, ch, mods);
        // Returning true for letters marks them as used. Every other key should then reach the
        // host, which KeysAfterAClickAndUnusedOnesGoToTheHost checks.
        return vk >= 'A' && vk <= 'Z';
    }
    // Records width, height and left + top. An exposure of the whole window, 0,0 to 900,600, gives
    // 900, 600, 0.
    void onPaint(int l, int t, int r, int b) override { add("paint", r - l, b - t, l + t); }
    void onTimer(int id) override { timers += id == 7; }

    const Event* last(const std::string& what) const {
        // Searches from the newest event and returns null when none of that kind was recorded.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->what == what) return &*it;
        return nullptr;
    }
    int count(const std::string& what) const {
        int n = 0;
        for (const Event& e : events) n += e.what == what;
        return n;
    }

private:
    void add(const char* what, int a, int b, int c) { events.push_back({what, a, b, c}); }
};

class X11Window : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, so tests need no display check of their own.
        if (!host.display) GTEST_SKIP() << "no X display";
        window.reset(ui::CPlatformWindow::create(xtest::handleOf(host.window), 0, 0, 900, 600, "test", &client));
        ASSERT_TRUE(window);
        // Waiting for the first paint makes each test start with a mapped, exposed window.
        ASSERT_TRUE(pump([&] { return client.count("paint") > 0; })) << "the window was never exposed";
    }
    template <class Done>
    bool pump(Done done) {
        // The window's pump runs repeatedly until done holds. The result says whether it did.
        return xtest::pumpUntil([&] { window->pump(); }, done);
    }

    xtest::HostWindow host;
    RecordingClient client;
    // Members are destroyed in reverse order, so the window goes before the client it reports to
    // and before the host window it sits in.
    std::unique_ptr<ui::CPlatformWindow> window;
};

TEST_F(X11Window, SitsInTheHostWindowAndShowsWhatIsPresented) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    ASSERT_TRUE(XQueryTree(host.display, xtest::windowOf(window->handle()), &root, &parent, &children, &n));
    // XQueryTree allocates the child list, which is freed even though only the parent is compared.
    if (children) XFree(children);
    EXPECT_EQ(parent, host.window);
    const Event* paint = client.last("paint");
    // The first exposure covers the whole 900 by 600 window.
    EXPECT_EQ(paint->a, 900);
    EXPECT_EQ(paint->b, 600);

    // A bottom-up BGR picture: the top row is the last one in memory.
    const int w = 900, h = 600, stride = 2700;
    std::vector<unsigned char> pixels(size_t(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row y is stored at row h - 1 - y, which puts the top row last in memory.
            unsigned char* p = &pixels[size_t(h - 1 - y) * stride + size_t(x) * 3];
            p[0] = static_cast<unsigned char>(x & 0xFF);  // blue
            p[1] = static_cast<unsigned char>(y & 0xFF);  // green
            // Red marks the half: 200 above row 300 and 50 from row 300 down.
            p[2] = y < 300 ? 200 : 50;                    // red
        }
    window->present(pixels.data(), w, h, stride, 0, 0, w, h);
    // Only the rectangle asked for changes.
    std::vector<unsigned char> black(pixels.size());
    // The rectangle runs from 100,100 to 110,105. The later checks show right and bottom are
    // exclusive: 105,102 turns black, while 110,102 and 105,105 keep the picture.
    window->present(black.data(), w, h, stride, 100, 100, 110, 105);
    // Clipped to the window, this blacks out rows 590 to 599 across the full width.
    window->present(black.data(), w, h, stride, -50, 590, 1000, 700);  // clipped to the window
    // Syncs and pumps before the read-back, so that the drawing has reached the server.
    XSync(host.display, False);
    window->pump();
    // The host window is read, and the child covers it from 0,0, so host pixels are the child's
    // pixels.
    XImage* image = XGetImage(host.display, host.window, 0, 0, 900, 600, AllPlanes, ZPixmap);
    ASSERT_TRUE(image);
    auto rgb = [&](int x, int y) {
        const unsigned long p = XGetPixel(image, x, y);
        // The pixel is read as 0xRRGGBB and split into red, green and blue.
        return std::vector<int>{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    };
    EXPECT_EQ(rgb(0, 0), (std::vector<int>{200, 0, 0}));
    // At x 17, y 33 (top half) the pixel is red 200, green 33, blue 17.
    EXPECT_EQ(rgb(17, 33), (std::vector<int>{200, 33, 17}));
    // Row 589 lies in the bottom half and above the cleared rows, so red is 50, green is 589 &
    // 0xFF = 77 and blue is 899 & 0xFF = 131.
    EXPECT_EQ(rgb(899, 599 - 10), (std::vector<int>{50, (589) & 0xFF, 899 & 0xFF}));
    EXPECT_EQ(rgb(105, 102), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(110, 102), (std::vector<int>{200, 102, 110}));
    EXPECT_EQ(rgb(105, 105), (std::vector<int>{200, 105, 105}));
    // Row 595 was blacked out by the clipped present.
    EXPECT_EQ(rgb(0, 595), (std::vector<int>{0, 0, 0}));
    XDestroyImage(image);
}

TEST_F(X11Window, ReportsMouseAndWheel) {
    if (!xtest::haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    // The host window is at the screen's origin: screen and client
    // positions agree.
    ASSERT_TRUE(xtest::xdotool("mousemove 120 80 click 1"));
    // Waiting for the up event covers both halves of the click.
    ASSERT_TRUE(pump([&] { return client.count("up") > 0; }));
    const Event* down = client.last("down");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->a, 120);
    EXPECT_EQ(down->b, 80);
    EXPECT_EQ(down->c, ui::kLeftButton);
    // The button being released is not among the flags of its own up event.
    EXPECT_EQ(client.last("up")->c, 0);

    // X buttons 4 and 5 are the wheel steps. Shift is held only for the first step, and the middle
    // button only for the last.
    ASSERT_TRUE(xtest::xdotool("keydown shift click 4 keyup shift click 5 mousedown 2 click 5 mouseup 2"));
    ASSERT_TRUE(pump([&] { return client.count("wheel") >= 3; }));
    std::vector<std::vector<int>> wheels;
    for (const Event& e : client.events)
        if (e.what == "wheel") wheels.push_back({e.a, e.b, e.c});
    // Shift and a held middle button arrive as flags of the wheel.
    const int at = 120 + 10000 * 80;
    const std::vector<std::vector<int>> expected = {
        {120, ui::kShift, at}, {-120, 0, at}, {-120, ui::kMiddleButton, at}};
    EXPECT_EQ(wheels, expected);

    ASSERT_TRUE(xtest::xdotool("mousemove 300 200 click 3"));
    ASSERT_TRUE(pump([&] { return client.count("right") > 0; }));
    EXPECT_EQ(client.last("right")->a, 300);
    EXPECT_EQ(client.last("right")->b, 200);
    const Event* move = client.last("move");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->a, 300);
    EXPECT_EQ(move->b, 200);
    int x = 300, y = 200;
    // The host is at the screen's origin, so conversion leaves 300, 200 unchanged.
    window->screenToClient(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
}

TEST_F(X11Window, KeysAfterAClickAndUnusedOnesGoToTheHost) {
    if (!xtest::haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    // The host keeps the focus in its own window; a click on ours takes it.
    XSetInputFocus(host.display, host.window, RevertToParent, CurrentTime);
    XSync(host.display, False);
    ASSERT_TRUE(xtest::xdotool("mousemove 50 50 click 1"));
    ASSERT_TRUE(pump([&] { return client.count("up") > 0; }));

    ASSERT_TRUE(xtest::xdotool("key a key shift+b key ctrl+c key F5 key Return"));
    // Seven presses are expected: a, Shift, B, Control, C, F5 and Return.
    ASSERT_TRUE(pump([&] { return client.count("key") >= 7; }));
    // One more pump lets any extra key event arrive, so it would show up in the comparison.
    window->pump();
    std::vector<std::vector<int>> keys;
    for (const Event& e : client.events)
        if (e.what == "key") keys.push_back({e.a, e.b, e.c});
    // Modifier keys arrive too; releases never do.
    const std::vector<std::vector<int>> expected = {
        {'A', 'a', 0},
        {0x10, 0, 0},
        {'B', 'B', ui::kKeyShift},
        {0x11, 0, 0},
        {'C', 3, ui::kKeyControl},
        {0x74, 0, 0},
        {0x0D, 13, 0},
    };
    EXPECT_EQ(keys, expected);

    // The host sees the keys the client did not use (Shift, Ctrl, F5,
    // Return), presses and releases, and none of the letters.
    std::vector<KeySym> atHost;
    XSync(host.display, False);
    while (XPending(host.display)) {
        XEvent e;
        XNextEvent(host.display, &e);
        if (e.type == KeyPress || e.type == KeyRelease)
            atHost.push_back((e.type == KeyRelease ? 0x1000000 : 0) | XLookupKeysym(&e.xkey, 0));
    }
    const std::vector<KeySym> hostExpected = {
        XK_Shift_L, 0x1000000 | XK_Shift_L, XK_Control_L, 0x1000000 | XK_Control_L,
        XK_F5, 0x1000000 | XK_F5, XK_Return, 0x1000000 | XK_Return,
    };
    EXPECT_EQ(atHost, hostExpected);
}

TEST_F(X11Window, TimerFiresFromThePump) {
    window->startTimer(7, 20);
    const auto start = std::chrono::steady_clock::now();
    // At one firing per 20 ms, about 10 fire in 210 ms. The bounds 8 to 11 allow for scheduling
    // delays.
    pump([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(210); });
    EXPECT_GE(client.timers, 8);
    EXPECT_LE(client.timers, 11);
    // Several cursor codes, including 99, are set. The test expects only that the calls return.
    for (int code : {0, 2, 3, 8, 14, 17, 99, 1}) window->setCursor(code);
}

// Open descriptors and our shared memory segments: what a closed window must
// give back.
int openFiles() {
    int n = 0;
    // The count includes "." and ".." and the descriptor of the listing itself. These appear in
    // both counts, so the comparison still holds.
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

int sharedSegments() {
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    // Skips the header line of the table.
    std::getline(in, line);
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long key, id, perms, size, cpid;
        // The fifth column is the creating process, so only segments made by this test count.
        if (fields >> key >> id >> perms >> size >> cpid && cpid == getpid()) ++n;
    }
    return n;
}

TEST(X11Windows, SeveralComeAndGoInAnyOrder) {
    xtest::HostWindow host;
    if (!host.display) GTEST_SKIP() << "no X display";
    // The baseline is taken after the host window exists, so only the editor windows' descriptors
    // are compared.
    const int files = openFiles();
    for (int round = 0; round < 6; ++round) {
        RecordingClient a, b;
        std::unique_ptr<ui::CPlatformWindow> first(
            ui::CPlatformWindow::create(xtest::handleOf(host.window), 0, 0, 900, 600, "a", &a));
        std::unique_ptr<ui::CPlatformWindow> second(
            ui::CPlatformWindow::create(xtest::handleOf(host.window), 50, 50, 400, 300, "b", &b));
        ASSERT_TRUE(first && second);
        // Both windows are pumped on each pass, and both must have painted before continuing.
        ASSERT_TRUE(xtest::pumpUntil([&] { first->pump(), second->pump(); },
                                     [&] { return a.count("paint") && b.count("paint"); }));
        int x = 130, y = 90;  // the second window sits at 50, 50 of the host's, which is at the origin
        second->screenToClient(x, y);
        // 130 - 50 = 80 and 90 - 50 = 40.
        EXPECT_EQ(x, 80);
        EXPECT_EQ(y, 40);
        // Odd rounds close the first window and even rounds the second, so each is closed both
        // before and after its sibling.
        if (round % 2)
            first.reset();
        else
            second.reset();
        ASSERT_TRUE(first || second);
        (first ? first : second)->pump();
    }
    EXPECT_EQ(openFiles(), files);
    // After six rounds, descriptors are back to the baseline and no shared segment of this process
    // remains.
    EXPECT_EQ(sharedSegments(), 0);
}

TEST(X11Windows, TheHostWindowMayGoFirst) {
    xtest::HostWindow host;
    if (!host.display) GTEST_SKIP() << "no X display";
    RecordingClient client;
    std::unique_ptr<ui::CPlatformWindow> w(
        ui::CPlatformWindow::create(xtest::handleOf(host.window), 0, 0, 900, 600, "t", &client));
    ASSERT_TRUE(w);
    // The host window goes away while the child still exists. The present, pump and cursor calls
    // that follow must not end the process.
    host.destroy();
    std::vector<unsigned char> pixels(2700 * 600);
    w->present(pixels.data(), 900, 600, 2700, 0, 0, 900, 600);
    w->pump();
    w->setCursor(3);
    w->present(pixels.data(), 900, 600, 2700, 0, 0, 900, 600);
    w.reset();  // an X error here would end the process
    SUCCEED();
}

TEST(X11Windows, NoWindowWithoutAParent) {
    RecordingClient client;
    // A null parent is refused without any display, so this check runs before the skip.
    EXPECT_EQ(ui::CPlatformWindow::create(nullptr, 0, 0, 900, 600, "t", &client), nullptr);
    // A window id that does not exist.
    xtest::HostWindow host;
    if (!host.display) GTEST_SKIP() << "no X display";
    // Uses an id the comment above treats as nonexistent: creation must return null rather than a
    // window.
    EXPECT_EQ(ui::CPlatformWindow::create(xtest::handleOf(0x7FFFFFF), 0, 0, 900, 600, "t", &client), nullptr);
}

}  // namespace
