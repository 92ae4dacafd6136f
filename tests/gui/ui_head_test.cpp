/*
 * Checks how the control registry routes input and redraws, using fakes. Screen reports a fixed
 * 900 by 600 client area and counts presents, Values records every value write as text, and Probe
 * logs each event it receives. Registry builds the head over these fakes, adds a background first
 * and hands out probes through probe(). The tests cover layer order and page visibility in hit
 * tests, a pressed control keeping the pointer, hover routing keys and the wheel, tick redraws
 * against idles, part tabs that write values, and page tabs that walk sub-pages without writing
 * any.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/draw_target.h"
#include "gui/ui_background.h"
#include "gui/ui_head.h"
#include "gui/ui_object.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

namespace {

// The present count lets the tick test tell that a changed control pushed exactly one frame to the
// screen.
struct Screen : CDrawTarget {
    int presents = 0;
    void clientSize(int& w, int& h) override { w = 900, h = 600; }
    void present(const unsigned char*, int, int, int, int, int, int, int) override { ++presents; }
    void setCursor(int) override {}
};

// Each write becomes "space/index=value" with std::to_string formatting, so expected lists must be
// built the same way; reads always give 0 and an empty text.
struct Values : CUIValues {
    std::vector<std::string> sets;
    void setValue(int space, int index, float v) override {
        sets.push_back(std::to_string(space) + "/" + std::to_string(index) + "=" + std::to_string(v));
    }
    float value(int, int) override { return 0; }
    // The size check keeps a zero-length buffer from being written.
    void valueText(int, int, char* t, int size) override { if (size > 0) t[0] = 0; }
};

// A control that writes down what reached it.
struct Probe : CUIObject {
    std::string name;
    std::vector<std::string>* log;
    int draws = 0, idles = 0;
    // Every probe starts with page -1, and the first test finds such probes reachable on page 0; a
    // test sets page itself to tie a probe to one page.
    Probe(const char* n, int layer, CUIRectangle r, std::vector<std::string>* l) : CUIObject(layer, 1, 7, 0), name(n), log(l) {
        rect = r;
        page = -1;
    }
    const char* typeCode() const override { return "PROB"; }
    void sync() override {}
    void mouseDown(int, int x, int y) override { log->push_back(name + " down " + std::to_string(x) + "," + std::to_string(y)); }
    void mouseUp(int, int, int) override { log->push_back(name + " up"); }
    void drag(int, int, int) override { log->push_back(name + " drag"); }
    void hover(int, int) override { log->push_back(name + " hover"); }
    // Returning true marks the key as handled, which lets head->key report true once a probe has
    // the hover.
    bool key(int k, int, int) override { log->push_back(name + " key " + std::to_string(k)); return true; }
    bool wheel(int k, int, int) override { log->push_back(name + " wheel " + std::to_string(k)); return true; }
    void idle() override { ++idles; }
    // The returned rectangle is the area redrawn; draws counts calls so the tick test can tell a
    // redraw from an idle.
    CUIRectangle draw(CUnifiedDC&) override { ++draws; return rect; }
};

// The background is added before any probe, so head->count() includes it: four probes give a count
// of 5.
struct Registry : ::testing::Test {
    Screen screen;
    Values values;
    CUnifiedDC dc;
    std::vector<std::string> log;
    CUIHead* head = nullptr;
    void SetUp() override {
        // The dc is bound to the screen before the head is built on it.
        dc.init(&screen);
        head = new CUIHead(&dc, &values);
        head->add(new CUIBackground);
    }
    void TearDown() override { delete head; }
    Probe* probe(const char* n, int layer, CUIRectangle r) {
        auto* p = new Probe(n, layer, r, &log);
        head->add(p);
        return p;
    }
};

// At 160,160 all of low, same and high cover the point, and high wins with layer 5. At 110,110
// only low and same qualify, because hidden is on page 3, and same wins as the later of equal
// layers. At 10,300 only the background is hit, so nothing is logged.
TEST_F(Registry, LayersOrderTheListAndTheTopmostVisibleControlTakesTheClick) {
    probe("low", 2, {100, 100, 200, 200});
    probe("high", 5, {150, 150, 250, 250});
    probe("same", 2, {100, 100, 200, 200});  // equal layer: after "low", wins over it
    Probe* hidden = probe("hidden", 9, {100, 100, 300, 300});
    hidden->page = 3;  // not on page 0
    EXPECT_EQ(head->count(), 5);

    head->mouseDown(1, 160, 160);
    head->mouseDown(1, 110, 110);
    head->mouseDown(1, 10, 300);  // the background: no probe
    EXPECT_EQ(log, (std::vector<std::string>{"high down 160,160", "same down 110,110"}));
    // The count of 3 includes the press that only the background received.
    EXPECT_EQ(head->buttonDownCount(), 3);

    // On page 3 the layer-9 hidden probe covers 110,110 and takes the press ahead of same.
    head->setCurrentPage(3);
    log.clear();
    head->mouseDown(1, 110, 110);
    EXPECT_EQ(log, (std::vector<std::string>{"hidden down 110,110"}));
}

// After a press the held button keeps sending moves to a as drags, even over b. A move reporting
// no buttons before the release logs nothing, the release still goes to a, and only the move after
// it reaches b as a hover.
TEST_F(Registry, APressedControlKeepsTheDragsAndGetsTheRelease) {
    probe("a", 2, {0, 100, 50, 150});
    probe("b", 2, {100, 100, 150, 150});
    head->mouseDown(1, 10, 110);
    head->mouseMove(1, 120, 120);  // over b, button held: still a's drag
    head->mouseMove(0, 120, 120);  // button up in the move: nothing
    head->mouseUp(0, 120, 120);
    head->mouseMove(0, 120, 120);  // released: b hovers
    EXPECT_EQ(log, (std::vector<std::string>{"a down 10,110", "a drag", "a up", "b hover"}));
}

// With nothing hovered, wheel and key return false and are left to the host. After the hover they
// reach the knob, logged in decimal: 0x28 is 40 and 0x41 is 65.
TEST_F(Registry, HoverGivesKeysAndWheelToAControlAndNothingFocusedLeavesThemToTheHost) {
    probe("knob", 2, {100, 100, 150, 150});
    EXPECT_FALSE(head->wheel(0x26, 500, 500));
    EXPECT_FALSE(head->key(0x41, 'a', 0));
    head->mouseMove(0, 120, 120);
    EXPECT_TRUE(head->wheel(0x28, 120, 120));
    EXPECT_TRUE(head->key(0x41, 'a', 0));
    EXPECT_EQ(log, (std::vector<std::string>{"knob hover", "knob wheel 40", "knob key 65"}));
}

TEST_F(Registry, TheTickRedrawsChangedControlsAndIdlesTheRest) {
    Probe* a = probe("a", 2, {100, 100, 150, 150});
    Probe* b = probe("b", 2, {300, 100, 350, 150});
    // Giving b the space and index 2/4 makes controlChanged(2, 4) mark only b.
    b->space = 2, b->index = 4;
    head->controlChanged(2, 4);
    const int presents = screen.presents;
    // The first tick draws only b, idles a and presents once; the second tick finds nothing
    // changed and idles b.
    head->tick();
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(a->draws, 0);
    EXPECT_EQ(a->idles, 1);
    EXPECT_EQ(screen.presents, presents + 1);
    head->tick();
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(b->idles, 1);

    // requestRefresh makes the next tick draw every control, changed or not.
    head->requestRefresh();
    head->tick();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 2);
}

TEST_F(Registry, APartTabSelectsItsPartThroughTheSystemCommand) {
    // Part tabs sit at x 880, 48 pixels apart from y 114, so 114 + 48 * 3 + 5 = 263 lands in part
    // 3's tab.
    head->mouseDown(1, 880, 114 + 48 * 3 + 5);
    EXPECT_EQ(head->selectedPart(), 3);
    head->mouseDown(1, 880, 114 + 48 * 3 + 20);  // the same part again: nothing
    head->mouseDown(1, 880, 114);
    EXPECT_EQ(head->selectedPart(), 0);
    // Each new selection writes one value of 1.0 into space 9; pressing the already selected part
    // writes nothing, which leaves two entries.
    EXPECT_EQ(values.sets, (std::vector<std::string>{"9/13=" + std::to_string(1.0f), "9/10=" + std::to_string(1.0f)}));
}

TEST_F(Registry, ThePageTabsStepThroughTheSubPagesOfTheirMainPage) {
    auto tab = [&](int t) {
        // Page tabs sit at x 18, 75 pixels apart from y 116. The +30 aims inside tab t, for
        // example y 221 for tab 1.
        head->mouseDown(1, 18, 116 + 75 * t + 30);
        head->mouseUp(0, 18, 116 + 75 * t + 30);
        return head->currentPage();
    };
    // Each press of a tab, from page 0; a tab pressed again walks its
    // sub-pages and comes back to its main page.
    const struct {
        int tab;
        std::vector<int> pages;
    } walks[] = {
        {0, {0, 0}},
        {1, {1, 20, 21, 1, 20}},
        {2, {2, 10, 2, 10}},
        {3, {3, 3}},
        {4, {4, 4}},
    };
    // tab(0) first returns to page 0, so every walk starts from the same state.
    for (const auto& w : walks) {
        tab(0);
        std::vector<int> seen;
        for (size_t i = 0; i < w.pages.size(); ++i) seen.push_back(tab(w.tab));
        EXPECT_EQ(seen, w.pages) << "tab " << w.tab;
    }
    // From a sub-page another tab goes to its own main page at once.
    tab(2), tab(2);
    ASSERT_EQ(head->currentPage(), 10);
    EXPECT_EQ(tab(1), 1);
    // From page 1 a second press of tab 1 gives its sub-page 20, the starting point for the next
    // cross-tab check.
    tab(1);
    ASSERT_EQ(head->currentPage(), 20);
    EXPECT_EQ(tab(2), 2);
    EXPECT_EQ(tab(0), 0);
    // None of the page changes wrote a value through the values interface.
    EXPECT_TRUE(values.sets.empty()) << "a page is the editor's own";
}

}  // namespace
