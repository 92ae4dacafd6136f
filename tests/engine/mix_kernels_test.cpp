// The mixer's vector loops against their frame-by-frame references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/mix_kernels.h"

namespace {

// Deterministic noise from a linear congruential step: the top 24 bits of the state give a value
// in [0, 1), which is centred and scaled to [-gain/2, gain/2).
std::vector<float> noise(size_t n, uint32_t seed, float gain) {
    std::vector<float> x(n);
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = (float(seed >> 8) / 16777216.0f - 0.5f) * gain;
    }
    return x;
}

// Compares bit patterns, so a NaN equals the same NaN, and -0 differs from +0.
bool same(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

}  // namespace

// 256 frames cover whole vectors, while 7 and 1 exercise the tails. Eight lane values per frame
// fold into a stereo pair; b starts as a copy of a.
TEST(MixKernels, LaneFoldMatchesTheReference) {
    for (int frames : {256, 7, 1}) {
        std::vector<float> lanes = noise(8 * size_t(frames), 3, 1.0f), a = noise(2 * size_t(frames), 5, 0.3f), b = a;
        foldLanes(lanes.data(), a.data(), frames);
        foldLanesReference(lanes.data(), b.data(), frames);
        EXPECT_TRUE(same(a, b)) << frames;
    }
}

// The buses and the peak bit for bit, the energy within rounding; sends
// that are skipped leave their bus alone; a sample that is no number is
// never the peak.
TEST(MixKernels, StripMatchesTheReference) {
    // peak is the value the running peak starts from before the strip runs.
    struct Case {
        const char* name;
        int frames;
        bool reverb, chorus, poison;
        float peak;
    };
    const Case cases[] = {
        {"all buses", 256, true, true, false, 0},
        {"master only", 256, false, false, false, 0},
        {"odd frames, chorus", 5, false, true, false, 0},
        {"earlier peak stays", 256, true, false, false, 100},
        {"a NaN frame", 256, true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = 2 * size_t(c.frames);
        std::vector<float> buffer = noise(n, 11, 1.0f), breath = noise(n, 13, 0.1f);
        // A single NaN sample poisons the energy but must never become the peak.
        if (c.poison) buffer[37] = std::numeric_limits<float>::quiet_NaN();
        std::vector<float> bus[2][3];
        float peak[2] = {c.peak, c.peak}, energy[2];
        // Pass 0 runs the vector strip and pass 1 the reference, each on fresh buses from the same
        // seeds, so both start identical.
        for (int k = 0; k < 2; ++k) {
            for (int j = 0; j < 3; ++j) bus[k][j] = noise(n, 17 + uint32_t(j), 0.2f);
            CXMixStrip s;
            s.gainL = 0.7f, s.gainR = 0.4f, s.reverbSend = 0.3f, s.chorusSend = 0.6f;
            s.master = bus[k][0].data();
            // A null send bus means that send is skipped.
            s.reverb = c.reverb ? bus[k][1].data() : nullptr;
            s.chorus = c.chorus ? bus[k][2].data() : nullptr;
            energy[k] = k == 0 ? mixStrip(s, buffer.data(), breath.data(), c.frames, peak[k])
                               : mixStripReference(s, buffer.data(), breath.data(), c.frames, peak[k]);
        }
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(same(bus[0][j], bus[1][j])) << "bus " << j;
        // Regenerating seed 18 gives the reverb bus's starting contents, showing a skipped send
        // left it untouched.
        if (!c.reverb) EXPECT_TRUE(same(bus[0][1], noise(n, 18, 0.2f)));
        EXPECT_EQ(peak[0], peak[1]);
        EXPECT_FALSE(std::isnan(peak[0]));
        if (c.poison) {
            EXPECT_TRUE(std::isnan(energy[0]) && std::isnan(energy[1]));
        } else {
            // The vector energy may differ in rounding; the reference must equal the in-order sum
            // exactly.
            EXPECT_NEAR(energy[0], energy[1], 1e-5 * energy[1]);
            EXPECT_EQ(energy[1], energyInOrder(buffer.data(), breath.data(), c.frames));
        }
    }
}
