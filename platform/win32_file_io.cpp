/*
 * Reads, writes and replaces files on Windows through C runtime descriptors, using Win32
 * attributes to tell files, folders, devices and reparse points apart. readWholeFile reads in
 * buffer-sized chunks up to a cap, and writeNewFile writes one buffer and deletes the file if that
 * fails. ReplacingFile writes through its buffer into a temporary file beside the target and
 * tracks how many bytes are on disk. commit then flushes, syncs, closes, checks the target again
 * and moves the temporary over it. open must come before writing and commit; a failure or abandon
 * deletes the temporary file.
 */
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/file_io.h"

// The same files as on Linux through the C runtime's descriptors; the
// rename that replaces a file is MoveFileEx, as rename() refuses an
// existing target here.

namespace platform {

namespace {

// The read chunk and the replacing writer's buffer share one size.
constexpr size_t kBufferBytes = ReplacingFile::kBufferBytes;

std::string systemReason(int error) { return std::strerror(error); }

std::string sizeText(size_t bytes) {
    // Whole mebibytes read as megabytes: 16777216 gives "16 MB", while 1500000 gives "1500000
    // bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

}  // namespace

bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why) {
    out.clear();
    const DWORD attributes = attributesOf(path);
    // If the attributes cannot be read, the code goes on to _open, whose errno supplies the
    // reason.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "it is a folder";
        return false;
    }
    // _O_BINARY returns the bytes without CRLF translation; _O_NOINHERIT keeps child processes
    // from inheriting the descriptor.
    int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        why = systemReason(errno);
        return false;
    }
    bool ok = true;
    std::vector<uint8_t> chunk(kBufferBytes);
    for (;;) {
        int n = ::_read(fd, chunk.data(), unsigned(chunk.size()));
        if (n < 0) {
            why = systemReason(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // Checked before appending, so out never grows past maxBytes. With maxBytes 10, chunks of
        // 8 and then 4 give 12 and fail, while exactly 10 bytes pass.
        if (out.size() + size_t(n) > maxBytes) {
            why = "larger than " + sizeText(maxBytes);
            ok = false;
            break;
        }
        out.insert(out.end(), chunk.data(), chunk.data() + n);
    }
    ::_close(fd);
    // A failed read leaves the caller an empty vector, not part of the file.
    if (!ok) out.clear();
    return ok;
}

std::string unreplaceableReason(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return "";  // nothing there yet (or the folder will say why)
    // Checked first, so a link to a folder is reported as a link.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "it is a symbolic link";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
    if (attributes & FILE_ATTRIBUTE_DEVICE) return "it is a device";
    return "";
}

PathKind pathKind(const std::string& path) {
    if (path.empty()) return PathKind::kNothing;
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNothing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kFolder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::kOther;
    return PathKind::kFile;
}

bool isExecutableFile(const std::string& path) {
    // Only the last four characters are compared, lowercased, so "TOOL.EXE" counts and a name
    // shorter than ".exe" cannot.
    if (pathKind(path) != PathKind::kFile || path.size() < 4) return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".exe" || ending == ".com" || ending == ".bat" || ending == ".cmd";
}

bool renameOver(const std::string& from, const std::string& to) {
    // With MOVEFILE_WRITE_THROUGH the call returns only once the move is on disk.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Returns 0 on success or an errno value.
int writeNewFile(const std::string& path, const void* data, size_t size, bool exclusive) {
    // Never through a link there.
    if (const DWORD a = attributesOf(path); a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT))
        return exclusive ? EEXIST : ELOOP;
    // With exclusive set, an existing file fails with EEXIST; otherwise _O_TRUNC empties it.
    int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | (exclusive ? _O_EXCL : _O_TRUNC) | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
    if (fd < 0) return errno;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    int error = 0;
    while (done < size) {
        // Each call writes at most 1 GiB so the count fits _write's unsigned argument and its int
        // result; 3 GiB takes three calls.
        int n = ::_write(fd, bytes + done, unsigned(std::min<size_t>(size - done, 1u << 30)));
        if (n <= 0) {
            // A write that moves no bytes is reported as a full disk.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    // A close error is reported only when no earlier error was.
    if (::_close(fd) != 0 && !error) error = errno;
    if (error) ::_unlink(path.c_str());
    return error;
}

long currentProcessId() { return long(GetCurrentProcessId()); }

bool processGone(long pid) {
    if (pid <= 0) return false;
    // Other failures, such as access being denied, answer false: the process counts as still
    // running.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    // A zero timeout only tests whether the process handle is already signalled.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

FolderLock::FolderLock(const std::string& folder) {
    const DWORD attributes = attributesOf(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) handle = 0;
}

FolderLock::~FolderLock() = default;

bool ReplacingFile::open(const std::string& target) {
    // Removes any temporary file left by an earlier open before the state is reset.
    abandon();
    path = target;
    reason.clear();
    bad = false;
    position = 0;
    buffer.clear();
    if (target.empty()) return failed("no file name");
    if (std::string why = unreplaceableReason(target); !why.empty()) return failed(why);
    // A name of our own beside the target, so the rename stays within one
    // volume; _O_EXCL never takes over someone else's file.
    static std::atomic<unsigned> counter{0};
    // Up to 100 names such as "a.qlp.tmp-4120-0" are tried. The loop stops on success or on any
    // error other than EEXIST, and the shared counter gives each call a new number within the
    // process.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(currentProcessId()) + "-" + std::to_string(counter.fetch_add(1));
        fd = ::_open(temporary.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) break;
    }
    // After 100 collisions errno is still EEXIST, which becomes the reason.
    if (fd < 0) {
        int error = errno;
        temporary.clear();
        return failed(systemReason(error));
    }
    buffer.reserve(kBufferBytes);
    return true;
}

bool ReplacingFile::flushBuffer() {
    if (buffer.empty()) return true;
    // Buffered bytes go at position, which keepWritten can move back, so the write offset is set
    // on each flush.
    if (::_lseeki64(fd, static_cast<__int64>(position), SEEK_SET) < 0) return failed(systemReason(errno));
    size_t done = 0;
    while (done < buffer.size()) {
        int n = ::_write(fd, buffer.data() + done, unsigned(buffer.size() - done));
        if (n <= 0) return failed(systemReason(n < 0 ? errno : ENOSPC));
        done += size_t(n);
    }
    // position moves only after the whole buffer is written, so it counts bytes that reached the
    // file.
    position += buffer.size();
    buffer.clear();
    return true;
}

bool ReplacingFile::commit() {
    if (fd < 0) return failed("the file is not open");
    // After an earlier failure (bad) the buffer is not flushed, but the file is still closed and
    // deleted below.
    bool ok = !bad && flushBuffer();
    // The data is forced to disk before the rename, so the replaced name does not point at
    // unwritten contents.
    if (ok && ::_commit(fd) != 0) ok = failed(systemReason(errno));
    int closed = ::_close(fd);
    fd = -1;
    if (ok && closed != 0) ok = failed(systemReason(errno));
    // The target may have changed kind while the file was written.
    if (std::string why = unreplaceableReason(path); ok && !why.empty()) ok = failed(why);
    if (ok && !renameOver(temporary, path)) ok = failed("cannot replace the file (Windows error " +
                                                        std::to_string(GetLastError()) + ")");
    // On any failure the temporary file is deleted and the rename is not attempted.
    if (!ok) {
        ::_unlink(temporary.c_str());
        temporary.clear();
        return false;
    }
    temporary.clear();
    return true;
}

bool ReplacingFile::keepWritten(uint64_t& bytes) {
    if (fd < 0) return false;
    buffer.clear();
    // Bytes beyond position never reached the file and are dropped with the buffer. A request for
    // 5000 bytes with 4096 written gives 4096, and bytes reports that value back.
    bytes = std::min(bytes, position);
    if (::_chsize_s(fd, static_cast<__int64>(bytes)) != 0) return failed(systemReason(errno));
    position = bytes;
    bad = false;  // the reason stays for the message
    return true;
}

// Each step checks its own state, so a second call, or a call before open, does nothing more.
void ReplacingFile::abandon() {
    if (fd >= 0) ::_close(fd);
    fd = -1;
    if (!temporary.empty()) ::_unlink(temporary.c_str());
    temporary.clear();
    buffer.clear();
}

}  // namespace platform
