// The X11 side of the editor's child window (x11_window.cpp): how X input
// becomes the Windows-style codes ui::IWindowClient reports. Pure functions,
// so that the translation is checked without a display.
#pragma once

namespace ui::x11 {

// The Windows virtual-key code of an X keysym (the unshifted symbol of the
// key: XK_a for the A key), 0 for a key without one.
int virtualKeyOf(unsigned long keysym);
// MK_ flags of an X modifier and button state (ShiftMask, ControlMask,
// Button1Mask, Button2Mask, Button3Mask).
int mouseFlagsOf(unsigned int state);
// ui::KeyModifiers of an X modifier state (Mod1 is Alt).
int keyModifiersOf(unsigned int state);
// Dead keys (an accent typed before its letter, as on international
// layouts): whether a keysym is one, and the Latin-1 letter it makes with
// the character typed next (the accent itself after a space), 0 for none.
bool isDeadKey(unsigned long keysym);
int composeDeadKey(unsigned long deadKeysym, int character);

}  // namespace ui::x11
