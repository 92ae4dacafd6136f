// The saturator sixteen samples wide. This unit alone is compiled for
// AVX-512 without fused multiply-adds (see CMakeLists.txt).
#include "engine/saturator.h"

#if defined(__AVX512F__)

#include <immintrin.h>

void saturateAVX512(const CTLBase& shape, const float* in, float* out, int n) {
    // The shape's table holds one slope and offset pair per segment, at indices 2k and 2k + 1.
    const float* seg = shape.data();
    const __m512 lowest = _mm512_set1_ps(-2.0f), highest = _mm512_set1_ps(2.0f), half = _mm512_set1_ps(0.5f);
    const __m512 origin = _mm512_set1_ps(shape.origin()), scale = _mm512_set1_ps(shape.inverseStep());
    const __m512i zero = _mm512_setzero_si512(), last = _mm512_set1_epi32(shape.segments() - 1);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m512 x = _mm512_loadu_ps(in + i);
        // Not a number -> 0, then held to +-2 (the order of CTLShapes::at).
        x = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(x, x, _CMP_EQ_OQ), x);
        x = _mm512_mask_mov_ps(x, _mm512_cmp_ps_mask(x, lowest, _CMP_LT_OQ), lowest);
        x = _mm512_mask_mov_ps(x, _mm512_cmp_ps_mask(x, highest, _CMP_GT_OQ), highest);
        const __m512 t = _mm512_mul_ps(_mm512_sub_ps(x, origin), scale);
        // Adding 0.5 before truncating picks the nearest segment: t = 2.3 gives 2.8, so k = 2; the
        // clamp holds k within the table.
        __m512i k = _mm512_cvttps_epi32(_mm512_add_ps(t, half));
        k = _mm512_min_epi32(_mm512_max_epi32(k, zero), last);
        const __m512i pair = _mm512_slli_epi32(k, 1);
        // Gathers scale each index by 4 bytes, one float per entry.
        const __m512 slope = _mm512_i32gather_ps(pair, seg, 4);
        const __m512 offset = _mm512_i32gather_ps(_mm512_add_epi32(pair, _mm512_set1_epi32(1)), seg, 4);
        _mm512_storeu_ps(out + i, _mm512_add_ps(_mm512_mul_ps(t, slope), offset));
    }
    // The last n mod 16 samples, four when n is 20, take the reference path.
    if (i < n) saturateReference(shape, in + i, out + i, n - i);
}

bool saturatorHasAVX512() {
    // The CPU is asked once, on the first call.
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}

#else

// Built without AVX-512, the wide form runs the reference and reports no support.
void saturateAVX512(const CTLBase& shape, const float* in, float* out, int n) { saturateReference(shape, in, out, n); }
bool saturatorHasAVX512() { return false; }

#endif
