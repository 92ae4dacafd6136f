// Sung pitch of rendered audio, for tests that listen to the result rather
// than read the engine: the fundamental by normalised autocorrelation, and
// the median over a stretch of such frames.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pitch {

struct Frame {
    double hz = 0;       // 0 when no lag correlates
    double clarity = 0;  // normalised correlation at the chosen lag: near 1 for a voiced frame
};

// Fundamental of x[from, from + n) over lowHz..highHz (x must hold n + rate /
// lowHz samples from `from`). The earliest lag that correlates best wins:
// a later lag must beat it by 2 % so that multiples of the period, which
// correlate almost as well, are not taken for it.
inline Frame at(const std::vector<float>& x, double rate, size_t from, size_t n, double lowHz = 60, double highHz = 600) {
    const int first = int(rate / highHz), last = int(rate / lowHz);
    int best = 0;
    double bestValue = 0;
    for (int lag = first; lag <= last; ++lag) {
        double c = 0, e0 = 0, e1 = 0;
        for (size_t i = from; i < from + n; ++i) {
            c += double(x[i]) * x[i + size_t(lag)];
            e0 += double(x[i]) * x[i];
            e1 += double(x[i + size_t(lag)]) * x[i + size_t(lag)];
        }
        double v = c / std::sqrt(e0 * e1 + 1e-30);
        if (v > bestValue * 1.02) bestValue = v, best = lag;
    }
    if (best <= first || best >= last) return {};
    // Parabolic refinement of the peak between whole lags.
    auto corr = [&](int lag) {
        double c = 0;
        for (size_t i = from; i < from + n; ++i) c += double(x[i]) * x[i + size_t(lag)];
        return c;
    };
    double a = corr(best - 1), b = corr(best), c = corr(best + 1);
    double d = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    return {rate / (double(best) + d), bestValue};
}

// Median fundamental of the voiced frames (clarity above 0.8) of
// x[from, to): frames of `n` samples every n/4; 0 when none is voiced.
inline double median(const std::vector<float>& x, double rate, size_t from, size_t to, size_t n, double lowHz = 60,
                     double highHz = 600) {
    const size_t reach = n + size_t(rate / lowHz) + 2;  // the samples one frame reads
    std::vector<double> hz;
    for (size_t i = from; i + n <= to && i + reach <= x.size(); i += n / 4) {
        Frame f = at(x, rate, i, n, lowHz, highHz);
        if (f.hz > 0 && f.clarity > 0.8) hz.push_back(f.hz);
    }
    if (hz.empty()) return 0;
    std::nth_element(hz.begin(), hz.begin() + std::ptrdiff_t(hz.size() / 2), hz.end());
    return hz[hz.size() / 2];
}

inline double keyHz(double key) { return 440.0 * std::pow(2.0, (key - 69) / 12); }
inline double cents(double hz, double reference) { return 1200 * std::log2(hz / reference); }

}  // namespace pitch
