// The spin field: one step per pixel, a step's fraction per pixel with
// Shift, sent as reached; a tempo field redraws when the tempo changes.
#include <gtest/gtest.h>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_spin_field.h"
#include "tests/gui/control_fixture.h"

namespace {

// Tempo values are sent as steps / 260.
constexpr int kTempo = 13;  // 260 steps

TEST(SpinField, DragsMoveWholeOrFractionalSteps) {
    struct Case {
        int pixels;
        bool shift;
        float steps;  // reached from 80
    } cases[] = {{5, false, 85}, {-5, false, 75}, {13, true, 80 + 13.0f / 260}, {1000, false, 260}, {-1000, false, 0}};
    for (const Case& c : cases) {
        ControlBench b;
        b.values.put(kTempo, 0, 80.0f / 260);
        CUISpinField* f = b.add(new CUISpinField(10, 10, kTempo, 0, 0));
        f->mouseDown(1, 20, 300);
        // Moving the pointer up by pixels raises the value. Flag 5 adds Shift to button 1.
        f->drag(c.shift ? 5 : 1, 20, 300 - c.pixels);
        ASSERT_EQ(b.values.sets.size(), 1u);
        EXPECT_EQ(b.values.sets[0].space, kTempo);
        EXPECT_NEAR(b.values.sets[0].value * 260, c.steps, 1e-3) << c.pixels;
    }
}

TEST(SpinField, TakesItsGroundsSizeAndDrawsInside) {
    ControlBench b;
    b.values.texts[{kTempo, 0}] = "120.00 bpm and a long tail";
    CUISpinField* f = b.add(new CUISpinField(40, 30, kTempo, 0, 0));
    CGLBitmapCache skin;
    // The field takes the size of the unfocused ground image.
    EXPECT_EQ(f->rect.right - f->rect.left, skin.spinField(false).width());
    EXPECT_EQ(f->rect.bottom - f->rect.top, skin.spinField(false).height());
    for (bool focused : {false, true}) {
        f->focused = focused;
        const auto before = b.canvas.snapshot();
        f->draw(b.canvas.dc);
        // The over-long text must be cut at the field's edge in both focus states.
        for (auto [x, y] : b.canvas.changed(before)) ASSERT_TRUE(f->rect.contains(x, y)) << x << "," << y;
    }
}

TEST(SpinField, ATempoFieldFollowsTheTempo) {
    for (int space : {kTempo, 38}) {
        ControlBench b;
        // Space 38 is a non-tempo field used for contrast.
        b.values.put(space, 0, 0.25f);
        CUISpinField* f = b.add(new CUISpinField(10, 10, space, 0, 0));
        f->draw(b.canvas.dc);
        const size_t presented = b.presents();
        f->idle();
        EXPECT_EQ(b.presents(), presented);  // unchanged: no redraw
        // 0.0014 is about 0.36 of a tempo step, yet the tempo field still redraws once. The next
        // idle without a change draws nothing.
        b.values.put(space, 0, 0.2514f);
        f->idle();
        EXPECT_EQ(b.presents(), presented + (space == kTempo ? 1 : 0)) << space;
        f->idle();
        EXPECT_EQ(b.presents(), presented + (space == kTempo ? 1 : 0)) << space;
    }
}

}  // namespace
