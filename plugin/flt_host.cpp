#include "plugin/flt_host.h"

#include "plugin/editor_actions.h"
#include "plugin/vst_synth.h"
#include "voice/phoneme.h"

CPhoneme* CVSTFltHost::phonemeModel() {
    const int part = synth.getPrograms().selectedPart;
    return part >= 0 && part < kParts ? &synth.getParameters().phonemes[part] : nullptr;
}

int CVSTFltHost::selectedSlot() {
    const CPhoneme* m = phonemeModel();
    return m ? m->selectedSlot() & ~1 : 0;
}

// Both halves' editors and the phoneme page show the filter: everything
// re-reads at the next tick, as after any other model edit.
void CVSTFltHost::filterChanged() { actions.refreshAll(); }
