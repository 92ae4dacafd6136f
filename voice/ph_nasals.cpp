// Nasals: voiced murmur onto the nasal's formants, the next vowel's
// formants at the end.
#include "voice/ph_event.h"

#include <algorithm>

#include "voice/ff_block.h"
#include "voice/ph_articulation.h"
#include "voice/phoneme.h"

using namespace articulation;

namespace {

// A nasal reaches its murmur within this share of its length. A 90 ms ramp
// on an 80 ms ng ("sing") never got there: the word ended in the vowel.
constexpr float kNasalReach = 0.25f;

}  // namespace

void CPHEvent::nasal(int builder) {
    const float T0 = x.T0, T1 = x.T1, S = x.S;
    const bool nVowel = classOf(x.N) == kClassVowel;
    switch (builder) {
        case kNasalAfterSilence:
            voice(T0, x.VN, 0.04f * S);
            filter(T0, x.C, 0);
            if (nVowel) filter(std::max(T0, T1 - 0.02f), x.N, 0.02f * S);
            break;
        case kNasalAfterSound: {
            voice(T0, x.VN, 0.01f * S);
            float k = x.C == kNG ? 0.09f : (x.C == kN ? 0.05f : 0.03f);
            filter(T0, x.C, std::min(k * S, kNasalReach * x.D));
            if (nVowel) filter(T1 - 0.03f, x.N, 0.03f * S);
            break;
        }
        case kNasalPhraseEnd:
        case kNasalBeforePlosive:
            voice(T0, x.VN, 0.04f * S);
            filter(T0, x.C, std::min((x.C == kNG ? 0.09f : 0.06f) * S, kNasalReach * x.D));
            if (builder == kNasalPhraseEnd) voice(T1 - 0.05f, 0, 0.05f * S);
            else voice(T1 - 0.02f, 0, 0.02f * S);
            break;
        default:
            break;
    }
}
