// .bmp files of any bytes: the bitmap reader never reads past its input, a
// refused file leaves the bitmap as it was, and an accepted one has every
// pixel row inside its own memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/gl_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader gets exactly `size` bytes of their own, so that a read past
    // the end shows under the address sanitizer.
    std::vector<uint8_t> input(data, data + size);
    CGLBitmap bitmap;
    bitmap.create(3, 2, 24);
    std::vector<uint8_t> before = bitmap.toBmp();
    if (!bitmap.readBmp(input.data(), input.size())) {
        if (bitmap.toBmp() != before) std::abort();
        return 0;
    }
    if (bitmap.width() <= 0 || bitmap.height() <= 0 || bitmap.stride() < (bitmap.width() * bitmap.bits() + 7) / 8)
        std::abort();
    // Touch the first and last byte of every row.
    unsigned sum = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const uint8_t* first = bitmap.pixel(0, y);
        if (first == nullptr) std::abort();
        sum += first[0] + first[bitmap.stride() - 1];
    }
    std::vector<uint8_t> again = bitmap.toBmp();
    CGLBitmap copy;
    if (!copy.readBmp(again.data(), again.size()) || copy.toBmp() != again) std::abort();
    return int(sum & 0);
}
