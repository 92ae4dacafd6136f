// The knobs' drawing: the film strip frame of a step, the value arc from
// the rest value, the label, the click animation and its setting, and that
// all of it stays inside the rectangle a knob reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "files/global_data.h"
#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/skin_ids.h"
#include "gui/ui_knobs.h"
#include "tests/gui/control_fixture.h"

namespace {

constexpr int kBright = 1, kBend = 28, kSemitone = 30;
constexpr float kPi = 3.14159265f;

// Restores a global setting when the test ends.
struct SettingGuard {
    bool animation = globalData().knobAnimation, label = globalData().parameterLabel;
    ~SettingGuard() {
        globalData().knobAnimation = animation;
        globalData().parameterLabel = label;
    }
};

struct Knobs : ::testing::Test {
    ControlBench bench;
    SettingGuard settings;
    // A knob drawn over black: as a dialog member it leaves the ground alone.
    template <class Knob>
    Knob* overBlack(int index, float v, int x = 100, int y = 100) {
        bench.values.put(0, index, v);
        Knob* k = bench.add(new Knob(x, y, 0, index, 0));
        k->dialog = 1;
        return k;
    }
    // Pixels whose distance from (cx, cy) lies within [r0, r1] and above
    // row `below`, that pass the test.
    int count(float cx, float cy, float r0, float r1, int below, const std::function<bool(const std::vector<int>&)>& test) {
        int n = 0;
        for (int y = int(cy - r1) - 1; y <= int(cy + r1) + 1 && y < below; ++y)
            for (int x = int(cx - r1) - 1; x <= int(cx + r1) + 1; ++x) {
                const float d = std::hypot(float(x) - cx, float(y) - cy);
                if (d >= r0 && d <= r1 && test(bench.canvas.at(x, y))) ++n;
            }
        return n;
    }
};

bool bluish(const std::vector<int>& p) { return p[2] > 120 && p[2] > p[0] + 12; }
bool bright(const std::vector<int>& p) { return p[0] > 100; }
bool white(const std::vector<int>& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

TEST_F(Knobs, FramesSpreadTheStepsOver128) {
    struct Case {
        int index, step, frame;
    } cases[] = {{kBright, 0, 0}, {kBright, 64, 64}, {kBright, 127, 127}, {kBend, 24, 63}, {kBend, 48, 127},
                 {kSemitone, 1, 1}, {kSemitone, 95, 125}};
    for (const Case& c : cases) {
        CUIKnob* k = overBlack<CUIKnob>(c.index, 0);
        EXPECT_EQ(k->frameOf(c.step), c.frame) << c.index << " step " << c.step;
    }
}

TEST_F(Knobs, TheImageIsTheStepsFrameOfTheStripInWhite) {
    CUISKnob* k = overBlack<CUISKnob>(kBright, 64.0f / 127);
    k->draw(bench.canvas.dc);
    Canvas expected(900, 600);
    CGLBitmapCache skin;
    expected.dc.setPenColor(0xFFFFFF);
    expected.dc.maskedBlit(100, 100, 132, 132, skin.bitmap(skin::kKnobSmall), skin.bitmap(skin::kKnobSmallMask), 64 * 32, 0);
    int differing = 0, lit = 0;
    for (int y = 100; y < 132; ++y)
        for (int x = 100; x < 132; ++x) {
            differing += bench.canvas.at(x, y) != expected.at(x, y);
            lit += expected.at(x, y)[0] > 60;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 100);
}

TEST_F(Knobs, TheValueArcRunsFromTheRestValue) {
    // Large knob: centre (120.5, 122.5), arc radius 18, bluish white.
    struct Case {
        int index;
        float v;
        bool arc, upRight;  // any arc; dots at the right of the centre (angle 1.5 pi)
    } cases[] = {{kBright, 0, false, false},       {kBright, 64.0f / 127, true, false},
                 {kBright, 1, true, true},         {kSemitone, 0.5f, false, false},  // bipolar at its centre
                 {kSemitone, 90.0f / 96, true, true}, {kSemitone, 20.0f / 96, true, false}};
    for (const Case& c : cases) {
        bench.canvas.dc.backBuffer().create(900, 600, 24);  // black again
        bench.values.put(0, c.index, c.v);
        CUIKnob* k = bench.add(new CUIKnob(100, 100, 0, c.index, 0));
        k->dialog = 1;
        k->draw(bench.canvas.dc);
        const int arc = count(120.5f, 122.5f, 16.5f, 19.5f, 142, bluish);
        EXPECT_EQ(arc > 0, c.arc) << c.index << " at " << c.v << ": " << arc;
        // Straight down (angle 0) lies in the gap of the sweep.
        EXPECT_FALSE(bluish(bench.canvas.at(120, 140))) << c.index << " at " << c.v;
        EXPECT_EQ(bluish(bench.canvas.at(138, 122)) || bluish(bench.canvas.at(138, 123)), c.upRight)
            << c.index << " at " << c.v;
    }
}

TEST_F(Knobs, TheModulationKnobsArcIsGrey) {
    for (float v : {0.0f, 1.0f}) {
        bench.canvas.dc.backBuffer().create(900, 600, 24);
        CUIMKnob* k = overBlack<CUIMKnob>(kBright, v);
        k->draw(bench.canvas.dc);
        // Centre (110, 110), radius 10: the groove is dark, the arc light.
        EXPECT_EQ(count(110, 110, 9.4f, 10.6f, 121, bright) > 10, v > 0) << v;
    }
}

TEST_F(Knobs, TheLabelIsTheNameOrWhenFocusedTheValueText) {
    // Light yellow and grey, as the text blends them over black.
    auto on = [](const std::vector<int>& p) { return p[0] > 150 && p[0] == p[1] && p[2] < p[0] * 0.8; };
    auto off = [](const std::vector<int>& p) { return p[0] > 150 && p[0] == p[1] && p[1] == p[2]; };
    auto labelColours = [&](bool focused, const char* valueText) {
        bench.canvas.dc.backBuffer().create(900, 600, 24);
        bench.values.texts[{0, kBright}] = valueText;
        CUIKnob* k = overBlack<CUIKnob>(kBright, 0.5f);
        k->focused = focused;
        k->draw(bench.canvas.dc);
        int nOn = 0, nOff = 0;
        for (int y = 142; y < 160; ++y)
            for (int x = 90; x < 152; ++x) {
                nOn += on(bench.canvas.at(x, y));
                nOff += off(bench.canvas.at(x, y));
            }
        return std::pair<int, int>(nOn, nOff);
    };
    auto [onIdle, offIdle] = labelColours(false, "");
    EXPECT_EQ(onIdle, 0);
    EXPECT_GT(offIdle, 5);  // "Bright" in grey
    auto [onFocus, offFocus] = labelColours(true, "64");
    EXPECT_GT(onFocus, 3);
    EXPECT_EQ(offFocus, 0);
    EXPECT_EQ(labelColours(true, "").first, 0);  // the value's text, not the name
}

TEST_F(Knobs, ANameStartingWithALineFeedGoesAboveTheKnob) {
    // A layout label stands in for the parameter's name.
    for (bool focused : {false, true}) {
        bench.canvas.dc.backBuffer().create(900, 600, 24);
        CUIKnob* k = overBlack<CUIKnob>(kBright, 0);
        std::snprintf(k->label, sizeof k->label, "%s", "\nTop");
        k->focused = focused;
        const CUIRectangle r = k->draw(bench.canvas.dc);
        EXPECT_EQ(r.top, 92);
        int above = 0, below = 0, yellow = 0;
        for (int x = 90; x < 152; ++x) {
            for (int y = 92; y < 100; ++y) {
                above += bench.canvas.at(x, y)[0] > 120;
                yellow += bench.canvas.at(x, y)[2] < bench.canvas.at(x, y)[0] * 0.8;
            }
            for (int y = 142; y < 160; ++y) below += bench.canvas.at(x, y)[0] > 0;
        }
        EXPECT_GT(above, 5) << focused;
        EXPECT_EQ(yellow > 0, focused);  // light yellow when focused, grey otherwise
        EXPECT_EQ(below, 0) << focused;
    }
}

TEST_F(Knobs, DrawingStaysInsideTheReportedRectangle) {
    globalData().knobAnimation = true;
    globalData().parameterLabel = true;
    const char* longText = "a text far wider than any knob";
    for (int kind = 0; kind < 3; ++kind)
        for (bool focused : {false, true})
            for (float v : {0.0f, 0.5f, 1.0f}) {
                ControlBench b;
                b.canvas.dc.setClip(0, 0, 899, 599);
                b.values.put(0, kSemitone, v);
                b.values.texts[{0, kSemitone}] = longText;
                CUIKnobFamily* k = kind == 0   ? static_cast<CUIKnobFamily*>(new CUIKnob(300, 200, 0, kSemitone, 0))
                                   : kind == 1 ? static_cast<CUIKnobFamily*>(new CUISKnob(300, 200, 0, kSemitone, 0))
                                               : static_cast<CUIKnobFamily*>(new CUIMKnob(300, 200, 0, kSemitone, 0));
                b.add(k);
                k->mouseDown(1, 310, 210);  // the animation at its start
                k->focused = focused;
                b.canvas.dc.backBuffer().create(900, 600, 24);  // the press drew it already
                const auto before = b.canvas.snapshot();
                const CUIRectangle r = k->draw(b.canvas.dc);
                // The knob's rectangle widened by 4 (2 below) and its label.
                EXPECT_EQ(r.left, 296);
                EXPECT_EQ(r.top, 196);
                EXPECT_EQ(r.right, 300 + k->look().size + 4);
                EXPECT_GE(r.bottom, 200 + k->look().size + 2);
                EXPECT_LE(r.bottom, 200 + k->look().size + 20);
                const auto changed = b.canvas.changed(before);
                EXPECT_FALSE(changed.empty());
                for (auto [x, y] : changed)
                    ASSERT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                        << k->typeCode() << " drew at " << x << "," << y;
                const DCRect clip = b.canvas.dc.clip();
                EXPECT_EQ(clip.right, 899);  // the clip is put back
                EXPECT_EQ(clip.bottom, 599);
            }
}

TEST_F(Knobs, AValueOutsideTheRangeDrawsNothing) {
    for (float v : {1.5f, -0.5f}) {
        CUIKnob* k = overBlack<CUIKnob>(kBright, v);
        EXPECT_EQ(k->shownStep(), -1);
        const auto before = bench.canvas.snapshot();
        k->draw(bench.canvas.dc);
        EXPECT_TRUE(bench.canvas.changed(before).empty()) << v;
    }
}

TEST_F(Knobs, APressSpinsTwoArcsForEightTicksWhenTheSettingIsOn) {
    for (bool setting : {true, false}) {
        ControlBench b;
        globalData().knobAnimation = setting;
        b.values.put(0, kBright, 0);  // no value arc
        CUIKnob* k = b.add(new CUIKnob(100, 100, 0, kBright, 0));
        k->mouseDown(1, 110, 110);
        EXPECT_EQ(k->animationCounter(), 8);
        k->dialog = 1;  // over black from here on
        b.canvas.dc.backBuffer().create(900, 600, 24);
        k->draw(b.canvas.dc);
        int spin = 0;
        for (int y = 100; y < 142; ++y)  // above the label
            for (int x = 96; x < 146; ++x) {
                const float d = std::hypot(float(x) - 120.5f, float(y) - 122.5f);
                spin += d > 17.8f && d < 20.5f && white(b.canvas.at(x, y));
            }
        EXPECT_EQ(spin > 0, setting);

        const size_t presented = b.presents();
        k->dialog = 0;
        for (int tick = 1; tick <= 10; ++tick) {
            k->idle();
            EXPECT_EQ(k->animationCounter(), setting ? std::max(0, 8 - tick) : 0);
        }
        EXPECT_EQ(b.presents() - presented, setting ? 8u : 0u);
    }
}

TEST_F(Knobs, TheAnimationsArcsTurnInOppositeDirections) {
    globalData().knobAnimation = true;
    // Phase 4/8: both arcs at pi (straight up) and pi again: a single spot.
    // Phase 6/8: at 1.5 pi (right) and 0.5 pi (left).
    bench.values.put(0, kBright, 0);
    CUIKnob* k = bench.add(new CUIKnob(100, 100, 0, kBright, 0));
    k->mouseDown(1, 110, 110);
    k->idle();
    k->idle();  // counter 6
    k->dialog = 1;
    bench.canvas.dc.backBuffer().create(900, 600, 24);
    k->draw(bench.canvas.dc);
    auto whiteNear = [&](int cx, int cy) {
        int n = 0;
        for (int y = cy - 4; y <= cy + 4; ++y)
            for (int x = cx - 4; x <= cx + 4; ++x) n += white(bench.canvas.at(x, y));
        return n;
    };
    // Angle 1.5 pi + pi/16 from the centre (120.5, 122.5) at radius 19.
    const float a = 1.5f * kPi + kPi / 16, b = 0.5f * kPi + kPi / 16;
    EXPECT_GT(whiteNear(int(120.5f - 19 * std::sin(a)), int(122.5f + 19 * std::cos(a))), 0);
    EXPECT_GT(whiteNear(int(120.5f - 19 * std::sin(b)), int(122.5f + 19 * std::cos(b))), 0);
    EXPECT_EQ(whiteNear(120, 103), 0);  // nothing at the top
}

}  // namespace
