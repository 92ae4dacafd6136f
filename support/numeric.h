// Range-checked number conversions for the render path and the readers.
//
// A C++ conversion of a float to an integer is undefined when the value does
// not fit (NaN, infinities, 1e30), and a signed sum that overflows is too.
// Every float that becomes an integer in the engine, the voice layer and the
// score goes through these helpers: inside the range they give exactly what
// the plain conversion gives (truncation toward zero), outside it the nearest
// end, and NaN a fallback the caller names. Header only, no allocation.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace numeric {

// x truncated toward zero, clamped to lo..hi; NaN gives fallback.
template <typename I = int, typename F>
constexpr I toInt(F x, I lo, I hi, I fallback) {
    if (x != x) return fallback;
    if (!(x > F(lo))) return lo;
    if (!(x < F(hi))) return hi;
    return I(x);
}

// The full range of the integer type.
template <typename I = int, typename F>
constexpr I toInt(F x, I fallback = 0) {
    return toInt<I>(x, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), fallback);
}

// int(x + 0.5) as the stored values are read (entries hold small whole
// numbers), clamped to lo..hi; NaN gives fallback.
template <typename F>
constexpr int rounded(F x, int lo, int hi, int fallback) {
    return toInt<int>(x + F(0.5), lo, hi, fallback);
}

// A phase increment or step taken modulo 2^32: values beyond the range wrap
// as the phase itself does; non-finite ones give 0 (the phase stands).
inline uint32_t wrapped(double x) {
    if (!std::isfinite(x)) return 0;
    const double cycle = 4294967296.0;
    x = std::fmod(x, cycle);
    if (x < 0) x += cycle;
    return x < cycle ? uint32_t(x) : 0;
}

// The value when it is finite, else fallback.
inline float finiteOr(float x, float fallback = 0) { return std::isfinite(x) ? x : fallback; }

// x clamped to lo..hi; NaN gives fallback.
inline float clampOr(float x, float lo, float hi, float fallback) {
    if (x != x) return fallback;
    return x < lo ? lo : (x > hi ? hi : x);
}

// The magnitude past which a processor's memory counts as runaway: no legal
// signal comes near it (the output stage clips at 2), and it is far enough
// below the float limit that a sum of a few such values stays finite.
constexpr float kRunaway = 1e8f;

// An input sample as a processor takes it: one past kRunaway (or not a
// number) is silence.
inline float sample(float x) { return std::fabs(x) <= kRunaway ? x : 0.0f; }

// Whether a state value has run away (past kRunaway, infinite or NaN).
inline bool runaway(float x) { return !(std::fabs(x) <= kRunaway); }
inline bool runaway(double x) { return !(std::fabs(x) <= double(kRunaway)); }

}  // namespace numeric
