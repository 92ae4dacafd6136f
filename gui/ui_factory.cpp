/*
 * Builds controls from layout type codes and fills them in from the rest of a layout line.
 * createControl finds the code in kCodes, then tries the built-in class table, then a maker
 * registered through setControlMaker, and finally makes a placeholder sized from kCodes.
 * readLayoutLine parses into copies of the control's current values, so fields the line lacks keep
 * them, then writes everything back and sets the rectangle. Registered makers share one fixed
 * table of four slots.
 */
#include "gui/ui_factory.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "gui/ui_background.h"
#include "gui/ui_buttons.h"
#include "gui/ui_dialog.h"
#include "gui/ui_fields.h"
#include "gui/ui_keyboard.h"
#include "gui/ui_knobs.h"
#include "gui/ui_level_meter.h"
#include "gui/ui_panel.h"
#include "gui/ui_placeholder.h"
#include "gui/ui_selections.h"
#include "gui/ui_slider.h"
#include "gui/ui_spin_field.h"
#include "gui/ui_transport.h"

namespace {

// Each code with the default size of its control (width, height), which a
// layout line replaces; 0 takes the layout's rectangle only.
struct TypeCode {
    // Four characters plus the terminator.
    char code[5];
    int width, height;
};

// createControl accepts only codes listed here. SCOR, PEDT, FEDI and WEDT have no built-in class,
// so they come from a registered maker or load as placeholders.
constexpr TypeCode kCodes[] = {
    {"BKGD", 900, 600}, {"ABOX", 400, 300}, {"WBOX", 300, 80}, {"DLOG", 0, 0},   {"RECT", 0, 0},
    {"KNOB", 42, 42},   {"SKNB", 32, 32},   {"MKNB", 21, 21},  {"MWHL", 12, 50}, {"SLDR", 42, 144},
    {"SPIN", 48, 16},   {"BTTN", 48, 16},   {"BTN1", 48, 16},  {"BTN2", 48, 16}, {"BTN3", 48, 16},
    {"BTN4", 48, 16},   {"BTN0", 48, 16},   {"BTN6", 24, 16},  {"BTN7", 24, 16}, {"BTN8", 24, 16},
    {"SBTN", 60, 18},   {"CBTN", 60, 18},   {"OPBT", 48, 16},  {"SPBT", 48, 16}, {"SGBT", 80, 24},
    {"MOBN", 24, 16},   {"SLCT", 48, 16},   {"SLC2", 48, 16},  {"SLC3", 24, 24}, {"EDIT", 130, 16},
    {"EDTB", 200, 20},  {"EDTS", 120, 24},  {"IFLD", 48, 16},  {"BIFL", 230, 26}, {"LMTR", 48, 8},
    {"KEYB", 0, 0},     {"TBTN", 225, 20}, {"SCOR", 0, 0},    {"PEDT", 0, 0},   {"FEDI", 0, 0},
    {"WEDT", 0, 0},     {"TEXT", 0, 0},
};

// The control class of a code; nullptr for the codes whose controls come
// later (they load as placeholders). Each starts at 0, 0 with the size of
// its skin image.
CUIObject* createClass(const char* code) {
    // Captureless lambdas convert to this plain function pointer. The static_cast gives every
    // lambda the same CUIObject* return type.
    struct Maker {
        const char* code;
        CUIObject* (*make)();
    };
    static const Maker kMakers[] = {
        {"BKGD", [] { return static_cast<CUIObject*>(new CUIBackground); }},
        {"ABOX", [] { return static_cast<CUIObject*>(new CUIAboutBox); }},
        {"WBOX", [] { return static_cast<CUIObject*>(new CUIWaitBox); }},
        {"DLOG", [] { return static_cast<CUIObject*>(new CUIDialog); }},
        {"RECT", [] { return static_cast<CUIObject*>(new CUIRect); }},
        {"TEXT", [] { return static_cast<CUIObject*>(new CUILabel); }},
        {"KNOB", [] { return static_cast<CUIObject*>(new CUIKnob(0, 0, 0, 0, 0)); }},
        {"SKNB", [] { return static_cast<CUIObject*>(new CUISKnob(0, 0, 0, 0, 0)); }},
        {"MKNB", [] { return static_cast<CUIObject*>(new CUIMKnob(0, 0, 0, 0, 0)); }},
        {"MWHL", [] { return static_cast<CUIObject*>(new CUIMWheel(0, 0, 0, 0, 0)); }},
        {"SLDR", [] { return static_cast<CUIObject*>(new CUISlider(0, 0, 0, 0, 0)); }},
        {"SPIN", [] { return static_cast<CUIObject*>(new CUISpinField(0, 0, 0, 0, 0)); }},
        {"BTTN", [] { return static_cast<CUIObject*>(new CUIButton); }},
        {"BTN1", [] { return static_cast<CUIObject*>(new CUIButton1); }},
        {"BTN2", [] { return static_cast<CUIObject*>(new CUIButton2); }},
        {"BTN3", [] { return static_cast<CUIObject*>(new CUIButton3); }},
        {"BTN4", [] { return static_cast<CUIObject*>(new CUIButton4); }},
        {"BTN0", [] { return static_cast<CUIObject*>(new CUIPanicBtn); }},
        {"BTN6", [] { return static_cast<CUIObject*>(new CUIWRStopBtn); }},
        {"BTN7", [] { return static_cast<CUIObject*>(new CUIWRPauseBtn); }},
        {"BTN8", [] { return static_cast<CUIObject*>(new CUIWRRecordBtn); }},
        {"SBTN", [] { return static_cast<CUIObject*>(new CUISaveBtn); }},
        {"CBTN", [] { return static_cast<CUIObject*>(new CUICancelBtn); }},
        {"OPBT", [] { return static_cast<CUIObject*>(new CUIOPButton); }},
        {"SPBT", [] { return static_cast<CUIObject*>(new CUISPButton); }},
        {"SGBT", [] { return static_cast<CUIObject*>(new CUISGButton); }},
        {"MOBN", [] { return static_cast<CUIObject*>(new CUIMonoButton); }},
        {"SLCT", [] { return static_cast<CUIObject*>(new CUISelection); }},
        {"SLC2", [] { return static_cast<CUIObject*>(new CUISelection2); }},
        {"SLC3", [] { return static_cast<CUIObject*>(new CUISelection3); }},
        {"EDIT", [] { return static_cast<CUIObject*>(new CUIEditField); }},
        {"EDTB", [] { return static_cast<CUIObject*>(new CUIEditFieldBig); }},
        {"EDTS", [] { return static_cast<CUIObject*>(new CUIEditSelection); }},
        {"IFLD", [] { return static_cast<CUIObject*>(new CUIInfoField); }},
        {"BIFL", [] { return static_cast<CUIObject*>(new CUIBigInfoField); }},
        {"LMTR", [] { return static_cast<CUIObject*>(new CUILMeter(0, 0, 0, 0, 0)); }},
        {"KEYB", [] { return static_cast<CUIObject*>(new CUIKeyboard); }},
        {"TBTN", [] { return static_cast<CUIObject*>(new CUITransport); }},
    };
    // Linear search with a full strcmp; createControl passes the table's own terminated code.
    for (const Maker& m : kMakers)
        if (!std::strcmp(m.code, code)) return m.make();
    return nullptr;
}

struct Registered {
    char code[5] = {};
    ControlMaker make = nullptr;
};
// Four slots; setControlMaker ignores a fifth distinct code.
Registered registered[4];

ControlMaker registeredMaker(const char* code) {
    for (const Registered& r : registered)
        if (r.make && !std::strcmp(r.code, code)) return r.make;
    return nullptr;
}

}  // namespace

void setControlMaker(const char* code, ControlMaker make) {
    Registered* free = nullptr;
    for (Registered& r : registered) {
        // Only four characters are compared, so "SCORE" updates the "SCOR" slot. A null make
        // stored here clears the slot.
        if (r.make && !std::strncmp(r.code, code, 4)) {
            r.make = make;
            return;
        }
        // The first free slot is only remembered, so an existing entry later in the table is still
        // found and updated first.
        if (!r.make && !free) free = &r;
    }
    // A full table, or a null maker for a code not registered, changes nothing.
    if (!free || !make) return;
    std::snprintf(free->code, sizeof free->code, "%.4s", code);
    free->make = make;
}

CUIObject* createControl(const char* code) {
    for (const TypeCode& t : kCodes) {
        // Only the first four characters are compared, so the code can be passed at the head of a
        // whole layout line.
        if (std::strncmp(code, t.code, 4)) continue;
        // A built-in class wins over any maker registered for the same code.
        if (CUIObject* c = createClass(t.code)) return c;
        if (ControlMaker make = registeredMaker(t.code))
            if (CUIObject* c = make()) return c;
        CUIObject* c = new CUIPlaceholder(t.code);
        // Only placeholders take the table's default size; built-in classes keep their own.
        c->rect = {0, 0, t.width, t.height};
        return c;
    }
    return nullptr;
}

int readLayoutLine(CUIObject& c, const char* line) {
    // Starting from the control's values matters because sscanf stops at the first field that does
    // not match and leaves the rest untouched: " TLBR 1 2 3 4 POS 5 6" reads 6 fields and keeps
    // space, index and the others.
    int top = c.rect.top, left = c.rect.left, bottom = c.rect.bottom, right = c.rect.right;
    int posX = c.dialogX, posY = c.dialogY;
    int space = c.space, index = c.index, extra = c.extra;
    int page = c.page, dialog = c.dialog, layer = c.layer;
    char label[32];
    std::memcpy(label, c.label, sizeof label);
    // %31[^$] reads at most 31 characters up to the closing $, which fits the 32-byte buffer with
    // its terminator.
    const int read = std::sscanf(line, " TLBR %d %d %d %d POS %d %d PAR %d %d %d PG %d DLG %d LAY %d L$%31[^$]\n",
                                 &top, &left, &bottom, &right, &posX, &posY, &space, &index, &extra, &page,
                                 &dialog, &layer, label);
    // Given "TLBR 10 50 40 20", left 50 and right 20 are swapped to 20..50; top and bottom are
    // handled the same way.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    c.dialogX = posX;
    c.dialogY = posY;
    c.space = space;
    c.index = index;
    c.extra = extra;
    c.page = page;
    c.dialog = dialog;
    c.layer = layer;
    std::memcpy(c.label, label, sizeof label);
    // Forces a terminator at the end of the control's label whatever was copied.
    c.label[sizeof c.label - 1] = '\0';
    c.setRect(left, top, right, bottom);
    // sscanf answers EOF, a negative value, when input fails before the first conversion (for
    // example on an empty line); that is reported as 0 fields.
    return read < 0 ? 0 : read;
}
