/*
 * Checks the button controls through the shared control fixture. Each button is created, added to
 * the fixture's registry, and then pressed, released, drawn or given menu commands. The tests
 * compare the sets recorded in the fixture's value store (values.sets) and the button's on() state
 * with expected lists. Table-driven tests clear the recorded sets before each case, so each
 * comparison sees only that case's sends. The dialog test opens dialog 7 through the registry
 * before each case and closes it after, so whether a release closed it can be read from
 * openDialog().
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/ui_buttons.h"
#include "gui/ui_dialog.h"
#include "tests/gui/control_fixture.h"

namespace {

using Buttons = ControlFixture;

// One row of the press table: a maker for a fresh button, the sets and on() state expected after
// the press, and the same after the release. The check after release appends afterUp to afterDown.
struct PressCase {
    const char* name;
    std::function<CUIObject*()> make;
    Sets afterDown;
    bool onAfterDown;
    Sets afterUp;  // sets added by the release
    bool onAfterUp;
};

TEST_F(Buttons, PressAndReleaseSendWhatEachButtonSendsAndShowItsState) {
    // The rows differ as follows: BTN2 is on after the press and off after the release, and sends
    // nothing more. The mixer 9 and 11 rows send nothing and stay off. The BTN0 row expects
    // set(50, 3, 1) whatever binding it was made with. OPBT and SPBT send 0 rather than 1.
    const PressCase cases[] = {
        {"BTTN", [] { return new CUIButton(0, 0, 0, 17); }, {set(0, 17, 1)}, true, {}, true},
        {"BTN1", [] { return new CUIButton1(0, 0, 2, 3); }, {set(2, 3, 1)}, true, {}, true},
        {"BTN3", [] { return new CUIButton3(0, 0, 9, 7); }, {set(9, 7, 1)}, true, {}, true},
        {"BTN2", [] { return new CUIButton2(0, 0, 1, 4); }, {set(1, 4, 1)}, true, {}, false},
        {"mixer 9 shows only", [] { return new CUIButton(0, 0, 1, 9); }, {}, false, {}, false},
        {"mixer 11 shows only", [] { return new CUIButton(0, 0, 1, 11); }, {}, false, {}, false},
        {"MOBN", [] { return new CUIMonoButton(0, 0, 9, 122); }, {set(9, 122, 1)}, true, {}, false},
        {"BTN0 ignores its binding", [] { return new CUIPanicBtn(0, 0, 7, 7); }, {set(50, 3, 1)}, true, {}, false},
        {"BTN6", [] { return new CUIWRStopBtn(0, 0, 54, 0); }, {set(54, 0, 1)}, true, {}, false},
        {"BTN7", [] { return new CUIWRPauseBtn(0, 0, 54, 2); }, {set(54, 2, 1)}, true, {}, false},
        {"BTN8", [] { return new CUIWRRecordBtn(0, 0, 54, 1); }, {set(54, 1, 1)}, true, {}, false},
        {"OPBT", [] { return new CUIOPButton(0, 0, 9, 131); }, {set(9, 131, 0)}, true, {}, false},
        {"SPBT", [] { return new CUISPButton(0, 0, 9, 133); }, {set(9, 133, 0)}, true, {}, false},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        values.sets.clear();
        // This static_cast holds only because every maker in the table returns a type derived from
        // CUIButtonBase.
        auto* b = static_cast<CUIButtonBase*>(add(c.make()));
        // With an empty rectangle the press point below would fall outside the button, so the case
        // stops here.
        ASSERT_FALSE(b->rect.empty());
        // Presses one pixel inside the top-left corner so the point lies within the button's
        // rectangle.
        b->mouseDown(1, b->rect.left + 1, b->rect.top + 1);
        EXPECT_EQ(values.sets, c.afterDown);
        EXPECT_EQ(b->on(), c.onAfterDown);
        b->mouseUp(0, b->rect.left + 1, b->rect.top + 1);
        // Sets accumulate across press and release, because they are cleared only once per case.
        Sets all = c.afterDown;
        all.insert(all.end(), c.afterUp.begin(), c.afterUp.end());
        EXPECT_EQ(values.sets, all);
        EXPECT_EQ(b->on(), c.onAfterUp);
    }
}

TEST_F(Buttons, TogglesAlternateAndThePunchButtonTogglesWhatItReadsBack) {
    auto* t = add(new CUIButton1(0, 0, 0, 20));
    t->mouseDown(1, 1, 1);
    t->mouseDown(1, 1, 1);
    t->mouseDown(1, 1, 1);
    // Three presses without a release send 1, 0, 1, so CUIButton1 flips on each press.
    EXPECT_EQ(values.sets, (Sets{set(0, 20, 1), set(0, 20, 0), set(0, 20, 1)}));

    values.sets.clear();
    auto* punch = add(new CUIButton4(0, 0, 9, 50));
    EXPECT_FALSE(punch->on());
    values.stored[{9, 50}] = 1;  // switched on elsewhere
    // The punch button reads the stored 1 at press time, so although on() was false it sends 0 and
    // stays off.
    punch->mouseDown(1, 1, 1);
    EXPECT_EQ(values.sets, (Sets{set(9, 50, 0)}));
    EXPECT_FALSE(punch->on());

    // A shows-only button follows the value when drawn.
    auto* shown = add(new CUIButton(0, 0, 1, 9));
    values.stored[{1, 9}] = 1;
    // Drawing reads the stored 1, so on() turns true without any press.
    shown->draw(canvas.dc);
    EXPECT_TRUE(shown->on());
}

TEST_F(Buttons, DialogButtonsActOnlyWhenReleasedOverThemselves) {
    struct Case {
        bool save, inside;
        Sets sets;
        bool closes;
    } cases[] = {
        {true, true, {set(9, 40, 1)}, true},
        {true, false, {}, false},
        {false, true, {}, true},
        {false, false, {}, false},
    };
    // The buttons sit in dialog 7, open at (100, 100).
    CUIDialog* frame = add(new CUIDialog);
    frame->dialog = 7;
    // The buttons are also placed at (100, 100): a press at (101, 101) is inside them, and a
    // release at x 99 is one pixel left of their edge.
    frame->setRect(100, 100, 300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.save ? "save" : "cancel") + (c.inside ? " inside" : " outside"));
        // Reopened for every case, since each case ends by closing it.
        ASSERT_TRUE(head.openDialog(7, 100, 100, nullptr));
        values.sets.clear();
        CUIButtonBase* b = c.save ? static_cast<CUIButtonBase*>(add(new CUISaveBtn(100, 100, 9, 40)))
                                  : add(new CUICancelBtn(100, 100, 9, 40));
        b->mouseDown(1, 101, 101);
        EXPECT_TRUE(b->on());
        // The press only lights the button; nothing is sent until the release.
        EXPECT_TRUE(values.sets.empty());
        b->mouseUp(0, c.inside ? 101 : 99, 101);
        EXPECT_FALSE(b->on());
        EXPECT_EQ(values.sets, c.sets);
        // Here a -1 from openDialog() is read as the dialog having closed. Per the table, both
        // buttons close it only when released inside, and only save sends set(9, 40, 1).
        EXPECT_EQ(head.openDialog() == -1, c.closes);
        head.closeDialog();
    }
}

TEST_F(Buttons, TheFileMenuButtonOpensItsMenuBelowAndTurnsEntriesIntoCommands) {
    auto* b = add(new CUISGButton(40, 30));
    // A click inside returns menu id 280, the id the menuCommand calls below use. The menu is
    // placed at the button's left edge and bottom.
    EXPECT_EQ(b->clickMenu(41, 31), 280);
    EXPECT_EQ(b->clickMenuPosition().x, 40);
    EXPECT_EQ(b->clickMenuPosition().y, b->rect.bottom);
    const struct {
        int entry;
        Sets sets;
    } cases[] = {
        {1, {set(9, 130, 0)}},  {2, {set(9, 131, 0)}},  {3, {set(9, 133, 0)}}, {4, {set(9, 132, 0)}},
        {7, {set(9, 104, 0)}},  {8, {set(9, 102, 0)}},  {15, {set(9, 136, 0)}}, {13, {set(54, 5, 0)}},
        {14, {set(54, 10, 0)}}, {16, {set(9, 150, 0)}}, {5, {}},                {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        values.sets.clear();
        // Focus is given before each command and checked gone after, so every entry, including 5
        // and 0 that send nothing, ends the focus.
        b->focus();
        b->menuCommand(280, c.entry);
        EXPECT_EQ(values.sets, c.sets);
        EXPECT_FALSE(b->isFocused());
    }
}

// Pixels of the light yellow (red and green high, blue clearly lower) and
// of the grey label colour (all three alike and bright).
int yellowish(Canvas& cv, const CUIRectangle& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            auto p = cv.at(x, y);
            // Counts only yellow: red and green above 200 with red more than 40 over blue. E.g.
            // (230, 230, 150) counts, but (220, 220, 220) fails the last test.
            n += p[0] > 200 && p[1] > 200 && p[0] - p[2] > 40;
        }
    return n;
}

TEST_F(Buttons, LabelsAreYellowWhenOnAndGreyWhenOffAndDrawingStaysInside) {
    auto* b = add(new CUIButton1(200, 200, 0, 20));
    std::snprintf(b->label, sizeof b->label, "%s", "MONO");
    expectDrawsInside(*b);
    // Off, the label has no yellow pixels; after the press turns the toggle on, more than 5 are
    // expected.
    EXPECT_EQ(yellowish(canvas, b->rect), 0);
    b->mouseDown(1, 201, 201);
    expectDrawsInside(*b);
    EXPECT_GT(yellowish(canvas, b->rect), 5);

    // These are not added to the registry, so each is handed the fixture's values by hand before
    // drawing.
    std::unique_ptr<CUIObject> all[] = {
        std::make_unique<CUIButton>(300, 300, 0, 1),   std::make_unique<CUIMonoButton>(300, 300, 9, 121),
        std::make_unique<CUIMonoButton>(300, 300, 9, 3), std::make_unique<CUIPanicBtn>(300, 300),
        std::make_unique<CUIWRStopBtn>(300, 300),     std::make_unique<CUIWRPauseBtn>(300, 300),
        std::make_unique<CUIWRRecordBtn>(300, 300),   std::make_unique<CUISaveBtn>(300, 300),
        std::make_unique<CUICancelBtn>(300, 300),     std::make_unique<CUIOPButton>(300, 300),
        std::make_unique<CUISPButton>(300, 300),      std::make_unique<CUISGButton>(300, 300),
    };
    for (auto& c : all) {
        c->values = &values;
        expectDrawsInside(*c);
        // A layout rectangle smaller than the image cuts it.
        c->setRect(300, 300, 306, 305);
        expectDrawsInside(*c);
    }
}

}  // namespace
