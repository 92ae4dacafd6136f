/*
 * Tests the selection controls. It checks which menu a binding opens and where, how a chosen item
 * is sent as value/127 and read back, how keys step through a value list's items, a menu-less
 * selection that acts as a command, and that drawing stays in bounds. The ControlFixture's value
 * store records every set in values.sets and answers reads from values.stored. add() registers
 * each control. listedVoiceEntry supplies the entry and its sorted distinct item values to two
 * tests. The automation test calls selectionMenu and nextSelectionValue directly, without a
 * fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/ui_fields.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_selections.h"
#include "params/descriptors.h"
#include "params/system_entries.h"
#include "params/value_lists.h"
#include "tests/gui/control_fixture.h"

namespace {

using Selections = ControlFixture;
using namespace uikey;

// A voice entry with a value list of at least three items whose values are
// not simply 0, 1, 2, ... (so stepping by items differs from stepping by 1).
int listedVoiceEntry(std::vector<int>& items) {
    // Returns the first voice entry whose list holds at least three distinct values, or -1. items
    // ends up holding the sorted distinct values of the entry it returns.
    for (int i = 0; i < kVoiceEntries; ++i) {
        const int id = voiceDescriptors()[i].valueList;
        // A list id of 0 means the entry has no list.
        if (!id) continue;
        const ValueList& l = valueList(id);
        items.clear();
        for (int k = 0; k < l.count; ++k) items.push_back(l.items[k].value);
        // Sorting and removing repeats lets the tests compare it with the offered values and take
        // items[0] as the smallest.
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        if (items.size() >= 3) return i;
    }
    return -1;
}

TEST_F(Selections, EachSelectionOpensTheMenuOfItsBindingBelowItself) {
    const struct {
        int space, menu;
    } transport[] = {{43, 318}, {44, 317}, {45, 311}, {46, 312}, {47, 313}};
    for (const auto& t : transport) EXPECT_EQ(selectionMenu(t.space, 0), t.menu) << t.space;
    std::vector<int> items;
    const int entry = listedVoiceEntry(items);
    ASSERT_GE(entry, 0);
    // The menu offers the values of the entry's list.
    std::vector<int> offered;
    const int menu = selectionMenu(0, entry);
    // Walks the menu until nextEntry gives 0. Only command entries carry a value, so other kinds
    // are skipped.
    for (int i = CUIMenuResource::firstEntry(menu); i; i = CUIMenuResource::nextEntry(menu, i))
        if (CUIMenuResource::entry(i).kind == CUIMenuResource::kCommand) offered.push_back(CUIMenuResource::value(i));
    std::sort(offered.begin(), offered.end());
    offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
    EXPECT_EQ(offered, items);
    // Space 13 with entry 0 has no menu.
    EXPECT_EQ(selectionMenu(13, 0), 0);
    // The transport bar's selections: each menu lists what its value can be.
    for (int space = 43; space <= 47; ++space)
        EXPECT_NE(CUIMenuResource::firstEntry(selectionMenu(space, 0)), 0) << space;
    EXPECT_STREQ(CUIMenuResource::labelOf(selectionMenu(47, 0), 4), "1/16 note");
    EXPECT_STREQ(CUIMenuResource::labelOf(selectionMenu(46, 0), 8), "8");
    // Entries below 0 or past the last voice entry give no menu.
    EXPECT_EQ(selectionMenu(0, -1), 0);
    EXPECT_EQ(selectionMenu(0, kVoiceEntries), 0);

    CUISelectionBase* kinds[] = {add(new CUISelection(50, 60, 44, 0)), add(new CUISelection2(50, 60, 44, 0)),
                                 add(new CUISelection3(50, 60, 44, 0))};
    for (CUISelectionBase* s : kinds) {
        // A click inside any of the three kinds opens 317, the same menu selectionMenu gives for
        // space 44. It opens at the left edge and at the control's bottom, so it appears below the
        // control.
        EXPECT_EQ(s->clickMenu(51, 61), 317) << s->typeCode();
        EXPECT_EQ(s->clickMenuPosition().x, 50);
        EXPECT_EQ(s->clickMenuPosition().y, s->rect.bottom);
    }
}

TEST_F(Selections, AChosenEntryIsSentAsValueOver127AndReadBackAfterwards) {
    auto* s = add(new CUISelection2(10, 10, 1, 2));
    // The second argument is the chosen value: 5 is kept and sent as 5/127.
    s->menuCommand(999, 5);
    EXPECT_EQ(s->value, 5);
    EXPECT_EQ(values.sets, (Sets{set(1, 2, 5 / 127.0f)}));
    values.stored[{1, 2}] = 9 / 127.0f;  // changed elsewhere
    // sync turns the stored 9/127 back into 9.
    s->sync();
    EXPECT_EQ(s->value, 9);

    // The circular one reads the value back before its menu opens.
    auto* c = add(new CUISelection3(10, 40, 1, 2));
    values.stored[{1, 2}] = 3 / 127.0f;
    // The stored 3/127 is read back as 3 by the time clickMenu returns.
    c->clickMenu(11, 41);
    EXPECT_EQ(c->value, 3);
}

TEST_F(Selections, KeysStepThroughTheItemsAndOtherKeysGoToTheHost) {
    std::vector<int> items;
    const int entry = listedVoiceEntry(items);
    ASSERT_GE(entry, 0);
    const int n = int(items.size());
    auto* s = add(new CUISelection(10, 10, 0, entry));
    // Up and Down move one item and stop at the ends. Home and End jump to the first and last
    // item. A page is four items, clamped: with n = 3, PageUp from items[0] lands on items[2].
    const struct {
        int from, key, to;
    } cases[] = {
        {items[0], kUp, items[1]},
        {items[1], kDown, items[0]},
        {items[0], kDown, items[0]},
        {items[n - 1], kUp, items[n - 1]},
        {items[1], kEnd, items[n - 1]},
        {items[n - 1], kHome, items[0]},
        {items[0], kPageUp, items[std::min(4, n - 1)]},
        {items[n - 1], kPageDown, items[std::max(n - 5, 0)]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        s->value = c.from;
        // Every handled key sends a value, even one clamped at an end that leaves it unchanged.
        EXPECT_TRUE(s->key(c.key, 0, 0));
        EXPECT_EQ(s->value, c.to);
        EXPECT_EQ(values.sets.back(), set(0, entry, c.to / 127.0f));
    }
    const size_t sent = values.sets.size();
    // Unhandled keys return false and send nothing.
    EXPECT_FALSE(s->key('A', 'a', 0));
    EXPECT_FALSE(s->key(kDelete, 127, 0));
    EXPECT_EQ(values.sets.size(), sent);

    // Two-way switches stop at 1; a list-less binding steps by one.
    auto* sw = add(new CUISelection(10, 10, 43, 0));
    // Binding 43 tops out at 1.
    EXPECT_TRUE(sw->key(kEnd, 0, 0));
    EXPECT_EQ(sw->value, 1);
    auto* free = add(new CUISelection(10, 10, 45, 0));
    free->value = 4;
    // Binding 45 steps by one: 4 becomes 5.
    free->key(kUp, 0, 0);
    EXPECT_EQ(free->value, 5);
}

TEST_F(Selections, AMenulessCircularSelectionIsACommandAndRecorderOnesFollowTheTick) {
    auto* cmd = add(new CUISelection3(10, 10, 54, 1));
    // Binding 54, 1 has no menu, so a press sends 0 instead.
    ASSERT_EQ(cmd->clickMenu(11, 11), 0);
    cmd->mouseDown(1, 11, 11);
    EXPECT_EQ(values.sets, (Sets{set(54, 1, 0)}));
    values.stored[{54, 1}] = 1;
    // idle reads the stored 1.0 and shows it as 127.
    cmd->idle();
    EXPECT_EQ(cmd->value, 127);
}

TEST_F(Selections, DrawingStaysInside) {
    values.texts[{1, 2}] = "a very long item text for a small field";
    CUISelectionBase* all[] = {add(new CUISelection(100, 100, 1, 2)), add(new CUISelection2(100, 200, 1, 2)),
                               add(new CUISelection3(100, 300, 1, 2))};
    for (CUISelectionBase* s : all) {
        s->value = 100;
        s->focus();
        expectDrawsInside(*s);
    }
}

}  // namespace

namespace {

// The automation list skips values 3 to 8: Up from 2 reaches 9, Down from 9 returns to 2, and End
// from 14 gives 23.
TEST(AutomationSelection, OffersTheScoreLanesAndStepsThroughThem) {
    EXPECT_EQ(selectionMenu(9, kSystemAutomation), CUIMenuResource::kAutomationMenu);
    EXPECT_STREQ(CUIMenuResource::labelOf(CUIMenuResource::kAutomationMenu, 20), "Volume");
    // Lanes 3..8 do not exist: the keys skip them.
    EXPECT_EQ(nextSelectionValue(9, kSystemAutomation, 2, uikey::kUp), 9);
    EXPECT_EQ(nextSelectionValue(9, kSystemAutomation, 9, uikey::kDown), 2);
    EXPECT_EQ(nextSelectionValue(9, kSystemAutomation, 14, uikey::kEnd), 23);
}

}  // namespace
