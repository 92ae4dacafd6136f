// A temporary file that leaves no name behind, read and written at given
// offsets: the system-dependent part of the render's mix file
// (host/posix_temporary_file.cpp, host/win32_temporary_file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// A descriptor of a new temporary file in folder, or -1 with errno set.
int openTemporaryFile(const std::string& folder);
// bytes at offset; false with errno set. Reading past the end of the file
// gives zeros.
bool writeAt(int fd, const void* data, size_t bytes, int64_t offset);
bool readAt(int fd, void* data, size_t bytes, int64_t offset);
void closeFile(int fd);

}  // namespace host
