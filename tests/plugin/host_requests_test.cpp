// What a host hands the plug-in is checked where it enters: parameter
// indices and values, chunk fields, and the buffers of text requests.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/vst_synth.h"
#include "score/sequencer.h"

using namespace vst;

namespace {

// A host callback that answers the version query with 2400 and every other request with 0, enough
// for the plug-in to run with no real host behind it.
IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

using Bytes = std::vector<uint8_t>;

// One plug-in instance driven as a host would drive it: every helper goes through the AEffect's
// dispatcher or its setParameter and getParameter entries.
struct Plugin {
    std::unique_ptr<CVSTSynth> synth = std::make_unique<CVSTSynth>(quietHost);
    AEffect* e = synth->getAeffect();

    IntPtr dispatch(Int32 opcode, Int32 index = 0, IntPtr value = 0, void* ptr = nullptr) {
        return e->dispatcher(e, opcode, index, value, ptr, 0);
    }
    // Index 1 asks for a preset chunk and 0 for a whole bank; the plug-in points data at its bytes
    // and returns their count, which are copied into the vector so later calls cannot change what
    // the test holds.
    Bytes chunk(bool preset) {
        void* data = nullptr;
        IntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
        return Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    // Taken by value so the caller's bytes stay as they were; a chunk counts as accepted only when
    // the plug-in answers with exactly the size it was handed.
    bool give(Bytes x, bool preset) {
        return dispatch(effSetChunk, preset ? 1 : 0, IntPtr(x.size()), x.data()) == IntPtr(x.size());
    }
    // Builds one program change message, status 0xC0 with the channel in its low bits and the
    // program as its data byte, turns mains on, sends it as an event list and then renders one
    // 512-frame block after it.
    void programChange(int channel, int program) {
        VstMidiEvent m{};
        m.type = kVstMidiType;
        m.byteSize = sizeof m;
        m.midiData[0] = char(0xC0 | channel);
        m.midiData[1] = char(program);
        VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&m);
        dispatch(effMainsChanged, 0, 1);
        dispatch(effProcessEvents, 0, 0, &list);
        float left[512], right[512];
        float* outs[] = {left, right};
        synth->processReplacing(nullptr, outs, 512);
    }
    CVSTProgram& programs() { return synth->getPrograms(); }
};

// Overwrites the four bytes at the offset with the float's bytes in the machine's byte order, the
// way a chunk field is stored.
void putFloat(Bytes& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }

// Offsets in a bank chunk.
size_t voiceAt(int program, int entry) { return 36 + 928 * size_t(program) + 32 + 4 * size_t(entry); }
// The mixer block starts at byte 7460 with 64 bytes, sixteen floats, per part; part 3's entry 0
// sits at 7460 + 192 = 7652.
size_t mixerAt(int part, int entry) { return 7460 + 64 * size_t(part) + 4 * size_t(entry); }
// The master entries follow the eight parts' mixer values, 7460 + 8 × 64 = 7972; the phoneme
// models begin 64 bytes later at 8036.
size_t masterAt(int entry) { return 7972 + 4 * size_t(entry); }

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        auto c = uint8_t(s[i]);
        // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, 11110xxx four; for example 0xE2 >> 4 is 14, so three bytes. Any other lead byte
        // gives 0.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A bad lead byte, or a sequence running past the end of the text, makes the whole string
        // invalid.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

// The plug-in reports 86 parameters; any index outside 0..85 must be ignored by set, read as 0 by
// get and not be automatable.
TEST(HostParameters, OnlyTheReportedIndicesAreTaken) {
    Plugin p;
    ASSERT_EQ(p.e->numParams, 86);
    const float before = p.programs().programs[0][kVoiceFormantRel];
    for (Int32 index : {-1, 86, 100, 511, 512, INT_MIN, INT_MAX}) {
        p.e->setParameter(p.e, index, 0.0f);
        EXPECT_EQ(p.e->getParameter(p.e, index), 0.0f) << index;
        EXPECT_EQ(p.dispatch(effCanBeAutomated, index), 0) << index;
    }
    // The voice entry named in the message is no host parameter, so none of the stray sets above
    // may reach it.
    EXPECT_EQ(p.programs().programs[0][kVoiceFormantRel], before) << "the first relative formant is no host parameter";
    for (Int32 index : {0, 12, 85}) EXPECT_EQ(p.dispatch(effCanBeAutomated, index), 1) << index;

    // NaN is refused; anything else is the nearest value of 0..1.
    struct Case {
        // Each case sets a value and checks the program's raw 0..127 entry. The NaN case expects
        // 63.5 only because the case before it left that value, so the order of the cases matters.
        float value, raw;
    } cases[] = {{0.5f, 63.5f}, {NAN, 63.5f}, {2.0f, 127}, {INFINITY, 127}, {-1.0f, 0}, {-INFINITY, 0}, {1e-40f, 1e-40f * 127}};
    for (const Case& c : cases) {
        p.e->setParameter(p.e, kVoiceVolume, c.value);
        EXPECT_FLOAT_EQ(p.programs().programs[0][kVoiceVolume], c.raw) << c.value;
        EXPECT_GE(p.e->getParameter(p.e, kVoiceVolume), 0.0f);
        EXPECT_LE(p.e->getParameter(p.e, kVoiceVolume), 1.0f);
    }
}

// Loading set 25 is a command: once it has acted, the parameter reads back 111/127 rather than the
// value sent, and the copy command at 100/127 rests the same way.
TEST(HostParameters, PhonemeSetCommandRestsAndLoadsNeverRunIt) {
    Plugin p;
    CPhoneme& model = p.synth->getParameters().phonemes[0];
    p.e->setParameter(p.e, kVoicePhonemeSet, 25.0f / 127);  // load set 25, Data/FS02.phd
    ASSERT_EQ(model.setNumber, 25) << "Data/FS02.phd is missing";
    EXPECT_FLOAT_EQ(p.e->getParameter(p.e, kVoicePhonemeSet), 111.0f / 127) << "the command rests once it acted";
    p.e->setParameter(p.e, kVoicePhonemeSet, 100.0f / 127);  // copy the set
    EXPECT_FLOAT_EQ(p.e->getParameter(p.e, kVoicePhonemeSet), 111.0f / 127);

    // A bank of version 3 carries no phoneme models, so the part keeps its
    // own; entry 71 at a set number must not load that set over it.
    model.setFormant(3, 0, 321.0f, 0.5f, 50.0f);
    // A version 3 bank is built from the current bank by cutting out the phoneme model block,
    // whose length is the sum of every model's record size, and writing 3 into the version byte.
    Bytes bank = p.chunk(false);
    uint32_t models = 0;
    for (const CPhoneme& m : p.synth->getParameters().phonemes) models += m.recordSize();
    Bytes v3(bank.begin(), bank.begin() + 8036);
    v3.insert(v3.end(), bank.begin() + 8036 + models, bank.end());
    v3[0] = 3;
    // All eight programs carry set number 26, so loading a set from the program entry would show
    // as a changed formant or set number.
    for (int k = 0; k < 8; ++k) putFloat(v3, voiceAt(k, kVoicePhonemeSet), 26);
    ASSERT_TRUE(p.give(v3, false));
    float f, l, w;
    model.formant(3, 0, f, l, w);
    EXPECT_EQ(f, 321.0f) << "the part's model was replaced by set 26";
    EXPECT_EQ(model.setNumber, 25);
    EXPECT_FLOAT_EQ(p.e->getParameter(p.e, kVoicePhonemeSet), 111.0f / 127);
    // Two reads in a row must give the same bytes, and a bank given back must read back unchanged.
    EXPECT_EQ(p.chunk(false), p.chunk(false));
    Bytes again = p.chunk(false);
    ASSERT_TRUE(p.give(again, false));
    EXPECT_EQ(p.chunk(false), again);
}

// Parts 0 and 1 both play program 2, so a mixer value set through either part lands in that
// program and is seen by the other part and by the engine.
TEST(HostChunks, PartsSharingAProgramShareItsMixerValues) {
    Plugin p;
    p.programChange(0, 2);
    p.programChange(1, 2);
    CPIBase& pi = p.synth->getParameters();
    pi.setMixerValue(1, kMixerReverb, 90.0f / 127);  // reverb send of part 1
    pi.setMixerValue(0, kMixerVoices, 4.0f / 127);   // voices of part 0
    EXPECT_FLOAT_EQ(p.programs().mixerValue(0, kMixerReverb), 90.0f);
    EXPECT_FLOAT_EQ(p.programs().programs[2][kVoiceReverbSend], 90.0f);
    EXPECT_EQ(p.programs().mixerValue(1, kMixerVoices), 4.0f);
    EXPECT_EQ(p.synth->getEngine().part[0].voiceCount, 4);
    // A host parameter acts on the selected part's program, here part 0's, and part 1 sees the
    // change because it plays the same program.
    p.e->setParameter(p.e, kVoiceVoices, 6.0f / 127);  // the selected part 0's program: voices 6
    EXPECT_EQ(p.programs().mixerValue(1, kMixerVoices), 6.0f);
    EXPECT_EQ(p.dispatch(effGetProgram), 2) << "the selected part's program, changed by MIDI";

    for (bool preset : {false, true}) {
        Bytes a = p.chunk(preset);
        ASSERT_TRUE(p.give(a, preset));
        EXPECT_EQ(p.chunk(preset), a) << (preset ? "preset" : "bank");
    }
}

// Each damaged field must be clamped when the bank is read: NaN becomes the program default
// (volume 80), very large values the top of the range, negatives 0, the voice count 16, part
// programs 7 or 0, and master time 55.7 is rounded down to 55.
TEST(HostChunks, FieldsOutOfRangeAreKeptAsTheNearestValue) {
    Plugin p;
    Bytes bank = p.chunk(false);
    putFloat(bank, voiceAt(0, kVoiceVolume), NAN);
    putFloat(bank, voiceAt(0, kVoicePan), 1e30f);
    putFloat(bank, voiceAt(0, kVoiceVelocity), -5);
    putFloat(bank, voiceAt(0, kVoiceVoices), 1e30f);
    putFloat(bank, mixerAt(3, kMixerProgram), 1e30f);
    putFloat(bank, mixerAt(4, kMixerProgram), -1e30f);
    putFloat(bank, mixerAt(5, kMixerLevel), 1e30f);
    putFloat(bank, mixerAt(6, kMixerPan), NAN);
    putFloat(bank, masterAt(kMasterLevel), 1e30f);
    putFloat(bank, masterAt(kMasterTime), 55.7f);
    putFloat(bank, masterAt(13), -1e30f);  // an entry without a name
    ASSERT_TRUE(p.give(bank, false));
    const float* v = p.programs().programs[0];
    EXPECT_EQ(v[kVoiceVolume], 80.0f) << "no number: the program default";
    EXPECT_EQ(v[kVoicePan], 127.0f);
    EXPECT_EQ(v[kVoiceVelocity], 0.0f);
    EXPECT_EQ(v[kVoiceVoices], 16.0f) << "the voice count list ends at 16";
    EXPECT_EQ(p.programs().partProgram[3], 7);
    EXPECT_EQ(p.programs().partProgram[4], 0);
    EXPECT_EQ(p.programs().mixer[5][kMixerLevel], 127.0f);
    EXPECT_EQ(p.programs().mixer[6][kMixerPan], 0.0f);
    EXPECT_EQ(p.programs().master[kMasterLevel], 127.0f);
    EXPECT_EQ(p.programs().master[kMasterTime], 55.0f);
    EXPECT_EQ(p.programs().master[13], 0.0f);  // an entry without a name
    Bytes a = p.chunk(false);
    ASSERT_TRUE(p.give(a, false));
    EXPECT_EQ(p.chunk(false), a);
}

// The other instance's bank differs from p's in a name and a note, so a refusal is visible only if
// p's bank and preset chunks both stay exactly as before.
TEST(HostChunks, ADamagedBankChangesNothing) {
    Plugin source;
    source.programs().setName(4, "Somewhere else");
    source.synth->getSequencer()->lists[2].insertNote(0, 960, 60);
    const Bytes other = source.chunk(false);
    Plugin p;
    const Bytes before = p.chunk(false);
    const Bytes beforePreset = p.chunk(true);
    Bytes badVersion = other;
    badVersion[0] = 5;
    Bytes badModel = other;
    std::memset(&badModel[8036], 0xFF, 64);  // a model's name without its end
    for (const Bytes& bad : {Bytes(other.begin(), other.end() - 1), Bytes(other.begin(), other.begin() + 9000),
                             badVersion, badModel}) {
        // Four damaged forms: one byte short, cut at 9000 bytes, version 5, and 64 bytes of 0xFF
        // where the first model's name starts, so the name has no end.
        EXPECT_FALSE(p.give(bad, false)) << bad.size();
        EXPECT_EQ(p.chunk(false), before);
        EXPECT_EQ(p.chunk(true), beforePreset);
    }
    // The undamaged bank is then accepted, so the refusals above came from the damage and not from
    // the source bank.
    EXPECT_TRUE(p.give(other, false));
    EXPECT_STREQ(p.programs().names[4], "Somewhere else");
}

// The program name limit is 25 bytes with the terminator, leaving 24 for text; kept is 23 bytes
// and the next character takes four, so the cut must drop that character whole and leave exactly
// kept.
TEST(HostText, RequestsWriteNoMoreThanTheirLimit) {
    Plugin p;
    // A name of many-byte characters that the 24-character cut falls inside.
    const std::string kept = "Ch\xC3\xB6r \xE2\x99\xAA\xE2\x99\xAA\xE2\x99\xAA \xE2\x99\xAA\xE2\x99\xAAx";  // 23 bytes
    const std::string name = kept + "\xF0\x9F\x8E\xB5 Stimme";
    p.dispatch(effSetProgramName, 0, 0, const_cast<char*>(name.c_str()));
    p.programs().setName(5, name.c_str());

    struct Request {
        Int32 opcode, index;
        IntPtr value;
        int limit;
    } requests[] = {{effGetParamLabel, kVoiceVolume, 0, 9},
                    {effGetParamName, kVoiceVolume, 0, 32},
                    {effGetParamName, -1, 0, 32},
                    {effGetParamName, kVoiceTimeCutoff, 0, 32},
                    {effGetParamDisplay, kVoiceVolume, 0, 32},
                    {effGetParamDisplay, kVoiceTimeCutoff, 0, 32},
                    {effGetProgramName, 0, 0, 25},
                    {effGetProgramNameIndexed, 5, 0, 25},
                    {effGetEffectName, 0, 0, 33},
                    {effGetVendorString, 0, 0, 65},
                    {effGetProductString, 0, 0, 65}};
    for (const Request& r : requests) {
        EXPECT_EQ(textBytes(r.opcode), r.limit) << r.opcode;
        unsigned char buffer[300];
        // The buffer is filled with 0xAA so that any byte the plug-in writes past its terminator
        // shows up.
        std::memset(buffer, 0xAA, sizeof buffer);
        p.dispatch(r.opcode, r.index, r.value, buffer);
        const size_t end = strnlen(reinterpret_cast<char*>(buffer), sizeof buffer);
        EXPECT_LT(end, size_t(r.limit)) << r.opcode << " " << r.index << ": no terminator within the limit";
        // Everything after the terminator must still hold the fill byte; one stray write fails the
        // whole request.
        for (size_t i = end + 1; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 0xAA) << r.opcode << " " << r.index << " wrote byte " << i;
        std::string text(reinterpret_cast<char*>(buffer), end);
        EXPECT_TRUE(validUtf8(text)) << r.opcode << " " << text;
        // Labels are empty, and so is any text for an index outside the 86 parameters.
        if (r.opcode == effGetParamLabel || r.index < 0 || r.index >= 86) {
            EXPECT_EQ(text, "") << r.opcode;
        }
        if (r.opcode == effGetProgramName || r.opcode == effGetProgramNameIndexed) {
            EXPECT_EQ(text, kept) << "cut before the character the limit falls in";
        }
    }
    // Every parameter's name and display text fits as it is.
    for (Int32 i = 0; i < 86; ++i) {
        // A display text for every parameter must end before kExtendedParamStrBytes, so no
        // host-side limit ever cuts it.
        char scratch[CVSTSynth::kAnswerBytes] = {};
        p.synth->getParameterDisplay(i, scratch);
        EXPECT_LT(std::strlen(scratch), size_t(kExtendedParamStrBytes)) << i << " " << scratch;
    }
}

// A stored name is padded with zeros up to kNameLen; a long name ending in a three-byte character
// loses that character whole rather than keeping part of it.
TEST(HostText, StoredNamesAreZeroPaddedAndWhole) {
    Plugin p;
    p.dispatch(effSetProgramName, 0, 0, const_cast<char*>("ab"));
    const char* stored = p.programs().names[0];
    for (int i = 2; i < kNameLen; ++i) EXPECT_EQ(stored[i], 0) << i;
    // 31 bytes would end inside the last character: it is left out whole.
    std::string name = std::string(29, 'x') + "\xE2\x99\xAA";
    p.dispatch(effSetProgramName, 0, 0, name.data());
    EXPECT_EQ(std::string(p.programs().names[0]), std::string(29, 'x'));
    Bytes preset = p.chunk(true);
    // In the preset chunk the name follows the first four bytes; its padding past the 29 kept
    // bytes must be zero as well.
    for (int i = 4 + 29; i < 4 + kNameLen; ++i) EXPECT_EQ(preset[size_t(i)], 0) << i;
}

// Each song setter refuses or clamps a bad value: a negative or reversed loop range leaves the
// loop as it was, denominator 6 gives 4, quantize 30 gives 4, and swing 250 gives 99.
TEST(HostChunks, SongSettingsTakenOnlyAsAStoredSongHoldsThem) {
    Plugin p;
    CSequencer* seq = p.synth->getSequencer();
    const int start = seq->loopStart, end = seq->loopEnd;
    seq->setLoopRange(-3840, 7680);
    seq->setLoopRange(7680, 3840);
    EXPECT_EQ(seq->loopStart, start);
    EXPECT_EQ(seq->loopEnd, end);
    seq->setTimeSignature(3, 6);
    EXPECT_EQ(seq->timeSigDenominator, 4);
    seq->setQuantizeValue(30);
    EXPECT_EQ(seq->quantizeValue, 4);
    seq->setSwing(250);
    EXPECT_EQ(seq->swing, 99.0f);
    seq->setTempo(5);
    seq->setTimeSignature(7, 8);
    // A session saved and opened again in a new instance.
    Bytes saved = p.chunk(false);
    Plugin q;
    ASSERT_TRUE(q.give(saved, false));
    EXPECT_EQ(q.synth->getSequencer()->swing, 99.0f);
    EXPECT_EQ(q.synth->getSequencer()->getTempo(), 5.0f);
    EXPECT_EQ(q.chunk(false), saved);
}
