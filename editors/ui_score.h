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

private:
    CScoreState score;
    CScoreTyping typing;
    CScoreCurves curves;
    CUIPoint menuPoint;
};
