/*
 * File helpers for the plug-in's files. readWholeFile reads a file into memory up to a size cap.
 * writeNewFile creates a small file in one go and removes it if the write fails. FolderLock holds
 * an exclusive flock on a folder for its lifetime. ReplacingFile replaces a file without leaving
 * it half-written: open creates a uniquely named temporary beside the target, data collects in a
 * buffer that flushBuffer writes at the running position, and commit syncs, closes and renames it
 * over the target. abandon, or a failed commit, removes the temporary and leaves the target
 * untouched.
 */
#include "platform/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kBufferBytes = ReplacingFile::kBufferBytes;

std::string systemReason(int error) { return std::strerror(error); }

// Examples: "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives ".".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whole mebibytes are shown as MB: 4194304 gives "4 MB", while 1500000 gives "1500000 bytes".
std::string sizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = systemReason(errno);
        return false;
    }
    struct stat st {};
    // If fstat fails, st stays zeroed, counts as neither a folder nor a regular file, and reading
    // goes ahead without a reservation.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        why = "it is a folder";
        return false;
    }
    // Room for what the file holds now, so that a large file is not copied
    // again each time the vector grows; one that grows meanwhile still reads whole.
    if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(std::min(size_t(st.st_size), maxBytes));
    bool ok = true;
    uint8_t chunk[kBufferBytes];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = systemReason(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // A file of exactly maxBytes is accepted; one more byte fails, and the result is always
        // emptied on failure.
        if (out.size() + size_t(n) > maxBytes) {
            why = "larger than " + sizeText(maxBytes);
            ok = false;
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

std::string unreplaceableReason(const std::string& path) {
    struct stat st {};
    // lstat is used so that a symbolic link is reported rather than followed; an empty answer
    // means the path may be replaced.
    if (lstat(path.c_str(), &st) != 0) return "";  // nothing there yet (or the folder will say why)
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISFIFO(st.st_mode)) return "it is a named pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device";
    if (S_ISSOCK(st.st_mode)) return "it is a socket";
    return "it is not a regular file";
}

PathKind pathKind(const std::string& path) {
    struct stat st {};
    // Unlike unreplaceableReason, this follows symbolic links, so a link to a file counts as a
    // file.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return PathKind::kNothing;
    if (S_ISREG(st.st_mode)) return PathKind::kFile;
    if (S_ISDIR(st.st_mode)) return PathKind::kFolder;
    if (S_ISSOCK(st.st_mode)) return PathKind::kSocket;
    return PathKind::kOther;
}

bool isExecutableFile(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

bool renameOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

int writeNewFile(const std::string& path, const void* data, size_t size, bool exclusive) {
    // With exclusive set, an existing file fails with EEXIST; otherwise it is truncated.
    // O_NOFOLLOW refuses a symbolic link as the last name. The return value is 0 or an errno
    // value.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    int error = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that stores nothing is treated as a full disk, which stops an endless loop.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0 && !error) error = errno;
    // Any failure removes the file, so no partial copy is left behind.
    if (error) ::unlink(path.c_str());
    return error;
}

long currentProcessId() { return long(getpid()); }

// Only a definite ESRCH counts as gone. EPERM means the process exists but belongs to someone
// else, so it answers false, as does a pid of 0 or less.
bool processGone(long pid) { return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

FolderLock::FolderLock(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)flock(fd, LOCK_EX);
    handle = fd;
}

FolderLock::~FolderLock() {
    if (handle >= 0) ::close(int(handle));  // releases the lock
}

bool ReplacingFile::open(const std::string& target) {
    // A temporary left from an earlier open is removed before anything else.
    abandon();
    path = target;
    reason.clear();
    bad = false;
    position = 0;
    buffer.clear();
    if (target.empty()) return failed("no file name");
    if (std::string why = unreplaceableReason(target); !why.empty()) return failed(why);
    // A name of our own beside the target, so the rename stays within one
    // file system; O_EXCL never takes over someone else's file.
    static std::atomic<unsigned> counter{0};
    // Example name: target "x.bin" in process 1234 gives "x.bin.tmp-1234-0". Only EEXIST leads to
    // another try, up to 100; any other error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) {
        int error = errno;
        temporary.clear();
        return failed(systemReason(error));
    }
    // A replaced file keeps its permissions.
    struct stat st {};
    // A new file gets 0666 minus the process umask unless a regular target already exists, whose
    // permission bits are copied.
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)fchmod(fd, st.st_mode & 07777);
    buffer.reserve(kBufferBytes);
    return true;
}

bool ReplacingFile::flushBuffer() {
    size_t done = 0;
    while (done < buffer.size()) {
        // The buffer is written at an explicit offset, position plus what is done so far. position
        // advances only once the whole buffer is on disk; a failure leaves it and the buffer as
        // they were.
        ssize_t n = ::pwrite(fd, buffer.data() + done, buffer.size() - done, off_t(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failed(systemReason(n < 0 ? errno : ENOSPC));
        done += size_t(n);
    }
    position += buffer.size();
    buffer.clear();
    return true;
}

// The order matters: flush, fsync and close all come before the rename, so the new name never
// points at data that is not yet on disk. Every failure from here on removes the temporary.
bool ReplacingFile::commit() {
    if (fd < 0) return failed("the file is not open");
    bool ok = !bad && flushBuffer();
    if (ok && fsync(fd) != 0) ok = failed(systemReason(errno));
    int closed = ::close(fd);
    fd = -1;
    if (ok && closed != 0) ok = failed(systemReason(errno));
    // The target may have changed kind while the file was written.
    if (std::string why = unreplaceableReason(path); ok && !why.empty()) ok = failed(why);
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = failed(systemReason(errno));
    if (!ok) {
        ::unlink(temporary.c_str());
        temporary.clear();
        return false;
    }
    temporary.clear();
    // The new name itself reaches the disk with the folder.
    int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)fsync(folder);
        ::close(folder);
    }
    return true;
}

// Buffered data is dropped, and the file is cut back to at most what already reached disk.
// Example: asked for 5000 with position 4096, bytes becomes 4096 and the file keeps 4096 bytes.
bool ReplacingFile::keepWritten(uint64_t& bytes) {
    if (fd < 0) return false;
    buffer.clear();
    bytes = std::min(bytes, position);
    if (::ftruncate(fd, off_t(bytes)) != 0) return failed(systemReason(errno));
    position = bytes;
    bad = false;  // the reason stays for the message
    return true;
}

// Only the temporary is removed; the target is never touched.
void ReplacingFile::abandon() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
    buffer.clear();
}

}  // namespace platform
