#include "engine/noise_synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/spectral_model.h"
#include "support/numeric.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// Whether some |gains[q] * extra| (q < 256) is above limit; with orEqual,
// at or above it or not a number (i.e. not below it).
bool anyAbove(const float* gains, float extra, float limit, bool orEqual = false) {
#if defined(__SSE2__)
    const __m128 sign = _mm_set1_ps(-0.0f), e = _mm_set1_ps(extra), top = _mm_set1_ps(limit);
    __m128 any = _mm_setzero_ps();
    for (int q = 0; q < 256; q += 4) {
        const __m128 a = _mm_andnot_ps(sign, _mm_mul_ps(_mm_loadu_ps(gains + q), e));
        any = _mm_or_ps(any, orEqual ? _mm_cmpnlt_ps(a, top) : _mm_cmpgt_ps(a, top));
    }
    return _mm_movemask_ps(any) != 0;
#else
    bool any = false;
    for (int q = 0; q < 256; ++q) {
        const float a = std::fabs(gains[q] * extra);
        any |= orEqual ? !(a < limit) : a > limit;
    }
    return any;
#endif
}

#if defined(__x86_64__) || defined(__i386__)
#define LYRENA_NOISE_AVX2 1
constexpr Jump kStep32(32);

// The same sequence from 32 interleaved runs, eight in each of four
// vectors (integer arithmetic: the same values to the bit).
__attribute__((target("avx2"))) void whiteBlockAVX2(uint32_t& state, float* out) {
    alignas(32) uint32_t start[32];
    uint32_t s = state;
    for (int q = 0; q < 32; ++q) start[q] = s = s * kMul + kAdd;
    __m256i run[4];
    for (int r = 0; r < 4; ++r) run[r] = _mm256_load_si256(reinterpret_cast<const __m256i*>(start + 8 * r));
    const __m256i mul = _mm256_set1_epi32(int(kStep32.mul)), add = _mm256_set1_epi32(int(kStep32.add));
    const __m256i mantissa = _mm256_set1_epi32(0x7FFFFF), one = _mm256_set1_epi32(0x3F800000);
    const __m256 oneF = _mm256_set1_ps(1.0f);
    for (int i = 0; i < CFFT::kSize; i += 32)
        for (int r = 0; r < 4; ++r) {
            __m256i bits = _mm256_or_si256(_mm256_and_si256(run[r], mantissa), one);
            _mm256_storeu_ps(out + i + 8 * r, _mm256_sub_ps(_mm256_castsi256_ps(bits), oneF));
            run[r] = _mm256_add_epi32(_mm256_mullo_epi32(run[r], mul), add);
        }
    state = kStepBlock(state);
}

bool hasAVX2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
#define LYRENA_NOISE_AVX2 0
#endif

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

    float* sum = v.noiseFormantSum;
    if (!same) {
        float threshold = 0, r = 0;
        for (int q = 1; q < 256; ++q) {
            float pq = binPitch[q];
            if (pq >= threshold) {
                // The formant sum changes slowly with pitch: every 0.2 octave.
                while (threshold <= pq) threshold += 0.0125f;
                r = 0;
                for (int k = 0; k < 8; ++k) {
                    float x = CXSpectralModel::response(v.responseCentre[k], v.responseScale[k], binCos[q]);
                    r += v.formantGain[k] * pt.noisePower.value(x);
                }
            }
            sum[q] = r;
        }
    }

    // The bins' levels: the same expressions per bin as ever, in loops
    // without branches or recursions (the fade's powers come first).
    float l[256];
    if (lStep == 1) {
        for (int q = 1; q < 256; ++q) l[q] = 1;
    } else {
        float lq = 1;
        for (int q = 1; q < 256; ++q) l[q] = lq *= lStep;
    }
    float tn[256], sb[256];
    interpolateBands(transfer, tn);
    interpolateBands(v.band, sb);
    float* gainA = v.noiseGainA;
    float* gainB = v.noiseGainB;
    gainA[0] = gainB[0] = 0;
    if (v.spectralFlag)
        for (int q = 1; q < 256; ++q) gainA[q] = (sum[q] + 0.05f) * sb[q] * l[q] * 0.0625f;
    else
        for (int q = 1; q < 256; ++q) gainA[q] = sb[q] * 0.000625f;
    if (timeModel)
        for (int q = 1; q < 256; ++q) gainB[q] = breath * tn[q] * 0.0625f;
    else
        for (int q = 1; q < 256; ++q) gainB[q] = breath * tn[q] * sum[q] * 0.0625f;
}

void CXNoiseSynth::interpolateBands(const float* curve, float* out) const {
    if (wideNoise && hasAVX512()) return interpolateBandsAVX512(curve, out);
    for (int q = 0; q < 256; ++q) out[q] = interpolate(curve, binBand[q], binFrac[q]);
}

bool CXNoiseSynth::breathSilent(const CXVoiceSlot& v) {
    return v.breathState == kBreathFade && !(v.fadePhase < float(kPi)) && std::isfinite(v.levelA);
}

void CXNoiseSynth::filteredBlock(uint32_t& state, const float* gains, float extra) {
    // The largest |gain| is 0 when no gain is above 0 (a gain that is not a
    // number never was the largest): one pass the compiler vectorises.
    if (!anyAbove(gains, extra, 0.0f)) {
        // A silent spectrum filters to silence: skip both transforms but keep
        // the generator's sequence as if they had run.
        state = kStepBlock(state);
        std::memset(fresh, 0, sizeof fresh);
        return;
    }
#if LYRENA_NOISE_AVX2
    if (wideNoise && hasAVX2())
        whiteBlockAVX2(state, white);
    else
#endif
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
        const bool bounded = !anyAbove(gains, 1.0f, 1e30f, true);
        if (holdSilent && bounded && v.noiseABounded && breathSilent(v)) {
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

void CXNoiseSynth::recursions(const CXVoiceSlot& v, float* y, float* level) const {
    // Noise modulator: a sine at the fundamental from the stored phase.
    const float pi = float(kPi);
    const float w = pi * v.fundamentalFrequency;
    const float a = 2 * pi * v.fundamentalPhase;
    const float k = rendererTwoCos(w);
    float y1 = rendererSin(a - w), y2 = rendererSin(a - 2 * w);
    float l = v.noiseLevel;
    for (int i = 0; i < kEngineBlock; ++i) {
        y[i] = k * y1 - y2;
        y2 = y1;
        y1 = y[i];
        level[i] = l;
        l += v.noiseIncrement;
    }
    level[kEngineBlock] = l;
}

void CXNoiseSynth::mixFrames(CXPart& pt, CXVoiceSlot& v, float globalGain) {
    recursions(v, modulator[0], noiseLevels[0]);
    mixSlot(pt, v, globalGain, modulator[0], noiseLevels[0]);
}

void CXNoiseSynth::mixFrames(CXPart* const* parts, CXVoiceSlot* const* slots, int count, float globalGain) {
#if defined(__SSE2__)
    // The recursions of four slots in the lanes of one vector (the same
    // operations per slot), two vectors side by side, turned into per-slot
    // rows four frames at a time.
    int s = 0;
    while (grouped && s + 4 <= count) {
        const int groups = s + 8 <= count ? 2 : 1;
        const float pi = float(kPi);
        alignas(16) float k[8], y1[8], y2[8], level[8], increment[8];
        for (int j = 0; j < 4 * groups; ++j) {
            const CXVoiceSlot& v = *slots[s + j];
            const float w = pi * v.fundamentalFrequency;
            const float a = 2 * pi * v.fundamentalPhase;
            k[j] = rendererTwoCos(w);
            y1[j] = rendererSin(a - w);
            y2[j] = rendererSin(a - 2 * w);
            level[j] = v.noiseLevel;
            increment[j] = v.noiseIncrement;
        }
        __m128 kv[2], inc[2], a1[2], a2[2], l[2];
        for (int g = 0; g < groups; ++g) {
            kv[g] = _mm_load_ps(k + 4 * g);
            inc[g] = _mm_load_ps(increment + 4 * g);
            a1[g] = _mm_load_ps(y1 + 4 * g);
            a2[g] = _mm_load_ps(y2 + 4 * g);
            l[g] = _mm_load_ps(level + 4 * g);
        }
        for (int i = 0; i < kEngineBlock; i += 4) {
#pragma GCC unroll 2
            for (int g = 0; g < groups; ++g) {
                __m128 y[4], lv[4];
                for (int f = 0; f < 4; ++f) {
                    y[f] = _mm_sub_ps(_mm_mul_ps(kv[g], a1[g]), a2[g]);
                    a2[g] = a1[g];
                    a1[g] = y[f];
                    lv[f] = l[g];
                    l[g] = _mm_add_ps(l[g], inc[g]);
                }
                _MM_TRANSPOSE4_PS(y[0], y[1], y[2], y[3]);
                _MM_TRANSPOSE4_PS(lv[0], lv[1], lv[2], lv[3]);
                for (int j = 0; j < 4; ++j) {
                    _mm_storeu_ps(modulator[4 * g + j] + i, y[j]);
                    _mm_storeu_ps(noiseLevels[4 * g + j] + i, lv[j]);
                }
            }
        }
        for (int g = 0; g < groups; ++g) _mm_store_ps(level + 4 * g, l[g]);
        for (int j = 0; j < 4 * groups; ++j) {
            noiseLevels[j][kEngineBlock] = level[j];
            mixSlot(*parts[s + j], *slots[s + j], globalGain, modulator[j], noiseLevels[j]);
        }
        s += 4 * groups;
    }
    for (; s < count; ++s) mixFrames(*parts[s], *slots[s], globalGain);
#else
    for (int s = 0; s < count; ++s) mixFrames(*parts[s], *slots[s], globalGain);
#endif
}

void CXNoiseSynth::mixSlot(CXPart& pt, CXVoiceSlot& v, float globalGain, const float* y, const float* level) {
    const float* c = pt.current;
    const float gg = globalGain;
    const float noiseMod = c[kVoiceNoiseMod];
    const float pan = std::min(std::max(c[kVoicePan], 0.0f), 1.0f);
    const bool spectral = pt.voiceModel() == 0;
    const float breathAmount = pt.breathAmount;
    const float pi = float(kPi);

    const int first = std::min(std::max(v.noiseRead, 0), kNoiseBlock - kEngineBlock);
    v.noiseRead = first + kEngineBlock;

    if (spectral) {
        const float* noise = v.noiseB + first;
        float* out = pt.buffer;
        int i = 0;
#if defined(__SSE2__)
        // Four frames at a time, the same operations as the loop below.
        const __m128 zero = _mm_setzero_ps(), keep = _mm_set1_ps(1 - noiseMod), nm = _mm_set1_ps(noiseMod);
        const __m128 g = _mm_set1_ps(gg), ba = _mm_set1_ps(breathAmount), k32 = _mm_set1_ps(32.0f);
        const __m128 left = _mm_set1_ps(1 - pan), right = _mm_set1_ps(pan);
        for (; i < kEngineBlock; i += 4) {
            const __m128 yv = _mm_loadu_ps(y + i);
            const __m128 square = _mm_and_ps(_mm_cmpgt_ps(yv, zero), _mm_mul_ps(yv, yv));
            const __m128 mod = _mm_add_ps(keep, _mm_mul_ps(nm, square));
            __m128 n = _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(noise + i), g), _mm_loadu_ps(level + i));
            n = _mm_mul_ps(_mm_mul_ps(n, ba), k32);
            const __m128 l = _mm_mul_ps(_mm_mul_ps(left, mod), n), r = _mm_mul_ps(_mm_mul_ps(right, mod), n);
            _mm_storeu_ps(out + 2 * i, _mm_add_ps(_mm_loadu_ps(out + 2 * i), _mm_unpacklo_ps(l, r)));
            _mm_storeu_ps(out + 2 * i + 4, _mm_add_ps(_mm_loadu_ps(out + 2 * i + 4), _mm_unpackhi_ps(l, r)));
        }
#endif
        for (; i < kEngineBlock; ++i) {
            const float square = y[i] * y[i];
            float mod = (1 - noiseMod) + noiseMod * (y[i] > 0 ? square : 0.0f);
            float n = noise[i] * gg * level[i] * breathAmount * 32;
            out[2 * i] += (1 - pan) * mod * n;
            out[2 * i + 1] += pan * mod * n;
        }
    }
    // The time-domain model writes its output frame from noiseB itself.
    v.noiseLevel = level[kEngineBlock];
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
