// What a replacing file does alike on every system: the buffer in front of
// the descriptor and the first failure kept. Opening, flushing and putting
// the file in place are each system's own (file_io.cpp, win32_file_io.cpp).
#include <algorithm>

#include "platform/file_io.h"

namespace platform {

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::failed(const std::string& why) {
    if (!bad) reason = why;
    bad = true;
    return false;
}

bool ReplacingFile::write(const void* data, size_t size) {
    if (fd < 0) return failed("the file is not open");
    if (bad) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        size_t n = std::min(size, kBufferBytes - buffer.size());
        buffer.insert(buffer.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        if (buffer.size() == kBufferBytes && !flushBuffer()) return false;
    }
    return true;
}

bool ReplacingFile::seek(uint64_t offset) {
    if (fd < 0) return failed("the file is not open");
    if (bad || !flushBuffer()) return false;
    position = offset;
    return true;
}

}  // namespace platform
