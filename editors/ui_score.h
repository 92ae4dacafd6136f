// "SCOR": the score editor on page 0. A piano roll of the selected part's
// notes with the other parts' notes as shadows, each note's lyric and
// phonemes, an automation lane below the grid and a time ruler with the
// loop and the song position. The user places, moves, resizes and deletes
// notes, types lyrics (converted to phonemes as typed), corrects phonemes by
// hand, draws pitch, vibrato and lanes, sets loop and song position, zooms
// and scrolls. It edits the sequencer's lists (through CScoreHost) on the
// user-interface thread; every gesture that changed the score ends with an
// undo step.
#pragma once

#include "editors/score_curves.h"
#include "editors/score_state.h"
#include "editors/score_typing.h"
#include "gui/ui_object.h"

class CUIScore : public CUIObject {
public:
    static constexpr int kWidth = 720, kHeight = 507;
    static constexpr int kContextMenu = 283;

    CUIScore();
    const char* typeCode() const override { return "SCOR"; }
    // The instrument it edits; without one it draws an empty grid.
    void attach(CScoreHost* host);

    void focus() override;
    void blur() override;
    bool isTextField() const override { return typing.active(); }
    // Bound to no value: parameter changes never redraw it.
    bool isBoundTo(int, int) const override { return false; }
    int parameterMenu(int, int) override { return 0; }
    void mouseDown(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;
    void hover(int x, int y) override;
    void drag(int flags, int x, int y) override;
    bool key(int keyCode, int character, int flags) override;
    bool wheel(int keyCode, int x, int y) override;
    void menuCommand(int menu, int value) override;
    void idle() override;
    void layoutChanged() override;
    CUIRectangle draw(CUnifiedDC& dc) override;
    int contextMenu(int x, int y) override;
    CUIPoint contextMenuPosition() override { return menuPoint; }

    CScoreState& state() { return score; }
    CScoreTyping& typer() { return typing; }

    // Where a note and its lyric label lie on the screen (client coordinates).
    CUIRectangle noteRect(const CSQEvent& note) const;
    CUIRectangle lyricLabelRect(const CSQEvent& note) const;
    CUIRectangle phonemeLabelRect(const CSQEvent& note) const;
    // The song position as the sequencer reports it (ticks).
    float songPosition() const;

    // Context menu values.
    enum MenuValue {
        kMenuSelect = 1, kMenuPen = 2, kMenuEraser = 3, kMenuSelectAll = 4, kMenuCopySelected = 5,
        kMenuCopyAll = 6, kMenuPaste = 7, kMenuDeleteSelected = 8, kMenuNoteView = 9, kMenuPitchView = 10,
        kMenuVibratoView = 11, kMenuLoopAll = 12, kMenuLoopSelected = 13, kMenuLoopWindow = 14,
        kMenuCopyAutomation = 15, kMenuPasteAutomation = 16, kMenuPasteAutomationLast = 22
    };

private:
    // What a press started; the drag continues it.
    enum DragMode {
        kDragNone, kDragNewNote, kDragMove, kDragResize, kDragTimeRange, kDragErase, kDragLoopStart, kDragLoopEnd,
        kDragRuler, kDragRulerScroll, kDragRulerZoom, kDragRows, kDragRowScroll, kDragRowZoom, kDragCurve,
        kDragLane, kDragHeld
    };
    // Hit of a point on the selected part's notes (local coordinates).
    struct NoteHit {
        CSQEvent* note = nullptr;
        enum Zone { kNone, kStart, kMiddle, kEnd, kLyric, kPhonemes } zone = kNone;
    };
    NoteHit hitNote(int lx, int ly) const;
    CSQEvent* labelAt(int lx, int ly, bool phonemes) const;

    // Pointer handlers (local coordinates); true when something changed.
    bool navigationPress(int flags, int lx, int ly);
    bool navigationDrag(int lx, int ly);
    bool toolbarPress(int lx, int ly);
    bool notePress(int flags, int lx, int ly);
    bool noteDrag(int flags, int lx, int ly);
    void noteClick(int lx, int ly);
    void hoverCursor(int flags, int lx, int ly);
    // The end of a gesture: an undo step when the score changed.
    void finishGesture();
    void endTyping();

    // Commands shared by the toolbar and the context menu.
    void copySelected();
    void paste();
    void undo();
    void deleteSelected();
    void loopTo(float from, float to);

    // Idle: keeps the window on the song position; true when it moved.
    bool followSong();
    void redrawPlayLine();

    // Drawing parts (client coordinates from rect).
    void drawGrid(CUnifiedDC& d);
    void drawRowLabels(CUnifiedDC& d);
    void drawRuler(CUnifiedDC& d);
    void drawShadows(CUnifiedDC& d);
    void drawNotes(CUnifiedDC& d);
    void drawLabels(CUnifiedDC& d, CSQEvent& note);
    void drawToolbar(CUnifiedDC& d);
    void drawInfo(CUnifiedDC& d);
    void drawPlayLine(CUnifiedDC& d);

    CScoreState score;
    CScoreTyping typing;
    CScoreCurves curves;
    CUIPoint menuPoint;

    DragMode dragMode = kDragNone;
    CUIPoint pressPoint, lastPoint;
    int pressFlags = 0;
    bool moved = false;
    float pressTick = 0;
    float lengthAtPress = 0, anchorTick = 0, anchorRatio = 0;
    CSQEvent* dragNote = nullptr;  // the note a move is anchored on
    float dragNoteStart = 0;
    bool clickSelects = false;     // a click at the press point selects the note under it
    // Pointer over the note area (for the info text); -1 when outside.
    CUIPoint pointer{-1, -1};
    // The song position as last drawn, and the idle's tick count.
    float drawnPosition = 0;
    float seenPosition = 0;
    int drawnLoopStart = -1, drawnLoopEnd = -1;
    unsigned ticks = 0;
    // Half the width of the song position's mark in the ruler.
    static constexpr int kPlayMarkHalf = 6;
};
