// Fricatives and affricates: frication noise, the voice bar of the voiced
// ones, closures before a plosive.
#include "voice/ph_event.h"

#include <algorithm>

#include "voice/ff_block.h"
#include "voice/ph_articulation.h"
#include "voice/phoneme.h"

using namespace articulation;

namespace {

constexpr float kVoiceBarHz = 200;
// The voice under the frication of z, and of v and dh. The engine's level
// goes about with the square of this amplitude: at 0.3 and 0.2 the voice bar
// sang 27-34 dB under the vowel (z as s); now 6-17 dB.
constexpr float kBarZ = 0.6f, kBarWeak = 0.5f;

}  // namespace

// A voiced fricative's own resonance: the voice bar, a low F1 at full level,
// formants 2..8 silent. At 80 Hz and half level the bar fell between the
// harmonics of a 110 or 220 Hz voice, 27-34 dB under the vowel: z sang as s.
void CPHEvent::fillFrication(CFFBlock& b, int slot, float ramp) const {
    // The slot gives the block its starting shape. Callers pass the next phoneme, the previous
    // vowel's second half or the fricative's own resonance.
    b.fill(*model, slot, ramp);
    b.setFrequency(0, kVoiceBarHz);
    for (int k = 1; k <= 7; ++k) b.scaleLevel(k, 0);
}

void CPHEvent::fricative(int builder) {
    // w is how long the frication's spectrum waits after T0. It is the closure of an affricate, or
    // the voiced start of dh.
    const float T0 = x.T0, T1 = x.T1, D = x.D, S = x.S;
    const int C = x.C;
    const bool affricate = C == kCH || C == kJH;
    const bool pVowel = classOf(x.P) == kClassVowel;
    const bool nVoiced = isVoicedId(x.N);
    float w = 0;
    CFFBlock b;

    switch (builder) {
        case kFricativeAfterSilence:
            if (C == kZ) {
                filter(T0, kZResonance, 0);
                voice(T0, kBarZ, 0.02f * S);
            } else if (C == kDH) {
                filter(T0, kDHResonance, 0);
                voice(T0, kBarWeak, 0.01f * S);
                // For dh the spectrum waits half the phoneme's length. The affricate test below
                // does not apply to dh, so this delay stands.
                w = D / 2;
            } else if (C == kV) {
                filter(T0, kVResonance, 0);
                voice(T0, kBarWeak, 0.03f * S);
            } else {
                voice(T0, 0, 0.02f * S);
            }
            // The affricate closure is capped at 30 ms and is not scaled by S: D = 0.1 gives 0.03,
            // and D = 0.04 gives 0.02.
            if (affricate) w = std::min(D / 2, 0.03f);
            spectrum(T0 + w);
            // The noise starts at T0 even when the spectrum waits w, so the noise attack covers
            // the closure.
            noise(T0, 1, D);
            // The next phoneme's filter takes over at T1, and whatever voice is left is ramped to
            // zero over the last 10 ms.
            filter(T1, x.N, 0);
            voice(T1 - 0.01f, 0, 0.01f * S);
            break;

        case kFricativeBetween: {
            if (C == kZ || C == kDH || C == kV) {
                // A voiced fricative after a vowel shapes its voice bar from the vowel's second
                // half. The bar glides over D/2 instead of jumping to the fricative's own
                // resonance.
                int own = C == kZ ? kZResonance : (C == kDH ? kDHResonance : kVResonance);
                float ownRamp = C == kDH ? 0.01f : 0;
                if (pVowel) fillFrication(b, slotB(x.P), D / 2);
                else fillFrication(b, own, ownRamp);
                block(T0, b);
                if (C == kZ) voice(T0, kBarZ, 0.02f * S);
                else if (C == kDH) voice(T0, kBarWeak, 0.02f * S);
                else voice(T0, kBarWeak, 0.03f * S);
                if (C == kDH) w = D / 2;
            } else if (C == kHH) {
                if (pVowel) {
                    filter(T0, x.N, D);
                    voice(T0, 0.7f, 0.05f * S);
                } else {
                    filter(T0, x.N, 0);
                    voice(T0, 0, 0.02f * S);
                }
            } else {
                voice(T0, 0, std::min(D / 2, 0.08f * S));
            }
            // After a vowel the frication starts as the voice fades (the
            // noise's attack overlaps it); only an affricate keeps a closure.
            if (pVowel && affricate) w = std::min(D / 2, 0.03f * S);
            spectrum(T0 + w);
            // h is the time from the spectrum onset to T1. When h is over 40 ms, 20 ms is kept
            // free at the end; otherwise the noise takes half of h. With T0 = 0, T1 = 0.12 and w =
            // 0, the noise lasts 0.10; with h = 0.03 it lasts 0.015.
            float h = T1 - (T0 + w);
            noise(T0, 2, h > 0.04f ? h - 0.02f : h / 2);
            // Only a voiced next phoneme gets its filter at T1 and the voice fade before it.
            if (nVoiced) {
                filter(T1, x.N, 0);
                voice(T1 - 0.01f, 0, 0.01f * S);
            }
            break;
        }

        case kFricativeSilenceVowel:
            if (C == kZ || C == kDH || C == kV) {
                // After silence, the voice bar is shaped from the vowel that follows.
                fillFrication(b, x.N, 0);
                block(T0, b);
                if (C == kZ) voice(T0, kBarZ, 0.02f * S);
                else if (C == kDH) voice(T0, kBarWeak, 0.01f * S);
                else voice(T0, kBarWeak, 0.03f * S);
            } else if (C == kJH) {
                voice(T0, 0, 0.02f * S);
                filter(T0 + D / 2, slotB(C), 0);
            } else if (C == kHH) {
                filter(T0, x.N, 0);
            } else {
                voice(T0, 0, 0.02f * S);
            }
            if (affricate) w = std::min(D / 2, 0.04f);
            spectrum(T0 + w);
            // The noise runs past T1 by the decay of the first segment, so it overlaps the start
            // of the vowel.
            noise(T0, 1, D + model->noiseEnvelope(C, 0, 0).decay);
            // For hh, the vowel's voice enters at stress level in the last 30 ms. The others glide
            // the filter into the vowel over the last 30 ms, but never before the closure ends at
            // T0 + w.
            if (C == kHH) voice(std::max(T0, T1 - 0.03f), x.V, 0.03f * S);
            else filter(std::max(T0 + w, T1 - 0.03f), x.N, 0.03f * S);
            break;

        case kFricativeBeforeVowel: {
            // v is the final glide into the vowel: 30 % of D, capped at 60 ms × S. With D = 0.1
            // and S = 1, v is 0.03.
            const float v = std::min(0.3f * D, 0.06f * S);
            if (C == kZ) {
                fillFrication(b, x.N, pVowel ? D / 2 : 0);
                block(T0, b);
                voice(T0, pVowel ? kBarZ : kBarWeak, 0.02f * S);
            } else if (C == kDH) {
                fillFrication(b, x.N, pVowel ? D / 2 : 0.04f);
                block(T0, b);
                voice(T0, kBarWeak, pVowel ? 0 : 0.02f * S);
            } else if (C == kV) {
                fillFrication(b, x.N, pVowel ? D / 2 : 0);
                block(T0, b);
                if (pVowel) voice(T0, kBarWeak, 0.08f * S);
                else voice(T0, 0, 0.02f * S);
            } else if (C == kHH) {
                if (pVowel) {
                    filter(T0, x.N, D);
                    voice(T0, 0.4f * x.V, 0.05f * S);
                } else {
                    voice(T0, 0, 0.02f * S);
                    filter(T0 + 0.02f, x.N, 0);
                    // For hh not after a vowel, the frication starts 30 ms in, after the filter
                    // has switched to the vowel.
                    w = 0.03f;
                }
            } else if (C == kJH) {
                voice(T0, 0, 0.01f * S);
                filter(T0 + D / 2, slotB(C), 0);
            } else {
                filter(T0, x.N, D);
                voice(T0, 0, 0.06f * S);
                // A voiceless fricative glides its filter toward the vowel over its whole length,
                // and the frication waits 40 ms × S.
                w = 0.04f * S;
            }
            // An affricate after a vowel overrides w with a closure of at most 40 ms.
            if (pVowel && affricate) w = std::min(D / 2, 0.04f);
            spectrum(T0 + w);
            // The noise runs from the frication onset to T1, plus half the decay of the second
            // segment.
            noise(T0 + w, 2, T1 - (T0 + w) + model->noiseEnvelope(C, 1, 0).decay / 2);
            if (C == kJH || C == kZ) filter(T1 - v, x.N, v);
            break;
        }

        case kFricativePhraseEnd:
            if (C == kV) {
                filter(T0, kVResonance, 0.02f * S);
                voice(T0, 0.05f, 0.03f * S);
            } else {
                voice(T0, 0, affricate ? std::min(D / 2, 0.015f * S) : std::min(D / 2, 0.08f * S));
            }
            // As between vowels: no silence between the vowel and the frication.
            if (pVowel && affricate) w = std::min(D / 2, 0.04f);
            spectrum(T0 + w);
            // jh and dh use noise mode 2; every other fricative uses mode 1.
            noise(T0 + w, 3, T1 - (T0 + w), (C == kJH || C == kDH) ? 2 : 1);
            if (C == kZ || C == kV) voice(T1 - 0.01f, 0, 0.01f * S);
            break;

        case kFricativeBeforePlosive: {
            if (C == kDH || C == kZ) {
                filter(T0, slotB(C), 0);
                // This voice ramp is not scaled by S.
                voice(T0, kBarZ, 0.02f);
            } else if (C == kHH) {
                filter(T0, x.N, D);
                voice(T0, 0.5f, 0.05f * S);
            } else {
                voice(T0, 0, 0.02f * S);
            }
            if (affricate) w = std::min(D / 2, 0.03f);
            spectrum(T0 + w);
            float g = T1 - (T0 + w);
            // When g is over 80 ms, 40 ms of silence is left before the plosive; otherwise the
            // noise takes half of g.
            noise(T0, 2, g > 0.08f ? g - 0.04f : g / 2);
            break;
        }
        default:
            break;
    }
}
