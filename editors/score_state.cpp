/*
 * Resolves the selected part's sequencer, note list and grid step through the host, and records an
 * edit for both the undo step and the host.
 */
#include "editors/score_state.h"

#include "score/sequencer.h"

CSQEventList* CScoreState::list() const {
    CSequencer* s = sequencer();
    return s ? &s->lists[part & 7] : nullptr;
}

CSequencer* CScoreState::sequencer() const { return host ? host->sequencer() : nullptr; }

int CScoreState::grid() const {
    CSequencer* s = sequencer();
    return s ? s->quantizeGrid : 0;
}

void CScoreState::edited() {
    changed = true;
    if (CSequencer* s = sequencer()) s->markChanged();
    if (host) host->scoreChanged(part);
}
