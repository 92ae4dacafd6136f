// The system values: the names of the entries of group 9 that carry
// descriptors (params/descriptors.cpp's system table): the plug-in's
// settings and the editor's commands.
#pragma once

enum SystemEntry : int {
    kSystemMidiInput = 1,
    kSystemMidiOutput = 2,
    kSystemAudioInput = 3,
    kSystemAudioOutput = 4,
    kSystemVoicePreset = 40,  // 40..47
    kSystemVoicePresets = 8,
    kSystemLatency = 96,
    kSystemAsio = 97,
    kSystemMidiOut = 98,
    kSystemSampleRate = 99,  // "Smplrate"
    kSystemReverbPreset = 100,
    kSystemChorusPreset = 101,
    kSystemColourScheme = 108,
    kSystemEdit = 111,  // 111..113
    kSystemEdits = 3,
    kSystemAnim = 115,
    kSystemAutomation = 116,
    kSystemPhonemeList = 117,
    kSystemChannelMode = 137,  // "automatic", "channel 1".."channel 16"
    kSystemChoirVoices = 138,
    kSystemChoirDetune = 139,
    kSystemChoirJitter = 140,
    kSystemChoirGender = 141,
    kSystemChoirPan = 142,
};
