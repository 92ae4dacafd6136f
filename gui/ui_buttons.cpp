/*
 * Implements the button family on a shared base whose value field holds the shown state as 0 or
 * 127. CUIButtonBase::draw paints the off or on picture chosen by the virtual image(), plus an
 * optional centred label. Each subclass picks its pictures and decides in mouseDown and mouseUp
 * whether to flip, send or only show a state. Toggles send value / 127, momentary buttons send 1
 * and project buttons 0. The file menu maps menu entries to commands through a table.
 */
#include "gui/ui_buttons.h"

#include <algorithm>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_clip.h"
#include "gui/ui_head.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

CUIButtonBase::CUIButtonBase(int x, int y, int space_, int index_, int extra_) : CUIObject(2, space_, index_, extra_) {
    // Zero-size until sizeToImage. Subclass constructors call it, because a virtual call made
    // during the base constructor would reach only the base image().
    rect = {x, y, x, y};
}

void CUIButtonBase::sizeToImage(int x, int y) {
    CGLBitmapCache skin;
    const CGLBitmap& b = image(skin, false);
    rect = {x, y, x + b.width(), y + b.height()};
}

const CGLBitmap& CUIButtonBase::image(const CGLBitmapCache& skin, bool state) const { return skin.button(state); }

void CUIButtonBase::show(bool state) {
    value = state ? 127 : 0;
    invalidate();
}

CUIRectangle CUIButtonBase::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    // Dialog members lie on their dialog's ground, not on the window's.
    if (dialog == 0) d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    CGLBitmapCache skin;
    const CGLBitmap& b = image(skin, on());
    // The picture is cut to the rectangle; e.g. a 40-pixel image in a 60-pixel rectangle starts 10
    // pixels in.
    const int w = std::min(b.width(), rect.right - rect.left), h = std::min(b.height(), rect.bottom - rect.top);
    // The image sits in the middle of a larger rectangle.
    const int x = rect.left + (rect.right - rect.left - w) / 2, y = rect.top + (rect.bottom - rect.top - h) / 2;
    d.blit(CUnifiedDC::kCopy, x, y, x + w, y + h, b, 0, 0);
    if (label[0]) {
        // The old pen colour is restored afterwards, so later drawing is unaffected. The label is
        // centred vertically by glyph height and limited to the width minus 2.
        const uint32_t pen = d.setPenColor(on() ? kButtonLabelOn : kButtonLabelOff);
        const int ty = rect.top + (rect.bottom - rect.top - d.font().glyphHeight()) / 2;
        d.text((rect.left + rect.right) / 2, ty, label, CUnifiedDC::kCentre | CUnifiedDC::kTransparent, 0,
               rect.right - rect.left - 2);
        d.setPenColor(pen);
    }
    return rect;
}

// ---- Toggles

void CUIButton::sync() { value = values && values->value(space, index) > 0 ? 127 : 0; }

void CUIButton::mouseDown(int, int, int) {
    if (!showsOnly()) {
        // A press flips 0 ↔ 127 and sends 0.0 or 1.0; a shows-only button only repaints.
        value = value ? 0 : 127;
        if (values) values->setValue(space, index, value / 127.0f);
    }
    invalidate();
}

CUIRectangle CUIButton::draw(CUnifiedDC& d) {
    // Rereading the bound value at each draw lets a shows-only button follow changes it never
    // sends.
    if (showsOnly()) sync();
    return CUIButtonBase::draw(d);
}

// Only the local value drops to 0, so the next press flips it to 127 and sends 1 again.
void CUIButton2::mouseUp(int, int, int) { show(false); }

void CUIButton4::mouseDown(int, int, int) {
    // The bound value, not the local one, decides the new state.
    const bool wasOn = values && values->value(space, index) > 0;
    value = wasOn ? 0 : 127;
    if (values) values->setValue(space, index, value / 127.0f);
    invalidate();
}

// ---- Momentary buttons

CUIMonoButton::CUIMonoButton(int x, int y, int s, int i, int e) : CUIButtonBase(x, y, s, i, e) { sizeToImage(x, y); }

const CGLBitmap& CUIMonoButton::image(const CGLBitmapCache& skin, bool state) const {
    // The program step and reload commands (space 9, entries 121, 122, 128) get their own
    // pictures.
    if (space == 9) {
        if (index == 121) return skin.prevProgram(state);
        if (index == 122) return skin.nextProgram(state);
        if (index == 128) return skin.reloadProgram(state);
    }
    return skin.monoButton(state);
}

void CUIMonoButton::mouseDown(int, int, int) {
    value = 127;
    if (values) values->setValue(space, index, 1.0f);
    invalidate();
}

void CUIMonoButton::mouseUp(int, int, int) { show(false); }

CUIPanicBtn::CUIPanicBtn(int x, int y, int s, int i, int e) : CUIButtonBase(x, y, s, i, e) { sizeToImage(x, y); }

const CGLBitmap& CUIPanicBtn::image(const CGLBitmapCache& skin, bool state) const { return skin.panic(state); }

void CUIPanicBtn::mouseDown(int, int, int) {
    // All notes off, whatever the binding says.
    if (values) values->setValue(50, 3, 1.0f);
    show(true);
}

void CUIPanicBtn::mouseUp(int, int, int) { show(false); }

CUIWRButton::CUIWRButton(Kind k, int x, int y, int s, int i, int e) : CUIButtonBase(x, y, s, i, e), kind(k) {
    sizeToImage(x, y);
}

const CGLBitmap& CUIWRButton::image(const CGLBitmapCache& skin, bool state) const {
    return kind == kStop ? skin.recorderStop(state) : kind == kPause ? skin.recorderPause(state)
                                                                     : skin.recorderRecord(state);
}

void CUIWRButton::mouseDown(int, int, int) {
    if (values) values->setValue(space, index, 1.0f);
    show(true);
}

void CUIWRButton::mouseUp(int, int, int) { show(false); }

CUIDialogButton::CUIDialogButton(bool s, int x, int y, int sp, int i, int e) : CUIButtonBase(x, y, sp, i, e), save(s) {
    sizeToImage(x, y);
}

const CGLBitmap& CUIDialogButton::image(const CGLBitmapCache& skin, bool state) const {
    return save ? skin.saveButton(state) : skin.cancelButton(state);
}

void CUIDialogButton::mouseDown(int, int, int) { show(true); }

void CUIDialogButton::mouseUp(int, int x, int y) {
    show(false);
    // Moving off the button before letting go cancels the click.
    if (!rect.contains(x, y)) return;
    if (save && values) values->setValue(space, index, 1.0f);
    if (head) head->closeDialog();
}

const CGLBitmap& CUIProjectButton::image(const CGLBitmapCache& skin, bool state) const {
    return skin.commandButton(state);
}

void CUIProjectButton::mouseDown(int, int, int) {
    // The press sends 0, not 1; the release only repaints.
    if (values) values->setValue(space, index, 0.0f);
    show(true);
}

void CUIProjectButton::mouseUp(int, int, int) { show(false); }

// ---- File menu

CUISGButton::CUISGButton(int x, int y, int s, int i, int e) : CUIButtonBase(x, y, s, i, e) { sizeToImage(x, y); }

const CGLBitmap& CUISGButton::image(const CGLBitmapCache& skin, bool state) const {
    return skin.fileMenuButton(state);
}

void CUISGButton::menuCommand(int, int v) {
    // Menu entry value -> system command; the two render entries are
    // wave recorder commands.
    static constexpr struct {
        int entry, space, command;
    } kCommands[] = {
        {1, 9, 130},  {2, 9, 131},  {3, 9, 133},  {4, 9, 132},   {7, 9, 104},
        {8, 9, 102},  {15, 9, 136}, {16, 9, 150}, {13, 54, 5},  {14, 54, 10},
    };
    // E.g. entry 13 sends 0 to recorder entry (54, 5). Entries missing from the table send
    // nothing, but the button is still blurred and repainted.
    for (const auto& c : kCommands)
        if (c.entry == v) {
            if (values) values->setValue(c.space, c.command, 0.0f);
            break;
        }
    blur();
    invalidate();
}
