// The output saturator sixteen samples wide against the sample-by-sample
// reference: the same bits for ordinary samples and the awkward ones.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "engine/gen/tl_shapes.h"
#include "engine/saturator.h"

TEST(Saturator, WideBlockMatchesTheReferenceBitForBit) {
    if (!saturatorHasAVX512()) GTEST_SKIP() << "no AVX-512 on this CPU";
    const CTLShapes shapes;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> in = {0.0f, -0.0f, 1e-40f, -1e-40f, 0.5f, -0.5f, 0.99999f, 1.0f, -1.0f, 1.5f, -1.5f,
                             2.0f, -2.0f, 2.5f, -2.5f, 1e30f, -1e30f, inf, -inf, nan, -nan, 0.000244140625f};
    uint32_t seed = 9;
    while (in.size() < 512 + 7) {  // a tail that is not a whole vector
        seed = seed * 1664525u + 1013904223u;
        in.push_back((float(seed >> 8) / 16777216.0f - 0.5f) * 5);
    }
    for (int shape = 0; shape < CTLShapes::kShapes; ++shape) {
        std::vector<float> a(in.size()), b(in.size());
        saturateReference(shapes.table(shape), in.data(), a.data(), int(in.size()));
        saturateAVX512(shapes.table(shape), in.data(), b.data(), int(in.size()));
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(float)), 0) << "shape " << shape << " input " << in[i];
    }
}
