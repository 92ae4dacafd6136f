// The Spectral voice model: once per block computes every harmonic's
// frequency and stereo gain from the formant resonances, the 48-band
// spectral envelope and the part's source spectrum, and appends them to the
// engine's render list. The per-block voice step (ramps, pitch, levels,
// formant coefficients) is shared with the time-domain model.
#pragma once

#include "engine/harmonic_levels.h"

class CEngine;

class CXSpectralModel {
public:
    // Ramps, pitch with bend, transposition, curve, humanize and vibrato,
    // brightness, levels and formant coefficients of one slot.
    void voiceStep(CEngine& e, int part, int slot, bool spectral);
    // voiceStep, then the harmonic loop into the render list.
    void compute(CEngine& e, int part, int slot);
    // The harmonic loop's per-block inputs of a slot after its voiceStep
    // (the per-harmonic arrays and outputs left empty).
    static CXHarmonicFrame harmonicFrame(const CEngine& e, int part, int slot);

    // A formant resonator of centre f and bandwidth w in Hz (computed at
    // 44.1 kHz whatever the output rate): the two numbers its response needs,
    // and that response at cos w = c1 (1 at the centre, falling toward 0).
    static void resonator(double f, double w, float& centre, float& scale);
    static float response(float centre, float scale, float c1);
};
