// What the score editor's parts share: the instrument services it needs
// (CScoreHost, implemented by the plug-in's editor) and the editor state
// (view, tool, toggles, clipboard, the pointer's drag). User-interface
// thread only. Every change to a note goes through the list's EditScope
// (the list's own operations open one), so the audio thread never walks a
// half-changed or freed note.
#pragma once

#include <memory>

#include "editors/score_view.h"
#include "score/sq_event_list.h"

class CDictionary;
class CPhoneme;
class CSequencer;

class CScoreHost {
public:
    virtual ~CScoreHost() = default;
    virtual CSequencer* sequencer() = 0;
    // The dictionary lyrics are converted with (nullptr: none loaded).
    virtual CDictionary* dictionary() = 0;
    // The phoneme model of a part (its phoneme timing and vowel classes).
    virtual const CPhoneme* phonemeModel(int part) = 0;
    // The voice language of a part: 0 English, 1 German.
    virtual int voiceLanguage(int part) = 0;
    // The "Automation" selection: the lane the automation area shows
    // (0 Velocity, 1 Gender, 2 Brightness, 9 Phonemes, 11..14 detail lanes,
    // 20..23 lanes across notes).
    virtual int automationLane() = 0;
    // The score of a part changed (playback and the display of other
    // controls pick it up).
    virtual void scoreChanged(int part) = 0;
};

// Cursor codes of the window.
enum ScoreCursor { kCursorArrow = 1, kCursorHand = 3, kCursorText = 8, kCursorSizeNS = 12, kCursorSizeWE = 14 };

struct CScoreState {
    enum Tool { kSelect = 0, kPen = 1, kEraser = 2 };
    enum View { kNoteView = 0, kPitchView = 1, kVibratoView = 2 };

    CScoreView view;
    int tool = kSelect;
    int viewMode = kNoteView;
    bool snap = true;
    bool follow = true;
    bool showPhonemes = true;

    CScoreHost* host = nullptr;
    int part = 0;  // the selected part
    // Copied notes (positions relative to the first), replaced by every copy.
    std::unique_ptr<CSQEventList> clipboard;

    // Set by an edit: an undo step is committed at the end of the gesture.
    bool changed = false;
    // The cursor the last pointer event chose.
    int cursor = kCursorArrow;

    // The sequencer's list of the selected part (nullptr without a host).
    CSQEventList* list() const;
    CSequencer* sequencer() const;
    // The sequencer's grid step in ticks (0: none).
    int grid() const;
    // A tick snapped when snap is on.
    float snapped(float t) const { return snap ? CScoreView::snap(t, grid()) : t; }
    // After an edit of the selected part: marks the score changed for the
    // undo step and tells the host.
    void edited();
};
