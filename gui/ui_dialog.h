// Dialogs: frames of the layout whose member controls show while the frame
// is open, the handlers that fill and take their fields, and the about and
// wait boxes.
#pragma once

#include "gui/ui_object.h"

class CGLBitmap;

// What a dialog edits: the registry attaches one to the frame it opens.
class CIDialog {
public:
    virtual ~CIDialog() = default;
    virtual int dialogNumber() const = 0;
    virtual void opened() {}
    virtual void closed() {}
    // The text of the field named `label` into text (size bytes); false
    // when the handler has no such field.
    virtual bool getField(const char* label, char* text, int size);
    // Takes a field's new text; false when the handler does not take it.
    virtual bool setField(const char* label, const char* text);
};

// The properties of one control (dialog 1): type, binding index, dialog,
// width and height; width and height can be changed.
class CIUIObject : public CIDialog {
public:
    static constexpr int kDialog = 1;
    explicit CIUIObject(CUIObject* control) : control(control) {}
    int dialogNumber() const override { return kDialog; }
    bool getField(const char* label, char* text, int size) override;
    bool setField(const char* label, const char* text) override;

private:
    CUIObject* control;
};

class CIModMatrix : public CIDialog {
public:
    static constexpr int kDialog = 2;
    int dialogNumber() const override { return kDialog; }
};

class CISystemPreferences : public CIDialog {
public:
    static constexpr int kDialog = 3;
    int dialogNumber() const override { return kDialog; }
};

// A dialog's frame ("DLOG"): shadow, translucent blue body, title and close
// box. Its DLG field is its dialog number; it is never on a page.
class CUIDialog : public CUIObject {
public:
    static constexpr int kShadowOffset = 4;
    CUIDialog() : CUIObject(0, 0, 0, 0) { page = -1; }
    const char* typeCode() const override { return "DLOG"; }
    void sync() override {}
    // Moves the frame to (x, y), kept inside a client area of the given size
    // and on even coordinates; answers the area it covers (frame and shadow).
    CUIRectangle openAt(int x, int y, int clientWidth, int clientHeight);
    CUIRectangle coveredArea() const { return covered; }
    CUIRectangle closeBox() const;
    void mouseDown(int flags, int x, int y) override;
    CUIRectangle draw(CUnifiedDC& dc) override;
    void layoutChanged() override;

    CIDialog* handler = nullptr;
    bool isOpen = false;

protected:
    CUIRectangle covered;
};

// The about box (dialog 500): its image and the build date, centred 10 pixels
// below the middle of the client area; any press hides it.
class CUIAboutBox : public CUIDialog {
public:
    static constexpr int kDialog = 500;
    CUIAboutBox() { dialog = kDialog; }
    const char* typeCode() const override { return "ABOX"; }
    // Centres the box in a client area of that size.
    void place(int clientWidth, int clientHeight);
    void mouseDown(int flags, int x, int y) override;
    CUIRectangle draw(CUnifiedDC& dc) override;
    virtual const CGLBitmap& picture() const;
};

// The wait box (dialog 501): shown around long operations with a message;
// the next press anywhere hides it (the registry does that).
class CUIWaitBox : public CUIAboutBox {
public:
    static constexpr int kDialog = 501;
    CUIWaitBox() { dialog = kDialog; }
    const char* typeCode() const override { return "WBOX"; }
    void mouseDown(int, int, int) override {}
    CUIRectangle draw(CUnifiedDC& dc) override;
    const CGLBitmap& picture() const override;

    char message[128] = {};
};
