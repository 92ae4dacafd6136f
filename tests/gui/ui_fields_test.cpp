/*
 * Tests the text fields through the shared control fixture. It covers edit fields keyed one key at
 * a time, the name field's Escape and Enter, focus passing between fields by clicks through the
 * registry, the big field's caret blink on idle ticks, info fields that follow their stored texts,
 * and drawing bounds. Store feeds texts to the fields by a space/index/key string. It records
 * every write-back in call order, so a test can check the last text written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gui/ui_fields.h"
#include "tests/gui/control_fixture.h"

namespace {

using Fields = ControlFixture;
using namespace uikey;

// Texts by key, as a dialog's handler or the program names hold them.
struct Store : CUITextStore {
    // Keyed as space/index/label, e.g. "1/0/Name"; the name field below uses an empty label,
    // giving "9/5/".
    std::map<std::string, std::string> texts;
    // Each storeText call as key=text, in call order.
    std::vector<std::string> stores;
    bool loadText(int space, int index, const char* key, char* text, int size) override {
        auto it = texts.find(std::to_string(space) + "/" + std::to_string(index) + "/" + key);
        // A missing key reports false and leaves the buffer untouched.
        if (it == texts.end()) return false;
        // snprintf cuts the text to the caller's size and terminates it when size is above zero.
        std::snprintf(text, size_t(size), "%s", it->second.c_str());
        return true;
    }
    void storeText(int space, int index, const char* key, const char* text) override {
        stores.push_back(std::to_string(space) + "/" + std::to_string(index) + "/" + key + "=" + text);
    }
};

// A key event: the key code and the character it types, 0 for keys that type none.
struct Key {
    int code, character;
};
// Lower-case letters get the upper-case code with the typed character kept, e.g. 'c' gives code 67
// and character 99; anything else uses itself for both.
constexpr Key chr(char c) { return {c >= 'a' && c <= 'z' ? c - 32 : c, c}; }
constexpr Key kBack{kBackspace, 8}, kDel{kDelete, 127}, kL{kLeft, 0}, kR{kRight, 0}, kSh{kShift, 0};

struct EditCase {
    const char* name;
    bool big;
    const char* start;
    std::vector<Key> keys;
    const char* text;
    int caret;
};

TEST_F(Fields, EditingKeysChangeTextAndCaret) {
    const EditCase cases[] = {
        {"type at the end", false, "ab", {chr('c'), chr('d')}, "abcd", 4},
        {"insert after moving left", false, "ab", {kL, chr('x')}, "axb", 2},
        {"backspace before the caret", false, "abc", {kL, kBack}, "ac", 1},
        {"backspace at the start does nothing", false, "abc", {kL, kL, kL, kL, kBack}, "abc", 0},
        {"right stops at the end", false, "ab", {kR, kR, chr('z')}, "abz", 3},
        {"delete empties the small field", false, "abc", {kL, kDel}, "", 0},
        {"the big field's first key replaces the marked text", true, "abc", {chr('x'), chr('y')}, "xy", 2},
        {"shift keeps the mark", true, "abc", {kSh, chr('q')}, "q", 1},
        {"a move clears the mark", true, "abc", {kL, chr('q')}, "abqc", 3},
        {"backspace on the mark empties it", true, "abc", {kBack, chr('k')}, "k", 1},
        {"delete in the big field removes at the caret", true, "abc", {kL, kL, kL, kDel}, "bc", 0},
        {"delete at the end of the big field", true, "abc", {kR, kDel}, "abc", 3},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store store;
        store.texts["1/0/Name"] = c.start;
        CUIEditField* f = c.big ? add(new CUIEditFieldBig(10, 10, 1, 0)) : add(new CUIEditField(10, 10, 1, 0));
        std::strcpy(f->label, "Name");
        f->store = &store;
        f->focus();
        // Focus puts the caret after the loaded text, e.g. 2 for "ab".
        EXPECT_EQ(f->caret, int(std::strlen(c.start)));
        size_t edits = 0;
        for (const Key& k : c.keys) {
            // Shift alone is no editing key and goes back to the host.
            EXPECT_EQ(f->key(k.code, k.character, 0), k.code != kShift);
            // Counts the keys expected to write back, Shift excluded.
            edits += k.code != kShift;
        }
        EXPECT_STREQ(f->text, c.text);
        EXPECT_EQ(f->caret, c.caret);
        // Written back after every key, under the label.
        ASSERT_EQ(store.stores.size(), edits);
        EXPECT_EQ(store.stores.back(), std::string("1/0/Name=") + c.text);
    }
}

TEST_F(Fields, TheTextIsLimitedTo27PrintableCharactersAndOtherKeysGoBack) {
    auto* f = add(new CUIEditField(10, 10, 0, 0));  // space 0: a local text
    f->focus();
    // All thirty letters report handled but only 27 stay; the text ends "yza", the 25th to 27th
    // letters.
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(f->key('A', 'a' + i % 26, 0));
    EXPECT_EQ(std::strlen(f->text), 27u);
    EXPECT_EQ(std::string(f->text).substr(24), "yza");
    EXPECT_TRUE(f->key(kBackspace, 8, 0));
    EXPECT_EQ(std::strlen(f->text), 26u);
    EXPECT_TRUE(f->key('B', 'b', 0));
    EXPECT_EQ(std::strlen(f->text), 27u);
    // Up, Escape, Tab and PageUp are refused by this field and leave the text unchanged.
    const Key refused[] = {{kUp, 0}, {kEscape, 27}, {0x09, 9}, {kPageUp, 0}};
    for (const Key& k : refused) EXPECT_FALSE(f->key(k.code, k.character, 0)) << k.code;
    EXPECT_EQ(std::strlen(f->text), 27u);
}

TEST_F(Fields, TheNameFieldRestoresWithEscapeKeepsWithEnterAndEndsEditing) {
    for (bool escape : {true, false}) {
        Store store;
        store.texts["9/5/"] = "Alto";
        auto* f = add(new CUIEditSelection(10, 10, 9, 5));
        f->store = &store;
        f->focus();
        // Focus marks the whole loaded name, so the first key replaces it, giving "so" rather than
        // "Altoso".
        EXPECT_TRUE(f->marked);
        f->key('S', 's', 0);
        f->key('O', 'o', 0);
        EXPECT_EQ(store.stores.back(), "9/5/=so");
        // Escape restores the text as loaded and writes it back; Enter keeps the typed text; both
        // end the focus.
        EXPECT_TRUE(f->key(escape ? kEscape : kEnter, escape ? 27 : 13, 0));
        EXPECT_FALSE(f->isFocused());
        EXPECT_STREQ(f->text, escape ? "Alto" : "so");
        EXPECT_EQ(store.stores.back(), escape ? "9/5/=Alto" : "9/5/=so");
    }
}

TEST_F(Fields, AClickedFieldTakesTheKeysFromTheRegistryAndGivesThemUpToTheNextOne) {
    Store store;
    store.texts["1/0/Width"] = "640";
    auto* a = add(new CUIEditField(100, 100, 1, 0));
    std::strcpy(a->label, "Width");
    a->store = &store;
    auto* b = add(new CUIEditField(100, 200, 0, 0));
    // The click at (101, 101) lands in field a; later keys go through the registry to the focused
    // field.
    head.mouseDown(1, 101, 101);
    head.mouseUp(0, 101, 101);
    // Backspace removes the last digit of "640" and '1' is typed, giving "641".
    EXPECT_TRUE(head.key(kBackspace, 8, 0));
    EXPECT_TRUE(head.key('1', '1', 0));
    EXPECT_STREQ(a->text, "641");
    EXPECT_FALSE(head.key(kUp, 0, 0));  // not an editing key: back to the host
    // A press on b at (101, 201) takes focus from a; the next key types into b, which starts
    // empty.
    head.mouseDown(1, 101, 201);
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(head.key('X', 'x', 0));
    EXPECT_STREQ(b->text, "x");
    EXPECT_STREQ(a->text, "641");
}

TEST_F(Fields, TheBigFieldsCaretBlinksEveryEightTicks) {
    auto* f = add(new CUIEditFieldBig(10, 10, 0, 0));
    f->focus();
    std::vector<int> presents;
    for (int i = 0; i < 17; ++i) {
        canvas.target.presents.clear();
        f->idle();
        if (!canvas.target.presents.empty()) presents.push_back(i);
    }
    // Over 17 idle calls only indices 7 and 15 present, one blink every eight ticks.
    EXPECT_EQ(presents, (std::vector<int>{7, 15}));
}

TEST_F(Fields, InfoFieldsFollowTheirTextAndTheBigOneSendsOnPress) {
    values.texts[{9, 36}] = "CPU 3%";
    auto* info = add(new CUIInfoField(10, 10, 9, 36));
    EXPECT_STREQ(info->text, "CPU 3%");
    canvas.target.presents.clear();
    info->idle();
    // An idle call with unchanged text presents nothing; after the text changes, one present
    // follows.
    EXPECT_TRUE(canvas.target.presents.empty());
    values.texts[{9, 36}] = "CPU 4%";
    info->idle();
    EXPECT_STREQ(info->text, "CPU 4%");
    EXPECT_EQ(canvas.target.presents.size(), 1u);

    auto* big = add(new CUIBigInfoField(10, 40, 9, 6));
    big->mouseDown(1, 11, 41);
    // Pressing the big info field sends 1 to its binding.
    EXPECT_EQ(values.sets, (Sets{set(9, 6, 1)}));
}

TEST_F(Fields, DrawingStaysInside) {
    values.texts[{9, 36}] = "a rather long status text that does not fit";
    auto* info = add(new CUIInfoField(100, 100, 9, 36));
    auto* big = add(new CUIBigInfoField(100, 200, 9, 36));
    auto* edit = add(new CUIEditFieldBig(100, 300, 0, 0));
    // 27 characters, the most the earlier limit test allows, so the text fills the field out to
    // its end.
    std::strcpy(edit->text, "abcdefghijklmnopqrstuvwxyz0");
    edit->focus();
    auto* small = add(new CUIEditField(100, 400, 0, 0));
    for (CUIObject* c : {static_cast<CUIObject*>(info), static_cast<CUIObject*>(big), static_cast<CUIObject*>(edit),
                         static_cast<CUIObject*>(small)})
        expectDrawsInside(*c);
}

}  // namespace
