// The registry's menus and dialogs: right-click rules, chosen entries,
// dialog frames, the about and wait boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/draw_target.h"
#include "gui/ui_background.h"
#include "gui/ui_dialog.h"
#include "gui/ui_head.h"
#include "gui/ui_menu.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_object.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"
#include "params/descriptors.h"
#include "params/value_lists.h"

namespace {

using R = CUIMenuResource;

// A fixed 900 by 600 client area, which the placement tests below depend on; frames handed to
// present are discarded.
struct Screen : CDrawTarget {
    void clientSize(int& w, int& h) override { w = 900, h = 600; }
    void present(const unsigned char*, int, int, int, int, int, int, int) override {}
    void setCursor(int) override {}
};

struct Values : CUIValues {
    void setValue(int, int, float) override {}
    float value(int, int) override { return 0; }
    // Writes an empty string whenever the buffer has room for one.
    void valueText(int, int, char* t, int size) override { if (size > 0) t[0] = 0; }
};

struct Learn : CUIMidiLearn {
    std::vector<std::string> log;
    // Logs "learn s/i" and "forget s/i", which the parameter-menu test compares against the
    // clicked binding.
    void midiLearn(int s, int i) override { log.push_back("learn " + std::to_string(s) + "/" + std::to_string(i)); }
    void midiForget(int s, int i) override { log.push_back("forget " + std::to_string(s) + "/" + std::to_string(i)); }
};

// A control with an optional left-click menu that writes down what reached it.
struct Item : CUIObject {
    std::vector<std::string>* log;
    // Zero means a left press opens no menu; a menu id makes the press open that menu below the
    // control.
    int menuOnClick = 0;
    Item(int layer, int space, int index, CUIRectangle r, std::vector<std::string>* l)
        : CUIObject(layer, space, index, 0), log(l) {
        rect = r;
        page = -1;
    }
    void sync() override {}
    int clickMenu(int, int) override { return menuOnClick; }
    CUIPoint clickMenuPosition() const override { return {rect.left, rect.bottom}; }
    void menuCommand(int m, int v) override { log->push_back("menu " + std::to_string(m) + " " + std::to_string(v)); }
    void mouseDown(int, int, int) override { log->push_back("down"); }
    void hover(int, int) override { log->push_back("hover"); }
    bool key(int k, int, int) override {
        log->push_back("key " + std::to_string(k));
        // Reports the key as unused, so the open dialog still gets it after this control has
        // logged it.
        return false;
    }
    void idle() override { log->push_back("idle"); }
};

struct RegistryMenus : ::testing::Test {
    Screen screen;
    Values values;
    Learn learn;
    CUnifiedDC dc;
    std::vector<std::string> log;
    CUIHead* head = nullptr;
    void SetUp() override {
        dc.init(&screen);
        // The colour effect is reset to 0 here and in TearDown, so each test starts from the
        // default colours.
        dc.setColorEffect(0);
        head = new CUIHead(&dc, &values);
        head->setMidiLearn(&learn);
        head->add(new CUIBackground);
    }
    void TearDown() override {
        delete head;
        dc.setColorEffect(0);
    }
    Item* item(int layer, int space, int index, CUIRectangle r) {
        auto* c = new Item(layer, space, index, r, &log);
        head->add(c);
        return c;
    }
    CUIDialog* frame(int n, CUIRectangle r) {
        auto* f = new CUIDialog;
        f->dialog = n;
        f->setRect(r.left, r.top, r.right, r.bottom);
        head->add(f);
        return f;
    }
};

TEST_F(RegistryMenus, RightClicksOnTheBackgroundOpenTheColourOrTheHelpMenu) {
    struct Case {
        int x, y, menu;
    } cases[] = {{10, 10, R::kColourMenu}, {79, 39, R::kColourMenu}, {80, 10, R::kHelpMenu}, {300, 300, R::kHelpMenu}};
    for (const Case& c : cases) {
        head->rightClick(c.x, c.y);
        ASSERT_TRUE(head->menuIsOpen()) << c.x << "," << c.y;
        EXPECT_EQ(head->popup().rootMenu(), c.menu) << c.x << "," << c.y;
        EXPECT_EQ(head->popup().area().left, c.x);
        EXPECT_TRUE(head->key(CUIMenu::kKeyEscape, 0, 0));
        EXPECT_FALSE(head->menuIsOpen());
    }
}

TEST_F(RegistryMenus, AnOpenMenuStaysOnTopOfAFullRedrawAndClosesOntoIt) {
    auto at = [&](int x, int y) {
        const uint8_t* p = dc.backBuffer().pixel(x, y);
        // Returns bytes 2, 1 and 0 of the back-buffer pixel, the order used for highlight below.
        return std::vector<int>{p[2], p[1], p[0]};
    };
    head->rightClick(300, 300);
    const CUIRectangle lit = head->popup().entryArea(head->popup().highlighted());
    const std::vector<int> highlight = {0x32, 0x32, 0x46};
    EXPECT_EQ(at(lit.right - 2, lit.top + 1), highlight);
    head->setSelectedPart(2);  // something changes below the menu
    head->redrawAll();
    // A full redraw under an open menu must repaint the menu over it, so the highlighted pixel
    // survives.
    EXPECT_EQ(at(lit.right - 2, lit.top + 1), highlight);
    EXPECT_TRUE(head->key(CUIMenu::kKeyEscape, 0, 0));
    const std::vector<int> restored = at(lit.right - 2, lit.top + 1);
    head->redrawAll();
    // After Escape, the pixel must equal what a fresh full redraw gives, so the area under the
    // menu was fully restored.
    EXPECT_EQ(at(lit.right - 2, lit.top + 1), restored);
}

TEST_F(RegistryMenus, TheColourMenuPicksTheColourEffects) {
    // codes[v] is the colour effect that entry v of the colour menu must set.
    const int codes[17] = {0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 100, 102, 103, 101, 104, 105, 106};
    for (int v = 0; v < 17; ++v) {
        head->rightClick(5, 5);
        ASSERT_TRUE(head->menuIsOpen());
        head->menuChosen(R::entryOf(R::kColourMenu, v));
        EXPECT_EQ(dc.colorEffect(), codes[v]) << v;
        head->key(CUIMenu::kKeyEscape, 0, 0);
    }
    // By keyboard: the inverted submenu's third entry.
    head->rightClick(5, 5);
    // Down, Right into the submenu, then Down twice reaches the entry that also sets codes[12],
    // 103.
    for (int k : {CUIMenu::kKeyDown, CUIMenu::kKeyRight, CUIMenu::kKeyDown, CUIMenu::kKeyDown}) head->key(k, 0, 0);
    EXPECT_TRUE(head->key(CUIMenu::kKeyEnter, 0, 0));
    EXPECT_FALSE(head->menuIsOpen());
    EXPECT_EQ(dc.colorEffect(), 103);
    head->menuChosen(0);  // no entry: nothing
    // R::kEntries, the first value past the entries, also changes nothing.
    head->menuChosen(R::kEntries);
    EXPECT_EQ(dc.colorEffect(), 103);
}

TEST_F(RegistryMenus, AParameterMenuAsksForMidiLearnOfTheClickedBinding) {
    int entry = -1;
    // Takes the first voice parameter that has a context menu.
    for (int i = 0; i < kVoiceEntries && entry < 0; ++i)
        if (voiceDescriptors()[i].contextMenu) entry = i;
    ASSERT_GE(entry, 0);
    const int address = entry + 2 * 1024;  // part 2
    EXPECT_EQ(parameterContextMenu(0, address), voiceDescriptors()[entry].contextMenu);
    item(2, 0, address, {400, 400, 450, 450});
    Item* plain = item(2, 54, 3, {500, 400, 550, 450});  // no parameter menu

    head->rightClick(410, 410);
    ASSERT_TRUE(head->menuIsOpen());
    EXPECT_EQ(head->popup().rootMenu(), voiceDescriptors()[entry].contextMenu);
    // Enter on the first entry asks for learn; the second menu's next entry asks the learner to
    // forget the same binding.
    head->key(CUIMenu::kKeyEnter, 0, 0);
    head->rightClick(410, 410);
    head->key(CUIMenu::kKeyDown, 0, 0);
    head->key(CUIMenu::kKeyEnter, 0, 0);
    const std::string binding = "0/" + std::to_string(address);
    EXPECT_EQ(learn.log, (std::vector<std::string>{"learn " + binding, "forget " + binding}));

    head->rightClick(510, 410);
    EXPECT_FALSE(head->menuIsOpen());
    // A control with no parameter menu opens nothing, but the head still remembers it as the
    // right-clicked control.
    EXPECT_EQ(head->contextControl(), plain);
}

TEST_F(RegistryMenus, AClickMenuRoutesItsValueToTheControlAndHoldsTheEvents) {
    Item* selection = item(2, 0, 5, {300, 300, 400, 320});
    selection->menuOnClick = R::listMenu(kListLfoWave);
    head->mouseDown(1, 310, 310);
    ASSERT_TRUE(head->menuIsOpen());
    EXPECT_EQ(head->popup().area().left, 300);
    EXPECT_EQ(head->popup().area().top, 320);
    head->mouseUp(0, 310, 310);  // the release of the opening click chooses nothing
    EXPECT_TRUE(head->menuIsOpen());
    EXPECT_TRUE(log.empty());

    // While the menu is open, keys and the tick leave the controls alone.
    head->tick();
    EXPECT_TRUE(head->key(CUIMenu::kKeyDown, 0, 0));
    EXPECT_TRUE(log.empty());
    const CUIRectangle saw = head->popup().entryArea(R::entryOf(R::listMenu(kListLfoWave), 3));
    head->mouseMove(0, saw.left + 2, saw.top + 2);
    head->mouseDown(1, saw.left + 2, saw.top + 2);
    head->mouseUp(0, saw.left + 2, saw.top + 2);
    EXPECT_FALSE(head->menuIsOpen());
    // Choosing entry 3 hands the control the menu id and the value 3.
    EXPECT_EQ(log, (std::vector<std::string>{"menu " + std::to_string(R::listMenu(kListLfoWave)) + " 3"}));

    // A press outside closes the menu and reaches no control.
    log.clear();
    head->mouseDown(1, 310, 310);
    // The second press, outside the menu, closes it and is not passed on to any control.
    head->mouseDown(1, 800, 100);
    EXPECT_FALSE(head->menuIsOpen());
    head->mouseUp(0, 800, 100);
    EXPECT_TRUE(log.empty());

    // A menu closed without a choice leaves the pointer free again.
    head->mouseDown(1, 310, 310);
    head->mouseUp(0, 310, 310);
    EXPECT_TRUE(head->key(CUIMenu::kKeyEscape, 0, 0));
    head->mouseMove(0, 320, 310);
    // After Escape, pointer moves reach controls again.
    EXPECT_EQ(log, (std::vector<std::string>{"hover"}));
}

TEST_F(RegistryMenus, ADialogPlacesItsMembersAndShowsThemOnlyWhileOpen) {
    CUIDialog* f = frame(1, {0, 0, 300, 200});
    auto* member = new Item(2, 0, 0, {0, 0, 40, 20}, &log);
    member->dialog = 1;
    member->dialogX = 22, member->dialogY = 26;
    head->add(member);
    Item* later = item(2, 0, 0, {200, 150, 300, 200});  // added later, still below the member
    // Dialog members follow their frame in the object list, so a control added later still goes
    // before the frame.
    EXPECT_EQ(later->next, f);
    EXPECT_EQ(member->previous, f);
    EXPECT_FALSE(member->visible());
    EXPECT_FALSE(f->visible());
    CIUIObject properties(member);
    ASSERT_TRUE(head->openDialog(1, 200, 150, &properties));
    EXPECT_EQ(head->openDialog(), 1);
    EXPECT_EQ(f->rect.left, 200);
    EXPECT_EQ(f->rect.top, 150);
    EXPECT_EQ(member->rect.left, 222);
    // Members sit at the frame's origin plus their dialog offset: (200, 150) + (22, 26) = (222,
    // 176), and they keep their width of 40, giving right = 262.
    EXPECT_EQ(member->rect.top, 176);
    EXPECT_EQ(member->rect.right, 262);
    EXPECT_TRUE(member->visible());
    EXPECT_EQ(head->hitTest(225, 180), member);
    EXPECT_EQ(f->handler, &properties);

    char text[16];
    ASSERT_TRUE(properties.getField("Width", text, sizeof text));
    EXPECT_STREQ(text, "40");
    EXPECT_TRUE(properties.setField("Height", "30"));
    // A height of 30 from top 176 gives bottom 206; a negative height and an unknown field are
    // refused.
    EXPECT_EQ(member->rect.bottom, 206);
    EXPECT_FALSE(properties.setField("Height", "-3"));
    EXPECT_FALSE(properties.setField("Colour", "3"));

    EXPECT_FALSE(head->openDialog(7, 10, 10, nullptr));
    // Opening an unknown dialog fails and leaves none open (-1).
    EXPECT_EQ(head->openDialog(), -1);
}

TEST_F(RegistryMenus, DialogsMoveIntoTheWindowOnEvenCoordinates) {
    CUIDialog* f = frame(3, {0, 0, 301, 201});
    struct Case {
        int x, y, left, top;
    } cases[] = {{895, 595, 594, 394}, {201, 151, 200, 150}, {-30, 7, 0, 6}};
    for (const Case& c : cases) {
        const CUIRectangle covered = f->openAt(c.x, c.y, 900, 600);
        EXPECT_EQ(f->rect.left, c.left);
        EXPECT_EQ(f->rect.top, c.top);
        EXPECT_EQ(f->rect.right - f->rect.left, 301);
        EXPECT_EQ(covered.right, f->rect.right + 4);
        EXPECT_EQ(covered.bottom, f->rect.bottom + 4);
        EXPECT_LE(covered.right, 900);
        EXPECT_LE(covered.bottom, 600);
    }
}

TEST_F(RegistryMenus, EnterEscapeAndF5CloseADialogElseKeysGoBackToTheHost) {
    CUIDialog* f = frame(1, {0, 0, 300, 200});
    for (int k : {13, 27, 116}) {
        // With no dialog open these keys are not handled and go back to the host.
        EXPECT_FALSE(head->key(k, 0, 0)) << k;
        ASSERT_TRUE(head->openDialog(1, 100, 100, nullptr));
        EXPECT_TRUE(head->key(k, 0, 0)) << k;
        EXPECT_EQ(head->openDialog(), -1);
    }
    ASSERT_TRUE(head->openDialog(1, 100, 100, nullptr));
    EXPECT_FALSE(head->key('A', 'a', 0));
    EXPECT_EQ(head->openDialog(), 1);
    // A focused control that does not use the key leaves it to the dialog.
    Item* knob = item(2, 0, 0, {600, 500, 650, 550});
    head->mouseMove(0, 610, 510);
    // The hovered control sees the key first, reports it unused, and then the dialog closes.
    EXPECT_TRUE(head->key(27, 0, 0));
    EXPECT_EQ(log.back(), "key 27");
    EXPECT_EQ(head->openDialog(), -1);
    (void)knob;

    // The close box.
    ASSERT_TRUE(head->openDialog(1, 100, 100, nullptr));
    const CUIRectangle box = f->closeBox();
    // The close box sits 2 pixels inside the frame's top-right corner.
    EXPECT_EQ(box.right, f->rect.right - 2);
    EXPECT_EQ(box.top, f->rect.top + 2);
    head->mouseDown(1, box.left + 1, box.top + 1);
    EXPECT_EQ(head->openDialog(), -1);
}

TEST_F(RegistryMenus, TheAboutBoxAndTheWaitBoxHideOnAPress) {
    auto* about = new CUIAboutBox;
    auto* wait = new CUIWaitBox;
    head->add(about);
    head->add(wait);
    head->toggleAboutBox();
    EXPECT_EQ(head->openDialog(), 500);
    const int w = about->rect.right - about->rect.left, h = about->rect.bottom - about->rect.top;
    EXPECT_GT(w, 0);
    // Centred horizontally, and vertically centred plus 10.
    EXPECT_EQ(about->rect.left, (900 - w) / 2);
    EXPECT_EQ(about->rect.top, (600 - h) / 2 + 10);
    head->mouseDown(1, about->rect.left + 5, about->rect.top + 5);
    EXPECT_EQ(head->openDialog(), -1);
    head->toggleAboutBox();
    // Two toggles open and then close the box again.
    head->toggleAboutBox();
    EXPECT_EQ(head->openDialog(), -1);

    // The help menu's last entry shows the about box.
    head->rightClick(300, 300);
    head->key(CUIMenu::kKeyDown, 0, 0);
    head->key(CUIMenu::kKeyDown, 0, 0);
    head->key(CUIMenu::kKeyEnter, 0, 0);
    EXPECT_EQ(head->openDialog(), 500);

    head->toggleWaitBox("Rendering choir to file - please wait");
    EXPECT_EQ(head->openDialog(), 501);
    EXPECT_STREQ(wait->message, "Rendering choir to file - please wait");
    // Any press hides the wait box, even one outside it.
    head->mouseDown(1, 5, 5);
    EXPECT_EQ(head->openDialog(), -1);
    head->toggleWaitBox("again");
    // Hiding a wait box that is open closes it, leaving no dialog open.
    head->hideWaitBox();
    EXPECT_EQ(head->openDialog(), -1);
}

}  // namespace
