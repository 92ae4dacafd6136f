#include "engine/random_source.h"

#include <cmath>
#include <cstdlib>

CXRandomSource::CXRandomSource() {
    // An odd seed keeps the multiplicative generator off its zero cycle.
    state = (uint32_t(std::rand() & 0x7FFF) << 1) | 1u;
}

void CXRandomSource::setup(int m, double fc, double bandwidth, double d) {
    mode = m;
    if (!(fc > 0) || !std::isfinite(fc) || !std::isfinite(bandwidth) || !std::isfinite(d)) return;
    // Under the Nyquist frequency and no narrower than 0 Hz: beyond, the
    // resonator is unstable.
    fc = std::fmin(fc, rate * 0.49);
    bandwidth = std::fmax(bandwidth, 0.0);
    d = std::fmin(std::fmax(d, -kMaxScale), kMaxScale);
    limit = 1e8 * std::fmax(1.0, std::fabs(d));
    const double pi = 3.14159265358979323846;
    double r = std::exp(-pi * bandwidth / rate);
    const double n1 = 2 * r * std::cos(2 * pi * fc / rate), n2 = std::exp(-2 * pi * bandwidth / rate);
    const double g = d * 660 / fc * (1 - n1 + n2);
    // The memories of another resonance or scale would ring through this one
    // at up to its Q times their level: a new setting starts from silence.
    if (n1 != c1 || n2 != c2 || g != gain) clear();
    c1 = n1;
    c2 = n2;
    gain = g;
}
