/*
 * Implements the temporary file on POSIX. It uses an unnamed O_TMPFILE file, or a mkostemp file
 * unlinked at once where that fails. Reads and writes go through pread and pwrite at explicit
 * offsets, so no shared file position is involved.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "host/temporary_file.h"

namespace host {

namespace {

// Loops until every byte has moved, retrying on EINTR and resuming after partial transfers; a
// zero-byte write is reported as ENOSPC, and a zero-byte read fills the rest with zeros.
bool transfer(bool writing, int fd, void* data, size_t bytes, int64_t offset) {
    auto* p = static_cast<char*>(data);
    while (bytes > 0) {
        ssize_t n = writing ? ::pwrite(fd, p, bytes, off_t(offset)) : ::pread(fd, p, bytes, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            if (writing) errno = ENOSPC;
            if (writing) return false;
            std::memset(p, 0, bytes);  // a short file reads as silence
            return true;
        }
        p += n;
        bytes -= size_t(n);
        offset += n;
    }
    return true;
}

}  // namespace

int openTemporaryFile(const std::string& folder) {
    const std::string dir = folder.empty() ? "." : folder;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // ENOENT, ENOTDIR and EACCES mean the folder itself is unusable, so no named file is tried;
    // any other error takes the named route.
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
        // A file system without unnamed files: a named one, removed at once.
        std::string name = dir + "/.lyrena-mix-XXXXXX";
        // mkostemp replaces the XXXXXX in place, which is why the string's own buffer is passed.
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    return fd;
}

bool writeAt(int fd, const void* data, size_t bytes, int64_t offset) {
    return transfer(true, fd, const_cast<void*>(data), bytes, offset);
}

bool readAt(int fd, void* data, size_t bytes, int64_t offset) { return transfer(false, fd, data, bytes, offset); }

void closeFile(int fd) { ::close(fd); }

}  // namespace host
