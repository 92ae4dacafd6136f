// Selections: show the display text of a value chosen from a menu. The
// value is the chosen entry's value 0..127, carried as value / 127.
#pragma once

#include "gui/ui_object.h"

class CGLBitmap;
class CGLBitmapCache;

// The menu that lists the values of (space, index): the transport's own
// lists for spaces 43..47, else the descriptor's value list (value lists
// and their menus share ids); 0 when there is none.
int selectionMenu(int space, int index);
// The value a selection key moves to from `v` (Up/Down: next/previous
// item, Page Up/Down: four items, Home/End: first/last), or -1 when the key
// is not a selection key.
int nextSelectionValue(int space, int index, int v, int keyCode);

class CUISelectionBase : public CUIObject {
public:
    CUISelectionBase(int x, int y, int space, int index, int extra);
    // Reads the bound value back (0..127), so a redraw after an outside
    // change shows the new value.
    void sync() override;
    int clickMenu(int x, int y) override;
    CUIPoint clickMenuPosition() const override { return {rect.left, rect.bottom}; }
    void menuCommand(int menu, int v) override;
    bool key(int keyCode, int character, int flags) override;
    CUIRectangle draw(CUnifiedDC& dc) override;

protected:
    virtual const CGLBitmap& ground(const CGLBitmapCache& skin) const = 0;
    void sizeToGround(int x, int y);
    void choose(int v);
    int textMargin = 0;  // pixels at the right kept free of text
};

// "SLCT": the text centred in a rectangle.
class CUISelection : public CUISelectionBase {
public:
    CUISelection(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0);
    const char* typeCode() const override { return "SLCT"; }

protected:
    const CGLBitmap& ground(const CGLBitmapCache& skin) const override;
};

// "SLC2": a field with a drop-down arrow.
class CUISelection2 : public CUISelectionBase {
public:
    CUISelection2(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0);
    const char* typeCode() const override { return "SLC2"; }
    CUIRectangle draw(CUnifiedDC& dc) override;

protected:
    const CGLBitmap& ground(const CGLBitmapCache& skin) const override;
};

// "SLC3": a round selector whose filled sector shows the value. Without a
// menu a press sends 0 to the binding (a command); bound to the wave
// recorder (space 54) it follows the recorder's state at every tick.
class CUISelection3 : public CUISelectionBase {
public:
    CUISelection3(int x = 0, int y = 0, int space = 0, int index = 0, int extra = 0);
    const char* typeCode() const override { return "SLC3"; }
    int clickMenu(int x, int y) override;
    void mouseDown(int flags, int x, int y) override;
    void idle() override;
    CUIRectangle draw(CUnifiedDC& dc) override;

protected:
    const CGLBitmap& ground(const CGLBitmapCache& skin) const override;
};
