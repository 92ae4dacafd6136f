// The editor window's routing of events to the control registry, with a
// registry that records what reached it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/wnd_routing.h"

namespace {

struct FakeDC {
    std::vector<std::string>* log;
    void present(int l, int t, int r, int b) {
        log->push_back("present " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                       std::to_string(b));
    }
};

struct FakeRegistry {
    std::vector<std::string> log;
    FakeDC dc{&log};
    bool uses = true;
    FakeDC* drawingContext() { return &dc; }
    void note(const char* what, int a, int b, int c) {
        log.push_back(std::string(what) + " " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
    }
    void mouseMove(int f, int x, int y) { note("move", f, x, y); }
    void mouseDown(int f, int x, int y) { note("down", f, x, y); }
    void mouseUp(int f, int x, int y) { note("up", f, x, y); }
    void rightClick(int x, int y) { note("right", x, y, 0); }
    bool key(int code, int ch, int flags) {
        note("key", code, ch, flags);
        return uses;
    }
    void wheel(int code, int x, int y) { note("wheel", code, x, y); }
};

TEST(WndRouting, MouseAndWheel) {
    FakeRegistry r;
    wnd::mouseMove(&r, 10, 20, ui::kShift);
    wnd::buttonDown(&r, 11, 21, ui::kLeftButton | ui::kControl);
    wnd::buttonUp(&r, 12, 22, 0);
    wnd::rightClick(&r, 500, 400);
    // The wheel scrolls what is under the pointer; with the middle button
    // held it is the up and down arrow keys, without character or flags.
    wnd::wheel(&r, 120, 30, 40, 0);
    wnd::wheel(&r, -120, 30, 40, ui::kShift);
    wnd::wheel(&r, 240, 30, 40, ui::kMiddleButton);
    wnd::wheel(&r, -120, 30, 40, ui::kMiddleButton | ui::kControl);
    const std::vector<std::string> expected = {
        "move 4,10,20",    "down 9,11,21",   "up 0,12,22",    "right 500,400,0",
        "wheel 38,30,40", "wheel 40,30,40", "key 38,0,0",    "key 40,0,0",
    };
    EXPECT_EQ(r.log, expected);
}

TEST(WndRouting, Keys) {
    const struct {
        int vk, ch, mods;
        const char* reaches;
    } cases[] = {
        {'A', 'a', 0, "key 65,97,0"},
        {'A', 'A', ui::kKeyShift, "key 65,65,0"},
        // A control character typed with Ctrl: the Ctrl key and its letter.
        {'A', 1, ui::kKeyControl, "key 17,97,0"},
        {'Z', 26, ui::kKeyControl | ui::kKeyShift, "key 17,122,0"},
        // The same control characters from their own keys stay as they are.
        {0x0D, 13, 0, "key 13,13,0"},
        {0x1B, 27, 0, "key 27,27,0"},
        {0x08, 8, 0, "key 8,8,0"},
        // Alt is flag 32; keys without a character pass 0.
        {'X', 'x', ui::kKeyAlt, "key 88,120,32"},
        {0x26, 0, ui::kKeyControl, "key 38,0,0"},
        {0x70, 0, ui::kKeyAlt | ui::kKeyControl, "key 112,0,32"},
    };
    for (const auto& c : cases) {
        FakeRegistry r;
        EXPECT_TRUE(wnd::key(&r, c.vk, c.ch, c.mods));
        EXPECT_EQ(r.log, std::vector<std::string>{c.reaches}) << c.reaches;
    }
    // The registry decides whether the key was used.
    FakeRegistry r;
    r.uses = false;
    EXPECT_FALSE(wnd::key(&r, 'A', 'a', 0));
}

TEST(WndRouting, NoRegistryTakesNothing) {
    FakeRegistry* none = nullptr;
    EXPECT_FALSE(wnd::key(none, 'A', 'a', 0));
    wnd::mouseMove(none, 1, 2, 0);
    wnd::buttonDown(none, 1, 2, 0);
    wnd::wheel(none, 120, 1, 2, ui::kMiddleButton);
    wnd::paint(none, 0, 0, 10, 10, 900, 600);
}

TEST(WndRouting, PaintPresentsTheRectangleOrAll) {
    FakeRegistry r;
    wnd::paint(&r, 10, 20, 110, 70, 900, 600);
    wnd::paint(&r, 0, 0, 0, 0, 900, 600);   // no update region: everything
    wnd::paint(&r, 50, 50, 50, 80, 900, 600);
    const std::vector<std::string> expected = {"present 10,20,110,70", "present 0,0,900,600", "present 0,0,900,600"};
    EXPECT_EQ(r.log, expected);
}

}  // namespace
