// The Spectral model's harmonic loop: the 4-, 8- and 16-lane versions
// against the scalar reference on real voice states.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/engine.h"

namespace {

// One scenario for the voice builder below; notePitch counts 1/192 per semitone from A4, so MIDI
// note n is written (n - 69) / 192, e.g. note 45 gives -24 / 192 = -0.125.
struct Case {
    const char* name;
    float notePitch;     // 1/192 per semitone, 0 at A4
    int partials;        // the part's partial limit
    float tension, volume;
    float f1, b1;        // first formant (Hz)
    float antiLevel;     // level of the anti-resonance (1: inactive)
    float powerSetting;  // the harmonic power curve's exponent is 2v + 0.5
};

// The power setting maps to exponent 2v + 0.5, so 0 gives 0.5 and 1 gives 2.5; the partial limit
// of 7 lets the collecting loop take only n = 1 to 6, and note 93 stops on the pitch limit
// instead.
const Case kCases[] = {
    {"A2 vowel, every harmonic", (45 - 69) / 192.0f, 256, 0, 1, 730, 80, 1, 0},
    {"tense and loud, active notch", (57 - 69) / 192.0f, 256, 1, 1, 600, 60, 0.2f, 0.25f},
    {"lax and soft, steep curve", (40 - 69) / 192.0f, 256, -0.5f, 0, 900, 120, 0.5f, 1},
    {"harmonic on a narrow formant", (45 - 69) / 192.0f, 256, 0.3f, 0.6f, 440, 20, 1, 0.1f},
    {"six harmonics: a partial group only", (45 - 69) / 192.0f, 7, 0, 1, 730, 80, 1, 0},
    {"high note, few harmonics below the limit", (93 - 69) / 192.0f, 256, 0.8f, 0.2f, 1000, 200, 0.7f, 0.5f},
};

// A voice of part 0 in the state the harmonic loop sees, with random band
// levels, glottal curve and source levels.
std::unique_ptr<CEngine> voice(const Case& c, std::mt19937& rng) {
    // Every case builds its own engine at 44.1 kHz, so no state carries over from the previous
    // case.
    auto e = std::make_unique<CEngine>(44100);
    e->loadNeutralMaster();
    e->loadNeutralVoice(0);
    CXPart& pt = e->part[0];
    std::uniform_real_distribution<float> u(0, 1);
    // Current and target get the same value, so the partial limit holds from the first block.
    pt.current[kVoicePartials] = pt.target[kVoicePartials] = float(c.partials);
    pt.lane[kLaneTension] = c.tension;
    pt.lane[kLaneVolume] = c.volume;
    pt.harmonicPower.setExponent(2 * c.powerSetting + 0.5f);
    // Parameters 128 to 207 get random values in [0.6, 1.0).
    for (int b = 128; b < 208; ++b) pt.current[b] = pt.target[b] = 0.6f + 0.4f * u(rng);
    // Band levels 48 to 95 are drawn from [0.2, 1.2).
    for (int b = 48; b < 96; ++b) pt.bandLevel[b] = 0.2f + u(rng);
    // Each spectrum level from 1 to 255 is lowered by up to 0.1, so the harmonics do not all share
    // one level.
    for (int n = 1; n < 256; ++n) pt.spectrum.level[n] -= 0.1f * u(rng);
    EXPECT_TRUE(e->noteStart(0, 45, 100, c.notePitch));
    CXFormantTarget t;
    // Ten formant entries; entry 8 takes the case's anti-resonance level, and the first entry
    // takes the case's F1 frequency and bandwidth.
    const float f[10] = {c.f1, 1090, 2440, 3400, 4500, 5500, 6500, 7500, 3000, 150};
    const float l[10] = {1, 0.6f, 0.35f, 0.25f, 0.01f, 0.01f, 0.01f, 0.01f, c.antiLevel, 0.2f};
    const float b[10] = {c.b1, 90, 120, 150, 200, 250, 300, 350, 200, 100};
    for (int k = 0; k < 10; ++k) t.frequency[k] = f[k], t.level[k] = l[k], t.bandwidth[k] = b[k];
    e->setFormantTarget(0, t);
    const float bands[48] = {};
    e->setSpectralTarget(0, bands, 0);
    e->setSourceEnvelope(0, kSourceVoicing, 1.0f, 0.01f);
    std::vector<float> out(2 * kEngineBlock);
    // Three blocks are rendered so slot 0 holds a pitch and harmonic offsets before the test reads
    // them.
    for (int i = 0; i < 3; ++i) e->renderBlock(out.data());
    return e;
}

}  // namespace

TEST(HarmonicLevels, VectorLoopsMatchScalarReference) {
    struct Width {
        const char* name;
        bool available;
        void (*levels)(const CXHarmonicFrame&);
    };
    // The 4-lane loop runs everywhere; the 8- and 16-lane loops only where the CPU reports the
    // matching instructions.
    const Width widths[] = {
        {"4 lanes", true, harmonicLevelsSSE},
        {"8 lanes", harmonicLevelsHasAVX2(), harmonicLevelsAVX2},
        {"16 lanes", harmonicLevelsHasAVX512(), harmonicLevelsAVX512},
    };
    // A fixed seed makes each case's random voice state the same on every run.
    std::mt19937 rng(5);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto e = voice(c, rng);
        const CXVoiceSlot& v = e->slot[0];
        int number[kHarmonics], band[kHarmonics];
        float pitch[kHarmonics];
        int count = 0;
        // Harmonic n is kept while n is below both the part's limit and kHarmonics and its pitch
        // (offset plus slot pitch) is at most 0.99.
        for (int n = 1; n < std::min(c.partials, kHarmonics) && v.harmonicOffset[n] + v.pitch <= 0.99f; ++n) {
            number[count] = n;
            band[count] = e->bandOfHarmonic[n];
            pitch[count++] = v.harmonicOffset[n] + v.pitch;
        }
        // A case that collects no harmonic would compare nothing, so it fails here.
        ASSERT_GT(count, 0);
        // The frame comes from the spectral model, but its harmonic lists are then replaced with
        // the ones collected above.
        CXHarmonicFrame h = e->spectral.harmonicFrame(e->part[0], e->slot[0]);
        h.count = count;
        h.number = number;
        h.band = band;
        h.pitch = pitch;
        float refFrequency[kHarmonics], refLevel[kHarmonics];
        h.frequencyOut = refFrequency;
        h.levelOut = refLevel;
        // The scalar reference runs before prepare(); only the vector widths run on the prepared
        // frame.
        harmonicLevelsScalar(h);
        float peak = 0;
        // The largest reference level sets the absolute part of the level tolerance.
        for (int i = 0; i < count; ++i) peak = std::max(peak, refLevel[i]);
        ASSERT_GT(peak, 0.0f);

        h.prepare();
        for (const Width& w : widths) {
            if (!w.available) continue;
            SCOPED_TRACE(w.name);
            // One slot past the last harmonic holds -7 as a sentinel, checked after the call.
            float frequency[kHarmonics + 1], level[kHarmonics + 1];
            frequency[count] = level[count] = -7;  // nothing is written past the last harmonic
            h.frequencyOut = frequency;
            h.levelOut = level;
            w.levels(h);
            for (int i = 0; i < count; ++i) {
                // Frequencies must match exactly. A level may differ by 2e-4 of itself plus 1e-6
                // of the peak; with peak 0.5 and level 0.01, that is 2e-6 + 5e-7 = 2.5e-6.
                ASSERT_EQ(frequency[i], refFrequency[i]) << "harmonic " << number[i];
                ASSERT_NEAR(level[i], refLevel[i], 2e-4f * std::fabs(refLevel[i]) + 1e-6f * peak)
                    << "harmonic " << number[i];
            }
            EXPECT_EQ(frequency[count], -7);
            EXPECT_EQ(level[count], -7);
        }
    }
}

// The formant response the harmonic loop and the noise spectra evaluate, in
// float, against the resonator's power response computed in double. Narrow
// low formants are where float once lost the peak: their response
// polynomial's terms of order 4 cancel to ~1e-8 near the centre.
TEST(HarmonicLevels, FormantResponseHoldsNarrowLowPeaksInFloat) {
    // Centre frequency and bandwidth in Hz, from narrow low formants to a wide one at 7200 Hz.
    struct Formant {
        double f, w;
    } formants[] = {{250, 45}, {301.6, 40.2}, {343, 45}, {380, 65}, {874.8, 60.3}, {2323, 200}, {7200, 800}};
    for (const Formant& fm : formants) {
        float centre, scale;
        // The float form under test: the resonator's centre and scale, from which response()
        // evaluates the curve.
        CXSpectralModel::resonator(fm.f, fm.w, centre, scale);
        // The same resonator in double: pole radius r from the bandwidth, and ct from the centre.
        const double r = 1 - M_PI * fm.w / 44100, ct = 2 * r * std::cos(2 * M_PI * fm.f / 44100) / (r * r + 1);
        const double a1 = -2 * r * ct, a2 = r * r, g = (1 - r * r) * std::sqrt(1 - ct * ct);
        // Harmonics of 110 Hz below 8 kHz, h = 1 to 72.
        for (int h = 1; h * 110.0 < 8000; ++h) {
            const double om = 2 * M_PI * h * 110.0 / 44100;
            // g² over |1 + a1 e^-jω + a2 e^-2jω|², expanded into terms in cos ω and cos 2ω.
            const double reference = g * g / (a1 * a1 + 1 + a2 * a2 + 2 * (a1 + a1 * a2) * std::cos(om) + 2 * a2 * std::cos(2 * om));
            const float got = CXSpectralModel::response(centre, scale, float(std::cos(om)));
            // The float response must stay within 1% of the double one at every harmonic.
            EXPECT_NEAR(got / reference, 1.0, 0.01) << fm.f << " Hz / " << fm.w << " Hz at harmonic " << h;
        }
        // Passing the centre itself as the cosine must give exactly 1, the normalised peak.
        EXPECT_FLOAT_EQ(CXSpectralModel::response(centre, scale, centre), 1.0f);
    }
}
