/*
 * Converts between control pixels and score positions, ticks across and semitone rows up, and
 * changes the window and row zoom in response to the wheel, scrolling and ruler drags. The zoom
 * methods first read the tick or pitch under the pointer, then change the scale, then move the
 * start so that the same value stays under the pointer.
 */
#include "editors/score_view.h"

#include <algorithm>
#include <cmath>

float CScoreView::tickAt(int x) const {
    return std::trunc(windowStart + float(x - kNoteLeft) * windowLength / kNoteWidth);
}

// Rounds to the nearest multiple of the grid, with half a grid rounding up, and treats negative
// ticks as 0; for example t = 1000 and grid = 480 give (1000 + 240) / 480 = 2, so the result is
// 960.
float CScoreView::snap(float t, int grid) {
    if (grid <= 0) return t;
    const long long g = grid;
    const long long ticks = (long long)std::max(0.0f, t);
    return float(g * ((ticks + g / 2) / g));
}

int CScoreView::rowAt(int y) const { return int(std::trunc(rowValue(y))); }

float CScoreView::rowValue(int y) const {
    return lowestRow + float(kNoteHeight - (y - kNoteTop)) / float(rowHeight);
}

void CScoreView::clampRows() {
    const float top = float(std::max(0, kRows - visibleRows()));
    lowestRow = std::clamp(lowestRow, 0.0f, top);
}

bool CScoreView::wheelRows(bool up, int y) {
    // The step is an eighth of the row height and at least one pixel, so at a height of 8 one
    // notch up gives 7.
    const int step = std::max(1, rowHeight / 8);
    const int height = std::clamp(up ? rowHeight - step : rowHeight + step, kMinRowHeight, kMaxRowHeight);
    if (height == rowHeight) return false;
    // Zooming out so far that the rows no longer fit is refused.
    if (kNoteHeight / height > kRows) return false;
    // The pitch under y is read at the old height; the lowest row is then moved so that the new
    // count of rows below y ends at that pitch.
    const float pitch = rowValue(y);
    const float below = float(kNoteHeight - (y - kNoteTop)) / float(height);
    rowHeight = height;
    lowestRow = pitch - below;
    clampRows();
    return true;
}

bool CScoreView::wheelTime(bool up, int x) {
    const float anchor = windowStart + float(x - kNoteLeft) * windowLength / kNoteWidth;
    const float r = float(x - kNoteLeft) / kNoteWidth;
    // Up lengthens the window, which zooms out; when the minimum length leaves the length
    // unchanged, false reports that nothing moved.
    const float length = std::max(kMinWindow, up ? windowLength * 1.1f : windowLength / 1.1f);
    if (length == windowLength) return false;
    windowLength = length;
    windowStart = std::max(0.0f, anchor - r * windowLength);
    return true;
}

void CScoreView::scrollPixels(float dx) {
    windowStart = std::max(0.0f, windowStart + dx * windowLength / kNoteWidth);
}

void CScoreView::zoomAround(float lengthAtPress, float distance, float anchor, float r) {
    // A positive distance shrinks the window; for example 100 gives e^-0.5 ≈ 0.61 of the length at
    // the press.
    windowLength = std::max(kMinWindow, lengthAtPress * std::exp(-0.005f * distance));
    windowStart = std::max(0.0f, anchor - r * windowLength);
}
