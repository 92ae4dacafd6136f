// The transport bar: what each button sends on its press and release, what
// it shows lit, that winding always stops at the release, that changes made
// elsewhere show within one tick, and the pictures it draws.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_transport.h"
#include "tests/gui/control_fixture.h"

namespace {

using T = CUITransport;

// Answers like the editor's transport values: stop and play change the
// sequencer's state, which the stop (32) and play (33) values read back;
// play does nothing while the host drives the transport.
struct SequencerValues : ValueStore {
    bool playing = false;
    void setValue(int s, int i, float v) override {
        ValueStore::setValue(s, i, v);
        if (s == T::kStopSpace) playing = false;
        if (s == T::kPlaySpace && ValueStore::value(T::kModeSpace, 0) == 0) playing = true;
    }
    float value(int s, int i) override {
        if (s == T::kStopSpace) return playing ? 0.0f : 1.0f;
        if (s == T::kPlaySpace) return playing ? 1.0f : 0.0f;
        return ValueStore::value(s, i);
    }
};

struct TransportBench {
    Canvas canvas{900, 600};
    SequencerValues sequencer;
    CUIHead head{&canvas.dc, &sequencer};
    CUITransport* bar = new CUITransport(kLeft, kTop);
    static constexpr int kLeft = 40, kTop = 575;
    TransportBench() {
        sequencer.put(T::kLoopSpace, 0, 1.0f);
        bar->page = -1;
        head.add(bar);
    }
    size_t presents() const { return canvas.target.presents.size(); }
    static int centre(int button) { return kLeft + button * T::kButtonWidth + T::kButtonWidth / 2; }
    std::vector<bool> shown() const {
        std::vector<bool> lit;
        for (int b = 0; b < T::kButtons; ++b) lit.push_back(bar->lit(b));
        return lit;
    }
};

TEST(Transport, EachButtonSendsItsCommandAndEveryReleaseStopsWinding) {
    const Sets stopWinding = {set(34, 0, 0), set(35, 0, 0)};
    const struct Case {
        int button;
        Sets press;
        std::vector<bool> litWhileHeld, litAfter;  // positions 0..6
    } cases[] = {
        {0, {set(36, 0, 0)}, {1, 0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 1, 1, 0}},
        {1, {set(35, 0, 1)}, {0, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 1, 1, 0}},
        {2, {set(34, 0, 1)}, {0, 0, 1, 0, 1, 1, 0}, {0, 0, 0, 0, 1, 1, 0}},
        {3, {set(37, 0, 0)}, {0, 0, 0, 1, 1, 1, 0}, {0, 0, 0, 0, 1, 1, 0}},
        {4, {set(29, 0, 0)}, {0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 1, 0}},
        {5, {set(32, 0, 0)}, {0, 0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 1, 1, 0}},
        {6, {set(33, 0, 0)}, {0, 0, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        TransportBench b;
        b.head.mouseDown(1, b.centre(c.button), b.kTop + 10);
        EXPECT_EQ(b.sequencer.sets, c.press) << c.button;
        EXPECT_EQ(b.shown(), c.litWhileHeld) << c.button;
        b.sequencer.sets.clear();
        b.head.mouseUp(0, b.centre(c.button), b.kTop + 10);
        EXPECT_EQ(b.sequencer.sets, stopWinding) << c.button;
        EXPECT_EQ(b.shown(), c.litAfter) << c.button;
    }
}

TEST(Transport, LoopTogglesTheStateItReadsAtThePress) {
    TransportBench b;
    for (float before : {1.0f, 0.0f, 0.0f}) {
        b.sequencer.put(T::kLoopSpace, 0, before);  // also changed elsewhere between presses
        b.sequencer.sets.clear();
        b.head.mouseDown(1, b.centre(T::kLoop), b.kTop + 5);
        b.head.mouseUp(0, b.centre(T::kLoop), b.kTop + 5);
        ASSERT_FALSE(b.sequencer.sets.empty());
        EXPECT_EQ(b.sequencer.sets[0], set(29, 0, before ? 0.0f : 1.0f));
        EXPECT_EQ(b.bar->lit(T::kLoop), before == 0);
    }
}

TEST(Transport, WindingLastsUntilTheReleaseWhereverItIs) {
    TransportBench b;
    b.head.mouseDown(1, b.centre(T::kForward), b.kTop + 10);
    // The pointer leaves the bar and the window's controls while held.
    b.head.mouseMove(1, 880, 20);
    b.head.mouseMove(1, 5, 300);
    EXPECT_EQ(b.sequencer.sets, Sets{set(34, 0, 1)});
    EXPECT_TRUE(b.bar->lit(T::kForward));
    b.head.mouseUp(0, 5, 300);
    EXPECT_EQ(b.sequencer.sets, (Sets{set(34, 0, 1), set(34, 0, 0), set(35, 0, 0)}));
    EXPECT_FALSE(b.bar->lit(T::kForward));

    // A press beside the seven buttons sends nothing, its release still
    // stops winding.
    b.sequencer.sets.clear();
    b.bar->mouseDown(1, b.kLeft + T::kButtons * T::kButtonWidth, b.kTop + 10);
    EXPECT_TRUE(b.sequencer.sets.empty());
    b.bar->mouseUp(0, b.kLeft + T::kButtons * T::kButtonWidth, b.kTop + 10);
    EXPECT_EQ(b.sequencer.sets, (Sets{set(34, 0, 0), set(35, 0, 0)}));
}

TEST(Transport, ChangesMadeElsewhereShowWithinOneTick) {
    for (bool host : {true, false}) {
        TransportBench b;
        b.sequencer.put(T::kModeSpace, 0, host ? 1.0f : 0.0f);
        b.bar->idle();
        const size_t settled = b.presents();
        b.bar->idle();
        EXPECT_EQ(b.presents(), settled) << host;  // nothing changed: no drawing

        b.sequencer.put(T::kLoopSpace, 0, 0);
        b.bar->idle();
        EXPECT_FALSE(b.bar->lit(T::kLoop)) << host;
        EXPECT_EQ(b.presents(), settled + 1) << host;

        // The host (or the song's end) starts and stops the sequencer; with
        // the host driving, stop and play show unlit.
        b.sequencer.playing = true;
        b.bar->idle();
        EXPECT_EQ(b.presents(), settled + 2) << host;
        EXPECT_EQ(b.bar->lit(T::kPlay), !host) << host;
        EXPECT_FALSE(b.bar->lit(T::kStop)) << host;
        b.bar->idle();
        EXPECT_EQ(b.presents(), settled + 2) << host;
        b.sequencer.playing = false;
        b.bar->idle();
        EXPECT_EQ(b.bar->lit(T::kStop), !host) << host;
        EXPECT_FALSE(b.bar->lit(T::kPlay)) << host;
    }
}

TEST(Transport, DrawsEachButtonIdleOrLitFromItsStrip) {
    TransportBench b;
    b.sequencer.playing = true;
    b.sequencer.put(T::kLoopSpace, 0, 0);
    b.head.mouseDown(1, b.centre(T::kBack), b.kTop + 10);
    const auto before = b.canvas.snapshot();
    b.bar->draw(b.canvas.dc);
    for (auto [x, y] : b.canvas.changed(before)) ASSERT_TRUE(b.bar->rect.contains(x, y)) << x << "," << y;
    CGLBitmapCache skin;
    const CGLBitmap& strip = skin.transport();
    ASSERT_EQ(strip.width(), 2 * T::kWidth);
    const std::vector<bool> lit = {0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(b.shown(), lit);
    for (int button = 0; button < T::kButtons; ++button)
        for (int y = 0; y < T::kHeight; ++y)
            for (int x = button * T::kButtonWidth; x < (button + 1) * T::kButtonWidth; ++x) {
                const int sx = x + (lit[size_t(button)] ? T::kWidth : 0);
                ASSERT_EQ(std::memcmp(b.canvas.dc.backBuffer().pixel(b.kLeft + x, b.kTop + y), strip.pixel(sx, y), 3), 0)
                    << button << " at " << x << "," << y;
            }
    // Idle and lit pictures differ on every button.
    for (int button = 0; button < T::kButtons; ++button) {
        int differ = 0;
        for (int y = 0; y < T::kHeight; ++y)
            for (int x = button * T::kButtonWidth; x < (button + 1) * T::kButtonWidth; ++x)
                differ += std::memcmp(strip.pixel(x, y), strip.pixel(x + T::kWidth, y), 3) != 0;
        EXPECT_GT(differ, 100) << button;
    }
}

}  // namespace
