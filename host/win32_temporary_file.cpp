/*
 * Creates uniquely named scratch files that are deleted when closed, and reads and writes them at
 * absolute offsets through the C runtime's descriptor calls. Each read or write seeks first, so
 * concurrent calls on one descriptor would move each other's file position.
 */
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "host/temporary_file.h"

namespace host {

int openTemporaryFile(const std::string& folder) {
    const std::string dir = folder.empty() ? "." : folder;
    static std::atomic<unsigned> counter{0};
    // A name already taken is retried with the next counter value, up to 100 times; any other
    // error returns at once with errno set by _open.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/.lyrena-mix-%lu-%u", static_cast<unsigned long>(GetCurrentProcessId()),
                      counter.fetch_add(1));
        // _O_TEMPORARY: the system removes the file when it is closed.
        int fd = ::_open((dir + name).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAt(int fd, const void* data, size_t bytes, int64_t offset) {
    if (::_lseeki64(fd, offset, SEEK_SET) < 0) return false;
    const auto* p = static_cast<const char*>(data);
    while (bytes > 0) {
        // Each call moves at most 1 GiB, because the count is passed as unsigned and the result
        // comes back as an int.
        int n = ::_write(fd, p, unsigned(bytes > (1u << 30) ? (1u << 30) : bytes));
        if (n < 0) return false;
        // A write that moves zero bytes would loop forever, so it is reported as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        bytes -= size_t(n);
    }
    return true;
}

bool readAt(int fd, void* data, size_t bytes, int64_t offset) {
    if (::_lseeki64(fd, offset, SEEK_SET) < 0) return false;
    auto* p = static_cast<char*>(data);
    while (bytes > 0) {
        // Reads are split into chunks of at most 1 GiB for the same reason as writes.
        int n = ::_read(fd, p, unsigned(bytes > (1u << 30) ? (1u << 30) : bytes));
        if (n < 0) return false;
        if (n == 0) {
            std::memset(p, 0, bytes);  // a short file reads as silence
            return true;
        }
        p += n;
        bytes -= size_t(n);
    }
    return true;
}

void closeFile(int fd) { ::_close(fd); }

}  // namespace host
