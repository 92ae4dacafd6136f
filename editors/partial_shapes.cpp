/*
 * Maps harmonics 1..256 onto 80 bands by arithmetic and derives band labels and levels from that
 * map. It also builds the six shape tables once, in a function-local static, on the first call to
 * shape.
 */
#include "editors/partial_shapes.h"

#include <cmath>
#include <cstdio>

namespace partials {

int bandOfHarmonic(int n) {
    if (n < 1 || n > kHarmonics) return -1;
    if (n <= 32) return n - 1;
    // Pairs start at 31 and 32: harmonic 33 gives band 32, and 63 and 64 give band 47.
    if (n <= 64) return 31 + ((n - 31) >> 1);
    if (n <= 128) return 47 + ((n - 63) >> 2);
    // Harmonic 129 gives band 63 and 256 gives 79, the last band.
    return 63 + ((n - 127) >> 3);
}

int firstHarmonic(int band) {
    // Bands are contiguous runs of n, so the first match scanning up is the lowest harmonic; 0
    // when none matches.
    for (int n = 1; n <= kHarmonics; ++n)
        if (bandOfHarmonic(n) == band) return n;
    return 0;
}

int lastHarmonic(int band) {
    for (int n = kHarmonics; n >= 1; --n)
        if (bandOfHarmonic(n) == band) return n;
    return 0;
}

void bandLabel(int b, char* out, int size) {
    if (size <= 0) return;
    if (b < 0 || b >= kBands)
        out[0] = '\0';
    else if (b < 32)
        std::snprintf(out, size_t(size), "%03d", b + 1);
    else
        std::snprintf(out, size_t(size), "%03d-%03d", firstHarmonic(b), lastHarmonic(b));
}

// Adding 0 turns the -0 of v = 1 into +0.
float levelDb(float v) { return (1 - v) * -100 + 0.0f; }

namespace {

template <class Amplitude>
void fromAmplitudes(Amplitude a, float* out) {
    for (int b = 0; b < kBands; ++b) {
        double sum = 0;
        int count = 0;
        for (int n = 1; n <= kHarmonics; ++n)
            if (bandOfHarmonic(n) == b) sum += double(a(n)), ++count;
        const double mean = count ? sum / count : 0;
        // Mean 0.1 gives 1 - ln 0.1 / ln 0.00001 = 0.8; zero or negative means give 0.
        const double v = mean > 0 ? 1 - std::log(mean) / std::log(0.00001) : 0;
        out[b] = float(v < 0 ? 0 : v > 1 ? 1 : v);
    }
}

struct Shapes {
    float table[kShapes][kBands];
    Shapes() {
        for (float& v : table[kImpulse - 1]) v = 0.88f;
        fromAmplitudes([](int n) { return 1.0 / n; }, table[kSawtooth - 1]);
        fromAmplitudes([](int n) { return n % 2 ? 1.0 / n : 0.0; }, table[kSquare - 1]);
        fromAmplitudes([](int n) { return n % 2 ? 1.0 / (double(n) * n) : 0.0; }, table[kTriangle - 1]);
        fromAmplitudes([](int n) { return n == 1 ? 1.0 : 0.0; }, table[kSine - 1]);
        // A glottal pulse's spectrum: about flat up to its corner near the
        // second harmonic (the glottal formant of a modal voice), then
        // falling 12 dB per octave as the pulse's smooth closing gives it.
        fromAmplitudes([](int n) { return 1.0 / (1.0 + double(n) * n / 4.0); }, table[kGlottal - 1]);
    }
};

}  // namespace

const float* shape(int s) {
    static const Shapes shapes;
    return s >= 1 && s <= kShapes ? shapes.table[s - 1] : nullptr;
}

}  // namespace partials
