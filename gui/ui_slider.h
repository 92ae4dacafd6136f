// The slider "SLDR" (42 x 144, a 128-pixel track) and the modulation wheel
// "MWHL" (12 x 50): continuous controls drawn as a handle on a track and as
// a frame of a 128-frame film strip.
#pragma once

#include "gui/ui_continous.h"

class CUISlider : public CUIContinous {
public:
    static constexpr int kWidth = 42, kHeight = 144, kTrack = 128;

    CUISlider(int x, int y, int space, int index, int extra);
    const char* typeCode() const override { return "SLDR"; }
    void mouseDown(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;
    void drag(int flags, int x, int y) override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // The handle's centre for the current position.
    int handleCentre() const;
    // What the held button does: drag the handle or page towards the
    // pointer (nothing with Ctrl held or after the release).
    enum class Held { kNone, kHandle, kPaging };
    Held holding() const { return held; }

private:
    Held held = Held::kNone;
};

class CUIMWheel : public CUIContinous {
public:
    static constexpr int kWidth = 12, kHeight = 50;
    // The pitch wheel springs back to its centre when let go.
    static constexpr int kPitchWheel = 24;

    CUIMWheel(int x, int y, int space, int index, int extra);
    const char* typeCode() const override { return "MWHL"; }
    void mouseUp(int flags, int x, int y) override;
    CUIRectangle draw(CUnifiedDC& dc) override;
    // The film strip frame the wheel shows now.
    int shownFrame() const;
};
