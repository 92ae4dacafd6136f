// The value-editing base as the knobs use it: steps from the value's
// properties, vertical drags (one unit of 127 per pixel, finer with Shift),
// the editing keys, and what each of them sets.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/ui_knobs.h"
#include "gui/wnd_routing.h"
#include "params/descriptors.h"
#include "tests/gui/control_fixture.h"

namespace {

// Voice entries of the parameter table: Bright (127 steps, default 89),
// Bend (48 steps), Semitone (96 steps, bipolar, default 0.5).
constexpr int kBright = 1, kBend = 28, kSemitone = 30;

// knob() stores a normalised value first, then adds a knob bound to it at (100, 100), so the value
// exists when the knob is built. lastSet() gives -1 when nothing was sent.
struct Continuous : ::testing::Test {
    ControlBench bench;
    CUIKnob* knob(int index, float v, int space = 0) {
        bench.values.put(space, index, v);
        return bench.add(new CUIKnob(100, 100, space, index, 0));
    }
    float lastSet() const { return bench.values.sets.empty() ? -1.0f : bench.values.sets.back().value; }
};

TEST_F(Continuous, StepsComeFromTheValuesProperties) {
    struct Case {
        int space, index, steps;
        bool bipolar;
        int defaultStep;
    } cases[] = {{0, kBright, 127, false, 89}, {0, kSemitone, 96, true, 48}, {0, kBend, 48, false, 0},
                 {0, kSemitone + 3 * 1024, 96, true, 48},  // another part's entry
                 {13, 0, 260, false, 80}, {3, 1, 120, false, 60}, {38, 0, 99, false, 0}, {77, 5, 1, false, 0}};
    // value is expected to hold the default step even though 0 was stored; e.g. Semitone's default
    // 0.5 of 96 steps gives 48.
    for (const Case& c : cases) {
        CUIKnob* k = knob(c.index, 0, c.space);
        EXPECT_EQ(k->stepCount(), c.steps) << c.space << "/" << c.index;
        EXPECT_EQ(k->value, c.defaultStep) << c.space << "/" << c.index;
        EXPECT_EQ(CUIContinous::describe(c.space, c.index).bipolar, c.bipolar) << c.space << "/" << c.index;
    }
}

TEST_F(Continuous, DragsMoveOneUnitOf127PerPixelWhateverTheStepCount) {
    struct Case {
        int index;
        int pixels;
        bool shift;
        int step;
    } cases[] = {
        {kBright, 1, false, 1},   {kBright, 40, false, 40}, {kBend, 2, false, 0},  // 2.65 pixels a step
        {kBend, 3, false, 1},     {kBend, 127, false, 48},  {kBright, 16, true, 0},  // 16.3 pixels a unit
        {kBright, 17, true, 1},   {kBright, 500, false, 127}, {kBright, -30, false, 0},
    };
    for (const Case& c : cases) {
        ControlBench fresh;
        fresh.values.put(0, c.index, 0);
        CUIKnob* k = fresh.add(new CUIKnob(100, 100, 0, c.index, 0));
        // The press at y 300 is the drag's origin; moving up lowers y.
        k->mouseDown(1, 110, 300);
        // In single pixels: each move starts where the last one ended.
        const int dir = c.pixels < 0 ? -1 : 1;
        for (int p = 1; p <= c.pixels * dir; ++p) k->drag(c.shift ? 5 : 1, 110, 300 - p * dir);
        ASSERT_FALSE(fresh.values.sets.empty());
        const ValueStore::Set& s = fresh.values.sets.back();
        EXPECT_EQ(s.space, 0);
        EXPECT_EQ(s.index, c.index);
        // Expected as step over step count. E.g. 40 pixels on Bright sends 40/127, 127 pixels on
        // Bend sends 48/48, 500 pixels on Bright is held at 127/127, and -30 from 0 stays at 0.
        EXPECT_FLOAT_EQ(s.value, float(c.step) / float(k->stepCount())) << c.index << " " << c.pixels;
    }
}

TEST_F(Continuous, ADragPastTheEndTurnsBackAtOnce) {
    CUIKnob* k = knob(kBright, 0.5f);
    k->mouseDown(1, 0, 300);
    // 0.5 of 127 steps puts the press at position 63.5.
    EXPECT_FLOAT_EQ(k->position(), 63.5f);
    k->drag(1, 0, 100);  // 200 pixels up: held at the top
    EXPECT_FLOAT_EQ(lastSet(), 1.0f);
    k->drag(1, 0, 110);
    // 63.5 plus 200 is held at 127; ten pixels back down gives 117, so the overshoot past the top
    // was dropped.
    EXPECT_FLOAT_EQ(lastSet(), 117.0f / 127);
}

TEST_F(Continuous, KeysStepPageAndJumpWithinTheRange) {
    struct Case {
        int index;
        float from;  // normalised
        int key;
        int step;  // -1: not handled, nothing set
    } cases[] = {
        {kSemitone, 30.0f / 96, CUIContinous::kUp, 31},      {kSemitone, 30.0f / 96, CUIContinous::kDown, 29},
        {kSemitone, 30.0f / 96, CUIContinous::kPageUp, 42},  // 96 x 0.1251: an octave
        {kSemitone, 30.0f / 96, CUIContinous::kPageDown, 18}, {kSemitone, 30.0f / 96, CUIContinous::kEnd, 96},
        {kSemitone, 30.0f / 96, CUIContinous::kHome, 0},     {kSemitone, 30.0f / 96, CUIContinous::kDelete, 48},
        {kSemitone, 1.0f, CUIContinous::kUp, 96},            {kSemitone, 0.0f, CUIContinous::kDown, 0},
        {kSemitone, 90.0f / 96, CUIContinous::kPageUp, 90},  // a page beyond the end is not taken
        {kBright, 10.0f / 127, CUIContinous::kPageUp, 22},   {kBright, 0.2f, CUIContinous::kDelete, 89},
        {kBright, 29.6f / 127, CUIContinous::kUp, 31},       // read back rounded
        {kBright, 0.5f, 'A', -1},                            {kBright, 0.5f, 0x25, -1},
    };
    for (const Case& c : cases) {
        ControlBench fresh;
        fresh.values.put(0, c.index, c.from);
        CUIKnob* k = fresh.add(new CUIKnob(100, 100, 0, c.index, 0));
        const size_t presented = fresh.presents();
        // key() reports whether it handled the key; the table marks unhandled keys with step -1.
        EXPECT_EQ(k->key(c.key, 0, 0), c.step >= 0) << c.index << " key " << c.key;
        if (c.step < 0) {
            EXPECT_TRUE(fresh.values.sets.empty());
            continue;
        }
        // Exactly one set per handled key, even when the step does not move, as when Up at the top
        // resends 96 or PageUp from 90 resends 90.
        ASSERT_EQ(fresh.values.sets.size(), 1u);
        EXPECT_FLOAT_EQ(fresh.values.sets[0].value, float(c.step) / float(k->stepCount())) << c.index << " key " << c.key;
        // presents() counts shown frames, so a rise means the knob was drawn again.
        EXPECT_GT(fresh.presents(), presented);  // redrawn
    }
}

TEST_F(Continuous, TempoAndShufflePageByTenSteps) {
    for (int space : {13, 38}) {
        CUIKnob* k = knob(0, 40.0f / float(CUIContinous::describe(space, 0).maximum), space);
        // Starts at step 40 in the tempo and shuffle spaces, and one PageUp is expected to give
        // 50, ten steps on.
        EXPECT_EQ(k->pageSteps(), 10);
        k->key(CUIContinous::kPageUp, 0, 0);
        EXPECT_FLOAT_EQ(lastSet(), 50.0f / float(k->stepCount()));
    }
}

TEST_F(Continuous, APressOnAHiddenControlIsIgnoredAndTheOffsetMovesTheBinding) {
    CUIKnob* hidden = knob(kBright, 0.5f);
    hidden->page = 3;  // the registry shows page 0
    hidden->mouseDown(1, 0, 0);
    // A press on a control outside the shown page starts no animation and leaves position at 0.
    EXPECT_EQ(hidden->animationCounter(), 0);
    EXPECT_FLOAT_EQ(hidden->position(), 0);

    CUIKnob* k = knob(kBright, 0.5f);
    // The value at kBright + 2 is 1.0, so with offset 2 the press reads position 127 and the drag
    // sends to the offset index.
    bench.values.put(0, kBright + 2, 1.0f);
    k->indexOffset = 2;
    EXPECT_TRUE(k->isBoundTo(0, kBright + 2));
    EXPECT_FALSE(k->isBoundTo(0, kBright));
    k->mouseDown(1, 0, 100);
    EXPECT_EQ(k->animationCounter(), CUIContinous::kAnimationTicks);
    EXPECT_FLOAT_EQ(k->position(), 127);
    k->drag(1, 0, 110);
    EXPECT_EQ(bench.values.sets.back().index, kBright + 2);
}

TEST_F(Continuous, TheWheelTurnsAKnobOnlyWithTheMiddleButtonHeld) {
    CUIKnob* k = knob(kBright, 10.0f / 127);
    const int x = k->rect.left + 5, y = k->rect.top + 5;
    bench.head.mouseMove(0, x, y);  // hovering gives it the wheel
    ASSERT_TRUE(k->isFocused());
    // A plain wheel is the knob's, and changes nothing.
    wnd::wheel(&bench.head, 120, x, y, 0);
    wnd::wheel(&bench.head, -120, x, y, 0);
    EXPECT_TRUE(bench.values.sets.empty());
    // With the middle button held it is the arrow keys: a step each way.
    wnd::wheel(&bench.head, 120, x, y, ui::kMiddleButton);
    // One notch of 120 moves one step: from 10/127 to 11/127, and -120 returns to 10/127, two sets
    // in all.
    EXPECT_FLOAT_EQ(lastSet(), 11.0f / 127);
    wnd::wheel(&bench.head, -120, x, y, ui::kMiddleButton);
    EXPECT_FLOAT_EQ(lastSet(), 10.0f / 127);
    EXPECT_EQ(bench.values.sets.size(), 2u);
}

TEST_F(Continuous, ValuesThatAreNoNumberOrOutOfRangeAreHeldToIt) {
    struct Case {
        float v;
        float position;  // at a press
        int up;          // the step Up sends
    } cases[] = {{NAN, 0, 1}, {1e30f, 127, 127}, {-1e30f, 0, 1}, {2, 127, 127}, {-0.5f, 0, 1}};
    for (const Case& c : cases) {
        ControlBench fresh;
        fresh.values.put(0, kBright, c.v);
        CUIKnob* k = fresh.add(new CUIKnob(100, 100, 0, kBright, 0));
        // None of the stored values is a number within 0..1, and shownStep() is -1 for each.
        EXPECT_EQ(k->shownStep(), -1) << c.v;
        k->mouseDown(1, 0, 0);
        EXPECT_FLOAT_EQ(k->position(), c.position) << c.v;
        // The bad value is stored again before Up. Up then starts from the held step: NaN and low
        // values send 1/127, high ones 127/127.
        fresh.values.put(0, kBright, c.v);
        k->key(CUIContinous::kUp, 0, 0);
        ASSERT_FALSE(fresh.values.sets.empty());
        EXPECT_FLOAT_EQ(fresh.values.sets.back().value, float(c.up) / 127) << c.v;
    }
}

}  // namespace
