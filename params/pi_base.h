// The parameter interface: every value by group and address. It keeps raw
// values in the programs, mixer strips and master section, converts them
// into engine units and delivers them, formats their display texts, and
// holds the phoneme models of the eight parts.
#pragma once

#include "params/descriptors.h"
#include "voice/phoneme.h"

class CEngine;
class CProgramBank;

enum ParamGroup { kGroupVoice = 0, kGroupMixer = 1, kGroupMaster = 2, kGroupPhonemeDetail = 3, kGroupSystem = 9 };

// Who shows the values (the editor): told when a value changed by someone
// else than its control, and when many changed at once.
class CParamListener {
public:
    virtual void valueChanged(int part, int group, int entry) = 0;
    virtual void requestRefresh() = 0;

protected:
    ~CParamListener() = default;
};

class CPIBase {
public:
    static constexpr int kParts = 8;
    static constexpr int kTextLen = 64;

    void init(CEngine* engine, CProgramBank* programs);
    void setListener(CParamListener* l) { listener = l; }

    const ParamDescriptor& voiceDescriptor(int entry) const;  // entry taken modulo 1024
    // Descriptor of a group's entry; an undefined one for unknown addresses.
    const ParamDescriptor& descriptor(int group, int entry) const;

    // Voice entry of the program the part plays, from a normalized value,
    // converted and delivered into the part's engine values.
    void setVoiceValue(int part, int entry, float x, bool immediate);
    float getVoiceValue(int part, int entry) const;
    void setMixerValue(int part, int entry, float x);
    // The same from raw values, as stored (0..127).
    void setMixerRaw(int part, int entry, float raw);
    void setMasterRaw(int entry, float raw);
    float getMixerValue(int part, int entry) const;
    void setMasterValue(int entry, float x);
    float getMasterValue(int entry) const;

    // A voice value read from a chunk or file as the program keeps it:
    // within the entry's range, a value that is no number as the program
    // default, and the phoneme set command at rest.
    static float keptVoiceValue(int entry, float raw);
    static constexpr float kPhonemeSetResting = 111;
    // The phoneme set menu's "from file" item: the editor asks for the file;
    // as a value it changes nothing here.
    static constexpr int kPhonemeSetFromFile = 102;
    // What a program keeps of raw value q of an entry once it is delivered:
    // whole numbers for the entries that count, voice counts within range.
    static float storedForm(int entry, float q);

    // Every voice entry of the part's program again from its stored value.
    void resendProgram(int part, bool immediate = true);
    // Every mixer entry of every part and every master entry again.
    void resendMixerAndMaster();
    void setSampleRate(int rate);
    void applyReverbPreset(int n);

    // Display texts; the returned text stays until the next request.
    const char* voiceText(int part, int entry);
    const char* mixerText(int part, int entry);
    const char* masterText(int entry);
    // Seconds as "%4.2f s", "%4.1f ms" and so on.
    static void timeText(float seconds, char* out, int size);
    // Kinds: 0 number, 1 percent, 2 frequency, 3 dB, 4 time.
    static void numberText(int kind, float value, char* out, int size);

    CPhoneme phonemes[kParts];  // the parts' models: replaced in place, never freed
    CPhoneme clipboard;
    bool clipboardValid = false;

private:
    void deliverVoice(int part, int entry, float q, bool immediate);
    void phonemeSetCommand(int part, int r, float previous);
    float* stored(int part, int entry) const;
    void notify(int part, int group, int entry);

    CEngine* engine = nullptr;
    CProgramBank* programs = nullptr;
    CParamListener* listener = nullptr;
    char text[kTextLen] = "";
};
