// The base of every control on the editor's screen: its rectangle, its
// binding (parameter space and index), page, dialog and layer, and the
// operations the registry calls for drawing and input.
#pragma once

class CUIHead;
class CUIValues;
class CUnifiedDC;

struct CUIRectangle {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool meets(const CUIRectangle& r) const { return left < r.right && r.left < right && top < r.bottom && r.top < bottom; }
    bool empty() const { return right <= left || bottom <= top; }
};

// The right-click menu the parameter table names for a binding (space,
// address; voice and mixer addresses carry the part as entry + part x 1024),
// 0 for none.
int parameterContextMenu(int space, int address);

struct CUIPoint {
    int x = 0, y = 0;
};

class CUIObject {
public:
    CUIObject(int layer, int space, int index, int extra);
    virtual ~CUIObject() = default;
    CUIObject(const CUIObject&) = delete;
    CUIObject& operator=(const CUIObject&) = delete;

    // Only the on-screen keyboard plays notes.
    virtual bool acceptsNotes(int, int, int) const { return false; }
    virtual bool isFocused() const { return focused; }
    virtual void focus() { focused = true; }
    virtual void blur() { focused = false; }
    virtual bool isTextField() const;
    virtual bool isBoundTo(int s, int i) const { return s == space && i == index; }
    // Four characters ("KNOB"), empty for the base.
    virtual const char* typeCode() const { return ""; }
    // Takes the control's value from its binding.
    virtual void sync() { value = 0; }
    virtual void mouseUp(int flags, int x, int y);
    virtual void mouseDown(int flags, int x, int y);
    virtual void hover(int x, int y);
    virtual void drag(int flags, int x, int y);
    virtual bool key(int keyCode, int character, int flags);
    // The wheel is swallowed unless a control uses it.
    virtual bool wheel(int keyCode, int x, int y);
    virtual void idle() {}
    virtual bool hitRefine(int x, int y) const;
    virtual void layoutChanged() {}
    // The menu a left click opens (0: none) and where it opens.
    virtual int clickMenu(int, int) { return 0; }
    virtual CUIPoint clickMenuPosition() const { return {}; }
    // An entry of value `v` was chosen in menu `menu`.
    virtual void menuCommand(int, int) {}
    // Draws into the back buffer; answers the rectangle it covered.
    virtual CUIRectangle draw(CUnifiedDC& dc);

    // The menu a right click opens (0: none) and where it opens.
    virtual int contextMenu(int x, int y) { (void)x, (void)y; return 0; }
    virtual CUIPoint contextMenuPosition() { return {}; }
    // The right-click menu the parameter table names for the binding
    // (normally MIDI learn), 0 for none.
    virtual int parameterMenu(int x, int y);

    // Drawing and hit-test order: the layer, dialog members above every
    // page control.
    int layerKey() const { return dialog > 0 ? layer + 100 : layer; }

    // Draws the control now and shows it (the registry keeps overlapping
    // controls on top).
    void invalidate();
    bool visible() const;
    void setRect(int l, int t, int r, int b);

    // Set by the registry when the control is added.
    CUIHead* head = nullptr;
    CUIValues* values = nullptr;
    CUnifiedDC* dc = nullptr;
    CUIObject* next = nullptr;
    CUIObject* previous = nullptr;

    CUIRectangle rect;
    int dialogX = 0, dialogY = 0;
    int space, index, extra;
    int value = 0;
    char label[32] = {};
    char text[64] = {};
    bool focused = false;
    int page = 0, dialog = 0, layer;
    bool dirty = false;
};
