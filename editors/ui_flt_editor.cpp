/*
 * Draws one half of a phoneme's formant filter as curves over a logarithmic frequency axis and
 * lets the user drag each band's handle. mouseDown records the grabbed band and its values at the
 * press. drag then sets new values computed from those press values and the pointer's offset,
 * either on this slot alone or across linked slots, and mouseUp releases the band. The link mode,
 * the context menu's reset, copy and paste, and the header's info line use the same grabbed or
 * hovered band. The two clipboards are function-local statics, shared by every editor instance.
 */
#include "editors/ui_flt_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "engine/spectral_model.h"
#include "gui/ui_clip.h"
#include "gui/ui_menu_resource.h"
#include "gui/unified_dc.h"
#include "platform/ui_window.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

namespace {

using R = CUIMenuResource;

// Colours (0x00BBGGRR), from the score editor's palette.
constexpr uint32_t kGround = 0xF7F5F3, kGridLine = 0xDCD6D0, kZeroLine = 0xB4AAA0, kLabel = 0x786E5A;
constexpr uint32_t kCurve = 0xA05020, kFormantCurve = 0xC8B4A0, kHandle = 0xFFFFFF, kBlack = 0;
constexpr uint32_t kGrabbed = 0x0000FF, kOverall = 0x64B464, kHeaderText = 0xE6E6E6, kLinkGround = 0x5A4E46;
constexpr int kTextFont = 0;
constexpr int kHandleHalf = 3;

// A formant's power response as the engine computes it (its resonators run
// at 44100 Hz whatever the output rate): 1 at the centre, falling toward 0.
struct Resonator {
    // The engine's resonator fills centre and scale; power evaluates the response at cos(w), where
    // w is in radians per sample at 44100 Hz.
    float centre = 0, scale = 0;
    Resonator(float hz, float width) { CXSpectralModel::resonator(hz, width, centre, scale); }
    double power(double w) const { return CXSpectralModel::response(centre, scale, float(std::cos(w))); }
};

struct FilterClipboard {
    float filter[CPhoneme::kFormants][3] = {};
    bool valid = false;
};
// A single clipboard for the whole program, so a filter copied in the (A) editor can be pasted
// into the (B) editor.
FilterClipboard& filterClipboard() {
    static FilterClipboard c;
    return c;
}
struct PhonemeClipboard {
    CPhoneme::PhonemeData data{};
    bool valid = false;
};
PhonemeClipboard& phonemeClipboard() {
    static PhonemeClipboard c;
    return c;
}

// Zero or negative amplitudes map to -999 dB, which yOfDb clamps to the bottom of the area.
float toDb(float amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : -999.0f; }

const char* const kTitles[2] = {"(A) Formant filter for first half of phoneme",
                                "(B) Formant filter for second half of phoneme"};
// Indexed by LinkMode and shown on the link label.
const char* const kLinkLabels[CUIFltEditor::kLinkModes] = {"no edit links", "link diphone", "link frequ",
                                                           "link level", "link bandwidth"};

}  // namespace

CUIFltEditor::CUIFltEditor() : CUIObject(2, 55, 0, 0) {}

void CUIFltEditor::clearClipboards() {
    filterClipboard() = {};
    phonemeClipboard().valid = false;
}

CPhoneme* CUIFltEditor::model() const { return host ? host->phonemeModel() : nullptr; }

// Clearing the low bit gives the phoneme's first slot (2n), and the clamp keeps that slot plus
// half() inside the model; for example, a selected slot of 7 becomes 6, and the second half edits
// 7.
int CUIFltEditor::slot() const {
    if (!host || !host->phonemeModel()) return -1;
    return std::clamp(host->selectedSlot() & ~1, 0, kPhonemeSlots - 2) + half();
}

// ---- geometry ----

CUIRectangle CUIFltEditor::area() const {
    return {rect.left + kInsetX, rect.top + kHeader, rect.right - kInsetX, rect.bottom - kInsetBottom};
}

// Logarithmic scale: 100 Hz lies on the left edge and 16 kHz on the right, so 1000 Hz lies at log
// 10 / log 160 ≈ 0.45 of the width. Values below 1 Hz are raised to 1 so the logarithm stays
// finite.
float CUIFltEditor::xOf(float hz) const {
    const CUIRectangle a = area();
    return float(a.left) + float(a.right - a.left) * std::log(std::max(hz, 1.0f) / kLowHz) / std::log(kSpan);
}

float CUIFltEditor::hzAt(float x) const {
    const CUIRectangle a = area();
    // The inverse of xOf; the width is taken as at least 1 so an empty area does not divide by
    // zero.
    return kLowHz * std::pow(kSpan, (x - float(a.left)) / float(std::max(1, a.right - a.left)));
}

float CUIFltEditor::yOfDb(float db) const {
    const CUIRectangle a = area();
    // The level is clamped to -60..12 dB and the result runs from the top row to the last row of
    // the area; 0 dB gives u = 12 / 72 = 1/6.
    const float u = (kTopDb - std::clamp(db, kBottomDb, kTopDb)) / (kTopDb - kBottomDb);
    return float(a.top) + u * float(a.bottom - a.top - 1);
}

CUIRectangle CUIFltEditor::linkLabel() const {
    return {rect.left + kLinkLabelX, rect.top + 3, rect.left + kLinkLabelX + kLinkLabelWidth, rect.top + 16};
}

// Only the horizontal distance counts, squared; because the comparison is strict, the lower band
// wins a tie, and the limit of 100000 allows about 316 pixels.
int CUIFltEditor::bandAt(int x) const {
    const CPhoneme* m = model();
    if (!m) return -1;
    const int s = slot();
    int best = -1;
    float bestDistance = float(kGrabLimit);
    for (int k = 0; k < kBands; ++k) {
        float hz, level, width;
        m->formant(s, k, hz, level, width);
        const float dx = float(x) - xOf(hz);
        if (dx * dx < bestDistance) bestDistance = dx * dx, best = k;
    }
    return best;
}

// ---- editing ----

void CUIFltEditor::mouseDown(int, int x, int y) {
    // Clearing grab first means a press outside the area, or one that finds no band, leaves drag
    // with nothing to do.
    grab = -1;
    CPhoneme* m = model();
    // The right edge itself is 16 kHz: a band there can be taken back.
    const CUIRectangle a = area();
    if (!m || x < a.left || x > a.right || y < a.top || y >= a.bottom) return;
    grab = bandAt(x);
    if (grab < 0) return;
    shown = grab;
    press = {x, y};
    // The values at the press are kept because edit scales from them, not from the current values,
    // so a drag does not add up its own earlier steps.
    m->formant(slot(), grab, pressHz, pressLevel, pressWidth);
    invalidate();
}

void CUIFltEditor::drag(int flags, int x, int y) {
    if (grab >= 0) edit(flags, x, y);
}

void CUIFltEditor::mouseUp(int, int, int) {
    if (grab < 0) return;
    grab = -1;
    invalidate();
}

void CUIFltEditor::hover(int x, int y) {
    const int was = shown;
    shown = area().contains(x, y) ? bandAt(x) : -1;
    if (shown != was) invalidate();
}

void CUIFltEditor::edit(int flags, int x, int y) {
    CPhoneme* m = model();
    if (!m) return;
    const CUIRectangle a = area();
    // The offsets are fractions of the area: a drag across the whole width multiplies the centre
    // by kSpan (160), and one up the whole height multiplies the level by 1000 and the width by
    // 10000. Dragging left or down divides by the same amounts.
    const float dx = float(x - press.x) / float(std::max(1, a.right - a.left));
    const float dy = float(press.y - y) / float(std::max(1, a.bottom - a.top));
    const float hz = pressHz * std::pow(kSpan, dx);
    const float level = pressLevel * std::pow(kLevelRange, dy);
    const float width = pressWidth * std::pow(kWidthRange, dy);
    const int s = slot();
    const int other = s ^ 1;
    // Ctrl sets the band's width in every vowel slot, whatever the link mode. Shift edits centre
    // and width. A plain drag edits centre and level.
    if (flags & ui::kControl) {
        setEveryVowel(*m, 2, width);
    } else if (flags & ui::kShift) {
        switch (link) {
        case kNoLinks: setHalf(*m, s, hz, -1, width); break;
        case kLinkDiphone:
            setHalf(*m, s, hz, -1, width);
            setHalf(*m, other, hz, -1, width);
            break;
        case kLinkBandwidth: setEveryVowel(*m, 2, width); break;
        // A link mode that has no meaning for this kind of drag returns before changed(), so
        // nothing is redrawn or reported.
        default: return;
        }
    } else {
        switch (link) {
        case kNoLinks: setHalf(*m, s, hz, level, -1); break;
        case kLinkDiphone:
            setHalf(*m, s, hz, level, -1);
            setHalf(*m, other, hz, level, -1);
            break;
        case kLinkFrequency: setEveryVowel(*m, 0, hz); break;
        case kLinkLevel: setEveryVowel(*m, 1, level); break;
        default: return;
        }
    }
    changed();
}

void CUIFltEditor::setHalf(CPhoneme& m, int s, float hz, float level, float width) {
    float oldHz, oldLevel, oldWidth;
    m.formant(s, grab, oldHz, oldLevel, oldWidth);
    // An out-of-range or NaN width skips the whole update, including the centre.
    if (width >= 0 && !(width >= kMinWidth && width <= kMaxWidth)) return;
    float low = kLowHz, high = kHighHz;
    // Bands 0..6 are held between their neighbours' centres (band 0 from 100 Hz upward). Band 7
    // and the overall band are held only within 100 Hz .. 16 kHz.
    if (grab < 7) {
        float l, w;
        if (grab > 0) m.formant(s, grab - 1, low, l, w);
        m.formant(s, grab + 1, high, l, w);
    }
    // The upper neighbour wins when the neighbours themselves are out of
    // order, so a band never passes the one above it.
    hz = std::min(std::max(hz, low), high);
    // A NaN passes through std::min and std::max unchanged, so it is caught here and the band
    // keeps its values.
    if (!std::isfinite(hz)) return;
    m.setFormant(s, grab, hz, level >= 0 ? level : oldLevel, width >= 0 ? width : oldWidth);
}

// Sets the grabbed band in vowel slots only. Only a width is range-checked; a centre or level is
// neither held between neighbours nor limited.
void CUIFltEditor::setEveryVowel(CPhoneme& m, int which, float v) {
    if (which == 2 && !(v >= kMinWidth && v <= kMaxWidth)) return;
    for (int s = 0; s < kPhonemeSlots; ++s) {
        if (!m.isVowel(s)) continue;
        float value[3];
        m.formant(s, grab, value[0], value[1], value[2]);
        value[which] = v;
        m.setFormant(s, grab, value[0], value[1], value[2]);
    }
}

void CUIFltEditor::changed() {
    if (host) host->filterChanged();
    invalidate();
}

// ---- menus ----

int CUIFltEditor::contextMenu(int x, int y) {
    // The press point is kept so contextMenuPosition opens the menu where the user clicked.
    contextAt = {x, y};
    return R::kFilterMenu;
}

int CUIFltEditor::clickMenu(int x, int y) { return linkLabel().contains(x, y) ? R::kFilterLinkMenu : 0; }

CUIPoint CUIFltEditor::clickMenuPosition() const {
    const CUIRectangle l = linkLabel();
    return {l.left, l.bottom};
}

void CUIFltEditor::resetFilter(CPhoneme& m, int s) {
    // The phoneme's values from the set the model came from; without that
    // file, the reference vowel table.
    auto fresh = std::make_unique<CPhoneme>();
    // Set number 0 loads the "Factory" set. A failed load, or a set in another language, falls
    // back to the model's own slot reset. Otherwise every formant is copied, including the glottal
    // one.
    const bool loaded = m.setNumber != 0 ? fresh->loadSet(m.setNumber) : fresh->load("Factory");
    if (!loaded || fresh->language != m.language) {
        m.resetSlotFormants(s);
        return;
    }
    for (int k = 0; k < CPhoneme::kFormants; ++k) {
        float hz, level, width;
        fresh->formant(s, k, hz, level, width);
        m.setFormant(s, k, hz, level, width);
    }
}

void CUIFltEditor::menuCommand(int menu, int value) {
    if (menu == R::kFilterLinkMenu) {
        // An out-of-range value is ignored, but the label is still redrawn.
        if (value >= 0 && value < kLinkModes) link = value;
        invalidate();
        return;
    }
    CPhoneme* m = model();
    if (menu != R::kFilterMenu || !m) return;
    const int s = slot();
    switch (value) {
    case R::kReset: resetFilter(*m, s); break;
    case R::kCopy: {
        FilterClipboard& c = filterClipboard();
        // Copying leaves the model untouched, so it returns without changed().
        for (int k = 0; k < CPhoneme::kFormants; ++k) m->formant(s, k, c.filter[k][0], c.filter[k][1], c.filter[k][2]);
        c.valid = true;
        return;
    }
    case R::kPaste: {
        const FilterClipboard& c = filterClipboard();
        // Paste does nothing until Copy has filled the clipboard.
        if (!c.valid) return;
        for (int k = 0; k < CPhoneme::kFormants; ++k) m->setFormant(s, k, c.filter[k][0], c.filter[k][1], c.filter[k][2]);
        break;
    }
    case R::kCopyPhoneme:
        m->copyPhoneme(s, phonemeClipboard().data);
        phonemeClipboard().valid = true;
        return;
    case R::kPastePhoneme:
        if (!phonemeClipboard().valid) return;
        m->pastePhoneme(s, phonemeClipboard().data);
        break;
    default: return;
    }
    changed();
}

// ---- drawing ----

void CUIFltEditor::infoText(int band, char* out, int size) const {
    const CPhoneme* m = model();
    if (!m || band < 0 || band >= kBands) {
        std::snprintf(out, size_t(size), "%s", "Drag a formant   Shift: centre and width   Ctrl: width");
        return;
    }
    float hz, level, width;
    m->formant(slot(), band, hz, level, width);
    // Levels at or below zero print as -99 instead of -999.
    std::snprintf(out, size_t(size), "[Filter %2d]  Center: %5.0f Bandwidth: %5.0f Level: %3.0f", band + 1,
                  double(hz), double(width), double(std::max(toDb(level), -99.0f)));
}

float CUIFltEditor::response(const CPhoneme& m, int s, float hz) {
    // Angular frequency per sample at the engine's 44100 Hz; for example, 1000 Hz gives about
    // 0.142 rad.
    const double w = 2 * std::numbers::pi * hz / 44100;
    double sum = 0;
    for (int k = 0; k < 8; ++k) {
        float f, level, width;
        m.formant(s, k, f, level, width);
        sum += level * Resonator(f, width).power(w);
    }
    float f, level, width;
    m.formant(s, kOverallBand, f, level, width);
    // At the overall band's centre the power is 1, so the factor equals its level: a level of 0.5
    // halves the sum (about -6 dB). Far from the centre the factor approaches 1. The clamp keeps
    // it from going below 0.
    const double factor = std::max(0.0, 1 - Resonator(f, width).power(w) * (1 - level));
    return float(sum * factor);
}

void CUIFltEditor::drawGrid(CUnifiedDC& d, const CUIRectangle& a) {
    d.setPenColor(kGround);
    d.fillRect(a.left, a.top, a.right, a.bottom);
    const CUIFontScope font(d, kTextFont);
    char text[16];
    // Lines fall every 12 dB from +12 to -60; the label of the bottom line is skipped so it does
    // not fall below the area.
    for (int db = int(kTopDb); db >= int(kBottomDb); db -= 12) {
        const int y = int(std::lround(yOfDb(float(db))));
        d.setPenColor(db == 0 ? kZeroLine : kGridLine);
        d.fillRect(a.left, y, a.right, y + 1);
        std::snprintf(text, sizeof text, db ? "%+d dB" : "%d dB", db);
        d.setPenColor(kLabel);
        if (db > int(kBottomDb)) d.text(a.left + 3, y + 2, text, CUnifiedDC::kTransparent);
    }
    static const int marks[] = {200, 300, 500, 1000, 2000, 3000, 5000, 10000};
    for (int hz : marks) {
        const int x = int(std::lround(xOf(float(hz))));
        d.setPenColor(hz == 1000 || hz == 10000 ? kZeroLine : kGridLine);
        d.fillRect(x, a.top, x + 1, a.bottom);
        if (hz >= 1000) std::snprintf(text, sizeof text, "%dk", hz / 1000);
        else std::snprintf(text, sizeof text, "%d", hz);
        d.setPenColor(kLabel);
        d.text(x + 3, a.bottom - 14, text, CUnifiedDC::kTransparent);
    }
    d.setPenColor(kLabel);
    d.text(a.right - 40, a.bottom - 14, "Hz", CUnifiedDC::kTransparent);
}

void CUIFltEditor::drawHeader(CUnifiedDC& d, const CPhoneme* m, int s) {
    const CUIFontScope font(d, kTextFont);
    char text[96];
    d.setPenColor(kHeaderText);
    if (m) {
        // Slots 2n and 2n + 1 are the two halves of phoneme n, so the header names the same
        // phoneme for both editors.
        const int n = s / 2;
        const char* token = phonemeToken(phonemeLanguage(m->language, n), n);
        const char* example = phonemeExample(phonemeLanguage(m->language, n), n);
        std::snprintf(text, sizeof text, "%s   %s%s%s", kTitles[half()], token ? token : "?", example ? "  " : "",
                      example ? example : "");
    } else {
        std::snprintf(text, sizeof text, "%s", kTitles[half()]);
    }
    // The width is limited so the title stops before the link label.
    d.text(rect.left + kInsetX, rect.top + 3, text, CUnifiedDC::kTransparent, 0, kLinkLabelX - 2 * kInsetX);
    const CUIRectangle l = linkLabel();
    d.setPenColor(kLinkGround);
    d.fillRect(l.left - 2, l.top - 1, l.right, l.bottom + 1);
    d.setPenColor(kHeaderText);
    d.text(l.left + 2, l.top, kLinkLabels[link], CUnifiedDC::kTransparent, 0, kLinkLabelWidth - 14);
    d.text(l.right - 10, l.top, "v", CUnifiedDC::kTransparent);
    // While a band is dragged the info line follows it; otherwise it follows the hovered band.
    infoText(grab >= 0 ? grab : shown, text, sizeof text);
    d.text(rect.left + kInsetX, rect.top + 17, text, CUnifiedDC::kTransparent, 0, rect.right - rect.left - 2 * kInsetX);
}

CUIRectangle CUIFltEditor::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    // The caller's pen colour is saved and restored on both return paths.
    const uint32_t pen = d.penColor();
    d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    const CPhoneme* m = model();
    const int s = slot();
    drawHeader(d, m, s);
    const CUIRectangle a = area();
    if (a.empty()) {
        d.setPenColor(pen);
        return rect;
    }
    drawGrid(d, a);
    if (m) {
        const CUIClip inside(d, a);
        // Each formant's own response, faint, under the overall curve.
        for (int k = 0; k < 8; ++k) {
            float f, level, width;
            m->formant(s, k, f, level, width);
            const Resonator r(f, width);
            d.setPenColor(kFormantCurve);
            for (int x = a.left; x < a.right; ++x) {
                const double p = r.power(2 * std::numbers::pi * hzAt(float(x)) / 44100);
                const float y = yOfDb(toDb(float(level * p)));
                if (x == a.left) d.moveTo(float(x), y);
                else d.lightLineTo(float(x), y);
            }
        }
        d.setPenColor(kCurve);
        for (int x = a.left; x < a.right; ++x) {
            const float y = yOfDb(toDb(response(*m, s, hzAt(float(x)))));
            if (x == a.left) d.moveTo(float(x), y);
            else d.lineTo(float(x), y);
        }
        for (int k = 0; k < kBands; ++k) {
            float f, level, width;
            m->formant(s, k, f, level, width);
            const int x = int(std::lround(xOf(f))), y = int(std::lround(yOfDb(toDb(level))));
            // The grabbed handle is one pixel larger on each side. Each handle gets a black border
            // one pixel wider, with its number (k + 1) drawn above it.
            const int h = k == grab ? kHandleHalf + 1 : kHandleHalf;
            d.setPenColor(kBlack);
            d.fillRect(x - h - 1, y - h - 1, x + h + 2, y + h + 2);
            d.setPenColor(k == grab ? kGrabbed : k == kOverallBand ? kOverall : kHandle);
            d.fillRect(x - h, y - h, x + h + 1, y + h + 1);
            char number[4];
            std::snprintf(number, sizeof number, "%d", k + 1);
            const CUIFontScope font(d, kTextFont);
            d.setPenColor(k == grab ? kGrabbed : kLabel);
            d.text(x - 3, y - h - 15, number, CUnifiedDC::kTransparent);
        }
    }
    d.setPenColor(pen);
    return rect;
}
