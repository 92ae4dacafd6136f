// The editor window's own part of the routing, without a display: the
// open-editor table that decides which windows get keys, the idle timer, and
// events reaching the control registry of the editor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/editor_frame.h"
#include "gui/ui_head.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"
#include "gui/wnd.h"

namespace {

struct NoValues : CUIValues {
    void setValue(int, int, float) override {}
    float value(int, int) override { return 0; }
    void valueText(int, int, char* text, int size) override {
        if (size > 0) text[0] = 0;
    }
};

class FakeFrame : public CEditorFrame {
public:
    CUIHead* head = nullptr;
    int idles = 0;
    CUIHead* registry() override { return head; }
    void idle() override { ++idles; }
};

TEST(Wnd, TimerOneIsTheEditorsIdleStep) {
    FakeFrame frame;
    CWnd w;
    w.attach(&frame);
    w.onTimer(CWnd::kIdleTimer);
    w.onTimer(2);
    w.onTimer(CWnd::kIdleTimer);
    EXPECT_EQ(frame.idles, 2);
    w.close();
    w.onTimer(CWnd::kIdleTimer);  // a closed window has no editor
    EXPECT_EQ(frame.idles, 2);
}

TEST(Wnd, WithoutARegistryNothingIsUsed) {
    FakeFrame frame;
    CWnd w;
    w.attach(&frame);
    EXPECT_FALSE(w.onKey('A', 'a', 0));
    w.onButtonDown(1, 1, ui::kLeftButton);
    w.onPaint(0, 0, 10, 10);
    CWnd closed;
    EXPECT_FALSE(closed.onKey('A', 'a', 0));
}

TEST(Wnd, OpenEditorTableHoldsThirtyTwo) {
    const int before = CWnd::windowCount();
    FakeFrame frame;
    std::vector<std::unique_ptr<CWnd>> windows;
    for (int i = 0; i <= CWnd::kMaxEditors; ++i) {
        windows.push_back(std::make_unique<CWnd>());
        windows.back()->attach(&frame);
    }
    EXPECT_EQ(CWnd::windowCount(), before + CWnd::kMaxEditors + 1);
    for (int i = 0; i < CWnd::kMaxEditors; ++i) EXPECT_TRUE(windows[size_t(i)]->receivesKeys()) << i;
    // The 33rd shows but gets no keys, even with a registry.
    CUnifiedDC dc;
    NoValues values;
    CUIHead head(&dc, &values);
    frame.head = &head;
    EXPECT_FALSE(windows.back()->receivesKeys());
    EXPECT_FALSE(windows.back()->onKey(0x26, 0, 0));
    EXPECT_EQ(head.buttonDownCount(), 0);
    windows.back()->onButtonDown(5, 5, ui::kLeftButton);  // the mouse still works
    EXPECT_EQ(head.buttonDownCount(), 1);

    // A closed window's slot goes to the next window.
    windows[3]->close();
    EXPECT_FALSE(windows[3]->receivesKeys());
    CWnd next;
    next.attach(&frame);
    EXPECT_TRUE(next.receivesKeys());
    windows.clear();
    next.close();
    EXPECT_EQ(CWnd::windowCount(), before);
    frame.head = nullptr;
}

TEST(Wnd, EventsReachTheRegistry) {
    CUnifiedDC dc;
    NoValues values;
    CUIHead head(&dc, &values);
    FakeFrame frame;
    frame.head = &head;
    CWnd w;
    w.attach(&frame);
    w.onButtonDown(10, 10, ui::kLeftButton);
    w.onMouseMove(12, 10, ui::kLeftButton);
    w.onButtonUp(12, 10, 0);
    w.onButtonDown(20, 10, ui::kLeftButton | ui::kShift);
    EXPECT_EQ(head.buttonDownCount(), 2);
}

}  // namespace
