// The 512-point real FFT and the source spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/fft.h"
#include "engine/resynator.h"

// Checks forward() against a direct DFT at a few bins, then checks that inverse() returns the
// input. re and im hold the 257 bins 0..256 (DC to Nyquist) of a 512-sample real signal.
TEST(FFT, MatchesADirectTransformAndInvertsExactly) {
    CFFT fft;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    float x[512], re[257], im[257], back[512];
    for (float& v : x) v = u(rng);
    fft.forward(x, re, im);
    // The chosen bins include both edge bins, 0 (DC) and 256 (Nyquist), which are real-valued for
    // real input, along with interior ones.
    for (int k : {0, 1, 7, 100, 128, 255, 256}) {
        double sr = 0, si = 0;
        for (int n = 0; n < 512; ++n) {
            sr += x[n] * std::cos(2 * M_PI * k * n / 512);
            // The imaginary part is subtracted, so the expected convention is the e^(-i2πkn/512)
            // forward kernel.
            si -= x[n] * std::sin(2 * M_PI * k * n / 512);
        }
        EXPECT_NEAR(re[k], sr, 1e-3) << k;
        EXPECT_NEAR(im[k], si, 1e-3) << k;
    }
    fft.inverse(re, im, back);
    // back must equal x without any extra division, so inverse() itself applies the 1/512
    // normalisation.
    for (int n = 0; n < 512; ++n) ASSERT_NEAR(back[n], x[n], 1e-5f) << n;
}

TEST(FFT, KeepingOneBinLeavesOneSine) {
    CFFT fft;
    float x[512], re[257], im[257], y[512];
    // Both tones fall on exact bins: 10 and 40 cycles per 512 samples. No energy leaks into
    // neighbouring bins.
    for (int n = 0; n < 512; ++n) x[n] = std::sin(2 * M_PI * 10 * n / 512) + 0.5f * std::cos(2 * M_PI * 40 * n / 512);
    fft.forward(x, re, im);
    for (int k = 0; k < 257; ++k)
        if (k != 40) re[k] = im[k] = 0;
    fft.inverse(re, im, y);
    // Zeroing everything but bin 40 removes the bin-10 sine completely. The cosine comes back with
    // its 0.5 amplitude intact.
    for (int n = 0; n < 512; ++n) ASSERT_NEAR(y[n], 0.5f * std::cos(2 * M_PI * 40 * n / 512), 1e-5f);
}

// The AVX-512 transform does the portable one's operations on every value:
// the same bits, for noise, for a spectrum of mixed magnitudes and for
// zeros of both signs.
TEST(FFT, WideTransformMatchesThePortableOneBitForBit) {
    CFFT fft;
    if (!CFFT::hasAVX512()) GTEST_SKIP() << "no AVX-512 on this CPU";
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int round = 0; round < 20; ++round) {
        float x[512];
        for (int n = 0; n < 512; ++n) {
            // round % 5 - 2 runs from -2 to 2, so the input scale cycles through 0.01, 0.1, 1, 10
            // and 100 across the rounds.
            x[n] = u(rng) * std::pow(10.0f, float(round % 5) - 2);
            // In round 3, every third sample is a signed zero: odd n gives -0.0 and even n gives
            // +0.0.
            if (round == 3 && n % 3 == 0) x[n] = n % 2 ? -0.0f : 0.0f;
        }
        float re1[257], im1[257], re2[257], im2[257];
        fft.forwardPortable(x, re1, im1);
        fft.forwardAVX512(x, re2, im2);
        for (int k = 0; k < 257; ++k) {
            // memcmp compares the raw 4-byte patterns, so +0.0 and -0.0 count as different here,
            // unlike with ==.
            ASSERT_EQ(std::memcmp(&re1[k], &re2[k], 4), 0) << round << " re " << k << " " << re1[k] << " " << re2[k];
            ASSERT_EQ(std::memcmp(&im1[k], &im2[k], 4), 0) << round << " im " << k << " " << im1[k] << " " << im2[k];
        }
        // A filtered spectrum back, as the noise synthesis does.
        for (int k = 0; k < 257; ++k) {
            // Every seventh bin is zeroed, including bin 0. The others get a random gain in -1..1,
            // which may flip their sign.
            float g = u(rng) * (k % 7 == 0 ? 0.0f : 1.0f);
            re1[k] *= g;
            im1[k] *= g;
            // Both inverse paths start from the same filtered spectrum, so any mismatch in y1 and
            // y2 comes from the inverse alone.
            re2[k] = re1[k];
            im2[k] = im1[k];
        }
        float y1[512], y2[512];
        fft.inversePortable(re1, im1, y1);
        fft.inverseAVX512(re2, im2, y2);
        ASSERT_EQ(std::memcmp(y1, y2, sizeof y1), 0) << round;
    }
}

// pitchOffset is log2 of the partial's frequency ratio divided by 16: partial 2 sits 1/16 above
// partial 1. Partial 1 has level 0 and partial 3 has level -0.2.
TEST(Resynator, DefaultSpectrumAndMetallicStretch) {
    CResynator r;
    EXPECT_FLOAT_EQ(r.pitchOffset[1], 0.0f);
    EXPECT_FLOAT_EQ(r.pitchOffset[2], 1.0f / 16);
    EXPECT_NEAR(r.pitchOffset[3], std::log2(3.0f) / 16, 1e-7f);
    EXPECT_FLOAT_EQ(r.level[1], 0.0f);
    EXPECT_NEAR(r.level[3], 0.2f - 0.2f * 2, 1e-6f);
    EXPECT_LT(r.level[0], -100.0f);  // ratio 0: silent

    r.applyMetallic(0.0f);
    EXPECT_FLOAT_EQ(r.pitchOffset[10], float(std::log2(10.0) / 16));
    // With B = 0.1, partial n is scaled by sqrt(1 + B n²) / sqrt(1 + B). Partial 1 therefore stays
    // at 0. For partial 10 the ratio is 10·sqrt(10) ≈ 31.62, and log2 of that divided by 16 ≈
    // 0.311.
    r.applyMetallic(1.0f);  // B = 0.1: partial 10 at 10 sqrt(11) / sqrt(1.1)
    double expect = std::log2(10 * std::sqrt(1 + 0.1 * 100) / std::sqrt(1.1)) / 16;
    EXPECT_NEAR(r.pitchOffset[10], expect, 1e-6);
    EXPECT_FLOAT_EQ(r.pitchOffset[1], 0.0f);
    // The stretch keeps the partials in order: each offset from partial 2 to 255 is strictly above
    // the one before.
    for (int i = 2; i < 255; ++i) ASSERT_GT(r.pitchOffset[i + 1], r.pitchOffset[i]);
}
