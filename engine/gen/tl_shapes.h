// Waveshaper curves over the input -1..1 (4096 segments): the output stage's
// soft saturator and the distortion types.
#pragma once

#include "engine/gen/tl_base.h"

class CTLShapes {
public:
    static constexpr int kShapes = 5;
    static constexpr int kSegments = 4096;

    CTLShapes();

    // Shape at x with the rounded index round(x * 2048) + 2048; flat beyond
    // +-1, so an input is first held to +-2 (a NaN reads as 0): the same
    // value, and the index always fits.
    float value(int shape, float x) const { return at(table(shape), x); }
    // The same for a table in hand (the output stage's loop).
    static float at(const CTLBase& s, float x) {
        x = x != x ? 0.0f : (x < -2.0f ? -2.0f : (x > 2.0f ? 2.0f : x));
        float t = s.position(x);
        return s.at(int(t + 0.5f), t);
    }
    const CTLBase& table(int shape) const { return shapes[(shape < 0 || shape >= kShapes) ? 0 : shape]; }

private:
    CTLBase shapes[kShapes];
};
