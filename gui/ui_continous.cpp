/*
 * Maps a binding (space, index) to its value descriptor and edits the bound normalised value as a
 * whole number of steps. sync and takeSteps take the step count from the descriptor's maximum.
 * mouseDown records the press and a starting position; each drag then moves that position by the
 * pixel delta through moveTo, which snaps it to a step and sends step / steps. key reads the
 * stored value back as a step, moves it, and sends it. Every read and write goes through `values`
 * at index + indexOffset and does nothing, or reads 0, when there is no editor.
 */
#include "gui/ui_continous.h"

#include <algorithm>
#include <cstdio>

#include "gui/ui_values.h"
#include "params/descriptors.h"

namespace {

// Value families that carry no descriptor table of their own: the phoneme
// editor's key and fine tuning, the tempo and the shuffle.
enum { kSpaceVoice = 0, kSpaceMixer = 1, kSpaceMaster = 2, kSpaceDetail = 3, kSpaceSystem = 9, kSpaceTempo = 13,
       kSpaceShuffle = 38 };
// Voice and mixer indexes carry the part above this stride, so describe takes index % 1024: index
// 2053 looks up entry 5.
constexpr int kPartStride = 1024;

// Stores the default normalised, so Key's raw 60 of 120 becomes 0.5. A dragStep below 1 is a share
// of the range and 1 or more is a count of steps (see pageSteps).
ParamDescriptor described(const char* name, float maximum, float rawDefault, float dragStep) {
    ParamDescriptor d;
    d.maximum = d.listMaximum = maximum;
    d.defaultValue = rawDefault / maximum;
    d.dragStep = dragStep;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    return d;
}

}  // namespace

const ParamDescriptor& CUIContinous::describe(int space, int index) {
    static const ParamDescriptor undefined;
    static const ParamDescriptor key = described("Key", 120, 60, 0.1f), fine = described("Fine", 100, 50, 0.1f),
                                 tempo = described("bpm", 260, 80, 10), shuffle = described("Shf.", 99, 0, 10);
    // Checked before the modulo, which would give a negative entry for a negative index.
    if (index < 0) return undefined;
    // Part-scoped families carry the part above the entry.
    const int entry = index % kPartStride;
    switch (space) {
    case kSpaceVoice: return entry < kVoiceEntries ? voiceDescriptors()[entry] : undefined;
    case kSpaceMixer: return entry < kMixerEntries ? mixerDescriptors()[entry] : undefined;
    // Master and system values are not part-scoped, so the full index is compared: 1030 is not
    // folded to entry 6.
    case kSpaceMaster: return index < kMasterEntries ? masterDescriptors()[index] : undefined;
    case kSpaceSystem: return index < kSystemEntries ? systemDescriptors()[index] : undefined;
    case kSpaceDetail: return index == 1 ? key : index == 2 ? fine : undefined;
    // Tempo and shuffle answer the same descriptor whatever the index.
    case kSpaceTempo: return tempo;
    case kSpaceShuffle: return shuffle;
    default: return undefined;
    }
}

CUIContinous::CUIContinous(int space_, int index_, int extra_) : CUIObject(2, space_, index_, extra_) {}

void CUIContinous::takeSteps() {
    // At least 1, so dividing by steps never divides by zero. A maximum of 120 gives 120 steps and
    // a scale of 127 / 120, about 1.058 position units per step.
    steps = std::max(1, int(properties().maximum));
    scale = kRange / float(steps);
}

void CUIContinous::sync() {
    takeSteps();
    // Truncated: Key's 0.5 x 120 gives step 60.
    value = int(properties().defaultValue * float(steps));
}

int CUIContinous::pageSteps() const {
    // Fractions page by a share of the range; the tempo and shuffle give
    // their page as a count of steps (10 beats per minute, 10 percent).
    const float fraction = properties().dragStep;
    // A fraction of 0.1 over 120 steps pages by 12; the tempo's 10 pages by 10; a share that
    // truncates to 0 is raised to 1.
    const int page = fraction < 1 ? int(float(steps) * fraction) : int(fraction);
    return std::max(1, page);
}

float CUIContinous::current() const { return values ? values->value(space, index + indexOffset) : 0.0f; }

float CUIContinous::currentInRange() const {
    const float v = current();
    // NaN fails every comparison and lands on 0.
    return v >= 0 && v <= 1 ? v : v > 1 ? 1.0f : 0.0f;
}

int CUIContinous::readStep(float bias, bool holdInRange) const {
    const float v = current() * float(steps) + bias;
    // Compared before converting: a huge value or no number has no int.
    // Truncation takes a hair below 0 to step 0.
    if (v > -1 && v < float(steps) + 1) return int(v);
    if (!holdInRange) return -1;
    // With 120 steps, a stored 1.2 gives 144.5 and is held to 120. A stored -0.3, or NaN, is held
    // to 0.
    return v >= float(steps) + 1 ? steps : 0;
}

void CUIContinous::send(float normalised) {
    if (values) values->setValue(space, index + indexOffset, normalised);
}

void CUIContinous::moveTo(float p) {
    start = std::clamp(p, 0.0f, kRange);
    // A position of 63.5 over a scale of 1.058 gives step 60; position 127 gives 120. The clamp
    // keeps rounding from passing steps.
    value = std::clamp(int(start / scale), 0, steps);
    send(float(value) / float(steps));
}

void CUIContinous::mouseDown(int, int, int y) {
    if (!visible()) return;
    pressY = float(y);
    // The drag starts from the stored value, not from where the press landed, so a press alone
    // changes nothing.
    start = currentInRange() * kRange;
    animation = kAnimationTicks;
    invalidate();
}

void CUIContinous::drag(int flags, int, int y) {
    // The result is positive when the mouse moves up. pressY advances on every event, so each call
    // adds only the movement since the last one.
    const float d = pressY - float(y);
    pressY = float(y);
    moveTo(start + ((flags & kShiftFlag) ? d * kFineDrag : d));
    invalidate();
}

bool CUIContinous::key(int keyCode, int, int) {
    // Rounds the stored value to the nearest step, so keys work from what is actually stored.
    value = readStep(0.5f, true);
    int next;
    switch (keyCode) {
    case kPageUp: next = value + pageSteps(); break;
    case kPageDown: next = value - pageSteps(); break;
    case kEnd: next = steps; break;
    case kHome: next = 0; break;
    case kUp: next = value + 1; break;
    case kDown: next = value - 1; break;
    case kDelete: next = int(properties().defaultValue * float(steps)); break;
    default: return false;
    }
    // A move past either end leaves the step where it is instead of clamping: Page Up at 115 of
    // 120 with a page of 12 stays at 115. The step is still sent.
    if (next >= 0 && next <= steps) value = next;
    send(float(value) / float(steps));
    invalidate();
    return true;
}
