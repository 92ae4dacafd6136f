// Parameter values: storage, conversion into engine units and display text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "files/global_data.h"
#include "params/pi_base.h"
#include "params/value_lists.h"
#include "plugin/vst_synth.h"

using namespace vst;

namespace {

// A host callback that answers only the version query, with 2400, and returns 0 for everything
// else, so the synth can run without a real host.
IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

struct Params : testing::Test {
    // Members are initialised in declaration order, so synth must stay first: the references below
    // are taken from it.
    std::unique_ptr<CVSTSynth> synth = std::make_unique<CVSTSynth>(quietHost);
    CPIBase& pi = synth->getParameters();
    CEngine& engine = synth->getEngine();
    CVSTProgram& programs = synth->getPrograms();

    // Turns a raw value into the normalised form the host sends by dividing by the entry's
    // maximum; true asks for the value to apply at once rather than glide.
    void setRaw(int entry, float raw) { pi.setVoiceValue(0, entry, raw / pi.voiceDescriptor(entry).maximum, true); }
    std::string voiceText(int entry, float raw) {
        setRaw(entry, raw);
        return pi.voiceText(0, entry);
    }
};

}  // namespace

TEST_F(Params, ConversionsIntoEngineUnits) {
    // Voices at 1.0: 127 is beyond its list, which ends at 16.
    pi.setVoiceValue(0, kVoiceVoices, 1.0f, true);
    // The stored value is clamped to the list end, and the engine and the mixer view both pick up
    // the clamped 16.
    EXPECT_EQ(programs.valuesOfPart(0)[kVoiceVoices], 16.0f);
    EXPECT_EQ(engine.part[0].voiceCount, 16);
    EXPECT_EQ(programs.mixerValue(0, kMixerVoices), 16.0f) << "the mixer shows the program's voices";

    // Raw 126 is the top count, 256; raw 127 means 0, shown as "auto" below; raw 7 gives 16.
    setRaw(kVoicePartials, 126);
    EXPECT_EQ(engine.part[0].current[kVoicePartials], 256.0f);
    setRaw(kVoicePartials, 127);
    EXPECT_EQ(engine.part[0].current[kVoicePartials], 0.0f);
    setRaw(kVoicePartials, 7);
    EXPECT_EQ(engine.part[0].current[kVoicePartials], 16.0f);

    setRaw(kVoiceVolume, 0);
    // Raw 0 drops to the tiny floor, below the -60 dB where the curve starts; raw 127 gives
    // 10^((−60 + 80) / 20) = 10.
    EXPECT_FLOAT_EQ(engine.part[0].target[kVoiceVolume], 0.0000001f) << "silence, not -60 dB";
    setRaw(kVoiceVolume, 127);
    EXPECT_NEAR(engine.part[0].target[kVoiceVolume], 10.0f, 1e-4);
    // The immediate flag copies the target straight into current.
    EXPECT_EQ(engine.part[0].current[kVoiceVolume], engine.part[0].target[kVoiceVolume]) << "immediate";

    // Semitone keeps whole steps; glide time becomes a per-block coefficient.
    setRaw(kVoiceSemitone, 60.3f);
    // 60.3 is stored as 60, and the engine gets (60 − 48) / 192 plus a fixed offset.
    EXPECT_EQ(programs.valuesOfPart(0)[kVoiceSemitone], 60.0f);
    EXPECT_NEAR(engine.part[0].current[kVoiceSemitone], 12.0f / 192 + 0.6470571f, 1e-6);
    setRaw(kVoiceGlide, 50);  // 10^2 ms = 0.1 s
    float blocks = 0.1f * 1000 / globalData().blockMilliseconds;
    // Raw 50 is 10^(50/25) = 100 ms. After `blocks` control steps the remaining distance is (1 −
    // c)^blocks = 0.2, so the glide covers 80 % of the way in that time.
    EXPECT_NEAR(engine.part[0].current[kVoiceGlide], 1 - std::pow(0.2f, 1 / blocks), 1e-6);
    EXPECT_NEAR(engine.part[0].glideLength, 0.1f * 30720, 1e-2);

    // EQ changes ask for a band rebuild.
    engine.part[0].eqUpdate[kEQMid] = 0;
    // The band flag was cleared just before, so a 1 here can come only from this change.
    setRaw(kVoiceEqMidFrequency, 64);
    EXPECT_EQ(engine.part[0].eqUpdate[kEQMid], 1);
    // 64/127 mapped linearly onto 200 to 8000 Hz.
    EXPECT_NEAR(engine.part[0].target[kVoiceEqMidFrequency], (64.0f / 127 + 1e-7f) * 7800 + 200, 1e-2);
}

TEST_F(Params, DelaySyncReappliesItsTimes) {
    // Raw 61 first without sync, to have a free-running value to compare against once sync is off
    // again.
    setRaw(kVoiceDelay1, 61);
    float unsynced = engine.part[0].current[kVoiceDelay1];
    EXPECT_LT(unsynced, 0.99f);
    setRaw(kVoiceDelaySync, 1);
    EXPECT_EQ(engine.part[0].current[kVoiceDelay1], 36.0f) << "61/127 of ten items: 1/16 dotted, 36 units";
    setRaw(kVoiceDelaySync, 0);
    // Turning sync off restores exactly the earlier unsynced value.
    EXPECT_EQ(engine.part[0].current[kVoiceDelay1], unsynced);
}

TEST_F(Params, MixerMasterAndPresets) {
    // The two split points keep low ≤ high: a low split alone sets high to 108, a high split below
    // the low one pulls low down with it, and low 0 clears both and shows "-".
    pi.setMixerValue(1, kMixerSplitLow, 60.0f / 127);
    EXPECT_EQ(programs.mixer[1][kMixerSplitLow], 60.0f);
    EXPECT_EQ(programs.mixer[1][kMixerSplitHigh], 108.0f) << "a low split alone splits up to the top";
    pi.setMixerValue(1, kMixerSplitHigh, 40.0f / 127);
    EXPECT_EQ(programs.mixer[1][kMixerSplitLow], 40.0f);
    pi.setMixerValue(1, kMixerSplitLow, 0);
    EXPECT_EQ(programs.mixer[1][kMixerSplitHigh], 0.0f);
    EXPECT_STREQ(pi.mixerText(1, kMixerSplitLow), "-");

    pi.applyReverbPreset(7);  // "Bathroom": 39 2 86 25 126
    EXPECT_EQ(programs.master[kMasterPredelay], 39.0f);
    EXPECT_EQ(programs.master[kMasterTime], 39.0f);
    EXPECT_EQ(programs.master[kMasterDamping], 126.0f);
    // 39 / 127 × 4410 + 1 ≈ 1355.3, truncated to 1355 samples.
    EXPECT_EQ(engine.reverb.predelay, int(39.0f / 127 * 4410 + 1));
    EXPECT_NEAR(engine.reverb.time, std::pow(2.0f, 3.9f) * 0.05f, 1e-5);
    pi.setMasterValue(kMasterTime, 1.0f);
    EXPECT_EQ(engine.reverb.time, 999999.0f);
    EXPECT_STREQ(pi.masterText(kMasterTime), "endless");
}

TEST_F(Params, SampleRateIndexOnlyForKnownRates) {
    pi.setSampleRate(48000);
    EXPECT_EQ(globalData().rateIndex, 10);
    // An unlisted rate keeps the previous index, but the sample rate itself is still stored.
    pi.setSampleRate(50000);
    EXPECT_EQ(globalData().rateIndex, 10);
    EXPECT_EQ(globalData().sampleRate, 50000);
    pi.setSampleRate(44100);
    EXPECT_EQ(globalData().rateIndex, 11);
}

TEST_F(Params, DisplayTexts) {
    struct Case {
        int entry;
        float raw;
        const char* text;
    } cases[] = {
        {kVoiceVolume, 0, "-100 dB"}, {kVoiceVolume, 127, "+20 dB"}, {kVoicePartials, 127, "auto"},
        {kVoicePartials, 126, "256"}, {kVoiceBrightness, 127, "+100 %"}, {kVoiceBrightness, 0, "-100 %"},
        {kVoiceBright, 127, "0.0 dB/Oct"}, {kVoiceBright, 0, "30.0 dB/Oct"}, {kVoiceBend, 12, "+/-12"},
        {kVoiceSemitone, 60, "+12"}, {kVoiceFine, 40, "-2.00 ct"}, {kVoiceFine, 100, "+50.0 ct"},
        {kVoiceLanguage, 1, "German"}, {kVoiceVoiceModel, 1, "Time model"}, {kVoiceVoices, 12, "12 Voices"},
        {kVoiceReverbSend, 0, "-100 dB"}, {kVoiceLevel, 40, " +0 dB"}, {kVoicePhonemeSet, 111, "Phoneme set"},
        {kVoiceFormantRel, 0, "0.50 x"}, {kVoiceLevelRel, 127, "7.74 x"}, {kVoiceEqLowFrequency, 0, "50.0 Hz"},
        {kVoiceEqHighFrequency, 127, "16.0 kHz"}, {kVoiceLevelSource, 4, "ModWheel"}, {kVoiceGlide, 0, " 0.0 ms"},
        // Glide shows the time the voice takes, as the engine receives it.
        {kVoiceGlide, 46, "69.2 ms"}, {kVoiceGlide, 50, "0.100 s"},
    };
    // Each case sets part 0's raw value and reads back its display text.
    for (const Case& c : cases) EXPECT_EQ(voiceText(c.entry, c.raw), c.text) << c.entry << " at " << c.raw;

    char t[32];
    CPIBase::timeText(0.5f, t, sizeof t);
    EXPECT_STREQ(t, "0.500 s");
    CPIBase::timeText(150, t, sizeof t);
    EXPECT_STREQ(t, "150 s");
    CPIBase::numberText(2, 25000, t, sizeof t);
    EXPECT_STREQ(t, "20.00 kHz");
    CPIBase::numberText(1, 12.5f, t, sizeof t);
    EXPECT_STREQ(t, "12.50 %");

    // Mixer and master texts read the stored raw values directly, so writing the arrays is enough:
    // channel 9 is shown as "Channel 10".
    programs.mixer[0][kMixerLevel] = 0;
    EXPECT_STREQ(pi.mixerText(0, kMixerLevel), " off");
    programs.mixer[0][kMixerChannel] = 9;
    EXPECT_STREQ(pi.mixerText(0, kMixerChannel), "Channel 10");
    programs.master[kMasterTime] = 10;
    EXPECT_STREQ(pi.masterText(kMasterTime), " 0.10 s");
}

TEST_F(Params, HostParametersAnswerThroughTheDisplayTexts) {
    // The same texts are reached through the AEffect function pointers, as a host calls them:
    // setParameter takes a normalised value, and the dispatcher writes into the caller's buffer.
    AEffect* e = synth->getAeffect();
    e->setParameter(e, kVoiceVolume, 0);
    char text[64];
    e->dispatcher(e, effGetParamDisplay, kVoiceVolume, 0, text, 0);
    EXPECT_STREQ(text, "-100 dB");
    e->dispatcher(e, effGetParamName, kVoiceVoiceModel, 0, text, 0);
    EXPECT_STREQ(text, "Voice model");
}
