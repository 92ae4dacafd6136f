/*
 * Builds a minimal PNG in memory from 8-bit RGB rows and writes it in one go. Each row gets a
 * filter byte of 0, and the rows are deflated by zlib at its fastest level. The result is framed
 * by the signature and three chunks, IHDR, IDAT and IEND, each closed by a CRC. Any failure
 * returns false with a message in error.
 */
#include "host/png_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace {

// Appends v big-endian, most significant byte first, as PNG wants for chunk lengths and header
// numbers; 13 gives the bytes 00 00 00 0D.
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// Length, type, data and the CRC of type and data.
void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, std::uint32_t(data.size()));
    // The CRC covers the type and data but not the length, so the offset where the type starts is
    // kept before it goes in.
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, std::uint32_t(crc32(0, out.data() + at, uInt(out.size() - at))));
}

}  // namespace

bool writeRgbPng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
                 std::string& error) {
    // A 2x1 picture must hold exactly 6 bytes; any other size, or a zero or negative dimension, is
    // refused before anything is compressed or opened.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) {
        error = "no picture to write";
        return false;
    }
    // Each row after its filter byte (0: none).
    std::vector<unsigned char> raw;
    // Each row takes width*3 bytes plus its filter byte, so 2x1 gives 7 bytes.
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const unsigned char* row = rgb.data() + size_t(y) * size_t(width) * 3;
        raw.insert(raw.end(), row, row + size_t(width) * 3);
    }
    // compressBound is the largest output deflate can give, so the buffer cannot be too small;
    // compress2 then sets packedSize to the bytes it used, and the resize trims to that.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_SPEED) != Z_OK) {
        error = "cannot compress the picture";
        return false;
    }
    packed.resize(packedSize);

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, not interlaced
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // fclose is checked as well, because buffered data is only flushed there and a full disk may
    // show up only then.
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
