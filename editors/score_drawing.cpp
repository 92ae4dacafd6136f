// The score editor's picture: ground, row labels, grid, the other parts'
// shadows, the notes with their labels, the automation lane, the ruler, the
// toolbar and the info text.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editors/ui_score.h"
#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_clip.h"
#include "gui/unified_dc.h"
#include "score/sequencer.h"

namespace {

// Colours (0x00BBGGRR).
constexpr uint32_t kBeatLine = 0x95897E, kStepLine = 0xC8C8C8, kBarLine = 0x786E5A;
// The note fill and the selected fill are told apart only in note view, since drawNotes uses
// kNoteSelected only when the view mode is kNoteView.
constexpr uint32_t kNoteFill = 0xDCFFFF, kNoteSelected = 0x646464, kBlack = 0, kRed = 0x0000FF;
constexpr uint32_t kLyricGround = 0xF0EEF9, kLyricTyping = 0xF9FAD2, kYellow = 0x00FFFF, kWhite = 0xFFFFFF;
constexpr uint32_t kRowDark = 0xE6E2DE, kRowLight = 0xF7F5F3, kOctaveLine = 0xB4AAA0;
constexpr uint32_t kKeyWhite = 0xFAFAFA, kKeyBlack = 0x302820, kLoopRange = 0xE0A060;
constexpr uint32_t kDarkGroundText = 0xE6E6E6;  // the info text and bar numbers lie on the dark ground
constexpr uint32_t kPartColours[8] = {0x6464FF, 0x64FF64, 0xFF6464, 0xFFFF64, 0xFF64FF, 0x64FFFF, 0x646464, 0xFFFFFF};
constexpr float kShadowAlpha = 0.7f, kLyricAlpha = 0.8f, kPhonemeAlpha = 0.2f;
constexpr int kTextFont = 0, kLabelFont = 3;
// The toolbar strip holds this many pictures side by side, each kToolWidth wide: 0 to 5 the tools,
// 6 snap, 7 follow and 8 to 10 the three views, as drawToolbar indexes them.
constexpr int kToolPictures = 11;

// Only the pitch class counts, so 61 gives 1 and is black and 72 gives 0 and is white; callers
// pass rows of at least zero, where % gives 0 to 11.
constexpr bool isBlackKey(int pitch) {
    const int k = pitch % 12;
    return k == 1 || k == 3 || k == 6 || k == 8 || k == 10;
}

// The octave number is pitch / 12 - 1, so 60 gives "C4" and 0 gives "C-1".
void noteName(int pitch, char* out, int size) {
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::snprintf(out, size_t(size), "%s%d", names[pitch % 12], pitch / 12 - 1);
}

// The first event a window walk starts from: findNote(t) if it gives one, otherwise findStart(t);
// the callers then follow next until an event starts at or past the window's end.
CSQEvent* firstFrom(const CSQEventList& list, float t) {
    CSQEvent* n = list.findNote(t);
    return n ? n : list.findStart(t);
}

}  // namespace

// Copies the ground picture, clipped to kWidth by kHeight, then draws each area only when the clip
// reaches it; the play line and the info text are drawn on every call, and the pen colour is put
// back at the end.
CUIRectangle CUIScore::draw(CUnifiedDC& d) {
    const CUIClip clip(d, rect);
    const uint32_t pen = d.penColor();
    CGLBitmapCache skin;
    const CGLBitmap& ground = skin.bitmap(skin::kScoreGround);
    d.blit(CUnifiedDC::kCopy, rect.left, rect.top, rect.left + std::min(ground.width(), kWidth),
           rect.top + std::min(ground.height(), kHeight), ground, 0, 0);
    // A strip redraw (the play line, the info text) skips the areas it misses.
    const DCRect c = d.clip();
    // Takes a rectangle relative to the control's corner and tells whether it overlaps the current
    // clip rectangle c.
    const auto shown = [&](int l, int t, int r, int b) {
        return rect.left + l <= c.right && rect.left + r > c.left && rect.top + t <= c.bottom && rect.top + b > c.top;
    };
    using V = CScoreView;
    if (shown(V::kLabelLeft, V::kNoteTop, V::kLabelRight, V::kNoteBottom)) drawRowLabels(d);
    // The note area test reaches down to kLaneBottom, so a redraw of the automation lane alone
    // also redraws the grid, shadows and notes above it.
    if (shown(V::kNoteLeft, V::kNoteTop, V::kNoteRight, V::kLaneBottom)) {
        drawGrid(d);
        drawShadows(d);
        drawNotes(d);
        // This clip holds for the rest of the block, so drawLane cannot paint outside the
        // automation area.
        const CUIClip lane(d, {rect.left + V::kLaneLeft, rect.top + V::kLaneTop, rect.left + V::kLaneRight,
                               rect.top + V::kLaneBottom});
        curves.drawLane(d, score, rect.left, rect.top);
    }
    drawPlayLine(d);
    if (shown(V::kNoteLeft, V::kRulerTop, V::kNoteRight, V::kRulerBottom)) drawRuler(d);
    if (shown(0, V::kToolTop, kWidth, V::kToolTop + V::kToolHeight)) drawToolbar(d);
    drawInfo(d);
    d.setPenColor(pen);
    return rect;
}

void CUIScore::drawRowLabels(CUnifiedDC& d) {
    const CScoreView& v = score.view;
    const CUIClip clip(d, {rect.left + CScoreView::kLabelLeft, rect.top + CScoreView::kNoteTop,
                           rect.left + CScoreView::kLabelRight, rect.top + CScoreView::kNoteBottom});
    const CUIFontScope font(d, kTextFont);
    const int l = rect.left + CScoreView::kLabelLeft, r = rect.left + CScoreView::kLabelRight;
    // Rows run from the truncated lowest row to visibleRows() + 1 rows above it, clamped to the
    // row range, so a partly shown top row is drawn; lowestRow 47.5 with 20 visible rows gives
    // rows 47 to 68.
    const int first = std::max(0, int(v.lowestRow)), last = std::min(CScoreView::kRows - 1, int(v.lowestRow) + v.visibleRows() + 1);
    // A keyboard turned on its side: white rows, black keys two thirds
    // across, a C's name on its row.
    for (int p = first; p <= last; ++p) {
        // Each row's bottom is rounded from rowBottom(), and its top lies one rowHeight above.
        const int bottom = rect.top + int(std::lround(v.rowBottom(float(p)))), top = bottom - v.rowHeight;
        d.setPenColor(kKeyWhite);
        d.fillRect(l, top, r, bottom);
        if (isBlackKey(p)) {
            d.setPenColor(kKeyBlack);
            // The black key covers three fifths of the label width, so a label 50 pixels wide gets
            // a key 30 pixels long.
            d.fillRect(l, top, l + (r - l) * 3 / 5, bottom);
        }
        d.setPenColor(p % 12 == 0 ? kOctaveLine : kStepLine);
        d.fillRect(l, bottom - 1, r, bottom);
        if (p % 12 == 0) {
            char name[8];
            noteName(p, name, sizeof name);
            d.setPenColor(kBlack);
            const int h = d.font().glyphHeight();
            // Right-aligned 3 pixels in from the edge and centred in the row: with rowHeight 12
            // and a glyph height of 8 the text starts 10 pixels above the row's bottom, leaving 2
            // pixels above and below.
            d.text(r - 3, bottom - (v.rowHeight + h) / 2, name, CUnifiedDC::kRight | CUnifiedDC::kTransparent);
        }
    }
}

void CUIScore::drawGrid(CUnifiedDC& d) {
    const CScoreView& v = score.view;
    const int l = rect.left + CScoreView::kNoteLeft, r = rect.left + CScoreView::kNoteRight;
    const int t = rect.top + CScoreView::kNoteTop, b = rect.top + CScoreView::kNoteBottom;
    const CUIClip clip(d, {l, t, r, b});
    // Rows: black keys darker, a line under every C.
    const int first = std::max(0, int(v.lowestRow)), last = std::min(CScoreView::kRows - 1, int(v.lowestRow) + v.visibleRows() + 1);
    for (int p = first; p <= last; ++p) {
        const int bottom = rect.top + int(std::lround(v.rowBottom(float(p))));
        d.setPenColor(isBlackKey(p) ? kRowDark : kRowLight);
        d.fillRect(l, bottom - v.rowHeight, r, bottom);
        if (p % 12 == 0) {
            d.setPenColor(kOctaveLine);
            d.fillRect(l, bottom - 1, r, bottom);
        }
    }
    const CSequencer* seq = score.sequencer();
    // Without a sequencer the grid uses 4/4; max(1, ...) keeps a zero numerator or denominator
    // from giving a zero bar or a division by zero.
    const int num = seq ? std::max(1, seq->timeSigNumerator) : 4, den = seq ? std::max(1, seq->timeSigDenominator) : 4;
    // With a denominator of 4 a beat is 15360 ticks, and with a numerator of 3 a bar is 46080
    // ticks.
    const float beat = 61440.0f / float(den), bar = beat * float(num);
    const float pixels = CScoreView::kNoteWidth / v.windowLength;
    const int grid = score.grid();
    // Step lines are drawn only when they lie more than 4 pixels apart, so a zoomed-out view does
    // not fill with lines.
    if (grid > 0 && grid * pixels > 4) {
        // Starting at floor(windowStart / grid) puts the first line at or before the window's left
        // edge, so a line just left of the edge is not lost.
        for (float k = std::floor(v.windowStart / grid); k * grid < v.windowEnd(); ++k) {
            const float tick = k * grid;
            const float inBeat = std::fmod(tick, beat);
            // A half-tick tolerance on both sides absorbs float error: with grid 3840 and beat
            // 15360, k = 4 gives tick 15360, inBeat 0, and a beat line.
            d.setPenColor(inBeat < 0.5f || beat - inBeat < 0.5f ? kBeatLine : kStepLine);
            const int x = rect.left + int(std::floor(v.xAt(tick)));
            d.fillRect(x, t, x + 1, b);
        }
    }
    // Bar lines are drawn after the step lines and cover them, down to 4 pixels apart.
    if (bar * pixels >= 4) {
        d.setPenColor(kBarLine);
        for (float k = std::floor(v.windowStart / bar); k * bar < v.windowEnd(); ++k) {
            const int x = rect.left + int(std::floor(v.xAt(k * bar)));
            d.fillRect(x, t, x + 1, b);
        }
    }
    // Bipolar lanes (gender, brightness) swing around a centre line.
    const int lane = score.host ? score.host->automationLane() : -1;
    if (lane == 1 || lane == 2) {
        const CUIClip laneClip(d, {rect.left + CScoreView::kLaneLeft, rect.top + CScoreView::kLaneTop,
                                   rect.left + CScoreView::kLaneRight, rect.top + CScoreView::kLaneBottom});
        d.setPenColor(kBarLine);
        // The centre line lies halfway between the lane's top and bottom.
        const int y = rect.top + (CScoreView::kLaneTop + CScoreView::kLaneBottom) / 2;
        d.fillRect(rect.left + CScoreView::kLaneLeft, y, rect.left + CScoreView::kLaneRight, y + 1);
    }
}

// Draws the play line at drawnPosition in both the note area and the automation lane, and draws
// nothing when the position falls outside the note columns.
void CUIScore::drawPlayLine(CUnifiedDC& d) {
    const CScoreView& v = score.view;
    const float x = v.xAt(drawnPosition);
    // The test runs in control coordinates, before rect.left is added.
    if (x < CScoreView::kNoteLeft || x >= CScoreView::kNoteRight) return;
    const int px = rect.left + int(std::floor(x));
    d.setPenColor(kBlack);
    d.fillRect(px, rect.top + CScoreView::kNoteTop, px + 1, rect.top + CScoreView::kNoteBottom);
    d.fillRect(px, rect.top + CScoreView::kLaneTop, px + 1, rect.top + CScoreView::kLaneBottom);
}

// Each other part is drawn in its own colour from kPartColours at alpha 0.7; the selected part,
// score.part & 7, is skipped because drawNotes draws it.
void CUIScore::drawShadows(CUnifiedDC& d) {
    const CSequencer* seq = score.sequencer();
    if (!seq) return;
    const CScoreView& v = score.view;
    const CUIClip clip(d, {rect.left + CScoreView::kNoteLeft, rect.top + CScoreView::kNoteTop,
                           rect.left + CScoreView::kNoteRight, rect.top + CScoreView::kNoteBottom});
    for (int p = 0; p < CSequencer::kParts; ++p) {
        if (p == (score.part & 7)) continue;
        d.setPenColor(kPartColours[p]);
        // End events are skipped because only note events get a box.
        for (CSQEvent* e = firstFrom(seq->lists[p], v.windowStart); e && e->start < v.windowEnd(); e = e->next) {
            if (e->isEnd()) continue;
            const CUIRectangle n = noteRect(*e);
            d.fillRect(n.left, n.top, n.right, n.bottom, kShadowAlpha);
        }
    }
}

void CUIScore::drawNotes(CUnifiedDC& d) {
    CSQEventList* list = score.list();
    if (!list) return;
    const CScoreView& v = score.view;
    const CUIClip clip(d, {rect.left + CScoreView::kNoteLeft, rect.top + CScoreView::kNoteTop,
                           rect.left + CScoreView::kNoteRight, rect.top + CScoreView::kNoteBottom});
    const bool noteView = score.viewMode == CScoreState::kNoteView;
    // The frame is one pixel wider and taller than the fill, so neighbouring boxes share their
    // edge lines.
    for (CSQEvent* e = firstFrom(*list, v.windowStart); e && e->start < v.windowEnd(); e = e->next) {
        if (e->isEnd()) continue;
        const CUIRectangle n = noteRect(*e);
        d.setPenColor(e->selected && noteView ? kNoteSelected : kNoteFill);
        d.fillRect(n.left, n.top, n.right, n.bottom);
        d.setPenColor(kBlack);
        d.frameRect(n.left, n.top, n.right + 1, n.bottom + 1);
        if (!noteView || e->phonemeCount() == 0) continue;
        // Where the main vowel starts singing.
        const float onset = CScoreTyping::vowelOnset(score, *e);
        // The onset is a fraction of the note's length: with onset 0.25 and length 960 the line
        // falls 240 ticks after the start.
        const int x = rect.left + int(std::floor(v.xAt(e->start + e->length() * onset)));
        d.setPenColor(kRed);
        // The red mark stays at least one pixel inside the box's left edge, so an onset of zero
        // does not hide under the frame.
        d.fillRect(std::max(x, n.left + 1), n.top + 1, std::max(x, n.left + 1) + 1, n.bottom);
    }
    // In the pitch and vibrato views the curves go over the note boxes but under the labels.
    if (!noteView) curves.drawCurves(d, score, rect.left, rect.top);
    // Labels over every note box, so a long label is not hidden by the next
    // note; in the curve views too, so that a bend is drawn knowing the words.
    for (CSQEvent* e = firstFrom(*list, v.windowStart); e && e->start < v.windowEnd(); e = e->next)
        if (!e->isEnd()) drawLabels(d, *e);
}

// Draws a note's lyric label and, when showPhonemes is set, its phoneme label, each over a
// translucent ground; the note being typed shows the typing text instead of its stored text.
void CUIScore::drawLabels(CUnifiedDC& d, CSQEvent& note) {
    const CUIFontScope font(d, kLabelFont);
    const int h = d.font().glyphHeight();
    // The lyric above the note's start.
    const bool typingLyric = typing.typingMode() == CScoreTyping::kLyric && typing.note() == &note;
    const CUIRectangle lr = lyricLabelRect(note);
    d.setPenColor(typingLyric ? kLyricTyping : kLyricGround);
    d.fillRect(lr.left, lr.top, lr.right, lr.bottom, kLyricAlpha);
    const int ty = lr.top + (lr.bottom - lr.top - h) / 2;
    if (typingLyric) {
        // Marked text with at least one character is shown yellow on a black box; marked but empty
        // text falls to the caret branch, so the caret still shows.
        if (typing.marked() && typing.text()[0]) {
            d.setPenColor(kBlack);
            d.fillRect(lr.left + 3, lr.top + 1, lr.right - 3, lr.bottom - 1);
            d.setPenColor(kYellow);
            d.text(lr.left + 4, ty, typing.text(), CUnifiedDC::kTransparent);
        } else {
            d.setPenColor(kBlack);
            // A caret index of -1 is passed while the caret is hidden.
            d.textWithCaret(lr.left + 4, ty, typing.text(), CUnifiedDC::kTransparent, 0, 0,
                            typing.caretShown() ? typing.caret() : -1);
        }
    } else {
        // Two more than kLyricLen, leaving room for the '*' added to hand-edited notes and the
        // terminating zero; an empty lyric is shown as a space.
        char text[kLyricLen + 2];
        std::snprintf(text, sizeof text, "%s%s", note.lyric[0] ? note.lyric : " ", note.handEdited ? "*" : "");
        // An unknown word shows in red: it needs its phonemes typed by hand.
        d.setPenColor(CScoreTyping::known(score, note) ? kBlack : kRed);
        d.text(lr.left + 4, ty, text, CUnifiedDC::kTransparent);
    }
    if (!score.showPhonemes) return;
    // The phonemes below the note.
    const bool typingPhonemes = typing.typingMode() == CScoreTyping::kPhonemes && typing.note() == &note;
    char phonemes[CScoreTyping::kMaxText + 1];
    if (typingPhonemes)
        std::snprintf(phonemes, sizeof phonemes, "%s", typing.text());
    else
        CScoreTyping::phonemeText(score, note, phonemes, sizeof phonemes);
    // A note with no phoneme text gets no phoneme label, unless that note is being typed, so an
    // empty field still shows while it is edited.
    if (!phonemes[0] && !typingPhonemes) return;
    const CUIRectangle pr = phonemeLabelRect(note);
    d.setPenColor(kBlack);
    // While typing, the ground is dark at alpha 0.8 and the text white; otherwise it is light at
    // kPhonemeAlpha and the text black.
    d.fillRect(pr.left, pr.top, pr.right, pr.bottom, typingPhonemes ? 0.8f : kPhonemeAlpha);
    const int py = pr.top + (pr.bottom - pr.top - h) / 2;
    if (typingPhonemes && typing.marked() && phonemes[0]) {
        d.setPenColor(kYellow);
        d.text(pr.left + 4, py, phonemes, CUnifiedDC::kTransparent);
    } else {
        d.setPenColor(typingPhonemes ? kWhite : kBlack);
        d.textWithCaret(pr.left + 4, py, phonemes, CUnifiedDC::kTransparent, 0, 0,
                        typingPhonemes && typing.caretShown() ? typing.caret() : -1);
    }
}

void CUIScore::drawRuler(CUnifiedDC& d) {
    const CScoreView& v = score.view;
    const int l = rect.left + CScoreView::kNoteLeft, r = rect.left + CScoreView::kNoteRight;
    const int t = rect.top + CScoreView::kRulerTop, b = rect.top + CScoreView::kRulerBottom;
    const CUIClip clip(d, {l, t, r, b});
    const CSequencer* seq = score.sequencer();
    CGLBitmapCache skin;
    if (seq) {
        // The loop range drawn here is stored in drawnLoopStart and drawnLoopEnd.
        drawnLoopStart = seq->loopStart;
        drawnLoopEnd = seq->loopEnd;
        const int xs = rect.left + int(std::floor(v.xAt(float(seq->loopStart))));
        const int xe = rect.left + int(std::floor(v.xAt(float(seq->loopEnd))));
        d.setPenColor(kLoopRange);
        // The loop range is shaded at alpha 0.5 when looping is on and 0.2 when it is off.
        d.fillRect(xs, t, xe, b, seq->loopEnabled ? 0.5f : 0.2f);
    }
    // Bar numbers.
    const CUIFontScope font(d, kTextFont);
    const int num = seq ? std::max(1, seq->timeSigNumerator) : 4, den = seq ? std::max(1, seq->timeSigDenominator) : 4;
    const float bar = 61440.0f / float(den) * float(num);
    const float barPixels = bar * CScoreView::kNoteWidth / v.windowLength;
    // Labels every nth bar so numbers lie at least 24 pixels apart: 10 pixels per bar gives
    // ceil(2.4) = 3, which labels bars 1, 4, 7 and so on; the 0.01 floor keeps the division
    // finite.
    const int every = barPixels >= 24 ? 1 : int(std::ceil(24 / std::max(barPixels, 0.01f)));
    d.setPenColor(kDarkGroundText);
    for (float k = std::floor(v.windowStart / bar); k * bar < v.windowEnd(); ++k) {
        if (int(k) % every) continue;
        const int x = rect.left + int(std::floor(v.xAt(k * bar)));
        d.fillRect(x, b - 5, x + 1, b);
        char number[12];
        std::snprintf(number, sizeof number, "%d", int(k) + 1);
        d.text(x + 3, t + 1, number, CUnifiedDC::kTransparent);
    }
    if (seq) {
        const CGLBitmap& markers = skin.bitmap(skin::kLoopMarkers);
        // The marker picture holds two halves, the start marker on the left and the end marker on
        // the right, each mw wide; the height is cut to the ruler's height.
        const int mw = markers.width() / 2, mh = std::min(markers.height(), b - t);
        const int xs = rect.left + int(std::floor(v.xAt(float(seq->loopStart))));
        const int xe = rect.left + int(std::floor(v.xAt(float(seq->loopEnd))));
        // The start marker's right edge and the end marker's left edge on the loop's ends.
        d.blit(CUnifiedDC::kCopy, xs - mw + 1, b - mh, xs + 1, b, markers, 0, 0);
        d.blit(CUnifiedDC::kCopy, xe, b - mh, xe + mw, b, markers, mw, 0);
    }
    const float px = v.xAt(drawnPosition);
    // The song-position mark is still drawn while up to kPlayMarkHalf beyond either edge of the
    // note area, so a mark half outside stays visible; it is centred on the position.
    if (px >= CScoreView::kNoteLeft - kPlayMarkHalf && px < CScoreView::kNoteRight + kPlayMarkHalf) {
        const CGLBitmap& mark = skin.bitmap(skin::kSongPosition);
        const int x = rect.left + int(std::floor(px)) - mark.width() / 2;
        const int h = std::min(mark.height(), b - t);
        d.blit(CUnifiedDC::kCopy, x, b - h, x + mark.width(), b, mark, 0, 0);
    }
}

void CUIScore::drawToolbar(CUnifiedDC& d) {
    CGLBitmapCache skin;
    const int w = CScoreView::kToolWidth, h = CScoreView::kToolHeight, top = rect.top + CScoreView::kToolTop;
    // Picks the on or off strip and copies picture number picture from it; a strip narrower than
    // kToolPictures pictures draws nothing.
    auto button = [&](int left, int picture, bool on) {
        const CGLBitmap& b = skin.toolbar(on);
        if (b.width() < kToolPictures * w) return;
        const int x = rect.left + left;
        d.blit(CUnifiedDC::kCopy, x, top, x + w, top + std::min(h, b.height()), b, picture * w, 0);
    };
    // Six tool buttons, pictures 0 to 5; only the current tool is drawn on.
    for (int k = 0; k < 6; ++k) button(CScoreView::kToolLeft + k * w, k, k == score.tool);
    button(CScoreView::kToggleLeft, 6, score.snap);
    button(CScoreView::kToggleLeft + w, 7, score.follow);
    // Three view buttons, pictures 8 to 10, each on when its index equals viewMode.
    for (int k = 0; k < 3; ++k) button(CScoreView::kViewLeft + k * w, 8 + k, k == score.viewMode);
}

void CUIScore::drawInfo(CUnifiedDC& d) {
    // A negative pointer x means there is no pointer to describe, so nothing is drawn.
    if (pointer.x < 0) return;
    const CScoreView& v = score.view;
    const CUIFontScope font(d, kTextFont);
    // The text is clipped to the strip left of the toolbar and above the note area.
    const CUIClip clip(d, {rect.left, rect.top, rect.left + CScoreView::kToolLeft - 1, rect.top + CScoreView::kNoteTop - 1});
    char name[8], position[24];
    // The row under the pointer is clamped into the row range before it is named, and the tick is
    // clamped at zero, so a pointer outside the grid still gives valid text.
    noteName(std::clamp(v.rowAt(pointer.y), 0, CScoreView::kRows - 1), name, sizeof name);
    const CSequencer* seq = score.sequencer();
    positionText(std::max(0.0f, v.tickAt(pointer.x)), seq ? seq->timeSigNumerator : 4,
                 seq ? seq->timeSigDenominator : 4, position, sizeof position);
    d.setPenColor(kDarkGroundText);
    d.text(rect.left + CScoreView::kInfoX, rect.top + CScoreView::kInfoY1, name, CUnifiedDC::kTransparent);
    // The position text may be at most as wide as the space from kInfoX to two pixels short of the
    // toolbar.
    d.text(rect.left + CScoreView::kInfoX, rect.top + CScoreView::kInfoY2, position, CUnifiedDC::kTransparent, 0,
           CScoreView::kToolLeft - CScoreView::kInfoX - 2);
}
