/*
 * Builds CGLBitmap images in three ways: blank from create, parsed from .bmp bytes (a built-in
 * resource, a caller's buffer or a file on disk), and written back out by toBmp. parse checks
 * every header field and every byte range before it touches the bitmap. Top-down rows are flipped
 * into bottom-up order. A non-empty pixelStore marks owned pixels; otherwise rows points into
 * resource data that parse borrowed. The move operations carry either kind of bitmap across and
 * leave the source empty.
 */
#include "gui/gl_bitmap.h"

#include <cstring>
#include <utility>

#include "platform/file_io.h"
#include "platform/resources.h"

namespace {

// The file header is "BM", the file size, reserved fields, and the pixel offset at byte 10.
constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// The longest info header written today (version 5); anything longer is
// not a bitmap file.
constexpr uint32_t kMaxInfoHeaderBytes = 124;
// The only compression value accepted; parse refuses every other value.
constexpr uint32_t kUncompressed = 0;

// Little-endian reads byte by byte, so the input needs no alignment.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool validBits(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

}  // namespace

CGLBitmap::CGLBitmap(CGLBitmap&& other) noexcept { *this = std::move(other); }

// The ownership test must come before the move, because a moved-from pixelStore reads as empty. A
// borrowed source keeps its rows pointer, while an owned one is re-pointed at the moved vector's
// data.
CGLBitmap& CGLBitmap::operator=(CGLBitmap&& other) noexcept {
    if (this == &other) return *this;
    bool borrowed = !other.ownsPixels();
    info = other.info;
    rowBytes = other.rowBytes;
    palette = std::move(other.palette);
    pixelStore = std::move(other.pixelStore);
    rows = borrowed ? other.rows : (pixelStore.empty() ? nullptr : pixelStore.data());
    other.free();
    return *this;
}

// shrink_to_fit hands the pixel memory back instead of only emptying the vector.
void CGLBitmap::free() {
    info = InfoHeader();
    rowBytes = 0;
    palette.clear();
    pixelStore.clear();
    pixelStore.shrink_to_fit();
    rows = nullptr;
}

// The checks run before free(), so a refused size leaves the bitmap unchanged. For width 3 at 24
// bits the stride is (72 + 31) / 32 * 4 = 12 bytes.
bool CGLBitmap::create(int width, int height, int bits) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !validBits(bits)) return false;
    free();
    info.width = width;
    info.height = height;
    info.bitCount = uint16_t(bits);
    rowBytes = strideFor(width, bits);
    info.sizeImage = uint32_t(rowBytes) * uint32_t(height);
    if (bits <= 8) {
        int entries = 1 << bits;
        info.clrUsed = uint32_t(entries);
        palette.resize(size_t(entries) * 4);
        for (int i = 0; i < entries; ++i) {
            // entries is at least 2, so there is no division by zero. 4 bits gives greys in steps
            // of 17, and 1 bit gives 0 and 255. The fourth byte stays 0 from the resize.
            uint8_t grey = uint8_t(i * 255 / (entries - 1));
            palette[size_t(i) * 4 + 0] = palette[size_t(i) * 4 + 1] = palette[size_t(i) * 4 + 2] = grey;
        }
    }
    pixelStore.assign(info.sizeImage, 0);
    rows = pixelStore.data();
    return true;
}

bool CGLBitmap::loadResource(int id) {
    const unsigned char* data = nullptr;
    size_t size = 0;
    // Resource bytes are parsed with borrow set, so bottom-up rows are read in place.
    if (!findResource(ResourceType::kBitmap, id, &data, &size)) return false;
    return parse(data, size, true);
}

bool CGLBitmap::readBmp(const uint8_t* data, size_t size) { return parse(data, size, false); }

bool CGLBitmap::readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    // Files over kMaxFileBytes or unreadable files are refused, and the reason is dropped.
    if (!platform::readWholeFile(path, kMaxFileBytes, bytes, why)) return false;
    return parse(bytes.data(), bytes.size(), false);
}

bool CGLBitmap::parse(const uint8_t* data, size_t size, bool borrow) {
    // Both headers (54 bytes) must be present before any info field is read.
    if (data == nullptr || size < kFileHeaderBytes + kInfoHeaderBytes) return false;
    if (data[0] != 'B' || data[1] != 'M') return false;
    uint32_t pixelOffset = u32(data + 10);
    const uint8_t* h = data + kFileHeaderBytes;
    uint32_t headerBytes = u32(h);
    if (headerBytes < kInfoHeaderBytes || headerBytes > kMaxInfoHeaderBytes) return false;
    // This also keeps every info field read below inside the input.
    if (kFileHeaderBytes + headerBytes > size) return false;

    InfoHeader in;
    in.width = int32_t(u32(h + 4));
    int32_t storedHeight = int32_t(u32(h + 8));
    in.planes = u16(h + 12);
    in.bitCount = u16(h + 14);
    in.compression = u32(h + 16);
    in.sizeImage = u32(h + 20);
    in.xPelsPerMeter = int32_t(u32(h + 24));
    in.yPelsPerMeter = int32_t(u32(h + 28));
    in.clrUsed = u32(h + 32);
    in.clrImportant = u32(h + 36);
    if (in.planes != 1 || !validBits(in.bitCount) || in.compression != kUncompressed) return false;
    bool topDown = storedHeight < 0;
    // The negation of INT32_MIN is out of range: compare before negating.
    if (storedHeight == 0 || storedHeight < -kMaxSide || storedHeight > kMaxSide) return false;
    in.height = topDown ? -storedHeight : storedHeight;
    if (in.width <= 0 || in.width > kMaxSide) return false;

    // For 8 bits or fewer, a clrUsed of 0 means the full table, so 8 bits gives 256 entries (1024
    // bytes). Deeper images may carry up to 256 entries.
    uint32_t entries = in.clrUsed;
    if (in.bitCount <= 8) {
        uint32_t most = 1u << in.bitCount;
        if (entries == 0) entries = most;
        if (entries > most) return false;
    } else if (entries > 256) {
        return false;
    }
    in.clrUsed = entries;
    // The offsets are summed in 64 bits, so a huge clrUsed or pixelOffset cannot wrap past the
    // size checks.
    uint64_t paletteStart = kFileHeaderBytes + uint64_t(headerBytes);
    uint64_t paletteBytes = uint64_t(entries) * 4;
    if (paletteStart + paletteBytes > size) return false;

    // With width at most 16384 and bits at most 32, width * bits stays within int. At 32 bits and
    // 16384 x 16384 the image is 2^30 bytes, which still fits sizeImage.
    int stride = strideFor(in.width, in.bitCount);
    uint64_t imageBytes = uint64_t(stride) * uint64_t(in.height);
    // The pixel block may not overlap the header or the palette.
    if (pixelOffset < paletteStart + paletteBytes) return false;
    if (uint64_t(pixelOffset) + imageBytes > size) return false;
    // The stored header becomes the 40-byte form with the computed image size, whatever the file
    // claimed.
    in.size = kInfoHeaderBytes;
    in.sizeImage = uint32_t(imageBytes);

    // Everything checked: only now does the bitmap change.
    free();
    info = in;
    rowBytes = stride;
    palette.assign(data + paletteStart, data + paletteStart + paletteBytes);
    const uint8_t* source = data + pixelOffset;
    // Only bottom-up rows can be borrowed; top-down rows need the flipped copy below.
    if (borrow && !topDown) {
        rows = source;
        return true;
    }
    pixelStore.resize(size_t(imageBytes));
    if (topDown) {
        // File row y goes to stored row height - 1 - y. With height 3, file row 0 lands at row 2.
        for (int y = 0; y < in.height; ++y)
            std::memcpy(pixelStore.data() + size_t(in.height - 1 - y) * size_t(stride), source + size_t(y) * size_t(stride),
                        size_t(stride));
    } else {
        std::memcpy(pixelStore.data(), source, size_t(imageBytes));
    }
    rows = pixelStore.data();
    return true;
}

std::vector<uint8_t> CGLBitmap::toBmp() const {
    std::vector<uint8_t> out;
    if (empty()) return out;
    auto put16 = [&out](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    uint32_t imageBytes = uint32_t(rowBytes) * uint32_t(info.height);
    // The pixel offset is 54 plus the palette, so an 8-bit image with 256 entries starts its
    // pixels at 1078.
    uint32_t offset = uint32_t(kFileHeaderBytes + kInfoHeaderBytes + palette.size());
    out.reserve(offset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    // The file size, two zero reserved fields, then the pixel offset.
    put32(offset + imageBytes);
    put32(0);
    put32(offset);
    put32(kInfoHeaderBytes);
    put32(uint32_t(info.width));
    put32(uint32_t(info.height));
    put16(1);
    put16(info.bitCount);
    put32(kUncompressed);
    put32(imageBytes);
    put32(uint32_t(info.xPelsPerMeter));
    put32(uint32_t(info.yPelsPerMeter));
    // The colour count comes from the palette actually held, not from the header's clrUsed.
    put32(uint32_t(palette.size() / 4));
    put32(info.clrImportant);
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), rows, rows + imageBytes);
    return out;
}

const uint8_t* CGLBitmap::paletteEntry(int i) const {
    // Each entry is 4 bytes: blue, green, red, 0.
    if (i < 0 || i >= paletteSize()) return nullptr;
    return palette.data() + size_t(i) * 4;
}

const uint8_t* CGLBitmap::pixel(int x, int y) const {
    if (rows == nullptr || x < 0 || y < 0 || x >= info.width || y >= info.height) return nullptr;
    // Rows are stored bottom-up, so y 0 of a 10-row image reads row 9. The byte is x * bits / 8,
    // giving x 9 at 1 bit → byte 1, and x 2 at 24 bits → byte 6.
    return rows + size_t(info.height - y - 1) * size_t(rowBytes) + size_t(x) * info.bitCount / 8;
}

uint8_t* CGLBitmap::pixel(int x, int y) {
    if (!ownsPixels()) return nullptr;
    // Reuses the const lookup after refusing borrowed rows, so the bounds rules live in one place.
    return const_cast<uint8_t*>(std::as_const(*this).pixel(x, y));
}
