/*
 * Builds, on first use, the descriptor arrays of the four value families that the accessors at the
 * end hand out. Voice descriptors take their names, ranges and defaults from the voice entry table
 * and then their value lists from kVoiceLists; mixer, master and system descriptors come from the
 * row tables in the constructor. Every row goes through Table::set, so an entry that no row names
 * keeps the ParamDescriptor defaults: maximum 1, name "n/a" and no list.
 */
#include "params/descriptors.h"

#include <cstdio>

#include "params/value_lists.h"

namespace {

// Short names for the value list ids used in the tables below; kNoList marks an entry that has no
// list.
constexpr int kModSource = kListModSource, kLfoWave = kListLfoWave, kLanguage = kListLanguage,
              kGlideMode = kListGlideMode, kPriority = kListKeyPriority, kChorusType = kListChorusType,
              kDelayType = kListDelayType, kDistortionType = kListDistortionType, kVoiceCount = kListVoiceCount,
              kVoiceModel = kListVoiceModel, kSetCommands = kListSetCommands, kNoList = kListNone;

// Source data for one descriptor: maximum is the top of the raw range, defaultValue is normalized,
// and programDefault is raw.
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

// The value lists that name the values of voice entries; everything else
// about a voice entry is its row in the voice entry table.
struct ListOf {
    int entry;
    int list;
};
// An entry listed here gets its list and listMaximum even when the voice entry table gives it no
// name, because the pass over this table visits every listed entry.
constexpr ListOf kVoiceLists[] = {
    {kVoiceLevelSource, kModSource},  {kVoiceBrightnessSource, kModSource}, {kVoiceLfoWave, kLfoWave},
    {kVoiceLanguage, kLanguage},      {kVoiceGlideMode, kGlideMode},        {kVoicePriority, kPriority},
    {kVoiceChorusType, kChorusType},  {kVoiceDelayType, kDelayType},        {kVoiceDistortionType, kDistortionType},
    {kVoiceVoices, kVoiceCount},      {kVoicePhonemeSet, kSetCommands},     {kVoiceVoiceModel, kVoiceModel},
    {kVoiceLfoAmount, kModSource},    {kVoiceChoir, kVoiceCount},
};

struct Table {
    ParamDescriptor voice[kVoiceEntries];
    ParamDescriptor mixer[kMixerEntries];
    ParamDescriptor master[kMasterEntries];
    ParamDescriptor system[kSystemEntries];

    Table() {
        // Every voice slot gets its index and programDefault, even when it is unnamed. set runs
        // only for named rows and writes a programDefault of 0, so the row's own programDefault
        // has to be written after it.
        for (int i = 0; i < kVoiceEntries; ++i) {
            voice[i].index = i;
            const VoiceEntryRow& v = voiceEntryRow(i);
            if (v.name)
                set(voice, kVoiceEntries, {i, v.name, v.bipolar, v.maximum, v.defaultValue, 0, kNoList, v.contextMenu});
            voice[i].programDefault = v.programDefault;
        }
        // This pass must follow the one above: set stores kNoList and a listMaximum equal to
        // maximum, and here the list overrides both, with listMaximum becoming the list's largest
        // item value.
        for (const ListOf& l : kVoiceLists) {
            ParamDescriptor& d = voice[l.entry];
            d.valueList = l.list;
            d.listMaximum = float(valueListMaximum(l.list));
        }

        // The mixer and master arrays share one loop because both hold 16 entries.
        for (int i = 0; i < kMixerEntries; ++i) mixer[i].index = master[i].index = i;
        for (int i = 0; i < kSystemEntries; ++i) system[i].index = i;
        // An empty name leaves the name blank rather than "n/a". Only the rows named here are
        // filled, so mixer entries 7, 8, 12 and 13 keep the defaults.
        const Row mixerRows[] = {
            {kMixerReverb, "Reverb", 0, 127, 0, 0, kNoList, 0},
            {kMixerChorus, "Chorus", 0, 127, 0, 0, kNoList, 0},
            {kMixerLevel, "Level", 0, 127, 0.725f, 0, kNoList, 0},
            {kMixerPan, "Pan", 1, 127, 0.5f, 0, kNoList, 0},
            {kMixerChannel, "MIDI channel", 0, 127, 0, 0, kListMidiChannel, 0},
            {kMixerSplitLow, "Keysplit low", 0, 127, 0, 0, kListKeySplit, 0},
            {kMixerSplitHigh, "Keysplit high", 0, 127, 0, 0, kListKeySplit, 0},
            {kMixerMute, "Mute", 0, 127, 0, 0, kNoList, 0},
            {kMixerVoices, "", 0, 127, 0, 0, kListVoiceCount, 0},
            {kMixerSolo, "Solo", 0, 127, 0, 0, kNoList, 0},
            {kMixerOutput, "", 0, 127, 0, 0, kListOutputBus, 0},
            {kMixerProgram, "", 0, 1, 0, 0, kNoList, 0},
        };
        for (const Row& r : mixerRows) set(mixer, kMixerEntries, r);
        // Master entries 0, 1, 13, 14 and 15 have no row and keep the defaults, including maximum
        // 1.
        const Row masterRows[] = {
            {kMasterLevel, "Master", 0, 127, 0.725f, 0, kNoList, 0},
            {kMasterPan, "Pan", 1, 127, 0.5f, 0, kNoList, 0},
            {kMasterReverb, "Reverb", 0, 127, 0, 0, kNoList, 0},
            {kMasterPreset, "Presets", 0, 127, 0, 0, kListReverbPreset, 0},
            {kMasterPredelay, "Predelay", 0, 127, 0, 0, kNoList, 0},
            {kMasterTime, "Time", 0, 127, 0, 0, kNoList, 0},
            {kMasterSize, "Size", 0, 127, 0, 0, kNoList, 0},
            {kMasterStructure, "Structure", 0, 127, 0, 0, kNoList, 0},
            {kMasterFusion, "Fusion", 0, 127, 0, 0, kNoList, 0},
            {kMasterDamping, "Damping", 0, 127, 0, 0, kNoList, 0},
            {kMasterReverbOn, "On", 0, 127, 0, 0, kNoList, 0},
        };
        for (const Row& r : masterRows) set(master, kMasterEntries, r);
        const Row systemRows[] = {
            {kSystemMidiInput, "MIDI input", 0, 127, 0, 0, kNoList, 0},
            {kSystemMidiOutput, "MIDI output", 0, 127, 0, 0, kNoList, 0},
            {kSystemAudioInput, "Audio input", 0, 127, 0, 0, kNoList, 0},
            {kSystemAudioOutput, "Audio output", 0, 127, 0, 0, kNoList, 0},
            {kSystemLatency, "Latency", 0, 127, 0, 0, kNoList, 0},
            {kSystemAsio, "ASIO", 0, 127, 0, 0, kNoList, 0},
            {kSystemMidiOut, "MIDI Out", 0, 127, 0, 0, kNoList, 0},
            {kSystemSampleRate, "Smplrate", 0, 127, 0, 0, kListSampleRate, 0},
            {kSystemReverbPreset, "", 0, 127, 0, 0, kListReverbPreset, 0},
            {kSystemChorusPreset, "", 0, 127, 0, 0, kListChorusPreset, 0},
            {kSystemColourScheme, "", 0, 127, 0, 0, kListColourScheme, 0},
            {kSystemEdit, "Edit", 0, 127, 0, 0, kNoList, 0},
            {kSystemEdit + 1, "Edit", 0, 127, 0, 0, kNoList, 0},
            {kSystemEdit + 2, "Edit", 0, 127, 0, 0, kNoList, 0},
            {kSystemAnim, "Anim", 0, 127, 0, 0, kNoList, 0},
            {kSystemAutomation, "Automation", 0, 127, 0, 0, kNoList, 0},
            {kSystemPhonemeList, "Phoneme list", 0, 127, 0, 0, kNoList, 0},
            {kSystemChannelMode, "", 0, 127, 0, 0, kNoList, 0},
            {kSystemChoirVoices, "Voices", 0, 127, 0, 0, kNoList, 0},
            {kSystemChoirDetune, "Detune", 0, 127, 0, 0, kNoList, 0},
            {kSystemChoirJitter, "Jitter", 0, 127, 0, 0, kNoList, 0},
            {kSystemChoirGender, "Gender", 0, 127, 0, 0, kNoList, 0},
            {kSystemChoirPan, "Pan", 0, 127, 0, 0, kNoList, 0},
        };
        for (const Row& r : systemRows) set(system, kSystemEntries, r);
        // The voice preset entries are consecutive slots starting at kSystemVoicePreset, and all
        // of them share one name.
        for (int i = 0; i < kSystemVoicePresets; ++i)
            set(system, kSystemEntries, {kSystemVoicePreset + i, "Voice preset", 0, 127, 0, 0, kNoList, 0});
    }

    // A row whose entry lies outside 0..size-1 is ignored rather than written. With no list,
    // listMaximum equals maximum, for example 127 for Reverb; with a list, it is that list's
    // largest item value.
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
        // snprintf cuts a long name to fit the 32-byte field and always ends it with a terminator.
        std::snprintf(d.name, sizeof d.name, "%s", r.name);
        d.bipolar = r.bipolar;
        d.programDefault = r.programDefault;
    }
};

// The table is a function-local static, so it is built once, on the first descriptor request, and
// C++ runs that build only once even when several first calls happen at the same time.
const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

// Each accessor returns the start of an array holding the header's entry count; the pointers stay
// valid for the life of the program.
const ParamDescriptor* voiceDescriptors() { return table().voice; }
const ParamDescriptor* mixerDescriptors() { return table().mixer; }
const ParamDescriptor* masterDescriptors() { return table().master; }
const ParamDescriptor* systemDescriptors() { return table().system; }
