/*
 * Sets up the bank's defaults and keeps its bookkeeping: which program each part plays, the mixer
 * values derived from a part's program, the program names with their menu texts, and a one-program
 * clipboard. A part's program stays -1 until selectPart assigns one. The readers treat that -1
 * differently: effectiveProgram reads it as program 0, mixerValue as the part's own number.
 */
#include "params/program_bank.h"

#include <cstdio>
#include <cstring>

#include "params/pi_base.h"
#include "platform/audio_effect.h"

// Programs start at their defaults, named "Preset 1" to "Preset 8". Mixer strips start at level
// 100 and pan 64, with the channel equal to the part index. The master starts at level 127, pan 64
// and reverb 100.
CProgramBank::CProgramBank() {
    for (int k = 0; k < kPrograms; ++k) {
        initValues(programs[k]);
        char name[kNameLen];
        std::snprintf(name, sizeof name, "Preset %0d", k + 1);
        setName(k, name);
    }
    for (int p = 0; p < kParts; ++p) {
        partProgram[p] = -1;
        std::memset(mixer[p], 0, sizeof mixer[p]);
        mixer[p][kMixerLevel] = 100;
        mixer[p][kMixerPan] = 64;
        mixer[p][kMixerChannel] = float(p);
    }
    std::memset(master, 0, sizeof master);
    master[kMasterLevel] = 127;
    master[kMasterPan] = 64;
    master[kMasterReverb] = 100;
}

void CProgramBank::initValues(float* values) {
    const ParamDescriptor* d = voiceDescriptors();
    for (int i = 0; i < kVoiceEntries; ++i) values[i] = CPIBase::keptVoiceValue(i, d[i].programDefault);
}

void CProgramBank::selectPart(int part) {
    if (part < 0 || part >= kParts) return;
    selectedPart = part;
    // The first selection gives part 3 program 3, which is what mixerValue already reported for
    // it.
    if (partProgram[part] < 0) partProgram[part] = part;
}

int CProgramBank::effectiveProgram(int part) const {
    if (part < 0 || part >= kParts) part = 0;
    int n = partProgram[part];
    return (n >= 0 && n < kPrograms) ? n : 0;
}

float CProgramBank::mixerValue(int part, int entry) const {
    if (part < 0 || part >= kParts || entry < 0 || entry >= kMixerEntries) return 0;
    // A part without a program yet is stored with the program it gets when
    // the bank is loaded again: the one of its own number.
    const int program = partProgram[part] >= 0 ? partProgram[part] : part;
    switch (entry) {
    case kMixerReverb: return programs[program][kVoiceReverbSend];
    case kMixerVoices: return programs[program][kVoiceVoices];
    case kMixerProgram: return float(program);
    default: return mixer[part][entry];
    }
}

void CProgramBank::setName(int program, const char* name) {
    if (program < 0 || program >= kPrograms || !name) return;
    // At most kNameLen - 1 bytes are copied into zeroed storage, so the name stays terminated.
    size_t length = cutAtCharacter(name, strnlen(name, kNameLen - 1));
    std::memset(names[program], 0, kNameLen);
    std::memcpy(names[program], name, length);
    rebuildListText(program);
}

void CProgramBank::rebuildListText(int program) {
    char text[kNameLen + 8];
    // Program 0 named Choir becomes "01 Choir", cut to the list text's size.
    std::snprintf(text, sizeof text, "%02d %s", program + 1, names[program]);
    std::snprintf(listTexts[program], kNameLen, "%s", text);
}

void CProgramBank::copyToClipboard(int program) {
    if (program < 0 || program >= kPrograms) return;
    std::memcpy(clipboard, programs[program], sizeof clipboard);
    std::memcpy(clipboardName, names[program], kNameLen);
    clipboardValid = true;
}

bool CProgramBank::pasteFromClipboard(int program) {
    if (!clipboardValid || program < 0 || program >= kPrograms) return false;
    std::memcpy(programs[program], clipboard, sizeof clipboard);
    // Goes through setName, so the list text follows the pasted name.
    setName(program, clipboardName);
    return true;
}

void CProgramBank::initProgram(int program) {
    if (program < 0 || program >= kPrograms) return;
    initValues(programs[program]);
    setName(program, "NewPreset");
}
