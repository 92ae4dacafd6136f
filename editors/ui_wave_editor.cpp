/*
 * Edits a curve of kBands values by pointer and draws it as bars with a line through their
 * centres. Band b is value (space, base() + b), stored as the pointer's height over the area's
 * height, so 0 is the bottom and 1 the top. A press sets the band under the pointer and starts a
 * stroke, each drag fills every band between the previous and the current one along a straight
 * line, and mouseUp ends it. When switchable, a header selector switches between the breath-noise
 * and glottal curves. The context menu resets, copies or pastes the curve through the partial
 * clipboard, and in time mode values are read as logarithmic times instead of levels.
 */
#include "editors/ui_wave_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editors/partial_clipboard.h"
#include "gui/ui_clip.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"
#include "params/pi_base.h"

namespace {

// Colours (0x00BBGGRR), from the score editor's palette.
constexpr uint32_t kGround = 0x302820, kGridLine = 0x5A5046, kGridStrong = 0x786E5A;
constexpr uint32_t kLabelText = 0xE6E6E6, kAxisText = 0xB4AAA0, kCurve = 0xFFFFFF, kYellow = 0x00FFFF;
constexpr uint32_t kBreathBars = 0xE0A060, kGlottalBars = 0x60A0E0, kTimeBars = 0x64C864;
constexpr int kTextFont = 0, kSmallFont = 3;
// The header's text line and the selector label's width.
constexpr int kHeaderTextY = 9, kSelectorWidth = 118, kSelectorHeight = 19;
// Room the axis labels need beside and below the area.
constexpr int kDbLabelWidth = 40, kHzLabelHeight = 12;

// The fractional band position of a frequency (band b at bandHz(b)).
float bandOfHz(float hz) { return 48 + 6 * std::log2(hz / 22050.0f); }

}  // namespace

CUIWaveEditor::CUIWaveEditor() : CUIObject(2, 0, 0, 0) {}

bool CUIWaveEditor::isBoundTo(int s, int i) const {
    if (s != space) return false;
    // A switchable editor answers for both curves, whichever is shown, so a change to either one
    // redraws it.
    if (switchable()) return i >= kBreathBase && i < kGlottalBase + kBands;
    return i >= index && i < index + kBands;
}

CUIWaveEditor::Area CUIWaveEditor::area() const {
    const float width = float(rect.right - rect.left - 2 * kInset);
    const float height = float(rect.bottom - kInset - (rect.top + kHeader));
    Area a;
    // Bands are at most kBandWidth wide, narrower when the control is, but never below 0.25
    // pixels.
    a.bandWidth = std::max(std::min(kBandWidth, width / kBands), 0.25f);
    a.left = float(rect.left + kInset);
    a.top = float(rect.top + kHeader);
    a.width = a.bandWidth * kBands;
    // At least one pixel high, so setBand never divides by zero.
    a.height = std::max(std::min(float(kLevelHeight), height), 1.0f);
    return a;
}

int CUIWaveEditor::bandAt(int x) const {
    const Area a = area();
    // Truncation toward zero, then the clamp: a pointer left of the area
    // edits band 0, right of it band 47.
    const float b = std::trunc((float(x) - a.left) / a.bandWidth);
    return int(std::clamp(b, 0.0f, float(kBands - 1)));
}

float CUIWaveEditor::levelAt(int y) const {
    const Area a = area();
    // Pixels above the area's bottom, as a float clamped to 0 … height.
    return std::clamp(a.height - (float(y) - a.top), 0.0f, a.height);
}

// 0 without a value store.
float CUIWaveEditor::bandValue(int b) const { return values ? values->value(space, base() + b) : 0.0f; }

void CUIWaveEditor::setBand(int b, float level) {
    if (b < 0 || b >= kBands || !values) return;
    // Normalised by the area's height: 50 pixels in a 100-pixel area stores 0.5. Bands outside 0 …
    // kBands - 1 are ignored.
    values->setValue(space, base() + b, level / area().height);
}

// Band 48 is 22050 Hz and every 6 bands are an octave: band 42 is 11025 Hz.
float CUIWaveEditor::bandHz(int b) { return 22050.0f * std::exp2(float(b - 48) / 6.0f); }

void CUIWaveEditor::timeText(float x, char* out, int size) {
    // The top of the range reads "endless".
    if (x >= 1) {
        std::snprintf(out, size_t(size), "endless");
        return;
    }
    // Values are log2 of milliseconds over 17: x = 0 is 1 ms, x = 0.5 is 2^8.5 ≈ 362 ms.
    CPIBase::timeText(std::exp2(17 * x) / 1000, out, size);
}

const char* CUIWaveEditor::title() const {
    if (timeMode()) return "Time envelope";
    const int b = base();
    if (b == kBreathBase) return "Breath noise";
    if (b == kGlottalBase) return "Glottal filter";
    if (b == kPartialBase) return "Partials";
    return "Bands";
}

void CUIWaveEditor::bandText(int band, char* out, int size) const {
    const float v = bandValue(band);
    char amount[24], hz[24] = {};
    if (timeMode()) {
        char t[16];
        timeText(v, t, sizeof t);
        std::snprintf(amount, sizeof amount, "time: %s", t);
    } else {
        std::snprintf(amount, sizeof amount, "lvl: %3.0f dB", double(levelDb(v)));
    }
    // The noise and glottal curves lie on the engine's band frequencies.
    const int b = base();
    // Only level curves on the breath or glottal bases get a frequency; otherwise hz stays empty
    // and the shorter form below is used.
    if (!timeMode() && (b == kBreathBase || b == kGlottalBase)) CPIBase::numberText(2, bandHz(band), hz, sizeof hz);
    if (hz[0])
        std::snprintf(out, size_t(size), "Band %2d  %s  %s", band + 1, hz, amount);
    else
        std::snprintf(out, size_t(size), "Band %2d  %s", band + 1, amount);
}

// ---- Pointer ----

void CUIWaveEditor::point(int x) {
    pointerBand = bandAt(x);
    // Rewrites info for the band under the pointer.
    bandText(pointerBand, info, sizeof info);
}

void CUIWaveEditor::mouseDown(int, int x, int y) {
    // lastBand >= 0 marks a stroke in progress; mouseUp sets it back to -1, which makes drag
    // ignore the pointer.
    lastBand = bandAt(x);
    lastLevel = levelAt(y);
    setBand(lastBand, lastLevel);
    point(x);
    invalidate();
}

void CUIWaveEditor::drag(int, int x, int y) {
    if (lastBand < 0) return;
    const int b = bandAt(x);
    const float level = levelAt(y);
    if (b == lastBand) {
        setBand(b, level);
    } else {
        // A straight line from the previous point: the previous band keeps
        // what it was given, every band up to the current one is set.
        const int step = b > lastBand ? 1 : -1;
        const float span = float(b - lastBand);
        // From lastBand 2 at level 10 to band 5 at level 40 the span is 3: bands 3, 4 and 5 get
        // 20, 30 and 40. Comparing with b + step ends the loop in either direction.
        for (int k = lastBand + step; k != b + step; k += step)
            setBand(k, lastLevel + (level - lastLevel) * float(k - lastBand) / span);
    }
    lastBand = b;
    lastLevel = level;
    point(x);
    invalidate();
}

void CUIWaveEditor::mouseUp(int, int, int) { lastBand = -1; }

void CUIWaveEditor::hover(int x, int y) {
    CUIObject::hover(x, y);
    const int was = pointerBand;
    point(x);
    // Redraws only when the highlighted band changes.
    if (pointerBand != was) invalidate();
}

void CUIWaveEditor::blur() {
    CUIObject::blur();
    pointerBand = -1;
    // With info emptied, draw shows the usage hint in the header again; this method does not
    // redraw.
    info[0] = '\0';
}

// ---- Menus ----

CUIRectangle CUIWaveEditor::selectorRect() const {
    // Empty when the curve cannot be switched.
    if (!switchable()) return {};
    // Centred vertically in the header, then raised two pixels.
    const int top = rect.top + (kHeader - kSelectorHeight) / 2 - 2;
    return {rect.left + kInset, top, rect.left + kInset + kSelectorWidth, top + kSelectorHeight};
}

int CUIWaveEditor::clickMenu(int x, int y) {
    // The curve menu opens only on the selector, and only when switchable.
    return switchable() && selectorRect().contains(x, y) ? CUIMenuResource::kBandCurveMenu : 0;
}

CUIPoint CUIWaveEditor::clickMenuPosition() const {
    const CUIRectangle r = selectorRect();
    return {r.left, r.bottom};
}

int CUIWaveEditor::contextMenu(int, int) {
    // Space 0 with the partial base gets the partial menu, whose shape presets the default case
    // below ignores.
    return space == 0 && base() == kPartialBase ? CUIMenuResource::kPartialMenu : CUIMenuResource::kBandMenu;
}

CUIPoint CUIWaveEditor::contextMenuPosition() {
    const Area a = area();
    return {int(a.left), int(a.top)};
}

void CUIWaveEditor::menuCommand(int menu, int v) {
    if (menu == CUIMenuResource::kBandCurveMenu) {
        // Value 1 chooses the glottal curve and 0 the breath curve; anything else changes nothing.
        if (!switchable() || (v != 0 && v != 1)) return;
        glottalChosen = v == 1;
        // The info line is refreshed to describe the band on the newly chosen curve.
        if (pointerBand >= 0) bandText(pointerBand, info, sizeof info);
        invalidate();
        return;
    }
    if ((menu != CUIMenuResource::kBandMenu && menu != CUIMenuResource::kPartialMenu) || !values) return;
    float curve[kBands];
    switch (v) {
    case CUIMenuResource::kReset:
        // Reset writes the raw 1.0, the top of the range, straight to the store rather than
        // through setBand, which would divide by the height.
        for (int b = 0; b < kBands; ++b) values->setValue(space, base() + b, 1.0f);
        break;
    case CUIMenuResource::kCopy:
        for (int b = 0; b < kBands; ++b) curve[b] = bandValue(b);
        CPartialClipboard::copy(curve, kBands);
        return;
    case CUIMenuResource::kPaste:
    case CUIMenuResource::kPasteMirrored:
        // A failed paste writes nothing and skips the redraw.
        if (!CPartialClipboard::paste(curve, kBands, v == CUIMenuResource::kPasteMirrored)) return;
        for (int b = 0; b < kBands; ++b) values->setValue(space, base() + b, curve[b]);
        break;
    default: return;  // the partial editor's shapes are not band curves
    }
    if (pointerBand >= 0) bandText(pointerBand, info, sizeof info);
    invalidate();
}

// ---- Drawing ----

void CUIWaveEditor::drawGrid(CUnifiedDC& d, const Area& a) {
    const CUIFontScope font(d, kSmallFont);
    const float bottom = a.top + a.height;
    // Axis labels are drawn only when at least kDbLabelWidth pixels lie to the right of the area.
    const bool dbLabels = float(rect.right - kInset) - (a.left + a.width) >= kDbLabelWidth;
    const float right = a.left + a.width;
    char text[16];
    // Level lines: every 10 dB of the 60 the band values span, or the
    // time marks of an envelope.
    for (int k = 0; k <= 6; ++k) {
        // Time marks at 1 ms x 10^k, where x = log2(1000 t) / 17.
        const float seconds = std::pow(10.0f, float(k - 3));
        // Level mode puts lines at 1, 5/6 … 0, i.e. 0 to -60 dB. Time mode puts a mark at 10^(k-3)
        // seconds: 100 s is log2(100000) / 17 ≈ 0.98 and is drawn, 1000 s comes out above 1 and is
        // skipped.
        const float v = timeMode() ? std::log2(seconds * 1000) / 17 : 1 - float(k) / 6;
        if (v < 0 || v > 1) continue;
        const int y = int(std::lround(a.top + a.height * (1 - v)));
        d.setPenColor(k % 2 == 0 ? kGridStrong : kGridLine);
        d.fillRect(int(a.left), y, int(right), y + 1);
        // In areas lower than 80 pixels only every second line gets a label.
        if (!dbLabels || (a.height < 80 && k % 2)) continue;
        if (timeMode())
            CPIBase::timeText(seconds, text, sizeof text);
        else
            std::snprintf(text, sizeof text, "%d dB", -10 * k);
        d.setPenColor(kAxisText);
        // Labels are kept vertically inside the area.
        d.text(int(right) + 4, std::clamp(y - 6, int(a.top), int(bottom) - 12), text, CUnifiedDC::kTransparent);
    }
    // Octave lines only on level curves of the breath or glottal bases.
    if (timeMode() || (base() != kBreathBase && base() != kGlottalBase)) return;
    // Octave lines of the engine's band frequencies.
    const bool hzLabels = float(rect.bottom - kInset) - bottom >= kHzLabelHeight;
    static const int kOctaves[] = {125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    for (int hz : kOctaves) {
        // A frequency's line goes through the middle of its fractional band: 1000 Hz lies 21.7
        // band widths from the left.
        const float x = a.left + (bandOfHz(float(hz)) + 0.5f) * a.bandWidth;
        if (x < a.left || x >= right) continue;
        d.setPenColor(hz == 1000 ? kGridStrong : kGridLine);
        d.fillRect(int(x), int(a.top), int(x) + 1, int(bottom));
        if (!hzLabels) continue;
        if (hz >= 1000)
            std::snprintf(text, sizeof text, "%dk", hz / 1000);
        else
            std::snprintf(text, sizeof text, "%d", hz);
        d.setPenColor(kAxisText);
        d.text(int(x), int(bottom) + 1, text, CUnifiedDC::kTransparent | CUnifiedDC::kCentre);
    }
}

void CUIWaveEditor::drawCurve(CUnifiedDC& d, const Area& a) {
    const float bottom = a.top + a.height;
    // The bar colour tells time curves, the glottal curve and the rest apart.
    const uint32_t bars = timeMode() ? kTimeBars : base() == kGlottalBase ? kGlottalBars : kBreathBars;
    auto top = [&](int b) { return bottom - std::clamp(bandValue(b), 0.0f, 1.0f) * a.height; };
    for (int b = 0; b < kBands; ++b) {
        const int x0 = int(std::lround(a.left + float(b) * a.bandWidth));
        // Bands four or more pixels wide leave a one-pixel gap, and every bar stays at least one
        // pixel wide.
        const int x1 = int(std::lround(a.left + float(b + 1) * a.bandWidth)) - (a.bandWidth >= 4 ? 1 : 0);
        if (b == pointerBand) {
            d.setPenColor(kCurve);
            // The highlighted band gets a faint full-height wash, a denser bar (0.9 against 0.55)
            // and a yellow frame.
            d.fillRect(x0, int(a.top), std::max(x1, x0 + 1), int(bottom), 0.12f);
        }
        d.setPenColor(bars);
        d.fillRect(x0, int(std::lround(top(b))), std::max(x1, x0 + 1), int(bottom), b == pointerBand ? 0.9f : 0.55f);
        if (b == pointerBand) {
            d.setPenColor(kYellow);
            d.frameRect(x0, int(a.top), std::max(x1, x0 + 1), int(bottom));
        }
    }
    // The curve through the band centres.
    d.setPenColor(kCurve);
    for (int b = 0; b < kBands; ++b) {
        // The line stays at least one pixel above the bottom, so zero bands still show it.
        const float x = a.left + (float(b) + 0.5f) * a.bandWidth, y = std::min(top(b), bottom - 1);
        if (b == 0)
            d.moveTo(a.left, y);
        d.lineTo(x, y);
    }
    // The line starts at the left edge at band 0's height and ends at the right edge at the last
    // band's height.
    d.lineTo(a.left + a.width, std::min(top(kBands - 1), bottom - 1));
}

CUIRectangle CUIWaveEditor::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    const uint32_t pen = d.penColor();
    // The background is restored first, then the area, grid, bars and header are drawn in that
    // order, each over the last.
    d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    const Area a = area();
    d.setPenColor(kGround);
    d.fillRect(int(a.left), int(a.top), int(std::ceil(a.left + a.width)), int(a.top + a.height));
    drawGrid(d, a);
    drawCurve(d, a);

    // Header: the title (a selector label when the curve can be switched)
    // and the info line.
    const CUIFontScope font(d, kTextFont);
    int infoLeft = rect.left + kInset;
    if (switchable()) {
        const CUIRectangle s = selectorRect();
        d.setPenColor(kGround);
        d.fillRect(s.left, s.top, s.right, s.bottom, 0.8f);
        d.setPenColor(kGridStrong);
        d.frameRect(s.left, s.top, s.right, s.bottom);
        d.setPenColor(kLabelText);
        d.text(s.left + 5, s.top + 3, title(), CUnifiedDC::kTransparent, 0, kSelectorWidth - 20);
        // The open-menu mark: a small triangle pointing down.
        const int cx = s.right - 9, cy = s.top + kSelectorHeight / 2 - 2;
        // Four rows narrowing by two pixels each (7, 5, 3, 1 wide) make the mark.
        for (int k = 0; k < 4; ++k) d.fillRect(cx - 3 + k, cy + k, cx + 4 - k, cy + k + 1);
        infoLeft = s.right + 10;
    } else {
        d.setPenColor(kLabelText);
        const DCRect t = d.text(infoLeft, rect.top + kHeaderTextY, title(), CUnifiedDC::kTransparent);
        // Without a selector the info line starts 14 pixels after the title's drawn right edge.
        infoLeft = t.right + 14;
    }
    // The band under the pointer, else how the editor is used.
    const char* line = info[0] ? info : "Draw the curve with the mouse; right click: reset, copy, paste";
    d.setPenColor(info[0] ? kYellow : kAxisText);
    d.text(infoLeft, rect.top + kHeaderTextY, line, CUnifiedDC::kTransparent, 0, rect.right - kInset - infoLeft);
    // The caller's pen colour is put back.
    d.setPenColor(pen);
    return rect;
}
