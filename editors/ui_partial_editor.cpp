/*
 * Edits a curve of partials::kBands level values with the pointer and draws it as bars over a
 * logarithmic harmonic axis. Pointer positions become harmonics (harmonicAt), harmonics become
 * bands (partials::bandOfHarmonic), and setBand writes each band both into the local levels array
 * and into the bound value store at (space, index + b). Presses and menu commands call sync first,
 * so every edit and copy starts from the store's current values. A press sets painting and records
 * lastX/lastY, each drag paints the line from there, and mouseUp ends the gesture.
 */
#include "editors/ui_partial_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editors/partial_clipboard.h"
#include "gui/ui_clip.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

namespace {

using partials::kBands;

// Colours (0x00BBGGRR), the dark panels' palette of the editor.
constexpr uint32_t kPanel = 0x2B2522, kWell = 0x1C1917, kEdge = 0x6A5F58;
constexpr uint32_t kText = 0xE8E8E8, kDim = 0x9A9A9A, kGrid = 0x3C3430;
constexpr uint32_t kBar = 0xC08030, kBarTop = 0xF0B060, kHighlight = 0x70D0FF;
constexpr int kTextFont = 0, kAxisFont = 3;
// The axis text lies on the second line of the 31-pixel head.
constexpr int kInfoY = 3, kAxisY = 17;

// Harmonic h lies at the fraction ln(h) / kLogTop across the area, so harmonic 1 sits on the left
// edge and kHarmonics on the right one.
const float kLogTop = std::log(float(partials::kHarmonics));

}  // namespace

CUIPartialEditor::CUIPartialEditor() : CUIObject(2, 0, 128, 0) {
    partials::shape(partials::kImpulse);  // the presets are made with the first editor
    // Same text as showInfo writes for no band, so the line reads the same before any pointer
    // movement.
    std::snprintf(info, sizeof info, "No Partial selected");
}

CUIRectangle CUIPartialEditor::area() const {
    // With a rect smaller than the margins this comes out empty or inverted; draw and paintLine
    // both check for that.
    return {rect.left + kMarginX, rect.top + kMarginTop, rect.right - kMarginX, rect.bottom - kMarginBottom};
}

// Inverse of xOf: n = exp(kLogTop · fraction). With 256 harmonics, the middle of the area gives
// exp(2.77) ≈ 16, and 0.2 of a width left of it gives exp(-1.11) ≈ 0.33, which rounds to harmonic
// 0. The width of at least 1 keeps a zero-width area from dividing by zero.
int CUIPartialEditor::harmonicAt(int x) const {
    const CUIRectangle a = area();
    const int w = std::max(1, a.right - a.left);
    const float n = std::exp(kLogTop * float(x - a.left) / float(w));
    return int(std::clamp(std::lround(n), 0L, long(partials::kHarmonics)));
}

// Pixels above the area's bottom: with top 31 and bottom 131, y = 81 gives 100 - 50 = 50. Pointers
// above or below the area clamp to the height or 0.
int CUIPartialEditor::levelAt(int y) const {
    const CUIRectangle a = area();
    return std::clamp(a.bottom - a.top - (y - a.top), 0, std::max(0, a.bottom - a.top));
}

// h <= 0 returns the left edge so log is never taken of zero. Fractions below 1 give negative logs
// and land left of the area, which draw clamps.
float CUIPartialEditor::xOf(float h) const {
    const CUIRectangle a = area();
    if (h <= 0) return float(a.left);
    return float(a.left) + float(a.right - a.left) * std::log(h) / kLogTop;
}

void CUIPartialEditor::sync() {
    if (!values) return;
    // Reads all kBands values starting at the binding index; without a value store levels keep
    // what was last painted.
    for (int b = 0; b < kBands; ++b) levels[b] = values->value(space, index + b);
}

void CUIPartialEditor::setBand(int b, float v) {
    // The local copy changes even without a store, so drawing and the info line follow the pointer
    // anyway.
    levels[b] = v;
    if (values) values->setValue(space, index + b, v);
}

void CUIPartialEditor::writeAll(const float* v) {
    for (int b = 0; b < kBands; ++b) setBand(b, v[b]);
}

void CUIPartialEditor::paintLine(int x0, int y0, int x1, int y1) {
    // A zero or inverted height returns here, before the division by h below.
    const int h = area().bottom - area().top;
    if (h <= 0) return;
    const int n0 = harmonicAt(x0), n1 = harmonicAt(x1);
    const int l0 = levelAt(y0), l1 = levelAt(y1);
    // Each band once, at the level of its harmonic nearest the pointer's
    // new position.
    float painted[kBands];
    bool touched[kBands] = {};
    // Walks every harmonic from n0 to n1 in the pointer's direction. A band spanning several
    // harmonics is overwritten on each, so the write nearest n1 wins.
    const int step = n1 >= n0 ? 1 : -1;
    for (int n = n0;; n += step) {
        const int b = partials::bandOfHarmonic(n);
        if (b >= 0) {
            float t = 1;
            // t places the harmonic's x between the two pointer positions. With x0 = 10, x1 = 50,
            // a harmonic at x 30 gives t = 0.5; with l0 = 20, l1 = 60 and h = 100 the band gets 40
            // / 100 = 0.4. A single point keeps t = 1, the end level.
            if (n0 != n1 && x1 != x0) t = std::clamp((xOf(float(n)) - float(x0)) / float(x1 - x0), 0.0f, 1.0f);
            painted[b] = (float(l0) + t * float(l1 - l0)) / float(h);
            touched[b] = true;
        }
        // Breaking after the work includes n1 itself and makes n0 == n1 run exactly once.
        if (n == n1) break;
    }
    // Only bands the walk reached are written, so bands outside the stroke keep their values.
    for (int b = 0; b < kBands; ++b)
        if (touched[b]) setBand(b, painted[b]);
}

void CUIPartialEditor::pointAt(int x) {
    pointerBand = partials::bandOfHarmonic(harmonicAt(x));
    showInfo();
}

void CUIPartialEditor::showInfo() {
    if (pointerBand < 0) {
        std::snprintf(info, sizeof info, "No Partial selected");
        return;
    }
    char label[16];
    partials::bandLabel(pointerBand, label, sizeof label);
    // Reads levels, so after a paint or a menu command the line shows the new level.
    std::snprintf(info, sizeof info, "Partial %s:  lvl: %3.0f dB", label, double(partials::levelDb(levels[pointerBand])));
}

void CUIPartialEditor::mouseDown(int, int x, int y) {
    // sync first: painting must start from the store's values, not from a stale local copy.
    sync();
    painting = true;
    lastX = x, lastY = y;
    // A zero-length line sets the single band under the pointer to the pointer's level before
    // pointAt describes it.
    paintLine(x, y, x, y);
    pointAt(x);
    invalidate();
}

void CUIPartialEditor::drag(int, int x, int y) {
    // Drags that did not begin with a press here are ignored.
    if (!painting) return;
    paintLine(lastX, lastY, x, y);
    lastX = x, lastY = y;
    pointAt(x);
    invalidate();
}

void CUIPartialEditor::mouseUp(int, int, int) { painting = false; }

void CUIPartialEditor::hover(int x, int y) {
    CUIObject::hover(x, y);
    const int was = pointerBand;
    char shown[sizeof info];
    // The old text is copied before pointAt rewrites info, so a redraw happens only when the band
    // or its text changed.
    std::snprintf(shown, sizeof shown, "%s", info);
    pointAt(x);
    if (was != pointerBand || std::strcmp(shown, info)) invalidate();
}

int CUIPartialEditor::contextMenu(int x, int y) {
    // Kept for contextMenuPosition, so the menu opens where the click was.
    menuAt = {x, y};
    return CUIMenuResource::kPartialMenu;
}

void CUIPartialEditor::menuCommand(int menu, int v) {
    using R = CUIMenuResource;
    if (menu != R::kPartialMenu) return;
    // Synced so Copy takes the store's current values and Paste starts from them.
    sync();
    float buffer[kBands];
    switch (v) {
    case R::kReset:
        // 1.0 is the top of the level range, i.e. every band at full height.
        std::fill(std::begin(buffer), std::end(buffer), 1.0f);
        writeAll(buffer);
        break;
    // Copy changes no value, so it returns without a redraw.
    case R::kCopy: CPartialClipboard::copy(levels, kBands); return;
    case R::kPaste:
    case R::kPasteMirrored:
        if (!CPartialClipboard::paste(buffer, kBands, v == R::kPasteMirrored)) return;
        writeAll(buffer);
        break;
    default: {
        // Any other value is tried as a shape preset; a null shape leaves every band untouched.
        const float* s = partials::shape(v);
        if (!s) return;
        writeAll(s);
    }
    }
    showInfo();
    invalidate();
}

CUIRectangle CUIPartialEditor::draw(CUnifiedDC& d) {
    // The original pen colour is saved here and restored on both return paths.
    const CUIClip clip(d, rect);
    const uint32_t pen = d.penColor();
    const CUIFontScope font(d, kTextFont);
    const CUIRectangle a = area();
    const int h = a.bottom - a.top;

    d.setPenColor(kPanel);
    d.fillRect(rect.left, rect.top, rect.right, rect.bottom);
    d.setPenColor(kWell);
    d.fillRect(a.left, a.top, a.right, a.bottom);
    if (a.empty()) {
        d.setPenColor(pen);
        return rect;
    }
    // Maps -100 dB to the area's bottom and 0 dB to its top: with h = 100, -20 dB lies 80 pixels
    // above the bottom.
    const auto yOfDb = [&](int db) { return a.bottom - int(std::lround(float(h) * (1 + float(db) / 100))); };

    // The grid under the bars: every 20 dB, every octave of harmonics.
    d.setPenColor(kGrid);
    for (int db = -20; db >= -80; db -= 20) d.fillRect(a.left, yOfDb(db), a.right, yOfDb(db) + 1);
    // Octave lines at 2, 4, 8 … below kHarmonics; harmonic 1 and kHarmonics fall on the area's
    // edges, where the frame is drawn.
    for (int n = 2; n < partials::kHarmonics; n *= 2) {
        const int x = int(std::lround(xOf(float(n))));
        d.fillRect(x, a.top, x + 1, a.bottom);
    }

    // One bar per band over its harmonics' columns, a brighter cap on top.
    for (int b = 0; b < kBands; ++b) {
        // A band covers its harmonics' columns from first - 0.5 to last + 0.5, clamped to the
        // area. Bands narrower than a pixel give r <= l and are skipped.
        const int l = std::max(a.left, int(std::lround(xOf(float(partials::firstHarmonic(b)) - 0.5f))));
        const int r = std::min(a.right, int(std::lround(xOf(float(partials::lastHarmonic(b)) + 0.5f))));
        if (r <= l) continue;
        // Bars four or more pixels wide leave a one-pixel gap to the next band.
        const int gap = r - l >= 4 ? 1 : 0;
        const int top = a.bottom - int(std::lround(float(h) * std::clamp(levels[b], 0.0f, 1.0f)));
        if (b == pointerBand) {
            d.setPenColor(kHighlight);
            // The highlighted band gets a faint full-height wash, then a solid bar in the same
            // colour without the cap.
            d.fillRect(l, a.top, r - gap, a.bottom, 0.15f);
            d.fillRect(l, top, r - gap, a.bottom);
            continue;
        }
        d.setPenColor(kBar);
        d.fillRect(l, top, r - gap, a.bottom);
        d.setPenColor(kBarTop);
        d.fillRect(l, top, r - gap, std::min(a.bottom, top + 2));
    }

    // The level scale on the right, over the bars.
    {
        const CUIFontScope small(d, kAxisFont);
        const int gh = d.font().glyphHeight();
        d.setPenColor(kDim);
        for (int db = 0; db >= -80; db -= 20) {
            char text[8];
            std::snprintf(text, sizeof text, "%d dB", db);
            // The 0 dB label goes just under the top, since yOfDb(0) is the top edge; the others
            // sit above their grid lines.
            const int y = db == 0 ? a.top + 1 : yOfDb(db) - gh - 1;
            d.text(a.right - 3, y, text, CUnifiedDC::kRight | CUnifiedDC::kTransparent | CUnifiedDC::kShadowBelow);
        }
        // The harmonic numbers along the top of the area.
        for (int n = 1; n <= partials::kHarmonics; n *= 2) {
            char text[8];
            std::snprintf(text, sizeof text, "%d", n);
            const int x = int(std::lround(xOf(float(n))));
            // Harmonic 1 is left-aligned and kHarmonics right-aligned, so the end labels stay
            // inside the control; the rest are centred on their lines.
            const int flags = n == 1 ? 0 : n == partials::kHarmonics ? CUnifiedDC::kRight : CUnifiedDC::kCentre;
            d.setPenColor(kDim);
            d.text(x, rect.top + kAxisY, text, flags | CUnifiedDC::kTransparent);
            d.setPenColor(kEdge);
            d.fillRect(x, a.top - 3, x + 1, a.top);
        }
    }

    // The info line, the editor's name on its right.
    d.setPenColor(kText);
    d.text(rect.left + kMarginX + 2, rect.top + kInfoY, info, CUnifiedDC::kTransparent);
    d.setPenColor(kDim);
    d.text(rect.right - kMarginX - 2, rect.top + kInfoY, "Partial levels by harmonic",
           CUnifiedDC::kRight | CUnifiedDC::kTransparent);
    d.setPenColor(kEdge);
    // The frame lies one pixel outside the area, around the bars rather than over them.
    d.frameRect(a.left - 1, a.top - 1, a.right + 1, a.bottom + 1);
    d.setPenColor(pen);
    return rect;
}
