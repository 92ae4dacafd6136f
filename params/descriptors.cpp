#include "params/descriptors.h"

#include <cstdio>

#include "params/value_lists.h"

namespace {

constexpr int kModSource = kListModSource, kLfoWave = kListLfoWave, kLanguage = kListLanguage,
              kGlideMode = kListGlideMode, kPriority = kListKeyPriority, kChorusType = kListChorusType,
              kDelayType = kListDelayType, kDistortionType = kListDistortionType, kVoiceCount = kListVoiceCount,
              kVoiceModel = kListVoiceModel, kSetCommands = kListSetCommands, kNoList = kListNone;

struct Row {
    int entry;
    const char* name;
    bool bipolar;
    float maximum;
    float defaultValue;
    float programDefault;
    int list;
    int contextMenu;
};

// Voice entries in table order; a later row for the same entry wins.
constexpr Row kRows[] = {
    {kVoiceBright, "Bright", 0, 127, 1.0f, 127, kNoList, 2},
    {kVoiceEnsemble, "Ensemble", 0, 127, 0, 0, kNoList, 2},
    {kVoiceHumanize, "Humanize", 0, 127, 0, 0, kNoList, 2},
    // Gender scales formants by 4^(g - 0.5): a new program sings its phoneme
    // set as written (the middle of the range), not with every formant an
    // octave low as at Gender 0.
    {kVoiceGender, "Gender", 0, 127, 0, 64, kNoList, 2},
    {kVoiceBreath, "Breath", 0, 127, 0, 0, kNoList, 2},
    {kVoiceVibratoRate, "V Rate", 0, 127, 0.5f, 0, kNoList, 2},
    {kVoiceVibratoDepth, "V Depth", 0, 127, 0.5f, 0, kNoList, 2},
    {kVoiceMetallic, "Metallic", 0, 127, 0, 0, kNoList, 2},
    {kVoiceBalance, "Balance", 0, 127, 0.5f, 0, kNoList, 2},
    {kVoiceNoiseMod, "NoiseMod", 0, 127, 0, 0, kNoList, 2},
    {kVoiceOpen, "Open", 0, 127, 1.0f, 0, kNoList, 2},
    {kVoiceVolume, "Volume", 0, 127, 0.5f, 80, kNoList, 2},
    {kVoicePan, "Pan", 1, 127, 0.5f, 64, kNoList, 2},
    {kVoiceVelocity, "Velocity", 0, 127, 0, 32, kNoList, 2},
    {kVoiceDepth, "Depth", 0, 127, 0, 0, kNoList, 2},
    {kVoiceBrightness, "Brightness", 1, 127, 0.5f, 64, kNoList, 2},
    {kVoiceModWheel, "", 0, 127, 0.5f, 0, kNoList, 0},
    {kVoicePitchbend, "Pitchbend", 0, 128, 0.5f, 64, kNoList, 0},
    {kVoiceLevelSource, "", 0, 127, 0, 0, kModSource, 0},
    {kVoiceBrightnessSource, "", 0, 127, 0, 0, kModSource, 0},
    // A legato interval takes a singer some 50-150 ms between its two steady
    // pitches, trained voices at the quick end. Glide 46 is 69 ms
    // (10^(46/25) ms): a leap of a fifth or an octave along the raised cosine
    // is within 30 cents of the new note after about 60 ms, so a 200-ms note
    // sings its own pitch from 30 % of its length on.
    {kVoiceGlide, "Glide", 0, 127, 0, 46, kNoList, 4},
    {kVoiceBend, "Bend", 0, 48, 0, 3, kNoList, 0},
    {kVoiceSemitone, "Semitone", 1, 96, 0.5f, 48, kNoList, 2},
    {kVoiceFine, "Fine", 1, 100, 0.5f, 50, kNoList, 2},
    // Partials 31 sings 64 harmonics: up to 7 kHz at 110 Hz, so that a low
    // voice keeps its F2 and F3 (16 harmonics end at 1.76 kHz there).
    {kVoicePartials, "Partials", 0, 127, 0.5f, 31, kNoList, 2},
    {kVoiceDetune, "Detune", 1, 96, 0.5f, 48, kNoList, 2},
    {kVoiceLfoWave, "Wave", 0, 127, 0, 0, kLfoWave, 0},
    {kVoiceLegato, "Legato", 0, 127, 0, 0, kNoList, 0},
    {kVoiceLanguage, "", 0, 127, 0, 0, kLanguage, 0},
    {kVoiceGlideMode, "", 0, 127, 0, 0, kGlideMode, 0},
    {kVoicePriority, "Priority", 0, 127, 0, 0, kPriority, 0},
    {kVoiceChorusType, "Type", 0, 127, 0, 2, kChorusType, 0},
    {kVoiceChorusRate, "Rate", 0, 127, 0, 50, kNoList, 4},
    {kVoiceChorusSpread, "Spread", 0, 127, 0.5f, 70, kNoList, 4},
    {kVoiceChorusDelay, "Delay", 0, 127, 0, 76, kNoList, 4},
    {kVoiceChorusDepth, "Depth", 0, 127, 0, 60, kNoList, 4},
    {kVoiceChorusFeedback, "Feedback", 1, 127, 0.5f, 64, kNoList, 4},
    {kVoiceChorusLevel, "Level", 0, 127, 0.5f, 127, kNoList, 4},
    {kVoiceDelayType, "", 0, 127, 0, 0, kDelayType, 0},
    {kVoiceDelay1, "Delay 1", 0, 127, 0.5f, 61, kNoList, 4},
    {kVoiceDelay2, "Delay 2", 0, 127, 0.5f, 58, kNoList, 4},
    {kVoiceDelayFeedback, "Feedback", 1, 127, 0, 62, kNoList, 4},
    {kVoiceDelayLevel, "Level", 0, 127, 0, 0, kNoList, 4},
    {kVoiceDelayCutoff, "Cutoff", 0, 127, 0, 62, kNoList, 4},
    {kVoiceDelaySync, "MIDI", 0, 127, 0, 0, kNoList, 0},
    {kVoiceDistortionType, "", 0, 127, 0, 0, kDistortionType, 0},
    {kVoiceDistortionCutoff, "Cutoff", 0, 127, 0, 74, kNoList, 4},
    {kVoiceDistortionTone, "Tone", 0, 127, 0.5f, 45, kNoList, 4},
    {kVoiceDistortionLevel, "Level", 0, 127, 0, 56, kNoList, 4},
    {kVoiceDistortionDrive, "Drive", 0, 127, 0, 61, kNoList, 4},
    {kVoiceDistortionOn, "On", 0, 127, 0, 0, kNoList, 0},
    {kVoiceDelayOn, "On", 0, 127, 0, 0, kNoList, 0},
    {kVoiceChorusOn, "On", 0, 127, 0, 0, kNoList, 0},
    // Reson 32 sums the formants' power responses (exponent 2 x 32/127 + 0.5,
    // about 1) instead of their magnitudes (exponent 0.5 at Reson 0). With the
    // flat source, magnitudes fall too slowly above a formant: in a German
    // song sung at 130 Hz Praat's Burg tracking read the i: of "die" at F1
    // 748 Hz (set: 343) and U at 548 (469); with the power sum 438 and 472.
    {kVoiceReson, "Reson", 0, 127, 0, 32, kNoList, 2},
    {kVoiceVoices, "Voices", 0, 127, 0, 1, kVoiceCount, 0},
    {kVoiceReverbSend, "Level", 0, 127, 0, 0, kNoList, 0},
    {kVoiceEqLow, "EQ Low", 1, 127, 0.504f, 64, kNoList, 2},
    {kVoiceEqLowFrequency, "", 0, 127, 0.5f, 64, kNoList, 2},
    {kVoiceEqHigh, "EQ High", 1, 127, 0.504f, 64, kNoList, 2},
    {kVoiceEqHighFrequency, "", 0, 127, 0.5f, 64, kNoList, 2},
    {kVoiceLevel, "Level", 0, 80, 0.5f, 40, kNoList, 2},
    {kVoicePhonemeSet, "", 0, 127, 0, 111, kSetCommands, 0},
    {kVoiceHiCorr, "HiCorr", 0, 1, 0, 0, kNoList, 0},
    {kVoiceMWheel, "MWheel", 0, 1, 0, 0, kNoList, 0},
    {kVoiceAgc, "AGC", 0, 1, 0, 0, kNoList, 0},
    {kVoiceEqMid, "EQ Mid", 1, 127, 0.504f, 64, kNoList, 2},
    {kVoiceEqMidFrequency, "", 0, 127, 0.5f, 64, kNoList, 2},
    {kVoiceEqMidQ, "Q", 0, 127, 0, 64, kNoList, 2},
    {kVoiceVoiceModel, "Voice model", 0, 127, 0, 0, kVoiceModel, 0},
    {kVoiceLfoAmount, "LFO Amnt", 0, 127, 0, 0, kModSource, 0},
    {kVoiceGlottal, "Glottal", 0, 127, 0.5f, 0, kNoList, 2},
    {kVoiceGlottalF, "Glottal F", 0, 127, 0.5f, 0, kNoList, 2},
    {kVoiceGlottalB, "Glottal B", 0, 127, 0.5f, 0, kNoList, 2},
    {kVoiceSecondLevel, "Level", 1, 127, 0.5f, 0, kNoList, 2},
    {kVoiceSecondSemitone, "Semitone", 1, 96, 0.5f, 0, kNoList, 2},
    {kVoiceChoir, "Choir", 0, 127, 0, 0, kVoiceCount, 0},
    {kVoiceTimeCutoff, "Cutoff", 0, 127, 1.0f, 0, kNoList, 2},
    {kVoiceTimeHipass, "Hipass", 0, 127, 1.0f, 0, kNoList, 2},
    {kVoiceTimeSoftness, "Softness", 0, 127, 1.0f, 0, kNoList, 2},
    {kVoiceTimeGlottalF, "Glottal F", 0, 127, 1.0f, 0, kNoList, 2},
    {kVoiceTimeGlottalQ, "Glottal Q", 0, 127, 1.0f, 0, kNoList, 2},
};

struct Table {
    ParamDescriptor voice[kVoiceEntries];
    ParamDescriptor mixer[kMixerEntries];
    ParamDescriptor master[kMasterEntries];
    ParamDescriptor system[kSystemEntries];

    Table() {
        for (int i = 0; i < kVoiceEntries; ++i) voice[i].index = i;
        for (const Row& r : kRows) set(r);
        for (int i = 0; i < kVoiceRelEntries; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "F%d rel", i + 1);
            set({kVoiceFormantRel + i, name, 1, 127, 0.5f, 64, kNoList, 2});
            std::snprintf(name, sizeof name, "L%d rel", i + 1);
            set({kVoiceLevelRel + i, name, 1, 127, 0.5f, 64, kNoList, 2});
        }
        // Per-phoneme and per-band levels edited in the spectrum editor.
        for (int i = 0; i < kVoicePhonemeLevelEntries; ++i) voice[kVoicePhonemeLevels + i].programDefault = 0.88f;
        for (int i = kVoiceUpperBandLevels; i < kVoiceBandLevels + kVoiceBandLevelEntries; ++i) voice[i].programDefault = 1.0f;

        for (int i = 0; i < kMixerEntries; ++i) mixer[i].index = master[i].index = i;
        for (int i = 0; i < kSystemEntries; ++i) system[i].index = i;
        const Row mixerRows[] = {
            {kMixerReverb, "Reverb", 0, 127, 0, 0, kNoList, 0},       {kMixerChorus, "Chorus", 0, 127, 0, 0, kNoList, 0},
            {kMixerLevel, "Level", 0, 127, 0.725f, 0, kNoList, 0},   {kMixerPan, "Pan", 1, 127, 0.5f, 0, kNoList, 0},
            {kMixerChannel, "MIDI channel", 0, 127, 0, 0, kListMidiChannel, 0},
            {kMixerSplitLow, "Keysplit low", 0, 127, 0, 0, kListKeySplit, 0},
            {kMixerSplitHigh, "Keysplit high", 0, 127, 0, 0, kListKeySplit, 0},
            {kMixerMute, "Mute", 0, 127, 0, 0, kNoList, 0},         {kMixerVoices, "", 0, 127, 0, 0, kListVoiceCount, 0},
            {kMixerSolo, "Solo", 0, 127, 0, 0, kNoList, 0},        {kMixerOutput, "", 0, 127, 0, 0, kListOutputBus, 0},
            {kMixerProgram, "", 0, 1, 0, 0, kNoList, 0},
        };
        for (const Row& r : mixerRows) set(mixer, kMixerEntries, r);
        const Row masterRows[] = {
            {kMasterLevel, "Master", 0, 127, 0.725f, 0, kNoList, 0}, {kMasterPan, "Pan", 1, 127, 0.5f, 0, kNoList, 0},
            {kMasterReverb, "Reverb", 0, 127, 0, 0, kNoList, 0},      {kMasterPreset, "Presets", 0, 127, 0, 0, kListReverbPreset, 0},
            {kMasterPredelay, "Predelay", 0, 127, 0, 0, kNoList, 0},    {kMasterTime, "Time", 0, 127, 0, 0, kNoList, 0},
            {kMasterSize, "Size", 0, 127, 0, 0, kNoList, 0},        {kMasterStructure, "Structure", 0, 127, 0, 0, kNoList, 0},
            {kMasterFusion, "Fusion", 0, 127, 0, 0, kNoList, 0},     {kMasterDamping, "Damping", 0, 127, 0, 0, kNoList, 0},
            {kMasterReverbOn, "On", 0, 127, 0, 0, kNoList, 0},
        };
        for (const Row& r : masterRows) set(master, kMasterEntries, r);
        const Row systemRows[] = {
            {kSystemMidiInput, "MIDI input", 0, 127, 0, 0, kNoList, 0},   {kSystemMidiOutput, "MIDI output", 0, 127, 0, 0, kNoList, 0},
            {kSystemAudioInput, "Audio input", 0, 127, 0, 0, kNoList, 0},  {kSystemAudioOutput, "Audio output", 0, 127, 0, 0, kNoList, 0},
            {kSystemLatency, "Latency", 0, 127, 0, 0, kNoList, 0},     {kSystemAsio, "ASIO", 0, 127, 0, 0, kNoList, 0},
            {kSystemMidiOut, "MIDI Out", 0, 127, 0, 0, kNoList, 0},    {kSystemSampleRate, "Smplrate", 0, 127, 0, 0, kListSampleRate, 0},
            {kSystemReverbPreset, "", 0, 127, 0, 0, kListReverbPreset, 0}, {kSystemChorusPreset, "", 0, 127, 0, 0, kListChorusPreset, 0},
            {kSystemColourScheme, "", 0, 127, 0, 0, kListColourScheme, 0}, {kSystemEdit, "Edit", 0, 127, 0, 0, kNoList, 0},
            {kSystemEdit + 1, "Edit", 0, 127, 0, 0, kNoList, 0},       {kSystemEdit + 2, "Edit", 0, 127, 0, 0, kNoList, 0},
            {kSystemAnim, "Anim", 0, 127, 0, 0, kNoList, 0},       {kSystemAutomation, "Automation", 0, 127, 0, 0, kNoList, 0},
            {kSystemPhonemeList, "Phoneme list", 0, 127, 0, 0, kNoList, 0}, {kSystemChannelMode, "", 0, 127, 0, 0, kNoList, 0},
            {kSystemChoirVoices, "Voices", 0, 127, 0, 0, kNoList, 0},     {kSystemChoirDetune, "Detune", 0, 127, 0, 0, kNoList, 0},
            {kSystemChoirJitter, "Jitter", 0, 127, 0, 0, kNoList, 0},     {kSystemChoirGender, "Gender", 0, 127, 0, 0, kNoList, 0},
            {kSystemChoirPan, "Pan", 0, 127, 0, 0, kNoList, 0},
        };
        for (const Row& r : systemRows) set(system, kSystemEntries, r);
        for (int i = 0; i < kSystemVoicePresets; ++i)
            set(system, kSystemEntries, {kSystemVoicePreset + i, "Voice preset", 0, 127, 0, 0, kNoList, 0});
    }

    void set(const Row& r) { set(voice, kVoiceEntries, r); }

    static void set(ParamDescriptor* table, int size, const Row& r) {
        if (r.entry < 0 || r.entry >= size) return;
        ParamDescriptor& d = table[r.entry];
        d.maximum = r.maximum;
        d.valueList = r.list;
        d.listMaximum = r.list == kNoList ? r.maximum : float(valueListMaximum(r.list));
        d.defaultValue = r.defaultValue;
        // Semitone entries step in 96ths.
        d.dragStep = r.maximum == 96 ? 0.1251f : 0.1f;
        d.contextMenu = r.contextMenu;
        std::snprintf(d.name, sizeof d.name, "%s", r.name);
        d.bipolar = r.bipolar;
        d.programDefault = r.programDefault;
    }
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

const ParamDescriptor* voiceDescriptors() { return table().voice; }
const ParamDescriptor* mixerDescriptors() { return table().mixer; }
const ParamDescriptor* masterDescriptors() { return table().master; }
const ParamDescriptor* systemDescriptors() { return table().system; }
