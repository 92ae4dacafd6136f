// The control step: once per block, before the render step, it starts the
// pending notes' noise, smooths the parameters, computes every sounding
// slot's partials or Time-model setup, advances the modulators and effects.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "support/numeric.h"

namespace {

constexpr float kSmoothing = 0.05f;

// Entries of the parameter block that glide toward their targets, as the
// voice entry table marks them.
int smoothedEntries[kPartParams];
int smoothedCount = [] {
    int n = 0;
    for (int e = 0; e < kPartParams; ++e)
        if (voiceEntryRow(e).smoothed) smoothedEntries[n++] = e;
    return n;
}();

// One smoothing step; a value that went non-finite or past any legal value
// (a NaN or 1e30 once set) jumps back to its target instead of staying lost
// or taking a thousand blocks to come back.
inline void smooth(float& value, float target, float a) {
    value += (target - value) * a;
    if (numeric::runaway(value)) value = target;
}
}  // namespace

void CEngine::updateEqualiser(int p) {
    CXPart& pt = part[p];
    const float rate = float(outputRate);
    const float* t = pt.target;
    if (pt.eqUpdate[kEQLow])
        pt.eq[0].setCoefficients(CBiQuad::kLowShelf, t[kVoiceEqLow], t[kVoiceEqLowFrequency], rate, 1);
    if (pt.eqUpdate[kEQMid]) {
        float octaves = t[kVoiceEqMidFrequency] > 0 ? t[kVoiceEqMidQ] / t[kVoiceEqMidFrequency] : 1;
        pt.eq[1].setCoefficients(CBiQuad::kPeaking, t[kVoiceEqMid], t[kVoiceEqMidFrequency], rate, octaves);
    }
    if (pt.eqUpdate[kEQHigh])
        pt.eq[2].setCoefficients(CBiQuad::kHighShelf, t[kVoiceEqHigh], t[kVoiceEqHighFrequency], rate, 1);
    for (int b = 0; b < 3; ++b) {
        if (pt.eqUpdate[b]) pt.eq[3 + b].copyCoefficients(pt.eq[b]);
        pt.eqUpdate[b] = 0;
    }
}

void CEngine::smoothParameters() {
    const float m = masterSmoothing;
    smooth(globalGain, globalGainTarget, m);
    smooth(masterPan, masterPanTarget, m);
    smooth(masterReverb, masterReverbTarget, m);
    for (int p = 0; p < kEngineParts; ++p) {
        CXPart& pt = part[p];
        const float a = pt.smoothing;
        smooth(pt.level, pt.levelTarget, a);
        smooth(pt.pan, pt.panTarget, a);
        smooth(pt.reverbSend, pt.reverbSendTarget, a);
        if (pt.active)
            for (int i = 0; i < smoothedCount; ++i) {
                int e = smoothedEntries[i];
                smooth(pt.current[e], pt.target[e], a);
            }
        pt.current[kVoicePitchOffset] = pt.current[kVoiceSemitone] + pt.current[kVoiceFine];
        if (pt.eqUpdate[0] | pt.eqUpdate[1] | pt.eqUpdate[2]) updateEqualiser(p);
    }
}

void CEngine::advanceModulators(int s) {
    CXVoiceSlot& v = slot[s];
    const float* c = part[v.part].current;
    int wave = numeric::toInt<int>(c[kVoiceLfoWave], 0);
    v.vibrato.advance(curves, waves, wave, v.vibratoRate);
    v.trill.advance(curves, waves, wave, v.trillRate);
}

void CEngine::appendPartials(int p, int s) {
    CXVoiceSlot& v = slot[s];
    // Keep room for the padding of this slot's last group.
    const int room = kRenderListCapacity - 4 - listCount;
    const int lanes = useSSE ? harmonicWidth : 0;
    int kept[kHarmonics];
    const int count = spectral.compute(part[p], v, globalGain, random01(), lanes, room, kept);
    const int first = listCount;
    for (int i = 0; i < count; ++i) {
        listRecord[listCount] = &v.partials[kept[i]];
        listSlot[listCount] = s;
        listPart[listCount] = p;
        ++listCount;
    }
    while ((listCount - first) % 4 != 0) {
        listRecord[listCount] = &silentPartial;
        listSlot[listCount] = s;
        listPart[listCount] = p;
        ++listCount;
    }
}

void CEngine::controlStep() {
    ++blockCounter;
    // Float-to-integer conversions below truncate (C++ conversion rules), so
    // no rounding mode needs switching.

    // Note starts and new spectral targets: noise spectra and stream A now.
    for (int s = 0; s < voiceCount; ++s) {
        CXVoiceSlot& v = slot[s];
        if (!v.pending || v.part < 0) continue;
        v.spectralFlag = v.targetFlag;
        noise.computeSpectra(part[v.part], v);
        noise.synthesise(part[v.part], v, 0);
        v.pending = 0;
    }

    smoothParameters();
    if (reverbRebuild) {
        masterEffects.rebuildReverb(reverb, outputRate);
        reverbRebuild = 0;
    }

    listCount = 0;
    bool rendered[kVoiceSlots] = {};
    for (int& t : timeSlot) t = -1;
    for (int s = 0; s < voiceCount; ++s) {
        if (!slotRenders(s)) continue;
        rendered[s] = true;
        int p = slot[s].part;
        if (part[p].voiceModel() == 0) {
            appendPartials(p, s);
        } else {
            spectral.voiceStep(part[p], slot[s], false);
            // Every slot keeps its voice step; the part's one oscillator is
            // set up and stepped once per block, for its newest note (set up
            // once per slot and stepped once per slot, its per-sample glide
            // ran as many times too far and overflowed).
            int& t = timeSlot[p];
            if (t < 0 || int32_t(slot[s].startOrder - slot[t].startOrder) > 0) t = s;
        }
    }
    for (int p = 0; p < kEngineParts; ++p)
        if (timeSlot[p] >= 0) synth[p].setup(part[p], slot[timeSlot[p]], outputRate);
    for (int s = 0; s < voiceCount; ++s)
        if (rendered[s]) advanceModulators(s);
    for (int p = 0; p < kEngineParts; ++p)
        if (part[p].link == p && part[p].active) part[p].effects.update(part[p].current, effectClock);
    masterEffects.update(effectClock);

    for (int s = 0; s < voiceCount; ++s)
        if (rendered[s]) noise.computeSpectra(part[slot[s].part], slot[s]);
    for (int s = 0; s < voiceCount; ++s)
        if (rendered[s]) {
            noise.synthesise(part[slot[s].part], slot[s], 0);
            noise.synthesise(part[slot[s].part], slot[s], 1);
        }

    for (CXPart& pt : part) pt.smoothing = kSmoothing;
    masterSmoothing = kSmoothing;

    if (blockCounter % 25 == 0)
        for (CXPart& pt : part) {
            pt.levelFollower = std::max(0.3f * pt.levelFollower + 1e-7f, std::sqrt(pt.peak));
            pt.peak = 0;
        }
}
