// A part's phoneme event queue fed from score notes: what the articulation
// reads of a note (its phonemes and their timing, its length at the tempo,
// the phonemes it joins on either side) is taken from the note here.
#pragma once

#include "score/sq_event.h"
#include "voice/ph_event.h"

class CSQPhonemeQueue : public CPHEvent {
public:
    // Appends the events of a note (a start event whose next event is its
    // end): previous is the note before it (for legato, else nullptr), bpm
    // the tempo. A note whose timing-valid flag is clear is timed here from
    // the model, on a scratch copy; the score note is only read.
    void renderNote(const CPhoneme& model, const CSQEvent& note, const CSQEvent* previous, float bpm, bool legato);

private:
    // Scratch copy of a note whose timing is computed at render time.
    CSQEvent scratchNote, scratchEnd;
};
