/*
 * Handles the instrument's MIDI input for its eight parts. Host messages sit in the queue by
 * engine block, and step drains them in two passes: a display pass for activity lights and early
 * slot release, then a main pass that updates key states and calls dispatch. dispatch sends
 * channel messages to every part listening on that channel: notes go to the sequencer's live hook
 * or to noteOn and noteOff, and the other messages go to the part's voice or parameters. System
 * messages drive the clock that measures the tempo. noteOn picks a voice slot by legato, then a
 * free slot, then stealing.
 */
#include "score/midi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "files/debug.h"
#include "files/global_data.h"
#include "files/o_system.h"
#include "params/pi_base.h"
#include "params/program_bank.h"
#include "platform/paths.h"
#include "score/plugin_requests.h"
#include "score/sequencer.h"
#include "support/numeric.h"

namespace {

// A tuning file longer than this is cut to this many bytes when read.
constexpr int kMaxTuningFile = 64 * 1024;
// Keeps a pitch bend or mod wheel at its lowest position just above zero.
constexpr float kTiny = 0.0000001f;

}  // namespace

CMIDI::CMIDI(CEngine* e, CPIBase* parameterInterface, CProgramBank* bank, CPluginRequests* p)
    : engine(e), parameters(parameterInterface), programs(bank), plugin(p) {
    // Every part starts in equal temperament, and only files read below change that.
    for (int q = 0; q < kParts; ++q) CTuning::equalTemperament(tuning[q]);
    readTuningFiles();
    // The user's assignments; the installation folder's copy is the
    // starting point of a user who has none yet.
    if (!CMIDIAssign::load(assignmentFile().c_str())) {
        COSystem os;
        CMIDIAssign::load(os.path(kAssignmentFile));
    }
}

CMIDI::~CMIDI() {
    // Beside the settings: a system-wide installation folder is read-only
    // for its users and must hold only what was installed.
    const std::string path = assignmentFile();
    // The assignments are saved only when the folders leading to the file exist or could be made.
    if (platform::makeParentFolders(path)) CMIDIAssign::save(path.c_str());
}

std::string CMIDI::assignmentFile() { return platform::userFolder() + kAssignmentFile; }

// ---- tunings ----

bool CMIDI::applyTuning(int p, const char* data, size_t size, const char* name) {
    if (p < 0 || p >= kParts) return false;
    CTuning::Result r = CTuning::read(data, size, tuning[p]);
    if (r != CTuning::kOk) {
        CDebug::format("Tuning %s ignored: %s; part %d stays in equal temperament", name ? name : "?",
                       CTuning::resultText(r), p + 1);
        return false;
    }
    // Only ever set here, never cleared, so one accepted file of either kind leaves the part
    // marked as tuned.
    tuned[p] = true;
    return true;
}

void CMIDI::readTuningFiles() {
    // Static, so the 64 KiB buffer is not on the stack; every call shares it.
    static char text[kMaxTuningFile];
    for (int p = 0; p < kParts; ++p) {
        const char* kinds[2] = {"scl", "tun"};
        // The .scl file is read before the .tun file, so when both are accepted the .tun pitches
        // are the ones that stay.
        for (const char* kind : kinds) {
            char name[64];
            std::snprintf(name, sizeof name, "Tuning/part%d.%s", p + 1, kind);
            COSystem os;
            std::FILE* f = std::fopen(os.path(name), "r");
            if (!f) continue;
            // The text has no terminator; its length n goes along with it.
            size_t n = std::fread(text, 1, sizeof text, f);
            std::fclose(f);
            applyTuning(p, text, n, name);
        }
    }
}

// ---- part settings ----

int CMIDI::channelOf(int p) const {
    if (!programs) return p;
    float v = programs->mixer[std::clamp(p, 0, kParts - 1)][kMixerChannel];
    // Without programs, part p listens on channel p. Otherwise the channel is the mixer value
    // rounded by numeric::rounded with bounds 0 and 15.
    return numeric::rounded(v, 0, 15, 0);
}

bool CMIDI::admitsKey(int p, int key) const {
    if (!programs) return true;
    const float* m = programs->mixer[std::clamp(p, 0, kParts - 1)];
    int lo = numeric::rounded(m[kMixerSplitLow], -1, 128, 0);
    int hi = numeric::rounded(m[kMixerSplitHigh], -1, 128, 0);
    // With both bounds at 0, or the bounds inverted, there is no split. Otherwise the range is
    // inclusive: with lo 36 and hi 60, key 60 plays and key 61 does not. With lo 60 and hi 36,
    // every key plays.
    return (lo == 0 && hi == 0) || hi < lo || (lo <= key && key <= hi);
}

bool CMIDI::isSilenced(int p) const { return engine ? engine->isSilenced(p) : false; }

int CMIDI::keyPriority(int p) const {
    if (!programs) return kPriorityLast;
    float v = programs->valuesOfPart(std::clamp(p, 0, kParts - 1))[kVoicePriority];
    int k = numeric::rounded(v, -1, 3, 0);
    // Any priority value other than low or high means last-note priority.
    return k == kPriorityLow || k == kPriorityHigh ? k : kPriorityLast;
}

bool CMIDI::isMonophonic(int p) const {
    if (!engine) return true;
    int n = 0;
    for (int s = 0; s < engine->voiceCount; ++s)
        if (engine->slot[s].part == p) ++n;
    // The part counts as monophonic when it owns at most one of the engine's slots, including when
    // it owns none.
    return n <= 1;
}

float CMIDI::keyPitch(int p, int key) const {
    key = std::clamp(key, 0, CTuning::kKeys - 1);
    // An out-of-range part gets key - 69 over 192, so key 81 gives 0.0625.
    if (p < 0 || p >= kParts) return float(key - 69) / 192;
    return tuning[p][key];
}

CSequencer* CMIDI::sequencer() const { return liveHook; }

// Clamping keeps every slot loop inside the slot array, and with no engine there are no slots.
int CMIDI::slotCount() const { return engine ? std::clamp(engine->voiceCount, 0, kVoiceSlots) : 0; }

// ---- queue ----

bool CMIDI::enqueue(uint32_t block, int message, int extra, int flag, int legato) {
    return queue.enqueue(block, message, extra, flag, legato);
}

void CMIDI::freeSlotEarly(int channel, int key) {
    if (!engine) return;
    int n = slotCount();
    for (int p = 0; p < kParts; ++p) {
        // Monophonic parts are skipped because noteOn hands their one slot over itself.
        if (channelOf(p) != channel || isMonophonic(p) || n == 0) continue;
        bool playsKey = false, allBusy = true;
        for (int s = 0; s < n; ++s) {
            const CXVoiceSlot& v = engine->slot[s];
            if (v.part != p) continue;
            if (v.gate && v.note == key) playsKey = true;
            if (!v.gate) allBusy = false;
        }
        // Nothing is released while the key already sounds or the part has a slot without a gate.
        if (playsKey || !allBusy) continue;
        for (int i = 1; i <= n; ++i) {
            // The search starts one past lastSlot[p] and wraps, so the slot used last is the last
            // candidate: with n 8 and lastSlot 5 it tries 6, 7, 0 and on up to 5.
            int s = (lastSlot[p] + i) % n;
            if (engine->slot[s].part == p) {
                releaseSlot(s);
                break;
            }
        }
    }
}

void CMIDI::step(uint32_t b) {
    if (queue.empty()) return;
    // Display pass: activity lights, and a voice freed ahead of the note.
    while (const CMIDIQueueEntry* e = queue.nextDisplayDue(b)) {
        // Packing puts the status in bits 0..7, data1 in bits 8..14 and data2 in bits 16..22. So
        // 0x403C90 is a note on for channel 0, key 60, velocity 64.
        int status = e->message & 0xF0, ch = e->message & 0x0F;
        int d1 = (e->message >> 8) & 0x7F, d2 = (e->message >> 16) & 0x7F;
        // System messages are at 0xF0 and above; their low nibble is not a channel, so the test
        // keeps them out.
        if ((e->message & 0xFF) < 0xF0 && (status == 0x80 || status == 0x90)) {
            activity[ch] = true;
            activityCountdown = kActivityReads;
            // A note on with velocity 0 counts as a note off and frees nothing.
            if (status == 0x90 && d2 > 0) freeSlotEarly(ch, d1);
        }
        queue.consumeDisplay();
    }
    // Main pass: key states first, then the message.
    while (const CMIDIQueueEntry* e = queue.nextDue(b)) {
        // The values are copied before consume(), and only the copies are used after it.
        int message = e->message, ms = e->milliseconds;
        queue.consume();
        int status = message & 0xF0, ch = message & 0x0F;
        int d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
        if ((message & 0xFF) < 0xF0 && (status == 0x80 || status == 0x90)) {
            // Key states change before dispatch so that a monophonic part's noteOff, which looks
            // for another held key, sees the state after this message.
            for (int p = 0; p < kParts; ++p) {
                if (channelOf(p) != ch || !admitsKey(p, d1)) continue;
                if (status == 0x90 && d2 > 0) keyboard.press(p, d1, d2);
                else keyboard.release(p, d1);
            }
        }
        dispatch(message, ms);
    }
}

// ---- dispatch ----

void CMIDI::dispatch(int message, int milliseconds) {
    int s = message & 0xFF;
    if (s >= 0xF0) {
        handleClock(s, milliseconds);
        return;
    }
    int status = s & 0xF0, ch = s & 0x0F;
    int d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
    bool isNote = status == 0x80 || status == 0x90;
    bool on = status == 0x90 && d2 > 0;
    for (int p = 0; p < kParts; ++p) {
        if (channelOf(p) != ch) continue;
        // Silenced parts still take note offs, so keys they already hold can be released.
        if (on && isSilenced(p)) continue;
        if (isNote) {
            if (!admitsKey(p, d1)) continue;
            // When a live hook takes the note, it gets both the on and the off, and the part does
            // not play the key itself.
            CSequencer* seq = keysToSequencer ? sequencer() : nullptr;
            if (seq) {
                seq->liveNote(p, on, d1, d2);
            } else if (on) {
                noteOn(p, d1, d2, false);
            } else {
                noteOff(p, d1);
            }
            continue;
        }
        switch (status) {
            case 0xA0:  // polyphonic aftertouch
                // The part has one pressure value, which is set when any gated slot of the part
                // plays that key.
                if (engine)
                    for (int i = 0; i < slotCount(); ++i)
                        if (engine->slot[i].part == p && engine->slot[i].gate && engine->slot[i].note == d1)
                            engine->part[p].pressure = float(d2) / 127;
                break;
            case 0xD0:  // channel aftertouch
                if (engine) engine->part[p].pressure = float(d1) / 127;
                break;
            case 0xE0: {
                // d2 is the high seven bits and d1 the low seven bits, so the centre (d2 64, d1 0)
                // gives 0.5 plus kTiny.
                float x = float(d2) / 128 + float(d1) / 16384 + kTiny;
                pitchBend[p] = x;
                if (parameters) parameters->setVoiceValue(p, kVoicePitchbend, x, false);
                break;
            }
            case 0xB0:
                controlChange(p, d1, d2);
                break;
            case 0xC0:
                // Program numbers at or above kPrograms are ignored.
                if (d1 < kPrograms && plugin) plugin->assignProgram(p, d1);
                break;
            default:
                break;
        }
    }
}

void CMIDI::controlChange(int p, int n, int v) {
    if (n == 32) {
        bank = v;
    } else if (n >= 122) {
        if (n == 123) allNotesOff();
        return;
    } else if (n == 1) {
        float x = float(v) / 127 + kTiny;
        modWheel[p] = x;
        if (parameters) parameters->setVoiceValue(p, kVoiceModWheel, x, false);
    } else if (n == 80) {
        if (CSequencer* seq = sequencer()) seq->rewind();
    } else if (n == 27) {
        // A value above 63 enables the part in the sequencer; 63 and below disables it.
        if (CSequencer* seq = sequencer()) seq->part[p].enabled = v > 63;
    } else if (n == 64) {
        keyboard.part[p].sustain = v >= 64;
    }
    // Every controller below 122 also reaches the user's assignments, including those handled
    // above.
    assignment.apply(p, n, v, parameters);
}

// ---- notes ----

void CMIDI::startNote(int s, int p, int key, int velocity, bool legato) {
    // Slots that are out of range or have no part are refused, and so are notes of silenced parts.
    if (!engine || isSilenced(p) || s < 0 || s >= slotCount() || engine->slot[s].part < 0) return;
    engine->noteStart(s, key, velocity, keyPitch(p, key), legato);
}

void CMIDI::releaseSlot(int s) {
    // Only the gate is cleared; the sound's release is left to the engine.
    if (engine && s >= 0 && s < kVoiceSlots) engine->slot[s].gate = 0;
}

void CMIDI::noteOn(int p, int key, int velocity, bool legato) {
    if (!engine || p < 0 || p >= kParts || key < 0 || key > 127) return;
    if (velocity <= 0) {
        noteOff(p, key);
        return;
    }
    int n = slotCount();
    if (n == 0) return;
    int t = rotating[p] + 1;
    // The search starts one past rotating[p] and wraps: with n 8 and rotating 7 it runs 0, 1 and
    // on up to 7.
    auto slotAt = [&](int i) { return ((t + i) % n + n) % n; };
    // A legato note retunes the first slot of the part that has sounded, without a new attack.
    if (legato) {
        for (int i = 0; i < n; ++i) {
            int s = slotAt(i);
            if (engine->slot[s].part == p && engine->slot[s].sounded) {
                startNote(s, p, key, velocity, true);
                lastSlot[p] = s;
                return;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        int s = slotAt(i);
        if (engine->slot[s].part == p && !engine->slot[s].gate) {
            startNote(s, p, key, velocity, false);
            lastSlot[p] = s;
            return;
        }
    }
    // Every slot of the part is busy: take the next one after the last used.
    for (int i = 1; i <= n; ++i) {
        int s = (lastSlot[p] + i) % n;
        if (engine->slot[s].part != p) continue;
        // Once every slot is busy, a monophonic part keeps its note by priority. With low priority
        // and 60 sounding, key 64 is dropped and key 55 glides in. With last-note priority every
        // new key takes over.
        if (isMonophonic(p)) {
            int current = engine->slot[s].note;
            int prio = keyPriority(p);
            if (prio == kPriorityLow && key >= current) return;
            if (prio == kPriorityHigh && key <= current) return;
            startNote(s, p, key, velocity, true);
        } else {
            startNote(s, p, key, velocity, false);
            // Moving rotating[p] to the stolen slot makes the next free-slot search start after
            // it.
            rotating[p] = s;
        }
        return;
    }
}

void CMIDI::noteOff(int p, int key) {
    if (!engine || p < 0 || p >= kParts) return;
    for (int s = 0; s < slotCount(); ++s) {
        CXVoiceSlot& v = engine->slot[s];
        if (v.part != p || !v.gate || v.note != key) continue;
        if (!isMonophonic(p)) {
            releaseSlot(s);
            continue;
        }
        // Releasing a monophonic part's key glides to another held key with that key's velocity,
        // searching for the lowest when the priority is low. The slot is released only when no
        // other key is held.
        int other = keyboard.findHeld(p, keyPriority(p) == kPriorityLow);
        if (other >= 0 && other != key) startNote(s, p, other, keyboard.velocityOf(p, other), true);
        else releaseSlot(s);
    }
}

void CMIDI::allNotesOff() {
    // Clears held keys for all parts and every slot of the array, not only the engine's
    // voiceCount.
    keyboard.clear(-1);
    for (int s = 0; s < kVoiceSlots; ++s) releaseSlot(s);
}

void CMIDI::resetPart(int p) {
    if (!engine) return;
    for (int s = 0; s < kVoiceSlots; ++s)
        if (p < 0 || engine->slot[s].part == p) releaseSlot(s);
    engine->resetPart(p);
}

void CMIDI::keyboardNoteOn(int key) {
    // Without programs the selected part is part 0. Keys play at velocity 127.
    int sel = programs ? std::clamp(programs->selectedPart, 0, kParts - 1) : 0;
    int ch = channelOf(sel);
    for (int p = 0; p < kParts; ++p) {
        if (channelOf(p) != ch || !admitsKey(p, key)) continue;
        keyboard.press(p, key, 127);
        noteOn(p, key, 127, false);
    }
}

void CMIDI::keyboardNoteOff(int key) {
    int sel = programs ? std::clamp(programs->selectedPart, 0, kParts - 1) : 0;
    int ch = channelOf(sel);
    for (int p = 0; p < kParts; ++p) {
        if (channelOf(p) != ch || !admitsKey(p, key)) continue;
        keyboard.release(p, key);
        noteOff(p, key);
    }
}

bool CMIDI::partIndicator(int p) {
    int ch = channelOf(p);
    bool on = activity[ch];
    // A single countdown serves all channels, and any part's call lowers it. Once it reaches 0,
    // each call clears the flag of its own channel, so a light lasts about kActivityReads reads
    // after the last note.
    if (activityCountdown > 0) --activityCountdown;
    else activity[ch] = false;
    return on;
}

// ---- clock ----

void CMIDI::setTickLength(float x) {
    // Written as a negation, the test also rejects NaN.
    if (!(x > 10 && x < 1000)) return;
    tickLength = x;
    // The increment is 2^32 / x, so x 100 gives about 42949673.
    tickIncrement = 16777216.0f * 256 / x;
    float rate = float(globalData().sampleRate);
    // tempoRatio is 120 / bpm, where bpm is rate * 60 / (x * 96). At 48000 Hz with x 250, bpm is
    // 120 and the ratio is 1.
    tempoRatio = 120 / (rate * 60 / (x * 96));
}

void CMIDI::handleClock(int status, int ms) {
    if (status == 0xF8) {
        if (!extSync) return;
        // MIDI clock runs at 24 per quarter and a tick is 1/96 of a quarter, so one clock is four
        // ticks, hence the division by 4000. At 120 BPM and 48000 Hz, clocks 20.83 ms apart give
        // 250 samples per tick. The first clock only records its time.
        if (clockSeen) clockSamples += double(ms - lastClockMs) * double(globalData().sampleRate) / 4000.0;
        else clockSeen = true;
        lastClockMs = ms;
        if (++clockCount % 16 == 0) {
            double average = clockSamples / 16;
            clockSamples = 0;
            // The tick length changes only when the average of 16 clocks moves more than 5 samples
            // and lies inside 10..1000.
            if (average > 0 && std::fabs(average - double(tickLength)) > 5) {
                float rate = float(globalData().sampleRate);
                float bpm = rate * 60 / (float(average) * 96);
                if (average > 10 && average < 1000) {
                    tickLength = float(average);
                    tempoRatio = 120 / bpm;
                    if (CSequencer* seq = sequencer()) seq->setTempo(bpm);
                }
            }
            // The increment is recomputed every 16 clocks whether or not the tick length changed.
            if (tickLength > 0) tickIncrement = 16777216.0f * 256 / tickLength;
        }
        return;
    }
    // Start, continue and stop act only when external transport and external sync are both on.
    if (!extTransport || !extSync) return;
    if (status == 0xFA) {
        // A start drops the partial average, so no interval is measured from before the start.
        clockCount = 0;
        clockSamples = 0;
        clockSeen = false;
        clockRunning = true;
    } else if (status == 0xFB) {
        clockRunning = true;
    } else if (status == 0xFC) {
        clockRunning = false;
        allNotesOff();
    }
}
