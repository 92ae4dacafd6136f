/*
 * Draws and edits text fields. Info fields fetch their text from the value editor on sync and poll
 * it in idle, redrawing only when it changes; the big info field also sends 1.0 when pressed. Edit
 * fields load their text from the store on focus and edit it in place with a caret and a "marked"
 * state, in which the next key replaces the whole text; each handled key is saved and redrawn. The
 * big edit field marks its text on focus and blinks its caret. The name field keeps a copy on
 * focus so Escape can put it back, and Enter or Escape ends editing.
 */
#include "gui/ui_fields.h"

#include <algorithm>
#include <cstring>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_clip.h"
#include "gui/ui_buttons.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

namespace {

constexpr uint32_t kTextColor = 0xFFFFFF;
constexpr uint32_t kMarkColor = 0xB40000;  // selected text: blue

// The ground image at the middle left of the rectangle, clipped to it.
void drawGround(CUnifiedDC& d, const CUIRectangle& r, const CGLBitmap& b) {
    // The image is cut to the rectangle, left-aligned and centred vertically: a 40 x 12 image in a
    // 48 x 16 field is drawn at top + 2.
    const int w = std::min(b.width(), r.right - r.left), h = std::min(b.height(), r.bottom - r.top);
    const int y = r.top + (r.bottom - r.top - h) / 2;
    d.blit(CUnifiedDC::kCopy, r.left, y, r.left + w, y + h, b, 0, 0);
}

// A 16-pixel field with 10-pixel glyphs puts the text at top + 3.
int textTop(CUnifiedDC& d, const CUIRectangle& r) { return r.top + (r.bottom - r.top - d.font().glyphHeight()) / 2; }

}  // namespace

// ---- Info fields

CUIInfoField::CUIInfoField(int x, int y, int s, int i, int e) : CUIObject(2, s, i, e) { sizeToGround(x, y); }

void CUIInfoField::sizeToGround(int x, int y) {
    CGLBitmapCache skin;
    const CGLBitmap& b = ground(skin);
    rect = {x, y, x + b.width(), y + b.height()};
}

const CGLBitmap& CUIInfoField::ground(const CGLBitmapCache& skin) const { return skin.infoField(); }

void CUIInfoField::sync() {
    value = 0;
    if (values) values->valueText(space, index, text, sizeof text);
}

void CUIInfoField::idle() {
    // Status texts change without notice: redraw when the text differs.
    char now[sizeof text] = {};
    if (values) values->valueText(space, index, now, sizeof now);
    if (std::strcmp(now, text)) {
        std::memcpy(text, now, sizeof text);
        invalidate();
    }
}

CUIRectangle CUIInfoField::draw(CUnifiedDC& d) {
    // The clip is narrowed to the field and goes back to the caller's clip when draw returns.
    const CUIClip clip(d, rect);
    // Only fields outside a dialog restore the background behind them; fields in a dialog draw
    // over the dialog's body.
    if (dialog == 0) d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    CGLBitmapCache skin;
    drawGround(d, rect, ground(skin));
    const uint32_t pen = d.setPenColor(kTextColor);
    // The text is inset 4 pixels on each side and limited to the width that remains.
    d.text(rect.left + 4, textTop(d, rect), text, CUnifiedDC::kTransparent, 0, rect.right - rect.left - 8);
    d.setPenColor(pen);
    return rect;
}

// Sized again because, inside the base constructor, the virtual ground call still reaches the base
// version; this call picks the big image.
CUIBigInfoField::CUIBigInfoField(int x, int y, int s, int i, int e) : CUIInfoField(x, y, s, i, e) { sizeToGround(x, y); }

const CGLBitmap& CUIBigInfoField::ground(const CGLBitmapCache& skin) const { return skin.bigInfoField(); }

void CUIBigInfoField::mouseDown(int, int, int) {
    // A press sends 1.0 to the bound value.
    if (values) values->setValue(space, index, 1.0f);
}

// ---- Edit fields

CUIEditField::CUIEditField(int x, int y, int s, int i, int e) : CUIObject(2, s, i, e) { sizeToGround(x, y); }

void CUIEditField::sizeToGround(int x, int y) {
    CGLBitmapCache skin;
    const CGLBitmap& b = ground(skin);
    rect = {x, y, x + b.width(), y + b.height()};
}

const CGLBitmap& CUIEditField::ground(const CGLBitmapCache& skin) const { return skin.editField(); }

void CUIEditField::load() {
    // Space 0 loads nothing. The terminator is forced whatever the store wrote into the kMaxText +
    // 1 bytes.
    if (space > 0 && store) store->loadText(space, index, label, text, kMaxText + 1);
    text[kMaxText] = 0;
}

void CUIEditField::save() {
    if (space > 0 && store) store->storeText(space, index, label, text);
}

void CUIEditField::focus() {
    CUIObject::focus();
    load();
    caret = int(std::strlen(text));
}

void CUIEditField::deleteKey() {
    text[0] = 0;
    caret = 0;
}

bool CUIEditField::edit(int keyCode, int character) {
    int length = int(std::strlen(text));
    // Clamped because the text may have changed under the caret since it was last placed.
    caret = std::clamp(caret, 0, length);
    // Printable means a character from 32 to 255 other than 127; the Delete key never inserts.
    const bool printable = keyCode != uikey::kDelete && character >= 32 && character != 127 && character <= 255;
    // While marked, a printable character, Backspace or Delete clears the whole text: with "Piano"
    // marked, typing 'S' leaves "S". Any key other than Shift removes the mark, so arrow keys
    // unmark without clearing.
    const bool replacing = marked && (printable || keyCode == uikey::kBackspace || keyCode == uikey::kDelete);
    if (keyCode != uikey::kShift) marked = false;
    if (replacing) {
        text[0] = 0;
        caret = length = 0;
        if (!printable) return true;
    }
    switch (keyCode) {
    case uikey::kBackspace:
        if (caret > 0) {
            // The move includes the terminator: "abc" with the caret at 2 becomes "ac" with the
            // caret at 1.
            std::memmove(text + caret - 1, text + caret, size_t(length - caret + 1));
            --caret;
        }
        return true;
    case uikey::kDelete:
        // Delete clears the whole field here; the big field overrides deleteKey to remove one
        // character.
        deleteKey();
        return true;
    case uikey::kLeft:
        if (caret > 0) --caret;
        return true;
    case uikey::kRight:
        if (caret < length) ++caret;
        return true;
    default:
        break;
    }
    // Unhandled non-printable keys answer false, so key neither saves nor redraws.
    if (!printable) return false;
    // A full field drops the character but still counts the key as handled.
    if (length < kMaxText) {
        std::memmove(text + caret + 1, text + caret, size_t(length - caret + 1));
        text[caret++] = char(character);
    }
    return true;
}

bool CUIEditField::key(int keyCode, int character, int) {
    if (!edit(keyCode, character)) return false;
    // Every handled key saves, caret moves included.
    save();
    invalidate();
    return true;
}

void CUIEditField::mouseDown(int, int, int) { invalidate(); }

CUIRectangle CUIEditField::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    if (dialog == 0) d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    CGLBitmapCache skin;
    drawGround(d, rect, ground(skin));
    const int x = rect.left + 4, y = textTop(d, rect), width = rect.right - rect.left - 8;
    if (marked && text[0]) {
        const uint32_t pen = d.setPenColor(kMarkColor);
        // The mark band is the measured text width divided by 4, rounded up and capped at the
        // field width: text measuring 100 pixels gives 25.
        const int w = std::min(width, (d.measure(text) + 3) / 4);
        // The band is one glyph tall and cut at the field's bottom edge.
        d.fillRect(x, y, x + w, std::min(rect.bottom, y + d.font().glyphHeight()), 0.6f);
        d.setPenColor(pen);
    }
    const uint32_t pen = d.setPenColor(isFocused() ? kButtonLabelOn : kTextColor);
    if (caretShown())
        d.textWithCaret(x, y, text, CUnifiedDC::kTransparent, 0, width, caret);
    else
        d.text(x, y, text, CUnifiedDC::kTransparent, 0, width);
    d.setPenColor(pen);
    return rect;
}

// Sized again for the same reason as the big info field: the base constructor could only reach the
// base ground.
CUIEditFieldBig::CUIEditFieldBig(int x, int y, int s, int i, int e) : CUIEditField(x, y, s, i, e) { sizeToGround(x, y); }

const CGLBitmap& CUIEditFieldBig::ground(const CGLBitmapCache& skin) const { return skin.editFieldBig(); }

void CUIEditFieldBig::focus() {
    CUIEditField::focus();
    // Set after the base focus has loaded the text, so the first printable key replaces it all.
    marked = true;
}

void CUIEditFieldBig::deleteKey() {
    const int length = int(std::strlen(text));
    // Removes the character at the caret, moving the tail and its terminator; at the end nothing
    // changes.
    if (caret < length) std::memmove(text + caret, text + caret + 1, size_t(length - caret));
}

void CUIEditFieldBig::idle() {
    if (!isFocused()) return;
    // The caret shows for 8 ticks and hides for 8.
    const bool before = caretShown();
    // The counter runs 0..15. A redraw is asked for only when the caret's visibility flips, not on
    // every tick.
    blink = (blink + 1) % 16;
    if (caretShown() != before) invalidate();
}

// ---- Name field

void CUIEditSelection::load() {
    // Unlike the base field, this loads for any space, 0 included.
    if (store) store->loadText(space, index, label, text, kMaxText + 1);
    text[kMaxText] = 0;
}

void CUIEditSelection::save() {
    if (store) store->storeText(space, index, label, text);
}

void CUIEditSelection::sync() {
    // While focused, sync leaves the text alone so typing is not overwritten.
    if (isFocused()) return;
    load();
    caret = int(std::strlen(text));
}

void CUIEditSelection::focus() {
    CUIEditFieldBig::focus();
    // Copied after the base focus has loaded the text, so original holds the stored text.
    std::memcpy(original, text, sizeof original);
}

bool CUIEditSelection::key(int keyCode, int character, int flags) {
    if (keyCode == uikey::kEscape || keyCode == uikey::kEnter) {
        if (keyCode == uikey::kEscape) {
            // Each key has already saved its edit, so Escape puts the copy back and saves it
            // again. Enter keeps what was saved.
            std::memcpy(text, original, sizeof text);
            save();
        }
        marked = false;
        blur();
        invalidate();
        return true;
    }
    return CUIEditFieldBig::key(keyCode, character, flags);
}
