// Liquids and glides (l, r, w, y and v where it is one): voiced, moving
// from their own formants into the next phoneme's at their own pace.
#include "voice/ph_event.h"

#include <algorithm>

#include "voice/ff_block.h"
#include "voice/ph_articulation.h"
#include "voice/phoneme.h"

using namespace articulation;

void CPHEvent::liquid(int builder) {
    const float T0 = x.T0, T1 = x.T1, D = x.D, S = x.S;
    // t1 is the glide into the next phoneme after an unvoiced sound, t2 the ramp onto the liquid's
    // formants and t3 the ramp of the final block. For l with D = 0.1 and S = 1, they are 0.03,
    // 0.07 and 0.03.
    float t1, t2, t3;
    if (x.C == kL) {
        t1 = 0.03f * S;
        t2 = std::min(0.7f * D, 0.08f * S);
        t3 = std::min(0.3f * D, 0.03f * S);
    } else if (x.C == kR || x.C == kV || x.C == kW) {
        t1 = std::min(D, 0.2f * S);
        t2 = std::min(0.15f * S, D / 2);
        t3 = t2;
    } else if (x.C == kY) {
        t1 = std::min(D, 0.1f * S);
        t2 = std::min(0.02f * S, D);
        t3 = std::min(0.2f * S, 0.7f * D);
    } else {
        t1 = t2 = t3 = 0.05f * S;
    }

    voice(T0, x.V, 0.03f * S);
    switch (builder) {
        case kLiquidAfterUnvoiced:
            filter(T0, x.C, 0);
            // When t1 reaches D (r, w, v and y cap it at D), the glide starts 10 ms in and lasts
            // the whole of D.
            if (t1 < D) filter(T1 - t1, x.N, t1);
            else filter(T0 + 0.01f, x.N, D);
            break;
        case kLiquidAfterVoiced: {
            filter(T0, x.C, t2);
            CFFBlock b;
            b.fill(*model, x.N, t3);
            // Only formant index 8 gets its own ramp of 20 ms × S.
            b.setRamp(8, 0.02f * S);
            block(T1, b);
            break;
        }
        case kLiquidBeforePlosive:
        case kLiquidBeforeFricative:
        case kLiquidPhraseEnd:
            filter(T0, x.C, t2);
            // Only at phrase end is the voice faded out; before a plosive or fricative it stays on
            // for the next builder.
            if (builder == kLiquidPhraseEnd) voice(T1 - 0.05f, 0, 0.05f * S);
            break;
        default:
            break;
    }
}
