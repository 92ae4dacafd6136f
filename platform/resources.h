// Resources built into the plug-in file by id, so that the plug-in alone
// draws its editor: the skin's bitmaps, the fonts' metric tables and the
// layout of the controls.
#pragma once

#include <cstddef>

enum class ResourceType {
    // A complete .bmp file image (14-byte file header, info header, pixels).
    kBitmap,
    // A font's metrics, little-endian 16-bit values: [0] glyph height in
    // pixels, [1..257] advance per character code 0..256 in quarter pixels,
    // and for font 3 [258..514] the x of each code's glyph in its one-row
    // image (code 256: the image's width).
    kFontMetrics,
    // 8-bit text, lines ending in a line feed (the editor's layout).
    kText,
};

// The editor's layout: one control per line.
constexpr int kLayoutResource = 1605;

// The resource's bytes, valid for the life of the process; false (data
// and size untouched) when there is none. A packed resource is unpacked the
// first time it is asked for (any thread).
bool findResource(ResourceType type, int id, const unsigned char** data, std::size_t* size);
// How many packed resources this process has unpacked so far.
std::size_t unpackedResources();
