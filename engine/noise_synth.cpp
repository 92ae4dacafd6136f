#include "engine/noise_synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/spectral_model.h"
#include "support/numeric.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Band b (0..47) and the fraction toward b + 1 of a pitch value.
inline void bandPosition(float pitch, int& b, float& frac) {
    float x = (pitch - 0.5f) * 96;
    b = numeric::toInt<int>(std::floor(x), 0, 47, 0);
    frac = numeric::clampOr(x - float(b), 0.0f, 1.0f, 0.0f);
}

inline float interpolate(const float* curve, int b, float frac) {
    return b < 47 ? curve[b] + frac * (curve[b + 1] - curve[b]) : curve[47];
}

constexpr uint32_t kMul = 1664525u, kAdd = 1013904223u;

inline float whiteValue(uint32_t state) {
    uint32_t bits = (state & 0x7FFFFFu) | 0x3F800000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

// The generator's step taken n times at once: state -> mul * state + add.
struct Jump {
    uint32_t mul = 1, add = 0;
    constexpr explicit Jump(int n) {
        for (int i = 0; i < n; ++i) {
            mul *= kMul;
            add = add * kMul + kAdd;
        }
    }
    constexpr uint32_t operator()(uint32_t s) const { return s * mul + add; }
};
constexpr Jump kStep4(4), kStepBlock(CFFT::kSize);

// One synthesis block of white noise: four interleaved runs of the
// generator, each jumping four steps, give the same sequence without one
// long chain of multiplies.
void whiteBlock(uint32_t& state, float* out) {
    uint32_t s[4];
    s[0] = state * kMul + kAdd;
    for (int q = 1; q < 4; ++q) s[q] = s[q - 1] * kMul + kAdd;
    for (int i = 0; i < CFFT::kSize; i += 4)
        for (int q = 0; q < 4; ++q) {
            out[i + q] = whiteValue(s[q]);
            if (i + 4 < CFFT::kSize) s[q] = kStep4(s[q]);
        }
    state = kStepBlock(state);
}

}  // namespace

void CXNoiseSynth::init(const CTLParameter& curves, const CFFT& transform) {
    fft = &transform;
    for (int i = 0; i < 256; ++i) {
        window[i] = float((std::cos(kPi * i / 256) + 1) / 2);
        binPitch[i] = i > 0 ? curves.pitchOfFrequency(float(i) * kBinHz) : 0.0f;
        binCos[i] = float(std::cos(kPi * i / 256));
        bandPosition(binPitch[i], binBand[i], binFrac[i]);
    }
    for (int j = 0; j < 24; ++j) clickShape[j] = float(1 - std::cos(j * kPi / 12));
    raisedCos.build(1024, 0.0, kPi / 1024, true, [](double ph) { return (std::cos(ph) + 1) / 2; });
}

void CXNoiseSynth::computeSpectra(const CXPart& pt, CXVoiceSlot& v) {
    const float breath = pt.breathAmount;
    const bool timeModel = pt.voiceModel() == 1;
    const float* transfer = pt.bandLevel;

    // Stream A fades its upper bins faster while the breath envelope fades.
    float fading = 1;
    if (v.breathState == kBreathFade && v.levelA > 0) fading = v.envelope / v.levelA;
    const float lStep = fading < 1 ? std::pow(1e-6f, (1 - fading) / 256.0f) : 1.0f;
    float l = 1;

    // The formant sum depends on the block's formant terms and the noise
    // power alone: recomputed only when one of them changed.
    float key[kNoiseFormantKey];
    for (int k = 0; k < 8; ++k) {
        key[3 * k] = v.responseCentre[k];
        key[3 * k + 1] = v.responseScale[k];
        key[3 * k + 2] = v.formantGain[k];
    }
    key[kNoiseFormantKey - 1] = pt.noisePower.exponent();
    bool same = v.noiseFormantValid;
    for (int i = 0; i < kNoiseFormantKey && same; ++i) same = key[i] == v.noiseFormantKey[i];
    if (!same) {
        for (int i = 0; i < kNoiseFormantKey; ++i) v.noiseFormantKey[i] = key[i];
        v.noiseFormantValid = true;
    }

    float threshold = 0, r = 0;
    v.noiseGainA[0] = v.noiseGainB[0] = 0;
    for (int q = 1; q < 256; ++q) {
        l *= lStep;
        float pq = binPitch[q];
        if (same) {
            r = v.noiseFormantSum[q];
        } else if (pq >= threshold) {
            // The formant sum changes slowly with pitch: every 0.2 octave.
            while (threshold <= pq) threshold += 0.0125f;
            r = 0;
            for (int k = 0; k < 8; ++k) {
                float x = CXSpectralModel::response(v.responseCentre[k], v.responseScale[k], binCos[q]);
                r += v.formantGain[k] * pt.noisePower.value(x);
            }
        }
        v.noiseFormantSum[q] = r;
        const int b = binBand[q];
        const float frac = binFrac[q];
        float tn = interpolate(transfer, b, frac);
        float sb = interpolate(v.band, b, frac);
        v.noiseGainA[q] = v.spectralFlag ? (r + 0.05f) * sb * l * 0.0625f : sb * 0.000625f;
        v.noiseGainB[q] = timeModel ? breath * tn * 0.0625f : breath * tn * r * 0.0625f;
    }
}

bool CXNoiseSynth::breathSilent(const CXVoiceSlot& v) {
    return v.breathState == kBreathFade && !(v.fadePhase < float(kPi)) && std::isfinite(v.levelA);
}

void CXNoiseSynth::filteredBlock(uint32_t& state, const float* gains, float extra) {
    float largest = 0;
    for (int q = 0; q < 256; ++q) largest = std::max(largest, std::fabs(gains[q] * extra));
    if (largest == 0) {
        // A silent spectrum filters to silence: skip both transforms but keep
        // the generator's sequence as if they had run.
        state = kStepBlock(state);
        std::memset(fresh, 0, sizeof fresh);
        return;
    }
    whiteBlock(state, white);
    fft->forward(white, re, im);
    for (int q = 0; q < 256; ++q) {
        float g = gains[q] * extra;
        re[q] *= g;
        im[q] *= g;
    }
    re[256] = im[256] = 0;
    fft->inverse(re, im, fresh);
}

void CXNoiseSynth::crossfade(float* buf) {
    for (int i = 0; i < 256; ++i) buf[i] = window[i] * buf[i + 256] + (1 - window[i]) * fresh[i];
    std::memcpy(buf + 256, fresh + 256, sizeof(float) * 256);
}

void CXNoiseSynth::releaseHeld(CXVoiceSlot& v, bool whole) {
    if (v.noiseAHeld == 0) return;
    const int latest = v.noiseAHeldLatest;
    if (whole && v.noiseAHeld == 2) {
        // The crossfade reads the second half of the block before.
        uint32_t state = v.noiseAHeldState[latest ^ 1];
        filteredBlock(state, v.noiseAHeldGains[latest ^ 1], 1.0f);
        std::memcpy(v.noiseA + 256, fresh + 256, sizeof(float) * 256);
    }
    uint32_t state = v.noiseAHeldState[latest];
    filteredBlock(state, v.noiseAHeldGains[latest], 1.0f);
    if (whole)
        crossfade(v.noiseA);
    else
        std::memcpy(v.noiseA + 256, fresh + 256, sizeof(float) * 256);
    v.noiseAHeld = 0;
}

void CXNoiseSynth::synthesise(CXPart& pt, CXVoiceSlot& v, int stream) {
    const float* gains = stream == 0 ? v.noiseGainA : v.noiseGainB;
    float* buf = stream == 0 ? v.noiseA : v.noiseB;
    const float extra = stream == 0 ? 1.0f : pt.lane[kLaneBreath];

    if (stream == 0) {
        // Every gain finite and below 1e30: the block's noise is finite.
        bool bounded = true;
        for (int q = 0; q < 256; ++q) bounded &= std::fabs(gains[q]) < 1e30f;
        if (bounded && v.noiseABounded && breathSilent(v)) {
            // The block's first half meets a zero envelope on every frame and
            // only its second half reaches the next block: hold its generator
            // state and gains, and synthesise it when a block needs it.
            const int slot = v.noiseAHeld == 0 ? v.noiseAHeldLatest : v.noiseAHeldLatest ^ 1;
            v.noiseAHeldLatest = slot;
            v.noiseAHeldState[slot] = pt.noiseState;
            std::memcpy(v.noiseAHeldGains[slot], gains, sizeof v.noiseAHeldGains[slot]);
            v.noiseAHeld = std::min(v.noiseAHeld + 1, 2);
            pt.noiseState = kStepBlock(pt.noiseState);
            v.noiseRead = 0;
            return;
        }
        releaseHeld(v, false);
        v.noiseABounded = bounded;
    }
    filteredBlock(pt.noiseState, gains, extra);
    // Crossfade the new block's first half with the previous block's second.
    crossfade(buf);
    v.noiseRead = 0;
}

void CXNoiseSynth::mixFrames(CXPart& pt, CXVoiceSlot& v, float globalGain) {
    const float* c = pt.current;
    const float gg = globalGain;
    const float noiseMod = c[kVoiceNoiseMod];
    const float pan = std::min(std::max(c[kVoicePan], 0.0f), 1.0f);
    const bool spectral = pt.voiceModel() == 0;
    const float breathAmount = pt.breathAmount;
    const float pi = float(kPi);

    const int first = std::min(std::max(v.noiseRead, 0), kNoiseBlock - kEngineBlock);
    v.noiseRead = first + kEngineBlock;

    // The two recursions frame by frame, then the frames' independent work
    // in one pass the compiler vectorises (the same operations per frame).
    float level[kEngineBlock];
    for (int i = 0; i < kEngineBlock; ++i) {
        level[i] = v.noiseLevel;
        v.noiseLevel += v.noiseIncrement;
    }
    if (spectral) {
        // Noise modulator: a sine at the fundamental from the stored phase.
        const float w = pi * v.fundamentalFrequency;
        const float a = 2 * pi * v.fundamentalPhase;
        const float k = rendererTwoCos(w);
        float y1 = rendererSin(a - w), y2 = rendererSin(a - 2 * w);
        float mod[kEngineBlock];
        for (int i = 0; i < kEngineBlock; ++i) {
            float y = k * y1 - y2;
            y2 = y1;
            y1 = y;
            mod[i] = (1 - noiseMod) + noiseMod * (y > 0 ? y * y : 0.0f);
        }
        const float* noise = v.noiseB + first;
        for (int i = 0; i < kEngineBlock; ++i) {
            float n = noise[i] * gg * level[i] * breathAmount * 32;
            pt.buffer[2 * i] += (1 - pan) * mod[i] * n;
            pt.buffer[2 * i + 1] += pan * mod[i] * n;
        }
    }
    // The time-domain model writes its output frame from noiseB itself.
    float ph = v.fundamentalPhase + kEngineBlock * v.fundamentalFrequency * 0.5f;
    v.fundamentalPhase = ph - std::floor(ph);

    if (v.noiseAHeld > 0) {
        if (breathSilent(v)) {
            // Stream A is silent: with any finite noise value the breath is
            // +0 (or not a number when the gains overflow), as is the mix.
            v.envelope = 0.0f * v.levelA;
            const float breath = gg * 1024 * v.baseLevel * v.envelope * 0.0f;
            const float l = (1 - pan) * (breath + 0.0f), r = pan * (breath + 0.0f);
            for (int i = 0; i < kEngineBlock; ++i) {
                pt.breath[2 * i] = l;
                pt.breath[2 * i + 1] = r;
            }
            return;
        }
        // The envelope changed since the control step: the held block is needed.
        releaseHeld(v, true);
    }

    // Breath and burst envelope.
    for (int i = 0; i < kEngineBlock; ++i) {
        float x = 0;
        bool crossfade = false;
        switch (v.breathState) {
            case kBreathClick: {
                int j = v.clickCounter;
                float shape = clickShape[j % 24];
                x = (j <= 24 ? 0.002f : -0.0008f) * v.levelA * shape * gg * v.baseLevel;
                if (++v.clickCounter > 120) v.breathState = kBreathAttack;
                crossfade = true;
                break;
            }
            case kBreathAttack: crossfade = true; break;
            case kBreathHold:
                if (--v.hold < 0) v.breathState = kBreathFade;
                break;
            default: {
                float f = 0;
                if (v.fadePhase < pi) {
                    v.fadePhase += v.fadeIncrement;
                    f = raisedCosine(v.fadePhase);
                }
                v.envelope = f * v.levelA;
                break;
            }
        }
        if (crossfade) {
            float f = 0;
            if (v.crossfadePhase < pi) {
                v.crossfadePhase += v.crossfadeIncrement;
                f = raisedCosine(v.crossfadePhase);
            } else if (v.breathState == kBreathAttack) {
                v.breathState = kBreathHold;
            }
            v.envelope = f * v.levelB + (1 - f) * v.levelA;
        }
        float breath = gg * 1024 * v.baseLevel * v.envelope * v.noiseA[first + i];
        pt.breath[2 * i] = (1 - pan) * (breath + x);
        pt.breath[2 * i + 1] = pan * (breath + x);
    }
}
