// The noise spectra's band interpolation with AVX-512. This unit alone is
// compiled for AVX-512 without fused multiply-adds (see CMakeLists.txt);
// the noise synthesis calls it only where the CPU has it. Each bin gets the
// portable loop's operations, so the same values to the bit.
#include "engine/noise_synth.h"

#if defined(__AVX512F__)

#include <immintrin.h>

// out[q] = curve[b] + frac * (curve[b + 1] - curve[b]) for b = band[q] < 47,
// curve[47] otherwise; q = 0 .. 255. The 48 band values sit in three
// vectors: two-source permutes read bands 0 .. 31, a one-source permute of
// the third vector bands 32 .. 47.
void CXNoiseSynth::interpolateBandsAVX512(const float* curve, float* out) const {
    const __m512 c0 = _mm512_loadu_ps(curve), c1 = _mm512_loadu_ps(curve + 16), c2 = _mm512_loadu_ps(curve + 32);
    const __m512i thirtyTwo = _mm512_set1_epi32(32), one = _mm512_set1_epi32(1);
    const __m512i last = _mm512_set1_epi32(47);
    auto at = [&](__m512i b) {
        const __m512 low = _mm512_permutex2var_ps(c0, b, c1);
        const __m512i high = _mm512_sub_epi32(b, thirtyTwo);
        const __m512 top = _mm512_permutex2var_ps(c2, high, c2);
        return _mm512_mask_blend_ps(_mm512_cmpge_epi32_mask(b, thirtyTwo), low, top);
    };
    for (int q = 0; q < 256; q += 16) {
        const __m512i b = _mm512_loadu_si512(binBand + q);
        const __m512 frac = _mm512_loadu_ps(binFrac + q);
        const __mmask16 inside = _mm512_cmplt_epi32_mask(b, last);
        const __m512 lo = at(b);
        // Band 47 has no next band (its lanes take curve[47] below).
        const __m512 hi = at(_mm512_mask_blend_epi32(inside, last, _mm512_add_epi32(b, one)));
        const __m512 value = _mm512_add_ps(lo, _mm512_mul_ps(frac, _mm512_sub_ps(hi, lo)));
        _mm512_storeu_ps(out + q, _mm512_mask_blend_ps(inside, _mm512_set1_ps(curve[47]), value));
    }
}

bool CXNoiseSynth::hasAVX512() {
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}

#else

void CXNoiseSynth::interpolateBandsAVX512(const float*, float*) const {}
bool CXNoiseSynth::hasAVX512() { return false; }

#endif
