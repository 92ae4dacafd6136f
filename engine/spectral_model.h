// The Spectral voice model: once per block computes every harmonic's
// frequency and stereo gain from the formant resonances, the 48-band
// spectral envelope and the part's source spectrum, into the slot's partial
// records; the engine puts the sounding ones on its render list. The
// per-block voice step (ramps, pitch, levels, formant coefficients) is
// shared with the time-domain model.
#pragma once

#include "engine/engine_part.h"
#include "engine/gen/tl_lfo_waves.h"
#include "engine/gen/tl_parameter.h"
#include "engine/harmonic_levels.h"
#include "engine/voice_slot.h"

class CXSpectralModel {
public:
    // The engine's tables it reads: pitch and gain curves, the LFO waves
    // (ensemble) and the partial band of every harmonic (kHarmonics + 1).
    void setTables(const CTLParameter* curves, const CTLLFOWaves* waves, const int* bandOfHarmonic);
    // The engine's output rate and block time (milliseconds).
    void setRate(int sampleRate, float blockMilliseconds);

    // Ramps, pitch with bend, transposition, curve, humanize and vibrato,
    // brightness, levels and formant coefficients of one slot v of part pt.
    // `jitter`, a uniform random number in [0, 1), moves the Spectral
    // model's pitch; the time-domain model (spectral false) does not read it.
    void voiceStep(CXPart& pt, CXVoiceSlot& v, bool spectral, float jitter = 0) const;
    // voiceStep, then the harmonic loop into the slot's partial records,
    // scaled by the master gain. Harmonic loop `lanes`: 0 the scalar
    // reference, 4 SSE, 8 AVX2, 16 AVX-512. At most `room` harmonics sound;
    // their numbers go to kept[] (kHarmonics entries) in rising order, and
    // the count is returned. With `mono` a harmonic's left and right gains
    // are alike, without the slot's pan: the engine sums such harmonics
    // once and pans the sum.
    int compute(CXPart& pt, CXVoiceSlot& v, float globalGain, float jitter, int lanes, int room, int* kept,
                bool mono = false) const;
    // The harmonic loop's per-block inputs of a slot after its voiceStep
    // (the per-harmonic arrays and outputs left empty).
    CXHarmonicFrame harmonicFrame(const CXPart& pt, const CXVoiceSlot& v) const;

    // A formant resonator of centre f and bandwidth w in Hz (computed at
    // 44.1 kHz whatever the output rate): the two numbers its response needs,
    // and that response at cos w = c1 (1 at the centre, falling toward 0).
    static void resonator(double f, double w, float& centre, float& scale);
    static float response(float centre, float scale, float c1);

private:
    const CTLParameter* curves = nullptr;
    const CTLLFOWaves* waves = nullptr;
    const int* bandOfHarmonic = nullptr;
    int rate = 0;
    float blockMs = 0;
};
