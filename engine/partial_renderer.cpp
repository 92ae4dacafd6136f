/*
 * Renders sinusoidal partials four at a time by the recursion y[n] = 2 cos(w) y[n-1] - y[n-2],
 * each with linear left and right gain ramps, and adds the products into an interleaved lane
 * buffer: eight floats per frame (four left lanes, then four right) in stereo, four in mono. Each
 * entry point first seeds the recursion from the partial's frequency and phase with polynomial
 * sine and cosine, moves the stored phase on by one block, runs the frames, and then sets each
 * gain to its end value. Scalar, SSE, AVX/FMA and AVX-512 variants take 4, 8, 16, 32 or 64
 * partials; the wider ones sum several groups into the same four lanes. Where a variant is not
 * compiled, a forwarding version with the same partial count runs narrower code, and the
 * partialRendererHas functions report which paths the build and CPU allow.
 */
#include "engine/partial_renderer.h"

#include <cmath>

#include "support/numeric.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>

// Set only when SSE2 is enabled at compile time; it decides whether the vector code below is
// compiled at all or the SSE entry points forward to the scalar ones.
#define LYRENA_HAS_SSE 1
#else
#define LYRENA_HAS_SSE 0
#endif

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kHalfPi = 1.57079632679490f;
constexpr float kThreeHalfPi = 4.71238898038469f;

// Taylor terms of cos (to x^10) and sin (to x^11); accurate to single
// precision over the folded ranges [0, pi/2] and [-pi/2, pi/2].
constexpr float c2 = -1.0f / 2, c4 = 1.0f / 24, c6 = -1.0f / 720, c8 = 1.0f / 40320, c10 = -1.0f / 3628800;
constexpr float s3 = -1.0f / 6, s5 = 1.0f / 120, s7 = -1.0f / 5040, s9 = 1.0f / 362880, s11 = -1.0f / 39916800;

// Folds any x into [-pi, pi).
inline float wrapPi(float x) { return x - kTwoPi * std::floor((x + kPi) * (1.0f / kTwoPi)); }

}  // namespace

// Returns 2 cos w: w is folded into [0, pi/2], where the Taylor series is accurate, and the sign
// comes back through cos(pi - w) = -cos w. For example, w = 2pi/3 folds to pi/3 with sign -2,
// giving -2 * 0.5 = -1.
float rendererTwoCos(float w) {
    // w = pi F lies in [0, pi] for F in [0, 1]; wider inputs are folded.
    w = std::fabs(wrapPi(w));
    // The recursion's factor 2 sits in the sign, so the coefficient comes out of one multiply.
    float sign = 2.0f;
    if (w > kHalfPi) {
        w = kPi - w;
        sign = -2.0f;
    }
    float x2 = w * w;
    return sign * (1 + x2 * (c2 + x2 * (c4 + x2 * (c6 + x2 * (c8 + x2 * c10)))));
}

// Returns sin x by mirroring through sin(pi - x) = sin x, so the odd polynomial only sees [-pi/2,
// pi/2]. For example, x = 2.5 becomes pi - 2.5, about 0.642.
float rendererSin(float x) {
    // wrapPi example: x = 4 gives floor((4 + pi) / 2pi) = 1, so 4 - 2pi, about -2.283.
    x = wrapPi(x);
    if (x > kHalfPi) x = kPi - x;
    if (x < -kHalfPi) x = -kPi - x;
    float x2 = x * x;
    return x * (1 + x2 * (s3 + x2 * (s5 + x2 * (s7 + x2 * (s9 + x2 * s11)))));
}

namespace {

// A partial's recursion at the block's start (k = 2 cos w, the sines one and
// two samples back), and its phase moved on by the block; a phase that is no
// number starts again at 0.
void startSine(CXPartial& r, float& k, float& y1, float& y2) {
    // w is the per-sample angle in radians (F/2 cycles per sample); a is the block's starting
    // phase, stored in cycles, turned into radians.
    float w = kPi * r.frequency;
    float a = kTwoPi * r.phase;
    k = rendererTwoCos(w);
    // With the sines one and two samples before a, the first output k y1 - y2 is sin(a), by sin(a)
    // = 2 cos w sin(a - w) - sin(a - 2w).
    y1 = rendererSin(a - w);
    y2 = rendererSin(a - 2 * w);
    // 128 F cycles is the advance over 256 samples at F/2 cycles each; subtracting the integer
    // conversion leaves only the part within one cycle.
    float ph = numeric::finiteOr(r.phase + r.frequency * 128.0f);
    r.phase = ph - float(numeric::toInt<int>(ph, 0));
}

// The ramps land on their targets exactly.
void landGains(CXPartial* const p[4]) {
    // Adding the increment once per frame in float can miss endL and endR by rounding; assigning
    // the end values keeps that error from carrying into the next block's ramp.
    for (int i = 0; i < 4; ++i) {
        p[i]->gainL = p[i]->endL;
        p[i]->gainR = p[i]->endR;
    }
}

}  // namespace

// Stereo reference path for one group. Partial i adds y times its left gain into lane i, and times
// its right gain into lane 4 + i, of each eight-float frame; lanes.v must hold kRenderFrames such
// frames.
void renderPartialsScalar(CXPartial* const p[4], CXLaneBuffer& lanes) {
    float k[4], y1[4], y2[4], gl[4], gr[4], dl[4], dr[4];  // per partial
    for (int i = 0; i < 4; ++i) {
        startSine(*p[i], k[i], y1[i], y2[i]);
        gl[i] = p[i]->gainL;
        gr[i] = p[i]->gainR;
        dl[i] = p[i]->incL;
        dr[i] = p[i]->incR;
    }
    float* out = lanes.v;
    for (int f = 0; f < kRenderFrames; ++f, out += 8) {
        for (int i = 0; i < 4; ++i) {
            float y = k[i] * y1[i] - y2[i];
            out[i] += y * gl[i];
            out[4 + i] += y * gr[i];
            // The gains step after the sample is written, so frame f uses gain + f * increment.
            gl[i] += dl[i];
            gr[i] += dr[i];
            y2[i] = y1[i];
            y1[i] = y;
        }
    }
    landGains(p);
}

// Mono form: four floats per frame, and only gainL and incL are read; gainR is still set to endR
// by landGains.
void renderPartialsMonoScalar(CXPartial* const p[4], CXLaneBuffer& lanes) {
    float k[4], y1[4], y2[4], g[4], d[4];
    for (int i = 0; i < 4; ++i) {
        startSine(*p[i], k[i], y1[i], y2[i]);
        g[i] = p[i]->gainL;
        d[i] = p[i]->incL;
    }
    float* out = lanes.v;
    for (int f = 0; f < kRenderFrames; ++f, out += 4) {
        for (int i = 0; i < 4; ++i) {
            float y = k[i] * y1[i] - y2[i];
            out[i] += y * g[i];
            g[i] += d[i];
            y2[i] = y1[i];
            y1[i] = y;
        }
    }
    landGains(p);
}

#if LYRENA_HAS_SSE

namespace {

// The renderer's constants as four-wide vectors, built once.
struct Constants {
    __m128 pi = _mm_set1_ps(kPi), twoPi = _mm_set1_ps(kTwoPi), halfPi = _mm_set1_ps(kHalfPi);
    __m128 threeHalfPi = _mm_set1_ps(kThreeHalfPi), invTwoPi = _mm_set1_ps(1.0f / kTwoPi);
    __m128 two = _mm_set1_ps(2.0f), minusTwo = _mm_set1_ps(-2.0f), one = _mm_set1_ps(1.0f);
    __m128 half = _mm_set1_ps(0.5f), half128 = _mm_set1_ps(128.0f);
    // Every bit but the sign bit: an AND with it gives |x| lane by lane.
    __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 c2v = _mm_set1_ps(c2), c4v = _mm_set1_ps(c4), c6v = _mm_set1_ps(c6), c8v = _mm_set1_ps(c8),
           c10v = _mm_set1_ps(c10);
    __m128 s3v = _mm_set1_ps(s3), s5v = _mm_set1_ps(s5), s7v = _mm_set1_ps(s7), s9v = _mm_set1_ps(s9),
           s11v = _mm_set1_ps(s11);
};
const Constants kc;

// Truncation rounds toward zero, so for negative non-integers it lands one above the floor; the
// compare subtracts 1 there, e.g. -1.5 truncates to -1 and becomes -2. This holds only for values
// within int32 range.
inline __m128 floorPs(__m128 x) {
    __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    return _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x), kc.one));
}

inline __m128 wrapPiPs(__m128 x) {
    __m128 n = floorPs(_mm_mul_ps(_mm_add_ps(x, kc.pi), kc.invTwoPi));
    return _mm_sub_ps(x, _mm_mul_ps(n, kc.twoPi));
}

// The compare results are all-ones or all-zeros per lane, so this takes a where the mask is set
// and b elsewhere.
inline __m128 select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// Lane-wise rendererTwoCos: the same wrap, fold, sign and Horner order of the polynomial.
inline __m128 twoCosPs(__m128 w) {
    w = _mm_and_ps(wrapPiPs(w), kc.absMask);
    __m128 big = _mm_cmpgt_ps(w, kc.halfPi);
    w = select(big, _mm_sub_ps(kc.pi, w), w);
    __m128 sign = select(big, kc.minusTwo, kc.two);
    __m128 x2 = _mm_mul_ps(w, w);
    __m128 r = _mm_add_ps(kc.c8v, _mm_mul_ps(x2, kc.c10v));
    r = _mm_add_ps(kc.c6v, _mm_mul_ps(x2, r));
    r = _mm_add_ps(kc.c4v, _mm_mul_ps(x2, r));
    r = _mm_add_ps(kc.c2v, _mm_mul_ps(x2, r));
    r = _mm_add_ps(kc.one, _mm_mul_ps(x2, r));
    return _mm_mul_ps(sign, r);
}

// Lane-wise rendererSin: the wrap, then the two mirrors, into [-pi/2, pi/2].
inline __m128 sinPs(__m128 x) {
    x = wrapPiPs(x);
    __m128 hi = _mm_cmpgt_ps(x, kc.halfPi);
    x = select(hi, _mm_sub_ps(kc.pi, x), x);
    __m128 negPi = _mm_sub_ps(_mm_setzero_ps(), kc.pi), negHalf = _mm_sub_ps(_mm_setzero_ps(), kc.halfPi);
    __m128 lo = _mm_cmplt_ps(x, negHalf);
    x = select(lo, _mm_sub_ps(negPi, x), x);
    __m128 x2 = _mm_mul_ps(x, x);
    __m128 r = _mm_add_ps(kc.s9v, _mm_mul_ps(x2, kc.s11v));
    r = _mm_add_ps(kc.s7v, _mm_mul_ps(x2, r));
    r = _mm_add_ps(kc.s5v, _mm_mul_ps(x2, r));
    r = _mm_add_ps(kc.s3v, _mm_mul_ps(x2, r));
    r = _mm_add_ps(kc.one, _mm_mul_ps(x2, r));
    return _mm_mul_ps(x, r);
}

// Loads the four records' fields into lanes (a 4x4 transpose of the first
// 16 bytes and of the next 16).
struct Group {
    // The seven fields are the same per-partial quantities as the scalar arrays k, y1, y2, gl, gr,
    // dl, dr, one partial per lane.
    __m128 k, y1, y2, gl, gr, dl, dr;
};

// Relies on each CXPartial keeping frequency, phase, gainL and incL as four consecutive floats on
// a 16-byte boundary, with gainR and incR at the start of the next 16 bytes, because _mm_load_ps
// needs that alignment and the transposes take the fields by position.
inline void loadGroup(CXPartial* const p[4], Group& g) {
    __m128 r0 = _mm_load_ps(&p[0]->frequency), r1 = _mm_load_ps(&p[1]->frequency);
    __m128 r2 = _mm_load_ps(&p[2]->frequency), r3 = _mm_load_ps(&p[3]->frequency);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);  // r0 F, r1 phase, r2 gL, r3 dL
    __m128 q0 = _mm_load_ps(&p[0]->gainR), q1 = _mm_load_ps(&p[1]->gainR);
    __m128 q2 = _mm_load_ps(&p[2]->gainR), q3 = _mm_load_ps(&p[3]->gainR);
    _MM_TRANSPOSE4_PS(q0, q1, q2, q3);  // q0 gR, q1 dR
    __m128 w = _mm_mul_ps(kc.pi, r0);
    __m128 a = _mm_mul_ps(kc.twoPi, r1);
    g.k = twoCosPs(w);
    g.y1 = sinPs(_mm_sub_ps(a, w));
    g.y2 = sinPs(_mm_sub_ps(a, _mm_add_ps(w, w)));
    g.gl = r2;
    g.dl = r3;
    g.gr = q0;
    g.dr = q1;
    // New phase = frac(phase + 128 F), truncating.
    __m128 ph = _mm_add_ps(r1, _mm_mul_ps(r0, kc.half128));
    ph = _mm_sub_ps(ph, _mm_cvtepi32_ps(_mm_cvttps_epi32(ph)));
    alignas(16) float phases[4];
    _mm_store_ps(phases, ph);
    // The phases go back one by one, because the four partials' phase fields are not contiguous.
    for (int i = 0; i < 4; ++i) p[i]->phase = phases[i];
}


}  // namespace

// One group, with the scalar path's lane layout; the aligned load and store need lanes.v on a
// 16-byte boundary.
void renderPartialsSSE(CXPartial* const p[4], CXLaneBuffer& lanes) {
    Group g;
    loadGroup(p, g);
    __m128 k = g.k, y1 = g.y1, y2 = g.y2, gl = g.gl, gr = g.gr, dl = g.dl, dr = g.dr;
    float* out = lanes.v;
    for (int f = 0; f < kRenderFrames; ++f, out += 8) {
        __m128 y = _mm_sub_ps(_mm_mul_ps(k, y1), y2);
        _mm_store_ps(out, _mm_add_ps(_mm_load_ps(out), _mm_mul_ps(y, gl)));
        _mm_store_ps(out + 4, _mm_add_ps(_mm_load_ps(out + 4), _mm_mul_ps(y, gr)));
        gl = _mm_add_ps(gl, dl);
        gr = _mm_add_ps(gr, dr);
        y2 = y1;
        y1 = y;
    }
    landGains(p);
}

// Two groups share the same eight lanes: lane i gets partial i of each group, summed before the
// add into the buffer, and the two independent recursions overlap their latencies.
void renderPartialsSSE2x(CXPartial* const p[8], CXLaneBuffer& lanes) {
    Group a, b;
    loadGroup(p, a);
    loadGroup(p + 4, b);
    __m128 ka = a.k, y1a = a.y1, y2a = a.y2, gla = a.gl, gra = a.gr;
    __m128 kb = b.k, y1b = b.y1, y2b = b.y2, glb = b.gl, grb = b.gr;
    const __m128 dla = a.dl, dra = a.dr, dlb = b.dl, drb = b.dr;
    float* out = lanes.v;
    for (int f = 0; f < kRenderFrames; ++f, out += 8) {
        __m128 ya = _mm_sub_ps(_mm_mul_ps(ka, y1a), y2a);
        __m128 yb = _mm_sub_ps(_mm_mul_ps(kb, y1b), y2b);
        __m128 l = _mm_add_ps(_mm_mul_ps(ya, gla), _mm_mul_ps(yb, glb));
        __m128 r = _mm_add_ps(_mm_mul_ps(ya, gra), _mm_mul_ps(yb, grb));
        _mm_store_ps(out, _mm_add_ps(_mm_load_ps(out), l));
        _mm_store_ps(out + 4, _mm_add_ps(_mm_load_ps(out + 4), r));
        gla = _mm_add_ps(gla, dla);
        gra = _mm_add_ps(gra, dra);
        glb = _mm_add_ps(glb, dlb);
        grb = _mm_add_ps(grb, drb);
        y2a = y1a;
        y1a = ya;
        y2b = y1b;
        y1b = yb;
    }
    landGains(p);
    landGains(p + 4);
}

// AVX with FMA, chosen at run time: one 256-bit vector holds a group's four
// sines twice, so that one multiply by [gains L | gains R] gives a frame's
// eight lane values; four groups give four independent recursions.
#if defined(__GNUC__)
#define LYRENA_HAS_AVX 1
// Each gain vector holds the left gains in its low half and the right gains in its high half, so
// one product gives a frame's four left and then four right lane values. Fused multiply-subtract
// rounds once, so results can differ in the last bits from the SSE and scalar paths.
__attribute__((target("avx,fma"))) void renderPartialsAVX4x(CXPartial* const p[16], CXLaneBuffer& lanes) {
    __m256 k[4], y1[4], y2[4], g[4], d[4];
    for (int j = 0; j < 4; ++j) {
        Group q;
        loadGroup(p + 4 * j, q);
        k[j] = _mm256_set_m128(q.k, q.k);
        y1[j] = _mm256_set_m128(q.y1, q.y1);
        y2[j] = _mm256_set_m128(q.y2, q.y2);
        g[j] = _mm256_set_m128(q.gr, q.gl);
        d[j] = _mm256_set_m128(q.dr, q.dl);
    }
    __m256 k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3];
    __m256 y10 = y1[0], y11 = y1[1], y12 = y1[2], y13 = y1[3];
    __m256 y20 = y2[0], y21 = y2[1], y22 = y2[2], y23 = y2[3];
    __m256 g0 = g[0], g1 = g[1], g2 = g[2], g3 = g[3];
    const __m256 d0 = d[0], d1 = d[1], d2 = d[2], d3 = d[3];
    float* out = lanes.v;
    for (int f = 0; f < kRenderFrames; ++f, out += 8) {
        __m256 y0 = _mm256_fmsub_ps(k0, y10, y20);
        __m256 ya = _mm256_fmsub_ps(k1, y11, y21);
        __m256 yb = _mm256_fmsub_ps(k2, y12, y22);
        __m256 yc = _mm256_fmsub_ps(k3, y13, y23);
        __m256 s = _mm256_add_ps(_mm256_mul_ps(y0, g0), _mm256_mul_ps(ya, g1));
        __m256 t = _mm256_add_ps(_mm256_mul_ps(yb, g2), _mm256_mul_ps(yc, g3));
        // The store is unaligned, so lanes.v needs no 32-byte alignment; the sum is added as (old
        // + s) + t.
        _mm256_storeu_ps(out, _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(out), s), t));
        g0 = _mm256_add_ps(g0, d0);
        g1 = _mm256_add_ps(g1, d1);
        g2 = _mm256_add_ps(g2, d2);
        g3 = _mm256_add_ps(g3, d3);
        y20 = y10, y10 = y0;
        y21 = y11, y11 = ya;
        y22 = y12, y12 = yb;
        y23 = y13, y13 = yc;
    }
    for (int j = 0; j < 4; ++j) landGains(p + 4 * j);
}

// The CPU query runs once; the static caches its result for later calls.
bool partialRendererHasAVX() {
    static const bool has = __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
    return has;
}

// AVX-512: one 512-bit vector holds two groups' sines, each twice as above,
// so eight groups make four independent recursions of twice the width; the
// two halves of the summed products add into the frame's eight lanes.
__attribute__((target("avx512f,avx,fma"))) inline __m512 joinGroups(__m128 a, __m128 b, __m128 c, __m128 d) {
    // The four blocks go from low to high as a, b, c, d. The halves pass through doubles because
    // _mm512_insertf64x4 needs only AVX-512F, while the float form needs AVX-512DQ.
    __m256d lo = _mm256_castps_pd(_mm256_set_m128(b, a)), hi = _mm256_castps_pd(_mm256_set_m128(d, c));
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(lo), hi, 1));
}

// Vector j covers groups 2j and 2j + 1 (partials 8j .. 8j + 7) as [a | a | b | b], with gains
// [a.gl | a.gr | b.gl | b.gr]; each call takes 32 partials.
__attribute__((target("avx512f,avx,fma"))) void renderPartialsAVX512x8(CXPartial* const p[32], CXLaneBuffer& lanes) {
    __m512 k[4], y1[4], y2[4], g[4], d[4];
    for (int j = 0; j < 4; ++j) {
        Group a, b;
        loadGroup(p + 8 * j, a);
        loadGroup(p + 8 * j + 4, b);
        k[j] = joinGroups(a.k, a.k, b.k, b.k);
        y1[j] = joinGroups(a.y1, a.y1, b.y1, b.y1);
        y2[j] = joinGroups(a.y2, a.y2, b.y2, b.y2);
        g[j] = joinGroups(a.gl, a.gr, b.gl, b.gr);
        d[j] = joinGroups(a.dl, a.dr, b.dl, b.dr);
    }
    __m512 k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3];
    __m512 y10 = y1[0], y11 = y1[1], y12 = y1[2], y13 = y1[3];
    __m512 y20 = y2[0], y21 = y2[1], y22 = y2[2], y23 = y2[3];
    __m512 g0 = g[0], g1 = g[1], g2 = g[2], g3 = g[3];
    const __m512 d0 = d[0], d1 = d[1], d2 = d[2], d3 = d[3];
    float* out = lanes.v;
    for (int f = 0; f < kRenderFrames; ++f, out += 8) {
        __m512 y0 = _mm512_fmsub_ps(k0, y10, y20);
        __m512 ya = _mm512_fmsub_ps(k1, y11, y21);
        __m512 yb = _mm512_fmsub_ps(k2, y12, y22);
        __m512 yc = _mm512_fmsub_ps(k3, y13, y23);
        __m512 s = _mm512_add_ps(_mm512_mul_ps(y0, g0), _mm512_mul_ps(ya, g1));
        __m512 t = _mm512_add_ps(_mm512_mul_ps(yb, g2), _mm512_mul_ps(yc, g3));
        __m512 u = _mm512_add_ps(s, t);
        // The upper half is extracted as doubles for the same AVX-512F-only reason; lo and hi are
        // the two groups' left-then-right frames, added lane by lane.
        __m256 lo = _mm512_castps512_ps256(u), hi = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(u), 1));
        _mm256_storeu_ps(out, _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(out), lo), hi));
        g0 = _mm512_add_ps(g0, d0);
        g1 = _mm512_add_ps(g1, d1);
        g2 = _mm512_add_ps(g2, d2);
        g3 = _mm512_add_ps(g3, d3);
        y20 = y10, y10 = y0;
        y21 = y11, y11 = ya;
        y22 = y12, y12 = yb;
        y23 = y13, y13 = yc;
    }
    // The 32 partials are eight groups of four, so eight landings.
    for (int j = 0; j < 8; ++j) landGains(p + 4 * j);
}

// Mono: one 512-bit vector holds four groups' sixteen sines once; four
// vectors make four independent recursions over sixteen groups, and the
// frame's sum folds from sixteen lanes to the four lanes of a group.
__attribute__((target("avx512f,avx,fma"))) void renderPartialsMonoAVX512x16(CXPartial* const p[64],
                                                                            CXLaneBuffer& lanes) {
    // Vector j packs groups 4j .. 4j + 3 (partials 16j .. 16j + 15) once each, with left gains
    // only; each call takes 64 partials and writes four lanes per frame.
    __m512 k[4], y1[4], y2[4], g[4], d[4];
    for (int j = 0; j < 4; ++j) {
        Group a, b, c, e;
        loadGroup(p + 16 * j, a);
        loadGroup(p + 16 * j + 4, b);
        loadGroup(p + 16 * j + 8, c);
        loadGroup(p + 16 * j + 12, e);
        k[j] = joinGroups(a.k, b.k, c.k, e.k);
        y1[j] = joinGroups(a.y1, b.y1, c.y1, e.y1);
        y2[j] = joinGroups(a.y2, b.y2, c.y2, e.y2);
        g[j] = joinGroups(a.gl, b.gl, c.gl, e.gl);
        d[j] = joinGroups(a.dl, b.dl, c.dl, e.dl);
    }
    __m512 k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3];
    __m512 y10 = y1[0], y11 = y1[1], y12 = y1[2], y13 = y1[3];
    __m512 y20 = y2[0], y21 = y2[1], y22 = y2[2], y23 = y2[3];
    __m512 g0 = g[0], g1 = g[1], g2 = g[2], g3 = g[3];
    const __m512 d0 = d[0], d1 = d[1], d2 = d[2], d3 = d[3];
    // Four frames at a time: their sixteen-lane sums are transposed by
    // 128-bit blocks so that one add per pair of groups folds all four, in
    // the order (groups 0 + 2) + (groups 1 + 3) of every frame.
    float* out = lanes.v;
    // Each pass runs four frames and writes 16 floats, so kRenderFrames must be a multiple of 4,
    // or the last pass runs past the block.
    for (int f = 0; f < kRenderFrames; f += 4, out += 16) {
        __m512 u[4];
        for (int q = 0; q < 4; ++q) {
            __m512 y0 = _mm512_fmsub_ps(k0, y10, y20);
            __m512 ya = _mm512_fmsub_ps(k1, y11, y21);
            __m512 yb = _mm512_fmsub_ps(k2, y12, y22);
            __m512 yc = _mm512_fmsub_ps(k3, y13, y23);
            __m512 s = _mm512_add_ps(_mm512_mul_ps(y0, g0), _mm512_mul_ps(ya, g1));
            __m512 t = _mm512_add_ps(_mm512_mul_ps(yb, g2), _mm512_mul_ps(yc, g3));
            u[q] = _mm512_add_ps(s, t);
            g0 = _mm512_add_ps(g0, d0);
            g1 = _mm512_add_ps(g1, d1);
            g2 = _mm512_add_ps(g2, d2);
            g3 = _mm512_add_ps(g3, d3);
            y20 = y10, y10 = y0;
            y21 = y11, y11 = ya;
            y22 = y12, y12 = yb;
            y23 = y13, y13 = yc;
        }
        // Blocks: u[q] = [G0 G1 G2 G3] of frame q.
        __m512 s01 = _mm512_add_ps(_mm512_shuffle_f32x4(u[0], u[1], 0x44), _mm512_shuffle_f32x4(u[0], u[1], 0xEE));
        __m512 s23 = _mm512_add_ps(_mm512_shuffle_f32x4(u[2], u[3], 0x44), _mm512_shuffle_f32x4(u[2], u[3], 0xEE));
        // 0x44 takes blocks 0 and 1 of each source and 0xEE blocks 2 and 3, so s01 = [f0 G0+G2, f0
        // G1+G3, f1 G0+G2, f1 G1+G3]. Here 0x88 takes blocks 0 and 2 and 0xDD blocks 1 and 3 of
        // s01 and s23, so block q of r is frame q's (G0 + G2) + (G1 + G3).
        __m512 r = _mm512_add_ps(_mm512_shuffle_f32x4(s01, s23, 0x88), _mm512_shuffle_f32x4(s01, s23, 0xDD));
        _mm512_storeu_ps(out, _mm512_add_ps(_mm512_loadu_ps(out), r));
    }
    // Sixteen groups of four partials.
    for (int j = 0; j < 16; ++j) landGains(p + 4 * j);
}

// AVX and FMA are required as well, since these functions also use 256-bit operations and fused
// multiply-subtract.
bool partialRendererHasAVX512() {
    static const bool has = partialRendererHasAVX() && __builtin_cpu_supports("avx512f");
    return has;
}
#endif

// SSE2 was enabled at compile time, so no run-time check is made.
bool partialRendererHasSSE() { return true; }

#else

void renderPartialsSSE(CXPartial* const p[4], CXLaneBuffer& lanes) { renderPartialsScalar(p, lanes); }
// Two scalar passes add group 0 and then group 1 into the lanes one by one, so the rounding order
// differs from the vector path's pairwise sum.
void renderPartialsSSE2x(CXPartial* const p[8], CXLaneBuffer& lanes) {
    renderPartialsScalar(p, lanes);
    renderPartialsScalar(p + 4, lanes);
}
bool partialRendererHasSSE() { return false; }

#endif

#if !defined(LYRENA_HAS_AVX)
// Without GNU target attributes, the wider entry points forward to narrower ones with the same
// partial counts and lane layout.
void renderPartialsAVX4x(CXPartial* const p[16], CXLaneBuffer& lanes) {
    renderPartialsSSE2x(p, lanes);
    renderPartialsSSE2x(p + 8, lanes);
}
void renderPartialsAVX512x8(CXPartial* const p[32], CXLaneBuffer& lanes) {
    renderPartialsAVX4x(p, lanes);
    renderPartialsAVX4x(p + 16, lanes);
}
// Sixteen mono groups of four, each added into the same four-lane frames.
void renderPartialsMonoAVX512x16(CXPartial* const p[64], CXLaneBuffer& lanes) {
    for (int g = 0; g < 16; ++g) renderPartialsMonoScalar(p + 4 * g, lanes);
}
bool partialRendererHasAVX() { return false; }
bool partialRendererHasAVX512() { return false; }
#endif
