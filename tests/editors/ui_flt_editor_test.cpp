// The formant filter editor: the drag arithmetic, what each drag kind
// changes under each link mode, the clamps, presses that grab nothing, the
// filter and phoneme clipboards, the reset, and the picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "editors/ui_flt_editor.h"
#include "gui/ui_menu_resource.h"
#include "platform/ui_window.h"
#include "tests/gui/control_fixture.h"
#include "voice/phoneme.h"

namespace {

using F = CUIFltEditor;
using R = CUIMenuResource;

constexpr int kAA = 0, kIY = 34;  // the first slots of two vowels
constexpr int kB = 12;             // the first slot of a plosive

struct Host : CFltEditorHost {
    std::unique_ptr<CPhoneme> model = std::make_unique<CPhoneme>();
    int slot = kAA;
    int changes = 0;
    CPhoneme* phonemeModel() override { return model.get(); }
    int selectedSlot() override { return slot; }
    void filterChanged() override { ++changes; }
};

// Spread formants, so every band has room to move: slot s's band k at
// 200 x 1.5^k Hz (band 8 at 100 Hz), level 0.5, bandwidth 100 + 10 k.
void spread(CPhoneme& m, int s, float scale = 1) {
    for (int k = 0; k < 8; ++k) m.setFormant(s, k, scale * 200 * std::pow(1.5f, float(k)), 0.5f, 100 + 10.0f * k);
    m.setFormant(s, 8, 100, 1, 500);
}

struct FltEditorTest : ControlFixture {
    Host host;
    // The layout's first-half editor on the filter page.
    F* editor = add(new F);
    FltEditorTest() {
        editor->setRect(44, 84, 862, 308);
        editor->attach(&host);
        F::clearClipboards();
        for (int s : {kAA, kAA + 1, kIY, kIY + 1, kB, kB + 1}) spread(*host.model, s);
        spread(*host.model, kAA + 1, 1.1f);  // B's neighbours differ from A's
    }
    CUIRectangle a() const { return editor->area(); }
    int width() const { return a().right - a().left; }
    int height() const { return a().bottom - a().top; }
    // The band's centre pixel, at the middle of the area's height.
    int xOf(int s, int band) const {
        float hz, l, w;
        host.model->formant(s, band, hz, l, w);
        return int(std::lround(editor->xOf(hz)));
    }
    // Presses band `band` of the edited half and drags by (dx, dy) pixels,
    // dy upwards.
    void dragBand(int band, int dx, int dy, int flags = 0) {
        const int x = xOf(host.slot + editor->half(), band), y = (a().top + a().bottom) / 2;
        editor->mouseDown(flags | ui::kLeftButton, x, y);
        ASSERT_EQ(editor->grabbed(), band);
        editor->drag(flags | ui::kLeftButton, x + dx, y - dy);
        editor->mouseUp(flags, x + dx, y - dy);
    }
    std::array<float, 3> band(int s, int k) const {
        std::array<float, 3> v;
        host.model->formant(s, k, v[0], v[1], v[2]);
        return v;
    }
};

TEST_F(FltEditorTest, DragsScaleCentreLevelAndBandwidthByTheAreaSize) {
    const struct Case {
        const char* what;
        int band, flags;
        float dx, dy;  // in area widths and heights
        float hz, level, width;  // factors of the values at the press
    } cases[] = {
        {"a full width right: centre x 160", 8, 0, 1, 0, 160, 1, 1},
        {"half a width right", 8, 0, 0.5f, 0, std::sqrt(160.0f), 1, 1},
        {"a full height up: level x 1000", 3, 0, 0, 1, 1, 1000, 1},
        {"a third of the height down", 3, 0, 0, -1.0f / 3, 1, 0.1f, 1},
        {"Shift, 0.4 of the height up: bandwidth x 40", 3, ui::kShift, 0, 0.4f, 1, 1, std::pow(10000.0f, 0.4f)},
        {"Shift, a small step right", 2, ui::kShift, 0.05f, 0, std::pow(160.0f, 0.05f), 1, 1},
        {"Ctrl, a quarter height up: bandwidth x 10", 4, ui::kControl, 0.3f, 0.25f, 1, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int s : {kAA, kAA + 1}) spread(*host.model, s);
        const auto before = band(kAA, c.band);
        dragBand(c.band, int(std::lround(c.dx * float(width()))), int(std::lround(c.dy * float(height()))), c.flags);
        const auto after = band(kAA, c.band);
        // A pixel of rounding in the drag distance.
        EXPECT_NEAR(after[0] / before[0], c.hz, c.hz * 0.01f);
        EXPECT_NEAR(after[1] / before[1], c.level, c.level * 0.06f);
        EXPECT_NEAR(after[2] / before[2], c.width, c.width * 0.06f);
    }
    EXPECT_EQ(host.changes, 7);
}

TEST_F(FltEditorTest, LinkModesDecideWhichHalvesAndSlotsADragChanges) {
    // What a drag of band 2 of half A changes, by place: A's, B's, another
    // vowel's (IY A) and a plosive's (B A) centre (c), level (l) and
    // bandwidth (w).
    const struct Case {
        int flags, link;
        const char *a, *b, *vowel, *plosive;
    } cases[] = {
        {0, F::kNoLinks, "cl", "", "", ""},
        {0, F::kLinkDiphone, "cl", "cl", "", ""},
        {0, F::kLinkFrequency, "c", "c", "c", ""},
        {0, F::kLinkLevel, "l", "l", "l", ""},
        {0, F::kLinkBandwidth, "", "", "", ""},
        {ui::kShift, F::kNoLinks, "cw", "", "", ""},
        {ui::kShift, F::kLinkDiphone, "cw", "cw", "", ""},
        {ui::kShift, F::kLinkFrequency, "", "", "", ""},
        {ui::kShift, F::kLinkLevel, "", "", "", ""},
        {ui::kShift, F::kLinkBandwidth, "w", "w", "w", ""},
        {ui::kControl, F::kNoLinks, "w", "w", "w", ""},
        {ui::kControl, F::kLinkDiphone, "w", "w", "w", ""},
        {ui::kControl, F::kLinkLevel, "w", "w", "w", ""},
    };
    // The link label opens menu 324; the choice comes back through it.
    const CUIRectangle label = editor->linkLabel();
    EXPECT_EQ(editor->clickMenu(label.left + 5, label.top + 5), R::kFilterLinkMenu);
    EXPECT_EQ(editor->clickMenu(label.left + 5, a().top + 20), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags) + " link " + std::to_string(c.link));
        for (int s : {kAA, kIY, kB}) spread(*host.model, s);
        spread(*host.model, kAA + 1, 1.1f);
        const CPhoneme before = *host.model;
        editor->menuCommand(R::kFilterLinkMenu, c.link);
        ASSERT_EQ(editor->linkMode(), c.link);
        dragBand(2, 12, 20, c.flags);
        const auto changed = [&](int s) {
            std::string out;
            for (int v = 0; v < 3; ++v)
                if (before.formants[s][2][v] != host.model->formants[s][2][v]) out += "clw"[v];
            return out;
        };
        EXPECT_EQ(changed(kAA), c.a);
        EXPECT_EQ(changed(kAA + 1), c.b);
        EXPECT_EQ(changed(kIY), c.vowel);
        EXPECT_EQ(changed(kB), c.plosive);
        // Nothing but band 2 moves anywhere.
        for (int s = 0; s < kPhonemeSlots; ++s)
            for (int k = 0; k < CPhoneme::kFormants; ++k) {
                if (k == 2) continue;
                ASSERT_EQ(std::memcmp(before.formants[s][k], host.model->formants[s][k], 12), 0) << s << " " << k;
            }
    }
}

TEST_F(FltEditorTest, CentresStayBetweenNeighboursAndBandwidthsWithinLimits) {
    // Band 2 of A lies between 300 and 675 Hz, of B between 330 and 742.5.
    editor->menuCommand(R::kFilterLinkMenu, F::kLinkDiphone);
    dragBand(2, 2 * width(), 0);
    EXPECT_FLOAT_EQ(band(kAA, 2)[0], band(kAA, 3)[0]);
    EXPECT_FLOAT_EQ(band(kAA + 1, 2)[0], band(kAA + 1, 3)[0]);
    dragBand(2, -2 * width(), 0);
    EXPECT_FLOAT_EQ(band(kAA, 2)[0], band(kAA, 1)[0]);
    EXPECT_FLOAT_EQ(band(kAA + 1, 2)[0], band(kAA + 1, 1)[0]);
    // Bands 7 and 8 go from 100 Hz to 16 kHz whatever their neighbours;
    // band 0 stops at 100 Hz.
    editor->menuCommand(R::kFilterLinkMenu, F::kNoLinks);
    dragBand(8, width() + 50, 0);
    EXPECT_FLOAT_EQ(band(kAA, 8)[0], 16000);
    dragBand(8, -2 * width(), 0);
    EXPECT_FLOAT_EQ(band(kAA, 8)[0], 100);
    dragBand(7, 2 * width(), 0);
    EXPECT_FLOAT_EQ(band(kAA, 7)[0], 16000);
    dragBand(0, -width(), 0);
    EXPECT_FLOAT_EQ(band(kAA, 0)[0], 100);
    // A bandwidth beyond 1..10000 Hz drops the whole edit, centre included
    // (band 5 is 150 Hz wide: a full height up would make 1.5 MHz).
    const auto five = band(kAA, 5);
    dragBand(5, 30, height(), ui::kShift);
    EXPECT_EQ(band(kAA, 5), five);
    dragBand(5, 0, height(), ui::kControl);
    EXPECT_EQ(band(kAA, 5), five);
    EXPECT_EQ(band(kIY, 5), band(kB, 5));  // no vowel took it
    // In every vowel slot a centre is taken as it comes, even beyond 16 kHz.
    spread(*host.model, kAA);
    editor->menuCommand(R::kFilterLinkMenu, F::kLinkFrequency);
    dragBand(2, width(), 0);
    EXPECT_NEAR(band(kIY, 2)[0], 160 * 450, 160 * 450 * 0.01);
}

TEST_F(FltEditorTest, PressesFarFromEveryBandOrOutsideTheAreaGrabNothing) {
    // Every band above 1.2 kHz: the area's left edge is more than 316
    // pixels from all of them.
    for (int k = 0; k < 9; ++k) host.model->setFormant(kAA, k, 1200.0f + 100.0f * float(k), 0.5f, 100);
    ASSERT_GT(xOf(kAA, 0) - a().left, 317);
    const CPhoneme before = *host.model;
    for (auto [x, y] : {std::pair{a().left + 1, a().top + 50}, std::pair{xOf(kAA, 0), editor->rect.top + 5}}) {
        editor->mouseDown(ui::kLeftButton, x, y);
        EXPECT_EQ(editor->grabbed(), -1);
        editor->drag(ui::kLeftButton, x + 200, y - 50);
        editor->mouseUp(0, x + 200, y - 50);
    }
    EXPECT_EQ(std::memcmp(&before.formants, &host.model->formants, sizeof before.formants), 0);
    EXPECT_EQ(host.changes, 0);
    // Near enough, the nearest band horizontally is grabbed.
    editor->mouseDown(ui::kLeftButton, xOf(kAA, 3) + 2, a().bottom - 2);
    EXPECT_EQ(editor->grabbed(), 3);
}

TEST_F(FltEditorTest, CopiesAndPastesFiltersAndWholePhonemes) {
    CPhoneme& m = *host.model;
    // Nothing copied yet: pastes do nothing.
    const CPhoneme start = m;
    editor->menuCommand(R::kFilterMenu, R::kPaste);
    editor->menuCommand(R::kFilterMenu, R::kPastePhoneme);
    EXPECT_EQ(std::memcmp(start.formants, m.formants, sizeof m.formants), 0);
    EXPECT_EQ(host.changes, 0);

    // AA's phoneme, all of it: both filters, both spectra, the time model.
    for (int b = 0; b < CPhoneme::kBands; ++b) {
        m.setSpectralValue(kAA, b, 0.01f * float(b));
        m.setSpectralValue(kAA + 1, b, 0.02f * float(b));
    }
    for (int v = 0; v < CPhoneme::kTimeValues; ++v) m.timeModel[kAA / 2][v] = 0.001f * float(v + 1);
    editor->menuCommand(R::kFilterMenu, R::kCopy);
    editor->menuCommand(R::kFilterMenu, R::kCopyPhoneme);
    const CPhoneme copied = m;

    host.slot = kIY;
    editor->menuCommand(R::kFilterMenu, R::kPaste);  // into IY's first half only
    EXPECT_EQ(std::memcmp(m.formants[kIY], copied.formants[kAA], sizeof m.formants[0]), 0);
    EXPECT_EQ(std::memcmp(m.formants[kIY + 1], copied.formants[kIY + 1], sizeof m.formants[0]), 0);

    // The second half's editor pastes the whole phoneme from its menu.
    F* second = add(new F);
    second->setRect(44, 340, 862, 564);
    second->index = 1;
    second->attach(&host);
    second->menuCommand(R::kFilterMenu, R::kPastePhoneme);
    EXPECT_EQ(std::memcmp(m.formants[kIY], copied.formants[kAA], sizeof m.formants[0] * 2), 0);
    EXPECT_EQ(std::memcmp(m.spectra[kIY], copied.spectra[kAA], sizeof m.spectra[0] * 2), 0);
    EXPECT_EQ(std::memcmp(m.timeModel[kIY / 2], copied.timeModel[kAA / 2], sizeof m.timeModel[0]), 0);
    EXPECT_EQ(std::memcmp(m.formants[kAA], copied.formants[kAA], sizeof m.formants[0] * 2), 0);
    EXPECT_EQ(host.changes, 2);
}

TEST_F(FltEditorTest, ResetTakesTheSetsFilterOrElseTheReferenceVowel) {
    CPhoneme& m = *host.model;
    // A set whose file is missing: F1..F6 from the reference table with
    // slot 0's levels and bandwidth ratios; the other bands stay.
    m.setNumber = 55;
    host.slot = kIY;
    editor->menuCommand(R::kFilterMenu, R::kReset);
    EXPECT_FLOAT_EQ(band(kIY, 0)[0], 320);
    EXPECT_FLOAT_EQ(band(kIY, 1)[0], 2190);
    EXPECT_FLOAT_EQ(band(kIY, 1)[1], band(kAA, 1)[1]);
    EXPECT_FLOAT_EQ(band(kIY, 1)[2], 2190 * band(kAA, 1)[2] / band(kAA, 1)[0]);
    EXPECT_FLOAT_EQ(band(kIY, 6)[0], 200 * std::pow(1.5f, 6.0f));
    // The factory set: the filter as the file holds it.
    CPhoneme factory;
    if (!factory.load("Factory")) GTEST_SKIP() << "no factory set installed";
    m.copyFrom(factory);
    m.setNumber = 0;
    const auto kept = band(kIY, 3);
    dragBand(3, 40, 30);
    ASSERT_NE(band(kIY, 3), kept);
    editor->menuCommand(R::kFilterMenu, R::kReset);
    EXPECT_EQ(band(kIY, 3), kept);
}

TEST_F(FltEditorTest, ShowsTheGrabbedBandAndTheOverallResponse) {
    // The info line names the grabbed band in Hz and dB.
    host.model->setFormant(kAA, 1, 1250, 0.1f, 80);
    char text[96];
    editor->infoText(1, text, sizeof text);
    EXPECT_STREQ(text, "[Filter  2]  Center:  1250 Bandwidth:    80 Level: -20");

    // The response: at a formant's centre its level, far off almost
    // nothing; the overall band cuts a notch as its level falls.
    CPhoneme& m = *host.model;
    for (int k = 0; k < 8; ++k) m.setFormant(kAA, k, 500.0f * float(k + 1), k == 2 ? 0.5f : 0.001f, 60);
    m.setFormant(kAA, 8, 8000, 1, 500);
    EXPECT_NEAR(F::response(m, kAA, 1500), 0.5f, 0.02f);
    EXPECT_LT(F::response(m, kAA, 1100), 0.05f);
    const float open = F::response(m, kAA, 1500);
    m.setFormant(kAA, 8, 1500, 0.01f, 500);
    EXPECT_LT(F::response(m, kAA, 1500), 0.05f * open);

    // Drawn inside its rectangle; the grabbed handle in its own colour.
    spread(m, kAA);
    expectDrawsInside(*editor);
    editor->mouseDown(ui::kLeftButton, xOf(kAA, 4), a().top + 40);
    ASSERT_EQ(editor->grabbed(), 4);
    editor->draw(canvas.dc);
    const int hx = xOf(kAA, 4), hy = int(std::lround(editor->yOfDb(20 * std::log10(0.5f))));
    EXPECT_EQ(canvas.at(hx, hy), (std::vector<int>{255, 0, 0}));
    editor->mouseUp(0, 0, 0);
    editor->draw(canvas.dc);
    EXPECT_NE(canvas.at(hx, hy), (std::vector<int>{255, 0, 0}));
}

}  // namespace
