// The bitmap's row layout, its .bmp reader and writer, and the reader's
// refusal of damaged files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gui/gl_bitmap.h"

namespace {

// A small image with distinct bytes everywhere, so that a row or byte read
// from the wrong place shows.
CGLBitmap patterned(int width, int height, int bits) {
    // Fills every byte, row padding included, with i*37+11 mod 256. The pattern repeats only every
    // 256 bytes.
    CGLBitmap b;
    EXPECT_TRUE(b.create(width, height, bits));
    uint8_t* p = b.pixels();
    for (int i = 0; i < b.stride() * height; ++i) p[i] = uint8_t(i * 37 + 11);
    return b;
}

// Writes v little-endian at `at`, without a bounds check.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
}

// Compares shape and depth, then all stride × height bytes, so the padding must match too.
bool samePixels(const CGLBitmap& a, const CGLBitmap& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.bits() != b.bits()) return false;
    return std::memcmp(a.pixels(), b.pixels(), size_t(a.stride()) * a.height()) == 0;
}

}  // namespace

TEST(GLBitmap, RowsAreBottomUpAndPaddedToFourBytes) {
    struct Case {
        // width, bits and the expected stride. For example, 33 one-bit pixels take 5 bytes, padded
        // to 8. 5 pixels of 24 bits take 15 bytes, padded to 16. 3 pixels of 16 bits take 6 bytes,
        // padded to 8.
        int width, bits, stride;
    } cases[] = {{1, 1, 4}, {33, 1, 8}, {7, 4, 4}, {9, 4, 8}, {5, 8, 8}, {3, 16, 8}, {1, 24, 4}, {5, 24, 16}, {3, 32, 12}};
    for (const Case& c : cases) {
        CGLBitmap b;
        ASSERT_TRUE(b.create(c.width, 3, c.bits));
        EXPECT_EQ(b.stride(), c.stride) << c.width << " x " << c.bits;
        // 2^bits palette entries up to 8 bits, none above.
        EXPECT_EQ(b.paletteSize(), c.bits <= 8 ? 1 << c.bits : 0);
        // Only whole-byte formats have per-pixel addresses to check. Row y sits at (height − 1 −
        // y) × stride, so y = 0 is the last row in memory.
        if (c.bits >= 8) {
            int bpp = c.bits / 8;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < c.width; ++x)
                    EXPECT_EQ(b.pixel(x, y) - b.pixels(), (3 - y - 1) * c.stride + x * bpp);
        }
        // Any coordinate outside the image, even INT_MIN, gives null rather than an address.
        for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {c.width, 0}, {0, 3}, {INT_MIN, INT_MIN}})
            EXPECT_EQ(b.pixel(x, y), nullptr) << x << "," << y;
    }
}

TEST(GLBitmap, CreateRefusesBadShapesAndKeepsTheImage) {
    CGLBitmap b = patterned(4, 2, 24);
    std::vector<uint8_t> before(b.pixels(), b.pixels() + b.stride() * 2);
    // Zero, negative or over-limit sides and an unsupported depth of 12 bits are refused.
    for (auto [w, h, bits] : {std::tuple{0, 1, 24}, {1, 0, 24}, {-3, 2, 8}, {CGLBitmap::kMaxSide + 1, 1, 8}, {2, 2, 12}})
        EXPECT_FALSE(b.create(w, h, bits));
    ASSERT_EQ(b.width(), 4);
    // A refused create leaves size and pixels as they were.
    EXPECT_EQ(std::vector<uint8_t>(b.pixels(), b.pixels() + b.stride() * 2), before);
}

TEST(GLBitmap, EmptyBitmapHasNoPixels) {
    CGLBitmap b;
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.pixel(0, 0), nullptr);
    // An empty bitmap has no pixels, loads no resource -1 and writes no file.
    EXPECT_FALSE(b.loadResource(-1));
    EXPECT_TRUE(b.toBmp().empty());
}

TEST(GLBitmap, WrittenFilesReadBackByteForByte) {
    // Every depth the writer supports makes the full round trip.
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        CGLBitmap original = patterned(7, 5, bits);
        std::vector<uint8_t> file = original.toBmp();
        CGLBitmap copy;
        ASSERT_TRUE(copy.readBmp(file.data(), file.size())) << bits;
        EXPECT_TRUE(samePixels(original, copy)) << bits;
        ASSERT_EQ(copy.paletteSize(), original.paletteSize());
        for (int i = 0; i < copy.paletteSize(); ++i) EXPECT_EQ(std::memcmp(copy.paletteEntry(i), original.paletteEntry(i), 4), 0);
        // Writing the copy reproduces the original file byte for byte.
        EXPECT_EQ(copy.toBmp(), file);
    }
}

TEST(GLBitmap, TopDownFilesAreTurnedBottomUp) {
    CGLBitmap original = patterned(3, 4, 24);
    std::vector<uint8_t> file = original.toBmp();
    // Store the rows in the other order and say so with a negative height.
    size_t offset = file.size() - size_t(original.stride()) * 4;
    std::vector<uint8_t> flipped = file;
    for (int r = 0; r < 4; ++r)
        std::memcpy(&flipped[offset + size_t(r) * original.stride()], &file[offset + size_t(3 - r) * original.stride()],
                    size_t(original.stride()));
    // Offset 22 is the height field, and a negative height marks top-down rows.
    put32(flipped, 22, uint32_t(-4));
    CGLBitmap copy;
    ASSERT_TRUE(copy.readBmp(flipped.data(), flipped.size()));
    // The read height is positive, and the rows are stored bottom-up like the original.
    EXPECT_EQ(copy.height(), 4);
    EXPECT_TRUE(samePixels(original, copy));
}

TEST(GLBitmap, LongerInfoHeadersAndNamedPalettesAreRead) {
    CGLBitmap original = patterned(2, 2, 8);
    std::vector<uint8_t> file = original.toBmp();
    // A 124-byte header: 84 more bytes after the 40, palette and rows moved.
    std::vector<uint8_t> longer(file.begin(), file.begin() + 54);
    longer.insert(longer.end(), 84, 0);
    longer.insert(longer.end(), file.begin() + 54, file.end());
    put32(longer, 14, 124);
    // Offset 10 holds the pixel offset: the headers, 84 added bytes and 256 four-byte palette
    // entries of an 8-bit image.
    put32(longer, 10, uint32_t(54 + 84 + 256 * 4));
    CGLBitmap copy;
    ASSERT_TRUE(copy.readBmp(longer.data(), longer.size()));
    EXPECT_TRUE(samePixels(original, copy));

    // A 24-bit file may carry a palette when its header names one.
    CGLBitmap rgb = patterned(2, 2, 24);
    std::vector<uint8_t> plain = rgb.toBmp();
    std::vector<uint8_t> withPalette(plain.begin(), plain.begin() + 54);
    // Two four-byte palette entries; the third byte of entry 1 is 6.
    withPalette.insert(withPalette.end(), {1, 2, 3, 0, 4, 5, 6, 0});
    withPalette.insert(withPalette.end(), plain.begin() + 54, plain.end());
    // Offset 46 holds the palette count.
    put32(withPalette, 46, 2);
    put32(withPalette, 10, 54 + 8);
    ASSERT_TRUE(copy.readBmp(withPalette.data(), withPalette.size()));
    EXPECT_EQ(copy.paletteSize(), 2);
    EXPECT_EQ(copy.paletteEntry(1)[2], 6);
    EXPECT_TRUE(samePixels(rgb, copy));
}

TEST(GLBitmap, DamagedFilesAreRefusedAndLeaveTheBitmapAlone) {
    CGLBitmap source = patterned(5, 3, 8);
    const std::vector<uint8_t> good = source.toBmp();
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        // Each case changes one header field by its offset: 10 pixel offset, 14 info header size,
        // 18 width, 22 height, 26 planes, 28 bit count, 30 compression, 46 palette count. The last
        // case cuts the rows instead. For the 8-bit source, the palette spans 54 to 1078, so
        // offset 154 falls inside it.
        const char* what;
        Damage damage;
    } cases[] = {
        {"magic", [](auto& f) { f[1] = 'N'; }},
        {"core header", [](auto& f) { put32(f, 14, 12); }},
        {"header past the end", [](auto& f) { put32(f, 14, 124); f.resize(14 + 100); }},
        {"huge header", [](auto& f) { put32(f, 14, 0xFFFFFFF0u); }},
        {"zero width", [](auto& f) { put32(f, 18, 0); }},
        {"negative width", [](auto& f) { put32(f, 18, uint32_t(-5)); }},
        {"huge width", [](auto& f) { put32(f, 18, 0x7FFFFFFF); }},
        {"zero height", [](auto& f) { put32(f, 22, 0); }},
        {"most negative height", [](auto& f) { put32(f, 22, 0x80000000u); }},
        {"huge height", [](auto& f) { put32(f, 22, 0x7FFFFFFF); }},
        {"planes", [](auto& f) { put16(f, 26, 2); }},
        {"bit count", [](auto& f) { put16(f, 28, 7); }},
        {"compressed", [](auto& f) { put32(f, 30, 1); }},
        {"palette larger than the bits allow", [](auto& f) { put32(f, 46, 257); }},
        {"palette past the end", [](auto& f) { put32(f, 46, 0xFFFFFFFFu); }},
        {"pixels inside the palette", [](auto& f) { put32(f, 10, 54 + 100); }},
        {"pixels past the end", [](auto& f) { put32(f, 10, uint32_t(f.size() - 4)); }},
        {"pixel offset wraps", [](auto& f) { put32(f, 10, 0xFFFFFFFFu); }},
        {"rows cut short", [](auto& f) { f.pop_back(); }},
    };
    // Its content differs from the source, so a partly applied read would change the file toBmp
    // writes.
    CGLBitmap target = patterned(2, 2, 24);
    const std::vector<uint8_t> before = target.toBmp();
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        c.damage(file);
        EXPECT_FALSE(target.readBmp(file.data(), file.size())) << c.what;
        EXPECT_EQ(target.toBmp(), before) << c.what;
    }
    // Every cut of the good file, down to no bytes at all, is refused.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(target.readBmp(good.data(), length)) << "cut to " << length;
    EXPECT_FALSE(target.readBmp(nullptr, 100));
    EXPECT_EQ(target.toBmp(), before);
    // After all the refusals, the good file still reads.
    ASSERT_TRUE(target.readBmp(good.data(), good.size()));
    EXPECT_TRUE(samePixels(target, source));
}

TEST(GLBitmap, ReadsFilesFromDisk) {
    CGLBitmap original = patterned(6, 2, 24);
    std::vector<uint8_t> bytes = original.toBmp();
    std::string path = testing::TempDir() + "gl_bitmap_test.bmp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    CGLBitmap copy;
    EXPECT_TRUE(copy.readFile(path));
    EXPECT_TRUE(samePixels(original, copy));
    std::remove(path.c_str());
    // A missing file is refused, and the bitmap keeps its last image.
    EXPECT_FALSE(copy.readFile(path));
    EXPECT_TRUE(samePixels(original, copy));
}
