/*
 * Edits a note's lyric or phoneme text in place and converts lyrics to phonemes through the part's
 * dictionary. start saves the notes typing may change: the word before the target and the target
 * itself. key then passes each keystroke to edit. A changed lyric is applied on every keystroke
 * through applyLyric and rebuildWord, while phoneme text waits for commit. commit, restore and
 * moveOn all finish through end; commit also takes the undo step, and restore puts back the saved
 * notes and the undo flag seen at start. The helpers at the end derive phoneme timing, vowel
 * onsets and, through a memo, whether the dictionary knows a word.
 */
#include "editors/score_typing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "editors/score_state.h"
#include "gui/ui_fields.h"
#include "score/phoneme_timing.h"
#include "score/sequencer.h"
#include "score/sq_event_list.h"
#include "voice/dictionary.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

namespace {

constexpr int kTab = 0x09;
constexpr int kSpace = 0x20;
constexpr int kLyricChars = kLyricLen - 1;  // what a note's lyric holds
// reconvert's length budget per phoneme: a consonant-vowel-consonant note gets 3000 + 4000 + 3000
// = 10000 ticks.
constexpr int kVowelTicks = 4000, kOtherTicks = 3000;

int languageOf(const CScoreState& s) { return s.host ? s.host->voiceLanguage(s.part) : kLanguageEnglish; }

const CPhoneme* modelOf(const CScoreState& s) { return s.host ? s.host->phonemeModel(s.part) : nullptr; }

CDictionary* dictionaryOf(const CScoreState& s) {
    CDictionary* d = s.host ? s.host->dictionary() : nullptr;
    // Each fetch switches the dictionary to the selected part's voice language.
    if (d) d->setLanguage(languageOf(s));
    return d;
}

// Notes of the word before note (at most 15, so that the note itself still
// fits a lookup of 16 syllables; a longer word converts the note alone).
int wordBefore(const CSQEventList& list, const CSQEvent* note, CSQEvent* notes[16]) {
    int n = list.collectWordBefore(note, notes);
    return n < CDictionary::kMaxSyllables ? n : 0;
}

// The display text of a note's phonemes without the trailing separator.
void displayPhonemes(CDictionary& dict, const CSQEvent& note, char* out, int size) {
    CDictionary::Phonemes p;
    p.clear();
    // Copying stops at the first id at or above kNoPhonemeId. Each id is halved into the
    // dictionary's number, and its mark byte is copied with it.
    for (int i = 0; i < kNotePhonemes && note.phonemes[i] < kNoPhonemeId; ++i) {
        p.numbers[i] = uint8_t(note.phonemes[i] / 2);
        p.marks[i] = note.phonemeBytes[i];
    }
    char text[kNotePhonemes * 5 + 1];  // "AH1 " at most per phoneme
    dict.displayText(p, text, sizeof text);
    int n = int(std::strlen(text));
    // Whole tokens only: a cut one would read as another phoneme.
    if (n > size - 1) {
        n = size - 1;
        while (n > 0 && text[n] != ' ') --n;
    }
    while (n > 0 && text[n - 1] == ' ') --n;
    std::memcpy(out, text, size_t(n));
    out[n] = 0;
}

// Whether the dictionary finds words, remembered by their syllables: the
// editor asks for every visible note on every redraw, and a failing lookup
// walks whole bucket chains. The dictionary never changes once loaded.
struct KnownWords {
    // The memo remembers which dictionary filled it, so a different dictionary empties it.
    const CDictionary* dict = nullptr;
    std::unordered_map<std::string, bool> found;
};

}  // namespace

// ---- typing ----

void CScoreTyping::startLyric(CScoreState& s, CSQEvent* note) { start(s, note, kLyric); }

void CScoreTyping::startPhonemes(CScoreState& s, CSQEvent* note) { start(s, note, kPhonemes); }

// Any typing in progress is committed first, taking its undo step. Typing only starts on a note of
// the selected part's list.
void CScoreTyping::start(CScoreState& s, CSQEvent* note, Mode m) {
    if (active()) commit(s);
    CSQEventList* list = listOf(s, note);
    if (!list || note->isEnd()) return;
    list->selectAll(false);
    note->selected = true;

    if (m == kLyric) {
        std::snprintf(buffer, sizeof buffer, "%s", note->lyric);
    } else {
        phonemeText(s, *note, buffer, sizeof buffer);
    }
    std::memcpy(original, buffer, sizeof original);

    // Escape puts back the notes typing can change: the word before the
    // note and the note itself.
    CSQEvent* word[16];
    // At most 15 notes of the word plus the target itself are saved, filling at most all 16 slots.
    int n = wordBefore(*list, note, word);
    word[n++] = note;
    for (int i = 0; i < n; ++i) {
        Saved& v = saved[i];
        v.note = word[i];
        std::memcpy(v.lyric, word[i]->lyric, sizeof v.lyric);
        std::memcpy(v.phonemes, word[i]->phonemes, sizeof v.phonemes);
        std::memcpy(v.bytes, word[i]->phonemeBytes, sizeof v.bytes);
        std::memcpy(v.fractions, word[i]->fractions, sizeof v.fractions);
        v.handEdited = word[i]->handEdited;
        v.timingValid = word[i]->timingValid;
        v.mainVowel = word[i]->mainVowel;
    }
    savedCount = n;

    mode = m;
    target = note;
    typedPart = s.part;
    // The caret goes to the end and the whole text is marked, so the first printable key replaces
    // it.
    caretIndex = int(std::strlen(buffer));
    allMarked = true;
    blinkOn = true;
    blinkCount = 0;
    textChanged = false;
    // Remembered so that Escape can give back the undo flag as typing found it.
    changedBefore = s.changed;
}

bool CScoreTyping::key(CScoreState& s, int keyCode, int character, int) {
    if (!active()) return false;
    // If the target note left its list, or the selected part changed, typing ends and the key is
    // left unhandled.
    if (!liveTarget(s)) {
        end(s);
        return false;
    }
    switch (keyCode) {
    case uikey::kEnter: commit(s); return true;
    case uikey::kEscape: restore(s); return true;
    case kTab: moveOn(s); return true;
    default: break;
    }
    // A syllable holds no space: Space moves on as Tab does. Phoneme tokens
    // are separated by it.
    if (mode == kLyric && (character == ' ' || (keyCode == kSpace && character == 0))) {
        moveOn(s);
        return true;
    }
    // In English parts phoneme letters are uppercased: 'h' minus 32 gives 'H'.
    if (mode == kPhonemes && languageOf(s) == kLanguageEnglish && character >= 'a' && character <= 'z')
        character -= 'a' - 'A';

    // The snapshot tells real text changes apart from caret moves, which redraw but apply nothing.
    char before[kMaxText + 1];
    std::memcpy(before, buffer, sizeof before);
    if (!edit(keyCode, character)) return false;
    blinkOn = true;
    blinkCount = 0;
    if (std::strcmp(before, buffer) == 0) return true;
    textChanged = true;
    // Lyric text is applied on every change; phoneme text waits for commit.
    if (mode == kLyric) applyLyric(s);
    return true;
}

// Applies one key to buffer and caretIndex and returns whether the key was handled.
bool CScoreTyping::edit(int keyCode, int character) {
    const int limit = mode == kLyric ? kLyricChars : kMaxText;
    int length = int(std::strlen(buffer));
    caretIndex = std::clamp(caretIndex, 0, length);
    // Printable means a character from 32 to 255, other than 127, and never the Delete key.
    const bool printable = keyCode != uikey::kDelete && character >= 32 && character != 127 && character <= 255;
    // While everything is marked, a printable key, Backspace or Delete first clears the text.
    // Backspace and Delete stop there, and a printable key is then inserted into the empty text.
    const bool replacing = allMarked && (printable || keyCode == uikey::kBackspace || keyCode == uikey::kDelete);
    // Any key but Shift drops the marking, so an arrow key unmarks without deleting.
    if (keyCode != uikey::kShift) allMarked = false;
    if (replacing) {
        buffer[0] = 0;
        caretIndex = length = 0;
        if (!printable) return true;
    }
    switch (keyCode) {
    case uikey::kBackspace:
        if (caretIndex > 0) {
            // The moved span includes the terminating zero.
            std::memmove(buffer + caretIndex - 1, buffer + caretIndex, size_t(length - caretIndex + 1));
            --caretIndex;
        }
        return true;
    case uikey::kDelete:
        if (caretIndex < length)
            std::memmove(buffer + caretIndex, buffer + caretIndex + 1, size_t(length - caretIndex));
        return true;
    case uikey::kLeft:
        if (caretIndex > 0) --caretIndex;
        return true;
    case uikey::kRight:
        if (caretIndex < length) ++caretIndex;
        return true;
    default: break;
    }
    // Other non-printable keys go unhandled, except Shift.
    if (!printable) return keyCode == uikey::kShift;
    // At the limit the character is dropped, but the key still counts as handled.
    if (length < limit) {
        std::memmove(buffer + caretIndex + 1, buffer + caretIndex, size_t(length - caretIndex + 1));
        buffer[caretIndex++] = char(character);
    }
    return true;
}

void CScoreTyping::applyLyric(CScoreState& s) {
    CSQEventList* list = typedList(s);
    if (!list || !target) return;
    {
        CSQEventList::EditScope scope(*list);
        target->setLyric(buffer);
    }
    // When the word cannot be rebuilt, the new lyric is still reported as an edit.
    if (!rebuildWord(s, target)) s.edited();
}

void CScoreTyping::applyPhonemes(CScoreState& s) {
    CSQEventList* list = typedList(s);
    CDictionary* dict = dictionaryOf(s);
    // Untouched text is left alone: the display may not spell every
    // phoneme the note holds (a German-only one in an English part).
    if (!list || !target || !dict || !textChanged) return;
    uint8_t ids[kNotePhonemes], bytes[kNotePhonemes];
    dict->parseTyped(buffer, ids, bytes);
    // A parse equal to the note's current phonemes and marks changes nothing, not even the undo
    // flag.
    if (std::memcmp(ids, target->phonemes, sizeof ids) == 0 &&
        std::memcmp(bytes, target->phonemeBytes, sizeof bytes) == 0)
        return;
    {
        CSQEventList::EditScope scope(*list);
        std::memcpy(target->phonemes, ids, sizeof ids);
        std::memcpy(target->phonemeBytes, bytes, sizeof bytes);
        // The note is marked hand-edited and its timing invalidated, so ensureTiming recomputes it
        // for the new phonemes.
        target->handEdited = 1;
        target->timingValid = false;
    }
    ensureTiming(s, *target);
    s.edited();
}

void CScoreTyping::commit(CScoreState& s) {
    if (!active()) return;
    // Phoneme text is only applied if its note is still live. The undo step covers every edit
    // since typing started.
    if (mode == kPhonemes && liveTarget(s)) applyPhonemes(s);
    if (s.changed) {
        if (CSequencer* q = s.sequencer()) q->commitUndo();
        s.changed = false;
    }
    end(s);
}

void CScoreTyping::restore(CScoreState& s) {
    CSQEventList* list = typedList(s);
    // Only lyric typing is written back, because phoneme text never reaches the note before
    // commit.
    if (mode == kLyric && list && textChanged) {
        {
            CSQEventList::EditScope scope(*list);
            for (int i = 0; i < savedCount; ++i) {
                const Saved& v = saved[i];
                // Saved notes that are no longer in the selected part's list are skipped.
                if (listOf(s, v.note) != list) continue;
                v.note->setLyric(v.lyric);
                std::memcpy(v.note->phonemes, v.phonemes, sizeof v.phonemes);
                std::memcpy(v.note->phonemeBytes, v.bytes, sizeof v.bytes);
                std::memcpy(v.note->fractions, v.fractions, sizeof v.fractions);
                v.note->handEdited = v.handEdited;
                v.note->timingValid = v.timingValid;
                v.note->mainVowel = v.mainVowel;
            }
        }
        s.edited();
        // The score is back as typing found it: no undo step of its own.
        s.changed = changedBefore;
    }
    end(s);
}

void CScoreTyping::moveOn(CScoreState& s) {
    const Mode m = mode;
    CSQEvent* note = liveTarget(s);
    CSQEvent* next = nullptr;
    // The next note is found before commit, because commit ends typing and clears the target.
    for (CSQEvent* e = note ? note->next : nullptr; e && !next; e = e->next)
        if (!e->isEnd()) next = e;
    commit(s);
    if (!next) return;
    // If the next note ends past the window, the window moves by half its length: with a length of
    // 7680 it moves 3840 ticks.
    if (next->end() > s.view.windowEnd()) s.view.windowStart += s.view.windowLength / 2;
    start(s, next, m);
}

void CScoreTyping::end(CScoreState&) {
    mode = kNone;
    target = nullptr;
    savedCount = 0;
    allMarked = false;
    textChanged = false;
}

void CScoreTyping::blinkTick() {
    if (!active()) return;
    // The caret flips on every eighth tick.
    if (++blinkCount % 8 == 0) blinkOn = !blinkOn;
}

CSQEventList* CScoreTyping::typedList(const CScoreState& s) const {
    CSequencer* q = s.sequencer();
    return q ? &q->lists[typedPart & 7] : nullptr;
}

// The list walk confirms the target is still present before its pointer is used again; a change of
// part also yields nullptr.
CSQEvent* CScoreTyping::liveTarget(const CScoreState& s) const {
    CSQEventList* list = typedList(s);
    if (!list || !target || s.part != typedPart) return nullptr;
    for (CSQEvent* e = list->head(); e; e = e->next)
        if (e == target) return target;
    return nullptr;
}

// Searches the selected part's list, unlike typedList, which uses the part typing began in.
CSQEventList* CScoreTyping::listOf(const CScoreState& s, const CSQEvent* note) {
    CSQEventList* list = s.list();
    if (!list || !note) return nullptr;
    for (CSQEvent* e = list->head(); e; e = e->next)
        if (e == note) return list;
    return nullptr;
}

// ---- dictionary services ----

bool CScoreTyping::rebuildWord(CScoreState& s, CSQEvent* note) {
    // Returns true only when the dictionary found the whole word and its notes were rewritten.
    CSQEventList* list = listOf(s, note);
    CDictionary* dict = dictionaryOf(s);
    if (!list || !dict || note->isEnd()) return false;
    CSQEvent* notes[16];
    int n = wordBefore(*list, note, notes);
    notes[n++] = note;
    // The lookup reads the lyrics while they are set again: copies.
    char texts[16][kLyricLen];
    const char* syllables[16];
    for (int i = 0; i < n; ++i) {
        std::memcpy(texts[i], notes[i]->lyric, kLyricLen);
        syllables[i] = texts[i];
    }
    CDictionary::Phonemes found[16];
    if (!dict->lookupSyllables(n, syllables, found)) return false;
    {
        CSQEventList::EditScope scope(*list);
        for (int i = 0; i < n; ++i)
            list->setLyricAndPhonemes(notes[i]->start, texts[i], found[i].numbers, found[i].marks);
    }
    // Timing is computed after the EditScope closes; ensureTiming opens its own scope.
    for (int i = 0; i < n; ++i) ensureTiming(s, *notes[i]);
    s.edited();
    return true;
}

void CScoreTyping::reconvert(CScoreState& s, CSQEvent* note) {
    CSQEventList* list = listOf(s, note);
    if (!list || note->isEnd()) return;
    // An unknown word keeps its phonemes; the length follows them all the same.
    rebuildWord(s, note);
    int ticks = 0;
    for (int i = 0; i < kNotePhonemes && note->phonemes[i] < kNoPhonemeId; ++i)
        ticks += isVowel(s, note->phonemes[i]) ? kVowelTicks : kOtherTicks;
    if (ticks == 0) return;
    // The list's end drag keeps the note clear of the next one and renews
    // the legato relation.
    const float length = note->length();
    // The grab aims at three quarters of the note's length to land on its end zone. For a note at
    // 0 with length 2000 it grabs at 1500, then drags the end to start + ticks.
    if (list->grab(note->start + length * 0.75f, note->pitch) && list->dragMode() == CSQEventList::kDragEnd) {
        list->drag(note->start + float(ticks), note->pitch, false);
        list->releaseDrag();
    }
    // Timing is only invalidated when the drag actually changed the length.
    if (note->length() != length) {
        note->timingValid = false;
        ensureTiming(s, *note);
    }
    s.edited();
}

void CScoreTyping::phonemeText(const CScoreState& s, const CSQEvent& note, char* out, int size) {
    if (!out || size <= 0) return;
    out[0] = 0;
    if (CDictionary* dict = dictionaryOf(s)) displayPhonemes(*dict, note, out, size);
}

bool CScoreTyping::isVowel(const CScoreState& s, int phonemeId) {
    // Ids outside the slot range are not vowels. The part's model decides when there is one;
    // otherwise the language table is asked with the id halved.
    if (phonemeId < 0 || phonemeId >= kPhonemeSlots) return false;
    if (const CPhoneme* model = modelOf(s)) return model->isVowel(phonemeId);
    return isVowelPhoneme(languageOf(s), phonemeId / 2);
}

void CScoreTyping::ensureTiming(const CScoreState& s, CSQEvent& note) {
    // Notes already timed, end events and notes with a non-positive or NaN length are skipped.
    // Without a sequencer the duration in seconds is 0.
    if (note.timingValid || note.isEnd() || !(note.length() > 0)) return;
    CSequencer* q = s.sequencer();
    const CPhoneme* model = modelOf(s);
    const int language = model ? model->language : languageOf(s);
    const float seconds = q ? noteSeconds(note, q->getTempo()) : 0.0f;
    if (CSQEventList* list = listOf(s, &note)) {
        CSQEventList::EditScope scope(*list);
        computePhonemeTiming(note, seconds, language, model);
    } else {
        computePhonemeTiming(note, seconds, language, model);
    }
}

// Returns the share of the note's phoneme time before its first vowel. With fractions 0.2, 0.6 and
// 0.2 and the vowel second, the result is 0.2 / 1.0 = 0.2. It is 0 when there is no vowel or no
// timing.
float CScoreTyping::vowelOnset(const CScoreState& s, CSQEvent& note) {
    ensureTiming(s, note);
    if (!note.timingValid) return 0;
    float before = 0, total = 0;
    bool vowel = false;
    for (int i = 0; i < kNotePhonemes && note.phonemes[i] < kNoPhonemeId; ++i) {
        vowel = vowel || isVowel(s, note.phonemes[i]);
        if (!vowel) before += note.fractions[i];
        total += note.fractions[i];
    }
    if (!vowel || !(total > 0)) return 0;
    return std::clamp(before / total, 0.0f, 1.0f);
}

// Returns true whenever it cannot judge: no list, no dictionary, an end event, or a lyric with no
// letters.
bool CScoreTyping::known(const CScoreState& s, const CSQEvent& note) {
    CSQEventList* list = s.list();
    CDictionary* dict = s.host ? s.host->dictionary() : nullptr;
    if (!list || !dict || note.isEnd()) return true;
    CSQEvent* notes[16];
    int n = wordBefore(*list, &note, notes);
    const char* syllables[16];
    // The key is the language digit followed by each syllable and a newline, so "ab"+"c" and
    // "a"+"bc" get different keys.
    std::string key(1, char('0' + languageOf(s)));
    bool letters = false;
    for (int i = 0; i <= n; ++i) {
        syllables[i] = i < n ? notes[i]->lyric : note.lyric;
        for (const char* c = syllables[i]; *c; ++c) letters = letters || *c != '-';
        key += syllables[i];
        key += '\n';
    }
    if (!letters) return true;  // no word to know: an empty lyric or a held vowel

    // Each thread has its own memo. It is cleared when the dictionary changes or when it grows
    // past 4096 entries.
    static thread_local KnownWords memo;
    if (memo.dict != dict || memo.found.size() > 4096) {
        memo.found.clear();
        memo.dict = dict;
    }
    auto it = memo.found.find(key);
    if (it != memo.found.end()) return it->second;
    // The language is set only here, because a memo hit never reaches the dictionary.
    dict->setLanguage(languageOf(s));
    CDictionary::Phonemes p;
    const bool found = dict->lookupJoined(n + 1, syllables, p);
    memo.found.emplace(std::move(key), found);
    return found;
}
