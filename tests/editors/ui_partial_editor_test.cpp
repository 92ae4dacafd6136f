// The partial editor on a recording canvas: where the pointer lies in
// harmonics and levels, which bands a press and a drag paint and to what
// values, the info line, the right-click menu's clipboard and shapes, the
// values it follows when they change elsewhere, and its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "editors/partial_clipboard.h"
#include "editors/partial_shapes.h"
#include "editors/ui_partial_editor.h"
#include "gui/ui_menu.h"
#include "gui/ui_menu_resource.h"
#include "tests/gui/control_fixture.h"

namespace {

using P = CUIPartialEditor;
using R = CUIMenuResource;
constexpr int kBase = 128;

// The two sizes the layout uses: the voice page's (a painting area 165
// pixels high) and the spectrum page's.
const CUIRectangle kCompact = {270, 62, 866, 262}, kFull = {44, 84, 862, 564};

struct Bench : ControlBench {
    P* editor;
    explicit Bench(const CUIRectangle& r = kCompact) {
        editor = add(new P);
        editor->setRect(r.left, r.top, r.right, r.bottom);
        for (int b = 0; b < partials::kBands; ++b) values.put(0, kBase + b, 0.88f);
        editor->sync();
    }
    // Client x of harmonic n's column centre, of band b's middle, and y of
    // a level 0..1.
    int x(int n) const { return int(std::lround(editor->xOf(float(n)))); }
    int xOfBand(int band) const {
        const float l = std::max(float(editor->area().left), editor->xOf(float(partials::firstHarmonic(band)) - 0.5f));
        const float r = editor->xOf(float(partials::lastHarmonic(band)) + 0.5f);
        return int(std::lround((l + r) / 2));
    }
    int y(float level) const {
        const CUIRectangle a = editor->area();
        return a.bottom - int(std::lround(level * float(a.bottom - a.top)));
    }
    std::set<int> bandsSet() const {
        std::set<int> out;
        for (const auto& s : values.sets) out.insert(s.index - kBase);
        return out;
    }
    float stored(int band) { return values.value(0, kBase + band); }
};

std::set<int> bandsOf(int fromHarmonic, int toHarmonic) {
    std::set<int> out;
    for (int n = std::min(fromHarmonic, toHarmonic); n <= std::max(fromHarmonic, toHarmonic); ++n)
        if (partials::bandOfHarmonic(n) >= 0) out.insert(partials::bandOfHarmonic(n));
    return out;
}

TEST(PartialEditor, PointerMapsToHarmonicsOnALogAxisAndToLevelsInTheArea) {
    for (const CUIRectangle& r : {kCompact, kFull}) {
        Bench b(r);
        const CUIRectangle a = b.editor->area();
        EXPECT_EQ(a.left, r.left + 4);
        EXPECT_EQ(a.right, r.right - 4);
        EXPECT_EQ(a.top, r.top + 31);
        EXPECT_EQ(a.bottom, r.bottom - 4);
        const int w = a.right - a.left, h = a.bottom - a.top;
        EXPECT_EQ(b.editor->harmonicAt(a.left), 1);
        EXPECT_EQ(b.editor->harmonicAt(a.right), 256);
        EXPECT_EQ(b.editor->harmonicAt(a.left + w / 2), 16);  // the middle of 1..256 on a log axis
        EXPECT_EQ(b.editor->harmonicAt(a.left + w / 8), 2);
        EXPECT_EQ(b.editor->harmonicAt(a.right + 500), 256);
        EXPECT_EQ(b.editor->harmonicAt(a.left - w / 4), 0);  // left of harmonic 1: no harmonic
        // Exact where a pixel is narrower than a harmonic, else within the
        // harmonics one pixel spans.
        for (int n : {1, 2, 3, 7, 31, 64, 100, 200, 255}) {
            const int perPixel = int(std::ceil(double(n) * std::log(256.0) / double(w)));
            EXPECT_NEAR(b.editor->harmonicAt(b.x(n)), n, perPixel - 1) << n;
        }
        EXPECT_EQ(b.editor->levelAt(a.top), h);
        EXPECT_EQ(b.editor->levelAt(a.bottom), 0);
        EXPECT_EQ(b.editor->levelAt(a.top - 20), h);
        EXPECT_EQ(b.editor->levelAt(a.bottom + 20), 0);
        EXPECT_EQ(b.editor->levelAt(a.bottom - 40), 40);
    }
    EXPECT_EQ(Bench(kCompact).editor->area().bottom - Bench(kCompact).editor->area().top, 165);
}

TEST(PartialEditor, APressSetsItsBandAndADragPaintsExactlyTheBandsBetween) {
    const struct Case {
        int pressHarmonic;
        float pressLevel;
        int dragHarmonic;
        float dragLevel;
    } cases[] = {
        {2, 1.0f, 6, 0.0f},     // rightwards, pulling down
        {6, 0.0f, 2, 1.0f},     // leftwards
        {10, 0.5f, 10, 0.2f},   // up and down on one harmonic
        {40, 0.3f, 90, 0.6f},   // over two-harmonic and four-harmonic bands
        {120, 0.7f, 250, 0.1f}, // the widest bands
    };
    for (const CUIRectangle& r : {kCompact, kFull}) {
        for (const Case& c : cases) {
            Bench b(r);
            const std::string where = std::to_string(c.pressHarmonic) + "->" + std::to_string(c.dragHarmonic);
            b.head.mouseDown(1, b.x(c.pressHarmonic), b.y(c.pressLevel));
            const int pressed = partials::bandOfHarmonic(c.pressHarmonic);
            EXPECT_EQ(b.bandsSet(), std::set<int>{pressed}) << where;
            EXPECT_NEAR(b.stored(pressed), c.pressLevel, 0.01f) << where;

            b.values.sets.clear();
            b.head.mouseMove(1, b.x(c.dragHarmonic), b.y(c.dragLevel));
            EXPECT_EQ(b.bandsSet(), bandsOf(c.pressHarmonic, c.dragHarmonic)) << where;
            EXPECT_EQ(b.values.sets.size(), b.bandsSet().size()) << where << ": each band once";
            for (const auto& s : b.values.sets) EXPECT_EQ(s.space, 0);
            // The line runs from the press level to the drag level.
            const int far = partials::bandOfHarmonic(c.dragHarmonic);
            EXPECT_NEAR(b.stored(far), c.dragLevel, 0.01f) << where;
            const float lo = std::min(c.pressLevel, c.dragLevel), hi = std::max(c.pressLevel, c.dragLevel);
            for (int band : b.bandsSet()) {
                EXPECT_GE(b.stored(band), lo - 0.01f) << where << " band " << band;
                EXPECT_LE(b.stored(band), hi + 0.01f) << where << " band " << band;
            }
            // Bands outside the line keep their value.
            for (int band = 0; band < partials::kBands; ++band) {
                if (b.bandsSet().count(band) || band == pressed) continue;
                EXPECT_FLOAT_EQ(b.stored(band), 0.88f) << band;
            }

            // The release ends painting: a move without the button paints nothing.
            b.head.mouseUp(0, b.x(c.dragHarmonic), b.y(c.dragLevel));
            b.values.sets.clear();
            b.head.mouseMove(0, b.x(3), b.y(0.9f));
            EXPECT_TRUE(b.values.sets.empty()) << where;
        }
    }
}

TEST(PartialEditor, ALineIsStraightOnTheScreen) {
    // From harmonic 2 at the top to harmonic 32 at the bottom: each band's
    // level falls with its harmonic's distance along the log axis.
    Bench b(kFull);
    b.head.mouseDown(1, b.x(2), b.y(1));
    b.head.mouseMove(1, b.x(32), b.y(0));
    const float x0 = float(b.x(2)), x1 = float(b.x(32));
    for (int n : {4, 8, 16}) {
        const float t = (b.editor->xOf(float(n)) - x0) / (x1 - x0);
        EXPECT_NEAR(b.stored(n - 1), 1 - t, 0.01f) << n;
    }
    EXPECT_NEAR(b.stored(7), 0.5f, 0.01f);  // harmonic 8 lies half way between 2 and 32
}

TEST(PartialEditor, InfoLineNamesTheBandAndItsLevel) {
    Bench b;
    b.values.put(0, kBase + 40, 0.5f);
    b.values.put(0, kBase + 5, 1.0f);
    b.values.put(0, kBase + 70, 0.0f);
    b.editor->sync();
    const struct {
        int band;
        const char* info;
    } cases[] = {
        {40, "Partial 049-050:  lvl: -50 dB"},
        {5, "Partial 006:  lvl:   0 dB"},
        {70, "Partial 183-190:  lvl: -100 dB"},
        {0, "Partial 001:  lvl: -12 dB"},
    };
    for (const auto& c : cases) {
        b.head.mouseMove(0, b.xOfBand(c.band), b.y(0.5f));
        EXPECT_STREQ(b.editor->infoText(), c.info) << c.band;
        EXPECT_EQ(b.editor->highlighted(), c.band);
    }
    b.editor->hover(b.editor->area().left - 200, b.y(0.5f));
    EXPECT_STREQ(b.editor->infoText(), "No Partial selected");
    EXPECT_EQ(b.editor->highlighted(), -1);
    // A drag shows the level it paints.
    b.head.mouseDown(1, b.x(3), b.y(0.25f));
    EXPECT_STREQ(b.editor->infoText(), "Partial 003:  lvl: -75 dB");
    b.head.mouseMove(1, b.x(3), b.y(0.75f));
    EXPECT_STREQ(b.editor->infoText(), "Partial 003:  lvl: -25 dB");
}

TEST(PartialEditor, MenuResetsCopiesPastesAndLoadsShapes) {
    CPartialClipboard::clear();
    Bench b;
    ASSERT_EQ(b.editor->contextMenu(400, 150), R::kPartialMenu);
    float ramp[partials::kBands];
    for (int i = 0; i < partials::kBands; ++i) {
        ramp[i] = float(i) / 100;
        b.values.put(0, kBase + i, ramp[i]);
    }
    // Paste with nothing copied changes nothing.
    for (int command : {R::kPaste, R::kPasteMirrored}) {
        b.editor->menuCommand(R::kPartialMenu, command);
        EXPECT_TRUE(b.values.sets.empty()) << command;
    }
    // Through the registry: a right click opens menu 101, its entry acts.
    b.head.rightClick(400, 150);
    ASSERT_TRUE(b.head.menuIsOpen());
    b.head.menuChosen(R::entryOf(R::kPartialMenu, R::kCopy));
    EXPECT_TRUE(CPartialClipboard::valid());
    EXPECT_TRUE(b.values.sets.empty()) << "copy writes nothing";

    b.editor->menuCommand(R::kPartialMenu, R::kReset);
    ASSERT_EQ(b.values.sets.size(), size_t(partials::kBands));
    for (int i = 0; i < partials::kBands; ++i) EXPECT_EQ(b.values.sets[size_t(i)], set(0, kBase + i, 1.0f));

    b.editor->menuCommand(R::kPartialMenu, R::kPasteMirrored);
    for (int i = 0; i < partials::kBands; ++i) EXPECT_FLOAT_EQ(b.stored(i), ramp[partials::kBands - 1 - i]) << i;
    b.editor->menuCommand(R::kPartialMenu, R::kPaste);
    for (int i = 0; i < partials::kBands; ++i) EXPECT_FLOAT_EQ(b.stored(i), ramp[i]) << i;

    for (int s = partials::kImpulse; s <= partials::kShapes; ++s) {
        b.editor->menuCommand(R::kPartialMenu, s);
        for (int i = 0; i < partials::kBands; ++i) EXPECT_FLOAT_EQ(b.stored(i), partials::shape(s)[i]) << s << " " << i;
        EXPECT_FLOAT_EQ(b.editor->band(1), partials::shape(s)[1]) << "the picture follows";
    }
    // Other menus' commands and unknown values do nothing.
    b.values.sets.clear();
    b.editor->menuCommand(R::kBandMenu, R::kReset);
    b.editor->menuCommand(R::kPartialMenu, 7);
    EXPECT_TRUE(b.values.sets.empty());
    CPartialClipboard::clear();
}

TEST(PartialEditor, FollowsItsEightyValuesWhenTheyChangeElsewhere) {
    Bench b;
    for (const auto& [index, bound] : {std::pair{127, false}, {128, true}, {167, true}, {207, true}, {208, false}})
        EXPECT_EQ(b.editor->isBoundTo(0, index), bound) << index;
    EXPECT_FALSE(b.editor->isBoundTo(1, 130));

    b.values.put(0, kBase + 79, 0.25f);
    b.head.controlChanged(0, kBase + 79);
    const size_t before = b.presents();
    b.head.tick();
    EXPECT_FLOAT_EQ(b.editor->band(79), 0.25f);
    EXPECT_GT(b.presents(), before) << "redrawn";
}

TEST(PartialEditor, DrawsTheBandsAsBarsOfTheirLevelsInsideItsRectangle) {
    Bench b;
    b.expectDrawsInside(*b.editor);
    const CUIRectangle a = b.editor->area();
    // Harmonic 1's column: full at 1.0, empty at 0; the middle of the area
    // changes between them.
    const int x = b.x(1) + 5, y = (a.top + a.bottom) / 2;
    b.values.put(0, kBase, 1.0f);
    b.editor->sync();
    b.editor->draw(b.canvas.dc);
    const auto full = b.canvas.at(x, y);
    b.values.put(0, kBase, 0.0f);
    b.editor->sync();
    b.editor->draw(b.canvas.dc);
    const auto empty = b.canvas.at(x, y);
    EXPECT_NE(full, empty);
    // The band under the pointer shows in another colour.
    b.values.put(0, kBase, 1.0f);
    b.editor->sync();
    b.editor->hover(b.x(1), y);
    b.editor->draw(b.canvas.dc);
    EXPECT_NE(b.canvas.at(x, y), full);
    // A control too small for a painting area still draws, inside itself.
    Bench tiny({100, 100, 106, 120});
    tiny.expectDrawsInside(*tiny.editor);
}

}  // namespace
