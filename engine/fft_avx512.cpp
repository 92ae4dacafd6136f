// The 512-point real transform with AVX-512. This unit alone is compiled for
// AVX-512 without fused multiply-adds (see CMakeLists.txt); CFFT calls it
// only where the CPU has it. Every value goes through the same operations
// as in the portable transform (fft.cpp), so the results are bit-identical:
// only the order in which independent butterflies run differs.
//
// The 256 complex values are held as sixteen vectors of sixteen. The first
// four stages pair positions that differ in the low four bits: with vector
// c holding positions 16 r + c in its lanes r, they pair whole vectors. A
// transpose then puts positions 16 r .. 16 r + 15 into vector r, and the
// last four stages pair whole vectors again, the twiddles per lane.
#include "engine/fft.h"

#if defined(__AVX512F__)

#include <immintrin.h>

namespace {

struct Block {
    __m512 re[16], im[16];
};

inline __m512 negate(__m512 x) {
    return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(x), _mm512_set1_epi32(int(0x80000000u))));
}

// x's lanes in the order of index (0 .. 15); the two-source permute, as
// the one-source one draws a false uninitialised-value warning.
inline __m512 permuted(__m512 x, __m512i index) { return _mm512_permutex2var_ps(x, index, x); }

// Lanes in reversed order.
inline __m512 reversed(__m512 x) {
    return permuted(x, _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

// The bit reversal of four bits as lane indices.
inline __m512i reverse4() { return _mm512_setr_epi32(0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15); }
inline int rev4(int c) { return ((c & 1) << 3) | ((c & 2) << 1) | ((c & 4) >> 1) | ((c & 8) >> 3); }

// One butterfly of the portable transform, lane by lane.
inline void butterfly(__m512& ar, __m512& ai, __m512& br, __m512& bi, __m512 wr, __m512 wi) {
    __m512 tr = _mm512_sub_ps(_mm512_mul_ps(br, wr), _mm512_mul_ps(bi, wi));
    __m512 ti = _mm512_add_ps(_mm512_mul_ps(br, wi), _mm512_mul_ps(bi, wr));
    br = _mm512_sub_ps(ar, tr);
    bi = _mm512_sub_ps(ai, ti);
    ar = _mm512_add_ps(ar, tr);
    ai = _mm512_add_ps(ai, ti);
}

// 16 x 16 transpose: for each bit, rows i and i + b swap their off-diagonal
// b-wide blocks.
template <int b>
inline void transposeRound(__m512* r) {
    alignas(64) int lo[16], hi[16];
#pragma GCC unroll 16
    for (int l = 0; l < 16; ++l) {
        lo[l] = (l & b) ? 16 + l - b : l;
        hi[l] = (l & b) ? 16 + l : l + b;
    }
    const __m512i ilo = _mm512_load_si512(lo), ihi = _mm512_load_si512(hi);
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
        if (i & b) continue;
        __m512 x = r[i], y = r[i + b];
        r[i] = _mm512_permutex2var_ps(x, ilo, y);
        r[i + b] = _mm512_permutex2var_ps(x, ihi, y);
    }
}
inline void transpose(__m512* r) {
    transposeRound<1>(r);
    transposeRound<2>(r);
    transposeRound<4>(r);
    transposeRound<8>(r);
}

struct Tables {
    const float *cosTable, *sinTable, *stageCos, *stageSin;
};

// d holds the bit-reversed input as vectors of positions 16 r + c (vector c,
// lane r); afterwards d.re[r] holds positions 16 r .. 16 r + 15. Unrolled
// whole and inlined, so that the block stays in registers.
__attribute__((always_inline)) inline void blockTransform(Block& d, bool inverse, const Tables& t) {
    const float* cosTable = t.cosTable;
    const float* sinTable = t.sinTable;
    const float* stageCos = t.stageCos;
    const float* stageSin = t.stageSin;
    constexpr int kHalf = CFFT::kSize / 2;
    const float sign = inverse ? 1.0f : -1.0f;
#pragma GCC unroll 4
    for (int half = 1; half < 16; half <<= 1) {
        const int step = kHalf / (2 * half);
#pragma GCC unroll 16
        for (int c = 0; c < 16; ++c) {
            if (c & half) continue;
            const int k = c & (half - 1);
            const __m512 wr = _mm512_set1_ps(cosTable[k * step]), wi = _mm512_set1_ps(sign * sinTable[k * step]);
            butterfly(d.re[c], d.im[c], d.re[c + half], d.im[c + half], wr, wi);
        }
    }
    transpose(d.re);
    transpose(d.im);
    const __m512 sv = _mm512_set1_ps(sign);
#pragma GCC unroll 4
    for (int h = 1; h < 16; h <<= 1) {
        const int half = 16 * h;
#pragma GCC unroll 16
        for (int r = 0; r < 16; ++r) {
            if (r & h) continue;
            const int k = 16 * (r & (h - 1));
            const __m512 wr = _mm512_loadu_ps(stageCos + half - 1 + k);
            const __m512 wi = _mm512_mul_ps(sv, _mm512_loadu_ps(stageSin + half - 1 + k));
            butterfly(d.re[r], d.im[r], d.re[r + h], d.im[r + h], wr, wi);
        }
    }
}

}  // namespace

void CFFT::forwardAVX512(const float* x, float* re, float* im) const {
    Block d;
    // Even samples as real, odd as imaginary parts, in bit-reversed order.
    const __m512i rev = reverse4();
    const __m512i even = _mm512_slli_epi32(rev, 1);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    for (int c = 0; c < 16; ++c) {
        const float* row = x + 32 * rev4(c);
        __m512 a = _mm512_loadu_ps(row), b = _mm512_loadu_ps(row + 16);
        d.re[c] = _mm512_permutex2var_ps(a, even, b);
        d.im[c] = _mm512_permutex2var_ps(a, odd, b);
    }
    blockTransform(d, false, {cosTable, sinTable, stageCos, stageSin});
    for (int r = 0; r < 16; ++r) {
        _mm512_storeu_ps(re + 16 * r, d.re[r]);
        _mm512_storeu_ps(im + 16 * r, d.im[r]);
    }
    re[kHalf] = re[0];
    im[kHalf] = im[0];
    // The split of fft.cpp, sixteen bins k and their partners 256 - k at
    // once; every bin is read before any is written.
    const __m512 half = _mm512_set1_ps(0.5f), minusHalf = _mm512_set1_ps(-0.5f);
    for (int j = 0; j < 8; ++j) {
        const int k = 16 * j, m = kHalf - 15 - k;  // partners m + 15 .. m in lanes 0 .. 15
        __m512 zr = _mm512_loadu_ps(re + k), zi = _mm512_loadu_ps(im + k);
        __m512 cr = reversed(_mm512_loadu_ps(re + m)), ci = negate(reversed(_mm512_loadu_ps(im + m)));
        __m512 er = _mm512_mul_ps(half, _mm512_add_ps(zr, cr)), ei = _mm512_mul_ps(half, _mm512_add_ps(zi, ci));
        __m512 orr = _mm512_mul_ps(half, _mm512_sub_ps(zi, ci)), oi = _mm512_mul_ps(minusHalf, _mm512_sub_ps(zr, cr));
        __m512 wr = _mm512_loadu_ps(postCos + k), wi = negate(_mm512_loadu_ps(postSin + k));
        __m512 tr = _mm512_sub_ps(_mm512_mul_ps(wr, orr), _mm512_mul_ps(wi, oi));
        __m512 ti = _mm512_add_ps(_mm512_mul_ps(wr, oi), _mm512_mul_ps(wi, orr));
        __m512 ei2 = negate(ei), oi2 = negate(oi);
        __m512 w2r = reversed(_mm512_loadu_ps(postCos + m)), w2i = negate(reversed(_mm512_loadu_ps(postSin + m)));
        __m512 t2r = _mm512_sub_ps(_mm512_mul_ps(w2r, orr), _mm512_mul_ps(w2i, oi2));
        __m512 t2i = _mm512_add_ps(_mm512_mul_ps(w2r, oi2), _mm512_mul_ps(w2i, orr));
        _mm512_storeu_ps(re + k, _mm512_add_ps(er, tr));
        _mm512_storeu_ps(im + k, _mm512_add_ps(ei, ti));
        _mm512_storeu_ps(re + m, reversed(_mm512_add_ps(er, t2r)));
        _mm512_storeu_ps(im + m, reversed(_mm512_add_ps(ei2, t2i)));
    }
    splitMiddle(re, im);
}

void CFFT::inverseAVX512(float* re, float* im, float* x) const {
    const __m512 half = _mm512_set1_ps(0.5f);
    for (int j = 0; j < 8; ++j) {
        const int k = 16 * j, m = kHalf - 15 - k;
        __m512 ar = _mm512_loadu_ps(re + k), ai = _mm512_loadu_ps(im + k);
        __m512 br = reversed(_mm512_loadu_ps(re + m)), bi = reversed(_mm512_loadu_ps(im + m));
        __m512 er = _mm512_mul_ps(half, _mm512_add_ps(ar, br)), ei = _mm512_mul_ps(half, _mm512_sub_ps(ai, bi));
        __m512 dr = _mm512_mul_ps(half, _mm512_sub_ps(ar, br)), di = _mm512_mul_ps(half, _mm512_add_ps(ai, bi));
        __m512 wr = _mm512_loadu_ps(postCos + k), wi = _mm512_loadu_ps(postSin + k);
        __m512 orr = _mm512_sub_ps(_mm512_mul_ps(dr, wr), _mm512_mul_ps(di, wi));
        __m512 oi = _mm512_add_ps(_mm512_mul_ps(dr, wi), _mm512_mul_ps(di, wr));
        __m512 er2 = _mm512_mul_ps(half, _mm512_add_ps(br, ar)), ei2 = _mm512_mul_ps(half, _mm512_sub_ps(bi, ai));
        __m512 dr2 = _mm512_mul_ps(half, _mm512_sub_ps(br, ar)), di2 = _mm512_mul_ps(half, _mm512_add_ps(bi, ai));
        __m512 w2r = reversed(_mm512_loadu_ps(postCos + m)), w2i = reversed(_mm512_loadu_ps(postSin + m));
        __m512 or2 = _mm512_sub_ps(_mm512_mul_ps(dr2, w2r), _mm512_mul_ps(di2, w2i));
        __m512 oi2 = _mm512_add_ps(_mm512_mul_ps(dr2, w2i), _mm512_mul_ps(di2, w2r));
        _mm512_storeu_ps(re + k, _mm512_sub_ps(er, oi));
        _mm512_storeu_ps(im + k, _mm512_add_ps(ei, orr));
        // Bin 256 (the partner of bin 0, last lane of the first group) is not written.
        const __mmask16 keep = j == 0 ? __mmask16(0x7FFF) : __mmask16(0xFFFF);
        _mm512_mask_storeu_ps(re + m, keep, reversed(_mm512_sub_ps(er2, oi2)));
        _mm512_mask_storeu_ps(im + m, keep, reversed(_mm512_add_ps(ei2, or2)));
    }
    joinMiddle(re, im);
    Block d;
    const __m512i rev = reverse4();
    for (int c = 0; c < 16; ++c) {
        d.re[c] = permuted(_mm512_loadu_ps(re + 16 * rev4(c)), rev);
        d.im[c] = permuted(_mm512_loadu_ps(im + 16 * rev4(c)), rev);
    }
    blockTransform(d, true, {cosTable, sinTable, stageCos, stageSin});
    const __m512 scale = _mm512_set1_ps(1.0f / kHalf);
    const __m512i lo = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i hi = _mm512_add_epi32(lo, _mm512_set1_epi32(8));
    for (int r = 0; r < 16; ++r) {
        __m512 a = _mm512_mul_ps(d.re[r], scale), b = _mm512_mul_ps(d.im[r], scale);
        _mm512_storeu_ps(x + 32 * r, _mm512_permutex2var_ps(a, lo, b));
        _mm512_storeu_ps(x + 32 * r + 16, _mm512_permutex2var_ps(a, hi, b));
    }
}

bool CFFT::hasAVX512() {
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}

#else

void CFFT::forwardAVX512(const float* x, float* re, float* im) const { forwardPortable(x, re, im); }
void CFFT::inverseAVX512(float* re, float* im, float* x) const { inversePortable(re, im, x); }
bool CFFT::hasAVX512() { return false; }

#endif
