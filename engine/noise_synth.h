// Noise of the voice slots: per block two noise spectra (stream A, the
// phoneme's breath/fricative noise; stream B, the part's breathiness) shaped
// by the formants and band curves, synthesised by FFT filtering of white
// noise with a raised-cosine overlap; per frame the noise modulation, the
// breath and burst envelope and the mixing into the part's buffers.
#pragma once

#include "engine/engine_part.h"
#include "engine/fft.h"
#include "engine/gen/tl_base.h"
#include "engine/voice_slot.h"

class CTLParameter;

class CXNoiseSynth {
public:
    // Window, bin pitches and cosine tables (at engine initialisation); the
    // engine's transform, which the synthesis uses.
    void init(const CTLParameter& curves, const CFFT& fft);

    // The noise spectra of slot v of part pt.
    void computeSpectra(const CXPart& pt, CXVoiceSlot& v);
    // stream 0: A, 1: B.
    void synthesise(CXPart& pt, CXVoiceSlot& v, int stream);
    // Per frame for one block: modulated stream-B noise into the part buffer
    // (Spectral model), breath envelope and stream A into the breath buffer,
    // scaled by the master gain.
    void mixFrames(CXPart& pt, CXVoiceSlot& v, float globalGain);

    // e = (cos(phase) + 1) / 2 for phase 0..pi, 0 beyond.
    float raisedCosine(float phase) const { return raisedCos.lookup(phase); }

    static constexpr float kBinHz = 86.1328125f;  // 22050 / 256

    float window[256];
    float binPitch[256];
    float binCos[256];  // cos(pi q / 256)
    int binBand[256];                 // band of each bin's pitch (0..47) ...
    float binFrac[256];               // ... and the fraction toward the next
    float clickShape[24];             // 1 - cos(j pi / 12)

private:
    const CFFT* fft = nullptr;
    CTLBase raisedCos;
    // Scratch of one synthesis.
    float white[CFFT::kSize];
    float re[CFFT::kBins], im[CFFT::kBins];
    float fresh[CFFT::kSize];
};
