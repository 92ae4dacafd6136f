#include "editors/score_curves.h"

#include "editors/score_state.h"

bool CScoreCurves::curvePress(CScoreState&, int, int, int, int, int) { return false; }
void CScoreCurves::curveDrag(CScoreState&, int, int, int, int, int) {}
void CScoreCurves::curveRelease(CScoreState&) { curveMode = kCurveIdle; }
bool CScoreCurves::lanePress(CScoreState&, int, int, int, int, int) { return false; }
void CScoreCurves::laneDrag(CScoreState&, int, int, int, int, int) {}
void CScoreCurves::laneRelease(CScoreState&) { laneMode = kLaneIdle; }
int CScoreCurves::laneCursor(const CScoreState&, int, int, int, int, int) const { return kCursorArrow; }
void CScoreCurves::drawCurves(CUnifiedDC&, CScoreState&, int, int) {}
void CScoreCurves::drawLane(CUnifiedDC&, CScoreState&, int, int) {}
