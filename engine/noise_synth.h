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
    // The same for several slots in order (slot s of part parts[s]): the
    // per-frame recursions of four or eight slots run side by side unless grouped is
    // off (the one-slot path, the reference).
    void mixFrames(CXPart* const* parts, CXVoiceSlot* const* slots, int count, float globalGain);
    bool grouped = true;
    // Stream A's blocks under a silent breath envelope are held (synthesised
    // only when a later block needs them); off: every block is synthesised.
    bool holdSilent = true;
    // The white noise from AVX2 and the band interpolation from AVX-512
    // where the CPU has them (the same values).
    bool wideNoise = true;

    // Stream A is silent in mixFrames on every frame of a block begun in
    // this state: the faded breath envelope is 0 times a finite level, and
    // no click.
    static bool breathSilent(const CXVoiceSlot& v);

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
    // One block of filtered noise into fresh, from the generator state
    // (which it advances by one block).
    void filteredBlock(uint32_t& state, const float* gains, float extra);
    // buf's first half from the previous block's second and fresh's first,
    // its second half from fresh.
    void crossfade(float* buf);
    // Synthesises stream A's held blocks: all of the latest (whole) or only
    // its second half, which the next block's crossfade reads.
    void releaseHeld(CXVoiceSlot& v, bool whole);
    // out[q] for the 256 bins: the band curve (48 values) at each bin's band
    // position, with AVX-512 (hasAVX512) and without.
    void interpolateBands(const float* curve, float* out) const;
    void interpolateBandsAVX512(const float* curve, float* out) const;
    static bool hasAVX512();
    // A slot's noise modulator (y) and noise level per frame, and the level
    // after the block (level[kEngineBlock]).
    void recursions(const CXVoiceSlot& v, float* y, float* level) const;
    // mixFrames for one slot from its recursions.
    void mixSlot(CXPart& pt, CXVoiceSlot& v, float globalGain, const float* y, const float* level);

    const CFFT* fft = nullptr;
    CTLBase raisedCos;
    // Scratch of one synthesis.
    float white[CFFT::kSize];
    float re[CFFT::kBins], im[CFFT::kBins];
    float fresh[CFFT::kSize];
    // Scratch of mixFrames: eight slots' recursions.
    alignas(16) float modulator[8][kEngineBlock];
    float noiseLevels[8][kEngineBlock + 1];
};
