// "FEDI": the formant filter editor. Drags the formants of one half of the
// selected phoneme's filter (binding index 0: first half, 1: second half)
// in the selected part's phoneme model.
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
    CUIFltEditor();
    const char* typeCode() const override { return "FEDI"; }
    void attach(CFltEditorHost* h) { host = h; }

private:
    CFltEditorHost* host = nullptr;
};
