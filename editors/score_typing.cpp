#include "editors/score_typing.h"

#include "editors/score_state.h"

void CScoreTyping::startLyric(CScoreState&, CSQEvent*) {}
void CScoreTyping::startPhonemes(CScoreState&, CSQEvent*) {}
bool CScoreTyping::key(CScoreState&, int, int, int) { return false; }
void CScoreTyping::commit(CScoreState&) { mode = kNone; }
void CScoreTyping::blinkTick() {}
bool CScoreTyping::rebuildWord(CScoreState&, CSQEvent*) { return false; }
void CScoreTyping::reconvert(CScoreState&, CSQEvent*) {}
void CScoreTyping::phonemeText(const CScoreState&, const CSQEvent&, char* out, int size) {
    if (size > 0) out[0] = 0;
}
bool CScoreTyping::isVowel(const CScoreState&, int) { return false; }
void CScoreTyping::ensureTiming(const CScoreState&, CSQEvent&) {}
float CScoreTyping::vowelOnset(const CScoreState&, CSQEvent&) { return 0; }
bool CScoreTyping::known(const CScoreState&, const CSQEvent&) { return true; }
