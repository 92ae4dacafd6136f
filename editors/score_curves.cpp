#include "editors/score_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editors/score_state.h"
#include "editors/score_typing.h"
#include "gui/unified_dc.h"
#include "platform/ui_window.h"
#include "score/phoneme_timing.h"
#include "score/sq_event_list.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

namespace {

constexpr int kLaneWidth = CScoreView::kLaneRight - CScoreView::kLaneLeft;   // 650
constexpr int kLaneHeight = CScoreView::kLaneBottom - CScoreView::kLaneTop;  // 62
// Shortest share of a note a phoneme keeps while its boundaries are dragged.
constexpr float kMinPhonemeShare = 0.005f;
constexpr int kMinPhonemeUnits = 41;  // ceil(0.005 x 8192)
// Pitch-curve scaling ignores smaller depth changes (semitones).
constexpr float kMinDepthChange = 0.0001f;

// Colours (0x00BBGGRR) that read on the editor's mid-grey paper.
constexpr uint32_t kCurveRed = 0x0000DC;
constexpr uint32_t kValueBlue = 0x8C4A28;
constexpr uint32_t kLaneInk = 0x202020;
constexpr uint32_t kFaint = 0x707070;
constexpr uint32_t kSpan = 0xFFFFFF;
constexpr uint32_t kLevelGreen = 0x2C7A32;

// The automation views (the "Automation" selection's values).
enum LaneView {
    kViewVelocity = 0, kViewGender = 1, kViewBrightness = 2, kViewPhonemes = 9,
    kViewDetailFirst = 11, kViewDetailLast = 14, kViewVibrato = 17, kViewLaneFirst = 20, kViewLaneLast = 23,
};

bool isNoteValueView(int v) { return v == kViewVelocity || v == kViewGender || v == kViewBrightness; }
bool isBipolarView(int v) { return v == kViewGender || v == kViewBrightness; }
bool isDetailView(int v) { return v >= kViewDetailFirst && v <= kViewDetailLast; }
// The vibrato lane has no place in the automation menu but draws like the
// lanes across notes when asked for.
bool isAcrossView(int v) { return (v >= kViewLaneFirst && v <= kViewLaneLast) || v == kViewVibrato; }

// The note lane a lane view edits.
int laneOfView(int v) {
    switch (v) {
    case 12: case 21: return kNoteLaneTension;
    case 13: case 22: return kNoteLaneBreath;
    case 14: case 23: return kNoteLaneOpen;
    case kViewVibrato: return kNoteLaneVibrato;
    default: return kNoteLaneVolume;
    }
}

// The value at the top of a lane view's scale: volume reaches 2 (its
// default 1 lies in the middle), the other lanes 1.
float laneTopValue(int v) { return (v == 11 || v == 20) ? 2.0f : 1.0f; }

// What a lane holds when nothing was drawn (a new note's value).
float laneDefault(int lane) {
    static constexpr float kDefaults[kNoteLanes] = {1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    return kDefaults[std::clamp(lane, 0, kNoteLanes - 1)];
}

// The pitch a pointer at y (control-relative) means for curves: the middle
// of a row is that row's pitch, so a stroke through a note's middle keeps
// its pitch and the drawn curve lies under the pointer.
float pointerPitch(const CScoreView& v, int y) { return v.rowValue(y) - 0.5f; }

// Start events of the notes whose span meets [a, b], in order.
template <class F>
void forNotesIn(const CSQEventList& list, float a, float b, F&& f) {
    if (b < a) std::swap(a, b);
    CSQEvent* e = list.findNote(a);
    if (!e) e = list.findStart(a);
    for (; e && e->start <= b; e = e->next) {
        if (e->isEnd() || !e->isValid() || !e->next) continue;
        f(*e);
    }
}

// Phoneme boundaries of a note in 1/8192 units: b[0] = 0 .. b[n] = 8192,
// rounded from the fractions so that they add up exactly.
int boundaryUnits(const CSQEvent& note, int* b) {
    const int n = note.phonemeCount();
    b[0] = 0;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        float f = std::isfinite(note.fractions[i]) ? std::max(note.fractions[i], 0.0f) : 0.0f;
        sum += f;
        b[i + 1] = int(std::lround(std::min(sum, 1.0) * kFractionUnits));
    }
    if (n > 0) b[n] = kFractionUnits;
    return n;
}

void writeFractions(CSQEvent& note, const int* b, int n) {
    for (int i = 0; i < n; ++i) note.fractions[i] = float(b[i + 1] - b[i]) / float(kFractionUnits);
}

// The phoneme whose share of the note holds position f (0..1).
int phonemeAt(const CSQEvent& note, float f) {
    int b[kNotePhonemes + 1];
    const int n = boundaryUnits(note, b);
    if (n == 0) return -1;
    const float units = f * float(kFractionUnits);
    for (int i = 0; i < n - 1; ++i)
        if (units < float(b[i + 1])) return i;
    return n - 1;
}

}  // namespace

// ---- note area: pitch and vibrato views ----

bool CScoreCurves::curvePress(CScoreState& s, int flags, int x, int y, int left, int top) {
    curveMode = kCurveIdle;
    CSQEventList* list = s.list();
    if (!list || (s.viewMode != CScoreState::kPitchView && s.viewMode != CScoreState::kVibratoView)) return false;
    if (s.tool != CScoreState::kPen && s.tool != CScoreState::kEraser) return false;
    const int cx = x - left, cy = y - top;
    if (!CScoreView::inNotes(cx, cy)) return false;
    const float t = s.view.tickAt(cx);
    const float value = pointerPitch(s.view, cy);

    if (s.viewMode == CScoreState::kPitchView && s.tool == CScoreState::kPen && (flags & ui::kShift)) {
        CSQEvent* note = list->findNote(t);
        if (!note) return false;
        curveMode = kCurveScale;
        pressNoteStart = note->start;
        pressY = float(cy);
        depthAtPress = note->largestPitchPoint();
        lastValue = depthAtPress;
        inverted = false;
        return true;
    }
    curveMode = kCurveDraw;
    lastTick = t;
    lastValue = value;
    // The eraser flattens right where it is pressed.
    if (s.tool == CScoreState::kEraser) strokeCurve(s, t, value);
    return true;
}

void CScoreCurves::curveDrag(CScoreState& s, int, int x, int y, int left, int top) {
    CSQEventList* list = s.list();
    if (!list || curveMode == kCurveIdle) return;
    const int cx = x - left, cy = y - top;
    if (curveMode == kCurveScale) {
        CSQEvent* note = list->findAt(pressNoteStart);
        if (!note || note->isEnd() || !note->next || note->largestPitchPoint() == 0) return;
        // Up is deeper: the pointer's movement in row values.
        const float depth = depthAtPress + (pressY - float(cy)) / float(s.view.rowHeight);
        if (std::fabs(depth - lastValue) < kMinDepthChange) return;
        {
            CSQEventList::EditScope scope(*list);
            if ((depth < 0) != inverted) {
                note->invertPitchCurve();
                inverted = !inverted;
            }
            note->scalePitchCurve(depth);
        }
        lastValue = depth;
        s.edited();
        return;
    }
    strokeCurve(s, s.view.tickAt(cx), pointerPitch(s.view, cy));
}

void CScoreCurves::curveRelease(CScoreState&) { curveMode = kCurveIdle; }

// One segment of a pen or eraser stroke, from the last pointer point to
// (t, value), on every note it passes: a note the pointer leaves gets the
// segment up to its end, the note it enters from its start.
void CScoreCurves::strokeCurve(CScoreState& s, float t, float value) {
    CSQEventList* list = s.list();
    const float t0 = lastTick, v0 = lastValue;
    lastTick = t;
    lastValue = value;
    if (!list) return;
    const bool erase = s.tool == CScoreState::kEraser;
    const bool vibrato = s.viewMode == CScoreState::kVibratoView;
    bool any = false;
    {
        CSQEventList::EditScope scope(*list);
        forNotesIn(*list, t0, t, [&](CSQEvent& note) {
            const float p = float(note.pitch);
            if (vibrato) {
                const float a = erase ? 0.0f : std::max(0.0f, v0 - p);
                const float b = erase ? 0.0f : std::max(0.0f, value - p);
                note.drawLaneLine(kNoteLaneVibrato, t0, a, t, b);
            } else if (erase) {
                note.drawPitchLine(t0, p, t, p);
            } else {
                note.drawPitchLine(t0, v0, t, value);
            }
            any = true;
        });
    }
    if (any) s.edited();
}

// ---- automation area ----

bool CScoreCurves::lanePress(CScoreState& s, int flags, int x, int y, int left, int top) {
    laneMode = kLaneIdle;
    CSQEventList* list = s.list();
    if (!list || !s.host) return false;
    const int cx = x - left, cy = y - top;
    if (!CScoreView::inLane(cx, cy)) return false;
    const int view = s.host->automationLane();
    const float t = s.view.tickAt(cx);
    const float ly = float(cy - CScoreView::kLaneTop);
    laneView = view;
    lastTick = t;
    lastValue = ly;

    if (isNoteValueView(view)) {
        laneMode = kLaneValue;
        setNoteValues(s, t, ly, t, ly);
        return true;
    }
    if (isDetailView(view) || isAcrossView(view)) {
        laneMode = isDetailView(view) ? kLaneDetail : kLaneAcross;
        if (laneMode == kLaneDetail) {
            CSQEvent* note = list->nextSelected(nullptr);
            if (!note || !note->next) {
                laneMode = kLaneIdle;
                return false;
            }
            pressNoteStart = note->start;
        }
        return true;
    }
    if (view != kViewPhonemes) return false;

    CSQEvent* note = list->nextSelected(nullptr);
    if (!note || !note->next || !(note->length() > 0)) return false;
    {
        CSQEventList::EditScope scope(*list);
        CScoreTyping::ensureTiming(s, *note);
    }
    if (!note->timingValid) return false;
    const int n = note->phonemeCount();
    const float f = (t - note->start) / note->length();
    pressNoteStart = note->start;
    if (flags & ui::kControl) {
        const int i = phonemeAt(*note, std::clamp(f, 0.0f, 1.0f));
        if (i < 0 || !acceptsLevel(s, note->phonemes[i])) return false;
        phoneme = i;
        laneMode = kLaneLevel;
        return true;
    }
    if (n < 2) return false;
    int b[kNotePhonemes + 1];
    boundaryUnits(*note, b);
    int best = 1;
    for (int k = 2; k < n; ++k)
        if (std::fabs(float(b[k]) - f * kFractionUnits) < std::fabs(float(b[best]) - f * kFractionUnits)) best = k;
    boundary = best;
    laneMode = kLaneBoundary;
    return true;
}

void CScoreCurves::laneDrag(CScoreState& s, int, int x, int y, int left, int top) {
    CSQEventList* list = s.list();
    if (!list || laneMode == kLaneIdle) return;
    const int cx = x - left, cy = y - top;
    const float t = s.view.tickAt(cx);
    const float ly = float(cy - CScoreView::kLaneTop);
    const float t0 = lastTick, y0 = lastValue;
    lastTick = t;
    lastValue = ly;
    const bool erase = s.tool == CScoreState::kEraser;

    switch (laneMode) {
    case kLaneValue:
        setNoteValues(s, t0, y0, t, ly);
        return;
    case kLaneDetail:
    case kLaneAcross: {
        const int lane = laneOfView(laneView);
        const float topValue = laneTopValue(laneView);
        auto valueAt = [&](float yy) {
            return erase ? laneDefault(lane) : std::clamp(topValue * (1 - yy / kLaneHeight), 0.0f, topValue);
        };
        const float a = valueAt(y0), b = valueAt(ly);
        bool any = false;
        {
            CSQEventList::EditScope scope(*list);
            if (laneMode == kLaneDetail) {
                CSQEvent* note = list->findAt(pressNoteStart);
                if (note && !note->isEnd() && note->next) {
                    note->drawLaneLine(lane, t0, a, t, b);
                    any = true;
                }
            } else {
                forNotesIn(*list, t0, t, [&](CSQEvent& note) {
                    note.drawLaneLine(lane, t0, a, t, b);
                    any = true;
                });
            }
        }
        if (any) s.edited();
        return;
    }
    case kLaneLevel: {
        CSQEvent* note = list->findAt(pressNoteStart);
        if (!note || note->isEnd() || phoneme >= note->phonemeCount()) return;
        {
            CSQEventList::EditScope scope(*list);
            note->setPhonemeLevel(phoneme, std::clamp(1 - ly / kLaneHeight, 0.0f, 1.0f));
        }
        s.edited();
        return;
    }
    case kLaneBoundary: {
        CSQEvent* note = list->findAt(pressNoteStart);
        if (!note || note->isEnd() || !note->next || !note->timingValid || !(note->length() > 0)) return;
        int b[kNotePhonemes + 1];
        const int n = boundaryUnits(*note, b);
        if (boundary < 1 || boundary >= n) return;
        const int lo = b[boundary - 1] + kMinPhonemeUnits, hi = b[boundary + 1] - kMinPhonemeUnits;
        if (lo > hi) return;  // no room between the neighbours
        const float f = (t - note->start) / note->length();
        const int want = int(std::lround(std::clamp(f, 0.0f, 1.0f) * kFractionUnits));
        b[boundary] = std::clamp(want, lo, hi);
        {
            CSQEventList::EditScope scope(*list);
            writeFractions(*note, b, n);
        }
        s.edited();
        return;
    }
    case kLaneIdle:
        return;
    }
}

void CScoreCurves::laneRelease(CScoreState&) {
    laneMode = kLaneIdle;
    boundary = phoneme = -1;
}

int CScoreCurves::laneCursor(const CScoreState& s, int flags, int x, int y, int left, int top) const {
    if (laneMode == kLaneLevel) return kCursorSizeNS;
    if (laneMode == kLaneBoundary) return kCursorSizeWE;
    if (!s.host || !CScoreView::inLane(x - left, y - top)) return kCursorArrow;
    if (s.host->automationLane() != kViewPhonemes) return kCursorArrow;
    return (flags & ui::kControl) ? kCursorSizeNS : kCursorSizeWE;
}

// Note values along a drag from (t0, y0) to (t1, y1) (y from the area's
// top): the note under the pointer and any the pointer skipped, each with
// the value at its place on the drag.
void CScoreCurves::setNoteValues(CScoreState& s, float t0, float y0, float t1, float y1) {
    CSQEventList* list = s.list();
    if (!list) return;
    const int view = laneView;
    const bool erase = s.tool == CScoreState::kEraser;
    auto valueAt = [&](float yy) {
        if (erase) return isBipolarView(view) ? 0.0f : 0.8f;
        if (isBipolarView(view)) return std::clamp(1 - yy / (kLaneHeight / 2.0f), -1.0f, 1.0f);
        return std::clamp(1 - yy / kLaneHeight, 0.0f, 1.0f);
    };
    bool any = false;
    {
        CSQEventList::EditScope scope(*list);
        forNotesIn(*list, t0, t1, [&](CSQEvent& note) {
            // The drag's height where it meets the note.
            float yy = y1;
            if (t1 != t0) {
                const float at = std::clamp(note.start, std::min(t0, t1), std::max(t0, t1));
                yy = y0 + (y1 - y0) * (at - t0) / (t1 - t0);
            }
            if (note.start <= t1 && t1 <= note.end()) yy = y1;
            note.values[view] = valueAt(yy);
            any = true;
        });
    }
    if (any) s.edited();
}

// Level editing takes the phonemes that sound in the part's model (a level
// on a silent one would change nothing); without a model, every phoneme.
bool CScoreCurves::acceptsLevel(const CScoreState& s, int phonemeId) {
    const CPhoneme* model = s.host ? s.host->phonemeModel(s.part) : nullptr;
    if (phonemeId >= kNoPhonemeId) return false;
    return !model || model->hasData(phonemeId / 2);
}

// ---- pictures ----

namespace {

// The notes of the list that meet the window, in order.
template <class F>
void forNotesInWindow(const CSQEventList& list, const CScoreView& v, F&& f) {
    forNotesIn(list, v.windowStart, v.windowEnd(), f);
}

// A pixel position held where it can be converted and drawn (stored curves
// may hold anything).
float safePixel(float p) { return std::isfinite(p) ? std::clamp(p, -1e5f, 1e5f) : 0.0f; }

// Pixel columns of a note's span within [x0, x1] (client coordinates).
bool noteColumns(const CScoreView& v, const CSQEvent& note, int left, int x0, int x1, int& a, int& b) {
    a = std::max(x0, int(std::floor(safePixel(float(left) + v.xAt(note.start)))));
    b = std::min(x1, int(std::ceil(safePixel(float(left) + v.xAt(note.end())))));
    return a <= b;
}

// One step of a polyline along the columns.
void plot(CUnifiedDC& dc, int column, int first, float y) {
    if (column == first) dc.moveTo(float(column), safePixel(y));
    else dc.lineTo(float(column), safePixel(y));
}

// The tick at a client column (float, for drawing).
float tickAtColumn(const CScoreView& v, float column) {
    return v.windowStart + (column - CScoreView::kNoteLeft) * v.windowLength / CScoreView::kNoteWidth;
}

// Intersects the context's clip with a rectangle (inclusive) and returns the old clip.
DCRect narrowClip(CUnifiedDC& dc, int l, int t, int r, int b) {
    const DCRect old = dc.clip();
    dc.setClip(std::max(l, old.left), std::max(t, old.top), std::min(r, old.right), std::min(b, old.bottom));
    return old;
}

}  // namespace

void CScoreCurves::drawCurves(CUnifiedDC& dc, CScoreState& s, int left, int top) {
    CSQEventList* list = s.list();
    if (!list || (s.viewMode != CScoreState::kPitchView && s.viewMode != CScoreState::kVibratoView)) return;
    const CScoreView& v = s.view;
    const int x0 = left + CScoreView::kNoteLeft, x1 = left + CScoreView::kNoteRight - 1;
    const DCRect old = narrowClip(dc, x0, top + CScoreView::kNoteTop, x1, top + CScoreView::kNoteBottom - 1);
    const uint32_t pen = dc.setPenColor(kCurveRed);
    const float half = float(v.rowHeight) / 2;
    const bool vibrato = s.viewMode == CScoreState::kVibratoView;

    forNotesInWindow(*list, v, [&](const CSQEvent& note) {
        int a, b;
        if (!noteColumns(v, note, left, x0, x1, a, b)) return;
        // The middle of the note's row is its own pitch.
        const float centre = float(top) + v.rowBottom(float(note.pitch)) - half;
        auto tickAt = [&](int column) {
            return std::clamp(tickAtColumn(v, float(column - left)), note.start, note.end());
        };
        if (vibrato) {
            // The amount as an envelope around the row, in semitones.
            auto depth = [&](int c) {
                return safePixel(note.laneAtTick(kNoteLaneVibrato, tickAt(c), kRoundNearest) * float(v.rowHeight));
            };
            for (int c = a; c <= b; ++c) {
                const float d = depth(c);
                if (d > 0.5f) dc.fillRect(c, int(std::lround(centre - d)), c + 1, int(std::lround(centre + d)) + 1, 0.25f);
            }
            for (float sign : {-1.0f, 1.0f})
                for (int c = a; c <= b; ++c) plot(dc, c, a, centre + sign * depth(c));
            return;
        }
        // The curve itself, without the glide from the previous note.
        for (int c = a; c <= b; ++c)
            plot(dc, c, a, centre - note.pitchAtTick(tickAt(c), 0, kRoundNearest) * float(v.rowHeight));
    });
    dc.setPenColor(pen);
    dc.setClip(old.left, old.top, old.right, old.bottom);
}

void CScoreCurves::drawLane(CUnifiedDC& dc, CScoreState& s, int left, int top) {
    CSQEventList* list = s.list();
    if (!list || !s.host) return;
    const CScoreView& v = s.view;
    const int view = s.host->automationLane();
    const int x0 = left + CScoreView::kLaneLeft, x1 = x0 + kLaneWidth - 1;
    const int y0 = top + CScoreView::kLaneTop, y1 = y0 + kLaneHeight - 1;
    const DCRect old = narrowClip(dc, x0, y0, x1, y1);
    const uint32_t pen = dc.setPenColor(kFaint);
    const float h = float(kLaneHeight);
    auto yOf = [&](float fromTop) { return float(y0) + std::clamp(safePixel(fromTop), 0.0f, h - 1); };

    if (isBipolarView(view)) {
        dc.setPenColor(kFaint);
        dc.fillRect(x0, y0 + kLaneHeight / 2, x1 + 1, y0 + kLaneHeight / 2 + 1);
    }
    const int font = dc.font().selected();
    dc.font().select(0);

    forNotesInWindow(*list, v, [&](const CSQEvent& note) {
        int a, b;
        if (!noteColumns(v, note, left, x0, x1, a, b)) return;
        if (b > a) b -= 1;  // a gap of one pixel between touching notes
        auto tickAt = [&](int column) {
            return std::clamp(tickAtColumn(v, float(column - left)), note.start, note.end());
        };
        // The note's span, faintly, so that its place shows whatever it holds.
        dc.setPenColor(kSpan);
        dc.fillRect(a, y0, b + 1, y1 + 1, 0.25f);
        if (isNoteValueView(view)) {
            const float value = note.values[view];
            dc.setPenColor(kValueBlue);
            if (isBipolarView(view)) {
                const int mid = y0 + kLaneHeight / 2;
                const int level = int(std::lround(yOf(h / 2 * (1 - std::clamp(value, -1.0f, 1.0f)))));
                dc.fillRect(a, std::min(mid, level), b + 1, std::max(mid, level) + 1, 0.35f);
                dc.fillRect(a, level, b + 1, level + 1);
            } else {
                const int level = int(std::lround(yOf(h * (1 - std::clamp(value, 0.0f, 1.0f)))));
                dc.fillRect(a, level, b + 1, y1 + 1, 0.35f);
                dc.fillRect(a, level, b + 1, level + 1);
            }
            return;
        }
        if (view == kViewPhonemes) {
            // The phoneme boundaries, levels and names.
            const int n = note.phonemeCount();
            if (!note.timingValid || n == 0) return;
            int units[kNotePhonemes + 1];
            boundaryUnits(note, units);
            const float span = v.xAt(note.end()) - v.xAt(note.start);
            const float xs = float(left) + v.xAt(note.start);
            const CPhoneme* model = s.host->phonemeModel(s.part);
            const int language = model ? model->language : s.host->voiceLanguage(s.part);
            for (int i = 0; i < n; ++i) {
                const float pa = safePixel(xs + span * float(units[i]) / kFractionUnits);
                const float pb = safePixel(xs + span * float(units[i + 1]) / kFractionUnits);
                if (i > 0) {
                    dc.setPenColor(kLaneInk);
                    dc.fillRect(int(std::lround(pa)), y0, int(std::lround(pa)) + 1, y1 + 1);
                }
                // The level as the editor value it was set from: 10^(2x - 1).
                const float level = note.levels[i] > 0 ? note.levels[i] : 0.1f;
                const float x = std::clamp((std::log10(level) + 1) / 2, 0.0f, 1.0f);
                const int ly = int(std::lround(yOf(h * (1 - x))));
                dc.setPenColor(kLevelGreen);
                dc.fillRect(int(std::lround(pa)) + 2, ly, int(std::lround(pb)) - 1, ly + 1);
                const char* name = phonemeToken(language, note.phonemes[i] / 2);
                if (!name) continue;
                const float width = float(dc.measure(name)) / 4;
                if (width + 4 > pb - pa) continue;
                dc.setPenColor(kLaneInk);
                dc.text(int(std::lround((pa + pb - width) / 2)), y0 + 2, name, CUnifiedDC::kTransparent);
            }
            return;
        }
        if (!isDetailView(view) && !isAcrossView(view)) return;
        const int lane = laneOfView(view);
        const float topValue = laneTopValue(view);
        auto yAt = [&](float value) { return yOf(h * (1 - value / topValue)); };
        // Where nothing was drawn: the lane's default.
        dc.setPenColor(kFaint);
        dc.fillRect(a, int(std::lround(yAt(laneDefault(lane)))), b + 1, int(std::lround(yAt(laneDefault(lane)))) + 1,
                    0.6f);
        const bool dim = isDetailView(view) && !note.selected;
        dc.setPenColor(dim ? kFaint : kValueBlue);
        for (int c = a; c <= b; ++c) plot(dc, c, a, yAt(note.laneAtTick(lane, tickAt(c), kRoundNearest)));
    });
    dc.font().select(font);
    dc.setPenColor(pen);
    dc.setClip(old.left, old.top, old.right, old.bottom);
}
