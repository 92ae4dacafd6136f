// The control registry: owns the editor's controls, routes the window's
// mouse, key and wheel events to them and runs the 50 ms tick.
#pragma once

#include <cstddef>

#include <memory>

class CFileAnswer;
class CIDialog;
class CIModMatrix;
class CISystemPreferences;
class CUIDialog;
class CUIMenu;
class CUnifiedDC;
class CUIObject;
class CUITextStore;
class CUIValues;
class CWnd;
class CUIFileBrowser;
struct CFileRequest;
struct CUIRectangle;

// Where the parameter menus' MIDI learn and forget go (the editor).
class CUIMidiLearn {
public:
    virtual ~CUIMidiLearn() = default;
    virtual void midiLearn(int space, int index) = 0;
    virtual void midiForget(int space, int index) = 0;
};

class CUIHead {
public:
    // Controls draw into `dc` and read and change values through `values`.
    CUIHead(CUnifiedDC* dc, CUIValues* values);
    ~CUIHead();
    CUIHead(const CUIHead&) = delete;
    CUIHead& operator=(const CUIHead&) = delete;

    // Right clicks arrive in screen coordinates: the window converts them
    // (without a window they are taken as client coordinates).
    void setWindow(CWnd* w) { window = w; }
    void setMidiLearn(CUIMidiLearn* m) { midiLearn = m; }
    // Where the edit fields outside dialogs (the program, bank and project
    // names) load and store their texts; a dialog's fields use the open
    // dialog's handler, keyed by their labels.
    void setNameStore(CUITextStore* s) { names = s; }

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

    // ---- Menus: one popup (with its submenus) at a time; while it is open
    // it takes every pointer, key and wheel event and the tick pauses.
    bool openMenu(int menu, int x, int y, const CUIRectangle* exclude = nullptr);
    bool menuIsOpen() const;
    const CUIMenu& popup() const { return *menu; }
    // Routes a chosen entry (a menu table index) by the menu's root.
    void menuChosen(int entry);
    CUIObject* contextControl() const { return context; }

    // ---- Dialogs: one open at a time (-1: none).
    int openDialog() const { return dialogOpen; }
    // Opens dialog n with its frame at (x, y) and the handler attached;
    // false when the layout has no frame for n.
    bool openDialog(int n, int x, int y, CIDialog* handler);
    void closeDialog();
    // Opens dialog n, or closes it when it is the open one.
    void toggleDialog(int n, int x, int y, CIDialog* handler);
    void toggleAboutBox();
    void toggleWaitBox(const char* message);
    void hideWaitBox();
    void openPreferences();
    // The frame ("DLOG" or "UDLG") of dialog n, shown or not.
    CUIDialog* findDialog(int n) const;
    CIModMatrix& modMatrix() { return *matrixHandler; }

    // ---- The file browser: a file request answered inside the window, in
    // dialog 99. False (and no answer) while another dialog is open or
    // without that dialog's frame. Otherwise the answer comes exactly once,
    // after the dialog has closed: when the user chooses or cancels, when
    // the dialog is closed any other way, or by cancelFileBrowser(). While
    // it is open it takes every key and wheel event and the pointer events
    // on its dialog. removeAll() (and so the destructor) drops an open
    // browser without answering: cancel it first.
    bool openFileBrowser(const CFileRequest& request, CFileAnswer* answer);
    void cancelFileBrowser();
    CUIFileBrowser* fileBrowser() const { return browser; }
    CISystemPreferences& preferences() { return *preferencesHandler; }

    CUIObject* hitTest(int x, int y) const;
    CUnifiedDC* drawingContext() const { return dc; }

    int selectedPart() const { return part; }
    void setSelectedPart(int p) { part = p; }
    int currentPage() const { return page; }
    void setCurrentPage(int p) { page = p; }

    // Presses the window delivered since the registry was made.
    int buttonDownCount() const { return downs; }
    // Every control re-reads its value at the next tick and all is redrawn.
    void requestRefresh() { refreshPending = true; }
    // Controls bound to (space, index) redraw at the next tick.
    void controlChanged(int space, int index);

private:
    class DialogTexts;
    class NameTexts;
    CUIObject* findByTypeAnywhere(const char* code) const;
    void showBox(CUIObject* box);
    void blurAll();
    void menuDismissed();
    void unlink(CUIObject* c);
    // Closes the dialog when the browser has finished.
    void browserEvent();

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
    CWnd* window = nullptr;
    CUIMidiLearn* midiLearn = nullptr;
    CUIObject* context = nullptr;
    CUIObject* menuTarget = nullptr;
    int contextX = 0, contextY = 0;
    int dialogOpen = -1;
    int menuRoot = 0;
    std::unique_ptr<CUIMenu> menu;
    std::unique_ptr<CIModMatrix> matrixHandler;
    std::unique_ptr<CISystemPreferences> preferencesHandler;
    CUITextStore* names = nullptr;
    std::unique_ptr<CUITextStore> dialogTexts, nameTexts;
    CUIFileBrowser* browser = nullptr;
    CFileAnswer* browserAnswer = nullptr;
    char frameLabel[32] = {};  // the frame's own label while it shows a request's title
};
