// The band editor: where the pointer lands (band and level, at full size and
// scaled down), what a press and a drag paint, the curve switch of a
// (0, 0) binding, the clipboard menu, the info line and time labels, and
// the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editors/partial_clipboard.h"
#include "editors/ui_wave_editor.h"
#include "gui/ui_menu_resource.h"
#include "tests/gui/control_fixture.h"

namespace {

using W = CUIWaveEditor;
using M = CUIMenuResource;

// The layout's two sizes: the spectrum page's full-size editor and the
// voice page's compact one.
constexpr CUIRectangle kLarge{44, 84, 862, 308}, kCompact{270, 400, 866, 504};

struct WaveBench : ControlBench {
    W* editor = nullptr;
    explicit WaveBench(int space = 0, int index = W::kBreathBase, CUIRectangle r = kLarge) {
        editor = new W;
        editor->space = space;
        editor->index = index;
        editor->setRect(r.left, r.top, r.right, r.bottom);
        add(editor);
    }
    // Client coordinates of band b's middle and of level L pixels up.
    int x(int b) const { return int(editor->area().left + (b + 0.5f) * editor->area().bandWidth); }
    int y(float level) const { return int(editor->area().top + editor->area().height - level); }
    // A column near band b's left edge, clear of the curve's line.
    int edge(int b) const { return int(editor->area().left + b * editor->area().bandWidth) + 2; }
};

TEST(WaveEditor, AreaIsFixedWhereItFitsAndScaledWhereNot) {
    const struct Case {
        CUIRectangle r;
        float left, top, bandWidth, height;
    } cases[] = {
        {kLarge, 48, 115, 13.5f, 164},
        // 588 pixels for 48 bands, 69 below the header.
        {kCompact, 274, 431, 12.25f, 69},
    };
    for (const Case& c : cases) {
        WaveBench b(0, W::kBreathBase, c.r);
        const W::Area a = b.editor->area();
        EXPECT_FLOAT_EQ(a.left, c.left);
        EXPECT_FLOAT_EQ(a.top, c.top);
        EXPECT_FLOAT_EQ(a.bandWidth, c.bandWidth);
        EXPECT_FLOAT_EQ(a.width, 48 * c.bandWidth);
        EXPECT_FLOAT_EQ(a.height, c.height);
    }
}

TEST(WaveEditor, PointerMapsToBandAndLevelClamped) {
    const struct Case {
        CUIRectangle r;
        int x, band;
        int y;
        float level;
    } cases[] = {
        {kLarge, 48, 0, 115, 164},    // area corner: band 0, top level
        {kLarge, 61, 0, 279, 0},      // 13 pixels in: still band 0; the area's bottom
        {kLarge, 62, 1, 197, 82},     // 14 pixels in: band 1
        {kLarge, 184, 10, 200, 79},   // 136 / 13.5 = 10.07
        {kLarge, 683, 47, 116, 163},  // the last band
        {kLarge, 740, 47, 300, 0},    // right of the area, below it
        {kLarge, 20, 0, 90, 164},     // left of the area, in the header
        {kLarge, 47, 0, 40, 164},     // a pixel left of the area: not band -1
        {kCompact, 336, 5, 431, 69},  // 62 / 12.25 = 5.06
        {kCompact, 860, 47, 499, 1},
        {kCompact, 285, 0, 520, 0},
    };
    for (const Case& c : cases) {
        WaveBench b(0, W::kBreathBase, c.r);
        EXPECT_EQ(b.editor->bandAt(c.x), c.band) << c.x;
        EXPECT_FLOAT_EQ(b.editor->levelAt(c.y), c.level) << c.y;
    }
}

TEST(WaveEditor, PressSetsOneBandOfItsBase) {
    const struct Case {
        int space, index, band;
        float level;
        ValueStore::Set expected;
    } cases[] = {
        {0, W::kBreathBase, 5, 82, set(0, 213, 0.5f)},
        {0, W::kGlottalBase, 47, 164, set(0, 303, 1)},
        {0, 0, 0, 41, set(0, 208, 0.25f)},  // (0, 0) starts on the breath noise
        {W::kTimeSpace, 20, 3, 0, set(55, 23, 0)},
    };
    for (const Case& c : cases) {
        WaveBench b(c.space, c.index);
        b.head.mouseDown(1, b.x(c.band), b.y(c.level));
        b.head.mouseUp(0, b.x(c.band), b.y(c.level));
        EXPECT_EQ(b.values.sets, Sets{c.expected}) << c.index;
    }
}

TEST(WaveEditor, DragPaintsTheLineBetweenSuccessivePoints) {
    WaveBench b;
    b.head.mouseDown(1, b.x(3), b.y(0));
    b.values.sets.clear();
    // Up and to the right: bands 4..9 on the line from level 0 to 164.
    b.head.mouseMove(1, b.x(9), b.y(164));
    Sets up;
    for (int k = 4; k <= 9; ++k) up.push_back(set(0, 208 + k, float(k - 3) / 6));
    EXPECT_EQ(b.values.sets, up);
    // Back to the left: bands 8 and 7 only, down to level 82.
    b.values.sets.clear();
    b.head.mouseMove(1, b.x(7), b.y(82));
    EXPECT_EQ(b.values.sets, (Sets{set(0, 216, 0.75f), set(0, 215, 0.5f)}));
    // Within one band: that band follows the pointer.
    b.values.sets.clear();
    b.head.mouseMove(1, b.x(7) + 3, b.y(41));
    EXPECT_EQ(b.values.sets, Sets{set(0, 215, 0.25f)});
    // Beyond the area the line ends on the last band.
    b.values.sets.clear();
    b.head.mouseMove(1, 2000, b.y(41));
    EXPECT_EQ(b.values.sets.size(), 40u);
    EXPECT_EQ(b.values.sets.back(), set(0, 255, 0.25f));
    // After the release a move paints nothing.
    b.head.mouseUp(0, 2000, b.y(41));
    b.values.sets.clear();
    b.head.mouseMove(0, b.x(1), b.y(41));
    EXPECT_TRUE(b.values.sets.empty());
}

TEST(WaveEditor, CurveMenuSwitchesTheBaseOfAZeroBinding) {
    WaveBench b(0, 0, kCompact);
    const CUIRectangle s = b.editor->selectorRect();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(b.editor->clickMenu(s.left + 5, s.top + 5), M::kBandCurveMenu);
    EXPECT_EQ(b.editor->clickMenu(b.x(30), b.y(30)), 0) << "the area paints";
    const struct Step {
        int value, base;
        const char* title;
    } steps[] = {{1, 256, "Glottal filter"}, {7, 256, "Glottal filter"}, {0, 208, "Breath noise"}};
    for (const Step& st : steps) {
        b.editor->menuCommand(M::kBandCurveMenu, st.value);
        EXPECT_EQ(b.editor->base(), st.base) << st.value;
        EXPECT_STREQ(b.editor->title(), st.title);
        b.values.sets.clear();
        b.head.mouseDown(1, b.x(2), b.y(69));
        b.head.mouseUp(0, b.x(2), b.y(69));
        EXPECT_EQ(b.values.sets, Sets{set(0, st.base + 2, 1)});
    }

    // A bound base does not switch and has no selector.
    WaveBench bound(0, W::kGlottalBase);
    EXPECT_TRUE(bound.editor->selectorRect().empty());
    EXPECT_EQ(bound.editor->clickMenu(bound.editor->rect.left + 10, bound.editor->rect.top + 10), 0);
    bound.editor->menuCommand(M::kBandCurveMenu, 0);
    EXPECT_EQ(bound.editor->base(), W::kGlottalBase);
}

TEST(WaveEditor, BindingCoversItsBandsAndBothCurvesWhenSwitchable) {
    const struct Case {
        int space, index, askSpace, askIndex;
        bool bound;
    } cases[] = {
        {0, 208, 0, 208, true},  {0, 208, 0, 255, true},  {0, 208, 0, 256, false}, {0, 208, 0, 207, false},
        {0, 256, 0, 303, true},  {0, 256, 0, 304, false}, {0, 256, 0, 255, false}, {0, 0, 0, 208, true},
        {0, 0, 0, 303, true},    {0, 0, 0, 0, false},     {0, 0, 0, 304, false},   {0, 208, 1, 210, false},
        {55, 20, 55, 67, true},  {55, 20, 55, 68, false},
    };
    for (const Case& c : cases) {
        W w;
        w.space = c.space;
        w.index = c.index;
        EXPECT_EQ(w.isBoundTo(c.askSpace, c.askIndex), c.bound) << c.index << " asked " << c.askIndex;
    }
    // A change from elsewhere redraws the editor at the next tick.
    WaveBench b;
    b.values.put(0, 230, 0.2f);
    const size_t before = b.presents();
    b.head.controlChanged(0, 230);
    b.head.tick();
    EXPECT_GT(b.presents(), before);
}

TEST(WaveEditor, ClipboardMenuOnTheFortyEightValues) {
    CPartialClipboard::clear();
    WaveBench b;
    for (int k = 0; k < 48; ++k) b.values.put(0, 208 + k, float(k) / 64);
    EXPECT_EQ(b.editor->contextMenu(b.x(4), b.y(4)), M::kBandMenu);

    // Paste with an empty clipboard does nothing.
    for (int v : {M::kPaste, M::kPasteMirrored}) {
        b.editor->menuCommand(M::kBandMenu, v);
        EXPECT_TRUE(b.values.sets.empty()) << v;
    }
    b.editor->menuCommand(M::kBandMenu, M::kCopy);
    EXPECT_TRUE(b.values.sets.empty()) << "copy changes nothing";
    ASSERT_TRUE(CPartialClipboard::valid());

    // Into the glottal editor, mirrored: band k takes band 47 - k.
    WaveBench glottal(0, W::kGlottalBase);
    glottal.editor->menuCommand(M::kBandMenu, M::kPasteMirrored);
    Sets mirrored;
    for (int k = 0; k < 48; ++k) mirrored.push_back(set(0, 256 + k, float(47 - k) / 64));
    EXPECT_EQ(glottal.values.sets, mirrored);
    glottal.values.sets.clear();
    glottal.editor->menuCommand(M::kBandMenu, M::kPaste);
    Sets straight;
    for (int k = 0; k < 48; ++k) straight.push_back(set(0, 256 + k, float(k) / 64));
    EXPECT_EQ(glottal.values.sets, straight);

    // Reset: every band back to 1.0, in the band's own base only.
    glottal.values.sets.clear();
    glottal.editor->menuCommand(M::kBandMenu, M::kReset);
    Sets reset;
    for (int k = 0; k < 48; ++k) reset.push_back(set(0, 256 + k, 1));
    EXPECT_EQ(glottal.values.sets, reset);
    // Another menu's values and the partial editor's shapes change nothing.
    glottal.values.sets.clear();
    glottal.editor->menuCommand(M::kFilterMenu, M::kReset);
    glottal.editor->menuCommand(M::kPartialMenu, 3);
    EXPECT_TRUE(glottal.values.sets.empty());

    // Bound to the partial bands it offers the partial menu.
    WaveBench partials(0, W::kPartialBase);
    EXPECT_EQ(partials.editor->contextMenu(partials.x(1), partials.y(1)), M::kPartialMenu);
    CPartialClipboard::clear();
}

TEST(WaveEditor, TimeLabelsBySize) {
    const auto at = [](double seconds) { return float(std::log2(seconds * 1000) / 17); };
    const struct Case {
        float x;
        const char* text;
    } cases[] = {
        {1.0f, "endless"}, {at(120), "120 s"},    {at(20), "20.0 s"},    {at(2), "2.00 s"},
        {at(0.2), "0.200 s"}, {at(0.02), "20.0 ms"}, {0.0f, " 1.0 ms"},
    };
    for (const Case& c : cases) {
        char text[32];
        W::timeText(c.x, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.x;
    }
}

TEST(WaveEditor, InfoLineShowsBandFrequencyAndLevel) {
    const struct Case {
        int space, index, band;
        float value;
        std::string has, hasNot;
    } cases[] = {
        {0, W::kBreathBase, 21, 0.5f, "Band 22  974.5 Hz  lvl: -30 dB", "time"},
        {0, W::kGlottalBase, 0, 1.0f, "Band  1  86.13 Hz  lvl:   0 dB", "time"},
        {0, W::kBreathBase, 47, 0.0f, "19.64 kHz  lvl: -60 dB", "time"},
        {W::kTimeSpace, 0, 3, 1.0f, "Band  4  time: endless", "dB"},
        {W::kTimeSpace, 0, 0, 0.0f, "time:  1.0 ms", "Hz"},
    };
    for (const Case& c : cases) {
        WaveBench b(c.space, c.index);
        b.values.put(c.space, c.index + c.band, c.value);
        b.head.mouseMove(0, b.x(c.band), b.y(10));
        EXPECT_EQ(b.editor->pointedBand(), c.band);
        const std::string info = b.editor->infoText();
        EXPECT_NE(info.find(c.has), std::string::npos) << info;
        EXPECT_EQ(info.find(c.hasNot), std::string::npos) << info;
    }
    // Leaving for another control clears the highlight.
    WaveBench b;
    b.head.mouseMove(0, b.x(3), b.y(3));
    b.editor->blur();
    EXPECT_EQ(b.editor->pointedBand(), -1);
    EXPECT_STREQ(b.editor->infoText(), "");
}

TEST(WaveEditor, DrawsTheCurveInsideItsRectangle) {
    for (CUIRectangle r : {kLarge, kCompact}) {
        WaveBench b(0, 0, r);
        b.values.put(0, 208 + 10, 1.0f);
        b.values.put(0, 208 + 20, 0.0f);
        b.head.mouseMove(0, b.x(30), b.y(3));
        b.expectDrawsInside(*b.editor);
        // A full band is filled up to the top, an empty one shows the ground.
        const int low = b.y(6), high = b.y(b.editor->area().height - 4);
        EXPECT_NE(b.canvas.at(b.edge(10), high), b.canvas.at(b.edge(20), high)) << r.left;
        EXPECT_EQ(b.canvas.at(b.edge(10), high), b.canvas.at(b.edge(10), low)) << r.left;
        EXPECT_EQ(b.canvas.at(b.edge(20), high), b.canvas.at(b.edge(21), high)) << r.left;
        // The band under the pointer stands out from its neighbours.
        EXPECT_NE(b.canvas.at(b.edge(30), low), b.canvas.at(b.edge(31), low)) << r.left;
    }
}

}  // namespace
