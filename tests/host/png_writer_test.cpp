// The tool's own PNG writer (used where there is no libpng): libpng reads
// back exactly the pixels written, for widths whose rows are no multiple of
// 4 bytes, and a picture that does not match its size is refused.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/png_writer.h"

namespace fs = std::filesystem;

namespace {

// Reads a PNG through libpng's simplified interface. The header read sets the width and height,
// and setting the format to RGB asks libpng to convert any stored layout to 3 bytes a pixel.
// PNG_IMAGE_SIZE sizes the buffer for that format, and a row stride of 0 means packed rows of
// width × 3 bytes. It returns false when the header or the decoding fails.
bool readPng(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    width = int(image.width);
    height = int(image.height);
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

}  // namespace

// Widths 1, 3 and 5 give rows of 3, 9 and 15 bytes, so each row ends inside a 4-byte group. The
// 900 × 600 picture makes a file of many rows.
TEST(PngWriter, LibpngReadsBackEveryPixel) {
    const fs::path dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "png-writer-test";
    fs::create_directories(dir);
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {3, 2}, {5, 7}, {900, 600}};
    for (const auto& s : sizes) {
        std::vector<unsigned char> rgb(size_t(s.width) * size_t(s.height) * 3);
        unsigned state = unsigned(s.width * 31 + s.height);
        // A linear congruential generator seeded from the size fills the pixels. The bits from 16
        // up, cut to a byte, give each channel value, so every size gets its own repeatable noise.
        for (unsigned char& c : rgb) c = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 16);
        // Files are named by width alone, which is enough because the four widths differ.
        const std::string path = (dir / (std::to_string(s.width) + ".png")).string();
        std::string error;
        ASSERT_TRUE(writeRgbPng(path, s.width, s.height, rgb, error)) << error;
        int w = 0, h = 0;
        std::vector<unsigned char> back;
        ASSERT_TRUE(readPng(path, w, h, back)) << s.width << " x " << s.height;
        EXPECT_EQ(w, s.width);
        EXPECT_EQ(h, s.height);
        EXPECT_TRUE(back == rgb) << s.width << " x " << s.height << ": the pixels differ";
    }
}

TEST(PngWriter, RefusesAPictureOfTheWrongSizeAndAnUnwritablePath) {
    std::string error;
    // 12 bytes is exactly 2 × 2 × 3, so only the unwritable folder can make this fail, and the
    // message must name the path.
    EXPECT_FALSE(writeRgbPng("/nonexistent-folder/x.png", 2, 2, std::vector<unsigned char>(12), error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
    error.clear();
    const fs::path path = fs::path(std::getenv("XDG_CONFIG_HOME")) / "png-writer-short.png";
    // 11 bytes is one short of 2 × 2 × 3. The picture is refused, and no file may be left at the
    // path.
    EXPECT_FALSE(writeRgbPng(path.string(), 2, 2, std::vector<unsigned char>(11), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(path));
}
