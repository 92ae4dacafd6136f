// The values the parameter interface keeps: eight programs, which program
// each part plays, the selected part, the mixer strips and the master
// section, with the program names and a program clipboard. The plug-in's
// program object adds the host chunks built from them.
#pragma once

#include "params/descriptors.h"

constexpr int kParts = 8;
constexpr int kPrograms = 8;
constexpr int kNameLen = 32;

class CProgramBank {
public:
    CProgramBank();

    // A new program: all zeros apart from the program defaults.
    static void initValues(float* values);

    void selectPart(int part);
    // The program whose values the part uses (program 0 while unassigned).
    int effectiveProgram(int part) const;
    float* valuesOfPart(int part) { return programs[effectiveProgram(part)]; }
    // A mixer strip's raw value. The reverb send and the voice count are the
    // program's kVoiceReverbSend and kVoiceVoices, and kMixerProgram is the
    // part's program: derived, never kept twice.
    float mixerValue(int part, int entry) const;
    void setName(int program, const char* name);
    void rebuildListText(int program);

    void copyToClipboard(int program);
    bool pasteFromClipboard(int program);
    void initProgram(int program);

    int partProgram[kParts];  // -1 = not yet assigned
    int selectedPart = 0;
    char names[kPrograms][kNameLen];
    float programs[kPrograms][kVoiceEntries];
    float mixer[kParts][kMixerEntries];  // reverb, voices and program unused: see mixerValue
    float master[kMasterEntries];
    char listTexts[kPrograms][kNameLen];
    char bankName[128] = "Default";
    char projectName[128] = "no Project";

    float clipboard[kVoiceEntries] = {};
    char clipboardName[kNameLen] = "";
    bool clipboardValid = false;
};
