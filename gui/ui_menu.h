// The popup menu: one menu of the menu table drawn over the editor, with a
// chain of child popups for open submenus. Each level saves the screen area
// it covers and puts it back when it closes, so opening and closing a menu
// redraws no control.
//
// Keys act on the deepest level that has a highlighted entry: a submenu
// opened by highlighting its entry shows without a highlight until Right (or
// the pointer) enters it. User-interface thread only.
#pragma once

#include <memory>

#include "gui/gl_bitmap.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_object.h"

class CUnifiedDC;

class CUIMenu {
public:
    static constexpr int kShadowOffset = 4;
    static constexpr int kSubmenuOffset = 5;
    static constexpr uint32_t kBodyColour = 0xFAFAFA;
    static constexpr uint32_t kHighlightColour = 0x463232;
    // Key codes.
    static constexpr int kKeyEnter = 13, kKeyEscape = 27;
    static constexpr int kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

    CUIMenu();
    ~CUIMenu();
    CUIMenu(const CUIMenu&) = delete;
    CUIMenu& operator=(const CUIMenu&) = delete;

    // Opens `menu` with its top-left at (x, y), closing what was open. When
    // `exclude` is given and the menu would pass the window's right edge, it
    // opens left of that rectangle; then it moves left and up into the client
    // area. Highlights the first entry (showing its submenu). False when the
    // menu has no entries or the context has no buffers.
    bool open(CUnifiedDC* dc, int x, int y, int menu, const CUIRectangle* exclude = nullptr);
    void close();
    bool isOpen() const { return opened; }
    // After the screen under the menu was redrawn: takes it as the new saved
    // area and draws every open level over it again.
    void refresh();
    int rootMenu() const { return opened ? cursor.menu() : 0; }

    // A press outside every level closes the menu.
    void press(int x, int y);
    // Highlights the entry under the point on any level, showing its submenu.
    void move(int x, int y);
    // The table index of the command entry released on (everything closes),
    // or -1.
    int release(int x, int y);
    // The chosen entry's table index (Enter on a command; everything closes)
    // or -1.
    int key(int keyCode);

    // ---- Geometry, for the registry and tests.
    // The menu's own rectangle (without the shadow).
    CUIRectangle area() const { return {left, top, left + cursor.width(), top + cursor.height()}; }
    // The highlighted entry's table index, 0 for none.
    int highlighted() const { return current; }
    const CUIMenu* child() const { return sub.get(); }
    // The hit area of entry i (a table index of this menu).
    CUIRectangle entryArea(int i) const;
    // The entry under the point (separators excluded), 0 for none.
    int entryAt(int x, int y) const;

private:
    bool openLevel(CUnifiedDC* dc, int x, int y, int menu, const CUIRectangle* exclude, bool highlightFirst);
    void draw();
    void restore();
    // Moves the highlight to entry i of this level, showing its submenu.
    void highlight(int i);
    void closeChild();
    // Shows the highlighted entry's submenu, without a highlight.
    void openChild();
    CUIMenu* deepest();
    CUIMenu* active();
    CUIMenu* levelAt(int x, int y);
    CUIMenu* parentOf(const CUIMenu* level);

    CUIMenuResource cursor;
    CGLBitmap saved;
    CUnifiedDC* dc = nullptr;
    int left = 0, top = 0;
    int current = 0;
    bool opened = false;
    std::unique_ptr<CUIMenu> sub;
};
