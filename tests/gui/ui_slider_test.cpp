// The slider: dragging its handle, paging towards a press beside it, Ctrl
// presses; the modulation wheel's spring back when it is the pitch wheel.
#include <gtest/gtest.h>

#include "gui/ui_slider.h"
#include "tests/gui/control_fixture.h"

namespace {

constexpr int kBright = 1;  // 127 steps, page 12

// slider() stores the value before it adds a slider at (100, 50).
struct Sliders : ::testing::Test {
    ControlBench bench;
    CUISlider* slider(float v) {
        bench.values.put(0, kBright, v);
        return bench.add(new CUISlider(100, 50, 0, kBright, 0));
    }
    // Gives -1 when nothing was sent, so a test can tell that from a sent 0.
    float lastSet() const { return bench.values.sets.empty() ? -1.0f : bench.values.sets.back().value; }
};

// The handle centre is 50 + 8 + (127 - steps). Value 0 gives 185, 1.0 gives 58, and 64/127 gives
// 121.
TEST_F(Sliders, TheHandleRidesA128PixelTrack) {
    struct Case {
        float v;
        int centre;
    } cases[] = {{0, 50 + 8 + 127}, {1, 50 + 8}, {64.0f / 127, 50 + 8 + 63}};
    for (const Case& c : cases) EXPECT_EQ(slider(c.v)->handleCentre(), c.centre) << c.v;
}

TEST_F(Sliders, PressingTheHandleDragsIt) {
    CUISlider* s = slider(0);
    // y 185 is the handle's centre at value 0. Dragging up 10 pixels sends 10/127.
    s->mouseDown(1, 120, 185);
    EXPECT_EQ(s->holding(), CUISlider::Held::kHandle);
    s->drag(1, 120, 175);
    EXPECT_FLOAT_EQ(lastSet(), 10.0f / 127);
    s->mouseUp(1, 120, 175);
    EXPECT_EQ(s->holding(), CUISlider::Held::kNone);
    // Once released, the slider holds nothing and a drag sends nothing.
    s->drag(1, 120, 100);  // after the release nothing moves
    EXPECT_FLOAT_EQ(lastSet(), 10.0f / 127);
}

TEST_F(Sliders, PressingBesideTheHandlePagesTowardsThePointer) {
    CUISlider* s = slider(0);
    // The press itself sends nothing. Each later drag tick pages 12 steps towards the pointer.
    s->mouseDown(1, 120, 70);  // far above the handle at 185
    EXPECT_EQ(s->holding(), CUISlider::Held::kPaging);
    EXPECT_TRUE(bench.values.sets.empty());
    std::vector<float> seen;
    for (int i = 0; i < 15; ++i) {
        s->drag(1, 120, 70);
        seen.push_back(lastSet() * 127);
    }
    // A page of 12 at a time until the handle is within a page of 70.
    EXPECT_FLOAT_EQ(seen[0], 12);
    EXPECT_FLOAT_EQ(seen[1], 24);
    // Nine pages reach 108, whose centre is 58 + 19 = 77. That is within a page of 70, so the last
    // six ticks stay there.
    EXPECT_FLOAT_EQ(seen.back(), 108);  // centre 77: 70 lies within a page
    EXPECT_NEAR(float(s->handleCentre()), 70, 12);
    // And back down.
    s->drag(1, 120, 190);
    EXPECT_FLOAT_EQ(lastSet() * 127, 96);
}

TEST_F(Sliders, AControlPressMovesNothing) {
    CUISlider* s = slider(0.5f);
    // Flag 8 is part of the buttons word. With it set, neither press nor drag sends.
    s->mouseDown(1 | 8, 120, 122);
    s->drag(1 | 8, 120, 60);
    EXPECT_TRUE(bench.values.sets.empty());
}

TEST_F(Sliders, OnlyThePitchWheelSpringsBack) {
    // Wheels 24 and 25 are both 12 by 50, and one drag sends once. Only 24 sends a second value,
    // 0.5, on release.
    for (int index : {24, 25}) {
        ControlBench b;
        b.values.put(0, index, 0.2f);
        CUIMWheel* w = b.add(new CUIMWheel(10, 10, 0, index, 0));
        EXPECT_EQ(w->rect.right - w->rect.left, 12);
        EXPECT_EQ(w->rect.bottom - w->rect.top, 50);
        w->mouseDown(1, 15, 30);
        w->drag(1, 15, 20);
        ASSERT_EQ(b.values.sets.size(), 1u);
        w->mouseUp(1, 15, 20);
        if (index == 24) {
            ASSERT_EQ(b.values.sets.size(), 2u);
            EXPECT_EQ(b.values.sets[1].index, 24);
            EXPECT_FLOAT_EQ(b.values.sets[1].value, 0.5f);
        } else {
            EXPECT_EQ(b.values.sets.size(), 1u);
        }
    }
}

TEST_F(Sliders, BothDrawInsideTheirRectangle) {
    for (float v : {0.0f, 0.5f, 1.0f}) {
        ControlBench b;
        b.values.put(0, kBright, v);
        b.values.put(0, 24, v);
        CUIObject* controls[] = {b.add(new CUISlider(100, 50, 0, kBright, 0)), b.add(new CUIMWheel(300, 50, 0, 24, 0))};
        for (CUIObject* c : controls) {
            const auto before = b.canvas.snapshot();
            // draw returns a rectangle whose left and bottom match the control's, and every pixel
            // it changes lies inside.
            const CUIRectangle r = c->draw(b.canvas.dc);
            EXPECT_EQ(r.left, c->rect.left);
            EXPECT_EQ(r.bottom, c->rect.bottom);
            const auto changed = b.canvas.changed(before);
            EXPECT_FALSE(changed.empty());
            for (auto [x, y] : changed) ASSERT_TRUE(c->rect.contains(x, y)) << c->typeCode() << " at " << x << "," << y;
        }
        // The wheel shows the value's frame of its strip.
        EXPECT_EQ(static_cast<CUIMWheel*>(controls[1])->shownFrame(), int(v * 127));
    }
}

}  // namespace
