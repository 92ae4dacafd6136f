/*
 * Computes each harmonic's frequency and level. Pitch maps through the frequency table, tension
 * and loudness tilt the spectrum, and the gain table turns the level into an amplitude. That
 * amplitude is scaled by the summed formant responses, the notch and the interpolated glottal
 * curve. prepare copies the tables' raw data and input mappings into the frame. harmonicLevelsSSE
 * runs the shared vector loop with SSE2 helpers, or the scalar loop where SSE2 is absent.
 */
#include "engine/harmonic_levels.h"

#include <algorithm>
#include <cmath>

#include "support/numeric.h"

namespace {

constexpr float kPi = 3.14159265f;

// Power response of a formant at cos w = c1.
float response(const CXHarmonicFrame& h, int k, float c1) {
    // A peak of 1 at the centre, falling to 0.5 where u = 1.
    float u = h.scale[k] * (c1 - h.centre[k]);
    return 1 / (1 + u * u);
}

}  // namespace

void CXHarmonicFrame::prepare() {
    frequencyCurve = {frequency->data(), frequency->origin(), frequency->inverseStep(), float(frequency->segments() - 1)};
    gainCurve = {gain->data(), gain->origin(), gain->inverseStep(), float(gain->segments() - 1)};
    powerTable = power->data();
}

float harmonicPower(const CPowFunc& p, float x) { return p.value(x); }

void harmonicLevelsScalar(const CXHarmonicFrame& h) {
    const float tension = h.tension, bt = h.loudness, bw = h.brightness;
    const CPowFunc& power = *h.power;
    for (int i = 0; i < h.count; ++i) {
        const int n = h.number[i];
        const float pitch = h.pitch[i];
        float f = h.frequency->lookup(pitch);
        // f is a fraction of the Nyquist frequency (the cosine below uses pi f): f = 0.1 at rate
        // 44100 gives 2205 Hz.
        float hz = f * h.rate * 0.5f;

        // Spectral tilt by tension and loudness.
        float tilt;
        // For example, hz = 1500 gives 0.00005 * tension * 1000 = 0.05 * tension.
        if (hz < 500)
            tilt = -0.0004f * tension * (500 - hz);
        else if (hz < 3500)
            tilt = 0.00005f * tension * (hz - 500);
        else if (hz < 4500)
            tilt = 0.15f * tension + 0.00015f * tension * (3500 - hz);
        else
            tilt = 0.0499f * tension;
        tilt -= 0.15f;
        // Harmonic 1 gets no loudness tilt.
        if (n > 1) {
            if (hz >= 400 && hz < 4000)
                tilt += 0.8f * bt;
            else if (hz >= 4000 && hz < 6000)
                tilt += 0.3f * bt;
            else if (hz >= 6000)
                tilt -= bt;
        }
        float level = h.sourceLevel[n] * bw + h.bandLevel[h.band[i]] + 0.15f * (bw - 1) + 0.1f + tilt;
        float a = h.gain->lookup(level);

        // Formant resonances (8 is an anti-resonance, 9 the glottal formant).
        float c1 = std::cos(kPi * f);
        float sum = 0;
        for (int k = 0; k < 10; ++k)
            if (k != 8 && h.formantGain[k] != 0) sum += h.formantGain[k] * power.value(response(h, k, c1));
        // A notch gain of 1 leaves the level alone; otherwise the notch depth is taken off,
        // floored at 0.
        float notch = h.formantGain[8] == 1 ? 1.0f : std::max(0.0f, 1 - power.value(response(h, 8, c1)) * (1 - h.formantGain[8]));
        a *= sum * notch;

        // Glottal filter curve over the 48 bands.
        float x = (pitch - 0.5f) * 96;
        // Pitch 0.5 .. 1 spans bands 0 .. 48: pitch 0.75 gives x = 24, so band 24 with frac 0.
        int b = numeric::toInt<int>(std::floor(x), 0, 47, 0);
        float frac = numeric::clampOr(x - float(b), 0.0f, 1.0f, 0.0f);
        float curve = b < 47 ? h.glottal[b] + frac * (h.glottal[b + 1] - h.glottal[b]) : h.glottal[47];
        h.frequencyOut[i] = f;
        h.levelOut[i] = a * curve;
    }
}

#if defined(__SSE2__)

#include <emmintrin.h>

namespace {

#define LYRENA_HL_WIDTH 4
#include "engine/harmonic_levels_simd.h"

// SSE2 has no gather: four loads.
inline F gather(const float* table, I index) {
    return F{table[index[0]], table[index[1]], table[index[2]], table[index[3]]};
}
inline void gatherPair(const float* table, I index, F& lo, F& hi) {
    lo = gather(table, index);
    // hi reads the float after each indexed one.
    hi = gather(table + 1, index);
}
inline bool anyLane(I mask) { return _mm_movemask_ps(__m128(mask)) != 0; }

}  // namespace

void harmonicLevelsSSE(const CXHarmonicFrame& h) { harmonicLevelsVector(h); }

#else

void harmonicLevelsSSE(const CXHarmonicFrame& h) { harmonicLevelsScalar(h); }

#endif
