// The score's undo history: up to 16 snapshots of the eight event lists,
// kept as files in a folder of their own. Each instance claims its own file
// prefix ("i00tmp", "i01tmp", ...) with a marker file, so several instances
// share the folder. The score editor marks the score changed after each
// edit and asks for a snapshot when a gesture ends; undo restores the
// snapshot before the last one. User-interface thread only (the sequencer
// replaces the lists the way a project is read).
//
// A history that was never opened does nothing: tools that only read and
// write scores keep no files.
#pragma once

#include <string>

class CSQEventList;

class CSQUndo {
public:
    static constexpr int kSlots = 16;
    static constexpr int kPrefixes = 99;

    CSQUndo() = default;
    // Removes this instance's snapshots and its marker.
    ~CSQUndo();
    CSQUndo(const CSQUndo&) = delete;
    CSQUndo& operator=(const CSQUndo&) = delete;

    // Claims a prefix in folder (created when missing): the first free one,
    // or one whose marker names a process that no longer runs (its
    // snapshots are deleted). False when the folder cannot be used or all
    // prefixes belong to running instances: the history then stays closed.
    bool open(const std::string& folder);
    bool isOpen() const { return !folderPath.empty(); }
    const char* prefix() const { return prefixText; }

    void markChanged() { changedFlag = true; }
    bool isChanged() const { return changedFlag; }
    // Writes the lists to the next slot when the score changed.
    void snapshot(const CSQEventList* lists, int count);
    // Reads the snapshot before the last one into the lists: all of them
    // or, when the file is missing or damaged, none. False when nothing was
    // restored (the lists unchanged).
    bool undo(CSQEventList* lists, int count);
    // Deletes the slot files; the count becomes 0. With the marker the
    // prefix is given up and the history closes.
    void reset(bool withMarker);
    // After a project or song was read: the loaded score becomes the base
    // that undo returns to.
    void loaded(const CSQEventList* lists, int count);

    // Snapshots kept (at most kSlots): undo steps back count() - 1 times,
    // never onto a slot that was written over.
    int count() const { return snapshots; }
    int nextSlot() const { return slot; }
    std::string slotPath(int n) const;

private:
    void removeSlots();

    std::string folderPath;
    char prefixText[16] = {};
    bool ownMarker = false;
    int slot = 0;
    int snapshots = 0;
    bool changedFlag = false;
};
