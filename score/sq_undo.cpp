#include "score/sq_undo.h"

CSQUndo::~CSQUndo() { reset(true); }

bool CSQUndo::open(const std::string&) { return false; }

void CSQUndo::snapshot(const CSQEventList*, int) {}

bool CSQUndo::undo(CSQEventList*, int) { return false; }

void CSQUndo::reset(bool) { snapshots = 0; }

void CSQUndo::loaded(const CSQEventList* lists, int count) {
    reset(false);
    markChanged();
    snapshot(lists, count);
}

std::string CSQUndo::slotPath(int n) const { return folderPath + prefixText + std::to_string(n); }
