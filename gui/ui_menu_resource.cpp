/*
 * Builds one static table of menu entries on first use. Menus are not stored as lists: a menu is
 * the set of entries carrying its id, in table order, found by linear scans in nextEntry, so the
 * order of the add calls is the display order. walk visits command entries depth-first through
 * submenus under a depth limit; the value lookups, such as entryOf, maximum and nextValue, are
 * built on it. rename and refreshPhonemeSets change labels and check marks in place after the
 * table is built. setMenu measures one menu so a CUIMenu can lay it out.
 */
#include "gui/ui_menu_resource.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "gui/gl_font.h"
#include "params/value_lists.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

namespace {

using Entry = CUIMenuResource::Entry;

// Declared ahead of Table because addPhonemeSets calls it while the table is being built.
void setLabel(int set, const char* title, char* out, size_t size);

// Deep enough for every menu of the table; stops a malformed submenu chain.
constexpr int kMaxDepth = 8;

// Every entry records its own table index and its 1-based position inside its menu; separators
// count toward positions.
struct Table {
    Entry entries[CUIMenuResource::kEntries];
    int count = 1;  // entry 0 is never used: indexes start at 1

    void add(int menu, int kind, int submenu, int value, const char* label, const char* shortLabel = nullptr) {
        // When the table is full, further entries are dropped silently, and the last slot is kept
        // free.
        if (count >= CUIMenuResource::kEntries - 1) return;  // keep the terminating entry
        int position = 1;
        // The position is the count of earlier entries in the same menu plus one: the separator in
        // the help menu gets position 3.
        for (int i = 1; i < count; ++i)
            if (entries[i].menu == menu) ++position;
        Entry& e = entries[count];
        e.menu = menu;
        e.position = position;
        e.kind = kind;
        e.submenu = submenu;
        e.value = value;
        e.index = count;
        std::snprintf(e.label, sizeof e.label, "%s", label);
        // snprintf truncates labels to their buffers; shortLabel falls back to the full label.
        std::snprintf(e.shortLabel, sizeof e.shortLabel, "%s", shortLabel ? shortLabel : label);
        ++count;
    }
    void command(int menu, int value, const char* label, const char* shortLabel = nullptr) {
        add(menu, CUIMenuResource::kCommand, 0, value, label, shortLabel);
    }
    void submenu(int menu, int sub, const char* label) { add(menu, CUIMenuResource::kSubmenu, sub, 0, label); }
    void separator(int menu) { add(menu, CUIMenuResource::kSeparator, 0, 0, "-"); }

    // Display order and values are independent: in the file menu, value 4 is shown before value 3.
    Table() {
        using R = CUIMenuResource;
        for (int menu : {R::kParameterMenu, R::kParameterMenuAlt}) {
            command(menu, R::kMidiLearn, "MIDI learn");
            command(menu, R::kMidiForget, "MIDI forget");
        }

        submenu(R::kColourMenu, R::kColourNormal, "Colors (normal)");
        submenu(R::kColourMenu, R::kColourInverted, "Colors (invers)");
        static const char* const colours[] = {"RGB (standard)", "RBG", "GBR", "GRB", "BGR", "BRG",
                                              "Black&White", "Red&White", "Green&White", "Blue&White"};
        // The normal colours take values 0..9 and the inverted ones 10..16, so one value range
        // runs across both submenus under kColourMenu.
        for (int v = 0; v < 10; ++v) command(R::kColourNormal, v, colours[v]);
        static const char* const inverted[] = {"invers RGB", "invers RBG", "invers GBR", "invers GRB",
                                               "invers BGR", "invers BRG", "invers Black&White"};
        for (int v = 10; v < 17; ++v) command(R::kColourInverted, v, inverted[v - 10]);

        command(R::kHelpMenu, 0, "Help...");
        command(R::kHelpMenu, 1, "Quorix on the web...");
        separator(R::kHelpMenu);
        command(R::kHelpMenu, 3, "About LYRENA...");

        command(R::kFileMenu, 1, "New project");
        command(R::kFileMenu, 2, "Load project...");
        command(R::kFileMenu, 4, "Save project as...");
        command(R::kFileMenu, 3, "Save project");
        separator(R::kFileMenu);
        command(R::kFileMenu, 15, "Import MIDI...");
        command(R::kFileMenu, 16, "Load tuning from file...");
        separator(R::kFileMenu);
        command(R::kFileMenu, 7, "Load voice...");
        command(R::kFileMenu, 8, "Save voice...");
        separator(R::kFileMenu);
        command(R::kFileMenu, 13, "Render loop...");
        command(R::kFileMenu, 14, "Render choir loop...");

        addScoreMenus();
        addValueLists();
        addTransportMenus();
        addSoundEditorMenus();
        addPhonemeMenus();
        // Gives 8 groups of 8 programs, 8 groups of 16 banks and 8 groups of 16 programs, with
        // group menus numbered root + 1 onward.
        addPrograms(R::kPrograms64, 8, 8, "Program");
        addPrograms(R::kBanks, 8, 16, "Bank");
        addPrograms(R::kPrograms128, 8, 16, "Program");
    }

    void addScoreMenus() {
        using R = CUIMenuResource;
        static const struct {
            int value;
            const char* label;
        } lanes[] = {{9, "Phonemes"}, {11, "Volume (detail)"}, {12, "Tension (detail)"}, {13, "Breath (detail)"},
                     {14, "Open (detail)"}, {20, "Volume"}, {21, "Tension"}, {22, "Breath"}, {23, "Open"},
                     {0, "Velocity"}, {1, "Gender"}, {2, "Brightness"}};
        // Lane values do not follow display order.
        for (const auto& l : lanes) command(R::kAutomationMenu, l.value, l.label);

        const int m = R::kScoreMenu;
        command(m, 1, "Select");
        command(m, 2, "Pen");
        command(m, 3, "Eraser");
        separator(m);
        command(m, 4, "Select all");
        command(m, 5, "Copy selected");
        command(m, 6, "Copy all");
        command(m, 7, "Paste");
        command(m, 8, "Delete selected");
        separator(m);
        command(m, 15, "Copy automation");
        submenu(m, R::kScorePasteMenu, "Paste to selected...");
        static const char* const what[] = {"all", "Pitch", "Vibrato", "Volume", "Tension", "Open", "Breath"};
        // The paste targets take values 16..22.
        for (int i = 0; i < 7; ++i) command(R::kScorePasteMenu, 16 + i, what[i]);
        separator(m);
        command(m, 9, "Note view");
        command(m, 10, "Pitch view");
        command(m, 11, "Vibrato view");
        separator(m);
        command(m, 12, "Loop all");
        command(m, 13, "Loop selected");
        command(m, 14, "Loop window");
    }

    void addValueLists() {
        // Compact texts for the displays of the modulation sources.
        static const char* const modShort[] = {"off",  "Key",  "Velo",  "After", "MWheel",
                                               "-Key", "-Velo", "-After", "-MWheel"};
        // List 0 gets no menu, and each other list gets menu kListMenuBase + id, the id that
        // listMenu returns.
        for (int id = 1; id < kListCount; ++id) {
            const ValueList& list = valueList(id);
            const int menu = CUIMenuResource::kListMenuBase + id;
            if (id == kListKeySplit) {
                // "no split", then the notes in octave submenus.
                for (int i = 0; i < list.count; ++i) {
                    const int v = list.items[i].value;
                    if (v == 0) {
                        command(menu, v, list.items[i].text);
                        continue;
                    }
                    // A submenu entry is added where a value is 1 or a multiple of 12. Value 1
                    // gives octave 0, shown as "Octave C-1"; value 12 gives "Octave C0". Values
                    // 13..23 join that octave's menu.
                    const int octave = v / 12;
                    if (v == 1 || v % 12 == 0) {
                        char name[24];
                        std::snprintf(name, sizeof name, "Octave C%d", octave - 1);
                        submenu(menu, CUIMenuResource::kKeySplitOctaves + octave, name);
                    }
                }
                // The notes go into their octave menus in a second pass. Because a menu is only
                // the entries carrying its id, it does not matter that they come after the submenu
                // entries.
                for (int i = 0; i < list.count; ++i)
                    if (list.items[i].value > 0)
                        command(CUIMenuResource::kKeySplitOctaves + list.items[i].value / 12, list.items[i].value,
                                list.items[i].text);
                continue;
            }
            // The phoneme-set submenus and "Save set" come before the list's own commands.
            if (id == kListSetCommands) addPhonemeSets(menu);
            for (int i = 0; i < list.count; ++i)
                command(menu, list.items[i].value, list.items[i].text,
                        id == kListModSource && i < 9 ? modShort[i] : nullptr);
        }
    }

    void addSoundEditorMenus() {
        using R = CUIMenuResource;
        for (int m : {R::kPartialMenu, R::kBandMenu}) {
            command(m, R::kReset, "Reset");
            command(m, R::kCopy, "Copy");
            command(m, R::kPaste, "Paste");
            command(m, R::kPasteMirrored, "Paste mirrored");
        }
        separator(R::kPartialMenu);
        static const char* const shapes[] = {"Impulse", "Sawtooth", "Square", "Triangle", "Sine", "Glottal"};
        for (int v = 1; v <= 6; ++v) command(R::kPartialMenu, v, shapes[v - 1]);
        command(R::kFilterMenu, R::kReset, "Reset filter");
        separator(R::kFilterMenu);
        command(R::kFilterMenu, R::kCopy, "Copy filter");
        command(R::kFilterMenu, R::kPaste, "Paste filter");
        separator(R::kFilterMenu);
        command(R::kFilterMenu, R::kCopyPhoneme, "Copy phoneme");
        command(R::kFilterMenu, R::kPastePhoneme, "Paste phoneme");
        command(R::kBandCurveMenu, 0, "Breath noise");
        command(R::kBandCurveMenu, 1, "Glottal filter");
        static const char* const links[] = {"no edit links", "link diphone", "link frequ", "link level",
                                            "link bandwidth"};
        for (int v = 0; v < 5; ++v) command(R::kFilterLinkMenu, v, links[v]);
    }

    void addTransportMenus() {
        using R = CUIMenuResource;
        command(R::kSustainMenu, 0, "Pedal hold");
        command(R::kSustainMenu, 1, "Pedal legato");
        command(R::kTransportMenu, 0, "(M) manual Transport");
        command(R::kTransportMenu, 1, "(A) host sync'd Transport");
        char label[8];
        for (int n = 1; n <= 16; ++n) {
            std::snprintf(label, sizeof label, "%d", n);
            command(R::kNumeratorMenu, n, label);
        }
        // Doubling gives six denominators: 1, 2, 4, 8, 16 and 32.
        for (int d = 1; d <= 32; d *= 2) {
            std::snprintf(label, sizeof label, "%d", d);
            command(R::kDenominatorMenu, d, label);
        }
        const ValueList& notes = valueList(kListNoteValue);
        for (int i = 0; i < notes.count; ++i) command(R::kNoteValueMenu, notes.items[i].value, notes.items[i].text);
    }

    void addPhonemeSets(int menu) {
        using R = CUIMenuResource;
        submenu(menu, R::kFactorySets, "Factory sets");
        submenu(menu, R::kUserSets, "User sets");
        separator(menu);
        command(menu, R::kSaveSet, "Save set");
        char label[16];
        for (int i = 0; i < R::kFactorySetCount; ++i) {
            // Labels start with an empty title; refreshPhonemeSets fills in the titles later.
            setLabel(R::kFirstFactorySet + i, "", label, sizeof label);
            command(R::kFactorySets, R::kFirstFactorySet + i, label);
        }
        for (int i = 0; i < R::kUserSetCount; ++i) {
            setLabel(R::kFirstUserSet + i, "", label, sizeof label);
            command(R::kUserSets, R::kFirstUserSet + i, label);
        }
    }

    void addPhonemeMenus() {
        using R = CUIMenuResource;
        const PhonemeMenu& english = englishPhonemeMenu();
        for (int i = 0; i < english.count; ++i) command(R::kEnglishPhonemes, english.items[i].id, english.items[i].text);
        // The group submenu entries are added first, then each group's commands under its own menu
        // id.
        for (int s = 0; s < kGermanSubmenus; ++s)
            submenu(R::kGermanPhonemes, R::kGermanPhonemeGroups + s, germanPhonemeMenu(s).title);
        for (int s = 0; s < kGermanSubmenus; ++s) {
            const PhonemeMenu& group = germanPhonemeMenu(s);
            for (int i = 0; i < group.count; ++i)
                command(R::kGermanPhonemeGroups + s, group.items[i].id, group.items[i].text);
        }
    }

    void addPrograms(int root, int groups, int perGroup, const char* name) {
        char label[32];
        for (int g = 0; g < groups; ++g) {
            std::snprintf(label, sizeof label, "%s %d-%d", name, g * perGroup + 1, (g + 1) * perGroup);
            submenu(root, root + 1 + g, label);
        }
        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < perGroup; ++i) {
                const int v = g * perGroup + i;
                // Values are 0-based and labels are 1-based: value 0 reads "001-(empty)".
                std::snprintf(label, sizeof label, "%03d-(empty)", v + 1);
                command(root + 1 + g, v, label);
            }
    }
};

// "FS03  German, adult male": the data file, then the set's own name.
void setLabel(int set, const char* title, char* out, size_t size) {
    char file[32];
    CPhoneme::loadFileName(set, file, sizeof file);
    std::snprintf(out, size, "%s  %s", file, title);
}

// A function-local static, built once on the first call.
Table& table() {
    static Table t;
    return t;
}

// Returned for out-of-range indexes, so callers always get a reference.
const Entry& emptyEntry() {
    static const Entry e;
    return e;
}

// Command entries of a menu tree in display order; `visit` returns true to stop.
template <class Visit>
bool walk(int menu, int depth, Visit&& visit) {
    // Past the depth limit the branch is dropped, which counts as not stopped.
    if (depth > kMaxDepth) return false;
    for (int i = CUIMenuResource::firstEntry(menu); i; i = CUIMenuResource::nextEntry(menu, i)) {
        const Entry& e = CUIMenuResource::entry(i);
        if (e.kind == CUIMenuResource::kCommand) {
            if (visit(e)) return true;
        } else if (e.kind == CUIMenuResource::kSubmenu && e.submenu != menu) {
            if (walk(e.submenu, depth + 1, visit)) return true;
        }
    }
    return false;
}

}  // namespace

const Entry& CUIMenuResource::entry(int i) {
    // Index 0 returns the unused table slot, not emptyEntry.
    return (i >= 0 && i < kEntries) ? table().entries[i] : emptyEntry();
}

int CUIMenuResource::value(int i) {
    if (i < 1 || i >= kEntries) return -1;
    const Entry& e = entry(i);
    // Separators, submenu entries and unused slots all give -1.
    return (e.menu != 0 && e.kind == kCommand) ? e.value : -1;
}

int CUIMenuResource::menuOf(int i) { return entry(i).menu; }

int CUIMenuResource::used() { return table().count; }

// Menu 0 is reserved and never has entries, which lets 0 also mean "none" as an entry index.
int CUIMenuResource::firstEntry(int menu) { return menu == 0 ? 0 : nextEntry(menu, 0); }

int CUIMenuResource::nextEntry(int menu, int after) {
    if (menu == 0 || after < 0) return 0;
    const Table& t = table();
    // Linear scan from after + 1; returning 0 ends callers' loops, since index 0 is never used.
    for (int i = after + 1; i < t.count; ++i)
        if (t.entries[i].menu == menu) return i;
    return 0;
}

bool CUIMenuResource::contains(int menu, int entryIndex) {
    if (entryIndex < 1 || entryIndex >= kEntries) return false;
    struct Local {
        // Unlike walk, this matches any kind of entry, including separators and submenu entries,
        // at any depth within the limit.
        static bool in(int m, int target, int depth) {
            if (depth > kMaxDepth) return false;
            for (int i = firstEntry(m); i; i = nextEntry(m, i)) {
                if (i == target) return true;
                const Entry& e = entry(i);
                if (e.kind == kSubmenu && e.submenu != m && in(e.submenu, target, depth + 1)) return true;
            }
            return false;
        }
    };
    return Local::in(menu, entryIndex, 0);
}

int CUIMenuResource::entryOf(int menu, int v) {
    int found = 0;
    // The first command in display order wins when values repeat.
    walk(menu, 0, [&](const Entry& e) {
        if (e.value != v) return false;
        found = e.index;
        return true;
    });
    return found;
}

const char* CUIMenuResource::labelOf(int menu, int v) {
    const int i = entryOf(menu, v);
    // Gives "error" when no command in the tree has the value.
    return i ? entry(i).label : "error";
}

const char* CUIMenuResource::shortLabelOf(int menu, int v) {
    const int i = entryOf(menu, v);
    return i ? entry(i).shortLabel : "error";
}

int CUIMenuResource::maximum(int menu) {
    int m = 0;
    bool any = false;
    walk(menu, 0, [&](const Entry& e) {
        // The any flag makes the first value count even when it is negative; a tree with no
        // commands gives 0.
        if (!any || e.value > m) m = e.value;
        any = true;
        return false;
    });
    return m;
}

int CUIMenuResource::firstValue(int menu) {
    int v = 0;
    walk(menu, 0, [&](const Entry& e) {
        v = e.value;
        return true;
    });
    return v;
}

int CUIMenuResource::lastValue(int menu) {
    int v = 0;
    walk(menu, 0, [&](const Entry& e) {
        v = e.value;
        return false;
    });
    return v;
}

int CUIMenuResource::previousValue(int menu, int v) {
    int before = 0;
    bool any = false, found = false;
    walk(menu, 0, [&](const Entry& e) {
        if (e.value == v) {
            found = true;
            // A value that is first in order gives itself back, so stepping stops at the start.
            if (!any) before = v;
            return true;
        }
        before = e.value;
        any = true;
        return false;
    });
    // Under kColourMenu, previousValue(10) is 9 because walk passes from the normal submenu into
    // the inverted one; an unknown value gives firstValue.
    return found ? before : firstValue(menu);
}

int CUIMenuResource::nextValue(int menu, int v) {
    int after = 0;
    bool seen = false, found = false;
    walk(menu, 0, [&](const Entry& e) {
        if (seen) {
            after = e.value;
            found = true;
            return true;
        }
        if (e.value == v) seen = true;
        return false;
    });
    if (found) return after;
    // The last value gives itself back: nextValue(kColourMenu, 16) is 16, while
    // nextValue(kColourMenu, 9) is 10. An unknown value gives firstValue.
    return seen ? v : firstValue(menu);
}

// Matches on the 1-based position, with separators counted. A null label changes only the check
// mark. Returns false when the menu has no entry at that position.
bool CUIMenuResource::rename(int menu, int position, bool check, const char* label) {
    for (int i = firstEntry(menu); i; i = nextEntry(menu, i)) {
        Entry& e = table().entries[i];
        if (e.position != position) continue;
        e.check = check ? 1 : 0;
        if (label) {
            std::snprintf(e.label, sizeof e.label, "%s", label);
            std::snprintf(e.shortLabel, sizeof e.shortLabel, "%s", label);
        }
        return true;
    }
    return false;
}

void CUIMenuResource::refreshPhonemeSets(int current) {
    char title[CPhoneme::kNameLen + 1], label[kLabelSize];
    for (int menu : {kFactorySets, kUserSets}) {
        const int first = menu == kFactorySets ? kFirstFactorySet : kFirstUserSet;
        const int count = menu == kFactorySets ? kFactorySetCount : kUserSetCount;
        for (int i = 0; i < count; ++i) {
            const int set = first + i;
            if (!CPhoneme::setTitle(set, title, sizeof title)) std::snprintf(title, sizeof title, "(empty)");
            setLabel(set, title, label, sizeof label);
            // The set menus hold only commands added in set order, so set first + i sits at
            // position i + 1. Only the current set gets a check mark.
            rename(menu, i + 1, set == current, label);
        }
    }
}

int CUIMenuResource::listMenu(int valueListId) {
    // Out-of-range ids give 0, a menu with no entries.
    return (valueListId > 0 && valueListId < kListCount) ? kListMenuBase + valueListId : 0;
}

// Makes sure the table is built before any cursor is used.
CUIMenuResource::CUIMenuResource() { table(); }

bool CUIMenuResource::setMenu(int menu, CGLFont& font) {
    // Resets first, so a menu with no entries leaves an empty cursor behind.
    root = 0;
    w = h = 0;
    if (!firstEntry(menu)) return false;
    root = menu;
    font.select(kFont);
    font.setLetterSpacing(kLetterSpacing);
    lineHeight = font.glyphHeight() + kSpacing;
    int widest = kMinTextWidth;
    h = kSpacing;
    for (int i = firstEntry(menu); i; i = nextEntry(menu, i)) {
        const Entry& e = entry(i);
        if (e.kind == kSeparator) {
            h += kSeparatorHeight;
            continue;
        }
        h += lineHeight;
        // Divides font.measure by 4, rounding up: 201 becomes 51.
        const int pixels = (font.measure(e.label) + 3) / 4;
        if (pixels > widest) widest = pixels;
    }
    // The text width is at least kMinTextWidth, plus kMargin on each side.
    w = widest + 2 * kMargin;
    return true;
}
