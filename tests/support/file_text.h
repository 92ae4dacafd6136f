// The whole content of a file as bytes; empty when it cannot be read.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace testfile {

inline std::string text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testfile
