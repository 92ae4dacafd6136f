// The partial editor's bands and shapes: the harmonic -> band mapping is
// the one the engine sings with, the labels name the nominal harmonic
// ranges, a band value shows as dB, and the six shape presets hold the
// band values of their harmonic amplitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "editors/partial_shapes.h"
#include "engine/engine.h"

namespace {

std::string label(int band) {
    char out[16] = "unset";
    partials::bandLabel(band, out, sizeof out);
    return out;
}

// The band value of a mean harmonic amplitude a.
double valueOf(double a) { return 1 - std::log(a) / std::log(0.00001); }

TEST(PartialBands, EveryHarmonicLiesInTheBandTheEngineSingsItWith) {
    const auto engine = std::make_unique<CEngine>(44100);
    for (int n = 1; n <= partials::kHarmonics; ++n)
        ASSERT_EQ(partials::bandOfHarmonic(n), engine->bandOfHarmonic[n]) << "harmonic " << n;
    // Outside 1..256 no band; the bands run 0..79 without holes, in order.
    EXPECT_EQ(partials::bandOfHarmonic(0), -1);
    EXPECT_EQ(partials::bandOfHarmonic(257), -1);
    EXPECT_EQ(partials::bandOfHarmonic(-3), -1);
    int next = 1;
    for (int b = 0; b < partials::kBands; ++b) {
        EXPECT_EQ(partials::firstHarmonic(b), next) << "band " << b;
        EXPECT_GE(partials::lastHarmonic(b), partials::firstHarmonic(b)) << "band " << b;
        next = partials::lastHarmonic(b) + 1;
    }
    EXPECT_EQ(next, partials::kHarmonics + 1);
    EXPECT_EQ(partials::firstHarmonic(80), 0);
    EXPECT_EQ(partials::lastHarmonic(-1), 0);
}

TEST(PartialBands, LabelsNameTheBandsHarmonics) {
    const struct {
        int band;
        const char* label;
    } cases[] = {{0, "001"},       {5, "006"},       {31, "032"},      {32, "033-034"}, {40, "049-050"},
                 {47, "063-066"},  {48, "067-070"},  {63, "127-134"},  {64, "135-142"}, {70, "183-190"},
                 {79, "255-256"},  {-1, ""},         {80, ""}};
    for (const auto& c : cases) EXPECT_EQ(label(c.band), c.label) << "band " << c.band;
    // A short buffer is cut, never overrun.
    char small[4] = {'x', 'x', 'x', 'x'};
    partials::bandLabel(40, small, 4);
    EXPECT_STREQ(small, "049");
}

TEST(PartialBands, AValueShowsAsItsLevelInDecibels) {
    const struct {
        float value;
        const char* shown;
    } cases[] = {{0.5f, "-50"}, {1.0f, "  0"}, {0.0f, "-100"}, {0.88f, "-12"}, {0.254f, "-75"}};
    for (const auto& c : cases) {
        char text[16];
        std::snprintf(text, sizeof text, "%3.0f", double(partials::levelDb(c.value)));
        EXPECT_STREQ(text, c.shown) << c.value;
    }
}

TEST(PartialShapes, PresetsHoldTheBandValuesOfTheirHarmonics) {
    using namespace partials;
    EXPECT_EQ(shape(0), nullptr);
    EXPECT_EQ(shape(7), nullptr);
    for (int s = kImpulse; s <= kShapes; ++s) {
        ASSERT_NE(shape(s), nullptr);
        for (int b = 0; b < kBands; ++b) {
            EXPECT_GE(shape(s)[b], 0.0f) << s << " " << b;
            EXPECT_LE(shape(s)[b], 1.0f) << s << " " << b;
        }
    }
    for (int b = 0; b < kBands; ++b) EXPECT_FLOAT_EQ(shape(kImpulse)[b], 0.88f) << b;

    const struct {
        int shape, band;
        double value;
    } cases[] = {
        {kSawtooth, 0, 1.0},
        {kSawtooth, 1, valueOf(1.0 / 2)},
        {kSawtooth, 32, valueOf((1.0 / 33 + 1.0 / 34) / 2)},  // the band's mean amplitude
        {kSquare, 1, 0.0},                                     // even harmonics are silent
        {kSquare, 2, valueOf(1.0 / 3)},
        {kSquare, 32, valueOf(1.0 / 33 / 2)},
        {kTriangle, 2, valueOf(1.0 / 9)},
        {kTriangle, 4, valueOf(1.0 / 25)},
        {kSine, 0, 1.0},
        {kSine, 1, 0.0},
        {kSine, 79, 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(shape(c.shape)[c.band], c.value, 1e-6) << c.shape << " band " << c.band;
    // Far up the triangle falls below -100 dB: held at the bottom.
    EXPECT_EQ(shape(kTriangle)[79], 0.0f);
}

TEST(PartialShapes, GlottalFallsTwelveDecibelsPerOctaveAboveItsCorner) {
    const float* g = partials::shape(partials::kGlottal);
    EXPECT_GT(g[0], 0.95f);
    for (int b = 1; b < partials::kBands; ++b) EXPECT_LE(g[b], g[b - 1]) << b;
    // Harmonics 8 -> 16 and 16 -> 32: one octave each, 12 dB = 0.12.
    EXPECT_NEAR(g[7] - g[15], 0.12f, 0.01f);
    EXPECT_NEAR(g[15] - g[31], 0.12f, 0.01f);
    // The first octave is flatter: the corner lies near the second harmonic.
    EXPECT_LT(g[0] - g[1], 0.08f);
}

}  // namespace
