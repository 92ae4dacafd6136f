/*
 * Hosts the score editor on the user-interface thread, keeping the score's state (host, view,
 * tool, clipboard, changed flag) in score and text entry in typing. Keys reach typing only while a
 * label is being typed, the wheel scrolls rows or time, and context-menu values run the shared
 * commands. Typed text is committed by endTyping, and finishGesture turns score.changed into one
 * sequencer undo step; commands call both first, so earlier edits get their own step. Idle blinks
 * the caret, moves the window with the song and repaints only the play mark's strips where it can.
 */
#include "editors/ui_score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/gl_font.h"
#include "gui/ui_head.h"
#include "gui/unified_dc.h"
#include "score/sequencer.h"

namespace {

constexpr int kKeyUp = 0x26, kKeyDown = 0x28;
constexpr int kLabelHeight = 13;
constexpr int kLabelPadding = 8;
constexpr int kLabelFont = CGLFont::kRowFont;

// Width in pixels of a label's text in the label font.
int labelTextWidth(const char* text) {
    CGLFont font;
    font.select(kLabelFont);
    // Rounds the measured value up after dividing by 4: a measure of 41 gives 11.
    return (font.measure(text) + 3) / 4;
}

}  // namespace

// The editor always starts with its fixed kWidth × kHeight size.
CUIScore::CUIScore() : CUIObject(2, 0, 0, 0) { rect = {0, 0, kWidth, kHeight}; }

void CUIScore::attach(CScoreHost* host) {
    // Pending text is committed while the old host is still attached, so it lands in the notes it
    // was typed for.
    typing.commit(score);
    score.host = host;
    // Both positions start at the new song position, so the first idle does not take it for a
    // locate and move the window.
    drawnPosition = seenPosition = songPosition();
}

float CUIScore::songPosition() const {
    const CSequencer* seq = score.sequencer();
    if (!seq) return 0;
    // The moving play position while playing, the cursor otherwise; 0 without a sequencer.
    return seq->isPlaying() ? seq->playTicks() : seq->cursorTicks();
}

void CUIScore::focus() { CUIObject::focus(); }

void CUIScore::blur() {
    // Typing ends before focus is lost, so the text is kept and becomes an undo step.
    endTyping();
    CUIObject::blur();
}

void CUIScore::endTyping() {
    if (!typing.active()) return;
    // Committing can change the score, so the gesture is finished right after to record it.
    typing.commit(score);
    finishGesture();
}

void CUIScore::finishGesture() {
    if (!score.changed) return;
    // The flag is cleared even without a sequencer, so a later gesture does not inherit it.
    score.changed = false;
    if (CSequencer* seq = score.sequencer()) seq->commitUndo();
}

// ---- geometry ----

CUIRectangle CUIScore::noteRect(const CSQEvent& note) const {
    const CScoreView& v = score.view;
    const int bottom = rect.top + int(std::lround(v.rowBottom(float(note.pitch))));
    const int left = rect.left + int(std::floor(v.xAt(note.start)));
    const int right = rect.left + int(std::floor(v.xAt(note.end())));
    // A note shorter than a pixel is still drawn one pixel wide.
    return {left, bottom - v.rowHeight, std::max(right, left + 1), bottom};
}

CUIRectangle CUIScore::lyricLabelRect(const CSQEvent& note) const {
    const CUIRectangle n = noteRect(note);
    // Room for the lyric, the hand-edited mark and the terminator.
    char text[CScoreTyping::kMaxText + 2];
    // While this note's lyric is typed, the label's width follows the typed text. Otherwise an
    // empty lyric is measured as a space and hand-edited notes get a trailing *.
    if (typing.typingMode() == CScoreTyping::kLyric && typing.note() == &note)
        std::snprintf(text, sizeof text, "%s", typing.text());
    else
        std::snprintf(text, sizeof text, "%s%s", note.lyric[0] ? note.lyric : " ", note.handEdited ? "*" : "");
    const int bottom = n.top - 1;
    // The lyric label sits one pixel above the note, kLabelHeight tall, as wide as its text plus
    // padding.
    return {n.left, bottom - kLabelHeight, n.left + labelTextWidth(text[0] ? text : " ") + kLabelPadding, bottom};
}

CUIRectangle CUIScore::phonemeLabelRect(const CSQEvent& note) const {
    const CUIRectangle n = noteRect(note);
    char text[CScoreTyping::kMaxText + 1];
    if (typing.typingMode() == CScoreTyping::kPhonemes && typing.note() == &note)
        std::snprintf(text, sizeof text, "%s", typing.text());
    else
        CScoreTyping::phonemeText(score, note, text, sizeof text);
    // The phoneme label mirrors the lyric one, one pixel below the note.
    const int top = n.bottom + 1;
    return {n.left, top, n.left + labelTextWidth(text[0] ? text : " ") + kLabelPadding, top + kLabelHeight};
}

// ---- keys and wheel ----

bool CUIScore::key(int keyCode, int character, int flags) {
    if (!typing.active()) return false;  // the host's key
    const bool used = typing.key(score, keyCode, character, flags);
    // When the key ended typing, what was typed becomes an undo step.
    if (!typing.active()) finishGesture();
    invalidate();
    return used;
}

bool CUIScore::wheel(int keyCode, int x, int y) {
    if (keyCode != kKeyUp && keyCode != kKeyDown) return false;
    const int lx = x - rect.left, ly = y - rect.top;
    const bool up = keyCode == kKeyUp;
    bool changed;
    // Labels scroll rows; notes and the ruler scroll time. Any other region returns false so the
    // wheel goes elsewhere.
    if (CScoreView::inLabels(lx, ly))
        changed = score.view.wheelRows(up, ly);
    else if (CScoreView::inNotes(lx, ly) || CScoreView::inRuler(lx, ly))
        changed = score.view.wheelTime(up, lx);
    else
        return false;
    if (changed) invalidate();
    // Consumed even when the view could not move any further.
    return true;
}

// ---- menu ----

int CUIScore::contextMenu(int x, int y) {
    menuPoint = {x, y};
    // Outside the note area no menu opens; the point is stored anyway.
    return CScoreView::inNotes(x - rect.left, y - rect.top) ? kContextMenu : 0;
}

void CUIScore::copySelected() {
    // Replaces score.clipboard with the list's copy of its selected notes.
    if (CSQEventList* list = score.list()) score.clipboard.reset(list->copySelected());
}

void CUIScore::paste() {
    CSQEventList* list = score.list();
    CSequencer* seq = score.sequencer();
    // Pasting into the lists the audio thread plays from is refused while
    // it plays: the song would jump under the listener.
    if (!list || !seq || seq->isPlaying() || !score.clipboard) return;
    // Pasted at the song position; only a successful paste marks the score edited.
    if (list->paste(*score.clipboard, songPosition())) score.edited();
}

void CUIScore::undo() {
    // Pending typing and edits are closed first, so they form their own undo steps and are not
    // lost in the undo.
    endTyping();
    finishGesture();
    CSequencer* seq = score.sequencer();
    if (!seq) return;
    dragNote = nullptr;
    // Every part is reported changed, since the undo step may touch any of them.
    if (seq->undo() && score.host)
        for (int p = 0; p < CSequencer::kParts; ++p) score.host->scoreChanged(p);
}

void CUIScore::deleteSelected() {
    CSQEventList* list = score.list();
    if (!list) return;
    // The scope spans every deletion of this command.
    CSQEventList::EditScope edit(*list);
    bool any = false;
    // Each pass asks for the first selected note again from the start, since the note just deleted
    // cannot serve as the cursor.
    while (CSQEvent* s = list->nextSelected(nullptr)) {
        list->deleteNote(s);
        any = true;
    }
    if (any) score.edited();
}

void CUIScore::loopTo(float from, float to) {
    CSequencer* seq = score.sequencer();
    if (!seq) return;
    // Both ends are snapped, then truncated to whole ticks.
    const int a = int(score.snapped(from)), b = int(score.snapped(to));
    seq->setLoopRange(a, b);
}

void CUIScore::menuCommand(int menu, int v) {
    // Menus other than the score's own are ignored.
    if (menu != kContextMenu) return;
    CSQEventList* list = score.list();
    endTyping();
    finishGesture();
    switch (v) {
    case kMenuSelect: score.tool = CScoreState::kSelect; break;
    case kMenuPen: score.tool = CScoreState::kPen; break;
    case kMenuEraser: score.tool = CScoreState::kEraser; break;
    case kMenuSelectAll:
        if (list) list->selectAll(true);
        break;
    case kMenuCopyAll:
        // Copy All selects every note first, so the selection stays after the copy.
        if (list) list->selectAll(true);
        copySelected();
        break;
    case kMenuCopySelected:
    case kMenuCopyAutomation: copySelected(); break;
    case kMenuPaste: paste(); break;
    case kMenuDeleteSelected: deleteSelected(); break;
    case kMenuNoteView: score.viewMode = CScoreState::kNoteView; break;
    case kMenuPitchView: score.viewMode = CScoreState::kPitchView; break;
    case kMenuVibratoView: score.viewMode = CScoreState::kVibratoView; break;
    case kMenuLoopAll: {
        if (!list || !list->head()) break;
        float end = 0;
        // The loop end is the latest note start in the list, not a note's end.
        for (CSQEvent* e = list->head(); e; e = e->next) end = std::max(end, e->start);
        loopTo(list->head()->start, end);
        break;
    }
    case kMenuLoopSelected: {
        CSQEvent* first = list ? list->nextSelected(nullptr) : nullptr;
        if (!first) break;
        CSQEvent* last = first;
        // The loop ends where the last selected note, in list order, ends.
        for (CSQEvent* s = first; s; s = list->nextSelected(s)) last = s;
        loopTo(first->start, last->end());
        break;
    }
    case kMenuLoopWindow: loopTo(score.view.windowStart, score.view.windowEnd()); break;
    default:
        // Values kMenuPasteAutomation … kMenuPasteAutomationLast paste the first clipboard note's
        // automation; the score counts as edited only when a note is selected afterwards.
        if (v >= kMenuPasteAutomation && v <= kMenuPasteAutomationLast && list && score.clipboard &&
            score.clipboard->head()) {
            list->pasteAutomation(*score.clipboard->head(), v);
            if (list->nextSelected(nullptr)) score.edited();
        }
        break;
    }
    // Finished again so this command's edits form their own undo step.
    finishGesture();
    invalidate();
}

// ---- idle ----

bool CUIScore::followSong() {
    CSequencer* seq = score.sequencer();
    if (!seq) return false;
    CScoreView& v = score.view;
    const float pos = songPosition();
    const float before = v.windowStart;
    // Winding runs when exactly one of the two wind flags is set. It steps the sequencer and
    // shifts the window by kWindTicks, never below tick 0, and is held back while typing.
    if (seq->windForward != seq->windBack) {
        if (!typing.active()) {
            seq->windStep();
            v.windowStart = std::max(0.0f, v.windowStart + (seq->windForward ? 1.0f : -1.0f) * CSequencer::kWindTicks);
            drawnPosition = seenPosition = songPosition();
            return true;
        }
    } else if (!seq->isPlaying() && pos != seenPosition) {
        // Located from elsewhere (the transport, the host): show the place.
        v.windowStart = std::max(0.0f, pos - v.windowLength / 2);
    } else if (seq->isPlaying() && score.follow && (pos < v.windowStart || pos >= v.windowEnd())) {
        // Whole window lengths, so the grid keeps its place on the page.
        const float steps = std::floor((pos - v.windowStart) / v.windowLength);
        // With windowStart 0, length 480 and pos 1000, steps = floor(1000 / 480) = 2 and the
        // window starts at 960; back at pos 100, steps = floor(-860 / 480) = -2 gives 0.
        v.windowStart = std::max(0.0f, v.windowStart + steps * v.windowLength);
    }
    seenPosition = pos;
    if (v.windowStart == before) return false;
    // A moved window means a full redraw, which draws the play mark at pos.
    drawnPosition = pos;
    return true;
}

void CUIScore::idle() {
    ++ticks;
    if (typing.active()) {
        const bool shown = typing.caretShown();
        typing.blinkTick();
        // Only a change in caret visibility repaints, and only the typed label's rect clipped to
        // the editor.
        if (typing.caretShown() != shown && typing.note() && head) {
            const CSQEvent& n = *typing.note();
            const CUIRectangle r =
                typing.typingMode() == CScoreTyping::kLyric ? lyricLabelRect(n) : phonemeLabelRect(n);
            head->redrawRegion(std::max(r.left, rect.left), std::max(r.top, rect.top), std::min(r.right, rect.right),
                               std::min(r.bottom, rect.bottom));
        }
    }
    if (followSong()) {
        invalidate();
        return;
    }
    const CSequencer* seq = score.sequencer();
    // A loop range different from the last drawn one repaints everything.
    if (seq && (seq->loopStart != drawnLoopStart || seq->loopEnd != drawnLoopEnd)) {
        invalidate();
        return;
    }
    // The play mark is checked on every second idle tick only.
    if ((ticks & 1) == 0) redrawPlayLine();
}

void CUIScore::redrawPlayLine() {
    const float pos = songPosition();
    // Nothing to do while the position stands still.
    if (pos == drawnPosition) return;
    const CScoreView& v = score.view;
    const float old = drawnPosition;
    drawnPosition = pos;
    // The mark is handled only within the window and one window length beyond it.
    const auto near = [&](float t) { return t >= v.windowStart && t < v.windowStart + 2 * v.windowLength; };
    if (!near(old) && !near(pos)) return;
    // drawnPosition is already advanced, so nothing queues up while the editor cannot draw.
    if (!head || !dc || !visible()) return;
    // Both the old mark (to erase it) and the new one are repainted.
    for (float t : {old, pos}) {
        const float x = v.xAt(t);
        if (x < CScoreView::kNoteLeft - kPlayMarkHalf || x > CScoreView::kNoteRight + kPlayMarkHalf) continue;
        // A strip of 2·kPlayMarkHalf + 3 pixels around the mark, clamped to the note area widened
        // by half a mark, from the ruler down to the lane's bottom.
        const int l = std::max(rect.left + int(x) - kPlayMarkHalf - 1, rect.left + CScoreView::kNoteLeft - kPlayMarkHalf);
        const int r = std::min(rect.left + int(x) + kPlayMarkHalf + 2, rect.left + CScoreView::kNoteRight + kPlayMarkHalf);
        if (l < r) head->redrawRegion(l, rect.top + CScoreView::kRulerTop, r, rect.top + CScoreView::kLaneBottom);
    }
}

// Nothing to do: the editor keeps its fixed size.
void CUIScore::layoutChanged() {}
