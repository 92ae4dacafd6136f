// The score editor's pointer: the ruler and row labels (navigation), the
// toolbar, the notes and the automation area.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editors/ui_score.h"
#include "gui/ui_head.h"
#include "gui/unified_dc.h"
#include "platform/ui_window.h"
#include "score/sequencer.h"

namespace {

constexpr int kMarkerReach = 6;  // pixels around a loop marker that grab it
// Fraction of a note's length at each end that counts as its start or end zone. For a note at 0
// with length 1000, a pointer at tick 250 gives share 0.25, which is kStart; tick 800 gives kEnd;
// tick 500 gives kMiddle.
constexpr float kEdgeShare = 0.3f;

// The note whose span holds t, or else the first starting after it: where
// walking the window's notes begins.
CSQEvent* firstFrom(const CSQEventList& list, float t) {
    CSQEvent* n = list.findNote(t);
    return n ? n : list.findStart(t);
}

}  // namespace

// ---- hit tests (local coordinates) ----

CSQEvent* CUIScore::labelAt(int lx, int ly, bool phonemes) const {
    // Label rectangles are tested in window coordinates, so the local point is shifted by the rect
    // origin. There is no hit when there is no list, or when phoneme labels are asked for but
    // hidden.
    const CSQEventList* list = score.list();
    if (!list || (phonemes && !score.showPhonemes)) return nullptr;
    const int x = lx + rect.left, y = ly + rect.top;
    const CScoreView& v = score.view;
    // A label starts at its note and reaches right: notes a little before
    // the window may still show theirs.
    for (CSQEvent* e = firstFrom(*list, v.windowStart); e && e->start < v.windowEnd(); e = e->next) {
        if (e->isEnd()) continue;
        if ((phonemes ? phonemeLabelRect(*e) : lyricLabelRect(*e)).contains(x, y)) return e;
    }
    return nullptr;
}

// Labels are tested first, lyric before phonemes, so a label over a note body wins. Label hits
// only happen in note view and when the eraser is not the tool. Otherwise the hit is the note
// spanning the pointer's tick, but only if its pitch is the pointer's row.
CUIScore::NoteHit CUIScore::hitNote(int lx, int ly) const {
    NoteHit hit;
    const CSQEventList* list = score.list();
    if (!list || !CScoreView::inNotes(lx, ly)) return hit;
    if (score.viewMode == CScoreState::kNoteView && score.tool != CScoreState::kEraser) {
        if ((hit.note = labelAt(lx, ly, false))) {
            hit.zone = NoteHit::kLyric;
            return hit;
        }
        if ((hit.note = labelAt(lx, ly, true))) {
            hit.zone = NoteHit::kPhonemes;
            return hit;
        }
    }
    const float t = score.view.tickAt(lx);
    CSQEvent* n = list->findNote(t);
    if (!n || n->pitch != score.view.rowAt(ly)) return hit;
    hit.note = n;
    // A zero-length note has no share to measure and counts as a middle hit.
    const float share = n->length() > 0 ? (t - n->start) / n->length() : 0.5f;
    hit.zone = share < kEdgeShare ? NoteHit::kStart : share > 1 - kEdgeShare ? NoteHit::kEnd : NoteHit::kMiddle;
    return hit;
}

// ---- events ----

void CUIScore::mouseDown(int flags, int x, int y) {
    // Each press resets the whole gesture state, so nothing from an earlier drag leaks into this
    // one.
    const int lx = x - rect.left, ly = y - rect.top;
    // A press anywhere ends typing, keeping what was typed.
    const bool wasTyping = typing.active();
    endTyping();
    pressPoint = lastPoint = {lx, ly};
    pressFlags = flags;
    moved = false;
    dragMode = kDragNone;
    dragNote = nullptr;
    clickSelects = false;
    // Ending typing may have changed the note or its labels, so that alone is reason to redraw.
    bool changed = wasTyping;
    // The area under the press picks the handler, in this order: ruler or row labels, the toolbar
    // band, the notes, the automation lane. The lane only starts a drag when its own press accepts
    // it.
    if (CScoreView::inRuler(lx, ly) || CScoreView::inLabels(lx, ly))
        changed = navigationPress(flags, lx, ly) || changed;
    else if (ly >= CScoreView::kToolTop && ly < CScoreView::kToolTop + CScoreView::kToolHeight)
        changed = toolbarPress(lx, ly) || changed;
    else if (CScoreView::inNotes(lx, ly))
        changed = notePress(flags, lx, ly) || changed;
    else if (CScoreView::inLane(lx, ly) && curves.lanePress(score, flags, x, y, rect.left, rect.top)) {
        dragMode = kDragLane;
        changed = true;
    }
    if (dc) dc->setCursor(score.cursor);
    if (changed) invalidate();
}

// Routes the motion by the dragMode that the press chose; with no gesture running it behaves as
// hover.
void CUIScore::drag(int flags, int x, int y) {
    // A button held since a press elsewhere: only the pointer's info.
    if (dragMode == kDragNone) {
        hover(x, y);
        return;
    }
    const int lx = x - rect.left, ly = y - rect.top;
    // Any motion away from the press point counts; mouseUp uses this to tell a click from a drag.
    if (lx != pressPoint.x || ly != pressPoint.y) moved = true;
    // A pointer outside the notes area is stored as (-1, -1).
    pointer = CScoreView::inNotes(lx, ly) ? CUIPoint{lx, ly} : CUIPoint{-1, -1};
    bool changed;
    if (dragMode == kDragLane) {
        curves.laneDrag(score, flags, x, y, rect.left, rect.top);
        score.cursor = curves.laneCursor(score, flags, x, y, rect.left, rect.top);
        changed = true;
    } else if (dragMode == kDragCurve) {
        curves.curveDrag(score, flags, x, y, rect.left, rect.top);
        changed = true;
    } else if (dragMode >= kDragLoopStart && dragMode <= kDragRowZoom) {
        changed = navigationDrag(lx, ly);
    } else {
        // While the pointer is over the notes a redraw happens even without an edit, so the
        // pointer's info follows it.
        changed = noteDrag(flags, lx, ly) || pointer.x >= 0;
    }
    lastPoint = {lx, ly};
    if (dc) dc->setCursor(score.cursor);
    if (changed) invalidate();
}

// Finishes the gesture that the press chose. Clicks that did not move act only here: placing the
// song position, or reselecting notes.
void CUIScore::mouseUp(int, int x, int y) {
    const int lx = x - rect.left, ly = y - rect.top;
    CSequencer* seq = score.sequencer();
    CSQEventList* list = score.list();
    switch (dragMode) {
    case kDragRuler:
        // A click in the ruler places the song position.
        if (!moved && !(pressFlags & ui::kShift) && seq) {
            seq->locate(score.snapped(pressTick));
            // Both stored positions take the new one at once, so the display does not treat the
            // jump as playback motion.
            drawnPosition = seenPosition = songPosition();
        }
        break;
    case kDragMove:
    case kDragTimeRange:
        // clickSelects is false for shift-presses, so a shift-click keeps the selection.
        if (!moved && clickSelects) noteClick(lx, ly);
        break;
    case kDragResize:
        if (list) list->releaseDrag();
        break;
    case kDragCurve: curves.curveRelease(score); break;
    case kDragLane: curves.laneRelease(score); break;
    default: break;
    }
    // dragMode is cleared before finishGesture runs, and the cursor is then recomputed for the
    // release point as if hovering.
    const bool any = dragMode != kDragNone;
    dragMode = kDragNone;
    dragNote = nullptr;
    finishGesture();
    hoverCursor(0, lx, ly);
    if (dc) dc->setCursor(score.cursor);
    if (any) invalidate();
}

// Only the strip left of the toolbar and above the notes is redrawn, and only when the stored
// pointer actually changed.
void CUIScore::hover(int x, int y) {
    const int lx = x - rect.left, ly = y - rect.top;
    const CUIPoint was = pointer;
    pointer = CScoreView::inNotes(lx, ly) ? CUIPoint{lx, ly} : CUIPoint{-1, -1};
    hoverCursor(0, lx, ly);
    if (dc) dc->setCursor(score.cursor);
    // Only the info text follows the pointer.
    if ((was.x != pointer.x || was.y != pointer.y) && head && dc && visible())
        head->redrawRegion(rect.left, rect.top, rect.left + CScoreView::kToolLeft - 1,
                           rect.top + CScoreView::kNoteTop - 1);
}

void CUIScore::hoverCursor(int flags, int lx, int ly) {
    score.cursor = kCursorArrow;
    if (CScoreView::inRuler(lx, ly)) {
        if (const CSequencer* seq = score.sequencer()) {
            // The reach matches navigationPress's grab test, so the sizing cursor shows exactly
            // where a press would grab a marker.
            const float xs = score.view.xAt(float(seq->loopStart)), xe = score.view.xAt(float(seq->loopEnd));
            if (std::fabs(float(lx) - xs) <= kMarkerReach || std::fabs(float(lx) - xe) <= kMarkerReach)
                score.cursor = kCursorSizeWE;
        }
    } else if (CScoreView::inLane(lx, ly)) {
        score.cursor = curves.laneCursor(score, flags, lx + rect.left, ly + rect.top, rect.left, rect.top);
    } else if (CScoreView::inNotes(lx, ly)) {
        const NoteHit hit = hitNote(lx, ly);
        if (hit.zone == NoteHit::kLyric || hit.zone == NoteHit::kPhonemes)
            score.cursor = kCursorText;
        else if ((hit.zone == NoteHit::kStart || hit.zone == NoteHit::kEnd) &&
                 score.viewMode == CScoreState::kNoteView && score.tool != CScoreState::kEraser)
            score.cursor = kCursorSizeWE;
    }
}

// ---- navigation: ruler and row labels ----

bool CUIScore::navigationPress(int flags, int lx, int ly) {
    CScoreView& v = score.view;
    if (CScoreView::inLabels(lx, ly)) {
        dragMode = kDragRows;
        return false;
    }
    CSequencer* seq = score.sequencer();
    if (!seq) return false;
    pressTick = v.tickAt(lx);
    // A shift-press moves the loop end if the tick lies after the loop start, and the loop start
    // otherwise. With loopStart 960, a press at 1920 sets the end to 1920 and a press at 480 sets
    // the start to 480.
    if (flags & ui::kShift) {
        const int t = int(score.snapped(pressTick));
        if (seq->loopStart < t)
            seq->setLoopEnd(t);
        else
            seq->setLoopStart(t);
        dragMode = kDragHeld;
        return true;
    }
    // The nearer marker is grabbed; on a tie the start marker wins.
    const float ds = std::fabs(float(lx) - v.xAt(float(seq->loopStart)));
    const float de = std::fabs(float(lx) - v.xAt(float(seq->loopEnd)));
    if (std::min(ds, de) <= kMarkerReach) {
        dragMode = ds <= de ? kDragLoopStart : kDragLoopEnd;
        score.cursor = kCursorSizeWE;
        return false;
    }
    // A plain ruler press remembers the tick under the pointer, its fraction across the notes
    // width and the window length. Zooming can then keep that tick at the same x. A press halfway
    // across the notes gives anchorRatio 0.5.
    dragMode = kDragRuler;
    anchorTick = pressTick;
    anchorRatio = float(lx - CScoreView::kNoteLeft) / CScoreView::kNoteWidth;
    lengthAtPress = v.windowLength;
    score.cursor = kCursorHand;
    return false;
}

// dx and dy measure from the previous event, not from the press point.
bool CUIScore::navigationDrag(int lx, int ly) {
    CScoreView& v = score.view;
    const int dx = lx - lastPoint.x, dy = ly - lastPoint.y;
    // The first movement decides what a ruler or row drag does.
    if ((dragMode == kDragRuler || dragMode == kDragRows) && (lx != pressPoint.x || ly != pressPoint.y)) {
        const bool across = std::abs(lx - pressPoint.x) >= std::abs(ly - pressPoint.y);
        if (dragMode == kDragRuler)
            dragMode = across ? kDragRulerScroll : kDragRulerZoom;
        else
            dragMode = across ? kDragRowZoom : kDragRowScroll;
    }
    switch (dragMode) {
    case kDragLoopStart:
    case kDragLoopEnd: {
        CSequencer* seq = score.sequencer();
        if (!seq) return false;
        // Beyond the window's edges the window follows the marker.
        if (lx < CScoreView::kNoteLeft) v.scrollPixels(float(lx - CScoreView::kNoteLeft));
        if (lx >= CScoreView::kNoteRight) v.scrollPixels(float(lx - CScoreView::kNoteRight + 1));
        // After any scrolling the x is clamped into the notes, and ticks below zero are raised to
        // 0 before snapping.
        const int x = std::clamp(lx, int(CScoreView::kNoteLeft), CScoreView::kNoteRight - 1);
        const int t = int(score.snapped(std::max(0.0f, v.tickAt(x))));
        if (dragMode == kDragLoopStart)
            seq->setLoopStart(t);
        else
            seq->setLoopEnd(t);
        score.cursor = kCursorSizeWE;
        return true;
    }
    case kDragRulerScroll:
        score.cursor = kCursorHand;
        if (dx == 0) return false;
        // The scroll amount is -dx, so dragging right by 3 pixels calls scrollPixels(-3).
        v.scrollPixels(float(std::abs(dx)) * (dx < 0 ? 1.0f : -1.0f));
        return true;
    case kDragRulerZoom: {
        score.cursor = kCursorHand;
        // The zoom amount is the pointer's distance outside the ruler band: zero inside it,
        // positive below and negative above. A pointer 20 pixels below kRulerBottom gives 20.
        const float d = ly > CScoreView::kRulerBottom ? float(ly - CScoreView::kRulerBottom)
                        : ly < CScoreView::kRulerTop  ? float(ly - CScoreView::kRulerTop)
                                                      : 0.0f;
        // Zooming starts from the length saved at the press, so the result depends on the current
        // distance only and does not build up over events.
        v.zoomAround(lengthAtPress, d, anchorTick, anchorRatio);
        return true;
    }
    case kDragRowScroll:
        if (dy == 0) return false;
        // Pixels turn into fractional rows: with rowHeight 12, a dy of 6 scrolls half a row.
        v.lowestRow += float(dy) / float(v.rowHeight);
        v.clampRows();
        return true;
    case kDragRowZoom:
        // Only steps wider than one pixel zoom; the sign of dx picks the direction.
        return std::abs(dx) > 1 && v.wheelRows(dx > 0, ly);
    default: return false;
    }
}

// ---- toolbar ----

bool CUIScore::toolbarPress(int lx, int ly) {
    (void)ly;
    const int w = CScoreView::kToolWidth;
    // Six buttons of width w begin at kToolLeft. A press at kToolLeft + 2*w + 1 gives index 2,
    // which picks the eraser; index 5 is undo.
    if (lx >= CScoreView::kToolLeft && lx < CScoreView::kToolLeft + 6 * w) {
        switch ((lx - CScoreView::kToolLeft) / w) {
        case 0: score.tool = CScoreState::kSelect; break;
        case 1: score.tool = CScoreState::kPen; break;
        case 2: score.tool = CScoreState::kEraser; break;
        case 3: copySelected(); break;
        case 4: paste(); break;
        default: undo(); break;
        }
        return true;
    }
    if (lx >= CScoreView::kToggleLeft && lx < CScoreView::kToggleLeft + 2 * w) {
        // The first toggle flips snap and the second flips follow.
        bool& toggle = lx < CScoreView::kToggleLeft + w ? score.snap : score.follow;
        toggle = !toggle;
        return true;
    }
    if (lx >= CScoreView::kViewLeft && lx < CScoreView::kViewLeft + 3 * w) {
        // The three view buttons set viewMode 0 to 2 in the order of the View enum.
        score.viewMode = (lx - CScoreView::kViewLeft) / w;
        return true;
    }
    return false;
}

// ---- the notes ----

bool CUIScore::notePress(int flags, int lx, int ly) {
    // Starts a gesture in the notes area. Returns whether the press already changed something; the
    // rubber-band selection returns false because nothing has changed yet.
    CSQEventList* list = score.list();
    if (!list) return false;
    const int x = lx + rect.left, y = ly + rect.top;
    // Outside note view the press belongs to the curve editor. It counts as a change even when the
    // curve editor declines it.
    if (score.viewMode != CScoreState::kNoteView) {
        if (curves.curvePress(score, flags, x, y, rect.left, rect.top)) dragMode = kDragCurve;
        return true;
    }
    CScoreView& v = score.view;
    pressTick = v.tickAt(lx);
    // The eraser deletes under the press at once, and later drag events go on erasing.
    if (score.tool == CScoreState::kEraser) {
        dragMode = kDragErase;
        return noteDrag(flags, lx, ly);
    }
    const NoteHit hit = hitNote(lx, ly);
    CSQEvent* n = hit.note;
    if (hit.zone == NoteHit::kLyric || hit.zone == NoteHit::kPhonemes) {
        // A label press selects its note alone and starts typing; the rest of the gesture is held.
        list->selectAll(false);
        n->selected = true;
        if (hit.zone == NoteHit::kLyric)
            typing.startLyric(score, n);
        else
            typing.startPhonemes(score, n);
        dragMode = kDragHeld;
        return true;
    }
    const bool shift = flags & ui::kShift;
    // Ctrl-clicking a note with the select tool reconverts its lyric instead of starting a drag.
    if (n && score.tool == CScoreState::kSelect && (flags & ui::kControl)) {
        // The lyric looked up again, the note's length following its phonemes.
        CScoreTyping::reconvert(score, n);
        score.edited();
        dragMode = kDragHeld;
        return true;
    }
    if (hit.zone == NoteHit::kStart || hit.zone == NoteHit::kEnd) {
        // An edge zone always carries a note here. The resize drag starts only if the list grabs a
        // note at this tick and pitch.
        if (list->grab(pressTick, n->pitch)) dragMode = kDragResize;
        return true;
    }
    if (hit.zone == NoteHit::kMiddle) {
        if (score.tool == CScoreState::kSelect && shift) {
            n->selected = !n->selected;
            dragMode = kDragHeld;
            return true;
        }
        // Pressing an already selected note keeps the selection, so the whole group moves. An
        // unselected note becomes the only selection.
        if (!n->selected) {
            list->selectAll(false);
            n->selected = true;
        }
        dragMode = kDragMove;
        dragNote = n;
        // The note's start at press time is kept, so each move is measured from where the drag
        // began.
        dragNoteStart = n->start;
        clickSelects = !shift;
        return true;
    }
    if (score.tool == CScoreState::kPen) {
        // A pen press on empty space inserts a note on the clamped row, given both the raw and the
        // snapped tick. If the insert fails the press still counts as handled.
        const int row = std::clamp(v.rowAt(ly), 0, CScoreView::kRows - 1);
        if (!list->insertNote(pressTick, score.snapped(pressTick), row)) return true;
        CSQEvent* note = list->lastInserted();
        {
            CSQEventList::EditScope edit(*list);
            // The lyric is written inside an EditScope because the note is already in the list.
            note->setLyric("a");
        }
        // The placeholder lyric is converted at once, and typing starts on it while the drag
        // stretches the note.
        CScoreTyping::rebuildWord(score, note);
        score.edited();
        typing.startLyric(score, note);
        dragMode = kDragNewNote;
        return true;
    }
    dragMode = kDragTimeRange;
    clickSelects = !shift;
    return false;
}

// Applies one drag event for the note gestures; returns whether anything changed.
bool CUIScore::noteDrag(int flags, int lx, int ly) {
    CSQEventList* list = score.list();
    if (!list) return false;
    const CScoreView& v = score.view;
    const float t = v.tickAt(lx);
    const int row = std::clamp(v.rowAt(ly), 0, CScoreView::kRows - 1);
    switch (dragMode) {
    case kDragNewNote:
        if (!list->extendLastInserted(score.snapped(t))) return false;
        score.edited();
        return true;
    case kDragMove: {
        if (!dragNote) return false;
        // The target start is the saved start plus the tick motion since the press, not below 0
        // and then snapped. dt is measured against the note's current start, so rounding does not
        // build up. With snap off, a saved start of 960, pressTick 1000 and t 1500 give 1460; if
        // the note now sits at 1200, dt is 260.
        const float dt = score.snapped(std::max(0.0f, dragNoteStart + (t - pressTick))) - dragNote->start;
        if (!list->moveSelection(dt, row - dragNote->pitch)) return false;
        score.edited();
        return true;
    }
    case kDragResize:
        list->drag(t, row, flags & ui::kShift);
        score.edited();
        return true;
    case kDragTimeRange: {
        // Each event replaces the selection with every note whose start lies in the closed tick
        // range, whatever its pitch.
        const float lo = std::min(pressTick, t), hi = std::max(pressTick, t);
        for (CSQEvent* e = list->head(); e; e = e->next)
            if (!e->isEnd()) e->selected = e->start >= lo && e->start <= hi;
        return true;
    }
    case kDragErase: {
        // The eraser removes the note spanning the tick, whatever its row.
        CSQEvent* n = list->findNote(t);
        if (!n) return false;
        list->deleteNote(n);
        score.edited();
        return true;
    }
    default: return false;
    }
}

// Clears the selection, then selects the note under the pointer if its pitch matches the row; a
// click on empty space only clears.
void CUIScore::noteClick(int lx, int ly) {
    CSQEventList* list = score.list();
    if (!list) return;
    list->selectAll(false);
    CSQEvent* n = list->findNote(score.view.tickAt(lx));
    if (n && n->pitch == score.view.rowAt(ly)) n->selected = true;
}
