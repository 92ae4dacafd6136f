/*
 * Folds the renderer's eight lanes per frame into an interleaved stereo part buffer, and mixes a
 * part's buffer plus breath onto the master, reverb and chorus buses. It also tracks the squared
 * peak and returns the frame energy. The SSE2 loops take two frames a step and hand an odd last
 * frame to the frame-by-frame reference. Without SSE2, both entry points are the reference. The
 * caller's peak is read and raised in place.
 */
#include "engine/mix_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Added to every sample before the gain, so a silent frame still sends 1e-13 x gain rather than
// exact zero.
constexpr float kDenormalGuard = 1e-13f;
}  // namespace

// Eight floats per frame: the first four are summed to the left side, the last four to the right.
void foldLanesReference(const float* lanes, float* buffer, int frames) {
    for (int i = 0; i < frames; ++i) {
        const float* lane = lanes + 8 * i;
        buffer[2 * i] += (lane[0] + lane[1]) + (lane[2] + lane[3]);
        buffer[2 * i + 1] += (lane[4] + lane[5]) + (lane[6] + lane[7]);
    }
}

#if defined(__SSE2__)
void foldLanes(const float* lanes, float* buffer, int frames) {
    // Two frames a step: pair sums of each side, then the sums of the pairs,
    // in the reference's order.
    int i = 0;
    for (; i + 2 <= frames; i += 2) {
        const float* l = lanes + 8 * i;
        __m128 a0 = _mm_loadu_ps(l), b0 = _mm_loadu_ps(l + 4), a1 = _mm_loadu_ps(l + 8), b1 = _mm_loadu_ps(l + 12);
        // [l0+l1, l2+l3, r0+r1, r2+r3] per frame
        __m128 p0 = _mm_add_ps(_mm_shuffle_ps(a0, b0, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a0, b0, _MM_SHUFFLE(3, 1, 3, 1)));
        __m128 p1 = _mm_add_ps(_mm_shuffle_ps(a1, b1, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a1, b1, _MM_SHUFFLE(3, 1, 3, 1)));
        // [L, R, L', R']
        __m128 s = _mm_add_ps(_mm_shuffle_ps(p0, p1, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(p0, p1, _MM_SHUFFLE(3, 1, 3, 1)));
        // The sums pair up as in the reference, so the buffer matches it bit for bit.
        _mm_storeu_ps(buffer + 2 * i, _mm_add_ps(_mm_loadu_ps(buffer + 2 * i), s));
    }
    foldLanesReference(lanes + 8 * i, buffer + 2 * i, frames - i);
}
#else
void foldLanes(const float* lanes, float* buffer, int frames) { foldLanesReference(lanes, buffer, frames); }
#endif

// The sum is taken without the guard or the gain: it is the energy of the part itself.
float energyInOrder(const float* buffer, const float* breath, int frames) {
    float energy = 0;
    for (int i = 0; i < frames; ++i) {
        float l = buffer[2 * i] + breath[2 * i];
        float r = buffer[2 * i + 1] + breath[2 * i + 1];
        energy += l * l + r * r;
    }
    return energy;
}

float mixStripReference(const CXMixStrip& s, const float* buffer, const float* breath, int frames, float& peak) {
    for (int i = 0; i < frames; ++i) {
        float l = (buffer[2 * i] + breath[2 * i] + kDenormalGuard) * s.gainL;
        float r = (buffer[2 * i + 1] + breath[2 * i + 1] + kDenormalGuard) * s.gainR;
        // Using >= means a square that is not a number never replaces the peak.
        if (l * l >= peak) peak = l * l;
        if (r * r >= peak) peak = r * r;
        s.master[2 * i] += l;
        s.master[2 * i + 1] += r;
        if (s.reverb) {
            s.reverb[2 * i] += l * s.reverbSend;
            s.reverb[2 * i + 1] += r * s.reverbSend;
        }
        if (s.chorus) {
            s.chorus[2 * i] += l * s.chorusSend;
            s.chorus[2 * i + 1] += r * s.chorusSend;
        }
    }
    return energyInOrder(buffer, breath, frames);
}

#if defined(__SSE2__)
float mixStrip(const CXMixStrip& s, const float* buffer, const float* breath, int frames, float& peak) {
    const __m128 gain = _mm_setr_ps(s.gainL, s.gainR, s.gainL, s.gainR), guard = _mm_set1_ps(kDenormalGuard);
    const __m128 rs = _mm_set1_ps(s.reverbSend), cs = _mm_set1_ps(s.chorusSend);
    __m128 top = _mm_set1_ps(peak), sum = _mm_setzero_ps();
    int j = 0;
    // j counts floats, four per step, which is two interleaved frames.
    for (; j + 4 <= 2 * frames; j += 4) {
        __m128 x = _mm_add_ps(_mm_loadu_ps(buffer + j), _mm_loadu_ps(breath + j));
        // Each lane keeps its own running sum, so the total differs from energyInOrder by
        // rounding.
        sum = _mm_add_ps(sum, _mm_mul_ps(x, x));
        __m128 m = _mm_mul_ps(_mm_add_ps(x, guard), gain);
        // m > top ? m : top: a square that is no number is never taken, as
        // in the reference.
        __m128 q = _mm_mul_ps(m, m);
        top = _mm_max_ps(q, top);
        _mm_storeu_ps(s.master + j, _mm_add_ps(_mm_loadu_ps(s.master + j), m));
        if (s.reverb) _mm_storeu_ps(s.reverb + j, _mm_add_ps(_mm_loadu_ps(s.reverb + j), _mm_mul_ps(m, rs)));
        if (s.chorus) _mm_storeu_ps(s.chorus + j, _mm_add_ps(_mm_loadu_ps(s.chorus + j), _mm_mul_ps(m, cs)));
    }
    alignas(16) float t[4], e[4];
    _mm_store_ps(t, top);
    _mm_store_ps(e, sum);
    for (float m : t)
        if (m >= peak) peak = m;
    float energy = (e[0] + e[1]) + (e[2] + e[3]);
    // For frames = 5 the loop stops at j = 8, and the last frame is i = 4.
    if (j < 2 * frames) {
        // An odd frame count: the last frame as the reference.
        const int i = j / 2;
        energy += energyInOrder(buffer + j, breath + j, 1);
        CXMixStrip last = s;
        last.master += j;
        if (last.reverb) last.reverb += j;
        if (last.chorus) last.chorus += j;
        mixStripReference(last, buffer + j, breath + j, frames - i, peak);
    }
    return energy;
}
#else
// Without SSE2 (32-bit builds for old processors): the frame-by-frame loop.
float mixStrip(const CXMixStrip& s, const float* buffer, const float* breath, int frames, float& peak) {
    return mixStripReference(s, buffer, breath, frames, peak);
}
#endif
