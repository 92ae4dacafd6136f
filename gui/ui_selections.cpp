/*
 * Implements the menu-driven selection controls. Free helpers map a (space, index) binding to its
 * sorted choices and to its menu. A shared base class keeps the value as 0..127, sends it to the
 * values interface as value / 127, and draws the skin ground with the display text over it. Each
 * of the three looks only chooses its ground bitmap, sizes itself to it in its constructor and may
 * add to the drawing. Keys go through nextSelectionValue and menu picks through menuCommand; both
 * end in choose, which stores, sends and invalidates.
 */
#include "gui/ui_selections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_clip.h"
#include "gui/ui_buttons.h"
#include "gui/ui_fields.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"
#include "params/descriptors.h"
#include "params/system_entries.h"
#include "params/value_lists.h"

namespace {

constexpr float kPi = 3.14159265f;

// Maps a space and index to the descriptor table of space 0, 1, 2 or 9. A negative index, an index
// at or past that table's entry count, or any other space gives null.
const ParamDescriptor* descriptor(int space, int index) {
    if (index < 0) return nullptr;
    switch (space) {
    case 0: return index < kVoiceEntries ? &voiceDescriptors()[index] : nullptr;
    case 1: return index < kMixerEntries ? &mixerDescriptors()[index] : nullptr;
    case 2: return index < kMasterEntries ? &masterDescriptors()[index] : nullptr;
    case 9: return index < kSystemEntries ? &systemDescriptors()[index] : nullptr;
    default: return nullptr;
    }
}

// The values a selection can take, ascending.
std::vector<int> choices(int space, int index) {
    std::vector<int> out;
    if (space == 43 || space == 44) return {0, 1};  // two-way switches
    if (space == 9 && index == kSystemAutomation) {
        // The score editor's lanes: the values of their menu.
        using R = CUIMenuResource;
        // Walks the automation menu from firstEntry until nextEntry gives 0 and skips entries with
        // a negative value; the result is sorted but duplicates are kept.
        for (int e = R::firstEntry(R::kAutomationMenu); e; e = R::nextEntry(R::kAutomationMenu, e))
            if (R::value(e) >= 0) out.push_back(R::value(e));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Only list values in 0..127 are kept, since a selection stores its value in that range, then
    // sorted with duplicates dropped: a list {5, 3, 5, 200} gives {3, 5}.
    if (const ParamDescriptor* d = descriptor(space, index); d && d->valueList) {
        const ValueList& list = valueList(d->valueList);
        for (int i = 0; i < list.count; ++i)
            if (list.items[i].value >= 0 && list.items[i].value <= 127) out.push_back(list.items[i].value);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    // Every binding but the automation one reaches this, and gets all of 0..127 when nothing was
    // collected, so those bindings never get an empty list.
    if (out.empty())
        for (int v = 0; v <= 127; ++v) out.push_back(v);
    return out;
}

}  // namespace

int selectionMenu(int space, int index) {
    using R = CUIMenuResource;
    // Spaces 43 through 47 index this table in order, so 43 gives the sustain menu and 47 the note
    // value menu.
    static constexpr int kTransportMenus[] = {R::kSustainMenu, R::kTransportMenu, R::kNumeratorMenu,
                                              R::kDenominatorMenu, R::kNoteValueMenu};
    if (space >= 43 && space <= 47) return kTransportMenus[space - 43];
    if (space == 9 && index == kSystemAutomation) return R::kAutomationMenu;
    // The menu that lists the value list of the value.
    const ParamDescriptor* d = descriptor(space, index);
    // Otherwise the descriptor's value list id goes to listMenu; a binding with no descriptor
    // gives 0.
    return d ? R::listMenu(d->valueList) : 0;
}

int nextSelectionValue(int space, int index, int v, int keyCode) {
    const std::vector<int> c = choices(space, index);
    // Position of v among the choices: the last one not above it.
    int at = 0;
    while (at + 1 < int(c.size()) && c[at + 1] <= v) ++at;
    const int last = int(c.size()) - 1;
    switch (keyCode) {
    // Moves clamp at the ends instead of wrapping, so Up at the last choice returns that choice
    // again.
    case uikey::kUp: return c[std::min(at + 1, last)];
    // Down from a value that lies between choices lands on the choice just below it. With {0, 10,
    // 20} and v = 15, c[1] = 10 is below 15, so Down gives 10; from v = 10 it gives c[0] = 0.
    case uikey::kDown: return c[c[at] < v ? at : std::max(at - 1, 0)];
    case uikey::kPageUp: return c[std::min(at + 4, last)];
    case uikey::kPageDown: return c[std::max(at - 4, 0)];
    case uikey::kHome: return c.front();
    case uikey::kEnd: return c.back();
    default: return -1;
    }
}

// ---- Common behaviour

CUISelectionBase::CUISelectionBase(int x, int y, int s, int i, int e) : CUIObject(2, s, i, e) { rect = {x, y, x, y}; }

// A local skin cache supplies the ground, and the rectangle becomes exactly its size at (x, y).
// The constructors call this after the base has set a zero-size rectangle.
void CUISelectionBase::sizeToGround(int x, int y) {
    CGLBitmapCache skin;
    const CGLBitmap& b = ground(skin);
    rect = {x, y, x + b.width(), y + b.height()};
}

void CUISelectionBase::sync() {
    // Converts the normalized value back to 0..127 with rounding, so 0.5 gives int(64.0) = 64.
    // Values outside 0..1 are clamped, and with no values interface the value is 0.
    value = values ? std::clamp(int(values->value(space, index) * 127 + 0.5f), 0, 127) : 0;
}

int CUISelectionBase::clickMenu(int, int) { return selectionMenu(space, index); }

// Stores the value, sends it normalized (64 becomes about 0.504) and schedules a redraw; v is not
// checked against the choices.
void CUISelectionBase::choose(int v) {
    value = v;
    if (values) values->setValue(space, index, v / 127.0f);
    invalidate();
}

// The menu id is ignored and the entry's value becomes the selection value as it is.
void CUISelectionBase::menuCommand(int, int v) { choose(v); }

bool CUISelectionBase::key(int keyCode, int, int) {
    const int v = nextSelectionValue(space, index, value, keyCode);
    // A -1 means the key is not a selection key, so false lets it travel on.
    if (v < 0) return false;
    choose(v);
    return true;
}

CUIRectangle CUISelectionBase::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    // The background is restored only when dialog is 0; otherwise the ground is copied straight
    // over what is there.
    if (dialog == 0) d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    CGLBitmapCache skin;
    const CGLBitmap& b = ground(skin);
    // The ground is cut to the rectangle and centred vertically: a 20-pixel ground in a 26-pixel
    // rectangle starts 3 pixels below the top.
    const int w = std::min(b.width(), rect.right - rect.left), h = std::min(b.height(), rect.bottom - rect.top);
    const int y = rect.top + (rect.bottom - rect.top - h) / 2;
    d.blit(CUnifiedDC::kCopy, rect.left, y, rect.left + w, y + h, b, 0, 0);
    // The display text is fetched on each draw; without a values interface the text buffer keeps
    // what it held.
    if (values) values->valueText(space, index, text, sizeof text);
    const uint32_t pen = d.setPenColor(isFocused() ? kButtonLabelOn : kButtonLabelOff);
    // Text is centred in the span left of textMargin and limited to that span less 4 pixels, which
    // keeps SLC2's arrow clear.
    const int right = rect.right - textMargin;
    d.text((rect.left + right) / 2, rect.top + (rect.bottom - rect.top - d.font().glyphHeight()) / 2, text,
           CUnifiedDC::kCentre | CUnifiedDC::kTransparent, 0, right - rect.left - 4);
    d.setPenColor(pen);
    return rect;
}

// ---- The three looks

CUISelection::CUISelection(int x, int y, int s, int i, int e) : CUISelectionBase(x, y, s, i, e) { sizeToGround(x, y); }

// Each look only picks which skin bitmap is its ground; sizing and the base drawing use it.
const CGLBitmap& CUISelection::ground(const CGLBitmapCache& skin) const { return skin.selectionRect(); }

CUISelection2::CUISelection2(int x, int y, int s, int i, int e) : CUISelectionBase(x, y, s, i, e) { sizeToGround(x, y); }

const CGLBitmap& CUISelection2::ground(const CGLBitmapCache& skin) const { return skin.selectionField(); }

CUIRectangle CUISelection2::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    // The arrow sits at the right end; the text is centred in the rest.
    CGLBitmapCache skin;
    const CGLBitmap& arrow = skin.selectionArrow();
    // Set before the base draw so that the centred text avoids the arrow; it is worked out again
    // from the skin on each draw.
    textMargin = arrow.width() + 2;
    CUISelectionBase::draw(d);
    // The 2-pixel gap at the right edge matches the extra 2 added to textMargin.
    const int ax = rect.right - arrow.width() - 2, ay = rect.top + (rect.bottom - rect.top - arrow.height()) / 2;
    d.blit(CUnifiedDC::kCopy, ax, ay, ax + arrow.width(), ay + arrow.height(), arrow, 0, 0);
    return rect;
}

CUISelection3::CUISelection3(int x, int y, int s, int i, int e) : CUISelectionBase(x, y, s, i, e) { sizeToGround(x, y); }

const CGLBitmap& CUISelection3::ground(const CGLBitmapCache& skin) const { return skin.circularSelector(); }

int CUISelection3::clickMenu(int x, int y) {
    // Re-reads the bound value before the menu opens, so the menu starts from the value as it is
    // now, not the one last drawn or chosen.
    sync();
    return CUISelectionBase::clickMenu(x, y);
}

void CUISelection3::mouseDown(int, int, int) {
    // Reached only when there is no menu: the selector is a command.
    if (values) values->setValue(space, index, 0.0f);
    invalidate();
}

void CUISelection3::idle() {
    // Only space 54 polls on every tick; every other binding redraws only through its own input.
    if (space == 54) {
        sync();
        invalidate();
    }
}

CUIRectangle CUISelection3::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    if (dialog == 0) d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    CGLBitmapCache skin;
    const CGLBitmap& b = ground(skin);
    const int w = std::min(b.width(), rect.right - rect.left), h = std::min(b.height(), rect.bottom - rect.top);
    d.blit(CUnifiedDC::kCopy, rect.left, rect.top, rect.left + w, rect.top + h, b, 0, 0);
    // A quarter turn clockwise from straight down, sweeping 270 degrees
    // over the values of the list.
    const std::vector<int> c = choices(space, index);
    // The largest choice marks the full sweep, and it is at least 1 so the division cannot be by
    // zero.
    const float top = float(std::max(c.back(), 1));
    // Example: choices 0..3 and value 2 give 2 / 3 of the sweep, which is 180 degrees.
    const float fraction = std::clamp(value / top, 0.0f, 1.0f);
    // The radius leaves 3 pixels inside the smaller side of the drawn ground, so a ground 7 pixels
    // or less across draws no sector.
    const int r = std::min(w, h) / 2 - 3;
    if (r > 0 && fraction > 0) {
        const uint32_t pen = d.setPenColor(isFocused() ? kButtonLabelOn : kButtonLabelOff);
        const float a = kPi / 4;
        // Filled from pi/4 through up to 1.5 pi more, in the pen colour at 0.8 opacity.
        d.fillSector(rect.left + w / 2, rect.top + h / 2, r, a, a + fraction * 1.5f * kPi, 0.8f);
        d.setPenColor(pen);
    }
    return rect;
}
