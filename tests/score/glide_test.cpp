// Score glides as the engine sings them: a legato note starts at the pitch
// the previous note ended on and reaches its own along a raised cosine over
// the part's glide time, which is seconds at any tempo, or over the note
// when the note is shorter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "params/pi_base.h"
#include "plugin/vst_synth.h"
#include "score/sequencer.h"

using namespace vst;

namespace {

IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

constexpr float kQuarter = 15360;

// The key part 0's slot sings in the block just rendered (A4 = 69; the
// transposition taken out).
double sungKey(const CEngine& e) { return 69 + double(e.slot[0].pitch - e.part[0].current[kVoicePitchOffset]) * 192; }

TEST(ScoreGlide, LegatoNoteReachesItsPitchAfterTheGlideTimeAtAnyTempo) {
    struct Case {
        float bpm;
        float secondNote;  // its length in seconds
    } cases[] = {{60, 1.0f}, {100, 1.2f}, {180, 0.5f}, {120, 0.06f}};
    const float glide = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " BPM, note of " << c.secondNote << " s");
        auto synth = std::make_unique<CVSTSynth>(quietHost);
        synth->resume();
        CEngine& engine = synth->getEngine();
        CSequencer& seq = *synth->getSequencer();
        seq.setOptions(false, false, false);
        seq.loopEnabled = false;
        seq.setTempo(c.bpm);
        // Glide 50 is 10^(50/25) ms.
        synth->getParameters().setVoiceValue(0, kVoiceGlide, 50.0f / 127, true);

        // A quarter on key 60, then, touching it, key 67.
        const float ticksPerSecond = c.bpm * kQuarter / 60;
        const float secondEnd = kQuarter + c.secondNote * ticksPerSecond;
        CSQEventList& list = seq.lists[0];
        list.append(true, 0, 60, 100);
        list.append(false, kQuarter, 60, 0);
        CSQEvent* second = list.append(true, kQuarter, 67, 100);
        list.append(false, secondEnd, 67, 0);
        ASSERT_NE(second->glidePartner, nullptr) << "touching notes are legato";

        seq.start(0);
        std::vector<float> left(kEngineBlock), right(kEngineBlock);
        float* out[2] = {left.data(), right.data()};
        float triggered = -1;
        int arrived = 0;
        const float g = std::min(glide, c.secondNote);
        while (seq.playTicks() < secondEnd + ticksPerSecond * 0.05f) {
            const float ticks = seq.playTicks();  // the position this block plays
            synth->processReplacing(nullptr, out, kEngineBlock);
            ASSERT_EQ(synth->residualFrames(), 0);
            const double key = sungKey(engine);
            if (ticks < kQuarter) {
                ASSERT_NEAR(key, 60, 1e-3) << "first note at " << ticks;
                continue;
            }
            if (triggered < 0) {
                triggered = ticks;
                EXPECT_NEAR(key, 60, 1e-3) << "the legato note starts at the previous pitch";
            }
            // Elapsed time since the note sounded, in seconds.
            const float t = (ticks - triggered) / ticksPerSecond;
            const double w = (1 + std::cos(M_PI * std::min(t / g, 1.0f))) / 2;  // share of the previous pitch
            EXPECT_NEAR(key, 67 - 7 * w, 0.02) << t << " s into the note";
            if (t >= g) {
                EXPECT_NEAR(key, 67, 1e-3) << t << " s into the note";
                ++arrived;
            }
        }
        EXPECT_GT(arrived, 0) << "played past the end of the glide";
    }
}

}  // namespace
