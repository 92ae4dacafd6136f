/*
 * Turns one score note into phoneme events for the articulation. renderNote checks that the note
 * is a start event followed by its end and that both are valid. It then gathers the phoneme it
 * takes over from a legato predecessor and the phoneme of a close following note, and works out
 * the note's length in seconds at the tempo. It takes the timing from the note or computes it on a
 * scratch copy, then hands the filled CPHNote to renderPhonemes.
 */
#include "score/sq_phoneme_queue.h"

#include <algorithm>
#include <cmath>

#include "score/phoneme_timing.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

namespace {

// A note starting within this many ticks of the previous note's end gives
// it the phoneme it runs into.
constexpr int kNextEventTicks = 768;

static_assert(CPHNote::kPhonemes == kNotePhonemes);

}  // namespace

void CSQPhonemeQueue::renderNote(const CPhoneme& m, const CSQEvent& note, const CSQEvent* previous, float bpm,
                                 bool legato) {
    if (!note.isValid() || (previous && !previous->isValid())) return;
    if (note.isEnd() || note.type != 0) return;
    const CSQEvent* X = note.next;
    if (!X || !X->isEnd() || !X->isValid()) return;

    CPHNote n;
    if (legato && previous) {
        int k = std::min(previous->phonemeCount(), kNotePhonemes);
        if (k > 0) n.previous = previous->phonemes[k - 1];
    }

    int count = std::min(note.phonemeCount(), kNotePhonemes);
    const CSQEvent* Y = X->next;
    // Y only counts as the following note when it starts less than 768 ticks after this note's
    // end: with the end at 3840, a start at 4500 (660 later) counts and one at 4608 (768 later)
    // does not.
    if (Y && Y->isValid() && !Y->isEnd() && Y->start - X->start < float(kNextEventTicks)) {
        n.next = Y->phonemes[0] < kNoPhonemeId ? Y->phonemes[0] : kNoPhonemeId;
        // The note continues into Y only when Y opens with this note's last phoneme and starts
        // with a hyphen.
        n.continues = count > 0 && Y->phonemes[0] == note.phonemes[count - 1] && Y->startsWithHyphen();
    }

    float seconds = 0;
    // A tempo that is zero, negative or not finite leaves the length at 0 seconds.
    if (bpm > 0 && std::isfinite(bpm)) seconds = (X->start - note.start) * 60.0f / (bpm * float(kTicksPerQuarter));
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    n.seconds = seconds;

    // Notes the editor has not timed yet are timed here, on a scratch copy.
    n.fractions = note.fractions;
    n.mainVowel = note.mainVowel;
    if (!note.timingValid) {
        scratchNote.copyContentFrom(note);
        scratchEnd.copyContentFrom(*X);
        // The scratch start is linked to a copy of its end, so the timing code sees a whole note
        // while the score note stays untouched.
        scratchNote.next = &scratchEnd;
        scratchEnd.next = nullptr;
        computePhonemeTiming(scratchNote, seconds, m.language, &m);
        n.fractions = scratchNote.fractions;
        n.mainVowel = scratchNote.mainVowel;
    }
    n.phonemes = note.phonemes;
    n.stress = note.phonemeBytes;
    n.levels = note.levels;
    renderPhonemes(m, n);
}
