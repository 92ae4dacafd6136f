// Formant resonator and notch, tone filters, equaliser bands, power curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/biquad.h"
#include "engine/formant_filter.h"
#include "engine/gen/tl_parameter.h"
#include "engine/pow_func.h"
#include "engine/xfilter.h"

namespace {

// Amplitude of the filter's steady response to a sine (after settling).
template <class Filter>
double sineGain(Filter& f, double hz, double rate, int settle, int measure) {
    // Input amplitude is 1, so the peak absolute output taken after settle samples equals the
    // steady amplitude gain at hz.
    double peak = 0;
    for (int n = 0; n < settle + measure; ++n) {
        double y = f.process(float(std::sin(2 * M_PI * hz * n / rate)));
        if (n >= settle) peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

// The shared table is used at 44100 Hz throughout. The one-pole check's 88200 is twice that rate.
struct FilterTables : ::testing::Test {
    CTLParameter tables;
};

}  // namespace

TEST_F(FilterTables, ResonatorHasZerosAtDcAndNyquist) {
    for (float gain : {0.5f, 1.0f, 8.0f}) {
        CXFormantFilter f(&tables);
        // Mode 0 is the resonator. A step of 1/256 makes a coefficient change take 256 samples, as
        // the ramp test shows, hence the 256 zero samples below.
        f.init(0, 1.0f / 256);
        f.set(700, 80, gain);
        for (int n = 0; n < 256; ++n) f.process(0);  // coefficients settle
        double dc = 0, nyq = 0;
        for (int n = 0; n < 20000; ++n) {
            double y = f.process(1.0f);
            // Only samples after 15000 count, so the leftover transient of the unit step is
            // excluded and what remains is the DC response.
            if (n > 15000) dc = std::max(dc, std::fabs(y));
        }
        // clear() resets the filter memories but keeps the coefficients, so the Nyquist run starts
        // from rest.
        f.clear();
        for (int n = 0; n < 20000; ++n) {
            // Alternating +1 and -1 is a sinusoid at exactly the Nyquist frequency.
            double y = f.process(n % 2 ? -1.0f : 1.0f);
            if (n > 15000) nyq = std::max(nyq, std::fabs(y));
        }
        EXPECT_LT(dc, 1e-4) << gain;
        EXPECT_LT(nyq, 1e-4) << gain;
        // And it resonates: the centre passes far more than a distant tone.
        f.clear();
        double centre = sineGain(f, 700, 44100, 8000, 2000);
        f.clear();
        double far = sineGain(f, 5000, 44100, 8000, 2000);
        // A factor of 10 in amplitude is 20 dB between the 700 Hz centre and 5 kHz.
        EXPECT_GT(centre, 10 * far);
    }
}

TEST_F(FilterTables, NotchRemovesItsFrequencyAndPassesDc) {
    CXFormantFilter f(&tables);
    f.init(1, 1.0f / 256);
    f.set(1000, 100, 123.0f);  // the gain is ignored
    for (int n = 0; n < 256; ++n) f.process(0);
    // A residual below 2e-3 is about 54 dB down at the notch frequency.
    EXPECT_LT(sineGain(f, 1000, 44100, 20000, 4000), 2e-3);
    f.clear();
    double dc = 0;
    for (int n = 0; n < 20000; ++n) dc = f.process(1.0f);
    // Unit gain at DC and at 8 kHz shows that the notch leaves frequencies away from 1000 Hz
    // unchanged.
    EXPECT_NEAR(dc, 1.0, 1e-3);
    f.clear();
    EXPECT_NEAR(sineGain(f, 8000, 44100, 20000, 4000), 1.0, 0.02);
}

// After set(), c0..c2 move toward the targets t0..t2. After 255 calls they have not arrived. The
// 256th lands on the targets exactly (EXPECT_EQ), with no leftover rounding, and the coefficients
// then stay put.
TEST_F(FilterTables, CoefficientsLandExactlyAfter256Samples) {
    CXFormantFilter f(&tables);
    f.init(0, 1.0f / 256);
    f.set(500, 60, 1);
    for (int n = 0; n < 256; ++n) f.process(0);
    f.set(2500, 200, 2);
    float t0 = f.t0, t1 = f.t1, t2 = f.t2;
    for (int n = 0; n < 255; ++n) f.process(0);
    EXPECT_NE(f.c1, t1);
    f.process(0);
    EXPECT_EQ(f.c0, t0);
    EXPECT_EQ(f.c1, t1);
    EXPECT_EQ(f.c2, t2);
    for (int n = 0; n < 100; ++n) f.process(0);  // and stays there
    EXPECT_EQ(f.c1, t1);

    CXFilter lp(&tables);
    lp.init(0, 1.0f / 256);
    lp.set(1000, 0, 1);
    for (int n = 0; n < 256; ++n) lp.process(0);
    EXPECT_EQ(lp.c2, lp.t2);
    // Mode 0 of CXFilter gives a bilinear one-pole low-pass. With w = 2π·1000 ≈ 6283, c0 =
    // w/(w+88200) ≈ 0.0665 and c2 = (88200-w)/(w+88200) ≈ 0.867.
    float w = 2 * 3.14159265f * 1000, e = 1 / (w + 88200);
    EXPECT_NEAR(lp.c0, w * e, 1e-7f);
    EXPECT_NEAR(lp.c2, e * (88200 - w), 1e-7f);
}

TEST_F(FilterTables, OnePoleFiltersAndUnknownMode) {
    CXFilter lp(&tables), hp(&tables), none(&tables);
    lp.init(0, 1.0f / 256);
    hp.init(1, 1.0f / 256);
    none.init(7, 1.0f / 256);
    lp.set(500, 0, 1);
    hp.set(500, 0, 1);
    none.set(500, 0, 1);
    // none is not settled here; mode 7 returns 0 whatever its state.
    for (int n = 0; n < 256; ++n) lp.process(0), hp.process(0);
    EXPECT_GT(sineGain(lp, 50, 44100, 20000, 4000), 0.95);
    EXPECT_LT(sineGain(lp, 10000, 44100, 20000, 4000), 0.1);
    EXPECT_LT(sineGain(hp, 20, 44100, 20000, 4000), 0.1);
    EXPECT_GT(sineGain(hp, 10000, 44100, 20000, 4000), 0.95);
    // An unknown mode outputs silence rather than passing its input through.
    EXPECT_EQ(none.process(1.0f), 0.0f);
}

TEST_F(FilterTables, ButterworthCornersAtBothEnds) {
    struct Case { float v; double corner; };
    // Mode 2 maps v = 0 to a 20 Hz corner and v = 1 to 20480 Hz, ten octaves apart (20·2^10).
    for (const Case& c : {Case{0.0f, 20.0}, Case{1.0f, 20480.0}}) {
        CXFilter f(&tables);
        f.init(2, 1.0f / 256);
        f.set(c.v, 0, 0);
        for (int n = 0; n < 256; ++n) f.process(0);
        f.clear();
        // The 20 Hz case needs far more settling samples because its response decays slowly. At
        // the corner, a Butterworth passes 1/√2 ≈ 0.707, i.e. -3 dB.
        double g = sineGain(f, c.corner, 44100, c.v == 0 ? 200000 : 20000, 10000);
        EXPECT_NEAR(g, std::sqrt(0.5), 0.02) << c.v;
    }
    // At v = 1 and 32 kHz the corner is held below the Nyquist frequency: a
    // stable low-pass that passes low tones.
    CTLParameter t32;
    // At 32 kHz the Nyquist frequency is 16000 Hz, below the 20480 Hz that v = 1 asks for, so the
    // corner has to be limited.
    t32.build(32000);
    CXFilter f(&t32);
    f.init(2, 1.0f / 256);
    f.set(1.0f, 0, 0);
    for (int n = 0; n < 256; ++n) f.process(0);
    f.clear();
    EXPECT_NEAR(sineGain(f, 1000, 32000, 20000, 4000), 1.0, 0.02);
}

// setCoefficients takes a type, a gain in dB, a frequency, the sample rate and a width in octaves.
// A peaking band reaches 10^(dB/20) at its centre, e.g. 12 dB ≈ 3.98. Shelves are probed well
// inside the shelf (10 dB ≈ 3.16 at 30 Hz) or well outside it (unity at 8 kHz).
TEST(BiQuad, BandsReachTheirGainAndZeroDbPasses) {
    const float rate = 44100;
    struct Case { int type; float db, hz, oct, probe; double expect; };
    const Case cases[] = {
        {CBiQuad::kPeaking, 12, 1000, 1, 1000, std::pow(10, 12 / 20.0)},
        {CBiQuad::kPeaking, -12, 3000, 0.5f, 3000, std::pow(10, -12 / 20.0)},
        {CBiQuad::kLowShelf, 10, 200, 1, 30, std::pow(10, 10 / 20.0)},
        {CBiQuad::kHighShelf, -10, 6000, 1, 16000, std::pow(10, -10 / 20.0)},
        {CBiQuad::kPeaking, 0, 1000, 1, 1000, 1.0},
        {CBiQuad::kLowShelf, 10, 200, 1, 8000, 1.0},
    };
    for (const Case& c : cases) {
        CBiQuad q;
        q.setCoefficients(c.type, c.db, c.hz, rate, c.oct);
        // The coefficients are smoothed toward their targets, so 20000 zero samples let them
        // arrive before measuring.
        for (int n = 0; n < 20000; ++n) q.process(0);  // smoothing settles
        EXPECT_NEAR(sineGain(q, c.probe, rate, 40000, 6000), c.expect, c.expect * 0.03) << c.type << " " << c.db;
    }
    CBiQuad a, b;
    a.setCoefficients(CBiQuad::kPeaking, 6, 500, rate, 1);
    // copyCoefficients gives b the same five target coefficients as a.
    b.copyCoefficients(a);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.target[i], b.target[i]);
}

// The gain entry's centre lands a few millionths of a dB off 0: such a band
// is flat and, once settled, passes its block untouched, in every band
// type; a band just past the limit still filters. A flat band turned up
// later sounds as one that filtered sample by sample all along: it kept its
// memories in step, so it does not click.
TEST(BiQuad, NearZeroDbBandsAreFlatAndPassTheBlock) {
    const float rate = 44100;
    std::vector<float> in(512);
    // The buffer is interleaved stereo: 256 frames made of a slow sine (0.05 rad per sample) plus
    // a fast one (0.9 rad per sample). Only the even (left) samples are checked against ref.
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * float(std::sin(0.05 * double(i)) + std::sin(0.9 * double(i)));
    for (int type : {int(CBiQuad::kPeaking), int(CBiQuad::kLowShelf), int(CBiQuad::kHighShelf)})
        for (float db : {0.0f, 4e-6f, -9e-5f, 3e-4f}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " gain " << db);
            CBiQuad l, r, ref;
            l.setCoefficients(type, db, 1000, rate, 1);
            r.copyCoefficients(l);
            ref.copyCoefficients(l);
            const bool flat = std::fabs(db) < CBiQuad::kFlatGainDb;
            // A band counts as flat exactly when target[0] is 1 and the numerator terms equal the
            // denominator terms, which makes the transfer function 1.
            EXPECT_EQ(flat, l.target[0] == 1 && l.target[1] == l.target[3] && l.target[2] == l.target[4]);
            std::vector<float> x;
            for (int b = 0; b < 40; ++b) {  // the smoothing settles
                x = in;
                CBiQuad::processStereo(l, r, x.data(), 256);
                // ref filters the left channel one sample at a time in parallel, giving a
                // reference for the state l should hold.
                for (int i = 0; i < 256; ++i) ref.process(in[2 * size_t(i)]);
            }
            // Equality of x and in means the block came through unchanged bit for bit. Only flat
            // bands may do that.
            EXPECT_EQ(flat, x == in);
            l.setCoefficients(type, 6, 1000, rate, 1);
            r.copyCoefficients(l);
            ref.copyCoefficients(l);
            x = in;
            CBiQuad::processStereo(l, r, x.data(), 256);
            // ref has filtered every earlier block sample by sample. Agreement to 1e-4 on the
            // first 6 dB block shows that l's memories matched ref's when the gain changed.
            for (int i = 0; i < 256; ++i) ASSERT_NEAR(x[2 * size_t(i)], ref.process(in[2 * size_t(i)]), 1e-4f) << i;
        }
}

// A CPowFunc starts with exponent 1. Inside the table, 0.25^0.5 comes out exactly 0.5 and 0.3 is
// within 1e-3 of sqrt. Inputs past the table are computed directly, and 0 maps to 0.
TEST(PowFunc, TableAndDirectValues) {
    CPowFunc p;
    EXPECT_FLOAT_EQ(p.value(0.3f), 0.3f);  // exponent 1 at start
    p.setExponent(0.5f);
    EXPECT_FLOAT_EQ(p.value(0.25f), 0.5f);
    EXPECT_NEAR(p.value(0.3f), std::sqrt(0.3f), 1e-3f);
    EXPECT_FLOAT_EQ(p.value(4.0f), 2.0f);  // beyond the table: computed
    p.setExponent(2.5f);
    EXPECT_NEAR(p.value(0.999f), std::pow(0.999f, 2.5f), 1e-6f);
    EXPECT_EQ(p.value(0.0f), 0.0f);
}
