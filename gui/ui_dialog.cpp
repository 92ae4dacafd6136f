/*
 * Implements the dialog field handlers and how the dialog frame, about box and wait box are placed
 * and drawn. CIUIObject reads the properties of its control by label, and writes its width or
 * height. CUIDialog recomputes `covered`, the frame plus its shadow, in layoutChanged. openAt
 * moves the frame and answers that area, and a press on the close box asks the head to close the
 * dialog. Each draw saves the pen colour and font it changes and restores them before returning
 * the area it painted.
 */
#include "gui/ui_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_head.h"
#include "gui/unified_dc.h"

// The base handler has no fields and refuses every label.
bool CIDialog::getField(const char*, char*, int) { return false; }
bool CIDialog::setField(const char*, const char*) { return false; }

bool CIUIObject::getField(const char* label, char* text, int size) {
    // A missing control, label or buffer, or a buffer with no room, answers false.
    if (!control || !label || !text || size <= 0) return false;
    int v;
    if (!std::strcmp(label, "Typ")) {
        std::snprintf(text, size_t(size), "%s", control->typeCode());
        return true;
    }
    // Every other field is a number; width and height come from the rectangle.
    if (!std::strcmp(label, "Index")) v = control->index;
    else if (!std::strcmp(label, "Dialog ID")) v = control->dialog;
    else if (!std::strcmp(label, "Width")) v = control->rect.right - control->rect.left;
    else if (!std::strcmp(label, "Height")) v = control->rect.bottom - control->rect.top;
    else return false;
    std::snprintf(text, size_t(size), "%d", v);
    return true;
}

bool CIUIObject::setField(const char* label, const char* text) {
    if (!control || !label || !text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Sizes from 1 to the largest window side; anything else is refused.
    if (end == text || *end != '\0' || v < 1 || v > CGLBitmap::kMaxSide) return false;
    // Copied first because setRect changes control->rect. Width keeps the left edge and height
    // keeps the top edge.
    const CUIRectangle r = control->rect;
    if (!std::strcmp(label, "Width")) control->setRect(r.left, r.top, r.left + int(v), r.bottom);
    else if (!std::strcmp(label, "Height")) control->setRect(r.left, r.top, r.right, r.top + int(v));
    else return false;
    return true;
}

void CUIDialog::layoutChanged() {
    // The shadow reaches 4 pixels right and down: a frame at 10,10..110,60 covers 10,10..114,64.
    covered = {rect.left, rect.top, rect.right + kShadowOffset, rect.bottom + kShadowOffset};
}

CUIRectangle CUIDialog::openAt(int x, int y, int clientWidth, int clientHeight) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // In an 800 x 600 client with a 200 x 100 frame, a request for 700,550 becomes min(700, 596) =
    // 596 and min(550, 496) = 496, which leaves room for the shadow.
    x = std::min(x, clientWidth - w - kShadowOffset);
    y = std::min(y, clientHeight - h - kShadowOffset);
    // A frame larger than the client is pinned to 0. The mask rounds down to an even value, so it
    // never pushes the frame further right or down.
    x = std::max(x, 0) & ~1;
    y = std::max(y, 0) & ~1;
    setRect(x, y, x + w, y + h);
    return covered;
}

CUIRectangle CUIDialog::closeBox() const {
    CGLBitmapCache skin;
    const CGLBitmap& box = skin.closeBox(false);
    // The box sits 2 pixels in from the top right corner and takes the size of the skin's
    // close-box image.
    return {rect.right - 2 - box.width(), rect.top + 2, rect.right - 2, rect.top + 2 + box.height()};
}

void CUIDialog::mouseDown(int, int x, int y) {
    // Only a press inside the close box closes the dialog; a press anywhere else on the frame does
    // nothing.
    if (head && closeBox().contains(x, y)) head->closeDialog();
}

CUIRectangle CUIDialog::draw(CUnifiedDC& d) {
    // setPenColor answers the previous pen, which is put back at the end.
    const uint32_t pen = d.setPenColor(0);
    // The shadow is painted first, so the body covers all of it except the 4-pixel strips at the
    // right and bottom.
    d.fillRect(rect.left + kShadowOffset, rect.top + kShadowOffset, rect.right + kShadowOffset,
               rect.bottom + kShadowOffset, 0.4f);
    // Nearly opaque: the controls of the page behind would show through a
    // lighter body and make the dialog's own labels hard to read.
    d.setPenColor(0xB40000);
    d.fillRect(rect.left, rect.top, rect.right, rect.bottom, 0.9f);
    d.setPenColor(0xC8C8C8);
    d.frameRect(rect.left, rect.top, rect.right, rect.bottom);
    // The caller's font is saved, font 0 is used for the title and the X, and the font is restored
    // afterwards.
    const int font = d.font().selected();
    d.font().select(0);
    d.setPenColor(0xFFFFFF);
    d.text(rect.left + 8, rect.top + 5, label, CUnifiedDC::kTransparent);
    CGLBitmapCache skin;
    const CGLBitmap& box = skin.closeBox(false);
    const CUIRectangle c = closeBox();
    d.blit(CUnifiedDC::kCopy, c.left, c.top, c.right, c.bottom, box, 0, 0);
    // The X is centred across the box by kCentre and vertically by the glyph height.
    d.text((c.left + c.right) / 2, c.top + (c.bottom - c.top - d.font().glyphHeight()) / 2, "X",
           CUnifiedDC::kTransparent | CUnifiedDC::kCentre);
    d.font().select(font);
    d.setPenColor(pen);
    // Answers the covered area so the shadow is included in what the caller repaints.
    return covered;
}

const CGLBitmap& CUIAboutBox::picture() const {
    CGLBitmapCache skin;
    return skin.aboutBox();
}

void CUIAboutBox::place(int clientWidth, int clientHeight) {
    const CGLBitmap& image = picture();
    // A 400 x 300 image in a 900 x 600 client lands at 250,160: centred, then 10 pixels lower.
    const int x = (clientWidth - image.width()) / 2, y = (clientHeight - image.height()) / 2 + 10;
    setRect(x, y, x + image.width(), y + image.height());
}

void CUIAboutBox::mouseDown(int, int, int) {
    // Any press on the about box closes it.
    if (head) head->closeDialog();
}

CUIRectangle CUIAboutBox::draw(CUnifiedDC& d) {
    const CGLBitmap& image = picture();
    d.blit(CUnifiedDC::kCopy, rect.left, rect.top, rect.right, rect.bottom, image, 0, 0);
    const int font = d.font().selected();
    const uint32_t pen = d.setPenColor(0xFFFFFF);
    d.font().select(0);
    char build[40];
    // The build date comes from the compiler's __DATE__ macro; snprintf cuts it to the 40-byte
    // buffer.
    std::snprintf(build, sizeof build, "Build  %s", __DATE__);
    // Drawn at the bottom left, 8 pixels above the box's lower edge.
    d.text(rect.left + 10, rect.bottom - d.font().glyphHeight() - 8, build, CUnifiedDC::kTransparent);
    d.font().select(font);
    d.setPenColor(pen);
    // The about box has no shadow, so only its rectangle is answered.
    return rect;
}

const CGLBitmap& CUIWaitBox::picture() const {
    CGLBitmapCache skin;
    return skin.waitBox();
}

CUIRectangle CUIWaitBox::draw(CUnifiedDC& d) {
    const uint32_t pen = d.setPenColor(0);
    d.fillRect(rect.left + kShadowOffset, rect.top + kShadowOffset, rect.right + kShadowOffset,
               rect.bottom + kShadowOffset, 0.3f);
    d.blit(CUnifiedDC::kCopy, rect.left, rect.top, rect.right, rect.bottom, picture(), 0, 0);
    const int font = d.font().selected();
    d.font().select(0);
    d.setPenColor(0xFFFFFF);
    // The message is centred horizontally by kCentre and vertically by the glyph height.
    d.text((rect.left + rect.right) / 2, (rect.top + rect.bottom - d.font().glyphHeight()) / 2, message,
           CUnifiedDC::kTransparent | CUnifiedDC::kCentre);
    d.font().select(font);
    d.setPenColor(pen);
    // The answer includes the 4-pixel shadow painted below and to the right.
    return {rect.left, rect.top, rect.right + kShadowOffset, rect.bottom + kShadowOffset};
}
