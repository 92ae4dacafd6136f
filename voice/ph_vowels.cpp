// Vowels: onset, the glide into the second half, the approach toward a
// following plosive's closure, the release at a phrase end.
#include "voice/ph_event.h"

#include <algorithm>

#include "voice/ff_block.h"
#include "voice/ph_articulation.h"
#include "voice/phoneme.h"

using namespace articulation;

float CPHEvent::glide() const { return clampf(0.7f * x.D, 0.05f, 0.8f); }

// The vowel's formants bend toward the next plosive's place of closure: F1
// lowers, F2 moves half way to the locus. Before t and k the block keeps
// the vowel's own formants.
void CPHEvent::plosiveApproach(float u) {
    if (classOf(x.N) != kClassPlosive) return;
    const Locus* locus = nullptr;
    if (x.N == kB || x.N == kP) locus = &kLabialLocus;
    else if (x.N == kD) locus = &kAlveolarLocus;
    else if (x.N == kG) locus = &velarLocus(model->language, x.C);
    CFFBlock b;
    b.fill(*model, slotB(x.C), 0.02f * x.S);
    float own2 = b.getFrequency(1);
    float f2 = own2;
    if (locus) {
        f2 = locus->secondFormant(own2);
        b.setFrequency(0, 0.8f * b.getFrequency(0));
        if (locus->thirdRatio > 0) b.setFrequency(2, locus->thirdRatio * f2);
    }
    b.setFrequency(1, (f2 + own2) / 2);
    block(std::max(u, x.T1 - 0.02f), b);
}

// The vowel's second half; not when the next note carries the same vowel on.
void CPHEvent::vowelGlide(float u) { filter(u, slotB(x.C), glide()); }

void CPHEvent::vowelRelease() { voice(std::max(x.T0 + 0.01f, x.T1 - 0.08f), 0, 0.08f); }

void CPHEvent::vowel(int builder) {
    const float T0 = x.T0, T1 = x.T1, D = x.D, S = x.S;
    const float g = glide();
    // A glide is made only when the vowel has a duration and the next note
    // does not carry the same vowel on.
    const bool glides = D > 0 && !(x.last && x.continues);
    const bool pLiquid = classOf(x.P) == kClassLiquid;
    const bool afterStop = x.P == kB || x.P == kD || x.P == kG || x.P == kK || x.P == kT;

    switch (builder) {
        case kVowelBeforeObstruent:
        case kVowelBeforeVoiced:
        case kVowelAfterVowel:
        case kVowelAfterSilence: {
            float onset = builder == kVowelAfterSilence ? std::min(0.3f * D, 0.03f * S) : std::min(0.3f * D, 0.06f * S);
            voice(T0, x.V, onset);
            if (builder == kVowelAfterVowel) filter(T0, x.C, std::min(D / 2, 0.1f));
            else if (builder == kVowelAfterSilence || !pLiquid) filter(T0, x.C, 0);
            if (x.mainVowel) mark(T0);
            if (glides) {
                float u = std::max(T0, T1 - g - 0.02f);
                vowelGlide(u);
                if (builder != kVowelBeforeVoiced) plosiveApproach(u);
            }
            break;
        }
        case kVowelPhraseEnd: {
            voice(T0, x.V, std::min(0.3f * D, 0.06f * S));
            float lag = 0.03f;
            if (pLiquid) {
                lag = 0.05f;
            } else if (classOf(x.P) == kClassVowel) {
                lag = 0.1f;
                filter(T0, x.C, 0.1f);
            } else {
                filter(T0, x.C, 0.03f);
            }
            if (x.mainVowel) mark(T0);
            if (glides) vowelGlide(std::max(T0 + lag, T1 - g - 0.02f));
            vowelRelease();
            break;
        }
        case kVowelIsolated: {
            voice(T0, x.V, std::min(0.3f * D, 0.03f * S));
            filter(T0, x.C, 0);
            float u = std::max(T0, T1 - g - 0.02f);
            if (glides) vowelGlide(u);
            float m = std::max(u, T0 + D / 2);
            mark(m);
            voice(std::max(m, T1 - 0.08f), 0, 0.08f);
            break;
        }
        case kVowelAfterPlosive:
        case kVowelAfterPlosiveEnd: {
            bool end = builder == kVowelAfterPlosiveEnd;
            voice(T0, x.V, end ? std::min(D, 0.02f * S) : std::min(D, 0.02f));
            if (!afterStop) filter(T0, x.C, 0);
            if (x.mainVowel) mark(T0);
            float u = std::max(T0, T1 - g);
            if (glides) {
                vowelGlide(u);
                if (!end) plosiveApproach(u);
            }
            if (end) {
                vowelRelease();
            } else if (classOf(x.N) == kClassFricative) {
                voice(std::max(T0, T1 - 0.02f), 0.3f, 0.05f);
            }
            break;
        }
        default:
            break;
    }
}
