// The transport bar "TBTN": seven 32-pixel buttons that drive the built-in
// sequencer through the editor's transport values (to start, wind back,
// wind forward, to end, loop, stop, play) and show its state.
#pragma once

#include "gui/ui_object.h"

class CUITransport : public CUIObject {
public:
    static constexpr int kButtons = 7, kButtonWidth = 32, kWidth = 225, kHeight = 20;
    enum Button { kToStart, kBack, kForward, kToEnd, kLoop, kStop, kPlay };
    // The editor's transport values (space, index 0).
    enum Space {
        kLoopSpace = 29,
        kStopSpace = 32,
        kPlaySpace = 33,
        kForwardSpace = 34,
        kBackSpace = 35,
        kToStartSpace = 36,
        kToEndSpace = 37,
        kModeSpace = 44,  // 0: manual, else synchronised with the host
    };

    CUITransport(int x = 0, int y = 0, int space = 99, int index = 0, int extra = 0);
    const char* typeCode() const override { return "TBTN"; }
    void mouseDown(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;
    void idle() override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // The button under client x, -1 outside the seven.
    int buttonAt(int x) const;
    // Whether a button shows lit.
    bool lit(int button) const;

private:
    bool hostSynced() const;
    bool read(int space) const;
    void send(int space, float v);
    // Takes the shown state from the values; answers whether it changed.
    bool refresh();

    bool pressed[4] = {};
    bool loop = true, stopped = true, playing = false;
    // The play state last seen, also in host-synchronised mode where the
    // stop and play buttons show unlit.
    bool seenPlaying = false;
};
