/*
 * Moves a voice slot's values toward new targets block by block. Each CXRamp holds start, target
 * and current, plus a phase that `increment` steps from 0 to pi, so an n-block transition follows
 * a raised cosine (or a straight line) from start to target. setRamp jumps to a value at once with
 * the phase already at pi. The set… methods load targets from formant, spectral and envelope data,
 * and the advance… methods, called once per block, step the phases and recompute current.
 */
#include "engine/voice_slot.h"

#include <algorithm>
#include <cmath>

#include "support/numeric.h"

namespace {

constexpr float kPi = 3.14159265f;

// Blocks of a transition of `seconds`.
int blocksOf(float seconds, float blockMs) { return numeric::toInt<int>(seconds * 1000.0f / blockMs, 0); }

// A target that is no number is refused (the ramp goes on as it was); a
// ramp whose value went non-finite starts from its new target.
void startRamp(CXRamp& r, float target, int n) {
    if (!std::isfinite(target)) return;
    r.start = std::isfinite(r.current) ? r.current : target;
    r.target = target;
    // With increment pi / n the phase reaches pi on the nth call of ramp: n = 4 steps through
    // pi/4, pi/2, 3pi/4 and pi.
    r.phase = 0;
    r.increment = kPi / float(n);
}

void setRamp(CXRamp& r, float value) {
    if (!std::isfinite(value)) return;
    r.current = r.start = r.target = value;
    r.phase = kPi;
    r.increment = 0;
}

// Advances a ramp's phase; returns the weight of the start value (0 at rest).
// The phase snaps to pi within rounding so that an n-block ramp ends in
// exactly n blocks.
float ramp(CXRamp& r, bool linear) {
    if (r.phase >= kPi) return 0;
    r.phase += r.increment;
    if (r.phase >= kPi * 0.99999f) {
        r.phase = kPi;
        return 0;
    }
    // In the cosine case, phase pi/2 weighs start and target half each.
    return linear ? 1 - r.phase / kPi : (std::cos(r.phase) + 1) * 0.5f;
}

}  // namespace

void CXVoiceSlot::clearRecord() {
    // Every field returns to its default except the part the slot belongs to.
    int keepPart = part;
    *this = CXVoiceSlot();
    part = keepPart;
}

void CXVoiceSlot::setFormantTarget(const CXFormantTarget& t, float gender, float blockMs) {
    float g = numeric::clampOr(gender, 0.0f, 1.0f, 0.5f);
    // Gender 0 gives q = 0.5, which lowers frequencies and bandwidths an octave, 0.5 gives 1 and 1
    // gives 2; levels are not scaled.
    float q = std::pow(4.0f, g - 0.5f);
    for (int k = 0; k < kFormants; ++k) {
        float f = t.frequency[k] * q, b = t.bandwidth[k] * q, l = t.level[k];
        int n = blocksOf(t.time[k], blockMs);
        // A time shorter than one block sets the value at once instead of gliding.
        if (n < 1) {
            setRamp(formantFrequency[k], f);
            setRamp(formantBandwidth[k], b);
            setRamp(formantLevel[k], l);
        } else {
            startRamp(formantFrequency[k], f, n);
            startRamp(formantBandwidth[k], b, n);
            startRamp(formantLevel[k], l, n);
        }
    }
    trillAmount = t.hasTrill ? std::min(std::max(t.trillAmount, 0.0f), 1.0f) : 0.0f;
    if (t.hasTrill) trillRate = t.trillRate;
}

void CXVoiceSlot::setSpectralTarget(const float* levels, int flag, float balance, const float* r01) {
    float b = numeric::clampOr(balance, 0.0f, 1.0f, 0.5f);
    // Balance 0 gives scale 0.1, 0.5 gives 1 and 1 gives 10.
    float scale = std::pow(100.0f, b) * 0.1f;
    for (int i = 0; i < kSpectralBands; ++i) {
        float v = levels[i];
        // A level outside (0, 1] silences its band; r01[i] raises the band by 0.2 of its value per
        // unit.
        band[i] = (v > 0 && v <= 1) ? v * scale * (1 + 0.2f * r01[i]) : 0.0f;
    }
    targetFlag = flag;
    trillAmount = 0;
    envelope = 0;
    pending = 1;
}

void CXVoiceSlot::setSourceEnvelope(int mode, const float* v, float blockMs, int rate) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(v[i])) return;  // an envelope that is no number is refused
    if (!std::isfinite(envelope)) envelope = 0;
    if (mode == kSourceVoicing) {
        // v[0] is the voicing target and v[1] its time; the ramp lasts at least one block.
        int n = std::max(1, blocksOf(v[1] + 0.00001f, blockMs));
        startRamp(amplitude, v[0], n);
        falling = amplitude.target < amplitude.start;
        return;
    }
    if (mode != kSourceNoise && mode != kSourceBurst) return;
    float attack = v[1] + 0.00001f, decayTime = v[2] + 0.00001f, sustain = v[3];
    breathMode = mode;
    if (mode == kSourceBurst) {
        breathState = kBreathClick;
        clickCounter = 0;
    } else {
        breathState = kBreathAttack;
    }
    crossfadePhase = 0;
    // These increments are per sample, not per block: an attack of 0.01 s at 44100 Hz gives pi /
    // 441, so the crossfade ends after 441 samples.
    crossfadeIncrement = kPi / (float(rate) * attack);
    fadePhase = 0;
    fadeIncrement = kPi / (float(rate) * decayTime);
    // levelB keeps the envelope's level before this call as the crossfade's start, and levelA
    // holds the new level.
    levelB = envelope;
    levelA = v[0];
    hold = numeric::toInt<int>(float(rate) * std::max(sustain, 0.0f), 0);
    envelope = levelA;
}

void CXVoiceSlot::fadeOut(float blockMs) {
    // Blocks of 80 ms: 8 blocks at 10 ms, and never fewer than 1.
    int n = numeric::toInt<int>(80.0f / blockMs, 1, std::numeric_limits<int>::max(), 1);
    startRamp(amplitude, 0.0f, n);
    falling = 1;
}

void CXVoiceSlot::advanceFormantRamps() {
    for (int k = 0; k < kFormants; ++k) {
        CXRamp& f = formantFrequency[k];
        float e = ramp(f, false);
        f.current = e * f.start + (1 - e) * f.target;
        CXRamp& b = formantBandwidth[k];
        e = ramp(b, false);
        b.current = e * b.start + (1 - e) * b.target;
        // Levels cross over geometrically (a straight line in dB).
        CXRamp& l = formantLevel[k];
        // Flooring both ends keeps the logarithms finite when a level is 0.
        l.start = std::max(l.start, 1e-7f);
        l.target = std::max(l.target, 1e-7f);
        e = ramp(l, false);
        // A weight of 0 lands on the target exactly, without exp/log rounding.
        l.current = e == 0 ? l.target : std::exp(e * std::log(l.start) + (1 - e) * std::log(l.target));
        for (CXRamp* r : {&f, &b, &l})
            if (!std::isfinite(r->current)) setRamp(*r, std::isfinite(r->target) ? r->target : 0.0f);
    }
}

void CXVoiceSlot::advanceAmplitudeRamp(bool linear) {
    float e = ramp(amplitude, linear);
    amplitude.current = e * amplitude.start + (1 - e) * amplitude.target;
    if (!std::isfinite(amplitude.current)) setRamp(amplitude, std::isfinite(amplitude.target) ? amplitude.target : 0.0f);
    // falling follows the ramp's direction, so fadeOut's flag is recomputed here each block.
    falling = amplitude.target < amplitude.start;
}
