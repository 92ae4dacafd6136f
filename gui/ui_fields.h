// Text fields: info fields that show a value's display text, and edit
// fields that edit a short text with a caret.
#pragma once

#include "gui/ui_object.h"

class CGLBitmap;
class CGLBitmapCache;

// Where edit fields load and store their text: an open dialog's handler
// (keyed by the field's label) or the program and project names (keyed by
// the binding).
class CUITextStore {
public:
    virtual ~CUITextStore() = default;
    // False when there is no such text; `text` is then left alone.
    virtual bool loadText(int space, int index, const char* key, char* text, int size) = 0;
    virtual void storeText(int space, int index, const char* key, const char* text) = 0;
};

// "IFLD": shows its binding's display text and follows it at every tick.
class CUIInfoField : public CUIObject {
public:
    CUIInfoField(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0);
    const char* typeCode() const override { return "IFLD"; }
    void sync() override;
    void idle() override;
    CUIRectangle draw(CUnifiedDC& dc) override;

protected:
    virtual const CGLBitmap& ground(const CGLBitmapCache& skin) const;
    void sizeToGround(int x, int y);
};

// "BIFL": a large info field; a press sends 1 to its binding.
class CUIBigInfoField : public CUIInfoField {
public:
    CUIBigInfoField(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0);
    const char* typeCode() const override { return "BIFL"; }
    void mouseDown(int flags, int x, int y) override;

protected:
    const CGLBitmap& ground(const CGLBitmapCache& skin) const override;
};

// Virtual key codes the fields use.
namespace uikey {
constexpr int kBackspace = 0x08, kEnter = 0x0D, kShift = 0x10, kEscape = 0x1B;
constexpr int kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24;
constexpr int kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kDelete = 0x2E;
}  // namespace uikey

// "EDIT": a text of at most 27 characters with a caret. Bound to a space
// above 0, it loads its text at the focus and stores it after every key.
class CUIEditField : public CUIObject {
public:
    static constexpr int kMaxText = 27;
    CUIEditField(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0);
    const char* typeCode() const override { return "EDIT"; }
    void focus() override;
    bool key(int keyCode, int character, int flags) override;
    void mouseDown(int flags, int x, int y) override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // Set by whoever opens the field's dialog; null keeps the text local.
    CUITextStore* store = nullptr;
    int caret = 0;
    bool marked = false;  // the whole text is selected

protected:
    virtual const CGLBitmap& ground(const CGLBitmapCache& skin) const;
    virtual bool caretShown() const { return isFocused(); }
    // Delete: empties the text here, deletes at the caret in larger fields.
    virtual void deleteKey();
    virtual void load();
    virtual void save();
    // Applies an editing key; false when the key is not an editing key.
    bool edit(int keyCode, int character);
    void sizeToGround(int x, int y);
};

// "EDTB": the whole text is marked at the focus, so the first key replaces
// it; Delete removes the character at the caret; the caret blinks.
class CUIEditFieldBig : public CUIEditField {
public:
    CUIEditFieldBig(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0);
    const char* typeCode() const override { return "EDTB"; }
    void focus() override;
    void idle() override;

    int blink = 0;

protected:
    const CGLBitmap& ground(const CGLBitmapCache& skin) const override;
    bool caretShown() const override { return isFocused() && blink < 8; }
    void deleteKey() override;
};

// "EDTS": edits the current program's name (system index 5) or the
// project's (134), writing it back after every key. Escape restores the
// name it had at the focus, Enter keeps the new one; both end the editing.
class CUIEditSelection : public CUIEditFieldBig {
public:
    using CUIEditFieldBig::CUIEditFieldBig;
    const char* typeCode() const override { return "EDTS"; }
    // Shows the name as it is now, unless it is being edited.
    void sync() override;
    void focus() override;
    bool key(int keyCode, int character, int flags) override;

    char original[64] = {};

protected:
    void load() override;
    void save() override;
};
