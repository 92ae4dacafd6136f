// The instrument as the score editor sees it: the sequencer, the
// dictionary, each part's phoneme model and voice language, the automation
// lane the editor's selection shows, and who hears of score changes.
#pragma once

#include "editors/score_state.h"

class CVSTSynth;
class CEditorRouting;

class CVSTScoreHost : public CScoreHost {
public:
    CVSTScoreHost(CVSTSynth& synth, CEditorRouting& routing) : synth(synth), routing(routing) {}

    CSequencer* sequencer() override;
    CDictionary* dictionary() override;
    const CPhoneme* phonemeModel(int part) override;
    int voiceLanguage(int part) override;
    int automationLane() override;
    void scoreChanged(int part) override;

private:
    CVSTSynth& synth;
    CEditorRouting& routing;
};
