// The editor's menus: one process-wide table of entries (menu id, position,
// kind, submenu, value, label) from which every popup menu is drawn, and a
// menu cursor that measures one menu for the popup.
//
// The table is built once, the first time it is used, from the menus of the
// editor itself, the value lists of the parameters and the program and bank
// lists; afterwards only the program and bank entries change (rename). A
// menu's entries are found by scanning the table in order. User-interface
// thread only.
#pragma once

#include <cstdint>

class CGLFont;

class CUIMenuResource {
public:
    static constexpr int kEntries = 2048;
    static constexpr int kLabelSize = 40;
    static constexpr int kShortLabelSize = 40;
    enum Kind { kSubmenu = 0, kCommand = 1, kSeparator = 2 };

    struct Entry {
        int menu = 0;      // 0 ends the used part of the table
        int position = 0;  // 1-based within its menu
        int kind = kCommand;
        int submenu = 0;   // for kSubmenu
        int value = 0;     // for kCommand
        int index = 0;     // the entry's own table index
        uint8_t check = 0;
        char label[kLabelSize] = {};
        char shortLabel[kShortLabelSize] = {};
    };

    // ---- Menus of the editor itself.
    static constexpr int kParameterMenu = 2;
    static constexpr int kParameterMenuAlt = 4;
    static constexpr int kColourMenu = 3;
    static constexpr int kColourNormal = 5;
    static constexpr int kColourInverted = 6;
    static constexpr int kFileMenu = 280;
    static constexpr int kHelpMenu = 399;
    // The score editor: the lane its automation area shows (values the
    // lane codes), and its right-click menu with the automation paste
    // submenu.
    static constexpr int kAutomationMenu = 282;
    static constexpr int kScoreMenu = 283;
    static constexpr int kScorePasteMenu = 2830;
    // Phoneme menus, values phoneme ids: English flat, German in the groups
    // consonants, vowels and diphthongs.
    static constexpr int kEnglishPhonemes = 281;
    static constexpr int kGermanPhonemes = 322;
    static constexpr int kGermanPhonemeGroups = 3220;
    // The sound editors: the partial editor's menu (clipboard commands and
    // the shape presets 1..6), the band editor's clipboard menu, the formant
    // editor's menu, the band editor's choice of curve (0 breath noise,
    // 1 glottal filter) and the formant editor's edit links (0..4).
    static constexpr int kPartialMenu = 101;
    static constexpr int kBandMenu = 314;
    static constexpr int kFilterMenu = 315;
    static constexpr int kBandCurveMenu = 320;
    static constexpr int kFilterLinkMenu = 324;
    // Clipboard commands of the partial, band and formant menus.
    static constexpr int kReset = 100, kCopy = 101, kPaste = 102, kPasteMirrored = 103;
    static constexpr int kCopyPhoneme = 105, kPastePhoneme = 106;
    // Values of the parameter menus.
    static constexpr int kMidiLearn = 53;
    static constexpr int kMidiForget = 54;
    // Value lists (params/value_lists.h) are menus kListMenuBase + list id;
    // the key split's octaves are submenus from kKeySplitOctaves on.
    static constexpr int kListMenuBase = 600;
    static constexpr int kKeySplitOctaves = 640;
    // The phoneme set menu (the list menu of the set commands): the factory
    // and user sets in two submenus, values their set numbers (choosing
    // one loads it into the part), then save, copy and paste.
    static constexpr int kFactorySets = 660;
    static constexpr int kUserSets = 661;
    static constexpr int kFirstFactorySet = 24, kFactorySetCount = 8;
    static constexpr int kFirstUserSet = 40, kUserSetCount = 16;
    static constexpr int kSaveSet = 99;
    // Program and bank lists: roots with their groups as submenus, entries
    // "001-(empty)" and so on, values 0-based program or bank numbers.
    static constexpr int kPrograms64 = 10040;   // 8 groups of 8
    static constexpr int kBanks = 10050;        // 8 groups of 16
    static constexpr int kPrograms128 = 10060;  // 8 groups of 16

    // The transport bar's selections (the sequencer's groups 43..47):
    // sustain pedal mode, transport mode, time signature numerator and
    // denominator, note value.
    static constexpr int kSustainMenu = 318, kTransportMenu = 317, kNumeratorMenu = 311,
                         kDenominatorMenu = 312, kNoteValueMenu = 313;

    // ---- Table lookups.
    // Entry i (0..kEntries-1; others answer an empty entry of menu 0).
    static const Entry& entry(int i);
    // The value of entry i, or -1 outside 1..kEntries-1 or for an entry that
    // is not a command.
    static int value(int i);
    static int menuOf(int i);
    // Entries used (the index of the terminating entry).
    static int used();
    // Whether a menu holds the entry, directly or through its submenus.
    static bool contains(int menu, int entryIndex);
    // The label of the command entry of that value in the menu tree, or
    // "error" when there is none.
    static const char* labelOf(int menu, int value);
    static const char* shortLabelOf(int menu, int value);
    // The table index of the command entry of that value, or 0.
    static int entryOf(int menu, int value);
    // Largest command value in the menu tree (0 for an empty menu).
    static int maximum(int menu);
    // Command values of the menu tree in display order: the first, the last,
    // and the one before or after a value (staying at the ends; a value that
    // is not in the menu steps from the first).
    static int firstValue(int menu);
    static int lastValue(int menu);
    static int previousValue(int menu, int value);
    static int nextValue(int menu, int value);
    // Renames the entry at `position` of `menu` (label and short label) and
    // sets its check mark; false when the menu has no such entry.
    static bool rename(int menu, int position, bool check, const char* label);
    // Names the set entries after the sets' data files as they are now
    // (a set without a file shows "(empty)") and ticks the set `current`.
    static void refreshPhonemeSets(int current);
    // The menu that lists a parameter value list's items (0 for none).
    static int listMenu(int valueListId);

    // Scanning one menu: its first entry, and the entry after `after` (both
    // 0 when there is none).
    static int firstEntry(int menu);
    static int nextEntry(int menu, int after);

    // ---- The cursor: one menu measured for drawing.
    static constexpr int kSpacing = 4;        // added to the glyph height
    static constexpr int kMargin = 16;        // left and right of the labels
    static constexpr int kSeparatorHeight = 4;
    static constexpr int kMinTextWidth = 20;
    static constexpr int kFont = 0;
    static constexpr int kLetterSpacing = 2;  // quarter pixels

    CUIMenuResource();
    // Chooses the menu and measures it with the font (which is left at the
    // menus' font and spacing); false when it has no entries.
    bool setMenu(int menu, CGLFont& font);
    int menu() const { return root; }
    int width() const { return w; }
    int height() const { return h; }
    int entryHeight() const { return lineHeight; }

private:
    int root = 0;
    int w = 0, h = 0, lineHeight = 0;
};
