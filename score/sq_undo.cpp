#include "score/sq_undo.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "files/cu_file.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "score/sq_event_list.h"

namespace {

constexpr char kMarkerText[] = "UNDO";
// Snapshots are read with the event form of record version 3.
constexpr int kSnapshotVersion = 3;
constexpr size_t kMaxSnapshot = CUFile::kMaxBlock;

// The process that wrote a marker, or 0 when the marker names none (a
// marker of only "UNDO", or one that cannot be read).
pid_t markerOwner(const std::string& path) {
    char text[32] = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 4 || std::memcmp(text, kMarkerText, 4) != 0) return 0;
    char* end = nullptr;
    long pid = std::strtol(text + 4, &end, 10);
    return end != text + 4 && pid > 0 ? pid_t(pid) : 0;
}

// The whole of bytes into a new file at path (never through a link there).
bool writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

bool processGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

CSQUndo::~CSQUndo() { reset(true); }

bool CSQUndo::open(const std::string& folder) {
    if (isOpen()) return true;
    if (folder.empty() || !platform::makeParentFolders(folder.back() == '/' ? folder : folder + "/")) return false;
    const std::string base = folder.back() == '/' ? folder : folder + "/";

    // Instances that start together claim one after another; the exclusive
    // create still keeps two claims apart where the lock is not available.
    int lock = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0) return false;
    (void)flock(lock, LOCK_EX);

    char name[16];
    bool claimed = false;
    for (int i = 0; i < kPrefixes && !claimed; ++i) {
        std::snprintf(name, sizeof name, "i%02dtmp", i);
        const std::string marker = base + name;
        int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        int error = fd < 0 ? errno : 0;
        if (error == EEXIST && processGone(markerOwner(marker))) {
            // Left by a host that crashed: its snapshots go, the prefix is ours.
            folderPath = base;
            std::memcpy(prefixText, name, sizeof name);
            removeSlots();
            ::unlink(marker.c_str());
            fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            error = fd < 0 ? errno : 0;
        }
        if (fd < 0) {
            if (error != EEXIST) break;  // the folder refuses: no history
            continue;
        }
        char text[32];
        int length = std::snprintf(text, sizeof text, "%s%ld\n", kMarkerText, long(getpid()));
        claimed = ::write(fd, text, size_t(length)) == length;
        ::close(fd);
        if (!claimed) ::unlink(marker.c_str());
        if (!claimed) break;
    }
    ::close(lock);  // releases the lock

    if (!claimed) {
        folderPath.clear();
        prefixText[0] = 0;
        return false;
    }
    folderPath = base;
    std::memcpy(prefixText, name, sizeof name);
    ownMarker = true;
    removeSlots();  // nothing of an earlier holder of the prefix may be read back
    slot = snapshots = 0;
    changedFlag = false;
    return true;
}

void CSQUndo::snapshot(const CSQEventList* lists, int count) {
    if (!isOpen() || !changedFlag) return;
    uint32_t size = 0;
    for (int i = 0; i < count; ++i) size += lists[i].storedSize();
    std::vector<uint8_t> bytes(size);
    CUFile f;
    f.attachMemory(bytes.data(), bytes.size());
    for (int i = 0; i < count; ++i) lists[i].write(f);

    // Written beside the slot and renamed over it, so the slot holds a
    // whole snapshot or the previous one, never part of one.
    const std::string target = slotPath(slot), temporary = folderPath + prefixText + "new";
    bool written = f.count() == bytes.size();
    if (written) {
        written = writeAll(temporary, bytes) && std::rename(temporary.c_str(), target.c_str()) == 0;
        if (!written) std::remove(temporary.c_str());
    }
    if (written) {
        changedFlag = false;
        if (snapshots < kSlots) ++snapshots;
    } else {
        // An older snapshot left in the slot must not be restored in its place.
        std::remove(target.c_str());
    }
    slot = (slot + 1) % kSlots;
}

bool CSQUndo::undo(CSQEventList* lists, int count) {
    if (!isOpen() || snapshots <= 1) return false;
    slot = (slot + kSlots - 1) % kSlots;
    std::remove(slotPath(slot).c_str());
    --snapshots;
    const int source = (slot + kSlots - 1) % kSlots;

    // All lists are read before any is replaced: a damaged or missing file
    // leaves the score as it is.
    std::vector<uint8_t> bytes;
    std::string why;
    bool ok = platform::readWholeFile(slotPath(source), kMaxSnapshot, bytes, why);
    auto read = std::make_unique<CSQEventList[]>(size_t(count));
    if (ok) {
        CUFile f;
        f.attachMemory(static_cast<const void*>(bytes.data()), bytes.size());
        f.version = kSnapshotVersion;
        for (int i = 0; i < count && ok; ++i) ok = read[i].read(f);
        ok = ok && f.count() == bytes.size();
    }
    if (!ok) {
        changedFlag = true;  // the score is no longer the newest snapshot
        return false;
    }
    for (int i = 0; i < count; ++i) lists[i].replaceWith(read[i]);
    changedFlag = false;
    return true;
}

void CSQUndo::reset(bool withMarker) {
    snapshots = 0;
    if (!isOpen()) return;
    removeSlots();
    if (withMarker) {
        // The prefix may go to another instance now: this one keeps no files.
        if (ownMarker) std::remove((folderPath + prefixText).c_str());
        ownMarker = false;
        folderPath.clear();
        prefixText[0] = 0;
    }
}

void CSQUndo::loaded(const CSQEventList* lists, int count) {
    reset(false);
    markChanged();
    snapshot(lists, count);
}

std::string CSQUndo::slotPath(int n) const {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", n);
    return folderPath + prefixText + number;
}

void CSQUndo::removeSlots() {
    for (int n = 0; n < kSlots; ++n) std::remove(slotPath(n).c_str());
    std::remove((folderPath + prefixText + "new").c_str());
}
