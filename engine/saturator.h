// The output stage: the soft saturator over a whole block, sample by sample
// as CTLShapes::at (the reference) or sixteen samples at a time with
// AVX-512, which repeats its operations lane by lane (no fused rounding), so
// both give the same samples to the bit.
#pragma once

#include "engine/gen/tl_base.h"

// out[i] = CTLShapes::at(shape, in[i]) for i < n.
void saturateReference(const CTLBase& shape, const float* in, float* out, int n);
// Call only where saturatorHasAVX512() says so.
void saturateAVX512(const CTLBase& shape, const float* in, float* out, int n);
bool saturatorHasAVX512();
// The AVX-512 form where the CPU has it, else the reference.
inline void saturate(const CTLBase& shape, const float* in, float* out, int n) {
    if (saturatorHasAVX512())
        saturateAVX512(shape, in, out, n);
    else
        saturateReference(shape, in, out, n);
}
