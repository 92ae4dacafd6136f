// The value-editing controls' base: a value of `steps` integer steps
// (normalised value = step / steps) edited by vertical drags, the keyboard
// and, for knobs, shown with a click animation.
#pragma once

#include "gui/ui_object.h"

struct ParamDescriptor;

class CUIContinous : public CUIObject {
public:
    // Key codes the keyboard edits with.
    enum Keys { kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24, kUp = 0x26, kDown = 0x28, kDelete = 0x2E };
    static constexpr int kShiftFlag = 4;
    static constexpr int kControlFlag = 8;
    // A drag moves the position (0..127) one unit per pixel, or this much
    // with Shift held.
    static constexpr float kFineDrag = 0.06125f;
    static constexpr float kRange = 127;
    static constexpr int kAnimationTicks = 8;

    CUIContinous(int space, int index, int extra);

    bool isBoundTo(int s, int i) const override { return s == space && i == index + indexOffset; }
    void sync() override;
    void mouseDown(int flags, int x, int y) override;
    void drag(int flags, int x, int y) override;
    bool key(int keyCode, int character, int flags) override;

    // The properties of the value a binding names: step count (the raw
    // maximum), normalised default, page fraction, bipolar flag and name.
    // Bindings without a description answer one step, default 0.
    static const ParamDescriptor& describe(int space, int index);
    int stepCount() const { return steps; }
    // The page a Page Up or Down moves, in steps (at least 1).
    int pageSteps() const;
    // The drag position, 0..127.
    float position() const { return start; }
    int animationCounter() const { return animation; }

    // Added to the binding index for every value access.
    int indexOffset = 0;

protected:
    const ParamDescriptor& properties() const { return describe(space, index + indexOffset); }
    // The bound value, normalised; 0 without an editor.
    float current() const;
    // The same held to 0..1 (no number as 0).
    float currentInRange() const;
    // The bound value on the steps: normalised x steps + bias, truncated.
    // Outside 0..steps (or no number) it is -1, or held to the range.
    int readStep(float bias, bool holdInRange) const;
    void send(float normalised);
    // Takes the steps and scale from the value's properties.
    void takeSteps();
    // Moves the position to p (clamped to 0..127) and sends the step it
    // falls on.
    void moveTo(float p);

    int steps = 1;
    float scale = kRange;
    float pressY = 0;
    float start = 0;
    int animation = 0;
};
