/*
 * Tests the score editor control by driving it the way a window would, through mouse presses,
 * drags, hovers, wheel turns, keys, menu commands and idle ticks. A fake host supplies the
 * sequencer, the dictionary and a phoneme model. The fixture places the control at a fixed
 * rectangle and maps ticks and pitches to client pixels. It sends gestures as press, drag and
 * release in that order. Each test then checks the note lists, the selection, the view window, the
 * loop, the song position, the drawn pixels or the undo history.
 */
#include "editors/ui_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "gui/gl_font.h"
#include "gui/ui_menu_resource.h"
#include "platform/ui_window.h"
#include "score/sequencer.h"
#include "tests/gui/control_fixture.h"
#include "voice/dictionary.h"
#include "voice/phoneme.h"

namespace {

// Owns the sequencer and phoneme model it hands out, so each test's notes live in `seq.lists`; the
// dictionary comes from the global `::dictionary()`, every part reports language 0, and change
// notifications are dropped.
struct FakeHost : CScoreHost {
    CSequencer seq;
    CPhoneme model;
    int lane = 9;
    CSequencer* sequencer() override { return &seq; }
    CDictionary* dictionary() override { return ::dictionary(); }
    const CPhoneme* phonemeModel(int) override { return &model; }
    int voiceLanguage(int) override { return 0; }
    int automationLane() override { return lane; }
    void scoreChanged(int) override {}
};

// Client offset of the control's top-left corner; every coordinate helper below adds it.
constexpr int kLeft = 150, kTop = 62;
constexpr float kTicksPerPixel = 80;  // the window the tests use: 652 x 80 ticks
constexpr int kShift = ui::kShift;

struct ScoreTest : ControlFixture {
    FakeHost host;
    CUIScore* score = nullptr;
    CScoreView* view = nullptr;
    // Follows `state().part`, so after a test changes the shown part, `list()` and the helpers
    // built on it read that part's events.
    CSQEventList& list() { return host.seq.lists[score->state().part]; }

    ScoreTest() {
        score = add(new CUIScore);
        score->setRect(kLeft, kTop, kLeft + CUIScore::kWidth, kTop + CUIScore::kHeight);
        score->attach(&host);
        view = &score->state().view;
        // With the window this long, one pixel of the note area is exactly 80 ticks, which keeps
        // `x()` exact for ticks that are multiples of 80.
        view->windowLength = CScoreView::kNoteWidth * kTicksPerPixel;
    }
    // Client coordinates of a tick (on the window's pixel grid) and of the
    // middle of a pitch's row.
    int x(float tick) const { return kLeft + CScoreView::kNoteLeft + int((tick - view->windowStart) / kTicksPerPixel); }
    int y(int pitch) const {
        return kTop + int(view->rowBottom(float(pitch))) - view->rowHeight / 2;
    }
    // A negative part means the part the score is showing.
    CSQEvent* note(float start, float end, int pitch, int part = -1) {
        CSQEventList& l = part < 0 ? list() : host.seq.lists[part];
        return l.insertSpan(start, end, pitch);
    }
    // Only the press carries the left-button flag; the release gets the caller's flags alone.
    void press(int flags, int px, int py) { score->mouseDown(flags | ui::kLeftButton, px, py); }
    void release(int flags, int px, int py) { score->mouseUp(flags, px, py); }
    void click(int flags, int px, int py) {
        press(flags, px, py);
        release(flags, px, py);
    }
    // Sends two drag events, at the midpoint and at the end, so a gesture acts at both places: the
    // eraser test relies on the midpoint landing on a note.
    void dragFrom(int flags, int x0, int y0, int x1, int y1) {
        press(flags, x0, y0);
        score->drag(flags | ui::kLeftButton, (x0 + x1) / 2, (y0 + y1) / 2);
        score->drag(flags | ui::kLeftButton, x1, y1);
        release(flags, x1, y1);
    }
    // End markers sit in the same list as note starts, so they are skipped to give one entry per
    // note.
    std::vector<float> starts(int part = -1) {
        std::vector<float> out;
        for (CSQEvent* e = (part < 0 ? list() : host.seq.lists[part]).head(); e; e = e->next)
            if (!e->isEnd()) out.push_back(e->start);
        return out;
    }
    std::vector<bool> selection() {
        std::vector<bool> out;
        for (CSQEvent* e = list().head(); e; e = e->next)
            if (!e->isEnd()) out.push_back(e->selected);
        return out;
    }
    // Clicks 5 pixels inside the button whose left edge is `left` pixels from the control's left,
    // on the toolbar's row.
    void toolbar(int left) { click(0, kLeft + left + 5, kTop + CScoreView::kToolTop + 5); }
};

TEST_F(ScoreTest, PenInsertsOnTheSnappedTickAndDraggingExtendsIt) {
    host.seq.quantizeGrid = 3840;
    score->state().tool = CScoreState::kPen;
    // 5000 lies nearer 3840 than 7680.
    dragFrom(0, x(5000), y(50), x(14000), y(50));
    ASSERT_EQ(starts(), std::vector<float>{3840});
    const CSQEvent* n = list().head();
    EXPECT_EQ(n->pitch, 50);
    // 14000 / 3840 is about 3.65, so the drag's end snaps to 4 * 3840 = 15360.
    EXPECT_EQ(n->end(), 15360);  // the drag's tick, snapped
    EXPECT_STREQ(n->lyric, "a");
    EXPECT_FALSE(score->state().changed) << "the gesture ended with its undo step";

    // Without snap the note starts where the pointer was; an occupied place takes none.
    score->state().snap = false;
    click(0, x(40000), y(50));
    // Tick 8000 lies inside the first note's 3840..15360 span, so the click adds nothing even
    // though it is on another row.
    click(0, x(8000), y(40));
    EXPECT_EQ(starts(), (std::vector<float>{3840, 40000}));
}

TEST_F(ScoreTest, RulerDragScrollsOrZoomsAndAClickLocates) {
    const int rulerY = kTop + 38;
    view->windowStart = 40000;
    // Horizontal first: scrolls, later content when moving left.
    dragFrom(0, x(60000), rulerY, x(60000) - 100, rulerY + 10);
    EXPECT_FLOAT_EQ(view->windowStart, 40000 + 100 * kTicksPerPixel);

    // Vertical first: zooms around the pressed tick, never below a quarter note.
    view->windowStart = 40000;
    // The pressed column is 300 pixels into the window, so 300 * 80 ticks past its start.
    const float anchor = 40000 + 300 * kTicksPerPixel;
    press(0, kLeft + 64 + 300, rulerY);
    score->drag(1, kLeft + 64 + 300, kTop + 46 + 40);
    // The drag down shrinks the length by a factor of exp(-0.2): 52160 ticks become about 42705.
    EXPECT_NEAR(view->windowLength, 652 * kTicksPerPixel * std::exp(-0.2f), 1);
    // The zoom keeps the anchor tick at the same fraction, 300 / 652, of the window.
    EXPECT_NEAR(view->windowStart + 300.0f / 652 * view->windowLength, anchor, 1);
    score->drag(1, kLeft + 64 + 300, kTop + 500);
    // A long drag down is clamped at the minimum window length.
    EXPECT_EQ(view->windowLength, CScoreView::kMinWindow);
    release(0, kLeft + 64 + 300, kTop + 500);

    // A click sets the song position, snapped.
    view->windowLength = 652 * kTicksPerPixel;
    view->windowStart = 0;
    host.seq.quantizeGrid = 3840;
    click(0, x(9000), rulerY);
    // 9000 / 3840 is about 2.34, so the position snaps to 2 * 3840.
    EXPECT_EQ(host.seq.cursorTicks(), 7680);
}

TEST_F(ScoreTest, RulerShiftAndMarkersSetTheLoop) {
    const int rulerY = kTop + 38;
    host.seq.loopStart = 0;
    host.seq.loopEnd = 61440;
    click(kShift, x(48000), rulerY);  // after the start: the end
    // 48000 / 3840 = 12.5, which lands on 13 * 3840 = 49920.
    EXPECT_EQ(host.seq.loopEnd, 49920);
    // Grabbing the start marker and dragging it.
    dragFrom(0, x(0) + 2, rulerY, x(20000), rulerY);
    EXPECT_EQ(host.seq.loopStart, 19200);
    EXPECT_EQ(host.seq.loopEnd, 49920);
    // Shift before the start: the start.
    click(kShift, x(8000), rulerY);
    EXPECT_EQ(host.seq.loopStart, 7680);
}

TEST_F(ScoreTest, HoverZonesChooseTheCursor) {
    CSQEvent* n = note(20000, 24000, 48);
    const CUIRectangle label = score->lyricLabelRect(*n);
    // The note spans 4000 ticks, so its 30 % edge zones are 1200 ticks wide: 20400 and 23600 fall
    // inside them, and 22000 falls between them.
    struct Case {
        int px, py, cursor;
    } cases[] = {
        {x(20400), y(48), kCursorSizeWE},  // first 30 %: resize the start
        {x(22000), y(48), kCursorArrow},   // middle: move
        {x(23600), y(48), kCursorSizeWE},  // last 30 %: resize the end
        {x(22000), y(47), kCursorArrow},   // another row
        {label.left + 2, label.top + 6, kCursorText},
    };
    for (const Case& c : cases) {
        score->hover(c.px, c.py);
        EXPECT_EQ(score->state().cursor, c.cursor) << c.px << "," << c.py;
        // The canvas target records each cursor the control sets, so the last entry must match the
        // state.
        ASSERT_FALSE(canvas.target.cursors.empty());
        EXPECT_EQ(canvas.target.cursors.back(), c.cursor);
    }
}

TEST_F(ScoreTest, LabelsSitAboveAndBelowTheNote) {
    CSQEvent* n = note(20000, 24000, 48);
    n->setLyric("Hello");
    const CUIRectangle r = score->noteRect(*n);
    EXPECT_EQ(r.left, x(20000));
    EXPECT_EQ(r.bottom - r.top, view->rowHeight);
    const CUIRectangle l = score->lyricLabelRect(*n);
    CGLFont font;
    font.select(3);
    // Rounds a quarter of the measured width upward, which is the text width the label is expected
    // to use.
    const int width = (font.measure("Hello") + 3) / 4;
    EXPECT_EQ(l.left, r.left);
    EXPECT_EQ(l.bottom, r.top - 1);
    EXPECT_EQ(l.bottom - l.top, 13);
    // Eight pixels of padding beyond the text.
    EXPECT_EQ(l.right - l.left, width + 8);
    n->handEdited = 1;  // shown with a "*"
    EXPECT_EQ(score->lyricLabelRect(*n).right - l.left, (font.measure("Hello*") + 3) / 4 + 8);
    EXPECT_EQ(score->phonemeLabelRect(*n).top, r.bottom + 1);

    // A press on the label makes its note the only selected one and
    // neither inserts nor moves anything, even with the pen.
    CSQEvent* other = note(40000, 44000, 48);
    other->selected = true;
    score->state().tool = CScoreState::kPen;
    dragFrom(0, l.left + 3, l.top + 5, l.left + 40, l.top + 5);
    EXPECT_EQ(starts(), (std::vector<float>{20000, 40000}));
    EXPECT_EQ(selection(), (std::vector<bool>{true, false}));
}

TEST_F(ScoreTest, DrawsNotesInTheirColoursInsideTheControl) {
    CSQEvent* a = note(20000, 24000, 48);
    CSQEvent* b = note(30000, 34000, 48);
    // A note in part 3 while part 0 is shown is drawn as a shadow behind the current part's notes.
    note(20000, 24000, 40, 3);  // another part's shadow
    b->selected = true;
    a->selected = false;
    expectDrawsInside(*score);
    const CUIRectangle ra = score->noteRect(*a), rb = score->noteRect(*b);
    // Unselected, selected and left-edge pixels each have their own fill colour.
    EXPECT_EQ(canvas.at(ra.left + 10, ra.top + 4), (std::vector<int>{0xFF, 0xFF, 0xDC}));
    EXPECT_EQ(canvas.at(rb.left + 10, rb.top + 4), (std::vector<int>{0x64, 0x64, 0x64}));
    EXPECT_EQ(canvas.at(ra.left, ra.top + 4), (std::vector<int>{0, 0, 0}));
    // Part 3's colour 0xFFFF64 (blue, green, red bytes) at 0.7 over the grid.
    const std::vector<int> shadow = canvas.at(x(22000), y(40));
    EXPECT_GT(shadow[2], 200);
    EXPECT_GT(shadow[1], 200);
    EXPECT_LT(shadow[0], 180);
}

TEST_F(ScoreTest, SelectToolMovesTheSelectionBySnappedSteps) {
    host.seq.quantizeGrid = 3840;
    CSQEvent* a = note(7680, 11520, 48);
    CSQEvent* b = note(15360, 19200, 50);
    a->selected = b->selected = true;
    // Pressing the middle of a selected note keeps the selection; the drag
    // moves both by whole steps and rows.
    dragFrom(0, x(9600), y(48), x(9600 + 4000), y(51));
    EXPECT_EQ(starts(), (std::vector<float>{11520, 19200}));
    EXPECT_EQ(a->pitch, 51);
    EXPECT_EQ(b->pitch, 53);
    // A plain press on an unselected note selects only it.
    note(40000, 44000, 40);
    click(0, x(42000), y(40));
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true}));
}

TEST_F(ScoreTest, TimeRangeSelectionAndShiftToggle) {
    note(4000, 6000, 48);
    note(10000, 12000, 30);
    note(16000, 18000, 60);
    note(24000, 26000, 48);
    list().selectAll(true);
    // From empty space: the notes starting between press and pointer.
    dragFrom(0, x(8000), y(70), x(17000), y(70));
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, true, false}));
    // Shift toggles a note and moves nothing.
    CSQEvent* last = list().head()->next->next->next->next->next->next;
    dragFrom(kShift, x(25000), y(48), x(30000), y(52));
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(last->start, 24000);
    click(kShift, x(17000), y(60));
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false, true}));
    // A click on empty space clears the selection.
    click(0, x(30000), y(70));
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(ScoreTest, EdgesResizeTheNote) {
    CSQEvent* n = note(20000, 28000, 48);
    // 27600 lies in the last 30 % of an 8000-tick note, which begins at 25600, so the drag moves
    // the end; the result lands on the pointer's tick.
    dragFrom(0, x(27600), y(48), x(32000), y(48));
    EXPECT_EQ(n->end(), 32000);
    dragFrom(0, x(20400), y(48), x(18000), y(48));
    EXPECT_EQ(n->start, 18000);
    EXPECT_EQ(n->end(), 32000);
}

TEST_F(ScoreTest, EraserDeletesUnderThePointer) {
    note(4000, 8000, 48);
    note(12000, 16000, 50);
    note(20000, 24000, 52);
    score->state().tool = CScoreState::kEraser;
    click(0, x(6000), y(30));  // the note under the tick, on any row
    EXPECT_EQ(starts(), (std::vector<float>{12000, 20000}));
    // The midpoint, about 15500, hits the 12000 note, and the end, 22000, hits the 20000 note.
    dragFrom(0, x(9000), y(30), x(22000), y(30));
    // The drag's positions (its middle and its end) each took a note.
    EXPECT_EQ(starts(), std::vector<float>{});
}

TEST_F(ScoreTest, ToolbarButtons) {
    const int w = CScoreView::kToolWidth;
    CScoreState& s = score->state();
    // Tool buttons sit one width apart from `kToolLeft`: select, pen and eraser, then copy, paste
    // and undo (the sixth, used in the undo test).
    toolbar(CScoreView::kToolLeft + w);
    EXPECT_EQ(s.tool, CScoreState::kPen);
    toolbar(CScoreView::kToolLeft + 2 * w);
    EXPECT_EQ(s.tool, CScoreState::kEraser);
    toolbar(CScoreView::kToolLeft);
    EXPECT_EQ(s.tool, CScoreState::kSelect);
    toolbar(CScoreView::kToggleLeft);
    // Each toggle click flips its flag, so these expect snap and follow to start on.
    EXPECT_FALSE(s.snap);
    toolbar(CScoreView::kToggleLeft + w);
    EXPECT_FALSE(s.follow);
    for (int k : {2, 1, 0}) {
        toolbar(CScoreView::kViewLeft + k * w);
        EXPECT_EQ(s.viewMode, k);
    }
    // Copy, then paste at the song position.
    note(4000, 8000, 48)->selected = true;
    toolbar(CScoreView::kToolLeft + 3 * w);
    host.seq.locate(16000);
    toolbar(CScoreView::kToolLeft + 4 * w);
    EXPECT_EQ(starts(), (std::vector<float>{4000, 16000}));
}

TEST_F(ScoreTest, ContextMenuCommands) {
    using R = CUIMenuResource;
    // Over the notes the score offers its menu; near the control's corner it offers none.
    EXPECT_EQ(score->contextMenu(x(1000), y(48)), R::kScoreMenu);
    EXPECT_EQ(score->contextMenu(kLeft + 10, kTop + 10), 0);
    EXPECT_STREQ(R::labelOf(R::kScoreMenu, 18), "Vibrato");
    // Through the registry: no menu outside the notes (not the parameter
    // menu of the binding either); the chosen entry comes back here.
    head.rightClick(kLeft + 10, kTop + 10);
    EXPECT_FALSE(head.menuIsOpen());
    head.rightClick(x(1000), y(48));
    ASSERT_TRUE(head.menuIsOpen());
    head.menuChosen(R::entryOf(R::kScoreMenu, CUIScore::kMenuPen));
    EXPECT_EQ(score->state().tool, CScoreState::kPen);
    EXPECT_STREQ(R::labelOf(R::kAutomationMenu, 11), "Volume (detail)");

    CSQEvent* a = note(4000, 8000, 48);
    CSQEvent* b = note(12000, 16000, 50);
    note(30000, 34000, 52);
    a->selected = b->selected = true;
    a->pitchCurve[10] = 0.5f;
    // Copies the two selected notes, `a` and `b`, with `a`'s pitch curve.
    score->menuCommand(R::kScoreMenu, CUIScore::kMenuCopySelected);
    // Paste into another part at the song position; refused while playing.
    score->state().part = 2;
    host.seq.locate(40000);
    host.seq.playing = true;
    score->menuCommand(R::kScoreMenu, CUIScore::kMenuPaste);
    EXPECT_EQ(starts(2), std::vector<float>{});
    host.seq.playing = false;
    score->menuCommand(R::kScoreMenu, CUIScore::kMenuPaste);
    // The paste keeps the copied spacing from the song position: 4000 and 12000 become 40000 and
    // 48000.
    EXPECT_EQ(starts(2), (std::vector<float>{40000, 48000}));
    // The clipboard's first note's pitch curve onto the selected notes.
    score->menuCommand(R::kScoreMenu, 17);
    // `list()` still shows part 2 here, so the third event is the second pasted note.
    EXPECT_EQ(list().head()->next->next->pitchCurve[10], 0.5f);

    score->state().part = 0;
    struct Loop {
        int command, start, end;
    } loops[] = {
        {CUIScore::kMenuLoopAll, 3840, 34560},
        {CUIScore::kMenuLoopSelected, 3840, 15360},
        {CUIScore::kMenuLoopWindow, 0, 53760},
    };
    for (const Loop& l : loops) {
        score->menuCommand(R::kScoreMenu, l.command);
        EXPECT_EQ(host.seq.loopStart, l.start) << l.command;
        EXPECT_EQ(host.seq.loopEnd, l.end) << l.command;
    }
    score->menuCommand(R::kScoreMenu, CUIScore::kMenuDeleteSelected);
    // Only the unselected note at 30000 is left.
    EXPECT_EQ(starts(), std::vector<float>{30000});
    score->menuCommand(R::kScoreMenu, CUIScore::kMenuCopyAll);
    EXPECT_EQ(selection(), std::vector<bool>{true});
    ASSERT_TRUE(score->state().clipboard);
    EXPECT_EQ(score->state().clipboard->noteCount(), 1);

    struct Choice {
        int command, tool, view;
    } choices[] = {{2, 1, 0}, {3, 2, 0}, {10, 2, 1}, {11, 2, 2}, {1, 0, 2}, {9, 0, 0}};
    for (const Choice& c : choices) {
        score->menuCommand(R::kScoreMenu, c.command);
        EXPECT_EQ(score->state().tool, c.tool) << c.command;
        EXPECT_EQ(score->state().viewMode, c.view) << c.command;
    }
}

TEST_F(ScoreTest, KeysWhileNotTypingGoToTheHost) {
    EXPECT_FALSE(score->isTextField());
    // Outside a text field the control declines keys, so the host can handle them.
    EXPECT_FALSE(score->key('A', 'a', 0));
    EXPECT_FALSE(score->key(0x0D, 13, 0));
}

TEST_F(ScoreTest, WheelZoomsRowsOverTheLabelsAndTimeOverTheNotes) {
    // Over the label column the wheel changes the row height; over the notes it scales the window
    // length by 1.1; over the toolbar it reports the wheel as not handled.
    EXPECT_TRUE(score->wheel(0x28, kLeft + 20, y(48)));
    EXPECT_EQ(view->rowHeight, 9);
    const float length = view->windowLength;
    EXPECT_TRUE(score->wheel(0x26, x(0), y(48)));
    EXPECT_FLOAT_EQ(view->windowLength, length * 1.1f);
    EXPECT_FALSE(score->wheel(0x26, kLeft + 300, kTop + 10));  // the toolbar
}

TEST_F(ScoreTest, FollowJumpsByWholeWindowsWhilePlaying) {
    const float length = view->windowLength;
    host.seq.playing = true;
    // Position times `kTicksPerUnit` gives 2.5 window lengths, so following jumps to the start of
    // the window holding it, 2 * length.
    host.seq.position = (2.5f * length) / CSequencer::kTicksPerUnit;
    score->idle();
    EXPECT_FLOAT_EQ(view->windowStart, 2 * length);
    host.seq.position = (0.5f * length) / CSequencer::kTicksPerUnit;
    score->idle();
    EXPECT_FLOAT_EQ(view->windowStart, 0);

    score->state().follow = false;
    // With follow off the window stays put while playing.
    host.seq.position = (4.5f * length) / CSequencer::kTicksPerUnit;
    score->idle();
    EXPECT_FLOAT_EQ(view->windowStart, 0);

    // Stopped and located elsewhere: the window centres on the place.
    host.seq.playing = false;
    host.seq.locate(200000);
    score->idle();
    // Once stopped, locating elsewhere centres the window on the new place: 200000 minus half the
    // length.
    EXPECT_FLOAT_EQ(view->windowStart, 200000 - length / 2);
}

TEST_F(ScoreTest, WindingMovesThePositionAndTheWindow) {
    host.seq.windForward = true;
    score->idle();
    score->idle();
    // Each idle tick while winding advances the position by `kWindTicks`, and the window follows
    // it.
    EXPECT_EQ(host.seq.cursorTicks(), 2 * CSequencer::kWindTicks);
    EXPECT_EQ(view->windowStart, 2 * CSequencer::kWindTicks);
}

TEST_F(ScoreTest, UndoButtonRestoresTheScoreBeforeTheLastGesture) {
    // The process id keeps parallel runs from sharing one history folder.
    const std::string folder = testing::TempDir() + "score_undo_" + std::to_string(::getpid()) + "/";
    if (!host.seq.undoHistory.open(folder)) GTEST_SKIP() << "no undo history here";
    note(4000, 8000, 48);
    // Records the one-note score as the state the undo history starts from.
    host.seq.undoHistory.loaded(host.seq.lists, CSequencer::kParts);
    score->state().tool = CScoreState::kEraser;
    click(0, x(6000), y(48));
    EXPECT_EQ(starts(), std::vector<float>{});
    // The sixth toolbar button undoes the erase, bringing back the note at 4000.
    toolbar(CScoreView::kToolLeft + 5 * CScoreView::kToolWidth);
    EXPECT_EQ(starts(), std::vector<float>{4000});
    // Clears the history and its folder so later tests start empty.
    host.seq.undoHistory.reset(true);
    std::filesystem::remove_all(folder);
}

}  // namespace
