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

float CEngine::inaudibleGain(int p) const {
    const CXPart& pt = part[p];
    const CXPartEffects& fx = pt.effects;
    // An insert effect may raise a quiet signal (drive, feedback): keep all.
    if (!skipInaudible || fx.distortionOn || fx.delayOn || fx.modulationOn) return 0;
    // The most the mixer can raise a partial's gain: the part's level (either
    // pan side at most 1) and every EQ band's boost, twice over for the
    // master effects and the saturator.
    const float* t = pt.target;
    float boostDb = 0;
    for (int e : {kVoiceEqLow, kVoiceEqMid, kVoiceEqHigh}) boostDb += std::clamp(t[e], 0.0f, CBiQuad::kMaxGainDb);
    const float gain = std::max(pt.level, pt.levelTarget) * std::pow(10.0f, boostDb / 20) * 4;
    if (!(gain > 0) || !std::isfinite(gain)) return 0;
    // Below half a step of a 24-bit output (2^-24 of full scale).
    return 5.96e-8f / gain;
}

void CEngine::appendPartials(int p, int s) {
    CXVoiceSlot& v = slot[s];
    // Keep room for the padding of this slot's last group.
    const int room = kRenderListCapacity - 4 - listCount;
    const int lanes = useSSE ? harmonicWidth : 0;
    int kept[kHarmonics];
    const bool mono = rendersMono();
    const int count = spectral.compute(part[p], v, globalGain, random01(), lanes, room, kept, mono);
    CXPart& pt = part[p];
    if (mono && pt.partialPanBlock != blockCounter) {
        // Once per block (the part's slots share its pan); a part that did
        // not sing in the block before starts at its pan.
        pt.partialPan[0] = pt.partialPanBlock != 0 && pt.partialPanBlock + 1 == blockCounter ? pt.partialPan[1] : v.pan;
        pt.partialPan[1] = v.pan;
        pt.partialPanBlock = blockCounter;
    }
    const float floor = inaudibleGain(p);
    // A part that sings keeps its buffers and stays active, even when all
    // its harmonics are too quiet to render.
    if (count > 0) partSings[p] = 1;
    const int first = listCount;
    for (int i = 0; i < count; ++i) {
        CXPartial& rec = v.partials[kept[i]];
        if (std::max(std::max(std::fabs(rec.gainL), std::fabs(rec.endL)), std::max(std::fabs(rec.gainR), std::fabs(rec.endR))) <
            floor) {
            // Too quiet to change the output: not rendered, but its phase and
            // gain move on as the renderer would move them, so that it goes on
            // seamlessly when it grows louder.
            float ph = numeric::finiteOr(rec.phase + rec.frequency * 128.0f);
            rec.phase = ph - float(numeric::toInt<int>(ph, 0));
            rec.gainL = rec.endL;
            rec.gainR = rec.endR;
            continue;
        }
        listRecord[listCount] = &rec;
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
    for (int& sings : partSings) sings = 0;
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
