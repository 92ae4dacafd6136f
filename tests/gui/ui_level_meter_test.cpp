// The level meter: the frame a value shows, the frame drawn, and redrawing
// only when the frame changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_level_meter.h"
#include "tests/gui/control_fixture.h"

namespace {

TEST(LevelMeter, ValuesRoundToOneOf24Frames) {
    struct Case {
        float v;
        int step;
    } cases[] = {{0, 0}, {0.02f, 0}, {0.03f, 1}, {0.5f, 12}, {0.98f, 23}, {1, 23}, {7, 23}, {-1, 0}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_EQ(CUILMeter::stepOf(c.v), c.step) << c.v;
}

TEST(LevelMeter, DrawsTheFrameOfItsValue) {
    CGLBitmapCache skin;
    // The strip holds the 24 frames side by side, each 11 pixels wide and 49 high.
    const CGLBitmap& strip = skin.levelMeter();
    for (float v : {0.0f, 0.5f, 1.0f}) {
        ControlBench b;
        b.values.put(9, 32, v);
        CUILMeter* m = b.add(new CUILMeter(200, 100, 9, 32, 0));
        EXPECT_EQ(m->rect.right - m->rect.left, 11);
        EXPECT_EQ(m->rect.bottom - m->rect.top, 49);
        const auto before = b.canvas.snapshot();
        m->draw(b.canvas.dc);
        const int frame = CUILMeter::stepOf(v);
        EXPECT_EQ(m->shownStep(), frame);
        // Each frame's pixels are compared with column frame * 11 of the strip, 3 bytes per pixel.
        for (int y = 0; y < 49; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(std::memcmp(b.canvas.dc.backBuffer().pixel(200 + x, 100 + y), strip.pixel(frame * 11 + x, y), 3), 0)
                    << v << " at " << x << "," << y;
        // Every changed pixel must lie inside the meter's own rectangle.
        for (auto [x, y] : b.canvas.changed(before)) ASSERT_TRUE(m->rect.contains(x, y));
    }
}

// idle presents only when stepOf of the current value differs from the shown frame. For example,
// 0.51 stays on frame 12, 0.53 moves off it, and 0.01 stays on 0.0's frame.
TEST(LevelMeter, RedrawsOnlyWhenItsFrameChanges) {
    ControlBench b;
    b.values.put(9, 80, 0.5f);
    CUILMeter* m = b.add(new CUILMeter(200, 100, 9, 80, 0));
    // The first idle shows the initial value, so later present counts are measured from that
    // showing.
    m->idle();  // first showing
    const size_t shown = b.presents();
    EXPECT_EQ(m->shownStep(), 12);
    struct Step {
        float v;
        bool redraw;
    } steps[] = {{0.5f, false}, {0.51f, false}, {0.53f, true}, {0.53f, false}, {0.0f, true}, {0.01f, false}, {1.0f, true}};
    size_t expected = shown;
    for (const Step& s : steps) {
        b.values.put(9, 80, s.v);
        m->idle();
        expected += s.redraw;
        EXPECT_EQ(b.presents(), expected) << s.v;
        EXPECT_EQ(m->shownStep(), CUILMeter::stepOf(s.v));
    }
}

}  // namespace
