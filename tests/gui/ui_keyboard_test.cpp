#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ui_keyboard.h"
#include "tests/gui/control_fixture.h"

namespace {

using Keyboard = ControlFixture;

TEST_F(Keyboard, PointsMapToKeysWithBlackKeysOverTheWhiteOnes) {
    auto* k = add(new CUIKeyboard(100, 500));
    EXPECT_TRUE(k->acceptsNotes(0, 0, 0));
    const struct {
        int x, y, note;
    } cases[] = {
        {100, 500, 36},       // C at the top left
        {100 + 13, 559, 36},  // C's lower part, next to C#
        {100 + 12, 510, 37},  // C# lies over C and D
        {100 + 16, 510, 37},
        {100 + 19, 510, 38},  // D between the black keys
        {100 + 16, 540, 38},  // below the black keys: D
        {100 + 32, 510, 39},  // D#'s right edge
        {100 + 33, 510, 40},  // E
        {100 + 41, 510, 40},  // no black key between E and F
        {100 + 42, 510, 41},  // F
        {100 + 7 * 14, 530, 48},  // the next octave's C
        {99, 510, -1},
        {100, 560, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(k->noteAt(c.x, c.y), c.note) << c.x << "," << c.y;

    // The last white key has no black key beyond the keyboard's edge.
    k->setRect(100, 500, 100 + 3 * 14, 560);  // C D E
    EXPECT_EQ(k->noteAt(100 + 27, 510), 39);
    k->setRect(100, 500, 100 + 2 * 14, 560);  // C D
    EXPECT_EQ(k->noteAt(100 + 27, 510), 38);
    EXPECT_EQ(k->noteAt(100 + 28, 510), -1);
}

TEST_F(Keyboard, PressSlideAndReleasePlayThroughTheNoteValues) {
    auto* k = add(new CUIKeyboard(0, 0));
    k->mouseDown(1, 2, 50);    // C 36
    k->drag(1, 3, 50);         // still C: nothing
    k->drag(1, 16, 50);        // D 38
    k->drag(1, 16, 10);        // C# 37
    k->drag(1, 2000, 10);      // off the keys: the note ends
    k->drag(1, 2, 10);         // back on C
    k->mouseUp(0, 2, 10);
    const Sets expected = {set(50, 1, 36 / 127.0f), set(50, 0, 36 / 127.0f), set(50, 1, 38 / 127.0f),
                           set(50, 0, 38 / 127.0f), set(50, 1, 37 / 127.0f), set(50, 0, 37 / 127.0f),
                           set(50, 1, 36 / 127.0f), set(50, 0, 36 / 127.0f)};
    EXPECT_EQ(values.sets, expected);
    EXPECT_EQ(k->playing, -1);
}

TEST_F(Keyboard, KeysHeldElsewhereShowAndTheTickRedrawsOnlyOnChange) {
    auto* k = add(new CUIKeyboard(100, 400));
    expectDrawsInside(*k);
    const auto upC = canvas.at(103, 450);
    canvas.target.presents.clear();
    k->idle();
    EXPECT_TRUE(canvas.target.presents.empty());
    values.stored[{24, 36}] = 1;  // C held by MIDI input
    k->idle();
    EXPECT_EQ(canvas.target.presents.size(), 1u);
    EXPECT_NE(canvas.at(103, 450), upC);
    k->idle();
    EXPECT_EQ(canvas.target.presents.size(), 1u);
}

}  // namespace
