// Where ticks and semitones lie on the score editor: the time window, the
// row zoom and scroll, snapping, and the fixed areas of the control. All
// coordinates are relative to the control's top-left corner. Plain data,
// user-interface thread only.
#pragma once

struct CScoreView {
    // Areas (left, top, right, bottom), relative to the control.
    static constexpr int kNoteLeft = 64, kNoteTop = 52, kNoteRight = 716, kNoteBottom = 436;
    static constexpr int kNoteWidth = kNoteRight - kNoteLeft;   // 652
    static constexpr int kNoteHeight = kNoteBottom - kNoteTop;  // 384
    static constexpr int kRulerTop = 30, kRulerBottom = 46;
    static constexpr int kLabelLeft = 2, kLabelRight = 57;      // row labels: the keyboard
    static constexpr int kLaneLeft = 64, kLaneTop = 442, kLaneRight = 714, kLaneBottom = 504;
    // Toolbar: a row of 21-pixel buttons at the top.
    static constexpr int kToolTop = 2, kToolHeight = 20, kToolWidth = 21;
    static constexpr int kToolLeft = 63;    // select, pen, eraser, copy, paste, undo
    static constexpr int kToggleLeft = 200; // snap, follow
    static constexpr int kViewLeft = 253;   // note, pitch, vibrato view
    static constexpr int kInfoX = 6, kInfoY1 = 7, kInfoY2 = 22;

    static constexpr float kMinWindow = 15360;      // one quarter note
    static constexpr float kDefaultWindow = 122880; // eight quarter notes
    static constexpr int kRows = 96;                // pitches 0..95
    static constexpr int kMinRowHeight = 5, kMaxRowHeight = 64;

    float windowStart = 0;
    float windowLength = kDefaultWindow;
    int rowHeight = 8;
    float lowestRow = 24;

    // ---- time axis ----
    float xAt(float tick) const { return kNoteLeft + (tick - windowStart) * kNoteWidth / windowLength; }
    // The tick under x (truncated; may lie before 0 left of the window).
    float tickAt(int x) const;
    float windowEnd() const { return windowStart + windowLength; }
    // g x ((t + g / 2) / g) in whole ticks; t itself when g <= 0.
    static float snap(float t, int grid);

    // ---- pitch axis ----
    int visibleRows() const { return kNoteHeight / rowHeight; }
    // The row (pitch) under y, and its value as a float (the pointer's
    // pitch for drawing curves).
    int rowAt(int y) const;
    float rowValue(int y) const;
    // Bottom edge of the row of a pitch (its top is one row height above).
    float rowBottom(float pitch) const { return kNoteBottom - rowHeight * (pitch - lowestRow); }
    // Keeps the lowest row within 0 .. kRows - visible rows.
    void clampRows();

    // ---- zoom and scroll ----
    // Wheel over the row labels: up makes rows smaller, down larger, the
    // pitch under y staying under it; false when refused.
    bool wheelRows(bool up, int y);
    // Wheel over the notes or the ruler: the window length times 1.1 (up)
    // or 1 / 1.1 (down), the tick under x staying in place.
    bool wheelTime(bool up, int x);
    // Scrolls the window by a pixel distance (positive: later), never before 0.
    void scrollPixels(float dx);
    // Ruler zoom: the length at the press times e^(-0.005 d), the anchor
    // tick staying at relative position r.
    void zoomAround(float lengthAtPress, float distance, float anchor, float r);

    // ---- areas ----
    static bool inNotes(int x, int y) { return x >= kNoteLeft && x < kNoteRight && y >= kNoteTop && y < kNoteBottom; }
    static bool inRuler(int x, int y) { return x >= kNoteLeft && x < kNoteRight && y >= kRulerTop && y < kRulerBottom; }
    static bool inLabels(int x, int y) { return x >= kLabelLeft && x < kLabelRight && y >= kNoteTop && y < kNoteBottom; }
    static bool inLane(int x, int y) { return x >= kLaneLeft && x < kLaneRight && y >= kLaneTop && y < kLaneBottom; }
};
