// "KEYB": the on-screen keyboard. A press plays the key under the pointer,
// dragging slides from key to key, the release ends the note. Keys held by
// MIDI input show pressed too.
#pragma once

#include <bitset>

#include "gui/ui_object.h"

class CUIKeyboard : public CUIObject {
public:
    // Key sizes; the keyboard shows as many white keys as fit its width,
    // starting with a C.
    static constexpr int kWhiteWidth = 14, kWhiteHeight = 60, kBlackWidth = 9, kBlackHeight = 38;
    static constexpr int kFirstNote = 36;
    static constexpr int kDefaultWhiteKeys = 35;
    // Value spaces: notes played (index 1 on, 0 off; key as key / 127) and
    // the keys held in the selected part.
    static constexpr int kNoteSpace = 50, kHeldSpace = 24;

    CUIKeyboard(int x = 0, int y = 0, int space = kNoteSpace, int index = 0, int extra = 0);
    const char* typeCode() const override { return "KEYB"; }
    bool acceptsNotes(int, int, int) const override { return true; }
    void mouseDown(int flags, int x, int y) override;
    void drag(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;
    void idle() override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // The note under (x, y), -1 off the keys.
    int noteAt(int x, int y) const;
    int whiteKeys() const { return (rect.right - rect.left) / kWhiteWidth; }
    int playing = -1;  // the note the pointer holds

private:
    void play(int note);
    bool held(int note) const;
    std::bitset<128> shown;  // keys drawn pressed
};
