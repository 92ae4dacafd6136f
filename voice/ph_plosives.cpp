// Plosives: closure, burst noise and the release from the place's locus
// into the next phoneme.
#include "voice/ph_event.h"

#include <algorithm>

#include "voice/ff_block.h"
#include "voice/ph_articulation.h"
#include "voice/phoneme.h"

using namespace articulation;

namespace {

// A stop after a voiceless sound: its burst decays within this time and the
// voice follows this soon after the release (seconds).
constexpr float kUnaspiratedDecay = 0.015f;
constexpr float kUnaspiratedVoiceOnset = 0.015f;
// After s the closure has begun already (the s stops 40 ms early before a
// stop): the stop's own part of it (seconds). Half the stop made 100 ms.
constexpr float kClusterClosure = 0.03f;

}  // namespace

// The release into the next phoneme: its formants start from the closure's
// locus and move to their own over the place's ramp.
void CPHEvent::release(float t, const Locus& l) {
    CFFBlock b;
    b.fill(*model, x.N, 0);
    if (l.releaseF1 > 0) b.setFrequency(0, l.releaseF1);
    const float f2 = l.secondFormant(b.getFrequency(1));
    b.setFrequency(1, f2);
    if (l.thirdRatio > 0) b.setFrequency(2, l.thirdRatio * f2);
    for (int k = 0; k < 3; ++k)
        if (l.releaseLevel[k] != 1) b.scaleLevel(k, l.releaseLevel[k]);
    for (int k = 3; k <= 7; ++k) b.scaleLevel(k, 0);
    block(t, b);
    filter(t, x.N, std::min(x.D, l.releaseRamp * x.S));
}

void CPHEvent::plosive(int builder) {
    const float T0 = x.T0, T1 = x.T1, D = x.D, S = x.S, V = x.V;
    const int C = x.C;
    const bool nVoiced = isVoicedId(x.N);
    const float d = std::max(0.02f, D - 0.02f);

    if (builder == kPlosiveAfterSilence) {
        // Out of silence the burst opens the phoneme, so its closure is not
        // heard: the voice comes one voice onset time (segment 3) after the
        // burst, not at the end of closure plus onset time (twice as long).
        const float vot = std::min(T1, T0 + model->noiseEnvelope(C, 2, 0).time);
        if (C == kB) {
            voice(T0, V, 0.03f);
            spectrum(T0);
            noise(T0, 1, d);
            release(T0, kLabialLocus);
        } else if (C == kD) {
            filter(T0, slotB(C), 0);
            voice(T0, 0.5f, 0.03f * S);
            spectrum(T0);
            noise(T0, 1, d);
            release(T0 + 0.02f, kAlveolarLocus);
            if (nVoiced) voice(T0 + 0.02f, V, 0.01f);
        } else if (C == kG || C == kK) {
            voice(T0, 0, 0);
            spectrum(T0);
            noise(T0, 1, D);
            release(T0, velarLocus(model->language, x.N));
            noise(T0 + 0.007f, 1, D);
            if (nVoiced) {
                if (C == kG) voice(T0 + 0.015f, V, 0.02f * S);
                else voice(vot, V, 0.02f * S);
            }
        } else if (C == kT) {
            voice(T0, 0, 0);
            spectrum(T0);
            noise(T0, 1, D);
            release(T0, kAlveolarLocus);
            if (nVoiced) voice(std::min(T1 - 0.01f, vot), V, 0.01f * S);
        } else {
            voice(T0, 0, 0);
            spectrum(T0);
            noise(T0, 1, D);
            filter(T0, x.N, 0);
            if (nVoiced) voice(vot, V, 0.02f * S);
        }
    } else if (builder == kPlosiveAfterSound) {
        // The closure fills the first half and the release comes in the
        // middle. After a voiceless sound (s in "stop", "sky") the stop is
        // unaspirated: a short closure, a short burst, the voice right after
        // it; releasing at the start instead left the aspiration's length of
        // silence before the vowel.
        const bool cluster = !isVoicedId(x.P);
        const float m = T0 + (cluster ? std::min((T1 - T0) / 2, kClusterClosure) : (T1 - T0) / 2);
        const float aspiration = cluster ? kUnaspiratedDecay : 0;
        const float onset = cluster ? std::min(T1, m + kUnaspiratedVoiceOnset) : T1;
        const float q = std::max(T0, T1 - 0.05f);
        if (C == kB) {
            voice(T0, 0.2f, 0.02f * S);
            CFFBlock b;  // the lips close: only a low F1 is left
            b.fill(*model, x.P, 0.05f);
            b.setFrequency(0, 50);
            for (int k = 1; k <= 7; ++k) b.scaleLevel(k, 0);
            block(T0, b);
            spectrum(T0);
            release(T0 + D / 2, kLabialLocus);
            noise(m, 2, D);
            if (nVoiced) voice(m, V, 0.01f * S);
        } else if (C == kD) {
            voice(T0, 0, 0.01f * S);
            if (nVoiced) {
                filter(q, slotB(C), 0);
                voice(q, 0.3f, 0);
            } else {
                voice(q, 0, 0);
            }
            spectrum(q);
            release(q, kAlveolarLocus);
            noise(q, 2, T1 - q);
            if (nVoiced) voice(T1, V, 0.01f * S);
        } else if (C == kG || C == kK) {
            voice(T0, 0, 0);
            spectrum(T0);
            noise(m, 2, D, 1, aspiration);
            release(T0, velarLocus(model->language, x.N));
            noise(m + 0.007f, 2, D, 1, aspiration);
            if (nVoiced) voice(onset, V, 0.008f * S);
        } else {
            voice(T0, 0, 0.02f * S);
            spectrum(T0);
            filter(m, x.N, 0);
            noise(m, 2, D, 1, aspiration);
            if (nVoiced) voice(onset, V, 0.008f * S);
        }
    } else if (builder == kPlosivePhraseEnd) {
        if (C == kB) {
            voice(T0, 0, 0.01f * S);
            spectrum(T0);
            noise(T0 + D / 2, 2, D);
        } else if (C == kD) {
            voice(T0, 0, 0);
            spectrum(T0);
            filter(T0, slotB(C), 0);
            noise(T0 + D / 2, 3, D / 2);
        } else if (C == kG || C == kK) {
            voice(T0, 0, 0.02f * S);
            spectrum(T0 + 0.01f);
            noise(T0 + 0.01f, 3, D);
        } else {
            voice(T0, 0, 0.02f * S);
            float w = std::min(D / 2, 0.04f);
            spectrum(T0 + w);
            noise(T0 + w, 3, D);
        }
    }
}
