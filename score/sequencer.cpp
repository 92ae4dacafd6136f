/*
 * Implements the score sequencer: setters validate their input and keep derived values such as the
 * units per block in step with tempo and sample rate. Transport calls from the editor and host
 * only move the position and raise flags (reposition, wrapped, placePending, listsReplaced). The
 * audio thread consumes those flags in blockStep, which finds each part's list pointer again,
 * triggers due events, renders their phoneme queues, hands due entries to the engine and publishes
 * the sounding note's curves. blockAdvance must run after blockStep to move the position for the
 * next block. While stopped, liveNote steps through the notes from MIDI keys, and write,
 * storedSize and read keep one fixed settings layout ahead of the lists.
 */
#include "score/sequencer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "files/cu_file.h"
#include "files/global_data.h"
#include "params/pi_base.h"
#include "score/midi.h"
#include "support/numeric.h"
#include "voice/phoneme.h"

namespace {

constexpr int kMaxTriggersPerBlock = 64;   // bounded work after a forward jump
constexpr int kMaxEventsPerBlock = CPHEvent::kEntries;
constexpr float kRebaseUnits = 1.0e6f;     // keeps the free-running position precise
// Pitch and length of the one-syllable note that liveNote builds when phoneme audition is on.
constexpr int kAuditionPitch = 36;
constexpr float kAuditionTicks = 3840;

}  // namespace

// Each part's sounding copy is linked to its own end event, so the copy is a complete note with an
// end, with no pointer into a list.
CSequencer::CSequencer(CEngine* e, CPIBase* p, CMIDI* m) : engineOut(e), parameters(p), midiIn(m) {
    for (PartState& s : part) {
        s.soundingNote.next = &s.soundingEnd;
        s.soundingEnd.endFlag = 1;
        s.soundingEnd.type = 1;
        s.soundingEnd.partner = &s.soundingNote;
    }
    auditionNote.next = &auditionEnd;
    auditionEnd.endFlag = 1;
    auditionEnd.type = 1;
    auditionNote.setLyric("x");
    // blockUnits starts from the default tempo and the current sample rate.
    recomputeBlockUnits();
}

const CPhoneme* CSequencer::modelOf(int p) const {
    // Null without a parameter interface or for a part out of range; articulates() treats both as
    // not articulating.
    return parameters && p >= 0 && p < kParts ? &parameters->phonemes[p] : nullptr;
}

bool CSequencer::articulates(int p) const {
    const CPhoneme* m = modelOf(p);
    return m && m->articulation != 0;
}

// ---- settings ----

void CSequencer::recomputeBlockUnits() {
    // A rate of at least 1 keeps the divisions finite; at 120 bpm and 48000 Hz the position moves
    // 192 units a second, 0.004 per sample, times kEngineBlock.
    float rate = float(std::max(globalData().sampleRate, 1));
    blockUnits = float(kEngineBlock) * tempo * 96 / (rate * 60);
    // The MIDI clock gets samples per position unit: 48000*60/(120*96) = 250 at 120 bpm and 48000
    // Hz.
    if (CMIDI* m = midi()) m->setTickLength(rate * 60 / (tempo * 96));
    if (CEngine* e = engine()) e->setTempo(tempo);  // tempo-synced delay and chorus rates
}

void CSequencer::setTempo(float bpm) {
    // The first test also rejects NaN, because every comparison with NaN is false.
    if (!(bpm > 0) || !std::isfinite(bpm)) return;
    tempo = std::clamp(bpm, kMinTempo, kMaxTempo);
    recomputeBlockUnits();
}

// Settings are taken only as a stored song can hold them, so that what a
// host stores comes back the same.
void CSequencer::setSwing(float amount) {
    // NaN and infinity leave the swing as it was.
    if (std::isfinite(amount)) swing = std::clamp(amount, 0.0f, 99.0f);
}

int CSequencer::quantizeTicks(int value) {
    static const int kTicks[18] = {61440, 30720, 15360, 7680, 3840, 1920, 40960, 20480, 10240,
                                   5120,  2560,  1280,  92160, 46080, 23040, 11520, 5760, 2880};
    // An index out of range gives 3840, the grid of the default index 4.
    return value >= 0 && value < 18 ? kTicks[value] : 3840;
}

void CSequencer::setQuantizeValue(int value) {
    // An invalid index changes neither field, so the value and its grid stay paired.
    if (value < 0 || value >= 18) return;
    quantizeValue = value;
    quantizeGrid = quantizeTicks(value);
}

void CSequencer::setTimeSignature(int numerator, int denominator) {
    // Each part is checked on its own; the denominator must be a power of two up to 32, so 12 (12
    // & 11 = 8) is refused and the old one kept.
    if (numerator >= 1 && numerator <= 32) timeSigNumerator = numerator;
    if (denominator >= 1 && denominator <= 32 && (denominator & (denominator - 1)) == 0)
        timeSigDenominator = denominator;
}

bool CSequencer::setLoopStart(int ticks) {
    // The start must stay below the current end, so moving the loop past its end needs setLoopEnd
    // first.
    if (ticks < 0 || ticks >= loopEnd) return false;
    loopStart = ticks;
    rangeChanged = true;
    return true;
}

bool CSequencer::setLoopEnd(int ticks) {
    if (ticks <= loopStart) return false;
    loopEnd = ticks;
    rangeChanged = true;
    return true;
}

// Both ends are replaced together, so a host may move the loop anywhere in one call; rangeChanged
// is raised only when a value differs.
void CSequencer::setLoopRange(int startTicks, int endTicks) {
    if (startTicks < 0 || endTicks <= startTicks) return;
    if (startTicks != loopStart || endTicks != loopEnd) rangeChanged = true;
    loopStart = startTicks;
    loopEnd = endTicks;
}

void CSequencer::setOptions(bool sync, bool repeatOn, bool audition) {
    hostSync = sync;
    repeat = repeatOn;
    phonemeAudition = audition;
}

// ---- transport ----

void CSequencer::stopNotes(bool) {
    CMIDI* m = midi();
    CEngine* e = engine();
    for (int p = 0; p < kParts; ++p) {
        PartState& s = part[p];
        // Parts with neither a pointer nor a sounding note have nothing to silence.
        if (!s.pointer && !s.sounding) continue;
        if (m) m->noteOff(p, s.heldKey);
        // Articulating parts also drop their queued phoneme entries and fade the engine part, and
        // forget legato and the last release.
        if (articulates(p)) {
            queues[p].discard();
            if (e) e->fadeOut(p);
            s.lastNoteOff = kNoNoteOff;
            s.legato = false;
        }
        s.sounding = false;
        s.previous = nullptr;
        s.holding = false;
        s.queuePaused = false;
    }
}

void CSequencer::stop() {
    // The cursor keeps the play position only when playback was running; a stop while stopped
    // returns it to 0.
    editCursor = playing ? position : 0;
    stopNotes(true);
    playing = false;
}

void CSequencer::start(float ticks) {
    // playing is set first so that locate takes its playing path: the pointers are found again in
    // blockStep via reposition, not placed.
    playing = true;
    locate(ticks);
}

void CSequencer::locate(float ticks) {
    // Ticks become position units (160 ticks each); negative ticks give 0 and non-finite ones 0.
    position = std::isfinite(ticks) ? std::max(ticks / kTicksPerUnit, 0.0f) : 0.0f;
    reposition = true;
    if (!playing) {
        // While stopped the cursor follows the position and no part counts as sounding.
        editCursor = position;
        for (PartState& s : part) s.sounding = false;
        // The pointers are placed by the audio thread under the lists' read
        // guard, at its next block or live step.
        placePending.store(true);
    }
}

void CSequencer::hostLocate(float ticks) {
    // A loop-region record or render keeps its own position against the host.
    if (stopAtLoopEnd || !std::isfinite(ticks)) return;
    float target = std::max(ticks / kTicksPerUnit, 0.0f);
    // Only a move back by more than a block needs the pointers found again; a move forward is
    // caught up by the trigger walk in blockStep.
    if (position - target > blockUnits) reposition = true;  // forward jumps are followed
    position = target;
}

void CSequencer::windStep() {
    // Nothing moves with neither switch on or with both on.
    if (windForward == windBack) return;
    const float now = playing ? playTicks() : cursorTicks();
    locate(std::max(now + (windForward ? kWindTicks : -kWindTicks), 0.0f));
}

void CSequencer::rewind() {
    stopNotes(true);
    float now = position * kTicksPerUnit;
    // Back to the loop start only when the loop is on and the position lies past it, otherwise to
    // 0.
    locate(loopEnabled && float(loopStart) < now ? float(loopStart) : 0.0f);
    rangeChanged = true;
}

void CSequencer::goToEnd(int p) {
    if (p < 0 || p >= kParts) return;
    stopNotes(true);
    // The editor's thread owns the lists' edits, so it may walk them.
    float last = 0;
    // The walk does not skip end events, so this is the start of the list's last event, or 0 for
    // an empty list.
    for (CSQEvent* e = lists[p].head(); e; e = e->next) last = e->start;
    locate(last);
}

void CSequencer::playLoopRegionRecord() {
    if (playing) stop();
    // An empty loop leaves playback stopped and returns.
    if (loopStart >= loopEnd) return;
    locate(float(loopStart));
    for (PartState& s : part) {
        s.sounding = false;
        s.previous = nullptr;
        s.triggerPosition = position;
    }
    start(float(loopStart));
    // Set after start, so hostLocate ignores the host until blockStep stops at the loop end.
    stopAtLoopEnd = true;
}

int CSequencer::playLoopRegionRender() {
    if (playing) stop();
    if (loopStart >= loopEnd) return 0;
    locate(float(loopStart));
    for (PartState& s : part) {
        s.sounding = false;
        s.previous = nullptr;
        s.triggerPosition = position;
    }
    start(float(loopStart));
    // At 120 bpm and 48000 Hz this is 0.64 ticks a sample, so the default loop of 61440 ticks
    // lasts 96000 samples.
    float ticksPerSample = tempo * 15360 / (float(globalData().sampleRate) * 60);
    return numeric::toInt<int>(float(loopEnd - loopStart) / ticksPerSample, 0);
}

// ---- pointers (audio thread, inside the read guard) ----

void CSequencer::placePointers(int p) {
    // The last event at or before the position.
    float t = position * kTicksPerUnit;
    CSQEvent* found = nullptr;
    // The walk stops at the first later start; the pointer is null for an empty list or when every
    // event starts later.
    for (CSQEvent* e = lists[p].head(); e && e->start <= t; e = e->next) found = e;
    part[p].pointer = found;
}

CSQEvent* CSequencer::firstStartFrom(int p, float ticks) const {
    return lists[p].findStart(ticks, false);
}

CSQEvent* CSequencer::nextStartAfter(int p, CSQEvent* from, bool& restarted) {
    restarted = false;
    CSQEvent* n = nullptr;
    // From a valid event, end events are skipped to the next note; without one, the search begins
    // at tick 0.
    if (from && from->isValid())
        for (n = from->next; n && n->isEnd(); n = n->next) {
        }
    else
        n = firstStartFrom(p, 0);
    // With the loop on, a note at or past the loop end wraps to the first note from the loop
    // start, and restarted tells the caller.
    if (n && loopEnabled && loopStart < loopEnd && n->start >= float(loopEnd)) {
        n = firstStartFrom(p, float(loopStart));
        restarted = true;
    } else if (!n) {
        n = firstStartFrom(p, loopEnabled ? float(loopStart) : 0.0f);
        restarted = true;
    }
    return n;
}

// ---- per block ----

void CSequencer::blockStep() {
    // Each flag is read and cleared in one step, so a set from another thread between the two is
    // not lost.
    bool replaced = listsReplaced.exchange(false);
    bool place = placePending.exchange(false);
    for (int p = 0; p < kParts; ++p) {
        PartState& s = part[p];
        // Done before the enabled test, so disabled parts also drop pointers into replaced lists.
        if (replaced) s.pointer = s.previous = nullptr;
        if (!s.enabled) continue;
        // Also runs while stopped, so notes stepped live keep sounding their phonemes.
        if (articulates(p)) {
            deliver(p);
            followFilter(p);
        }

        CSQEventList& list = lists[p];
        if (!place && !playing) continue;
        if (!list.tryBeginRead()) {
            // A refused read re-arms the placement for every part, including parts already placed
            // this block.
            if (place) placePending.store(true);  // try again next block
            continue;
        }
        if (s.previous && !s.previous->isValid()) s.previous = nullptr;
        if (place && !playing) placePointers(p);
        if (playing) {
            bool refind = reposition || replaced || (s.pointer && !s.pointer->isValid());
            if (refind) {
                // After a wrap the search starts at the loop start, and previous is cleared so the
                // first note is not rendered legato from the last one before the wrap.
                s.pointer = list.findStart(wrapped ? float(loopStart) : position * kTicksPerUnit, true);
                if (wrapped) s.previous = nullptr;
            }
            const float now = position * kTicksPerUnit;
            // At most 64 events per part per block; later due events fire in the following blocks.
            for (int n = 0; n < kMaxTriggersPerBlock && s.pointer && s.pointer->start <= now; ++n) {
                CSQEvent* e = s.pointer;
                if (!e->isValid()) {
                    // An event made invalid by an edit sends the pointer looking again; the retry
                    // counts towards the limit.
                    s.pointer = list.findStart(now, true);
                    continue;
                }
                s.pointer = e->next;
                trigger(p, e);
            }
        }
        list.endRead();
        // Events at the very start of a note just triggered take effect in
        // this block rather than the next, so onsets keep block accuracy.
        if (playing && articulates(p)) deliver(p);
    }

    // Cleared only after every part has seen them.
    reposition = false;
    wrapped = false;

    if (playing) {
        const float now = position * kTicksPerUnit;
        // The record mode stops just past the loop end and raises stopNotified for the editor.
        if (stopAtLoopEnd && now > float(loopEnd)) {
            stopAtLoopEnd = false;
            stop();
            stopNotified = true;
        } else if (loopEnabled && !hostSync && loopStart < loopEnd && now > float(loopEnd)) {
            // The loop length goes back in units: with the loop 0 to 61440 ticks (384 units),
            // position 385 becomes 1; with host sync the host moves the position itself.
            position -= float(loopEnd - loopStart) / kTicksPerUnit;
            reposition = wrapped = true;
            for (PartState& s : part) {
                s.pointer = nullptr;  // found again from the loop start
                s.sounding = false;
                s.previous = nullptr;
                s.holding = false;
                s.legato = false;
                s.lastNoteOff = kNoNoteOff;
            }
        }
    }

    for (int p = 0; p < kParts; ++p)
        if (part[p].sounding && !part[p].queuePaused) publish(p);
}

void CSequencer::blockAdvance() {
    if (playing) {
        // g is the grid in units; with grid 3840 ticks (24 units) and swing 50, the factor is 0.75
        // at position 0 and about 1.24 at 47, slower in the first half of each two-grid span and
        // faster in the second.
        float g = float(quantizeGrid) / kTicksPerUnit;
        float factor = 1;
        if (g > 0) factor += swing * (std::fmod(std::trunc(position), 2 * g) - g) / g / 200;
        position += blockUnits * factor;
    } else {
        position += blockUnits;
        // Phoneme timing while stopped compares position with triggerPosition, so both shift by
        // the same amount.
        if (position > kRebaseUnits) {
            // Only differences matter while stopped: move everything back.
            float shift = position;
            position = 0;
            for (PartState& s : part) s.triggerPosition -= shift;
        }
    }
}

void CSequencer::trigger(int p, CSQEvent* e) {
    PartState& s = part[p];
    CMIDI* m = midi();
    CEngine* eng = engine();
    if (!e->isEnd()) {
        // A silenced or busy engine part skips the note entirely, and the pointer has already
        // moved past it.
        if (eng && (eng->isSilenced(p) || eng->part[p].busy)) return;
        int velocity = numeric::toInt<int>(e->values[0] * 127, 0, 127, 0);
        // The velocity sent is at least 1, because a MIDI note-on of velocity 0 counts as a
        // note-off.
        if (m) m->noteOn(p, std::clamp(e->pitch, 0, 127), std::max(velocity, 1), false);
        s.holding = true;
        s.heldKey = e->pitch;
        s.heldVelocity = velocity;
        // The legato flag set by the previous end event is used once, then cleared.
        renderNote(p, *e, s.legato);
        s.lastNoteOff = kNoNoteOff;
        s.legato = false;
    } else {
        if (m) m->noteOff(p, s.heldKey);
        s.holding = false;
        s.lastNoteOff = position;
        const CSQEvent* n = e->next;
        // Legato follows when this end is of type 1 and the next event is a valid type-0 note
        // starting within kLegatoGapTicks.
        s.legato = e->type == 1 && n && n->isValid() && !n->isEnd() && n->type == 0 &&
                   n->start - e->start < float(kLegatoGapTicks);
    }
}

void CSequencer::renderNote(int p, const CSQEvent& note, bool legato) {
    PartState& s = part[p];
    const CPhoneme* model = modelOf(p);
    if (model && model->articulation != 0 && note.isValid()) {
        // Only articulating models render; any other note just becomes previous below.
        editCursor = note.start / kTicksPerUnit;
        s.triggerPosition = position;
        if (playing) queues[p].makeDue();
        else queues[p].discard();

        // The engine's curves read this copy, never the list.
        s.soundingNote.copyContentFrom(note);
        s.soundingNote.mainVowel = note.mainVowel;
        // The copy is tagged valid so that isValid holds for it, and its end sits at the note's
        // end.
        s.soundingNote.tag = CSQEvent::kValidTag;
        s.soundingEnd.start = note.end();
        s.soundingNote.glidePartner = nullptr;
        if (legato && s.previous && s.previous->isValid()) {
            // The glide reads a copy of the previous note as well, never the list event.
            s.glideNote.copyContentFrom(*s.previous);
            s.soundingNote.glidePartner = &s.glideNote;
        }
        s.sounding = true;
        s.queuePaused = false;
        // Set again by the next formant entry that deliver hands out.
        s.filterSlot = -1;
        float softness = parameters ? parameters->getVoiceValue(p, kVoiceTimeSoftness) : 1.0f;
        queues[p].setArticulationSpeed(softness);
        queues[p].renderNote(*model, note, s.previous, tempo, legato);
        if (CEngine* e = engine()) {
            e->part[p].active = 1;
            e->part[p].levelFollower = 0.00001f;
        }
    }
    // previous is always a list event; the audition note never becomes a legato source.
    s.previous = note.isValid() && &note != &auditionNote ? const_cast<CSQEvent*>(&note) : nullptr;
}

void CSequencer::deliver(int p) {
    PartState& s = part[p];
    CPHEvent& q = queues[p];
    CEngine* eng = engine();
    // At 120 bpm this is 192 units a second.
    const float unitsPerSecond = tempo * 96 / 60;
    for (int n = 0; n < kMaxEventsPerBlock; ++n) {
        const CPHEntry* e = q.head();
        if (!e) return;
        // On release triggerPosition is rebased so the paused entry is due at once and the later
        // ones keep their spacing from now.
        if (s.queuePaused) {
            if (s.holding) return;  // the main vowel sustains while the key is held
            // Released: the rest of the note follows from now.
            s.triggerPosition = position - e->time * unitsPerSecond;
            s.queuePaused = false;
            q.consume();
            continue;
        }
        // Due when the position reaches triggerPosition plus the entry's time in units: 0.5 s at
        // 120 bpm is 96 units after the trigger.
        if (position < s.triggerPosition + e->time * unitsPerSecond) return;
        if (e->kind == kPHMainVowel) {
            // Only live stepping pauses on the main vowel; during playback the vowel passes.
            if (!playing && s.holding) {
                s.queuePaused = true;
                return;
            }
        } else if (eng) {
            // The note's settings go in before its first formant or spectral
            // target: the spectral target reads the balance.
            if ((e->kind == kPHFormant || e->kind == kPHSpectrum) && s.sounding) {
                const float* v = s.soundingNote.values;
                eng->setNoteSettings(p, v[1], v[3], v[2]);
            }
            CPHEvent::applyToEngine(*e, *eng, p);
            if (e->kind == kPHFormant) {
                // The filter last sent is kept for followFilter, which compares the model against
                // it.
                s.filterSlot = e->slot;
                for (int k = 0; k < CPHEntry::kFormants; ++k) {
                    s.filter[k][0] = e->frequency[k];
                    s.filter[k][1] = e->level[k];
                    s.filter[k][2] = e->bandwidth[k];
                }
                s.trillRate = e->trillRate;
                s.trillAmount = e->trillAmount;
            }
        }
        q.consume();
    }
}

// The formant editor writes the model's floats on the user-interface
// thread; the part picks them up here at a block boundary, gliding over a
// few blocks so that a drag sounds smooth. Nothing changes while nobody
// edits: the values sent are compared bit for bit.
void CSequencer::followFilter(int p) {
    PartState& s = part[p];
    const CPhoneme* model = modelOf(p);
    CEngine* eng = engine();
    // Without a delivered formant slot there is nothing to follow.
    if (s.filterSlot < 0 || !s.sounding || !model || !eng) return;
    float now[10][3];
    for (int k = 0; k < 10; ++k) model->formant(s.filterSlot, k, now[k][0], now[k][1], now[k][2]);
    // Compared bit for bit, so unchanged values send nothing.
    if (!std::memcmp(now, s.filter, sizeof now)) return;
    std::memcpy(s.filter, now, sizeof now);
    constexpr float kFollowSeconds = 0.03f;
    CXFormantTarget t;
    for (int k = 0; k < 10; ++k) {
        t.frequency[k] = now[k][0];
        t.level[k] = now[k][1];
        t.bandwidth[k] = now[k][2];
        t.time[k] = kFollowSeconds;
    }
    t.hasTrill = s.trillAmount != 0;
    t.trillAmount = s.trillAmount;
    t.trillRate = s.trillRate;
    eng->setFormantTarget(p, t);
}

void CSequencer::publish(int p) {
    CEngine* eng = engine();
    if (!eng) return;
    PartState& s = part[p];
    CXPart& pt = eng->part[p];
    // The note's start plus the elapsed units in ticks: start 15360 with 24 units elapsed gives
    // 19200.
    float t = s.soundingNote.start + (position - s.triggerPosition) * kTicksPerUnit;
    // The glide time is in seconds whatever the tempo. Only playback glides
    // through the curve: a live legato note glides in the engine from the key
    // that sounded, which need not be the score's previous note.
    float glideTicks = playing ? pt.glideSeconds() * tempo * float(kTicksPerQuarter) / 60 : 0;
    float pitch = s.soundingNote.pitchAtTick(t, glideTicks);
    // Non-finite values leave the engine's previous value in place.
    if (std::isfinite(pitch)) pt.pitchCurve = pitch;
    for (int l = 0; l < kLanes && l < kNoteLanes; ++l) {
        float v = s.soundingNote.laneAtTick(l, t);
        if (std::isfinite(v)) pt.lane[l] = v;
    }
}

// ---- live stepping ----

void CSequencer::liveNote(int p, bool on, int key, int velocity) {
    // Live stepping happens only while stopped.
    if (playing || p < 0 || p >= kParts) return;
    PartState& s = part[p];
    CMIDI* m = midi();
    CSQEventList& list = lists[p];
    // A refused read drops this key event.
    if (!list.tryBeginRead()) return;
    // placePending is not cleared here, so blockStep places the pointers again.
    if (placePending.load()) placePointers(p);
    if (s.pointer && !s.pointer->isValid()) placePointers(p);
    if (s.previous && !s.previous->isValid()) s.previous = nullptr;
    CSQEvent* cur = s.pointer;

    if (on) {
        s.heldKey = key;
        s.heldVelocity = velocity;
        bool sustained = m && m->keyboard.part[p].sustain;
        if (phonemeAudition) {
            float t = position * kTicksPerUnit;
            auditionNote.start = t;
            auditionEnd.start = t + kAuditionTicks;
            auditionNote.pitch = kAuditionPitch;
            // The audition phoneme comes from the key: key 60 gives 72, keys up to 24 give 0, keys
            // from 62 give 76.
            auditionNote.phonemes[0] = uint8_t(std::clamp(2 * key - 48, 0, 76));
            auditionNote.phonemes[1] = kNoPhonemeId;
            auditionNote.timingValid = true;
            auditionNote.fractions[0] = 1;
            renderNote(p, auditionNote, true);
            if (m) m->noteOn(p, kAuditionPitch, velocity, true);
        } else if (repeat && sustained && cur) {
            CSQEvent* note = cur->isEnd() ? cur->partner : cur;
            if (!s.holding && note && note->isValid()) renderNote(p, *note, false);
            if (m) m->noteOn(p, key, velocity, true);
        } else {
            bool restarted = false;
            // Otherwise the next note is taken; a wrap clears previous, and a key still held makes
            // the step legato.
            CSQEvent* n = nextStartAfter(p, cur, restarted);
            if (!n) {
                list.endRead();
                return;
            }
            if (restarted) s.previous = nullptr;
            s.pointer = n;
            renderNote(p, *n, s.holding);
            if (m) m->noteOn(p, key, velocity, false);
        }
        s.holding = true;
    } else if (key == s.heldKey && s.holding && cur) {
        if (m) m->noteOff(p, s.heldKey);
        // If another key is still held, chosen by the part's key priority, the next note follows
        // legato and that key becomes the held one.
        int other = m ? m->keyboard.findHeld(p, m->keyPriority(p) == CMIDI::kPriorityLow) : -1;
        if (other >= 0) {
            bool restarted = false;
            CSQEvent* n = nextStartAfter(p, cur, restarted);
            if (n) {
                if (restarted) s.previous = nullptr;
                s.pointer = n;
                renderNote(p, *n, true);
            }
            s.heldKey = other;
        } else {
            s.holding = false;
        }
    }
    // Any release with no key left held ends the hold.
    if (!on && m && !m->keyboard.anyHeld(p)) s.holding = false;
    list.endRead();
}

// ---- stored form ----

void CSequencer::write(CUFile& f) const {
    // Settings come first in a fixed layout that storedSize mirrors, with zeros in the reserved
    // places.
    f.writeInt(globalData().sampleRate);
    f.writeFloat(tempo);
    f.writeFloat(swing);
    for (int i = 0; i < 6; ++i) f.writeFloat(0);
    f.writeByte(loopEnabled);
    f.writeByte(hostSync);
    f.writeByte(repeat);
    f.writeByte(0);
    for (int v : {loopStart, loopEnd, timeSigNumerator, timeSigDenominator, quantizeGrid, quantizeValue}) f.writeInt(v);
    for (int i = 0; i < 4; ++i) f.writeInt(0);
    for (const CSQEventList& l : lists) l.write(f);
}

uint32_t CSequencer::storedSize() const {
    // 80 bytes of settings: rate, tempo and swing, six reserved floats, four flag bytes, six ints
    // and four reserved ints.
    uint32_t size = 4 + 4 + 4 + 24 + 4 + 24 + 16;
    for (const CSQEventList& l : lists) size += l.storedSize();
    return size;
}

bool CSequencer::read(CUFile& f) {
    // Playback pauses while the lists are replaced; the audio thread finds
    // its pointers again afterwards.
    bool wasPlaying = playing;
    playing = false;
    bool ok = readStored(f);
    // The undo history learns the new score only after a complete read.
    if (ok) undoHistory.loaded(lists, kParts);
    listsReplaced.store(true);
    reposition = true;
    recomputeBlockUnits();
    // Playback resumes whether or not the read succeeded.
    playing = wasPlaying;
    return ok;
}

bool CSequencer::undo() {
    bool wasPlaying = playing;
    playing = false;
    bool restored = undoHistory.undo(lists, kParts);
    if (restored) {
        // Only replaced lists send the audio thread looking for its notes
        // again; a refused undo leaves playback where it was.
        listsReplaced.store(true);
        reposition = true;
    }
    playing = wasPlaying;
    return restored;
}

bool CSequencer::readStored(CUFile& f) {
    // The stored rate is the one the song was saved at; the host's rate stays.
    f.readInt();
    float t = f.readFloat();
    float swingRead = f.readFloat();
    for (int i = 0; i < 6; ++i) f.readFloat();
    uint8_t flags[4];
    for (uint8_t& b : flags) b = f.readByte();
    int v[6];
    for (int& x : v) x = f.readInt();
    for (int i = 0; i < 4; ++i) f.readInt();
    // Any failed read of the settings returns before one of them is applied.
    if (f.readFailed() || f.status() != CUFile::kStatusReady) return false;

    // Invalid tempos are refused and the rest clamped, as in setTempo.
    setTempo(t);  // every tempo the sequencer follows; recomputed by read()
    if (std::isfinite(swingRead)) swing = std::clamp(swingRead, 0.0f, 99.0f);
    loopEnabled = flags[0] != 0;
    hostSync = flags[1] != 0;
    repeat = flags[2] != 0;
    // The loop ends are taken only as a valid pair.
    if (v[0] >= 0 && v[1] > v[0]) loopStart = v[0], loopEnd = v[1];
    if (v[2] >= 1 && v[2] <= 32) timeSigNumerator = v[2];
    if (v[3] == 1 || v[3] == 2 || v[3] == 4 || v[3] == 8 || v[3] == 16 || v[3] == 32) timeSigDenominator = v[3];
    // Grid and index are checked separately, so a stored pair may disagree.
    if (v[4] > 0 && v[4] <= 92160) quantizeGrid = v[4];
    if (v[5] >= 0 && v[5] <= 17) quantizeValue = v[5];
    // Lists are read in order; a failed list stops the rest and keeps the ones before it.
    for (CSQEventList& l : lists)
        if (!l.read(f)) return false;
    return true;
}
