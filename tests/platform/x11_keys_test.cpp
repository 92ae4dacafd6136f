// How X input becomes the Windows-style codes the editor's controls read:
// keys, mouse buttons and modifiers, without a display.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include "platform/ui_window.h"
#include "platform/x11_window.h"

namespace {

TEST(X11Keys, VirtualKeyCodes) {
    // Each row pairs a keysym with the code the editor expects. Lower- and upper-case letters both
    // give the upper-case letter. Left and right Shift and Control give one code each, as do both
    // Enter keys and both Tab keysyms.
    const struct {
        unsigned long sym;
        int vk;
    } cases[] = {
        {XK_a, 'A'}, {XK_z, 'Z'}, {XK_Q, 'Q'}, {XK_0, '0'}, {XK_9, '9'},
        {XK_Left, 0x25}, {XK_Up, 0x26}, {XK_Right, 0x27}, {XK_Down, 0x28},
        {XK_Return, 0x0D}, {XK_KP_Enter, 0x0D}, {XK_Escape, 0x1B}, {XK_BackSpace, 0x08}, {XK_Delete, 0x2E},
        {XK_Tab, 0x09}, {XK_ISO_Left_Tab, 0x09}, {XK_Home, 0x24}, {XK_End, 0x23}, {XK_Prior, 0x21},
        {XK_Next, 0x22}, {XK_F1, 0x70}, {XK_F12, 0x7B}, {XK_Shift_L, 0x10}, {XK_Shift_R, 0x10},
        {XK_Control_L, 0x11}, {XK_Control_R, 0x11}, {XK_Alt_L, 0x12}, {XK_space, 0x20}, {XK_Insert, 0x2D},
        {XK_KP_0, 0x60}, {XK_KP_9, 0x69}, {XK_KP_Add, 0x6B}, {XK_KP_Up, 0x26}, {XK_minus, 0xBD},
        {XK_period, 0xBE}, {XK_comma, 0xBC},
        // Keys without a Windows code.
        {XK_VoidSymbol, 0}, {XK_adiaeresis, 0}, {0, 0},
    };
    // The keysym is printed in hex, so a failure names the row that broke.
    for (const auto& c : cases) EXPECT_EQ(ui::x11::virtualKeyOf(c.sym), c.vk) << "keysym 0x" << std::hex << c.sym;
}

// A single X state mask feeds both functions: mouse flags get the buttons plus Shift and Control,
// key modifiers get Shift, Control and Alt.
TEST(X11Keys, MouseFlagsAndModifiers) {
    const struct {
        unsigned state;
        int mouse;
        int keys;
    } cases[] = {
        {0, 0, 0},
        {Button1Mask, ui::kLeftButton, 0},
        {Button2Mask, ui::kMiddleButton, 0},
        {Button3Mask, ui::kRightButton, 0},
        {ShiftMask, ui::kShift, ui::kKeyShift},
        {ControlMask, ui::kControl, ui::kKeyControl},
        {Mod1Mask, 0, ui::kKeyAlt},
        // Caps and Num Lock change nothing.
        {LockMask | Mod2Mask, 0, 0},
        {ShiftMask | ControlMask | Mod1Mask | Button1Mask | Button2Mask,
         ui::kShift | ui::kControl | ui::kLeftButton | ui::kMiddleButton, ui::kKeyShift | ui::kKeyControl | ui::kKeyAlt},
    };
    for (const auto& c : cases) {
        // Mod1Mask appears only among the key modifiers. Button masks appear only among the mouse
        // flags.
        EXPECT_EQ(ui::x11::mouseFlagsOf(c.state), c.mouse) << "state 0x" << std::hex << c.state;
        EXPECT_EQ(ui::x11::keyModifiersOf(c.state), c.keys) << "state 0x" << std::hex << c.state;
    }
}

// An accent typed before its letter on an international layout makes the
// Latin-1 letter the dictionary reads (the German umlauts among them).
TEST(X11Keys, DeadKeysComposeLatin1Letters) {
    // Each row is a dead key, the character typed after it, and the Latin-1 code expected, where 0
    // means nothing is composed.
    const struct {
        unsigned long dead;
        int character, composed;
    } cases[] = {
        {XK_dead_diaeresis, 'u', 0xFC}, {XK_dead_diaeresis, 'O', 0xD6}, {XK_dead_diaeresis, 'a', 0xE4},
        {XK_dead_acute, 'e', 0xE9},     {XK_dead_grave, 'A', 0xC0},     {XK_dead_circumflex, 'o', 0xF4},
        {XK_dead_tilde, 'n', 0xF1},     {XK_dead_cedilla, 'c', 0xE7},   {XK_dead_diaeresis, ' ', 0xA8},
        {XK_dead_diaeresis, 'k', 0},    {XK_a, 'a', 0},
    };
    // A space after the diaeresis still composes a code. A letter without that accented form, or a
    // keysym that is not a dead key, gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(ui::x11::composeDeadKey(c.dead, c.character), c.composed)
            << "dead 0x" << std::hex << c.dead << " + " << char(c.character);
    // The dead diaeresis counts as a dead key, but the ready-made u-umlaut keysym does not.
    EXPECT_TRUE(ui::x11::isDeadKey(XK_dead_diaeresis));
    EXPECT_FALSE(ui::x11::isDeadKey(XK_udiaeresis));
}

}  // namespace
