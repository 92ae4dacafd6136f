// A vowel held on a key follows edits of its filter in the phoneme model
// (what the formant editor writes) within a fraction of a second.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plugin/vst_synth.h"
#include "score/sequencer.h"
#include "tests/support/harmonic_envelope.h"
#include "tests/support/midi_events.h"
#include "voice/phoneme.h"

using namespace vst;

namespace {

IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

constexpr int kRate = 44100, kBlock = 512;
constexpr int kAuditionKey = 24;        // sings phoneme 0, AA, on slot A while held
constexpr double kAuditionF0 = 65.406;  // C2

struct Held {
    std::unique_ptr<CVSTSynth> synth = std::make_unique<CVSTSynth>(quietHost);
    std::vector<float> sound;
    Held() {
        CPhoneme& m = model();
        // AA of an adult male on both halves, the glottal formant aside.
        const float f[9] = {730, 1090, 2440, 3500, 4500, 5500, 6500, 7500, 8500};
        const float level[9] = {1, 0.6f, 0.3f, 0.1f, 0.05f, 0.01f, 0.01f, 0.01f, 1};
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 9; ++k) m.setFormant(s, k, f[k], level[k], 80.0f + 20.0f * float(k));
        synth->resume();
        synth->getSequencer()->phonemeAudition = true;
        MidiEventList on({{0, {0x90, kAuditionKey, 100}}});
        synth->processEvents(on.get());
    }
    CPhoneme& model() { return synth->getParameters().phonemes[0]; }
    void process(double seconds) {
        std::vector<float> left(kBlock), right(kBlock);
        float* out[2] = {left.data(), right.data()};
        for (int done = 0; done < int(seconds * kRate); done += kBlock) {
            synth->processReplacing(nullptr, out, kBlock);
            sound.insert(sound.end(), left.begin(), left.end());
        }
    }
    double f1(double lastSeconds) { return envelope::lastF1(sound, kRate, lastSeconds, kAuditionF0); }
};

TEST(HeldVowel, FollowsEditsOfItsFilterWhileTheKeyIsDown) {
    Held held;
    held.process(0.6);
    const double before = held.f1(0.3);
    ASSERT_NEAR(before, 730, 73);

    // Both ways, each within a fraction of a second (both halves: which
    // one a held audition sings is the articulation's business); another
    // phoneme's filter changes nothing.
    for (float hz : {950.0f, 560.0f}) {
        for (int s = 0; s < 2; ++s) held.model().setFormant(s, 0, hz, 1, 80);
        held.process(0.4);
        EXPECT_NEAR(held.f1(0.3), hz, 0.08 * hz);
    }
    for (int s = 4; s < 6; ++s) held.model().setFormant(s, 0, 1000, 1, 80);
    held.process(0.4);
    EXPECT_NEAR(held.f1(0.3), 560, 0.08 * 560);
}

}  // namespace
