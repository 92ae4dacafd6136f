// The control registry: owns the editor's controls, routes the window's
// mouse, key and wheel events to them and runs the 50 ms tick.
#pragma once

#include <cstddef>

class CUnifiedDC;
class CUIObject;
class CUIValues;

class CUIHead {
public:
    // Controls draw into `dc` and read and change values through `values`.
    CUIHead(CUnifiedDC* dc, CUIValues* values);
    ~CUIHead();
    CUIHead(const CUIHead&) = delete;
    CUIHead& operator=(const CUIHead&) = delete;

    // Takes ownership; inserted after every control of the same or a lower
    // layer key, so equal keys keep their order of adding.
    void add(CUIObject* control);
    // Replaces every control by those of the layout resource; false (and
    // no controls) when the plug-in has no layout.
    bool load();
    // Adds the controls of layout text (one line per control): a line whose
    // code is unknown adds nothing.
    void loadText(const char* text, std::size_t size);
    void removeAll();
    int count() const;
    CUIObject* head() const { return first; }
    CUIObject* findByType(const char* code) const;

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

    CUIObject* hitTest(int x, int y) const;
    CUnifiedDC* drawingContext() const { return dc; }

    int selectedPart() const { return part; }
    void setSelectedPart(int p) { part = p; }
    int currentPage() const { return page; }
    void setCurrentPage(int p) { page = p; }

    // Closes the open dialog (a dialog's save and cancel buttons) and
    // redraws everything.
    void closeDialog();

    // Presses the window delivered since the registry was made.
    int buttonDownCount() const { return downs; }
    // Every control re-reads its value at the next tick and all is redrawn.
    void requestRefresh() { refreshPending = true; }
    // Controls bound to (space, index) redraw at the next tick.
    void controlChanged(int space, int index);

private:
    CUnifiedDC* dc;
    CUIValues* values;
    CUIObject* first = nullptr;
    CUIObject* last = nullptr;
    CUIObject* captured = nullptr;
    CUIObject* focused = nullptr;
    int part = 0;
    int page = 0;
    int downs = 0;
    bool buttonIsDown = false;
    bool refreshPending = false;
};
