/*
 * Draws panel headers and captions. Whenever CUIRect's rectangle changes (setRect calls
 * layoutChanged), it derives a corner, a top bar and a left bar from the skin's images. It uses
 * them both to limit hits to the bars and to tile the images translucently. CUILabel only writes
 * its label, centred vertically.
 */
#include "gui/ui_panel.h"

#include <algorithm>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_clip.h"
#include "gui/unified_dc.h"

namespace {

constexpr float kMinAlpha = 0.6f;
constexpr uint32_t kTitleColor = 0xFFFFFF;

// Intersection of r with to. An empty result becomes all zeros, so it contains no point and tiling
// skips it.
CUIRectangle clipTo(CUIRectangle r, const CUIRectangle& to) {
    r.left = std::max(r.left, to.left);
    r.top = std::max(r.top, to.top);
    r.right = std::min(r.right, to.right);
    r.bottom = std::min(r.bottom, to.bottom);
    if (r.empty()) r = {};
    return r;
}

// The image repeated over the area from its top-left corner.
void tile(CUnifiedDC& d, const CUIRectangle& area, const CGLBitmap& b) {
    if (area.empty() || b.width() <= 0 || b.height() <= 0) return;
    // Each copy blits from the image's origin and is cut at the area's right and bottom edges. For
    // example, a 10-pixel-wide image over 25 pixels blits widths 10, 10 and 5.
    for (int y = area.top; y < area.bottom; y += b.height())
        for (int x = area.left; x < area.right; x += b.width())
            d.alphaBlit(x, y, std::min(x + b.width(), area.right), std::min(y + b.height(), area.bottom), b, 0, 0,
                        kMinAlpha);
}

}  // namespace

CUIRect::CUIRect(int x, int y, int s, int i, int e) : CUIObject(1, s, i, e) {
    CGLBitmapCache skin;
    const CGLBitmap& bar = skin.panelTop();
    // The header starts as wide as the top bar image and as tall as the corner image; setRect then
    // computes the bars.
    setRect(x, y, x + bar.width(), y + skin.panelCorner().height());
}

void CUIRect::layoutChanged() {
    CGLBitmapCache skin;
    const CGLBitmap& c = skin.panelCorner();
    const CGLBitmap& t = skin.panelTop();
    const CGLBitmap& s = skin.panelSide();
    corner = clipTo({rect.left, rect.top, rect.left + c.width(), rect.top + c.height()}, rect);
    // The top bar lies right of the corner and one pixel below the top. The left bar runs from
    // under the corner to the bottom.
    topBar = clipTo({rect.left + c.width(), rect.top + 1, rect.right, rect.top + 1 + t.height()}, rect);
    leftBar = clipTo({rect.left, rect.top + c.height(), rect.left + s.width(), rect.bottom}, rect);
}

bool CUIRect::hitRefine(int x, int y) const {
    return corner.contains(x, y) || topBar.contains(x, y) || leftBar.contains(x, y);
}

CUIRectangle CUIRect::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    CGLBitmapCache skin;
    tile(d, topBar, skin.panelTop());
    tile(d, leftBar, skin.panelSide());
    tile(d, corner, skin.panelCorner());
    if (label[0]) {
        const uint32_t pen = d.setPenColor(kTitleColor);
        // The title is inset 10 pixels from the left and 4 from the top, and its width is limited
        // to what remains after the left inset.
        d.text(rect.left + 10, rect.top + 4, label, CUnifiedDC::kTransparent, 2, rect.right - rect.left - 10);
        d.setPenColor(pen);
    }
    return rect;
}

CUIRectangle CUILabel::draw(CUnifiedDC& d) {
    // Drawn only over what lies below it in a full or region redraw: it
    // never changes by itself.
    const CUIClip clip(d, rect);
    const uint32_t pen = d.setPenColor(kColour);
    // Centres the glyph height in the rectangle. For a font taller than the rectangle, the offset
    // clamps to 0 and the text starts at the top.
    const int top = rect.top + std::max(0, (rect.bottom - rect.top - d.font().glyphHeight()) / 2);
    d.text(rect.left, top, label, CUnifiedDC::kTransparent, 2, rect.right - rect.left);
    d.setPenColor(pen);
    return rect;
}
