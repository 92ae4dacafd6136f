/*
 * Paints the window ground and the two tab columns, and turns clicks on those tabs into page and
 * part changes on the head object. sync sizes the rectangle to the drawing context, and draw
 * restores the ground over it, then overlays the tab pictures of the shown main page and of the
 * selected part. Page tab presses go through pageAfterTab, which cycles a main page through its
 * sub-pages. Part tab presses select the part and send the matching system command, and a right
 * click records its position and returns the help menu.
 */
#include "gui/ui_background.h"

#include <initializer_list>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_head.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

void CUIBackground::sync() {
    page = -1;
    rect = {0, 0, 900, 600};
    // 900 × 600 stays when no context is ready yet.
    if (dc && dc->ready()) rect = {0, 0, dc->width(), dc->height()};
}

namespace {
// The page tabs at the left, the part tabs at the right.
constexpr int kPageTabX = 9, kPageTabY = 116, kPageTabStep = 75, kPageTabRight = 28;
// Hit areas: page tabs x 9..28 in five 75-pixel bands from y 116; part tabs x 874..892 in eight
// 48-pixel bands from y 114.
constexpr int kPartTabX = 874, kPartTabY = 114, kPartTabStep = 48, kPartTabRight = 892;

void drawPicture(CUnifiedDC& d, const CGLBitmap& b, int x, int y) {
    d.blit(0, x, y, x + b.width(), y + b.height(), b, 0, 0);
}
}  // namespace

CUIRectangle CUIBackground::draw(CUnifiedDC& d) {
    d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom, false);
    if (head) {
        CGLBitmapCache skin;
        // Sub-pages show the tab of the main page they belong to.
        const int shown = mainPageOf(head->currentPage());
        if (shown >= 0 && shown < 5) drawPicture(d, skin.pagePicture(shown), kPageTabX, kPageTabY + kPageTabStep * shown);
        const int part = head->selectedPart();
        if (part >= 0 && part < 8) drawPicture(d, skin.partPicture(part), kPartTabX, kPartTabY + kPartTabStep * part);
    }
    return rect;
}

namespace {
// The sub-pages of a main page, in the order the tab steps through them.
struct SubPages {
    int first, last;
};
SubPages subPagesOf(int main) {
    // Page 1 has 20..21 and page 2 only 10; any other page gets the empty range {0, -1}, which
    // pageAfterTab treats as having no sub-pages.
    if (main == 1) return {20, 21};
    if (main == 2) return {10, 10};
    return {0, -1};
}
}  // namespace

int CUIBackground::mainPageOf(int page) {
    for (int main : {1, 2}) {
        const SubPages sub = subPagesOf(main);
        if (page >= sub.first && page <= sub.last) return main;
    }
    return page;
}

int CUIBackground::pageAfterTab(int current, int tab) {
    if (mainPageOf(current) != tab) return tab;
    const SubPages sub = subPagesOf(tab);
    if (sub.last < sub.first) return tab;
    // E.g. tab 1 steps 1 → 20 → 21 → 1; tab 0 while page 0 is shown returns 0, so mouseDown
    // changes nothing.
    if (current == tab) return sub.first;
    return current < sub.last ? current + 1 : tab;
}

int CUIBackground::pageTabAt(int x, int y) {
    if (x < kPageTabX || x > kPageTabRight) return -1;
    for (int i = 0; i < 5; ++i)
        if (y >= kPageTabY + kPageTabStep * i && y < kPageTabY + kPageTabStep * (i + 1)) return i;
    return -1;
}

int CUIBackground::partTabAt(int x, int y) {
    if (x < kPartTabX || x > kPartTabRight) return -1;
    for (int i = 0; i < 8; ++i)
        if (y >= kPartTabY + kPartTabStep * i && y < kPartTabY + kPartTabStep * (i + 1)) return i;
    return -1;
}

void CUIBackground::mouseDown(int, int x, int y) {
    if (!head) return;
    const int pageTab = pageTabAt(x, y);
    if (pageTab >= 0) {
        const int next = pageAfterTab(head->currentPage(), pageTab);
        if (next != head->currentPage()) {
            head->setCurrentPage(next);
            head->redrawAll();
        }
        return;
    }
    const int part = partTabAt(x, y);
    // Clicking the part already selected does nothing, not even a redraw.
    if (part < 0 || part == head->selectedPart()) return;
    head->setSelectedPart(part);
    // Selecting a part is the system command 10 + part.
    if (values) values->setValue(9, 10 + part, 1.0f);
    head->redrawAll();
}

int CUIBackground::contextMenu(int x, int y) {
    clickedAt = {x, y};
    return CUIMenuResource::kHelpMenu;
}

void CUIBackground::menuCommand(int menu, int value) {
    // "About LYRENA..."; the manual and the web page need the system's viewer.
    if (menu == CUIMenuResource::kHelpMenu && value == 3 && head) head->toggleAboutBox();
}
