// The render's mix kept in a temporary file: copies added at offsets, across
// the in-memory window, give exactly the sums an in-memory mix gives, and
// nothing is left in the folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/mix_file.h"

namespace fs = std::filesystem;

TEST(MixFile, CopiesAddUpAsInMemoryAndLeaveNoFile) {
    fs::path dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "mix-file-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    MixFile mix;
    ASSERT_TRUE(mix.open(dir.string())) << mix.why();
    EXPECT_TRUE(fs::is_empty(dir));  // the file has no name in the folder

    // Three copies of a song of 2.5 windows at small offsets, in blocks of
    // an odd size so that blocks straddle the window's edges.
    const int64_t length = MixFile::kWindowFrames * 5 / 2;
    const int64_t offsets[] = {0, 3999, 1234};
    std::vector<float> expected(size_t(length + 4000) * 2, 0.0f);
    uint32_t state = 7;
    auto noise = [&] {
        state = state * 1103515245u + 12345u;
        return float(int(state >> 9 & 0xFFFF) - 32768) / 32768.0f;
    };
    const int block = 1000;
    std::vector<float> l(block), r(block);
    for (int64_t offset : offsets) {
        for (int64_t n = 0; n < length; n += block) {
            int k = int(std::min<int64_t>(block, length - n));
            for (int i = 0; i < k; ++i) {
                l[size_t(i)] = noise();
                r[size_t(i)] = noise();
                expected[size_t(offset + n + i) * 2] += l[size_t(i)];
                expected[size_t(offset + n + i) * 2 + 1] += r[size_t(i)];
            }
            ASSERT_TRUE(mix.add(offset + n, l.data(), r.data(), k));
        }
    }
    EXPECT_EQ(mix.frames(), length + 3999);

    // Read back in pieces, past the end too: beyond the mix is silence.
    std::vector<float> got(expected.size());
    const int64_t total = int64_t(expected.size() / 2);
    for (int64_t at = 0; at < total; at += 30000)
        ASSERT_TRUE(mix.read(at, got.data() + at * 2, std::min<int64_t>(30000, total - at)));
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(got[i], expected[i]) << i;
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(MixFile, AFolderThatCannotHoldItSaysWhy) {
    MixFile mix;
    EXPECT_FALSE(mix.open("/no/such/folder"));
    EXPECT_EQ(mix.why(), "No such file or directory");
    float l = 0, r = 0;
    EXPECT_FALSE(mix.add(0, &l, &r, 1));
}
