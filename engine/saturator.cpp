/*
 * Saturates n samples one by one through CTLShapes::at.
 */
#include "engine/saturator.h"

#include "engine/gen/tl_shapes.h"

void saturateReference(const CTLBase& shape, const float* in, float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = CTLShapes::at(shape, in[i]);
}
