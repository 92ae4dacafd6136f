// The control registry: owns the editor's controls, routes the window's
// mouse, key and wheel events to them and runs the 50 ms tick.
#pragma once

class CUnifiedDC;
class CUIControl;

class CUIHead {
public:
    explicit CUIHead(CUnifiedDC* dc);
    ~CUIHead();
    CUIHead(const CUIHead&) = delete;
    CUIHead& operator=(const CUIHead&) = delete;

    // Takes ownership; inserted after every control of the same or a lower
    // layer key, so equal keys keep their order of adding.
    void add(CUIControl* control);
    void removeAll();
    int count() const;
    CUIControl* head() const { return first; }
    CUIControl* findByType(const char* code) const;

    void redrawAll();
    // Redraws the controls above the background that meet the rectangle and
    // presents it.
    void redrawRegion(int left, int top, int right, int bottom);

    // Window events, client coordinates (right click: screen coordinates).
    void mouseDown(int flags, int x, int y);
    void mouseUp(int flags, int x, int y);
    void mouseMove(int flags, int x, int y);
    void rightClick(int screenX, int screenY);
    bool key(int keyCode, int character, int flags);
    bool wheel(int keyCode, int x, int y);
    void tick();

    CUIControl* hitTest(int x, int y) const;
    CUnifiedDC* drawingContext() const { return dc; }

    int selectedPart() const { return part; }
    void setSelectedPart(int p) { part = p; }
    int currentPage() const { return page; }
    void setCurrentPage(int p) { page = p; }

    // What the window saw last, for the editor's own checks.
    int buttonDownCount() const { return downs; }

private:
    CUnifiedDC* dc;
    CUIControl* first = nullptr;
    CUIControl* last = nullptr;
    CUIControl* captured = nullptr;
    CUIControl* focused = nullptr;
    int part = 0;
    int page = 0;
    int downs = 0;
    bool buttonIsDown = false;
};
