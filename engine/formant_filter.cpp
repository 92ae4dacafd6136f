#include "engine/formant_filter.h"

#include "support/numeric.h"

namespace {
constexpr float kNyquist = 22050;
}  // namespace

void CXFormantFilter::set(float hz, float bandwidth, float gain) {
    if (!curves) return;
    // The tables cover 0 Hz to the Nyquist frequency of the 44.1 kHz model
    // rate; a resonator narrower than 1 Hz (or a notch at 0 Hz) would
    // integrate, and no legal gain comes near 1e6.
    hz = numeric::clampOr(hz, 1.0f, kNyquist, 1.0f);
    bandwidth = numeric::clampOr(bandwidth, 1.0f, kNyquist, kNyquist);
    gain = numeric::clampOr(gain, -1e6f, 1e6f, 0.0f);
    float n0, n1, n2;
    if (mode == 1) {
        n0 = curves->notchA(bandwidth);
        n1 = curves->notchB(bandwidth);
        n2 = curves->notchCosine(hz);
    } else {
        float radius = curves->resonatorRadius(bandwidth);
        float c2 = 2 * curves->resonatorCosine(hz) * radius;
        float r2 = radius * radius;
        n0 = gain * curves->resonatorGain(hz) * (r2 + 1 - c2);
        n1 = c2;
        n2 = r2;
    }
    glideTo(n0, n1, n2);
}
