// The instrument as the formant filter editor sees it: the selected part's
// phoneme model, the phoneme chosen in the phoneme selection, and the
// editor shell that redraws after an edit.
#pragma once

#include "editors/ui_flt_editor.h"

class CVSTSynth;
class CEditorActions;

class CVSTFltHost : public CFltEditorHost {
public:
    CVSTFltHost(CVSTSynth& synth, CEditorActions& actions) : synth(synth), actions(actions) {}

    CPhoneme* phonemeModel() override;
    int selectedSlot() override;
    void filterChanged() override;

private:
    CVSTSynth& synth;
    CEditorActions& actions;
};
