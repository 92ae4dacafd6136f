/*
 * Covers two things. First, the static menu table CUIMenuResource: labels and short labels, values
 * and maxima, entry indexing, stepping through the command values of a menu tree, and entries
 * rewritten at run time for programs and phoneme sets. Second, the CUIMenu popup drawn over a
 * Canvas: its measured layout, staying inside the window, where submenus open, keyboard and
 * pointer navigation, and how it draws over the screen and puts it back on close. The table is
 * global, so the rename and phoneme-set tests restore what they change.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "gui/ui_menu.h"
#include "gui/ui_menu_resource.h"
#include "files/global_data.h"
#include "params/value_lists.h"
#include "voice/phoneme.h"

namespace {

using R = CUIMenuResource;

// labelOf returns "error" both for a value its menu lacks, such as help value 2 or colour value
// 17, and for an unknown menu id such as 12345.
TEST(MenuTable, LooksUpLabelsValuesAndMaxima) {
    const int mod = R::listMenu(kListModSource), voices = R::listMenu(kListVoiceCount);
    const int split = R::listMenu(kListKeySplit);
    struct Case {
        int menu, value;
        const char* label;
    } cases[] = {
        {R::kColourMenu, 0, "RGB (standard)"}, {R::kColourMenu, 10, "invers RGB"},
        {R::kColourMenu, 16, "invers Black&White"}, {R::kColourMenu, 17, "error"},
        {R::kHelpMenu, 3, "About LYRENA..."}, {R::kHelpMenu, 2, "error"},
        {R::kFileMenu, 14, "Render choir loop..."}, {R::kParameterMenuAlt, 54, "MIDI forget"},
        {mod, 8, "neg. ModWheel"}, {voices, 12, "12 Voices"}, {voices, 9, "error"},
        {split, 0, "no split"}, {split, 60, "C4"}, {split, 127, "G9"},
        {R::kPrograms64, 63, "064-(empty)"}, {R::kBanks, 127, "128-(empty)"}, {R::kPrograms128, 0, "001-(empty)"},
        {R::kEnglishPhonemes, 0, "AA ( ODD )"}, {R::kEnglishPhonemes, 76, "ZH\t( SEIZURE )"},
        {R::kGermanPhonemes, 108, "C\t( dich )"}, {R::kGermanPhonemes, 50, "OY\t( neun )"},
        {12345, 0, "error"},
    };
    for (const Case& c : cases) EXPECT_STREQ(R::labelOf(c.menu, c.value), c.label) << c.menu << " " << c.value;
    EXPECT_STREQ(R::shortLabelOf(mod, 8), "-MWheel");
    EXPECT_STREQ(R::shortLabelOf(mod, 2), "Velo");

    // maximum is the largest value in the menu's tree: for the voice menu it is 16 even though
    // some counts, such as 9, are missing.
    EXPECT_EQ(R::maximum(R::kColourMenu), 16);
    EXPECT_EQ(R::maximum(voices), 16);
    EXPECT_EQ(R::maximum(split), 127);
    EXPECT_EQ(R::maximum(R::kBanks), 127);
    EXPECT_EQ(R::maximum(R::kGermanPhonemes), 112);
    // value gives -1 for any index outside 1 to used() - 1; index 0 is not an entry.
    for (int i : {-1, 0, R::kEntries, R::used()}) EXPECT_EQ(R::value(i), -1) << i;
    // contains finds the entry from the colour menu but not from the help menu or kColourNormal.
    const int invers = R::entryOf(R::kColourMenu, 12);
    EXPECT_EQ(R::value(invers), 12);
    EXPECT_TRUE(R::contains(R::kColourMenu, invers));
    EXPECT_FALSE(R::contains(R::kHelpMenu, invers));
    EXPECT_FALSE(R::contains(R::kColourNormal, invers));
}

// Each value list id from 1 to kListCount - 1 has a menu whose labels and maximum match the list.
// Ids 0 and kListCount map to 0, meaning no menu.
TEST(MenuTable, EveryValueListItemIsAnEntryOfItsMenu) {
    for (int id = 1; id < kListCount; ++id) {
        const ValueList& list = valueList(id);
        const int menu = R::listMenu(id);
        ASSERT_NE(menu, 0);
        for (int i = 0; i < list.count; ++i)
            EXPECT_STREQ(R::labelOf(menu, list.items[i].value), list.items[i].text) << id << " " << i;
        EXPECT_EQ(R::maximum(menu), valueListMaximum(id)) << id;
    }
    EXPECT_EQ(R::listMenu(0), 0);
    EXPECT_EQ(R::listMenu(kListCount), 0);
}

// Entries 1 to used() - 1 each store their own table index, and each menu's entries are numbered
// 1, 2, 3 in table order; seen counts per menu id. Every submenu entry points at a menu that has a
// first entry.
TEST(MenuTable, EntriesKnowTheirIndexAndMenusCountPositionsFromOne) {
    std::vector<int> seen(100000, 0);
    ASSERT_GT(R::used(), 1);
    ASSERT_LT(R::used(), R::kEntries);
    EXPECT_EQ(R::menuOf(R::used()), 0);
    for (int i = 1; i < R::used(); ++i) {
        const R::Entry& e = R::entry(i);
        ASSERT_GT(e.menu, 0);
        ASSERT_LT(e.menu, int(seen.size()));
        EXPECT_EQ(e.index, i);
        EXPECT_EQ(e.position, ++seen[size_t(e.menu)]) << i;
        if (e.kind == R::kSubmenu) {
            EXPECT_NE(R::firstEntry(e.submenu), 0) << e.label;
        }
    }
}

// previousValue and nextValue skip missing values: voice value 8 steps back to 7 and forward to
// 10. They stop at the ends, so 1 stays 1 backwards and 16 stays 16 forwards. A value not in the
// menu gives the first value for both.
TEST(MenuTable, StepsThroughTheCommandValuesOfAMenuTree) {
    const int voices = R::listMenu(kListVoiceCount), split = R::listMenu(kListKeySplit);
    struct Case {
        int menu, value, previous, next;
    } cases[] = {
        {voices, 8, 7, 10}, {voices, 1, 1, 2}, {voices, 16, 14, 16},
        {split, 11, 10, 12},  // across two octave submenus
        {split, 0, 0, 1}, {R::kColourMenu, 9, 8, 10}, {R::kHelpMenu, 1, 0, 3},
        {voices, 9, 1, 1},  // not in the menu: from the first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(R::previousValue(c.menu, c.value), c.previous) << c.menu << " " << c.value;
        EXPECT_EQ(R::nextValue(c.menu, c.value), c.next) << c.menu << " " << c.value;
    }
    EXPECT_EQ(R::firstValue(R::kColourMenu), 0);
    EXPECT_EQ(R::lastValue(R::kColourMenu), 16);
    EXPECT_EQ(R::lastValue(R::kFileMenu), 14);
}

// rename takes a group menu and a 1-based position within it, so position 2 in the first group of
// eight is value 1. It sets label, short label and check together, and fails for position 9 or an
// unknown menu.
TEST(MenuTable, ProgramEntriesAreRenamedAndCheckedAtRunTime) {
    const int group = R::kPrograms64 + 1;  // "Program 1-8"
    EXPECT_STREQ(R::labelOf(R::kPrograms64, 1), "002-(empty)");
    ASSERT_TRUE(R::rename(group, 2, true, "002-Choir"));
    const int i = R::entryOf(R::kPrograms64, 1);
    EXPECT_STREQ(R::entry(i).label, "002-Choir");
    EXPECT_STREQ(R::entry(i).shortLabel, "002-Choir");
    EXPECT_EQ(R::entry(i).check, 1);
    EXPECT_EQ(R::value(i), 1);
    EXPECT_FALSE(R::rename(group, 9, true, "nothing"));
    EXPECT_FALSE(R::rename(4711, 1, true, "nothing"));
    // Renaming back restores the shared table for the other tests.
    ASSERT_TRUE(R::rename(group, 2, false, "002-(empty)"));
    EXPECT_EQ(R::entry(i).check, 0);
}

TEST(MenuTable, ThePhonemeSetMenuNamesTheSetsAsTheirFilesAreAndTicksTheCurrentOne) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps parallel runs apart; the install folder points there
    // for the duration of the test.
    const fs::path home = fs::temp_directory_path() / ("lyrena_set_menu_" + std::to_string(getpid()));
    fs::create_directories(home / "Data");
    char previous[sizeof globalData().installFolder];
    std::memcpy(previous, globalData().installFolder, sizeof previous);
    std::snprintf(globalData().installFolder, sizeof globalData().installFolder, "%s/", home.c_str());
    auto model = std::make_unique<CPhoneme>();
    std::snprintf(model->name, sizeof model->name, "Tenor, bright");
    ASSERT_TRUE(model->savePath((home / "Data/FS03.phd").c_str()));    // set 26
    ASSERT_TRUE(model->savePath((home / "Data/UserSet02.phd").c_str()));  // set 41
    { std::ofstream((home / "Data/FS04.phd").string()) << "not a phoneme file"; }

    const int sets = R::listMenu(kListSetCommands);
    // The argument is the set to tick. Each set entry is relabelled as its file name, two spaces,
    // then the saved model's name, or "(empty)" if the file is missing or unreadable. Command
    // entries such as "Save set" keep their labels.
    R::refreshPhonemeSets(41);
    const struct {
        int value;
        const char* label;
        bool checked;
    } cases[] = {
        {26, "FS03  Tenor, bright", false}, {24, "FS01  (empty)", false}, {27, "FS04  (empty)", false},
        {41, "UserSet02  Tenor, bright", true}, {55, "UserSet16  (empty)", false},
        {99, "Save set", false}, {100, "Copy set", false}, {101, "Paste set", false},
    };
    for (const auto& c : cases) {
        const int i = R::entryOf(sets, c.value);
        ASSERT_NE(i, 0) << c.value;
        EXPECT_STREQ(R::entry(i).label, c.label);
        EXPECT_EQ(R::entry(i).check, c.checked ? 1 : 0) << c.value;
    }
    // The file goes and another set is the part's: the menu follows.
    fs::remove(home / "Data/FS03.phd");
    // A second refresh reads the folder again and moves the tick, so the removed file shows as
    // empty and set 41 loses its check.
    R::refreshPhonemeSets(26);
    EXPECT_STREQ(R::labelOf(sets, 26), "FS03  (empty)");
    EXPECT_EQ(R::entry(R::entryOf(sets, 26)).check, 1);
    EXPECT_EQ(R::entry(R::entryOf(sets, 41)).check, 0);

    // The install folder is put back before the temporary folder goes, so later tests see the old
    // path.
    std::memcpy(globalData().installFolder, previous, sizeof previous);
    fs::remove_all(home);
}

// ---- The popup.

struct Popup : ::testing::Test {
    Canvas canvas{900, 600};
    CUIMenu menu;
    // A row is the font's glyph height plus 4, the height the layout checks below expect.
    int lineHeight() { return canvas.dc.font().glyphHeight() + 4; }
};

// The width is a quarter of the widest label measured at letter spacing 2, rounded up, at least
// 20, plus 32. The height is a 4-pixel border on each side around three rows, and the separator
// adds 4 pixels before the last entry. Entries are inset 4 pixels at the left and right and 2 at
// the top, a point on the separator hits no entry, and opening highlights the first entry.
TEST_F(Popup, MeasuresItsEntriesAndLeavesSeparatorsOutOfTheHitTest) {
    ASSERT_TRUE(menu.open(&canvas.dc, 100, 50, R::kHelpMenu));
    CGLFont font;
    font.setLetterSpacing(2);
    const int widest = (font.measure("Quorix on the web...") + 3) / 4;
    const CUIRectangle a = menu.area();
    EXPECT_EQ(a.left, 100);
    EXPECT_EQ(a.top, 50);
    EXPECT_EQ(a.right - a.left, std::max(20, widest) + 32);
    EXPECT_EQ(a.bottom - a.top, 4 + 3 * lineHeight() + 4);
    const int help = R::entryOf(R::kHelpMenu, 0), about = R::entryOf(R::kHelpMenu, 3);
    const CUIRectangle first = menu.entryArea(help);
    EXPECT_EQ(first.left, 104);
    EXPECT_EQ(first.top, 52);
    EXPECT_EQ(first.right, a.right - 4);
    EXPECT_EQ(first.bottom, 52 + lineHeight());
    EXPECT_EQ(menu.entryArea(about).top, 52 + 2 * lineHeight() + 4);
    EXPECT_EQ(menu.entryAt(120, 52 + 2 * lineHeight() + 1), 0);  // the separator
    EXPECT_EQ(menu.entryAt(120, 52 + 2 * lineHeight() + 5), about);
    EXPECT_EQ(menu.highlighted(), help);

    // Opening an unknown menu fails and leaves the popup closed.
    CUIMenu none;
    EXPECT_FALSE(none.open(&canvas.dc, 10, 10, 4711));
    EXPECT_FALSE(none.isOpen());
}

TEST_F(Popup, StaysInsideTheWindowAndOpensSubmenusLeftWhenTheRightIsFull) {
    // Opened at 895,595, the menu is pushed back so that it ends exactly at the window's right and
    // bottom edges.
    ASSERT_TRUE(menu.open(&canvas.dc, 895, 595, R::kHelpMenu));
    CUIRectangle a = menu.area();
    EXPECT_EQ(a.right, 900);
    EXPECT_EQ(a.bottom, 600);

    // The colour menu shows its first submenu at once: right of the menu,
    // top aligned with the entry, or left of it near the right edge.
    ASSERT_TRUE(menu.open(&canvas.dc, 100, 100, R::kColourMenu));
    ASSERT_NE(menu.child(), nullptr);
    EXPECT_EQ(menu.child()->area().left, menu.area().right + 5);
    EXPECT_EQ(menu.child()->area().top, 100);
    ASSERT_TRUE(menu.open(&canvas.dc, 820, 100, R::kColourMenu));
    ASSERT_NE(menu.child(), nullptr);
    a = menu.area();
    EXPECT_LE(a.right, 900);
    EXPECT_EQ(menu.child()->area().right, a.left - 5);
}

TEST_F(Popup, KeysMoveTheHighlightEnterSubmenusAndChooseCommands) {
    // Opening the colour menu also opens the submenu of its highlighted first entry.
    ASSERT_TRUE(menu.open(&canvas.dc, 100, 100, R::kColourMenu));
    // Enter on a submenu entry chooses nothing.
    EXPECT_EQ(menu.key(CUIMenu::kKeyEnter), -1);
    EXPECT_TRUE(menu.isOpen());
    menu.key(CUIMenu::kKeyDown);
    EXPECT_EQ(menu.highlighted(), R::firstEntry(R::kColourMenu) + 1);
    // Right opens the highlighted entry's submenu and highlights its first entry, value 10. Ten
    // Downs then stop at value 16, the last entry.
    menu.key(CUIMenu::kKeyRight);
    ASSERT_NE(menu.child(), nullptr);
    EXPECT_EQ(menu.child()->highlighted(), R::entryOf(R::kColourMenu, 10));
    for (int i = 0; i < 10; ++i) menu.key(CUIMenu::kKeyDown);  // stops at the last
    EXPECT_EQ(menu.child()->highlighted(), R::entryOf(R::kColourMenu, 16));
    menu.key(CUIMenu::kKeyUp);
    menu.key(CUIMenu::kKeyLeft);  // back to the root: its submenu closes
    EXPECT_EQ(menu.child(), nullptr);
    // A key the menu does not use returns -1 and closes nothing.
    EXPECT_EQ(menu.key('A'), -1);
    EXPECT_TRUE(menu.isOpen());
    menu.key(CUIMenu::kKeyRight);
    menu.key(CUIMenu::kKeyDown);
    // Enter on a command returns that entry's table index and closes the whole popup.
    EXPECT_EQ(menu.key(CUIMenu::kKeyEnter), R::entryOf(R::kColourMenu, 11));
    EXPECT_FALSE(menu.isOpen());

    // Up and down pass over separators.
    ASSERT_TRUE(menu.open(&canvas.dc, 100, 100, R::kHelpMenu));
    menu.key(CUIMenu::kKeyDown);
    menu.key(CUIMenu::kKeyDown);
    EXPECT_EQ(menu.highlighted(), R::entryOf(R::kHelpMenu, 3));
    menu.key(CUIMenu::kKeyUp);
    EXPECT_EQ(menu.highlighted(), R::entryOf(R::kHelpMenu, 1));
    menu.key(CUIMenu::kKeyUp);
    menu.key(CUIMenu::kKeyUp);
    EXPECT_EQ(menu.highlighted(), R::entryOf(R::kHelpMenu, 0));
}

TEST_F(Popup, ThePointerHighlightsOpensSubmenusAndChoosesOnRelease) {
    ASSERT_TRUE(menu.open(&canvas.dc, 100, 100, R::kColourMenu));
    const int invers = R::firstEntry(R::kColourMenu) + 1;
    const CUIRectangle e = menu.entryArea(invers);
    // Moving onto a submenu entry both highlights it and opens its submenu.
    menu.move(e.left + 5, e.top + 2);
    EXPECT_EQ(menu.highlighted(), invers);
    ASSERT_NE(menu.child(), nullptr);
    // Releasing over a submenu entry, or outside every menu, chooses nothing and keeps the popup
    // open.
    EXPECT_EQ(menu.release(e.left + 5, e.top + 2), -1);  // a submenu entry
    EXPECT_EQ(menu.release(5, 5), -1);                    // outside
    EXPECT_TRUE(menu.isOpen());
    const int grey = R::entryOf(R::kColourMenu, 16);
    const CUIRectangle g = menu.child()->entryArea(grey);
    // Moving inside the child highlights there while the parent keeps its own highlight.
    menu.move(g.left + 3, g.top + 3);
    EXPECT_EQ(menu.child()->highlighted(), grey);
    EXPECT_EQ(menu.highlighted(), invers);
    EXPECT_EQ(menu.release(g.left + 3, g.top + 3), grey);
    EXPECT_FALSE(menu.isOpen());

    ASSERT_TRUE(menu.open(&canvas.dc, 100, 100, R::kColourMenu));
    // A press inside the popup keeps it open, while a press outside every menu closes it.
    menu.press(110, 110);  // inside
    EXPECT_TRUE(menu.isOpen());
    menu.press(600, 500);
    EXPECT_FALSE(menu.isOpen());
}

TEST_F(Popup, DrawsOverTheScreenAndPutsItBackWhenItCloses) {
    // A uniform ground of 10,200,30 makes blending measurable: the shadow scales it by 0.7, giving
    // 7,140,21.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 900; ++x) canvas.set(x, y, 10, 200, 30);
    const std::vector<uint8_t> before = canvas.snapshot();
    ASSERT_TRUE(menu.open(&canvas.dc, 300, 200, R::kColourMenu));
    const CUIRectangle a = menu.area();
    const CUIRectangle lit = menu.entryArea(menu.highlighted());
    // The highlight, the translucent body (over its own shadow there), the
    // shadow, the frame.
    EXPECT_EQ(canvas.at(lit.right - 2, lit.top + 1), rgb(0x32, 0x32, 0x46));
    const std::vector<int> body = canvas.at(a.right - 3, a.bottom - 2), expected = {201, 228, 204};
    const std::vector<int> shadow = canvas.at(a.right + 2, a.bottom + 2), dimmed = {7, 140, 21};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(body[size_t(i)], expected[size_t(i)], 2);
        EXPECT_NEAR(shadow[size_t(i)], dimmed[size_t(i)], 2);
    }
    EXPECT_EQ(canvas.at(a.left, a.top + 5), rgb(0x32, 0x32, 0x46));
    // Nothing outside the menus and their shadows changed.
    const CUIRectangle c = menu.child()->area();
    // Drawing may touch only each menu's area and a shadow band 4 pixels beyond its right and
    // bottom edges.
    for (auto [x, y] : canvas.changed(before)) {
        const bool inMenu = x >= a.left && x < a.right + 4 && y >= a.top && y < a.bottom + 4;
        const bool inChild = x >= c.left && x < c.right + 4 && y >= c.top && y < c.bottom + 4;
        ASSERT_TRUE(inMenu || inChild) << x << "," << y;
    }
    // Escape closes the popup and restores every pixel, and the last present spans the menu plus
    // its 4-pixel shadow width.
    menu.key(CUIMenu::kKeyEscape);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_TRUE(canvas.changed(before).empty());
    const DCRect shown = canvas.target.presents.back();
    EXPECT_EQ(shown.left, a.left);
    EXPECT_EQ(shown.right, a.right + 4);
}

}  // namespace
