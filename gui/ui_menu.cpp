/*
 * Manages a chain of popup menu levels. openLevel sizes a level through its CUIMenuResource
 * cursor, keeps it inside the context, copies the pixels under the level and its shadow into
 * saved, and draws it. Highlighting an entry closes the child chain, redraws the level, then opens
 * the entry's submenu as a new child. Pointer input goes to the level found by levelAt, and keys
 * go to the level found by active. Closing restores saved pixels child first, so every level puts
 * back exactly what it covered.
 */
#include "gui/ui_menu.h"

#include <algorithm>

#include "gui/gl_bitmap_cache.h"
#include "gui/unified_dc.h"

namespace {

using R = CUIMenuResource;

constexpr int kEntryInset = 4;  // entry areas start this far in from the left and right
constexpr int kEntryTop = 2;    // and the first one this far below the top
constexpr int kIconSize = 10;

// Leaves the context's font, spacing, pen and clip as the controls set them.
struct KeepDrawingState {
    CUnifiedDC& dc;
    int font, spacing;
    uint32_t pen;
    DCRect clip;
    // Captures the state, then resets the clip so the menu can draw outside any control's clip;
    // the destructor puts everything back.
    explicit KeepDrawingState(CUnifiedDC& d)
        : dc(d), font(d.font().selected()), spacing(d.font().letterSpacing()), pen(d.penColor()), clip(d.clip()) {
        dc.resetClip();
    }
    ~KeepDrawingState() {
        dc.font().select(font);
        dc.font().setLetterSpacing(spacing);
        dc.setPenColor(pen);
        dc.setClip(clip.left, clip.top, clip.right, clip.bottom);
    }
};

}  // namespace

CUIMenu::CUIMenu() = default;

CUIMenu::~CUIMenu() = default;

bool CUIMenu::open(CUnifiedDC* d, int x, int y, int menu, const CUIRectangle* exclude) {
    return openLevel(d, x, y, menu, exclude, true);
}

bool CUIMenu::openLevel(CUnifiedDC* d, int x, int y, int menu, const CUIRectangle* exclude, bool highlightFirst) {
    // Closing first restores any earlier menu before a new background is saved.
    close();
    if (!d || !d->ready()) return false;
    {
        // setMenu selects the menu font and letter spacing, so the context's own font settings are
        // kept around it.
        KeepDrawingState keep(*d);
        if (!cursor.setMenu(menu, d->font())) return false;
    }
    dc = d;
    const int w = cursor.width(), h = cursor.height();
    // With exclude, a menu that would pass the right edge flips to the other side: width 800, w
    // 150, x 790, exclude.left 600 gives x = 600 − 5 − 150 = 445.
    if (exclude && x + w > dc->width()) x = exclude->left - kSubmenuOffset - w;
    x = std::max(0, std::min(x, dc->width() - w));
    y = std::max(0, std::min(y, dc->height() - h));
    left = x;
    top = y;
    // The area under the menu and its shadow, as it was.
    saved.create(w + kShadowOffset, h + kShadowOffset, 24);
    dc->blit(CUnifiedDC::kCopy, 0, 0, saved.width(), saved.height(), dc->backBuffer(), left, top, 1, &saved);
    opened = true;
    current = 0;
    draw();
    if (highlightFirst) {
        // Skips leading separators; highlight then also opens the first entry's submenu.
        int first = R::firstEntry(menu);
        while (first && R::entry(first).kind == R::kSeparator) first = R::nextEntry(menu, first);
        highlight(first);
    }
    return true;
}

void CUIMenu::refresh() {
    if (!opened || !dc) return;
    dc->blit(CUnifiedDC::kCopy, 0, 0, saved.width(), saved.height(), dc->backBuffer(), left, top, 1, &saved);
    draw();
    // Parent before child, so each child is drawn over its parent again.
    if (sub) sub->refresh();
}

void CUIMenu::restore() {
    if (!opened || !dc) return;
    KeepDrawingState keep(*dc);
    // Puts back the saved pixels without presenting; close does the presenting.
    dc->blit(CUnifiedDC::kCopy, left, top, left + saved.width(), top + saved.height(), saved, 0, 0);
}

void CUIMenu::closeChild() {
    // The child's close closes its own child first, so the deepest level restores first. A child's
    // saved copy holds the parent as drawn, so restoring the parent first would let the child
    // repaint it.
    if (sub) sub->close();
    sub.reset();
}

void CUIMenu::close() {
    closeChild();
    if (!opened) return;
    restore();
    if (dc) dc->present(left, top, left + saved.width(), top + saved.height());
    opened = false;
    current = 0;
    saved.free();
}

// Adds up entry heights in table order, using kSeparatorHeight for separators. The first entry
// starts at top + kEntryTop. An index not in this menu gives an empty rectangle.
CUIRectangle CUIMenu::entryArea(int i) const {
    const int menu = cursor.menu();
    int y = top + kEntryTop;
    for (int e = R::firstEntry(menu); e; e = R::nextEntry(menu, e)) {
        const int h = R::entry(e).kind == R::kSeparator ? R::kSeparatorHeight : cursor.entryHeight();
        if (e == i) return {left + kEntryInset, y, left + cursor.width() - kEntryInset, y + h};
        y += h;
    }
    return {};
}

int CUIMenu::entryAt(int x, int y) const {
    if (!opened) return 0;
    const int menu = cursor.menu();
    for (int e = R::firstEntry(menu); e; e = R::nextEntry(menu, e))
        if (R::entry(e).kind != R::kSeparator && entryArea(e).contains(x, y)) return e;
    return 0;
}

void CUIMenu::draw() {
    if (!opened || !dc) return;
    KeepDrawingState keep(*dc);
    CUnifiedDC& d = *dc;
    const int w = cursor.width(), h = cursor.height();
    // Starting from the saved pixels each time keeps the translucent shadow and body fills from
    // piling up over repeated draws.
    d.blit(CUnifiedDC::kCopy, left, top, left + saved.width(), top + saved.height(), saved, 0, 0);
    d.setPenColor(0);
    d.fillRect(left + kShadowOffset, top + kShadowOffset, left + w + kShadowOffset, top + h + kShadowOffset, 0.3f);
    d.setPenColor(kBodyColour);
    d.fillRect(left, top, left + w, top + h, 0.8f);
    d.setPenColor(kHighlightColour);
    d.frameRect(left, top, left + w, top + h);

    CGLBitmapCache skin;
    const CGLBitmap& arrow = skin.menuArrow();
    const CGLBitmap& tick = skin.menuTick();
    d.font().select(R::kFont);
    const int menu = cursor.menu();
    for (int e = R::firstEntry(menu); e; e = R::nextEntry(menu, e)) {
        const R::Entry& entry = R::entry(e);
        const CUIRectangle a = entryArea(e);
        if (entry.kind == R::kSeparator) {
            d.setPenColor(0);
            d.fillRect(a.left, a.top, a.right, a.top + 3, 0.2f);
            continue;
        }
        const bool lit = e == current;
        if (lit) {
            d.setPenColor(kHighlightColour);
            d.fillRect(a.left, a.top, a.right, a.bottom);
        }
        const int iconY = a.top + (a.bottom - a.top - kIconSize) / 2;
        // The icons' light ground leaves the body as it is.
        if (entry.check) d.blit(CUnifiedDC::kAnd, a.left + 1, iconY, a.left + 1 + kIconSize, iconY + kIconSize, tick, 0, 0);
        if (entry.kind == R::kSubmenu)
            d.blit(CUnifiedDC::kAnd, a.right - kIconSize - 2, iconY, a.right - 2, iconY + kIconSize, arrow, 0, 0);
        // Highlighted rows are filled with the dark highlight colour, so their text is drawn
        // white.
        d.setPenColor(lit ? 0xFFFFFF : 0);
        d.text(left + R::kMargin, a.top + R::kSpacing / 2, entry.label, CUnifiedDC::kTransparent, R::kLetterSpacing);
    }
    d.present(left, top, left + saved.width(), top + saved.height());
}

void CUIMenu::highlight(int i) {
    // Re-highlighting the same entry does nothing, so pointer moves within one entry do not close
    // and reopen its submenu.
    if (!opened || i == current) return;
    // The child restores its area before this level redraws over it.
    closeChild();
    current = i;
    draw();
    openChild();
}

void CUIMenu::openChild() {
    const R::Entry& e = R::entry(current);
    // Needs a highlighted submenu entry with no child open yet. A submenu naming its own menu is
    // skipped, so a level cannot open itself.
    if (current && !sub && e.kind == R::kSubmenu && e.submenu != cursor.menu()) {
        const CUIRectangle a = entryArea(current);
        const CUIRectangle mine = area();
        auto child = std::make_unique<CUIMenu>();
        // The child starts right of this level and lines its first entry up with the highlighted
        // row. Passing this level as exclude lets the child flip to the left. The child is kept
        // only if it opened.
        if (child->openLevel(dc, mine.right + kSubmenuOffset, a.top - kEntryTop, e.submenu, &mine, false))
            sub = std::move(child);
    }
}

CUIMenu* CUIMenu::deepest() {
    CUIMenu* m = this;
    while (m->sub) m = m->sub.get();
    return m;
}

// The last level in the chain with a highlighted entry; the root when none has one.
CUIMenu* CUIMenu::active() {
    CUIMenu* found = this;
    for (CUIMenu* m = this; m; m = m->sub.get())
        if (m->current) found = m;
    return found;
}

// nullptr for the root or for a level that is not in the chain.
CUIMenu* CUIMenu::parentOf(const CUIMenu* level) {
    for (CUIMenu* m = this; m; m = m->sub.get())
        if (m->sub.get() == level) return m;
    return nullptr;
}

CUIMenu* CUIMenu::levelAt(int x, int y) {
    // Deepest first: a child drawn over its parent wins.
    CUIMenu* found = nullptr;
    // Stops at the first closed level.
    for (CUIMenu* m = this; m && m->opened; m = m->sub.get())
        if (m->area().contains(x, y)) found = m;
    return found;
}

void CUIMenu::press(int x, int y) {
    if (opened && !levelAt(x, y)) close();
}

void CUIMenu::move(int x, int y) {
    if (!opened) return;
    CUIMenu* level = levelAt(x, y);
    if (!level) return;
    const int e = level->entryAt(x, y);
    if (e) level->highlight(e);
}

// Only a command entry closes the menu. A release on a separator, a submenu entry or outside
// returns -1 and leaves the menu open.
int CUIMenu::release(int x, int y) {
    if (!opened) return -1;
    CUIMenu* level = levelAt(x, y);
    if (!level) return -1;
    const int e = level->entryAt(x, y);
    if (!e || R::entry(e).kind != R::kCommand) return -1;
    close();
    return e;
}

int CUIMenu::key(int keyCode) {
    if (!opened) return -1;
    CUIMenu* level = active();
    const int menu = level->cursor.menu();
    switch (keyCode) {
        case kKeyUp:
        case kKeyDown: {
            // The nearest entry that is not a separator, staying at the ends.
            int target = 0;
            if (keyCode == kKeyDown) {
                // Scans forward from the current entry. With nothing highlighted, nextEntry(menu,
                // 0) starts at the first entry.
                for (int e = R::nextEntry(menu, level->current); e && !target; e = R::nextEntry(menu, e))
                    if (R::entry(e).kind != R::kSeparator) target = e;
            } else {
                // Keeps the last non-separator before the current entry. With current 0 the loop
                // covers the whole menu, so Up picks the last entry.
                for (int e = R::firstEntry(menu); e && e != level->current; e = R::nextEntry(menu, e))
                    if (R::entry(e).kind != R::kSeparator) target = e;
            }
            if (target) level->highlight(target);
            return -1;
        }
        case kKeyRight:
            // Opens the highlighted entry's submenu, then moves the highlight into it at its first
            // non-separator, which can open a further submenu.
            level->openChild();
            if (level->sub && level->sub->opened) {
                CUIMenu* child = level->sub.get();
                int first = R::firstEntry(child->cursor.menu());
                while (first && R::entry(first).kind == R::kSeparator) first = R::nextEntry(child->cursor.menu(), first);
                child->highlight(first);
            }
            return -1;
        case kKeyLeft: {
            // Left closes the active level itself through its parent; at the root it only closes
            // the root's child.
            CUIMenu* parent = parentOf(level);
            if (parent)
                parent->closeChild();
            else
                level->closeChild();
            return -1;
        }
        case kKeyEnter: {
            const int e = level->current;
            if (!e || R::entry(e).kind != R::kCommand) return -1;
            close();
            return e;
        }
        case kKeyEscape: close(); return -1;
        default: return -1;
    }
}
