/*
 * Draws a piano keyboard from kFirstNote and turns presses and drags into one played note at a
 * time, written to kNoteSpace: index 1 with the new note, index 0 with the released one, each as
 * note / 127. A key shows held when it is the played note or its kHeldSpace value is above 0.5.
 * draw records which keys it drew held and idle redraws when that set changes, which brings in
 * notes from MIDI input. Notes above 127 are clamped when hit and not drawn.
 */
#include "gui/ui_keyboard.h"

#include <algorithm>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_clip.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

namespace {

// Semitones of the white keys in an octave, and whether a black key
// follows each of them.
constexpr int kWhiteSemitone[7] = {0, 2, 4, 5, 7, 9, 11};
// White keys at semitones 4 and 11 have no black key after them.
constexpr bool kBlackAfter[7] = {true, true, false, true, true, true, false};

// Example: i = 9 is octave 1, position 2, so kFirstNote + 12 + 4.
int whiteNote(int i) { return CUIKeyboard::kFirstNote + 12 * (i / 7) + kWhiteSemitone[i % 7]; }

// Left edge of the black key after white key i, relative to the keyboard.
int blackLeft(int i) { return (i + 1) * CUIKeyboard::kWhiteWidth - CUIKeyboard::kBlackWidth / 2; }

}  // namespace

CUIKeyboard::CUIKeyboard(int x, int y, int s, int i, int e) : CUIObject(2, s, i, e) {
    // Starts kDefaultWhiteKeys wide and one white key high.
    rect = {x, y, x + kDefaultWhiteKeys * kWhiteWidth, y + kWhiteHeight};
}

int CUIKeyboard::noteAt(int x, int y) const {
    const int rx = x - rect.left, ry = y - rect.top;
    const int whites = whiteKeys();
    // Returns -1 outside the drawn keys, including below the white key height.
    if (rx < 0 || ry < 0 || rx >= whites * kWhiteWidth || ry >= std::min(kWhiteHeight, rect.bottom - rect.top))
        return -1;
    const int i = rx / kWhiteWidth;
    // In the upper band a black key beside the white one takes precedence; the last white key
    // never has a black key after it.
    if (ry < kBlackHeight) {
        // The black keys lie over the white ones: try the two beside.
        for (int b : {i - 1, i})
            if (b >= 0 && b + 1 < whites && kBlackAfter[b % 7] && rx >= blackLeft(b) &&
                rx < blackLeft(b) + kBlackWidth)
                return std::min(whiteNote(b) + 1, 127);
    }
    return std::min(whiteNote(i), 127);
}

void CUIKeyboard::play(int note) {
    // The same note twice sends nothing; -1 releases the played note without playing another.
    if (note == playing) return;
    if (values && playing >= 0) values->setValue(kNoteSpace, 0, playing / 127.0f);
    playing = note;
    if (values && note >= 0) values->setValue(kNoteSpace, 1, note / 127.0f);
    invalidate();
}

void CUIKeyboard::mouseDown(int, int x, int y) { play(noteAt(x, y)); }

void CUIKeyboard::drag(int, int x, int y) { play(noteAt(x, y)); }

void CUIKeyboard::mouseUp(int, int, int) { play(-1); }

bool CUIKeyboard::held(int note) const {
    return note == playing || (values && values->value(kHeldSpace, note) > 0.5f);
}

void CUIKeyboard::idle() {
    // Notes from MIDI input: redraw when the held keys changed.
    std::bitset<128> now;
    const int whites = whiteKeys();
    for (int i = 0; i < whites; ++i) {
        const int n = whiteNote(i);
        // Builds the held set the same way draw does, to compare with what was drawn.
        if (n < 128 && held(n)) now.set(size_t(n));
        if (n + 1 < 128 && held(n + 1)) now.set(size_t(n + 1));
    }
    if (now != shown) invalidate();
}

CUIRectangle CUIKeyboard::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    CGLBitmapCache skin;
    // Only keyboards outside dialogs restore the background beneath them.
    if (dialog == 0) d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    // Rebuilt while drawing, so idle compares with exactly what is on screen.
    shown.reset();
    const int whites = whiteKeys();
    const int h = std::min(kWhiteHeight, rect.bottom - rect.top);
    for (int i = 0; i < whites; ++i) {
        const int n = whiteNote(i);
        if (n > 127) break;
        const bool down = held(n);
        if (down) shown.set(size_t(n));
        const CGLBitmap& b = skin.whiteKey(down);
        const int x = rect.left + i * kWhiteWidth;
        d.blit(CUnifiedDC::kCopy, x, rect.top, x + std::min(kWhiteWidth, b.width()), rect.top + std::min(h, b.height()),
               b, 0, 0);
    }
    const int bh = std::min(kBlackHeight, h);
    // Black keys are drawn after the white ones so they lie on top.
    for (int i = 0; i + 1 < whites; ++i) {
        const int n = whiteNote(i) + 1;
        if (n > 127) break;
        if (!kBlackAfter[i % 7]) continue;
        const bool down = held(n);
        if (down) shown.set(size_t(n));
        const CGLBitmap& b = skin.blackKey(down);
        const int x = rect.left + blackLeft(i);
        d.blit(CUnifiedDC::kCopy, x, rect.top, x + std::min(kBlackWidth, b.width()), rect.top + std::min(bh, b.height()),
               b, 0, 0);
    }
    return rect;
}
