// Typing on the score: the lyric of a note (converted to phonemes by the
// dictionary after every key, with the other syllables of its word), or its
// phonemes by hand. Also the dictionary work the score editor does outside
// typing: converting a note again, the phoneme text of a note, the vowel
// test and the phoneme timing. User-interface thread only; notes change
// inside their list's EditScope.
#pragma once

#include <cstdint>

#include "score/sq_event.h"

struct CScoreState;
class CSQEventList;

class CScoreTyping {
public:
    static constexpr int kMaxText = 63;
    enum Mode { kNone = 0, kLyric = 1, kPhonemes = 2 };

    // Starts typing on a note with its text (lyric or phoneme text) marked;
    // ends any typing first (committing it).
    void startLyric(CScoreState& s, CSQEvent* note);
    void startPhonemes(CScoreState& s, CSQEvent* note);
    // A key while typing (virtual key, character, flags as the registry
    // passes them); false when not typing (the key belongs to the host).
    // Tab moves on to the next note (moving the window when it ends beyond
    // it), and so does Space in lyric typing (a syllable holds no space);
    // Enter commits, Escape restores. A lyric holds at most 31 characters,
    // phoneme text 63.
    bool key(CScoreState& s, int keyCode, int character, int flags);
    // Ends typing as a click elsewhere or losing the focus does: lyric
    // typing keeps what was typed, phoneme typing applies its text. An
    // undo step is committed when the score changed.
    void commit(CScoreState& s);
    // Every tick while typing: every 8th toggles the caret.
    void blinkTick();

    bool active() const { return mode != kNone; }
    Mode typingMode() const { return mode; }
    const CSQEvent* note() const { return target; }
    const char* text() const { return buffer; }
    int caret() const { return caretIndex; }
    bool marked() const { return allMarked; }
    bool caretShown() const { return blinkOn; }

    // ---- dictionary services of the score editor ----
    // The lyric of note (with the syllables of its word before it) set
    // again from the dictionary; false when the word is unknown (the note
    // keeps its phonemes).
    static bool rebuildWord(CScoreState& s, CSQEvent* note);
    // Ctrl+click: the note's lyric converted again, then its end placed at
    // start + 4000 ticks per vowel + 3000 per other phoneme (never beyond
    // the next note's start, never shorter than the shortest note).
    static void reconvert(CScoreState& s, CSQEvent* note);
    // The note's phonemes as the dictionary writes them ("HH AH L OW").
    static void phonemeText(const CScoreState& s, const CSQEvent& note, char* out, int size);
    // Whether a phoneme id sings as a vowel in the part's model.
    static bool isVowel(const CScoreState& s, int phonemeId);
    // Fills the note's phoneme timing when it is not valid (notes of
    // positive length only), at the sequencer's tempo.
    static void ensureTiming(const CScoreState& s, CSQEvent& note);
    // Where the main vowel starts, as a fraction of the note (0 without vowel).
    static float vowelOnset(const CScoreState& s, CSQEvent& note);
    // Whether the dictionary knows the note's word (false: the editor marks it).
    static bool known(const CScoreState& s, const CSQEvent& note);

private:
    // What Escape puts back: one note of the word as typing found it.
    struct Saved {
        CSQEvent* note;
        char lyric[kLyricLen];
        uint8_t phonemes[kNotePhonemes];
        uint8_t bytes[kNotePhonemes];
        float fractions[kNotePhonemes];
        int handEdited;
        bool timingValid;
        int mainVowel;
    };

    void start(CScoreState& s, CSQEvent* note, Mode m);
    // The typed note while it is still in the typed part's list (the score
    // may have been replaced meanwhile, by a project load or undo).
    CSQEvent* liveTarget(const CScoreState& s) const;
    CSQEventList* typedList(const CScoreState& s) const;
    // Edits the buffer as an edit field does; false for a key it does not use.
    bool edit(int keyCode, int character);
    void applyLyric(CScoreState& s);
    void applyPhonemes(CScoreState& s);
    void restore(CScoreState& s);
    void moveOn(CScoreState& s);
    void end(CScoreState& s);
    // The note's list when the note is in it.
    static CSQEventList* listOf(const CScoreState& s, const CSQEvent* note);

    Mode mode = kNone;
    CSQEvent* target = nullptr;
    int typedPart = 0;
    char buffer[kMaxText + 1] = {};
    char original[kMaxText + 1] = {};
    int caretIndex = 0;
    bool allMarked = false;
    bool blinkOn = true;
    int blinkCount = 0;
    bool textChanged = false;    // the buffer differs from what typing started with
    bool changedBefore = false;  // the editor's changed flag when typing started
    Saved saved[16] = {};
    int savedCount = 0;
};
