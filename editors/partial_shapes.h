// The partial editor's data model: which of the 80 bands each harmonic
// 1..256 belongs to, the bands' labels, the level a band value shows, and
// the six built-in shapes the partial menu loads. Pure functions and
// process-wide constant tables; any thread.
#pragma once

namespace partials {

constexpr int kBands = 80;
constexpr int kHarmonics = 256;

// The band harmonic n belongs to, -1 outside 1..256. Harmonics 1..32 have
// a band each; above, bands hold 2, 4 and then 8 harmonics. The engine
// reads the band values with this same mapping (CEngine::bandOfHarmonic),
// so painting a harmonic changes what that harmonic sounds.
int bandOfHarmonic(int n);
// The lowest and highest harmonic that belongs to band b (0 for both
// outside 0..79).
int firstHarmonic(int band);
int lastHarmonic(int band);

// "%03d" of b + 1 for the single-harmonic bands, "%03d-%03d" of the
// harmonics the band holds for the others, so that the label names what a
// stroke over it changes (band 47 holds 63..66, band 79 only 255..256);
// empty outside 0..79. Writes at most size - 1 characters.
void bandLabel(int band, char* out, int size);

// The level a band value v (0..1) shows: (1 - v) x -100 dB, never "-0".
float levelDb(float v);

// The shape presets of the partial menu, numbered as its entries.
enum Shape { kImpulse = 1, kSawtooth, kSquare, kTriangle, kSine, kGlottal, kShapes = kGlottal };
// The 80 band values of shape s (1..6), nullptr for any other number.
// Impulse holds 0.88 in every band; the others come from harmonic
// amplitudes a(n), each band 1 - ln(m) / ln(0.00001) for the mean m of its
// harmonics' amplitudes, clamped to 0..1 (amplitude 1 at the top,
// 0.00001 = -100 dB at the bottom). Computed once, on the first call.
const float* shape(int s);

}  // namespace partials
