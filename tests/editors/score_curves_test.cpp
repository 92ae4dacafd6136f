// Drawing pitch, vibrato and automation on the score, and the pictures of
// the curves and the automation area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../gui/canvas.h"
#include "editors/score_curves.h"
#include "editors/score_state.h"
#include "files/global_data.h"
#include "platform/ui_window.h"
#include "score/phoneme_timing.h"
#include "score/sequencer.h"
#include "voice/phoneme.h"

namespace {

class FakeHost : public CScoreHost {
public:
    CSequencer* sequencer() override { return &seq; }
    CDictionary* dictionary() override { return nullptr; }
    const CPhoneme* phonemeModel(int) override { return model.get(); }
    int voiceLanguage(int) override { return 0; }
    int automationLane() override { return lane; }
    void scoreChanged(int) override { ++changes; }

    CSequencer seq;
    std::unique_ptr<CPhoneme> model;
    int lane = 0;
    int changes = 0;
};

// The control's corner in the window.
constexpr int kLeft = 150, kTop = 62;
constexpr int kLaneY = kTop + CScoreView::kLaneTop;

class ScoreCurves : public testing::Test {
protected:
    void SetUp() override {
        s.host = &host;
        // 100 ticks per pixel, so that columns are whole ticks.
        s.view.windowLength = 100.0f * CScoreView::kNoteWidth;
    }

    CSQEventList& list() { return *s.list(); }
    CSQEvent* note(float start, float end, int pitch) {
        CSQEvent* n = list().insertSpan(start, end, pitch);
        EXPECT_NE(n, nullptr);
        return n;
    }
    // Client x of a tick; client y whose curve pitch (row middle) is p.
    static int xOf(float tick) { return kLeft + CScoreView::kNoteLeft + int(tick / 100); }
    int yOf(float pitch) const {
        return kTop + CScoreView::kNoteBottom - int(std::lround((pitch + 0.5f - s.view.lowestRow) * s.view.rowHeight));
    }
    // A pen or eraser stroke in the note area through (tick, pitch) points.
    void stroke(std::initializer_list<std::pair<float, float>> points, int flags = 0) {
        auto it = points.begin();
        ASSERT_TRUE(curves.curvePress(s, flags, xOf(it->first), yOf(it->second), kLeft, kTop));
        for (++it; it != points.end(); ++it) curves.curveDrag(s, flags, xOf(it->first), yOf(it->second), kLeft, kTop);
        curves.curveRelease(s);
    }
    // A drag in the automation area through (tick, y from the area's top).
    bool laneStroke(std::initializer_list<std::pair<float, int>> points, int flags = 0) {
        auto it = points.begin();
        if (!curves.lanePress(s, flags, xOf(it->first), kLaneY + it->second, kLeft, kTop)) return false;
        for (++it; it != points.end(); ++it) curves.laneDrag(s, flags, xOf(it->first), kLaneY + it->second, kLeft, kTop);
        curves.laneRelease(s);
        return true;
    }
    // Three phonemes sharing the note 1/4, 1/2, 1/4 with valid timing.
    static void setPhonemes(CSQEvent* n) {
        const uint8_t ids[] = {2 * 15, 2 * 0, 2 * 20};  // HH AA L
        for (int i = 0; i < 3; ++i) n->phonemes[i] = ids[i];
        n->fractions[0] = 0.25f;
        n->fractions[1] = 0.5f;
        n->fractions[2] = 0.25f;
        n->timingValid = true;
    }

    FakeHost host;
    CScoreState s;
    CScoreCurves curves;
};

float sum(const float* v, int n) {
    float t = 0;
    for (int i = 0; i < n; ++i) t += v[i];
    return t;
}

}  // namespace

TEST_F(ScoreCurves, PenStrokeOverAWholeNoteSetsItsCurveToTheDrawnOffset) {
    s.viewMode = CScoreState::kPitchView;
    s.tool = CScoreState::kPen;
    for (float offset : {2.0f, -1.5f, 0.0f}) {
        SCOPED_TRACE(offset);
        CSQEvent* n = note(1000, 11000, 60);
        CSQEvent* after = note(12000, 14000, 60);
        // From before the note to past its end, through its middle row.
        stroke({{500, 60 + offset}, {3000, 60 + offset}, {7000, 60 + offset}, {11500, 60 + offset}});
        for (int i = 0; i < kPitchPoints; ++i) ASSERT_FLOAT_EQ(n->pitchCurve[i], offset) << i;
        EXPECT_EQ(after->largestPitchPoint(), 0);
        list().clear();
    }
    EXPECT_TRUE(s.changed);
    EXPECT_GT(host.changes, 0);
}

TEST_F(ScoreCurves, AStrokeAcrossNotesIsSplitAtTheirBoundary) {
    s.viewMode = CScoreState::kPitchView;
    s.tool = CScoreState::kPen;
    CSQEvent* a = note(1000, 6000, 60);
    CSQEvent* b = note(7000, 12000, 64);
    // One segment rising a semitone per 1000 ticks from the middle of a to
    // the middle of b: each note gets its own part of the line.
    stroke({{3000, 60}, {9000, 66}});
    // Each point against the line at its tick (a point is 50 ticks wide:
    // 0.05 semitone of the line).
    for (int i = 0; i < kPitchPoints; ++i) {
        SCOPED_TRACE(i);
        const float tickA = 1000 + 5000.0f * i / 99, tickB = 7000 + 5000.0f * i / 99;
        if (tickA < 3000 - 50) {
            EXPECT_EQ(a->pitchCurve[i], 0);
        } else if (tickA > 3000 + 50) {
            EXPECT_NEAR(a->pitchCurve[i], (tickA - 3000) / 1000, 0.06f);
        }
        if (tickB < 9000 - 50) {
            EXPECT_NEAR(b->pitchCurve[i], (tickB - 3000) / 1000 - 4, 0.06f);
        } else if (tickB > 9000 + 50) {
            EXPECT_EQ(b->pitchCurve[i], 0);
        }
    }
}

TEST_F(ScoreCurves, ShiftDragScalesTheCurveAndInvertsItThroughZero) {
    s.viewMode = CScoreState::kPitchView;
    s.tool = CScoreState::kPen;
    CSQEvent* n = note(1000, 11000, 60);
    for (int i = 0; i < kPitchPoints; ++i) n->pitchCurve[i] = 1;
    n->pitchCurve[50] = 2;
    const int x = xOf(5000), y = yOf(60);
    ASSERT_TRUE(curves.curvePress(s, ui::kShift, x, y, kLeft, kTop));
    // Pixels up (one row = 8 pixels = one semitone) and the expected depth.
    const struct { int up; float depth; } steps[] = {{8, 3}, {4, 2.5f}, {-24, -1}, {-12, 0.5f}, {16, 4}};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.up);
        curves.curveDrag(s, ui::kShift, x, y - st.up, kLeft, kTop);
        EXPECT_NEAR(n->pitchCurve[50], st.depth, 1e-4f);
        EXPECT_NEAR(n->pitchCurve[0], st.depth / 2, 1e-4f);
    }
    curves.curveRelease(s);
}

TEST_F(ScoreCurves, VibratoIsNeverBelowZeroAndErasersFlatten) {
    CSQEvent* n = note(1000, 11000, 60);
    s.viewMode = CScoreState::kVibratoView;
    s.tool = CScoreState::kPen;
    stroke({{500, 61.5f}, {11500, 61.5f}});
    for (float v : n->lanes[kNoteLaneVibrato]) ASSERT_FLOAT_EQ(v, 1.5f);
    stroke({{500, 58}, {5000, 58}});
    for (int i = 0; i < kLanePoints; ++i) ASSERT_GE(n->lanes[kNoteLaneVibrato][i], 0) << i;
    EXPECT_EQ(n->lanes[kNoteLaneVibrato][0], 0);
    EXPECT_FLOAT_EQ(n->lanes[kNoteLaneVibrato][39], 1.5f);

    s.tool = CScoreState::kEraser;
    stroke({{500, 70}, {11500, 70}});
    for (float v : n->lanes[kNoteLaneVibrato]) ASSERT_EQ(v, 0);

    s.viewMode = CScoreState::kPitchView;
    for (float& p : n->pitchCurve) p = 3;
    stroke({{500, 40}, {11500, 40}});
    EXPECT_EQ(n->largestPitchPoint(), 0);
    EXPECT_EQ(n->pitch, 60);
}

TEST_F(ScoreCurves, NoteValueLanesMapTheHeightAndClamp) {
    CSQEvent* n = note(1000, 11000, 60);
    CSQEvent* other = note(20000, 22000, 60);
    struct Case { int view; int tool; int y; float expected; } cases[] = {
        {0, CScoreState::kPen, 0, 1}, {0, CScoreState::kPen, 31, 0.5f}, {0, CScoreState::kSelect, 61, 1 / 62.0f},
        {0, CScoreState::kPen, 90, 0}, {0, CScoreState::kPen, -20, 1},
        {1, CScoreState::kPen, 0, 1}, {1, CScoreState::kPen, 31, 0}, {2, CScoreState::kPen, 46, 1 - 46 / 31.0f},
        {1, CScoreState::kPen, 90, -1}, {2, CScoreState::kPen, -20, 1},
        {0, CScoreState::kEraser, 10, 0.8f}, {1, CScoreState::kEraser, 10, 0}, {2, CScoreState::kEraser, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " y " << c.y);
        host.lane = c.view;
        s.tool = c.tool;
        n->values[c.view] = 0.3f;
        // Pressed inside the area, then dragged to the height (outside clamps).
        ASSERT_TRUE(laneStroke({{5000, 20}, {6000, c.y}}));
        EXPECT_NEAR(n->values[c.view], c.expected, 1e-6f);
        EXPECT_FLOAT_EQ(other->values[c.view], c.view == 0 ? 0.8f : 0);
    }
}

TEST_F(ScoreCurves, BoundaryDragKeepsEveryPhonemeAFractionOfTheNote) {
    host.lane = 9;
    CSQEvent* n = note(1000, 9192, 60);  // 8192 ticks: a tick per fraction unit
    setPhonemes(n);
    n->selected = true;
    // Boundaries at 0.25 and 0.75: where the drag starts and ends.
    const struct { float from, to; float f0, f1, f2; } cases[] = {
        {3000, 2000, 1000, 5144, 2048},   // the first boundary to tick 2000 (unit 1000)
        {1500, 0, 41, 6103, 2048},        // past the note's start: the first phoneme keeps 41/8192
        {7000, 20000, 41, 8110, 41},      // the second boundary (nearest) past the end
        {8000, 1000, 41, 41, 8110},       // back over the first: stops 41 units after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(laneStroke({{c.from, 30}, {c.to, 30}}));
        EXPECT_EQ(n->fractions[0] * 8192, c.f0);
        EXPECT_EQ(n->fractions[1] * 8192, c.f1);
        EXPECT_EQ(n->fractions[2] * 8192, c.f2);
        EXPECT_EQ(sum(n->fractions, 3), 1.0f);
        for (int i = 0; i < 3; ++i) EXPECT_GE(n->fractions[i], 0.005f);
        EXPECT_TRUE(n->timingValid);
    }
    // A note whose timing is not computed yet (phonemes just typed) gets it
    // first: the drag then works on whole fractions again.
    n->timingValid = false;
    n->fractions[0] = 0.9f;
    EXPECT_TRUE(laneStroke({{2000, 30}, {3000, 30}}));
    EXPECT_TRUE(n->timingValid);
    EXPECT_EQ(sum(n->fractions, 3), 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_GE(n->fractions[i], 0.005f);
}

TEST_F(ScoreCurves, CtrlDragSetsTheLevelOfASoundingPhoneme) {
    char previous[sizeof globalData().installFolder];
    std::memcpy(previous, globalData().installFolder, sizeof previous);
    std::snprintf(globalData().installFolder, sizeof globalData().installFolder, "%s/", std::getenv("LYRENA_HOME"));
    host.model = std::make_unique<CPhoneme>();
    const bool loaded = host.model->load("Factory");
    std::memcpy(globalData().installFolder, previous, sizeof previous);
    ASSERT_TRUE(loaded);

    host.lane = 9;
    CSQEvent* n = note(1000, 9192, 60);
    setPhonemes(n);
    n->selected = true;
    // Pressed on the second phoneme (AA), dragged to heights.
    const struct { int y; float level; } heights[] = {{0, 10}, {31, 1}, {62, 0.1f}, {-30, 10}};
    for (const auto& h : heights) {
        ASSERT_TRUE(laneStroke({{5000, 40}, {9000, h.y}}, ui::kControl));
        EXPECT_NEAR(n->levels[1], h.level, h.level * 1e-5f);
        EXPECT_EQ(n->levels[0], 1);
        EXPECT_EQ(n->levels[2], 1);
    }
    // A phoneme the model has no sound for does not take a level.
    int silent = -1;
    for (int number = 0; number < kPhonemeNumbers && silent < 0; ++number)
        if (!host.model->hasData(number)) silent = number;
    ASSERT_GE(silent, 0);
    n->phonemes[0] = uint8_t(2 * silent);
    EXPECT_FALSE(laneStroke({{1500, 40}, {1500, 0}}, ui::kControl));
    EXPECT_EQ(n->levels[0], 1);
}

TEST_F(ScoreCurves, DetailLanesDrawOnTheSelectedNoteOnly) {
    CSQEvent* a = note(1000, 11000, 60);
    CSQEvent* b = note(12000, 22000, 60);
    b->selected = true;
    // View, height from the top, lane, value.
    const struct { int view; int y; int lane; float value; } cases[] = {
        {11, 0, kNoteLaneVolume, 2}, {11, 31, kNoteLaneVolume, 1}, {12, 31, kNoteLaneTension, 0.5f},
        {13, 100, kNoteLaneBreath, 0}, {14, 0, kNoteLaneOpen, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        host.lane = c.view;
        // Pressed over the unselected note, then across the whole selected one.
        ASSERT_TRUE(laneStroke({{5000, 30}, {11000, c.y}, {23000, c.y}}));
        EXPECT_FLOAT_EQ(b->lanes[c.lane][0], c.value);
        EXPECT_FLOAT_EQ(b->lanes[c.lane][39], c.value);
        CSQEvent fresh;
        EXPECT_EQ(std::memcmp(a->lanes, fresh.lanes, sizeof fresh.lanes), 0);
    }
    // Without a selected note nothing is drawn.
    b->selected = false;
    EXPECT_FALSE(laneStroke({{13000, 0}, {20000, 0}}));
}

TEST_F(ScoreCurves, LanesDrawAcrossNotes) {
    CSQEvent* a = note(1000, 6000, 60);
    CSQEvent* b = note(7000, 12000, 62);
    CSQEvent* c = note(30000, 35000, 62);
    host.lane = 22;  // Breath
    ASSERT_TRUE(laneStroke({{500, 62 / 4}, {6500, 62 / 4}, {12500, 62 / 4}}));
    for (CSQEvent* n : {a, b})
        for (float v : n->lanes[kNoteLaneBreath]) ASSERT_NEAR(v, 1 - 15.0f / 62, 1e-6f);
    for (float v : c->lanes[kNoteLaneBreath]) ASSERT_EQ(v, 1.0f);
    // The eraser puts the lane back to its default.
    s.tool = CScoreState::kEraser;
    ASSERT_TRUE(laneStroke({{500, 0}, {12500, 0}}));
    for (float v : a->lanes[kNoteLaneBreath]) ASSERT_EQ(v, 1.0f);
}

TEST_F(ScoreCurves, LaneCursor) {
    const int x = xOf(3000), y = kLaneY + 20;
    const struct { int view; int flags; int cursor; } cases[] = {
        {9, 0, kCursorSizeWE}, {9, ui::kControl, kCursorSizeNS}, {0, 0, kCursorArrow}, {21, ui::kControl, kCursorArrow},
    };
    for (const auto& c : cases) {
        host.lane = c.view;
        EXPECT_EQ(curves.laneCursor(s, c.flags, x, y, kLeft, kTop), c.cursor) << c.view;
    }
    EXPECT_EQ(curves.laneCursor(s, 0, x, kTop + 100, kLeft, kTop), kCursorArrow);
}

// The pictures: written to $LYRENA_CURVES_PICTURE (a PPM) when set, to look at.
TEST_F(ScoreCurves, CurvesAreDrawnAroundTheirRows) {
    Canvas c(kLeft + 720, kTop + 507);
    c.dc.setPenColor(0xC1B9B4);
    c.dc.fillRect(0, 0, c.dc.width(), c.dc.height());
    CSQEvent* a = note(1000, 21000, 60);
    CSQEvent* b = note(22000, 42000, 64);
    for (int i = 0; i < kPitchPoints; ++i) a->pitchCurve[i] = 2;
    for (int i = 0; i < kPitchPoints; ++i) b->pitchCurve[i] = -1.0f + 2.0f * std::sin(i / 8.0f);
    for (int i = 0; i < kLanePoints; ++i) b->lanes[kNoteLaneVibrato][i] = 0.05f * i;
    setPhonemes(a);
    setPhonemes(b);
    a->values[1] = 0.6f;
    b->values[1] = -0.4f;
    a->selected = true;
    for (int i = 0; i < kLanePoints; ++i) a->lanes[kNoteLaneTension][i] = i / 39.0f;

    s.viewMode = CScoreState::kPitchView;
    curves.drawCurves(c.dc, s, kLeft, kTop);
    // The flat curve of a (offset 2) runs through the middle of pitch 62's
    // row, not the note's own.
    const int x = xOf(10000);
    auto reddish = [&](int y) {
        const auto p = c.at(x, y);
        return p[0] > p[1] + 80;
    };
    EXPECT_TRUE(reddish(yOf(62) - 1) || reddish(yOf(62)) || reddish(yOf(62) + 1));
    for (int y = yOf(60) - 3; y <= yOf(60) + 3; ++y) EXPECT_FALSE(reddish(y)) << y;
    // Nothing outside the note area.
    for (int xx = 0; xx < c.dc.width(); ++xx) ASSERT_EQ(c.at(xx, kTop + CScoreView::kNoteTop - 1), rgb(0xB4, 0xB9, 0xC1));

    const char* out = std::getenv("LYRENA_CURVES_PICTURE");
    const struct { int view; int lane; } pictures[] = {{2, 1}, {0, 9}, {1, 12}, {2, 22}};
    for (const auto& p : pictures) {
        s.viewMode = p.view;
        host.lane = p.lane;
        c.dc.setPenColor(0xC1B9B4);
        c.dc.fillRect(0, 0, c.dc.width(), c.dc.height());
        // The note boxes as the editor draws them under the curves.
        for (CSQEvent* n : {a, b}) {
            const int l = xOf(n->start), r = xOf(n->end());
            const int bottom = kTop + int(s.view.rowBottom(float(n->pitch)));
            c.dc.setPenColor(0xDCFFFF);
            c.dc.fillRect(l, bottom - s.view.rowHeight, r, bottom);
            c.dc.setPenColor(0);
            c.dc.frameRect(l, bottom - s.view.rowHeight, r, bottom);
        }
        curves.drawCurves(c.dc, s, kLeft, kTop);
        curves.drawLane(c.dc, s, kLeft, kTop);
        for (int xx = 0; xx < c.dc.width(); ++xx)
            ASSERT_EQ(c.at(xx, kLaneY + 62), rgb(0xB4, 0xB9, 0xC1)) << "lane " << p.lane << " below its area";
        if (!out) continue;
        char path[512];
        std::snprintf(path, sizeof path, "%s-%d-%d.ppm", out, p.view, p.lane);
        FILE* f = std::fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6 %d %d 255\n", c.dc.width(), c.dc.height());
        for (int yy = 0; yy < c.dc.height(); ++yy)
            for (int xx = 0; xx < c.dc.width(); ++xx) {
                const auto px = c.at(xx, yy);
                const unsigned char bytes[3] = {uint8_t(px[0]), uint8_t(px[1]), uint8_t(px[2])};
                std::fwrite(bytes, 1, 3, f);
            }
        std::fclose(f);
    }
}
