#include "plugin/score_host.h"

#include "engine/voice_entries.h"
#include "plugin/editor_routing.h"
#include "plugin/vst_synth.h"
#include "voice/dictionary.h"

CSequencer* CVSTScoreHost::sequencer() { return synth.getSequencer(); }

CDictionary* CVSTScoreHost::dictionary() { return ::dictionary(); }

const CPhoneme* CVSTScoreHost::phonemeModel(int part) {
    return &synth.getParameters().phonemes[part & (kParts - 1)];
}

int CVSTScoreHost::voiceLanguage(int part) {
    const float* voice = synth.getPrograms().valuesOfPart(part & (kParts - 1));
    return voice && voice[kVoiceLanguage] >= 0.5f ? 1 : 0;
}

int CVSTScoreHost::automationLane() { return routing.automationLane(); }

// The sequencer plays from the edited lists themselves, and the project's
// chunk is written from them when the host asks: nothing else keeps a copy
// of the score that would need telling. (markPartChanged is about the
// parts' MIDI program names, not their notes.)
void CVSTScoreHost::scoreChanged(int) {}
