// The score editor's curves: drawing the pitch curve (pitch view) and the
// vibrato lane (vibrato view) over the notes, and the automation area below
// the grid (note values, phoneme boundaries and levels, detail lanes, lanes
// across notes), with their pictures. Positions are client coordinates;
// (left, top) is the score control's corner. User-interface thread only;
// notes change inside their list's EditScope and every change calls
// CScoreState::edited().
#pragma once

struct CScoreState;
class CUnifiedDC;

class CScoreCurves {
public:
    // ---- note area in pitch or vibrato view (pen and eraser) ----
    // True when the press was taken (a drag follows).
    bool curvePress(CScoreState& s, int flags, int x, int y, int left, int top);
    void curveDrag(CScoreState& s, int flags, int x, int y, int left, int top);
    void curveRelease(CScoreState& s);

    // ---- automation area ----
    // The lane is the host's automationLane(). In the phoneme lane a press
    // picks the nearest boundary of the first selected note (its timing
    // made valid first); Ctrl+press picks a phoneme for its level, taken
    // only for phonemes that sound in the part's phoneme model.
    bool lanePress(CScoreState& s, int flags, int x, int y, int left, int top);
    void laneDrag(CScoreState& s, int flags, int x, int y, int left, int top);
    void laneRelease(CScoreState& s);
    // The cursor over the area (ScoreCursor).
    int laneCursor(const CScoreState& s, int flags, int x, int y, int left, int top) const;
    bool laneDragging() const { return laneMode != kLaneIdle; }

    // ---- pictures (clipped by the caller) ----
    // Pitch view: each note's pitch curve around its row; vibrato view: the
    // vibrato amount; in red, for the selected part's notes in the window.
    void drawCurves(CUnifiedDC& dc, CScoreState& s, int left, int top);
    // The automation area: the chosen lane of the notes in the window.
    void drawLane(CUnifiedDC& dc, CScoreState& s, int left, int top);

private:
    void strokeCurve(CScoreState& s, float t, float value);
    void setNoteValues(CScoreState& s, float t0, float y0, float t1, float y1);
    static bool acceptsLevel(const CScoreState& s, int phonemeId);

    enum LaneMode { kLaneIdle, kLaneValue, kLaneBoundary, kLaneLevel, kLaneDetail, kLaneAcross };
    LaneMode laneMode = kLaneIdle;
    enum CurveMode { kCurveIdle, kCurveDraw, kCurveScale };
    CurveMode curveMode = kCurveIdle;
    float lastTick = 0, lastValue = 0;
    float pressY = 0, depthAtPress = 0;
    bool inverted = false;  // the scaled curve was inverted during this drag
    int laneView = -1;      // the automation view a lane gesture began in
    int boundary = -1, phoneme = -1;
    float pressNoteStart = -1;  // the note a gesture works on, by its start
};
