/*
 * Carries values between three forms: the normalized 0..1 values of hosts and editors, the raw
 * values kept in the program bank, and engine values. A voice value goes through setVoiceValue,
 * which scales and stores the raw value, and then through deliverVoice, which converts it by the
 * entry's curve or a special case, writes it to the part's target or current array and applies
 * side effects. Mixer and master values pass through setMixerRaw and setMasterRaw in the same way.
 * Every setter does nothing until init supplies a program bank; without an engine, values are only
 * stored.
 */
#include "params/pi_base.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "files/global_data.h"
#include "params/program_bank.h"
#include "params/value_lists.h"

namespace {

// This small offset is added to many engine values below; for example, pan raw 127 gives 1 - 1 +
// kTiny rather than exactly 0.
constexpr float kTiny = 0.0000001f;

// A part outside 0..kParts-1, such as -1, falls back to part 0 rather than to the nearest part.
int clampPart(int p) { return (p < 0 || p >= CPIBase::kParts) ? 0 : p; }

// Only these set numbers count as user sets, and only they are saved by phoneme set command 99.
bool isUserSet(int set) { return (set >= 1 && set <= 16) || (set >= 40 && set <= 55); }

}  // namespace

void CPIBase::init(CEngine* e, CProgramBank* p) {
    engine = e;
    programs = p;
}

const ParamDescriptor& CPIBase::voiceDescriptor(int entry) const {
    // Any int is folded into the table. Entry -1 gives ((-1 % 1024) + 1024) % 1024 = 1023, then
    // 1023 % 512 = 511, and entry 600 gives 88.
    return voiceDescriptors()[((entry % 1024) + 1024) % 1024 % kVoiceEntries];
}

const ParamDescriptor& CPIBase::descriptor(int group, int entry) const {
    // An unknown group, or an entry out of range, gets this default descriptor: maximum 1, name
    // "n/a".
    static const ParamDescriptor undefined;
    switch (group) {
    case kGroupVoice: return voiceDescriptor(entry);
    case kGroupMixer: return (entry >= 0 && entry < kMixerEntries) ? mixerDescriptors()[entry] : undefined;
    case kGroupMaster: return (entry >= 0 && entry < kMasterEntries) ? masterDescriptors()[entry] : undefined;
    case kGroupSystem: return (entry >= 0 && entry < kSystemEntries) ? systemDescriptors()[entry] : undefined;
    default: return undefined;
    }
}

void CPIBase::notify(int part, int group, int entry) {
    if (listener) listener->valueChanged(part, group, entry);
}

// The entry is not range-checked here; every caller checks it first.
float* CPIBase::stored(int part, int entry) const { return &programs->valuesOfPart(clampPart(part))[entry]; }

// ---- voice ----

void CPIBase::setVoiceValue(int part, int entry, float x, bool immediate) {
    if (!programs || entry < 0 || entry >= kVoiceEntries || !std::isfinite(x)) return;
    part = clampPart(part);
    x = std::clamp(x, 0.0f, 1.0f);  // normalized by contract; anything else would overflow conversions
    const ParamDescriptor& d = voiceDescriptors()[entry];
    float previous = *stored(part, entry);
    // The value getVoiceValue answers keeps the stored raw value exactly: a
    // host that gives back what it read must not move it by rounding.
    float q = x == previous / d.maximum ? previous : x * d.maximum;
    // The phoneme set entry is exempt from the clamp, so any command number reaches
    // phonemeSetCommand as given.
    if (entry != kVoicePhonemeSet && d.listMaximum > 0 && q > d.listMaximum) q = d.listMaximum;
    *stored(part, entry) = q;
    if (entry == kVoicePhonemeSet) {
        // The command number is rounded to the nearest integer, with halves rounding down: 99.6
        // gives 100, and 99.5 gives 99.
        phonemeSetCommand(part, int(q + 0.4999f), previous);
        return;
    }
    deliverVoice(part, entry, q, immediate);
}

// Gives the raw value to keep for an entry. A non-finite value falls back to the program default,
// and the clamp uses the list's top when that is below maximum. For example, maximum 127, list top
// 6 and raw 9.3 keep 6, passed through storedForm.
float CPIBase::keptVoiceValue(int entry, float raw) {
    if (entry < 0 || entry >= kVoiceEntries) return 0;
    const ParamDescriptor& d = voiceDescriptors()[entry];
    // The phoneme set command acted when it was given; what is stored rests.
    if (entry == kVoicePhonemeSet) return kPhonemeSetResting;
    if (!std::isfinite(raw)) return d.programDefault;
    float top = (d.listMaximum > 0 && d.listMaximum < d.maximum) ? d.listMaximum : d.maximum;
    return storedForm(entry, std::clamp(raw, 0.0f, top));
}

float CPIBase::getVoiceValue(int part, int entry) const {
    if (!programs || entry < 0 || entry >= kVoiceEntries) return 0;
    // Dividing by maximum undoes the scaling of setVoiceValue, which is what lets the exact match
    // there keep the raw value.
    return *stored(part, entry) / voiceDescriptors()[entry].maximum;
}

void CPIBase::resendProgram(int part, bool immediate) {
    if (!programs) return;
    part = clampPart(part);
    // The stored raw values themselves: a way through normalized values
    // would move them by rounding. The phoneme set entry is a command, not a value, and
    // is not given again.
    for (int e = 0; e < kVoiceEntries; ++e)
        if (e != kVoicePhonemeSet) deliverVoice(part, e, *stored(part, e), immediate);
}

// Entries in the first group are rounded to the nearest integer, with halves rounding down (2.5 +
// 0.4999 truncates to 2). A voice count outside 1..32, or a choir count outside 1..16, becomes 1;
// every other entry is kept as given.
float CPIBase::storedForm(int e, float q) {
    int r = int(q + 0.4999f);
    switch (e) {
    case kVoiceLevelSource: case kVoiceBrightnessSource: case kVoiceSemitone: case kVoiceDetune: case kVoiceLfoWave:
    case kVoiceLegato: case kVoiceLanguage: case kVoiceGlideMode: case kVoicePriority: case kVoiceChorusType:
    case kVoiceDelayType: case kVoiceDelaySync: case kVoiceDistortionType: case kVoiceChorusSync:
    case kVoiceDistortionOn: case kVoiceDelayOn: case kVoiceChorusOn: case kVoiceLevel: case kVoiceVoiceModel:
    case kVoiceLfoAmount: case kVoiceSecondSemitone:
        return float(r);
    case kVoiceVoices: return float((r < 1 || r >= 33) ? 1 : r);
    case kVoiceChoir: return float((r < 1 || r >= 17) ? 1 : r);
    default: return q;
    }
}

void CPIBase::deliverVoice(int p, int e, float q, bool immediate) {
    // The rounded stored form is written before the engine check, so the bank holds the same value
    // with or without an engine.
    float* raw = stored(p, e);
    *raw = storedForm(e, q);
    int r = int(q + 0.4999f);
    float n = q / 127 + kTiny;
    if (!engine) return;
    CXPart& part = engine->part[p];
    float* target = part.target;
    float* current = part.current;
    const int rate = globalData().sampleRate;
    const VoiceEntryRow& row = voiceEntryRow(e);

    // The engine value: the entry's curve, or a conversion of its own.
    float v = voiceCurveValue(row, q);
    // Only kSpecial entries take a case here; any other entry switches on -1, matches nothing and
    // keeps its curve value.
    switch (row.curve == VoiceCurve::kSpecial ? e : -1) {
    // q * q / 16129 is (q/127) squared, and 24/192 scales it to at most 0.125 at q = 127.
    case kVoiceVibratoDepth: v = ((q * q / 16129) + kTiny) * 24 / 192; break;
    // q = 64 gives about 0, q = 127 gives 63/126 doubled to 1, and q = 0 gives -0.508, clamped to
    // -0.5 and so -1.
    case kVoicePitchbend: v = 2 * std::clamp((q - 64) / 126 + kTiny, -0.5f, 0.5f); break;
    case kVoiceGlide: {
        // The time in seconds is 10^(q/25)/1000, so q = 50 gives 0.1 s. v is the per-block step
        // that leaves 20% of the distance after that many blocks. When r is 0, blocks is tiny, 0.2
        // raised to a huge power is 0 and v is 1, which makes the glide instant; glideLength still
        // uses at least 1 ms.
        float t = r > 0 ? std::pow(10.0f, q / 25) / 1000 : kTiny;
        float blocks = t * 1000 / globalData().blockMilliseconds;
        v = 1 - std::pow(0.2f, 1 / blocks);
        part.glideLength = std::max(t, 0.001f) * kGlideLengthPerSecond;
        break;
    }
    case kVoiceFine: {
        // A quadratic curve, symmetric around 50: q = 100 gives 2500/50 = 50, so v is about
        // 0.0026, and q = 0 gives -50.
        float d = (q - 50) * (q - 50) / 50;
        if (q < 50) d = -d;
        v = d * 0.0000520833f + kTiny;
        break;
    }
    // For example, r = 10 gives 22 partials.
    case kVoicePartials: v = float(r == 126 ? 256 : r == 127 ? 0 : 2 * r + 2); break;
    case kVoiceLfoWave:
        if (r < 0 || r >= 7) return;  // an unknown wave leaves the one playing
        v = float(r);
        break;
    case kVoiceChorusRate:
        // With sync on, the rate comes from a note length picked from 24 steps of q; with sync
        // off, it is linear in q.
        if (*stored(p, kVoiceChorusSync) >= 0.5f)
            v = 1.0f / float(noteLength(q / 127 * 23).units);
        else
            v = n * 0.8f;
        break;
    // Scaling by rate/44100 keeps the delay time the same at other rates: at 88200 Hz and q = 127,
    // v is about 2.00002.
    case kVoiceChorusDelay: v = float(rate) / 44100 * n * n + 0.00002f; break;
    case kVoiceChorusFeedback: v = (q - 64) * 0.99f / 64 + kTiny; break;
    case kVoiceDelay1: case kVoiceDelay2:
        if (*stored(p, kVoiceDelaySync) == 0) {
            float g = q / 127 * 0.99f + kTiny;
            // The unsynced delay follows a squared curve, capped at 0.99.
            v = std::min(float(rate) / 44100 * g * g, 0.99f);
        } else {
            v = float(noteLength(n * 10).units);
        }
        break;
    case kVoiceDelayFeedback: v = q / 127 * 0.99f + kTiny; break;
    // The choir count goes to the engine in its stored form, 1..16.
    case kVoiceChoir: v = *raw; break;
    default: break;
    }

    // kTargetImmediate moves current only when immediate is true, so the part otherwise reaches
    // target on its own; kElsewhere writes neither array.
    switch (row.delivery) {
    case VoiceDelivery::kCurrent: current[e] = v; break;
    case VoiceDelivery::kTarget: target[e] = v; break;
    case VoiceDelivery::kTargetImmediate:
        target[e] = v;
        if (immediate) current[e] = v;
        break;
    case VoiceDelivery::kBoth: target[e] = current[e] = v; break;
    case VoiceDelivery::kElsewhere: break;
    }

    // What else a value changes.
    switch (e) {
    case kVoiceMetallic: part.spectrum.applyMetallic(n); break;
    case kVoiceDelaySync:
        // The delay times convert differently with sync on or off, so both are converted again and
        // the listener is told they moved.
        for (int k : {kVoiceDelay1, kVoiceDelay2}) {
            deliverVoice(p, k, *stored(p, k), true);
            notify(p, kGroupVoice, k);
        }
        break;
    case kVoiceChorusSync:
        deliverVoice(p, kVoiceChorusRate, *stored(p, kVoiceChorusRate), true);
        notify(p, kGroupVoice, kVoiceChorusRate);
        break;
    case kVoiceReson:
        // With n running from about 0 to 1, the harmonic exponent spans 0.5..2.5 and the noise
        // exponent 0.5..4.5.
        part.harmonicPower.setExponent(2 * n + 0.5f);
        part.noisePower.setExponent(4 * n + 0.5f);
        break;
    case kVoiceVoices: {
        int count = int(*raw);
        // The engine reallocates only when the count actually changes, so resending an unchanged
        // program does not reallocate.
        if (count != part.voiceCount) {
            part.voiceCount = count;
            engine->allocate();
        }
        break;
    }
    case kVoiceReverbSend: part.reverbSendTarget = v; break;
    case kVoiceEqLow: case kVoiceEqLowFrequency: part.eqUpdate[kEQLow] = 1; break;
    case kVoiceEqHigh: case kVoiceEqHighFrequency: part.eqUpdate[kEQHigh] = 1; break;
    case kVoiceEqMid: case kVoiceEqMidFrequency: case kVoiceEqMidQ: part.eqUpdate[kEQMid] = 1; break;
    case kVoiceVoiceModel:
        if (listener) listener->requestRefresh();
        break;
    default:
        if (e >= kVoiceBandLevels && e < kVoiceBandLevels + kVoiceBandLevelEntries)
            part.bandLevel[e - kVoiceBandLevels] = std::pow(1000.0f, q - 1);
        break;
    }
}

// The entry rests at 111 once a command acted, so that what a host stores
// and gives back never runs a command again; a command that failed or is
// unknown leaves the previous value.
void CPIBase::phonemeSetCommand(int p, int r, float previous) {
    // A number below 99 loads that set: on success the entry rests and the engine learns the set
    // number, while a negative number or a failed load restores the previous value. Command 99
    // saves only user sets but rests either way. Command 100 copies to the clipboard, and 101
    // pastes from it while keeping the set number, then passes the pasted language through
    // setVoiceValue so the engine follows it.
    float* raw = stored(p, kVoicePhonemeSet);
    CPhoneme& model = phonemes[p];
    auto rest = [&] { *raw = kPhonemeSetResting; };
    auto restore = [&] { *raw = previous; };
    if (r < 99) {
        if (r >= 0 && model.loadSet(r)) {
            rest();
            if (engine) engine->part[p].current[kVoicePhonemeSet] = float(r);
            if (listener) listener->requestRefresh();
        } else {
            restore();
        }
        return;
    }
    switch (r) {
    case 99:
        if (isUserSet(model.setNumber)) model.saveSet(model.setNumber);
        rest();
        break;
    case 100:
        clipboard.copyFrom(model);
        clipboardValid = true;
        rest();
        break;
    case 101:
        if (clipboardValid) {
            int keep = model.setNumber;
            model.copyFrom(clipboard);
            model.setNumber = keep;
            if (listener) listener->requestRefresh();
            setVoiceValue(p, kVoiceLanguage, float(model.language) / 127, true);
            rest();
        } else {
            restore();
        }
        break;
    case 111: rest(); break;
    default: restore(); break;
    }
}

// ---- mixer and master ----

void CPIBase::setMixerValue(int p, int e, float x) {
    if (!programs || e < 0 || e >= kMixerEntries || !std::isfinite(x)) return;
    // The value is scaled by the entry's descriptor maximum; for example, level x = 0.5 gives raw
    // 63.5.
    setMixerRaw(p, e, std::clamp(x, 0.0f, 1.0f) * mixerDescriptors()[e].maximum);
}

void CPIBase::setMixerRaw(int p, int e, float raw) {
    if (!programs || e < 0 || e >= kMixerEntries || !std::isfinite(raw)) return;
    p = clampPart(p);
    raw = std::clamp(raw, 0.0f, 127.0f);
    float* strip = programs->mixer[p];
    // The + 0.1 truncates rather than rounds, so 63.5 gives r = 63.
    int r = int(raw + 0.1f);
    float a = raw / 127;
    CXPart* part = engine ? &engine->part[p] : nullptr;
    switch (e) {
    case kMixerReverb:
        // The reverb send is the program's, shared by every part playing
        // the program.
        *stored(p, kVoiceReverbSend) = raw;
        deliverVoice(p, kVoiceReverbSend, raw, false);
        return;
    case kMixerVoices: {
        // The voice count is the program's.
        int v = (r < 1 || r > 16) ? 1 : r;
        *stored(p, kVoiceVoices) = float(v);
        deliverVoice(p, kVoiceVoices, float(v), false);
        return;
    }
    case kMixerProgram: return;  // the program a part plays changes by program changes only
    default: break;
    }
    // The strip keeps the unrounded raw value, except for the split entries, which are rewritten
    // below as integers.
    strip[e] = raw;
    switch (e) {
    case kMixerChorus:
        if (part) part->chorusSend = a + kTiny;
        break;
    case kMixerLevel:
        if (part)
            part->levelTarget =
                r == 0 ? kTiny : 4 * std::pow(10.0f, (-64 + 76 * std::sqrt(std::max(a, 0.0f))) / 20) + kTiny;
        break;
    case kMixerPan:
        // The pan runs in reverse: raw 0 gives 1 and raw 127 gives kTiny.
        if (part) part->panTarget = 1 - a + kTiny;
        break;
    case kMixerSplitLow:
        // Setting low 60 with high still 0 makes high 108, and low 110 with high 108 raises high
        // to 110; raw 0 clears both. The listener hears of the other split entry because it may
        // have moved.
        if (r > 0) {
            strip[kMixerSplitLow] = float(r);
            if (strip[kMixerSplitHigh] == 0) strip[kMixerSplitHigh] = 108;
            if (strip[kMixerSplitHigh] < float(r)) strip[kMixerSplitHigh] = float(r);
        } else {
            strip[kMixerSplitLow] = strip[kMixerSplitHigh] = 0;
        }
        notify(p, kGroupMixer, kMixerSplitHigh);
        break;
    case kMixerSplitHigh:
        if (r > 0) {
            strip[kMixerSplitHigh] = float(r);
            // Mirrors the low split: an unset low becomes 12, and a low above the new high is
            // lowered to it.
            if (strip[kMixerSplitLow] == 0) strip[kMixerSplitLow] = 12;
            if (float(r) < strip[kMixerSplitLow]) strip[kMixerSplitLow] = float(r);
        } else {
            strip[kMixerSplitLow] = strip[kMixerSplitHigh] = 0;
        }
        notify(p, kGroupMixer, kMixerSplitLow);
        break;
    case kMixerMute:
        if (part) part->mute = r;
        break;
    case kMixerSolo:
        if (part) part->solo = r;
        break;
    case kMixerOutput:
        if (part) part->outputBus = std::clamp(r, 0, 7);
        break;
    default: break;  // the channel is read where it is used
    }
}

float CPIBase::getMixerValue(int p, int e) const {
    if (!programs || e < 0 || e >= kMixerEntries) return 0;
    // Reading back goes through mixerValue rather than the strip, so the reverb and voice entries
    // come back from wherever the bank answers them.
    return programs->mixerValue(clampPart(p), e) / mixerDescriptors()[e].maximum;
}

void CPIBase::setMasterValue(int e, float x) {
    if (!programs || e < 0 || e >= kMasterEntries || !std::isfinite(x)) return;
    // Every master entry scales by 127, whatever its descriptor maximum.
    setMasterRaw(e, std::clamp(x, 0.0f, 1.0f) * 127);
}

void CPIBase::setMasterRaw(int e, float value) {
    if (!programs || e < 0 || e >= kMasterEntries || !std::isfinite(value)) return;
    // The raw value is truncated to an integer after + 0.1, so 63.5 becomes 63.
    float raw = float(int(std::clamp(value, 0.0f, 127.0f) + 0.1f));
    programs->master[e] = raw;
    if (!engine) return;
    float a = raw / 127, d = a + kTiny;
    CXReverbSettings& rv = engine->reverb;
    switch (e) {
    case kMasterLevel:
        engine->globalGainTarget =
            raw == 0 ? kTiny : 20 * std::pow(10.0f, (-64 + 76 * std::sqrt(std::max(a, 0.0f))) / 20) + kTiny;
        break;
    case kMasterPan: engine->masterPanTarget = 1 - a + kTiny; break;
    case kMasterReverb: engine->masterReverbTarget = d; break;
    case kMasterPreset: rv.preset = int(raw); break;
    // Raw 0..127 maps predelay to 1..4411. This entry and the ones below that shape the reverb ask
    // for a rebuild; preset, on, level, pan and send do not.
    case kMasterPredelay: rv.predelay = int(a * 4410 + 1); engine->requestReverbRebuild(); break;
    case kMasterTime:
        // Raw 0 gives 0.05, raw 100 gives 1024 * 0.05 = 51.2, and raw 127 stands for an
        // effectively endless time.
        rv.time = raw == 127 ? 999999.0f : std::pow(2.0f, raw / 10) * 0.05f;
        engine->requestReverbRebuild();
        break;
    case kMasterSize: rv.size = d * 99 + 1; engine->requestReverbRebuild(); break;
    case kMasterStructure: rv.structure = d; engine->requestReverbRebuild(); break;
    case kMasterFusion: rv.fusion = d; engine->requestReverbRebuild(); break;
    case kMasterDamping: rv.damping = d; engine->requestReverbRebuild(); break;
    case kMasterReverbOn: rv.on = int(raw); break;
    default: break;
    }
}

// Every master entry is 0..127 raw, the undefined ones too, so that a value
// read back and set again stays what it was.
float CPIBase::getMasterValue(int e) const {
    if (!programs || e < 0 || e >= kMasterEntries) return 0;
    return programs->master[e] / 127;
}

void CPIBase::resendMixerAndMaster() {
    for (int p = 0; p < kParts; ++p)
        for (int e = 0; e < kMixerEntries; ++e) setMixerRaw(p, e, programs->mixerValue(p, e));
    for (int e = 0; e < kMasterEntries; ++e) setMasterRaw(e, programs->master[e]);
    if (engine) engine->requestReverbRebuild();
}

void CPIBase::applyReverbPreset(int n) {
    const ReverbPreset& preset = reverbPreset(n);
    const int entries[6] = {kMasterPredelay, kMasterTime, kMasterSize, kMasterStructure, kMasterFusion, kMasterDamping};
    const int values[6] = {preset.values[0], preset.values[0], preset.values[1],
                           preset.values[2], preset.values[3], preset.values[4]};
    // Each value goes through setMasterValue as value/127, which lands back on the same raw
    // integer, and the listener is told of each entry on part 0.
    for (int i = 0; i < 6; ++i) {
        setMasterValue(entries[i], float(values[i]) / 127);
        notify(0, kGroupMaster, entries[i]);
    }
}

void CPIBase::setSampleRate(int rate) {
    if (rate <= 0) return;
    // The global rate must change first, because deliverVoice reads it when converting the chorus
    // delay and the delay times. Feeding each entry its own value back leaves the stored raw value
    // exact while the engine value is recomputed.
    globalData().setSampleRate(rate);
    if (programs)
        for (int p = 0; p < kParts; ++p)
            for (int e : {kVoiceChorusDelay, kVoiceDelay1, kVoiceDelay2})
                setVoiceValue(p, e, getVoiceValue(p, e), true);
    if (engine) {
        engine->requestReverbRebuild();
        engine->setSampleRate(rate);
    }
}
