// Files read whole and files replaced safely, with the system's reason for
// every failure.
//
// ReplacingFile writes a new version of a file beside it and moves it over
// the old one only once every byte is on the disk (written, flushed, synced
// and closed), so a full disk or a crash leaves the previous file whole. It
// replaces only a regular file (or creates a new one): a link, a named pipe,
// a device or a folder at the path is refused with the reason, since a
// rename would silently put a plain file in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The whole file at path into out; false with why ("No such file or
// directory", "it is a folder", "larger than 64 MB") when it cannot be read
// or holds more than maxBytes.
bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why);

// The reason a path cannot take a replaced file ("it is a symbolic link",
// ...), or "" when it names a regular file or nothing yet.
std::string unreplaceableReason(const std::string& path);

// What a path names, links followed.
enum class PathKind { kNothing, kFile, kFolder, kSocket, kOther };
PathKind pathKind(const std::string& path);
// A file this process may run.
bool isExecutableFile(const std::string& path);

// Renames from to to, replacing a file there in one step.
bool renameOver(const std::string& from, const std::string& to);

// Writes size bytes into a new file at path, never through a link there.
// exclusive: only if nothing is there yet. 0, or the errno of the failure
// (EEXIST: something is there); a partly written file is removed.
int writeNewFile(const std::string& path, const void* data, size_t size, bool exclusive);

// This process, and whether the process pid has ended (false while it
// runs or when that cannot be told).
long currentProcessId();
bool processGone(long pid);

// Holds an exclusive lock on a folder while it lives, so that processes
// that claim names in it take turns; where the system has no such lock it
// only checks that the folder is there, and exclusive creation still keeps
// claims apart.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // False when the folder cannot be opened at all.
    bool ok() const { return handle >= 0; }

private:
    long handle = -1;
};

class ReplacingFile {
public:
    // Writes reach the system in pieces of this size.
    static constexpr size_t kBufferBytes = 1 << 16;

    ReplacingFile() = default;
    ~ReplacingFile();  // an uncommitted file is removed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Checks the target and creates the temporary file beside it; false
    // with why() when the target cannot be replaced or the folder refuses.
    bool open(const std::string& target);
    bool isOpen() const { return fd >= 0; }
    // Appends at the current position / moves it. The first failure sticks:
    // later calls do nothing and commit() reports it.
    bool write(const void* data, size_t size);
    bool seek(uint64_t offset);
    // Writes out, syncs, closes and renames over the target; false with
    // why() (the target then stays as it was, the temporary file is gone).
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void abandon();
    // After a failed write (a full disk): forgets what did not reach the
    // disk and cuts the file to at most bytes of what did; bytes then says
    // how many it holds. Writes and commit() work again, so that what was
    // written can still be completed and kept. False when not open.
    bool keepWritten(uint64_t& bytes);

    // The reason of the first failure: the system's text, or what was wrong
    // with the target.
    const std::string& why() const { return reason; }
    const std::string& target() const { return path; }

private:
    bool flushBuffer();
    bool failed(const std::string& why);

    int fd = -1;
    std::string path, temporary, reason;
    std::vector<uint8_t> buffer;
    uint64_t position = 0;  // of the buffer's first byte
    bool bad = false;
};

}  // namespace platform
