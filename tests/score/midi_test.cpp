#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/engine.h"
#include "files/global_data.h"
#include "params/midi_assign.h"
#include "plugin/vst_synth.h"
#include "score/midi.h"
#include "score/tuning.h"

using namespace vst;

namespace {

IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

int msg(int status, int d1, int d2) { return status + d1 * 256 + d2 * 65536; }

// A plug-in object in-process with its own MIDI object; notes are played by
// the part itself (no live hook).
struct MidiFixture : ::testing::Test {
    std::unique_ptr<CVSTSynth> synth = std::make_unique<CVSTSynth>(quietHost);
    CMIDI* midi = synth->getMidi();
    CEngine& engine = synth->getEngine();
    uint32_t block = 0;

    void SetUp() override {
        ASSERT_NE(midi, nullptr);
        midi->keysToSequencer = false;
    }
    void send(int m) {
        midi->enqueue(block, m);
        midi->step(block++);
    }
    // Makes part 0 monophonic or polyphonic with n voices.
    void voices(int n) {
        engine.part[0].voiceCount = n;
        for (int p = 1; p < 8; ++p) engine.part[p].voiceCount = 0;
        engine.allocate();
    }
};

TEST(MIDIQueue, FullRingDropsTheNewestAndKeepsOrder) {
    CMIDIQueue q;
    int accepted = 0;
    for (int i = 0; i < 300; ++i) accepted += q.enqueue(5, i, -1, 0, 0) ? 1 : 0;
    EXPECT_EQ(accepted, 255);
    EXPECT_EQ(q.nextDue(4), nullptr);  // due only from its block on
    int expect = 0;
    while (const CMIDIQueueEntry* e = q.nextDue(5)) {
        EXPECT_EQ(e->message, expect++);
        q.consume();
    }
    EXPECT_EQ(expect, 255);
    // The display reader is independent of the main one.
    EXPECT_NE(q.nextDisplayDue(5), nullptr);
}

TEST_F(MidiFixture, MonophonicLowKeyPriorityAndReleaseToHeldKey) {
    voices(1);
    synth->getPrograms().valuesOfPart(0)[kVoicePriority] = 1;  // "Low key"
    send(msg(0x90, 60, 100));
    EXPECT_EQ(engine.slot[0].note, 60);
    send(msg(0x90, 64, 100));
    EXPECT_EQ(engine.slot[0].note, 60) << "a higher key is ignored";
    send(msg(0x90, 55, 90));
    EXPECT_EQ(engine.slot[0].note, 55);
    EXPECT_EQ(engine.slot[0].legato, 1);
    // Releasing the sounding key continues with the lowest held one.
    send(msg(0x80, 55, 0));
    EXPECT_EQ(engine.slot[0].note, 60);
    EXPECT_EQ(engine.slot[0].gate, 1);
    send(msg(0x90, 60, 0));  // velocity 0 releases
    EXPECT_EQ(engine.slot[0].note, 64);
    send(msg(0x80, 64, 0));
    EXPECT_EQ(engine.slot[0].gate, 0);

    // "Last key": every new key takes over; release returns to the highest held.
    synth->getPrograms().valuesOfPart(0)[kVoicePriority] = 0;
    send(msg(0x90, 50, 100));
    send(msg(0x90, 70, 100));
    send(msg(0x90, 65, 100));
    EXPECT_EQ(engine.slot[0].note, 65);
    send(msg(0x80, 65, 0));
    EXPECT_EQ(engine.slot[0].note, 70);
}

TEST_F(MidiFixture, PolyphonicPartTakesFreeSlotsAndReleasesByKey) {
    voices(3);
    send(msg(0x90, 60, 100));
    send(msg(0x90, 64, 100));
    send(msg(0x90, 67, 100));
    int held = 0;
    for (int s = 0; s < 3; ++s) held += engine.slot[s].gate;
    EXPECT_EQ(held, 3);
    send(msg(0x80, 64, 0));
    for (int s = 0; s < 3; ++s)
        if (engine.slot[s].note == 64) {
            EXPECT_EQ(engine.slot[s].gate, 0);
        }
    send(msg(0x90, 72, 100));  // a fourth key on three busy slots steals one
    bool found = false;
    for (int s = 0; s < 3; ++s) found |= engine.slot[s].note == 72 && engine.slot[s].gate;
    EXPECT_TRUE(found);
}

TEST_F(MidiFixture, MutedPartPlaysNoNoteButSoloWins) {
    voices(1);
    engine.part[0].mute = 1;
    send(msg(0x90, 60, 100));
    EXPECT_EQ(engine.slot[0].gate, 0);
    engine.part[0].mute = 0;
    engine.part[2].solo = 1;  // another part soloed silences part 0
    send(msg(0x90, 60, 100));
    EXPECT_EQ(engine.slot[0].gate, 0);
    engine.part[2].solo = 0;
    send(msg(0x90, 60, 100));
    EXPECT_EQ(engine.slot[0].gate, 1);
}

TEST_F(MidiFixture, PitchBendWheelAndAftertouch) {
    voices(1);
    send(msg(0xE0, 0x00, 0x40));
    EXPECT_FLOAT_EQ(midi->pitchBend[0], 0.5f + 0.0000001f);
    EXPECT_NEAR(synth->getParameters().getVoiceValue(0, kVoicePitchbend), 0.5f, 1e-4f);
    send(msg(0xE0, 0x7F, 0x7F));
    EXPECT_NEAR(midi->pitchBend[0], 127.0f / 128 + 127.0f / 16384, 1e-6f);
    send(msg(0xB0, 1, 127));
    EXPECT_NEAR(midi->modWheel[0], 1.0f, 1e-6f);
    send(msg(0xD0, 64, 0));
    EXPECT_NEAR(engine.part[0].pressure, 64.0f / 127, 1e-6f);
    // A message on another channel does not reach part 0.
    send(msg(0xD5, 10, 0));
    EXPECT_NEAR(engine.part[0].pressure, 64.0f / 127, 1e-6f);
}

TEST_F(MidiFixture, LearnedControllerMovesVolumeOfEveryPartOnTheChannel) {
    CMIDIAssign::setDefaults();
    synth->getPrograms().mixer[3][kMixerChannel] = 0;  // part 3 listens on channel 1 too
    midi->assignment.learn(0, 12);
    send(msg(0xB0, 7, 100));
    EXPECT_EQ(CMIDIAssign::find(0, 12), 7);
    send(msg(0xB0, 7, 64));
    EXPECT_NEAR(synth->getParameters().getVoiceValue(0, kVoiceVolume), 64.0f / 127, 1e-4f);
    EXPECT_NEAR(synth->getParameters().getVoiceValue(3, kVoiceVolume), 64.0f / 127, 1e-4f);
    EXPECT_NEAR(synth->getParameters().getVoiceValue(1, kVoiceVolume),
                synth->getParameters().getVoiceValue(2, kVoiceVolume), 1e-6f)
        << "parts on other channels keep their volume";
    CMIDIAssign::setDefaults();
}

TEST_F(MidiFixture, KeySplitAdmitsOnlyItsRange) {
    voices(1);
    synth->getPrograms().mixer[0][kMixerSplitLow] = 60;
    synth->getPrograms().mixer[0][kMixerSplitHigh] = 72;
    send(msg(0x90, 59, 100));
    EXPECT_EQ(engine.slot[0].gate, 0);
    EXPECT_FALSE(midi->keyboard.isHeld(0, 59));
    send(msg(0x90, 72, 100));
    EXPECT_EQ(engine.slot[0].gate, 1);
    EXPECT_TRUE(midi->admitsKey(0, 10) == false);
    synth->getPrograms().mixer[0][kMixerSplitHigh] = 50;  // high below low: no split
    EXPECT_TRUE(midi->admitsKey(0, 10));
}

// A key held into the next one glides there in equal steps per block over
// the glide time in seconds, and from mid-glide on to a third key; a
// detached key starts on its own pitch.
TEST_F(MidiFixture, LegatoKeysGlideOverTheGlideTime) {
    voices(1);
    synth->getParameters().setVoiceValue(0, kVoiceGlide, 50.0f / 127, true);  // 0.1 s
    std::vector<float> out(2 * kEngineBlock);
    auto sung = [&] {
        engine.renderBlock(out.data());
        return 69 + double(engine.slot[0].pitch - engine.part[0].current[kVoicePitchOffset]) * 192;
    };
    const double blocks = 0.1 * 1000 / globalData().blockMilliseconds;

    send(msg(0x90, 60, 100));
    EXPECT_NEAR(sung(), 60, 1e-3);
    send(msg(0x90, 67, 100));  // 60 still held
    ASSERT_EQ(engine.slot[0].legato, 1);
    for (int k = 0; k <= int(blocks) + 2; ++k)
        ASSERT_NEAR(sung(), 60 + 7 * std::min(k / blocks, 1.0), 1e-3) << "block " << k;

    // Half-way up to 72 the key is let go, and the glide turns back to the
    // held 67 from where it stood: one step on from the block just sung.
    send(msg(0x90, 72, 100));
    for (int k = 0; k < int(blocks / 2); ++k) sung();
    const double from = sung() + 5 / blocks;
    EXPECT_GT(from, 68.5);
    EXPECT_LT(from, 71);
    send(msg(0x80, 72, 0));
    ASSERT_EQ(engine.slot[0].note, 67) << "the latest held key takes over";
    for (int k = 0; k <= int(blocks) + 2; ++k)
        ASSERT_NEAR(sung(), from + (67 - from) * std::min(k / blocks, 1.0), 1e-3) << "block " << k;

    // Every key up, then a new one: no glide.
    send(msg(0x80, 67, 0));
    send(msg(0x80, 60, 0));
    send(msg(0x90, 48, 100));
    EXPECT_EQ(engine.slot[0].legato, 0);
    EXPECT_NEAR(sung(), 48, 1e-3);
}

// Voice entry 62 scales a note's level by 2^(-t) per octave from A4.
TEST_F(MidiFixture, KeyScalingSetsTheNoteLevelByOctaveFromA4) {
    voices(1);
    // New programs' Reson (32) scales a little already: start from none.
    synth->getParameters().setVoiceValue(0, kVoiceReson, 0, true);
    std::vector<float> out(2 * kEngineBlock);
    auto levelOf = [&](int key) {
        send(msg(0x90, key, 127));  // velocity gain 1 from the first block
        engine.renderBlock(out.data());
        float level = engine.slot[0].baseLevel;
        send(msg(0x80, key, 0));
        return level;
    };
    const float a4 = levelOf(69);
    ASSERT_GT(a4, 0);
    EXPECT_NEAR(levelOf(81) / a4, 1, 1e-4) << "no key scaling at 0";
    synth->getParameters().setVoiceValue(0, kVoiceReson, 1, true);
    const float scaled = levelOf(69);
    EXPECT_NEAR(scaled / a4, 1, 1e-4) << "A4 keeps its level";
    struct Case {
        float t;
        int key;
        float factor;
    } cases[] = {{1, 81, 0.5f}, {1, 57, 2}, {1, 93, 0.25f}, {0.5f, 81, 0.7071f}};
    for (const Case& c : cases) {
        synth->getParameters().setVoiceValue(0, kVoiceReson, c.t, true);
        EXPECT_NEAR(levelOf(c.key) / a4, c.factor, 1e-3) << c.t << " at key " << c.key;
    }
}

TEST_F(MidiFixture, TickLengthAndAllNotesOff) {
    voices(1);
    midi->setTickLength(300);
    midi->setTickLength(5);
    midi->setTickLength(1000);
    EXPECT_EQ(midi->tickLength, 300.0f) << "out of range lengths are ignored";
    midi->setTickLength(229.6875f);  // 120 BPM at 44100 Hz
    EXPECT_NEAR(midi->tempoRatio, 1.0f, 1e-4f);
    send(msg(0x90, 60, 100));
    send(msg(0xB0, 123, 0));
    EXPECT_EQ(engine.slot[0].gate, 0);
    EXPECT_FALSE(midi->keyboard.anyHeld(0));
}

// ---- tunings ----

TEST(Tuning, ScalaSevenNotesRepeatsAtTheOctaveFromKey60) {
    const char scl[] =
        "! major.scl\n!\nA major scale\n 7\n!\n 9/8\n 5/4\n 4/3\n 3/2\n 5/3\n 15/8\n 2/1\n";
    float pitch[128];
    CTuning::equalTemperament(pitch);
    ASSERT_EQ(CTuning::read(scl, sizeof scl - 1, pitch), CTuning::kOk);
    EXPECT_NEAR(pitch[60], -0.046875f, 1e-6f);
    EXPECT_NEAR(pitch[67], 1.0f / 16 - 0.046875f, 1e-6f) << "key 67 is degree 0 an octave up";
    EXPECT_NEAR(pitch[61], std::log2(9.0f / 8) / 16 - 0.046875f, 1e-6f);
    EXPECT_NEAR(pitch[59], -1.0f / 16 - 0.046875f + std::log2(15.0f / 8) / 16, 1e-6f);
    // Cents and a bare integer ratio.
    const char cents[] = "!\n\n 2\n 700.0\n 2\n";
    ASSERT_EQ(CTuning::read(cents, sizeof cents - 1, pitch), CTuning::kOk);
    EXPECT_NEAR(pitch[61], 700.0f / 19200 - 0.046875f, 1e-6f);
    EXPECT_NEAR(pitch[62], 1.0f / 16 - 0.046875f, 1e-6f);
}

TEST(Tuning, BadScalaFilesLeaveThePitchesAlone) {
    struct Case {
        const char* text;
        CTuning::Result result;
    } cases[] = {
        {"! x\nd\n 0\n", CTuning::kBadNoteCount},
        {"! x\nd\n 129\n 100.0\n", CTuning::kBadNoteCount},
        {"! x\nd\n 3\n 100.0\n 200.0\n", CTuning::kMissingDegrees},
        {"! x\nd\n 2\n 1/0\n abc\n", CTuning::kMissingDegrees},
        {"no format here\n", CTuning::kUnknownFormat},
        {"; anamark\n[Exact Tuning]\nbasefreq = 8.17\n", CTuning::kNoNotes},
        // More than 16 octaves from the reference: cents, a ratio, a
        // negative cents value, an AnaMark note; the last note line of a
        // file still refuses all of it.
        {"! x\nd\n 2\n 19200.1\n 2/1\n", CTuning::kOutOfRange},
        {"! x\nd\n 2\n 100.0\n 65537/1\n", CTuning::kOutOfRange},
        {"! x\nd\n 1\n -1e30\n", CTuning::kOutOfRange},
        {"; anamark\n[Exact Tuning]\nnote 60 = 6000\nnote 61 = 25200.5\n", CTuning::kOutOfRange},
        {"; anamark\n[Exact Tuning]\nnote 60 = 6000\nnote 0 = -13200.5\n", CTuning::kOutOfRange},
    };
    for (const Case& c : cases) {
        float pitch[128];
        CTuning::equalTemperament(pitch);
        EXPECT_EQ(CTuning::read(c.text, std::strlen(c.text), pitch), c.result) << c.text;
        for (int k = 0; k < 128; ++k) ASSERT_EQ(pitch[k], float(k - 69) / 192) << c.text;
    }
}

TEST(Tuning, AnaMarkSetsTheKeysItNames) {
    const char tun[] = "; AnaMark tuning\n[Exact Tuning]\nnote 60=6000.0\nnote 61 = 6150\nnote 300=1\n";
    float pitch[128];
    CTuning::equalTemperament(pitch);
    ASSERT_EQ(CTuning::read(tun, sizeof tun - 1, pitch), CTuning::kOk);
    EXPECT_NEAR(pitch[60], -0.046875f, 1e-7f);
    EXPECT_NEAR(pitch[61], 150.0f / 19200 - 0.046875f, 1e-7f);
    EXPECT_EQ(pitch[62], float(62 - 69) / 192);

    // Sixteen octaves from the reference are still a tuning.
    const char far[] = "; AnaMark tuning\n[Exact Tuning]\nnote 0 = -13200\nnote 127 = 25200\n";
    ASSERT_EQ(CTuning::read(far, sizeof far - 1, pitch), CTuning::kOk);
    EXPECT_NEAR(pitch[127], 1 - 0.046875f, 1e-6f);
}

TEST_F(MidiFixture, IgnoredTuningFileKeepsEqualTemperamentAndIsLogged) {
    const char bad[] = "! x\nd\n 200\n";
    EXPECT_FALSE(midi->applyTuning(2, bad, sizeof bad - 1, "Tuning/part3.scl"));
    EXPECT_FALSE(midi->tuned[2]);
    EXPECT_EQ(midi->keyPitch(2, 60), float(60 - 69) / 192);
    std::string log;
    if (FILE* f = std::fopen((std::string(std::getenv("LYRENA_HOME")) + "Debug.txt").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) log = line;
        std::fclose(f);
    }
    EXPECT_NE(log.find("part3.scl ignored"), std::string::npos) << log;
    const char good[] = "!\nd\n 1\n 2/1\n";
    EXPECT_TRUE(midi->applyTuning(2, good, sizeof good - 1, "x"));
    EXPECT_TRUE(midi->tuned[2]);
    EXPECT_NEAR(midi->keyPitch(2, 61), 1.0f / 16 - 0.046875f, 1e-6f);
}

// The assignment file lives in the user's folder; the installation folder's
// copy is only the start of a user who has none, and is never written.
TEST(MidiAssignmentFile, KeptInTheUsersFolderNotTheInstallationFolder) {
    char pattern[] = "/tmp/lyrena-assign-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern, install = root + "/install/", config = root + "/config";
    ASSERT_EQ(mkdir(install.c_str(), 0755), 0);
    const std::string installCopy = install + CMIDI::kAssignmentFile;
    const std::string userCopy = config + "/lyrena/" + CMIDI::kAssignmentFile;

    const std::string previousConfig = std::getenv("XDG_CONFIG_HOME");
    char previousFolder[sizeof globalData().installFolder];
    std::memcpy(previousFolder, globalData().installFolder, sizeof previousFolder);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::snprintf(globalData().installFolder, sizeof globalData().installFolder, "%s", install.c_str());
    auto readFile = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    CMIDIAssign::setDefaults();
    CMIDIAssign::assign(0, 20, 5);
    ASSERT_TRUE(CMIDIAssign::save(installCopy.c_str()));
    const std::string installed = readFile(installCopy);
    CMIDIAssign::setDefaults();
    {
        CMIDI midi(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(CMIDIAssign::find(0, 20), 5) << "the installation folder's copy while the user has none";
        CMIDIAssign::assign(0, 30, 9);
    }
    EXPECT_EQ(CMIDI::assignmentFile(), userCopy);
    EXPECT_EQ(readFile(installCopy), installed) << "the installation folder's copy is never written";

    // Once the user has assignments of their own, the installation copy no longer counts.
    CMIDIAssign::assign(0, 40, 6);
    ASSERT_TRUE(CMIDIAssign::save(installCopy.c_str()));
    CMIDIAssign::setDefaults();
    {
        CMIDI midi(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(CMIDIAssign::find(0, 30), 9);
        EXPECT_EQ(CMIDIAssign::find(0, 20), 5);
        EXPECT_EQ(CMIDIAssign::find(0, 40), -1);
    }

    std::memcpy(globalData().installFolder, previousFolder, sizeof previousFolder);
    setenv("XDG_CONFIG_HOME", previousConfig.c_str(), 1);
    CMIDIAssign::setDefaults();
    std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
