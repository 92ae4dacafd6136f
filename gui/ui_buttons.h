// Buttons: two-state images with an optional label. Toggles keep their
// state in the bound value (0 or 1); momentary buttons show "on" while held
// and send a command when pressed or released.
#pragma once

#include "gui/ui_object.h"

class CGLBitmap;
class CGLBitmapCache;

// Label colours (0xBBGGRR): light yellow when on, grey when off.
constexpr unsigned kButtonLabelOn = 0xB4FFFF;
constexpr unsigned kButtonLabelOff = 0xC8C8C8;

// Draws the off or on image and the label; the state is value != 0.
class CUIButtonBase : public CUIObject {
public:
    CUIButtonBase(int x, int y, int space, int index, int extra);
    // Momentary buttons start off; toggles override to read their value.
    void sync() override { value = 0; }
    CUIRectangle draw(CUnifiedDC& dc) override;
    bool on() const { return value != 0; }

protected:
    virtual const CGLBitmap& image(const CGLBitmapCache& skin, bool on) const;
    // Sizes the default rectangle at (x, y) to the off image.
    void sizeToImage(int x, int y);
    // Shows the button pressed or released.
    void show(bool on);
};

// "BTTN": toggles its value between 0 and 1 on every press. Bound to mixer
// entries 9 or 11 it only shows the state the value has.
class CUIButton : public CUIButtonBase {
public:
    CUIButton(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0)
        : CUIButtonBase(x, y, space, index, extra) {
        sizeToImage(x, y);
    }
    const char* typeCode() const override { return "BTTN"; }
    void sync() override;
    void mouseDown(int flags, int x, int y) override;
    CUIRectangle draw(CUnifiedDC& dc) override;
    bool showsOnly() const { return space == 1 && (index == 9 || index == 11); }
};

// "BTN1": on/off button.
class CUIButton1 : public CUIButton {
public:
    using CUIButton::CUIButton;
    const char* typeCode() const override { return "BTN1"; }
};

// "BTN2": on while held; the release shows it off without sending.
class CUIButton2 : public CUIButton {
public:
    using CUIButton::CUIButton;
    const char* typeCode() const override { return "BTN2"; }
    void mouseUp(int flags, int x, int y) override;
};

// "BTN3": edit button, a toggle.
class CUIButton3 : public CUIButton {
public:
    using CUIButton::CUIButton;
    const char* typeCode() const override { return "BTN3"; }
};

// "BTN4": punch button; toggles the value it reads back at the press, so it
// follows changes made elsewhere.
class CUIButton4 : public CUIButton {
public:
    using CUIButton::CUIButton;
    const char* typeCode() const override { return "BTN4"; }
    void mouseDown(int flags, int x, int y) override;
};

// "MOBN": sends 1 on the press and shows off again at the release. The
// program step and reload commands have their own pictures.
class CUIMonoButton : public CUIButtonBase {
public:
    CUIMonoButton(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0);
    const char* typeCode() const override { return "MOBN"; }
    void mouseDown(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;

protected:
    const CGLBitmap& image(const CGLBitmapCache& skin, bool on) const override;
};

// "BTN0": every note off.
class CUIPanicBtn : public CUIButtonBase {
public:
    CUIPanicBtn(int x = 0, int y = 0, int space = 50, int index = 3, int extra = 0);
    const char* typeCode() const override { return "BTN0"; }
    void mouseDown(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;

protected:
    const CGLBitmap& image(const CGLBitmapCache& skin, bool on) const override;
};

// The wave recorder's stop, pause and record buttons: send 1 on the press.
class CUIWRButton : public CUIButtonBase {
public:
    enum Kind { kStop, kPause, kRecord };
    CUIWRButton(Kind kind, int x, int y, int space, int index, int extra);
    void mouseDown(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;

protected:
    const CGLBitmap& image(const CGLBitmapCache& skin, bool on) const override;
    Kind kind;
};

class CUIWRStopBtn : public CUIWRButton {
public:
    CUIWRStopBtn(int x = 0, int y = 0, int space = 54, int index = 0, int extra = 0)
        : CUIWRButton(kStop, x, y, space, index, extra) {}
    const char* typeCode() const override { return "BTN6"; }
};

class CUIWRPauseBtn : public CUIWRButton {
public:
    CUIWRPauseBtn(int x = 0, int y = 0, int space = 54, int index = 2, int extra = 0)
        : CUIWRButton(kPause, x, y, space, index, extra) {}
    const char* typeCode() const override { return "BTN7"; }
};

class CUIWRRecordBtn : public CUIWRButton {
public:
    CUIWRRecordBtn(int x = 0, int y = 0, int space = 54, int index = 1, int extra = 0)
        : CUIWRButton(kRecord, x, y, space, index, extra) {}
    const char* typeCode() const override { return "BTN8"; }
};

// A dialog's OK and cancel buttons: act at the release, and only while the
// pointer is still over them; both close the dialog, OK first sends 1.
class CUIDialogButton : public CUIButtonBase {
public:
    CUIDialogButton(bool save, int x, int y, int space, int index, int extra);
    void mouseDown(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;

protected:
    const CGLBitmap& image(const CGLBitmapCache& skin, bool on) const override;
    bool save;
};

class CUISaveBtn : public CUIDialogButton {
public:
    CUISaveBtn(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0)
        : CUIDialogButton(true, x, y, space, index, extra) {}
    const char* typeCode() const override { return "SBTN"; }
};

class CUICancelBtn : public CUIDialogButton {
public:
    CUICancelBtn(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0)
        : CUIDialogButton(false, x, y, space, index, extra) {}
    const char* typeCode() const override { return "CBTN"; }
};

// Open- and save-project buttons: the press sends 0 to the bound command.
class CUIProjectButton : public CUIButtonBase {
public:
    using CUIButtonBase::CUIButtonBase;
    void mouseDown(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;

protected:
    const CGLBitmap& image(const CGLBitmapCache& skin, bool on) const override;
};

class CUIOPButton : public CUIProjectButton {
public:
    CUIOPButton(int x = 0, int y = 0, int space = 9, int index = 131, int extra = 0)
        : CUIProjectButton(x, y, space, index, extra) {
        sizeToImage(x, y);
    }
    const char* typeCode() const override { return "OPBT"; }
};

class CUISPButton : public CUIProjectButton {
public:
    CUISPButton(int x = 0, int y = 0, int space = 9, int index = 133, int extra = 0)
        : CUIProjectButton(x, y, space, index, extra) {
        sizeToImage(x, y);
    }
    const char* typeCode() const override { return "SPBT"; }
};

// "SGBT": the file menu. A click opens menu 280 below the button; the
// chosen entry becomes a system or recorder command.
class CUISGButton : public CUIButtonBase {
public:
    static constexpr int kMenu = 280;
    CUISGButton(int x = 0, int y = 0, int space = 9, int index = 0, int extra = 0);
    const char* typeCode() const override { return "SGBT"; }
    int clickMenu(int, int) override { return kMenu; }
    CUIPoint clickMenuPosition() const override { return {rect.left, rect.bottom}; }
    void menuCommand(int menu, int v) override;

protected:
    const CGLBitmap& image(const CGLBitmapCache& skin, bool on) const override;
};
