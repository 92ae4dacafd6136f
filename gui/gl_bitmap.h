// A device-independent bitmap as the skin and the drawing context hold it:
// the 40-byte info header's fields, a palette (1, 4 and 8 bits, or as many
// entries as a file names) and the pixel rows bottom-up, each padded to a
// multiple of 4 bytes. Pixel (x, y), y from the top, lies at byte
// (height - y - 1) x stride + x x bytes per pixel; outside the image there is
// no pixel (nullptr) and every caller skips it, so an empty bitmap draws
// nothing.
//
// A bitmap owns its pixels, except one loaded from a built-in resource: that
// one reads the resource's rows in place (they live as long as the process)
// and offers them read-only (the writable lookups answer nullptr).
//
// The .bmp reader takes any bytes: it never reads past its input, and input
// it refuses leaves the bitmap as it was. User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CGLBitmap {
public:
    // The fields of the 40-byte BITMAPINFOHEADER (height always positive
    // here: rows are kept bottom-up whatever order a file stores them in).
    struct InfoHeader {
        uint32_t size = 40;
        int32_t width = 0;
        int32_t height = 0;
        uint16_t planes = 1;
        uint16_t bitCount = 0;
        uint32_t compression = 0;
        uint32_t sizeImage = 0;
        int32_t xPelsPerMeter = 0;
        int32_t yPelsPerMeter = 0;
        uint32_t clrUsed = 0;
        uint32_t clrImportant = 0;
    };

    // Largest side accepted from a file or a caller: guards the allocation
    // against a garbled header (the window is 900 x 600).
    static constexpr int kMaxSide = 16384;
    // Largest .bmp file read from disk.
    static constexpr size_t kMaxFileBytes = 64u << 20;

    CGLBitmap() = default;
    CGLBitmap(const CGLBitmap&) = delete;
    CGLBitmap& operator=(const CGLBitmap&) = delete;
    CGLBitmap(CGLBitmap&& other) noexcept;
    CGLBitmap& operator=(CGLBitmap&& other) noexcept;

    // A zeroed image of 1, 4, 8, 16, 24 or 32 bits per pixel (1..8 bits with
    // a grey palette); false (bitmap unchanged) for other sizes.
    bool create(int width, int height, int bits);
    // The built-in bitmap resource `id`; false (unchanged) when there is none
    // or it is not a bitmap this reader takes.
    bool loadResource(int id);
    // A whole .bmp file image: "BM", 14-byte file header, info header (40
    // bytes or a longer version), palette, uncompressed rows of 1, 4, 8, 16,
    // 24 or 32 bits, bottom-up or top-down.
    bool readBmp(const uint8_t* data, size_t size);
    bool readFile(const std::string& path);
    // The .bmp file image of this bitmap (bottom-up, 40-byte header, its
    // palette); empty for an empty bitmap. For tools, seeds and looking at
    // what the editor drew.
    std::vector<uint8_t> toBmp() const;
    // Back to empty.
    void free();

    bool empty() const { return rows == nullptr; }
    int width() const { return info.width; }
    int height() const { return info.height; }
    int bits() const { return info.bitCount; }
    int stride() const { return rowBytes; }
    const InfoHeader& header() const { return info; }
    // Palette entries as blue, green, red, 0.
    int paletteSize() const { return int(palette.size() / 4); }
    const uint8_t* paletteEntry(int i) const;
    // Whether the pixels are this object's own (false: a resource's rows).
    bool ownsPixels() const { return !pixelStore.empty(); }

    // The whole pixel block (bottom row first), and one pixel's first byte
    // (for 1 and 4 bits the byte that holds it); nullptr outside the image.
    // The writable forms answer nullptr for a resource's read-only rows.
    const uint8_t* pixels() const { return rows; }
    uint8_t* pixels() { return ownsPixels() ? pixelStore.data() : nullptr; }
    const uint8_t* pixel(int x, int y) const;
    uint8_t* pixel(int x, int y);

    static int strideFor(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

private:
    // Parses a .bmp image; borrow keeps the rows in place when they are
    // stored bottom-up (the data must outlive the bitmap).
    bool parse(const uint8_t* data, size_t size, bool borrow);

    InfoHeader info;
    int rowBytes = 0;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> pixelStore;
    const uint8_t* rows = nullptr;
};
