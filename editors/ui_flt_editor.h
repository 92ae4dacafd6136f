// "FEDI": the formant filter editor. Drags the formants of one half of the
// selected phoneme's filter (binding index 0: first half, 1: second half)
// in the selected part's phoneme model.
//
// Nine bands are shown and dragged: the eight formant resonators (model
// formants 0..7) and the overall band (formant 8, the anti-resonance the
// engine multiplies the summed resonators with). Formant 9 is the glottal
// formant, which the engine takes from the voice's Glottal settings: it is
// not drawn here.
#pragma once

#include "gui/ui_object.h"

class CPhoneme;

// The instrument as the formant editor sees it.
class CFltEditorHost {
public:
    virtual ~CFltEditorHost() = default;
    // The selected part's phoneme model; nullptr while there is none.
    virtual CPhoneme* phonemeModel() = 0;
    // The phoneme chosen in the phoneme selection, as its first slot (2n).
    virtual int selectedSlot() = 0;
    // A filter was changed: the editor shell redraws what shows it.
    virtual void filterChanged() = 0;
};

class CUIFltEditor : public CUIObject {
public:
    static constexpr int kBands = 9;
    static constexpr int kOverallBand = 8;
    // The frequency axis: 100 Hz .. 16 kHz, logarithmic.
    static constexpr float kLowHz = 100, kHighHz = 16000, kSpan = kHighHz / kLowHz;
    // A drag over the area's height multiplies a level by this much, a
    // bandwidth by kWidthRange.
    static constexpr float kLevelRange = 1000, kWidthRange = 10000;
    static constexpr float kMinWidth = 1, kMaxWidth = 10000;
    // A press grabs the band nearest horizontally, closer than this
    // (squared pixels).
    static constexpr int kGrabLimit = 100000;
    // The drawn level axis, dB at the area's top and bottom.
    static constexpr float kTopDb = 12, kBottomDb = -60;
    // Where the editing area lies inside the control.
    static constexpr int kInsetX = 4, kHeader = 31, kInsetBottom = 4;
    static constexpr int kLinkLabelX = 560, kLinkLabelWidth = 130;

    enum LinkMode { kNoLinks = 0, kLinkDiphone, kLinkFrequency, kLinkLevel, kLinkBandwidth, kLinkModes };

    CUIFltEditor();
    const char* typeCode() const override { return "FEDI"; }
    void attach(CFltEditorHost* h) { host = h; }

    void mouseDown(int flags, int x, int y) override;
    void drag(int flags, int x, int y) override;
    void mouseUp(int flags, int x, int y) override;
    void hover(int x, int y) override;
    int contextMenu(int x, int y) override;
    CUIPoint contextMenuPosition() override { return contextAt; }
    int clickMenu(int x, int y) override;
    CUIPoint clickMenuPosition() const override;
    void menuCommand(int menu, int value) override;
    CUIRectangle draw(CUnifiedDC& dc) override;

    // The editing area inside the control's rectangle.
    CUIRectangle area() const;
    // The pixel column of a frequency and back.
    float xOf(float hz) const;
    float hzAt(float x) const;
    float yOfDb(float db) const;
    CUIRectangle linkLabel() const;

    int half() const { return index & 1; }
    // The edited slot: the selected phoneme's slot of this half, -1
    // without a model.
    int slot() const;
    int grabbed() const { return grab; }
    int linkMode() const { return link; }
    // The band a press at x would grab, -1 for none.
    int bandAt(int x) const;
    // The info line of a band: "[Filter  1]  Center: ...".
    void infoText(int band, char* out, int size) const;
    // The overall response at a frequency (amplitude): the overall band's
    // factor times the sum of the eight formants' responses, as the engine
    // shapes its harmonics.
    static float response(const CPhoneme& model, int slot, float hz);

    // Forgets what Copy filter and Copy phoneme took (tests).
    static void clearClipboards();

private:
    CPhoneme* model() const;
    void edit(int flags, int x, int y);
    // Centre, level or bandwidth (negative: unchanged) of the band in one
    // slot, the centre held between its neighbours.
    void setHalf(CPhoneme& m, int s, float hz, float level, float width);
    // One value of the band in every vowel slot: 0 centre, 1 level, 2
    // bandwidth.
    void setEveryVowel(CPhoneme& m, int which, float v);
    void resetFilter(CPhoneme& m, int s);
    void changed();
    void drawHeader(CUnifiedDC& d, const CPhoneme* m, int s);
    void drawGrid(CUnifiedDC& d, const CUIRectangle& a);

    CFltEditorHost* host = nullptr;
    int grab = -1;      // the band being dragged
    int shown = -1;     // the band the info line shows
    int link = kNoLinks;
    CUIPoint press;
    float pressHz = 0, pressLevel = 0, pressWidth = 0;
    CUIPoint contextAt;
};
