#include "score/sq_undo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
long markerOwner(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!platform::readWholeFile(path, 31, bytes, why) || bytes.size() <= 4) return 0;
    const std::string text(bytes.begin(), bytes.end());
    if (text.compare(0, 4, kMarkerText) != 0) return 0;
    char* end = nullptr;
    long pid = std::strtol(text.c_str() + 4, &end, 10);
    return end != text.c_str() + 4 && pid > 0 ? pid : 0;
}

}  // namespace

CSQUndo::~CSQUndo() { reset(true); }

bool CSQUndo::open(const std::string& folder) {
    if (isOpen()) return true;
    if (folder.empty() || !platform::makeParentFolders(folder.back() == '/' ? folder : folder + "/")) return false;
    const std::string base = folder.back() == '/' ? folder : folder + "/";

    // Instances that start together claim one after another; the exclusive
    // create still keeps two claims apart where the lock is not available.
    char name[16];
    bool claimed = false;
    {
        platform::FolderLock lock(base);
        if (!lock.ok()) return false;
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%s%ld\n", kMarkerText, platform::currentProcessId());
        for (int i = 0; i < kPrefixes && !claimed; ++i) {
            std::snprintf(name, sizeof name, "i%02dtmp", i);
            const std::string marker = base + name;
            int error = platform::writeNewFile(marker, text, size_t(length), true);
            if (error == EEXIST && platform::processGone(markerOwner(marker))) {
                // Left by a host that crashed: its snapshots go, the prefix is ours.
                folderPath = base;
                std::memcpy(prefixText, name, sizeof name);
                removeSlots();
                std::remove(marker.c_str());
                error = platform::writeNewFile(marker, text, size_t(length), true);
            }
            if (error == EEXIST) continue;
            if (error) break;  // the folder refuses: no history
            claimed = true;
        }
    }  // the lock ends here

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
        written = platform::writeNewFile(temporary, bytes.data(), bytes.size(), false) == 0 &&
                  platform::renameOver(temporary, target);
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
