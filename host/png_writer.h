// A PNG file of 8-bit RGB rows, written with zlib alone (the Windows tool
// has no libpng).
#pragma once

#include <string>
#include <vector>

// rgb holds height rows of width pixels, top row first; false with error.
bool writeRgbPng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
                 std::string& error);
