// The editor's value routing: each group and system command reaches its
// target, reads back and names its value; the addresses of the voice and
// mixer reach the part they carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/voice_entries.h"
#include "files/global_data.h"
#include "params/master_entries.h"
#include "params/mixer_entries.h"
#include "plugin/editor_actions.h"
#include "plugin/editor_routing.h"
#include "plugin/vst_synth.h"
#include "score/midi.h"
#include "score/sequencer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/midi_events.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

using namespace vst;

namespace {

// What the plug-in asked of its host.
struct HostLog {
    // Every opcode the plug-in sends is tallied here: each audioMasterUpdateDisplay adds to
    // updates, and each audioMasterAutomate appends its (index, value) pair in the order sent.
    int updates = 0;
    std::vector<std::pair<int, float>> automated;
};
// recordingHost is passed as a plain function pointer and gets no pointer to the fixture, so the
// log it fills must live at namespace scope. SetUp and many tests reset it before the step they
// check.
HostLog hostLog;

// Answers a version query with 2400 and every other opcode with 0. It only records the two opcodes
// the tests count and leaves all others unanswered.
IntPtr recordingHost(AEffect*, Int32 opcode, Int32 index, IntPtr, void*, float value) {
    if (opcode == audioMasterUpdateDisplay) ++hostLog.updates;
    if (opcode == audioMasterAutomate) hostLog.automated.push_back({index, value});
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The editor around the routing, as far as the routing reaches it.
struct FakeEditor : CEditorActions {
    // Each dialog takes the front path, so paths pushed for a sequence of commands are used in
    // that order, one per dialog.
    std::deque<std::string> answers;  // the paths the dialogs return; empty: cancelled
    std::vector<FileDialog> dialogs;
    std::vector<std::string> waitBoxes;
    int waitBoxesHidden = 0;
    int refreshes = 0;
    std::vector<std::pair<int, int>> redrawn;
    std::vector<int> selectedParts;
    std::vector<std::pair<int, int>> preferences;
    std::vector<std::pair<int, float>> registry;
    bool scoreChanges = false;
    int scoreActions = 0;

    // Every dialog kind is logged before the answer is taken, so a cancelled dialog still counts
    // as an ask. Returning false when no path is queued is how a test makes the routing see a
    // cancel.
    bool chooseFile(FileDialog kind, const char*, std::string& path) override {
        dialogs.push_back(kind);
        if (answers.empty()) return false;
        path = answers.front();
        answers.pop_front();
        return true;
    }
    void openPreferences(int x, int y) override { preferences.push_back({x, y}); }
    void showWaitBox(const char* text) override { waitBoxes.push_back(text); }
    void hideWaitBox() override { ++waitBoxesHidden; }
    void refreshAll() override { ++refreshes; }
    void redraw(int group, int address) override { redrawn.push_back({group, address}); }
    void partSelected(int part) override { selectedParts.push_back(part); }
    void registryAction(int address, float x) override { registry.push_back({address, x}); }
    // The return value tells the routing whether the score changed; the tests set scoreChanges to
    // see whether a refresh follows only a change.
    bool scoreAction(int) override {
        ++scoreActions;
        return scoreChanges;
    }
};

// Paths for files the tests write, under the directory named by XDG_CONFIG_HOME, which the
// environment must set. temp("") yields that directory with a trailing slash, which SetUp creates.
std::string temp(const char* name) { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/" + name; }

// Gives -1 when the file cannot be opened, which the tests read as "nothing was written".
// Otherwise it seeks to the end and gives the byte count.
long fileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fclose(f);
    return n;
}

// Voice and mixer addresses carry the part as a multiple of this stride. For example, part 3's pan
// is kVoicePan + 3 * kStride.
constexpr int kStride = CEditorRouting::kPartStride;

class EditorRouting : public ::testing::Test {
protected:
    // Order matters here: the routing needs the synth, and the recorder it owns is then handed to
    // the synth so processReplacing can feed it.
    void SetUp() override {
        hostLog = {};
        // The quoted mkdir -p creates the temp directory if it is missing and does nothing if it
        // already exists.
        std::system(("mkdir -p '" + temp("") + "'").c_str());
        synth = std::make_unique<CVSTSynth>(recordingHost);
        // Every part its own program, so that a value set for one part
        // cannot show in another.
        for (int p = 0; p < kParts; ++p) synth->assignProgram(p, p);
        // The routing gets a pointer to the fake editor, so dialogs, refreshes and redraws land in
        // its logs.
        routing = std::make_unique<CEditorRouting>(*synth, &editor);
        synth->setWaveRecorder(&routing->recorder());
        // Each part's flag is read once so that later EXPECT_TRUE checks see only changes made by
        // the test itself.
        for (int p = 0; p < kParts; ++p) synth->hasMidiProgramsChanged(p);  // read: cleared
        // Building the synth and assigning programs may already have called the host, so the log
        // is cleared again to start every count at zero.
        hostLog = {};
    }

    // Wraps text() in a 256-byte buffer; SystemTexts checks what happens with a shorter one.
    std::string textOf(int group, int address) {
        char out[256];
        routing->text(group, address, out, sizeof out);
        return out;
    }
    CVSTProgram& programs() { return synth->getPrograms(); }
    CSequencer& seq() { return *synth->getSequencer(); }
    CMIDI& midi() { return *synth->getMidi(); }
    // Members are destroyed in reverse order, so routing, which owns the recorder, goes before
    // synth; the synth is detached first so it does not keep the recorder's address.
    void TearDown() override { synth->setWaveRecorder(nullptr); }
    // Drives the audio path for a number of frames and throws the output away. It is used where
    // only the sequencer or recorder side effects matter.
    void render(int frames) {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* outs[] = {left.data(), right.data()};
        synth->processReplacing(nullptr, outs, frames);
    }

    FakeEditor editor;
    std::unique_ptr<CVSTSynth> synth;
    std::unique_ptr<CEditorRouting> routing;
};

float item(int b) { return float(b) / 127; }

TEST_F(EditorRouting, VoiceAddressesReachThePartTheyCarry) {
    struct Case {
        int part, entry;
        float x;
        bool hostTold;  // only the selected part's host parameters are automated
    } cases[] = {
        {0, kVoicePan, 0.25f, true},
        {3, kVoicePan, 0.75f, false},
        {7, kVoiceGender, 0.5f, false},
        {0, 86, 0.5f, false},  // "Cutoff": the editor's only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " entry " << c.entry);
        hostLog = {};
        float before[kParts];
        for (int p = 0; p < kParts; ++p) before[p] = programs().programs[p][c.entry];
        // For example, case two gives kVoicePan + 3 * kStride, which must land in part 3 only.
        const int address = c.entry + c.part * kStride;
        routing->set(kEditorVoice, address, c.x);
        // Programs store 0..127, so the normalized value is scaled by 127. For example, 0.25
        // becomes 31.75.
        EXPECT_NEAR(programs().programs[c.part][c.entry], c.x * 127, 1e-3);
        for (int p = 0; p < kParts; ++p)
            if (p != c.part) EXPECT_EQ(programs().programs[p][c.entry], before[p]) << "part " << p;
        EXPECT_NEAR(routing->get(kEditorVoice, address), c.x, 1e-6);
        EXPECT_EQ(textOf(kEditorVoice, address), synth->getParameters().voiceText(c.part, c.entry));
        // Part 0 is the selected part after SetUp, so only its pan is automated. Entry 86 on part
        // 0 is still not sent, as it has no host parameter.
        ASSERT_EQ(hostLog.automated.size(), c.hostTold ? 1u : 0u);
        if (c.hostTold) {
            // The host index is the bare entry, not the address with the part added.
            EXPECT_EQ(hostLog.automated[0].first, c.entry);
            EXPECT_FLOAT_EQ(hostLog.automated[0].second, c.x);
        }
    }
    // A part beyond the eighth is no part.
    routing->set(kEditorVoice, kVoicePan + 8 * kStride, 1.0f);
    // The set is dropped and the read gives 0. The loop below confirms that no part's pan became
    // 1.0 * 127.
    EXPECT_EQ(routing->get(kEditorVoice, kVoicePan + 8 * kStride), 0);
    for (int p = 0; p < kParts; ++p) EXPECT_LT(programs().programs[p][kVoicePan], 127);
}

TEST_F(EditorRouting, MixerAddressesReachTheirPartAndReleaseNotesWhereRouting) {
    // 0.5 * 127 = 63.5 in part 2's mixer row, while part 0's row keeps its own value.
    routing->set(kEditorMixer, kMixerLevel + 2 * kStride, 0.5f);
    EXPECT_FLOAT_EQ(programs().mixer[2][kMixerLevel], 63.5f);
    EXPECT_NE(programs().mixer[0][kMixerLevel], 63.5f);
    EXPECT_NEAR(routing->get(kEditorMixer, kMixerLevel + 2 * kStride), 0.5f, 1e-6);
    EXPECT_EQ(textOf(kEditorMixer, kMixerLevel + 2 * kStride), synth->getParameters().mixerText(2, kMixerLevel));

    struct Case {
        int entry;
        float x;
        bool releases;
    } cases[] = {
        {kMixerChannel, item(5), true}, {kMixerSplitLow, item(30), true}, {kMixerSplitHigh, item(90), true},
        {kMixerVoices, item(2), true},  {kMixerOutput, item(1), true},    {kMixerLevel, 0.3f, false},
        {kMixerPan, 0.2f, false},
    };
    // The synth must be running for the on-screen key to sound and show as held.
    synth->resume();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Key 60 is played through the keyboard group each round; the key display reads 127 while
        // it is held and 0 once it is released.
        routing->set(kEditorKeyboard, kKeyboardOn, item(60));
        ASSERT_EQ(routing->get(kEditorKeyDisplay, 60), 127);
        // The mixer entry is changed on part 1, one stride in.
        routing->set(kEditorMixer, c.entry + 1 * kStride, c.x);
        EXPECT_EQ(routing->get(kEditorKeyDisplay, 60), c.releases ? 0 : 127);
        EXPECT_FALSE(synth->isOutputMuted());  // the voice count's muting is undone
        // Clears any key left held, so the next case starts from silence.
        routing->set(kEditorKeyboard, kKeyboardAllOff, 1);
    }
    // kMixerVoices set to item(2) leaves a voice count of 2 in part 1's program entry.
    EXPECT_EQ(programs().programs[1][kVoiceVoices], 2);
}

TEST_F(EditorRouting, MasterValues) {
    // Master values store the item index itself: item(50) becomes 50, and reading it back gives 50
    // / 127.
    routing->set(kEditorMaster, kMasterReverb, item(50));
    EXPECT_FLOAT_EQ(programs().master[kMasterReverb], 50);
    EXPECT_NEAR(routing->get(kEditorMaster, kMasterReverb), item(50), 1e-6);
    EXPECT_EQ(textOf(kEditorMaster, kMasterReverb), synth->getParameters().masterText(kMasterReverb));
}

// The tempo is linear in x from 40 to 300 BPM: 40 + x * 260. For example, 0.5 gives 170.
TEST_F(EditorRouting, TempoRunsFrom40To300Bpm) {
    struct Case {
        float x, bpm;
        const char* text;
    } cases[] = {{0, 40, "40.000"}, {1, 300, "300.000"}, {0.5f, 170, "170.000"}};
    const float rate = float(globalData().sampleRate);
    for (const Case& c : cases) {
        routing->set(kEditorTempo, 0, c.x);
        EXPECT_FLOAT_EQ(seq().getTempo(), c.bpm);
        // The MIDI tick length is samples per tick at 96 ticks per beat: rate * 60 / (bpm * 96).
        // For example, 48000 Hz at 170 BPM gives about 176.47.
        EXPECT_NEAR(midi().tickLength, rate * 60 / (c.bpm * 96), 1e-3);
        EXPECT_NEAR(routing->get(kEditorTempo, 0), c.x, 1e-6);
        EXPECT_EQ(textOf(kEditorTempo, 0), c.text);
    }
}

TEST_F(EditorRouting, SequencerSettingsSetReadBackAndName) {
    struct Case {
        int group;
        float x;
        float get;
        const char* text;
        bool refreshes;
    } cases[] = {
        {kEditorShuffle, 1.0f / 3, 1.0f / 3, "S33%", false},
        {kEditorSustainMode, 1, 1, "Pedal legato", false},
        {kEditorSustainMode, 0, 0, "Pedal hold", false},
        {kEditorTransportMode, 1, 1, "(A) host sync'd Transport", false},
        {kEditorTransportMode, 0, 0, "(M) manual Transport", false},
        {kEditorNumerator, item(3), item(3), "T 3 /", true},
        {kEditorNumerator, item(12), item(12), "T12/", true},
        {kEditorDenominator, item(8), item(8), "8", true},
        {kEditorNoteValue, item(17), item(17), "1/32 note dotted", true},
        {kEditorNoteValue, item(2), item(2), "1/4 note", true},
        {kEditorLoop, 0, 0, "", true},
        {kEditorLoop, 1, 1, "", true},
        {kEditorExtSync, 0, 0, "", false},
        {kEditorExtSync, 1, 1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " x " << c.x);
        int refreshes = editor.refreshes;
        routing->set(c.group, 0, c.x);
        // Counted values read back a hair above b / 127.
        EXPECT_NEAR(routing->get(c.group, 0), c.get, 2e-6);
        // The read may sit just above b / 127 but never below it, so converting back never drops
        // to the item before.
        EXPECT_GE(routing->get(c.group, 0), c.get);
        EXPECT_EQ(textOf(c.group, 0), c.text);
        // Only the counted settings and the loop refresh the whole editor; shuffle, the two modes
        // and external sync do not.
        EXPECT_EQ(editor.refreshes > refreshes, c.refreshes);
    }
    // Each group keeps the last value set: "1/4 note" gives a 15360-tick grid, the numerator is
    // 12, the denominator 8, and the loop and external sync are on.
    EXPECT_EQ(seq().quantizeGrid, 15360);
    EXPECT_EQ(seq().timeSigNumerator, 12);
    EXPECT_EQ(seq().timeSigDenominator, 8);
    EXPECT_TRUE(seq().loopEnabled);
    EXPECT_TRUE(midi().extSync);
}

TEST_F(EditorRouting, TransportButtons) {
    CSequencer& s = seq();
    // One note in part 2, on at 3840 and off at 7680; with part 2 selected, "to end" goes to that
    // last event.
    s.lists[2].append(true, 3840, 60, 100);
    s.lists[2].append(false, 7680, 60, 0);
    programs().selectPart(2);

    s.locate(30720);
    // The button sends 0, yet it starts play at the song position; play does not depend on the
    // value sent.
    routing->set(kEditorPlay, 0, 0);  // play from the song position; the button sends 0
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.playTicks(), 30720);
    // The sequencer keeps its position in units of kTicksPerUnit, so 40000 ticks is written
    // divided by it to mimic playback moving on.
    s.position = 40000 / CSequencer::kTicksPerUnit;
    routing->set(kEditorPlay, 0, 0);  // playing already: no jump back
    EXPECT_FLOAT_EQ(s.playTicks(), 40000);
    // Play and stop read back as 1 or 0 from the sequencer's state, not from the last value sent.
    EXPECT_EQ(routing->get(kEditorPlay, 0), 1);
    EXPECT_EQ(routing->get(kEditorStop, 0), 0);
    routing->set(kEditorStop, 0, 1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(routing->get(kEditorStop, 0), 1);
    // Stopping leaves the cursor where playback stood, at 40000, not at the start point 30720.
    EXPECT_FLOAT_EQ(s.cursorTicks(), 40000);
    s.locate(30720);

    // With the host's transport in charge the button starts nothing.
    routing->set(kEditorTransportMode, 0, 1);
    routing->set(kEditorPlay, 0, 1);
    EXPECT_FALSE(s.isPlaying());
    routing->set(kEditorTransportMode, 0, 0);

    routing->set(kEditorStopIfPlaying, 0, 1);  // stopped already: the cursor stays
    EXPECT_FLOAT_EQ(s.cursorTicks(), 30720);
    routing->set(kEditorPlay, 0, 1);
    // Stop-if-playing stops once the transport is running.
    routing->set(kEditorStopIfPlaying, 0, 1);
    EXPECT_FALSE(s.isPlaying());

    routing->set(kEditorToEnd, 0, 1);  // the selected part's last event
    EXPECT_FLOAT_EQ(s.cursorTicks(), 7680);
    // Rewind goes to tick 0.
    routing->set(kEditorRewind, 0, 1);
    EXPECT_FLOAT_EQ(s.cursorTicks(), 0);

    // The loop toggle acts whatever it is sent.
    const bool loop = s.loopEnabled;
    routing->set(kEditorLoopToggle, 0, 0);
    EXPECT_NE(s.loopEnabled, loop);
    routing->set(kEditorLoopToggle, 0, 1);
    EXPECT_EQ(s.loopEnabled, loop);
}

// A held switch sets a direction, and each windStep moves the cursor by kWindTicks. Releasing the
// switch stops it; winding back is clamped at 0.
TEST_F(EditorRouting, WindSwitchesMoveAQuarterNotePerStepNeverBelowZero) {
    CSequencer& s = seq();
    routing->set(kEditorWindForward, 0, 1);
    s.windStep();
    s.windStep();
    EXPECT_FLOAT_EQ(s.cursorTicks(), 2 * CSequencer::kWindTicks);
    routing->set(kEditorWindForward, 0, 0);
    s.windStep();
    EXPECT_FLOAT_EQ(s.cursorTicks(), 2 * CSequencer::kWindTicks);
    routing->set(kEditorWindBack, 0, 1);
    s.windStep();
    // Two steps back from 2 * kWindTicks reach 0; the third must not go below.
    s.windStep();
    s.windStep();
    EXPECT_FLOAT_EQ(s.cursorTicks(), 0);
}

TEST_F(EditorRouting, OnScreenKeyboardPlaysTheSelectedPartsChannel) {
    programs().selectPart(1);
    // The key is played on the channel of the selected part, part 1, which part 0 does not share.
    routing->set(kEditorKeyboard, kKeyboardOn, item(64));
    // The display reports 127 for a held key and 0 for any other.
    EXPECT_EQ(routing->get(kEditorKeyDisplay, 64), 127);
    EXPECT_TRUE(midi().keyboard.isHeld(1, 64));
    EXPECT_FALSE(midi().keyboard.isHeld(0, 64));  // part 0 listens on another channel
    EXPECT_EQ(routing->get(kEditorKeyDisplay, 65), 0);
    routing->set(kEditorKeyboard, kKeyboardOff, item(64));
    EXPECT_EQ(routing->get(kEditorKeyDisplay, 64), 0);
    routing->set(kEditorKeyboard, kKeyboardOn, item(64));
    routing->set(kEditorKeyboard, kKeyboardOn, item(67));
    routing->set(kEditorKeyboard, kKeyboardAllOff, 1);
    // findHeld gives -1 when no key on that channel is held.
    EXPECT_EQ(midi().keyboard.findHeld(1, true), -1);
}

TEST_F(EditorRouting, ProgramCommands) {
    // Command 121 steps to the next program, 122 to the one before, and 5 selects one by item. The
    // host display is updated only when the program actually changes.
    auto program = [&] { return synth->getProgram(); };
    synth->setProgram(7);
    hostLog = {};
    routing->set(kEditorSystem, 121, 1);  // no program after the eighth
    EXPECT_EQ(program(), 7);
    EXPECT_EQ(hostLog.updates, 0);
    routing->set(kEditorSystem, 122, 1);
    EXPECT_EQ(program(), 6);
    EXPECT_EQ(hostLog.updates, 1);
    // A program change flags part 0's MIDI programs as changed.
    EXPECT_TRUE(synth->hasMidiProgramsChanged(0));

    synth->setProgram(0);
    // At program 0, stepping back stays at 0; this is the lower edge matching the upper edge at 7.
    routing->set(kEditorSystem, 122, 1);
    EXPECT_EQ(program(), 0);
    routing->set(kEditorSystem, 121, 1);
    EXPECT_EQ(program(), 1);

    hostLog = {};
    // item(4) selects program 4. It reads back as that item, and its text is the program's name.
    routing->set(kEditorSystem, 5, item(4));
    EXPECT_EQ(program(), 4);
    EXPECT_EQ(hostLog.updates, 1);
    EXPECT_NEAR(routing->get(kEditorSystem, 5), item(4), 2e-6);
    EXPECT_EQ(textOf(kEditorSystem, 5), programs().names[4]);

    // Copy program 4, paste it over program 5, then init program 5.
    programs().programs[4][kVoicePan] = 11;
    // 125 copies the current program (4). 5 then selects program 5, and 126 pastes over it both
    // values and name; 127 resets it to "NewPreset" defaults.
    routing->set(kEditorSystem, 125, 1);
    routing->set(kEditorSystem, 5, item(5));
    routing->set(kEditorSystem, 126, 1);
    EXPECT_EQ(programs().programs[5][kVoicePan], 11);
    EXPECT_STREQ(programs().names[5], programs().names[4]);
    routing->set(kEditorSystem, 127, 1);
    EXPECT_STREQ(programs().names[5], "NewPreset");
    EXPECT_NE(programs().programs[5][kVoicePan], 11);
    EXPECT_EQ(program(), 5);
}

TEST_F(EditorRouting, PartButtonsSelectAPart) {
    // Command 10 + p is the button of part p, so 13 is part 3; a value of 0 is a button release
    // and changes nothing.
    routing->set(kEditorSystem, 13, 0);  // a release selects nothing
    EXPECT_EQ(programs().selectedPart, 0);
    hostLog = {};
    routing->set(kEditorSystem, 13, 1);
    // Selecting part 3 also makes its program, 3, the current one and tells the editor and the
    // host once.
    EXPECT_EQ(programs().selectedPart, 3);
    ASSERT_EQ(editor.selectedParts.size(), 1u);
    EXPECT_EQ(editor.selectedParts[0], 3);
    EXPECT_EQ(hostLog.updates, 1);
    EXPECT_EQ(synth->getProgram(), 3);
    for (int p = 0; p < kParts; ++p) {
        // A button's state is the selection only, 1/127, as no MIDI has lit any part.
        float state = routing->get(kEditorSystem, 10 + p);
        EXPECT_EQ(int(state * 127), p == 3 ? 1 : 0) << p;  // no MIDI heard: only the selection shows
    }
}

TEST_F(EditorRouting, MetersShowThePartsLevelAndReadingThemChangesNoSound) {
    // The same note on part 0 of two plug-ins; the editor reads one's
    // meters after every block, the other's never.
    CVSTSynth quiet(recordingHost);
    quiet.assignProgram(0, 0);
    std::vector<float> a(256), b(256), c(256), d(256);
    float* outs[] = {a.data(), b.data()};
    float* quietOuts[] = {c.data(), d.data()};
    float loudest = 0;
    bool sameSound = true;
    for (CVSTSynth* s : {synth.get(), &quiet}) {
        // One sung syllable, "la", which the key sings.
        CSQEventList& list = s->getSequencer()->lists[0];
        CSQEvent* la = list.append(true, 0, 60, 100);
        list.append(false, 1920, 60, 0);
        la->phonemes[0] = 40;  // L
        la->phonemes[1] = 0;   // AA
        la->setLyric("la");
        s->resume();
        // The live note-on also reaches both plug-ins in the same block, so they stay
        // sample-identical.
        MidiEventList on({{0, {0x90, 60, 110}}});
        s->processEvents(on.get());
    }
    // 1200 blocks of 256 frames; the note-off in block 200 leaves the rest as the meter's decay.
    for (int block = 0; block < 1200; ++block) {
        if (block == 200)
            for (CVSTSynth* s : {synth.get(), &quiet}) {
                MidiEventList off({{0, {0x80, 60, 0}}});
                s->processEvents(off.get());
            }
        synth->processReplacing(nullptr, outs, 256);
        quiet.processReplacing(nullptr, quietOuts, 256);
        sameSound = sameSound && a == c && b == d;
        // Command 80 + p is part p's meter and 32 the selected part's meter. Two reads in a row
        // must agree, so a read must not decay the level.
        const float level = routing->get(kEditorSystem, 80);
        EXPECT_EQ(routing->get(kEditorSystem, 80), level) << "a read changed the level, block " << block;
        EXPECT_EQ(routing->get(kEditorSystem, 32), level) << "the selected part's meter, block " << block;
        // The parts that play nothing stay below 1/48 throughout.
        for (int p = 1; p < kParts; ++p) ASSERT_LT(routing->get(kEditorSystem, 80 + p), 1.0f / 48) << p;
        if (block == 199) EXPECT_GT(level, 0.05f) << "while the note sounds";
        loudest = std::max(loudest, level);
    }
    EXPECT_TRUE(sameSound);
    EXPECT_LE(loudest, 1.5f);
    // Some seconds after the note: below the meter's first frame (1/48).
    EXPECT_LT(routing->get(kEditorSystem, 80), 1.0f / 48);
}

TEST_F(EditorRouting, SystemSettings) {
    const int rate = globalData().sampleRate;
    // Command 99 picks the sample rate from a list: item 2 is 48000 Hz, and item 9 is outside the
    // list and leaves the rate as it was.
    routing->set(kEditorSystem, 99, item(2));
    EXPECT_EQ(globalData().sampleRate, 48000);
    EXPECT_EQ(textOf(kEditorSystem, 99), "48000 Hz");
    routing->set(kEditorSystem, 99, item(9));  // no such item
    EXPECT_EQ(globalData().sampleRate, 48000);
    // The original rate is put back so the remaining steps and tests use it.
    synth->setSampleRate(float(rate));

    routing->set(kEditorSystem, 100, item(3));  // "Taj Mahal 1": 81 70 106 88 57
    EXPECT_EQ(programs().master[kMasterPredelay], 81);
    EXPECT_EQ(programs().master[kMasterSize], 70);
    EXPECT_EQ(programs().master[kMasterDamping], 57);

    struct Case {
        int command;
        float x, get;
        const char* text;
    } cases[] = {
        {138, item(4), item(4), "4"},
        {139, 0.25f, 0.25f, "0.25"},
        {140, 0.5f, 0.5f, "0.50"},
        {141, 0.75f, 0.75f, "0.75"},
        {142, 1, 1, "1.00"},
        {137, item(3), item(3), "channel 3"},
        {137, 0, 0, "automatic"},
        {116, item(11), item(11), "Volume (detail)"},
        {116, item(2), item(2), "Brightness"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        routing->set(kEditorSystem, c.command, c.x);
        EXPECT_NEAR(routing->get(kEditorSystem, c.command), c.get, 2e-6);
        EXPECT_EQ(textOf(kEditorSystem, c.command), c.text);
    }
    // The voice count set by command 138, item(4), reaches the choir settings.
    EXPECT_EQ(synth->choirSettings().voices, 4);
    // The last 116 case, item(2), leaves lane 2.
    EXPECT_EQ(routing->automationLane(), 2);

    routing->set(kEditorSystem, 123, 1);
    ASSERT_EQ(editor.preferences.size(), 1u);
    // Command 123 opens the preferences at the fixed position (200, 80).
    EXPECT_EQ(editor.preferences[0], std::make_pair(200, 80));

    routing->set(kEditorRegistry, 7, 0.5f);
    ASSERT_EQ(editor.registry.size(), 1u);
    // The registry group hands its address and value to the editor unchanged.
    EXPECT_EQ(editor.registry[0], std::make_pair(7, 0.5f));

    routing->set(kEditorSystem, 143, 1);
    EXPECT_EQ(editor.scoreActions, 1);
    int refreshes = editor.refreshes;
    editor.scoreChanges = true;
    routing->set(kEditorSystem, 143, 1);
    // A refresh follows a score action only when the editor reports that the score changed.
    EXPECT_EQ(editor.refreshes, refreshes + 1);
}

TEST_F(EditorRouting, SystemTexts) {
    // -1 marks index 6, the seventh part, as playing no program, so command 46 reads "none".
    programs().partProgram[6] = -1;
    struct Case {
        int command;
        std::string text;
    } cases[] = {
        {6, programs().bankName},
        {100, "Reverb"},
        {101, "Preset"},
        {108, "UI Design"},
        {134, programs().projectName},
        {42, programs().names[2]},  // voice preset of part 3
        {46, "none"},               // part 7 plays no program yet
        {121, "command unknown"},
        {10, "command unknown"},
        {255, "command unknown"},
        {1000, "command unknown"},
    };
    // Unknown commands, even numbered ones with a meaning elsewhere such as 121 and 10, all give
    // the same text.
    for (const Case& c : cases) EXPECT_EQ(textOf(kEditorSystem, c.command), c.text) << c.command;
    // rfind from position 0 checks that the text starts with "CPU ".
    EXPECT_EQ(textOf(kEditorSystem, 36).rfind("CPU ", 0), 0u);

    // The preferences' devices: the settings' names, else the host's.
    CGlobalData& g = globalData();
    // The global device names are saved here and written back below, so later tests see the
    // settings as they were.
    const std::string in = g.midiDeviceIn, out = g.soundDeviceOut;
    std::snprintf(g.midiDeviceIn, sizeof g.midiDeviceIn, "Keyboard 1");
    // An empty device name is read as "by the host".
    g.soundDeviceOut[0] = 0;
    EXPECT_EQ(textOf(kEditorSystem, 1), "Keyboard 1");
    EXPECT_EQ(textOf(kEditorSystem, 4), "by the host");
    EXPECT_EQ(textOf(kEditorSystem, 3), "by the host");
    std::snprintf(g.midiDeviceIn, sizeof g.midiDeviceIn, "%s", in.c_str());
    std::snprintf(g.soundDeviceOut, sizeof g.soundDeviceOut, "%s", out.c_str());
    EXPECT_EQ(textOf(kEditorPhonemeDetail, 1), "Key");
    // Phoneme detail 1 is named "Key" and reads back 0.
    EXPECT_EQ(routing->get(kEditorPhonemeDetail, 1), 0);

    // A short buffer takes what fits.
    char small[4];
    // A 4-byte buffer holds three characters plus the terminator, so "UI Design" is cut to "UI ".
    routing->text(kEditorSystem, 108, small, sizeof small);
    EXPECT_STREQ(small, "UI ");
}

TEST_F(EditorRouting, ScoreTextJoinsTheSyllablesOfTheSelectedPart) {
    const char* lyrics[] = {"Ly-", "re-", "na", "sings"};
    CSQEventList& list = seq().lists[1];
    for (int i = 0; i < 4; ++i) {
        // Four notes one 7680-tick step apart in part 1's list, each half as long as the step.
        CSQEvent* e = list.append(true, float(i) * 7680, 60, 100);
        std::snprintf(e->lyric, sizeof e->lyric, "%s", lyrics[i]);
        list.append(false, float(i) * 7680 + 3840, 60, 0);
    }
    EXPECT_EQ(textOf(kEditorSystem, 129), "");  // part 0 has no notes
    programs().selectPart(1);
    // A trailing hyphen joins syllables without a space: "Ly-" "re-" "na" gives "Lyrena", and
    // "sings" is added after a space.
    EXPECT_EQ(textOf(kEditorSystem, 129), "Lyrena sings");
}

TEST_F(EditorRouting, PhonemeEditorValuesOfTheSelectedPartsModel) {
    programs().selectPart(2);
    CPhoneme& model = synth->getParameters().phonemes[2];
    // Command 117 selects a slot in the selected part's model only; part 0's model keeps its own
    // slot.
    routing->set(kEditorSystem, 117, item(4));
    EXPECT_EQ(model.selectedSlot(), 4);
    EXPECT_NE(synth->getParameters().phonemes[0].selectedSlot(), 4);
    EXPECT_NEAR(routing->get(kEditorSystem, 117), item(4), 2e-6);
    EXPECT_EQ(textOf(kEditorSystem, 117), phonemeToken(model.language, 2));

    int refreshes = editor.refreshes;
    // Address 2 of the phoneme editor acts on the selected slot, 4, of part 2's model.
    routing->set(kEditorPhonemeEditor, 2, 0.5f);  // time 1
    EXPECT_NEAR(model.editorValue(2, 4), 0.5f, 1e-6);
    EXPECT_NEAR(routing->get(kEditorPhonemeEditor, 2), 0.5f, 1e-6);
    char expected[64];
    model.editorDisplay(2, 4, expected, sizeof expected);
    EXPECT_EQ(textOf(kEditorPhonemeEditor, 2), expected);
    EXPECT_EQ(editor.refreshes, refreshes + 1);
    // Setting the same value again refreshes nothing.
    routing->set(kEditorPhonemeEditor, 2, 0.5f);  // unchanged: no refresh
    EXPECT_EQ(editor.refreshes, refreshes + 1);
}

// The phoneme page's buttons: copy the selected part's set, paste it into
// another part, and put a moved vowel formant back. Every press acts, as a
// toggling button sends 1 and 0 in turn.
TEST_F(EditorRouting, PhonemePageButtonsCopyPasteAndResetTheSelectedPartsSet) {
    CPIBase& parameters = synth->getParameters();
    // Part 1's first formant is moved to 1234 so the copy can be traced into part 4.
    parameters.phonemes[1].setFormant(0, 0, 1234.0f, 0.5f, 100.0f);
    programs().selectPart(1);
    // Buttons act on any value: 18 copies at 0, 19 pastes at 1 and 17 resets at 0.
    routing->set(kEditorPhonemeEditor, 18, 0.0f);  // copy set
    programs().selectPart(4);
    const int set = parameters.phonemes[4].setNumber;
    routing->set(kEditorPhonemeEditor, 19, 1.0f);  // paste set
    float f, l, b;
    parameters.phonemes[4].formant(0, 0, f, l, b);
    EXPECT_FLOAT_EQ(f, 1234.0f);
    // Pasting takes the copied values but keeps the receiving part's set number.
    EXPECT_EQ(parameters.phonemes[4].setNumber, set) << "the part keeps its set number";

    const int refreshes = editor.refreshes;
    routing->set(kEditorPhonemeEditor, 17, 0.0f);  // reset vowels
    parameters.phonemes[4].formant(0, 0, f, l, b);
    EXPECT_NE(f, 1234.0f);
    EXPECT_GT(editor.refreshes, refreshes);
    parameters.phonemes[1].formant(0, 0, f, l, b);
    // Reset changes only the selected part's model, so part 1 keeps the moved formant.
    EXPECT_FLOAT_EQ(f, 1234.0f) << "only the selected part's set";
}

TEST_F(EditorRouting, ProjectAndVoiceFilesThroughTheirDialogs) {
    const std::string project = temp("routing.qlp"), voice = temp("routing.qlv");
    std::remove(project.c_str());
    std::remove(voice.c_str());

    // With no project name yet, 133 asks for a file as 132 would; the queue is empty, so it is
    // cancelled and no file is made.
    routing->set(kEditorSystem, 133, 0);  // no project yet: asks like save as; cancelled
    EXPECT_EQ(editor.dialogs.size(), 1u);
    EXPECT_EQ(fileSize(project), -1);

    programs().programs[0][kVoicePan] = 20;
    editor.answers.push_back(project);
    // 132 always asks, saves, and takes the file's base name as the project name that command 134
    // shows.
    routing->set(kEditorSystem, 132, 0);
    ASSERT_GT(fileSize(project), 0);
    EXPECT_STREQ(programs().projectName, "routing.qlp");
    EXPECT_EQ(textOf(kEditorSystem, 134), "routing.qlp");

    programs().programs[0][kVoicePan] = 30;
    size_t asked = editor.dialogs.size();
    // Once named, 133 saves to the same file without a dialog, here with pan 30.
    routing->set(kEditorSystem, 133, 0);  // to the same file, without asking
    EXPECT_EQ(editor.dialogs.size(), asked);

    programs().programs[0][kVoicePan] = 40;
    hostLog = {};
    editor.answers.push_back(project);
    // 131 loads the last save, bringing pan back from 40 to 30, and flags every part's MIDI
    // programs as changed.
    routing->set(kEditorSystem, 131, 0);
    EXPECT_EQ(programs().programs[0][kVoicePan], 30);
    EXPECT_GE(hostLog.updates, 1);
    for (int p = 0; p < kParts; ++p) EXPECT_TRUE(synth->hasMidiProgramsChanged(p)) << p;

    routing->set(kEditorSystem, 131, 0);  // cancelled: nothing changes
    EXPECT_EQ(programs().programs[0][kVoicePan], 30);

    // A voice preset saved from part 0, loaded into part 5 and into the
    // selected part.
    editor.answers.push_back(voice);
    // 102 saves part 0 as a voice preset; 45 (40 + 5) loads it into part 5 without changing the
    // selection, and 104 loads it into the selected part.
    routing->set(kEditorSystem, 102, 0);
    ASSERT_GT(fileSize(voice), 0);
    editor.answers.push_back(voice);
    routing->set(kEditorSystem, 45, 1);
    EXPECT_EQ(programs().valuesOfPart(5)[kVoicePan], 30);
    EXPECT_EQ(programs().selectedPart, 0);
    programs().selectPart(6);
    hostLog = {};
    editor.answers.push_back(voice);
    routing->set(kEditorSystem, 104, 0);
    EXPECT_EQ(programs().valuesOfPart(6)[kVoicePan], 30);
    EXPECT_GE(hostLog.updates, 1);
    EXPECT_EQ(editor.dialogs.back(), CEditorActions::kDialogLoadVoice);
}

TEST_F(EditorRouting, MidiFileImportIntoTheSelectedPart) {
    programs().selectPart(4);
    // Two undo steps are committed first so the check below shows that importing discards them.
    for (int n = 0; n < 2; ++n) {  // steps an undo could go back to
        seq().lists[4].insertNote(float(n) * 8000, float(n) * 8000, 60);
        seq().markChanged();
        seq().commitUndo();
    }
    ASSERT_EQ(seq().undoHistory.count(), 2);
    editor.answers.push_back(std::string(std::getenv("LYRENA_SOURCE")) + "/tests/fixtures/far_second_note.mid");
    // 136 imports the file into the selected part, part 4, leaving part 0 empty, between a wait
    // box and its hiding.
    routing->set(kEditorSystem, 136, 0);
    const int imported = seq().lists[4].noteCount();
    EXPECT_GT(imported, 0);
    EXPECT_EQ(seq().lists[0].noteCount(), 0);
    // Nothing before the import can be undone, and the imported notes remain.
    EXPECT_FALSE(seq().undo()) << "the imported song is the first step";
    EXPECT_EQ(seq().lists[4].noteCount(), imported);
    ASSERT_EQ(editor.waitBoxes.size(), 1u);
    EXPECT_EQ(editor.waitBoxes[0], "Processing MIDI file - please wait");
    EXPECT_EQ(editor.waitBoxesHidden, 1);

    // A cancelled dialog shows no wait box.
    routing->set(kEditorSystem, 136, 0);  // cancelled: no wait box
    EXPECT_EQ(editor.waitBoxes.size(), 1u);
}

TEST_F(EditorRouting, WaveRecorderControls) {
    const std::string path = temp("routing.wav");
    std::remove(path.c_str());
    CWaveIO& rec = routing->recorder();
    // With no file chosen, the recorder's time reads "not recording".
    EXPECT_EQ(textOf(kEditorRecorder, kRecorderChoose), "not recording");

    editor.answers.push_back(path);
    // Choosing a file opens it; record starts the clock at zero, and pause toggles: a second press
    // resumes recording.
    routing->set(kEditorRecorder, kRecorderChoose, 1);
    EXPECT_TRUE(rec.isOpen());
    routing->set(kEditorRecorder, kRecorderRecord, 1);
    EXPECT_EQ(routing->get(kEditorRecorder, kRecorderRecord), 1);
    EXPECT_EQ(textOf(kEditorRecorder, kRecorderChoose), "00:00:00.000");
    routing->set(kEditorRecorder, kRecorderPause, 1);
    EXPECT_EQ(routing->get(kEditorRecorder, kRecorderPause), 1);
    EXPECT_EQ(routing->get(kEditorRecorder, kRecorderRecord), 0);
    routing->set(kEditorRecorder, kRecorderPause, 1);
    EXPECT_EQ(routing->get(kEditorRecorder, kRecorderPause), 0);
    EXPECT_EQ(routing->get(kEditorRecorder, kRecorderRecord), 1);
    routing->set(kEditorRecorder, kRecorderStop, 1);
    EXPECT_FALSE(rec.isOpen());
    // Nothing was rendered, so only the 44-byte WAV header is written.
    EXPECT_EQ(fileSize(path), 44);
    // Kinds 0..3 are redrawn after each of those five presses.
    EXPECT_EQ(editor.redrawn.size(), 5u * 4u);
    EXPECT_EQ(editor.redrawn.back(), std::make_pair(int(kEditorRecorder), 3));

    // Record with playback: the score plays its loop and the processing
    // path feeds the recorder until the loop's end stops it.
    CSequencer& s = seq();
    s.setLoopEnd(3840);
    synth->resume();
    editor.answers.push_back(path);
    size_t redraws = editor.redrawn.size();
    // Recording with playback acts on 0 and redraws none of the recorder buttons at this point.
    routing->set(kEditorRecorder, kRecorderWithPlayback, 0);  // as the file menu sends it
    EXPECT_EQ(editor.redrawn.size(), redraws);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(s.stopAtLoopEnd);
    // At most 40 blocks of 512 frames; the loop end stops playback well before that.
    for (int i = 0; i < 40 && s.isPlaying(); ++i) render(512);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_GT(rec.recordedFrames(), 0u);
    // The idle step after the loop's end stops the recording: the host's
    // blocks after it are not recorded.
    routing->recorderIdle();
    EXPECT_FALSE(rec.isRecording());
    EXPECT_FALSE(rec.isOpen());
    EXPECT_EQ(editor.redrawn.size(), redraws + 4);
    const uint64_t frames = rec.recordedFrames();
    render(512);
    EXPECT_EQ(rec.recordedFrames(), frames);
    routing->set(kEditorRecorder, kRecorderStop, 1);
    // Each frame takes 4 bytes, two 16-bit channels, after the 44-byte header.
    EXPECT_EQ(fileSize(path), long(44 + frames * 4));
}

// The disk refuses the recording while the idle step writes it: the
// recording stops, the file keeps what was written, and the wait box says
// why; a file that cannot be made is reported when recording starts.
TEST_F(EditorRouting, RecorderFailuresShowInTheWaitBox) {
    const std::string path = temp("refused.wav");
    std::remove(path.c_str());
    CWaveIO& rec = routing->recorder();
    synth->resume();
    editor.answers.push_back(path);
    routing->set(kEditorRecorder, kRecorderChoose, 1);
    routing->set(kEditorRecorder, kRecorderRecord, 1);
    {
        // Limits file size to 200000 bytes for this scope only, so writes past it fail.
        FileSizeLimit limit(200000);
        for (int i = 0; i < 400 && rec.isRecording(); ++i) {
            render(512);
            // Writing happens in the idle step, here once every four blocks, so the failure is met
            // there.
            if (i % 4 == 3) routing->recorderIdle();
        }
    }
    EXPECT_FALSE(rec.isRecording());
    ASSERT_EQ(editor.waitBoxes.size(), 1u);
    EXPECT_EQ(editor.waitBoxes[0], std::string("Recording stopped: ") + std::strerror(EFBIG) +
                                       ". refused.wav keeps what was recorded until then.");
    EXPECT_EQ(editor.redrawn.back(), std::make_pair(int(kEditorRecorder), 3)) << "the buttons show it stopped";
    const long size = fileSize(path);
    // More than 16000 frames reached the disk before the limit stopped them.
    EXPECT_GT(size, 44 + 4 * 16000);
    EXPECT_LE(size, 200000);
    routing->recorderIdle();  // nothing more to say
    EXPECT_EQ(editor.waitBoxes.size(), 1u);

    // A folder that does not exist makes the file fail to open when it is chosen, and the wait box
    // says why.
    editor.answers.push_back(temp("no such folder/take.wav"));
    routing->set(kEditorRecorder, kRecorderChoose, 1);
    ASSERT_EQ(editor.waitBoxes.size(), 2u);
    EXPECT_EQ(editor.waitBoxes[1], "Cannot record to take.wav: No such file or directory.");
    EXPECT_FALSE(rec.isOpen());
}

TEST_F(EditorRouting, RenderChoirWritesTheLoopOnceAndRestoresTheVoices) {
    const std::string path = temp("choir.wav");
    std::remove(path.c_str());
    CSequencer& s = seq();
    // Setting the loop end to 7680 gives a loop half a quarter note long, from 0.
    s.setLoopEnd(7680);  // half a quarter note
    s.lists[0].append(true, 0, 60, 100);
    s.lists[0].append(false, 7680, 60, 0);
    const float fine = synth->getEngine().part[0].current[kVoiceFine];
    // Three choir voices with detune, pan and gender spread at full, all of which must be undone
    // after rendering.
    routing->set(kEditorSystem, 138, item(3));
    routing->set(kEditorSystem, 139, 1);  // detune
    routing->set(kEditorSystem, 142, 1);  // pan spread
    routing->set(kEditorSystem, 141, 1);  // gender spread
    const float pan = programs().programs[1][kVoicePan];
    const float gender = programs().programs[1][kVoiceGender];
    synth->resume();

    editor.answers.push_back(path);
    // Rendering acts on 0, shows its wait box once, plays the loop into the file, then stops and
    // unmutes.
    routing->set(kEditorRecorder, kRecorderChoir, 0);  // as the file menu sends it
    ASSERT_EQ(editor.waitBoxes.size(), 1u);
    EXPECT_EQ(editor.waitBoxes[0], "Rendering choir to file - please wait");
    EXPECT_EQ(editor.waitBoxesHidden, 1);
    // The file must hold exactly the loop's length in frames at the current tempo and rate.
    const long frames = long(CWaveIO::choirLength(0, 7680, s.getTempo(), globalData().sampleRate));
    EXPECT_EQ(fileSize(path), 44 + frames * 4);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(synth->isOutputMuted());
    EXPECT_NEAR(programs().programs[1][kVoicePan], pan, 1e-3);
    EXPECT_NEAR(programs().programs[1][kVoiceGender], gender, 1e-3);
    EXPECT_FLOAT_EQ(synth->getEngine().part[0].current[kVoiceFine], fine);

    // The note sang.
    std::vector<int16_t> samples(size_t(frames) * 2);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    std::fseek(f, 44, SEEK_SET);
    ASSERT_EQ(std::fread(samples.data(), 2, samples.size(), f), samples.size());
    std::fclose(f);
    int peak = 0;
    for (int16_t v : samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 1000);
}

TEST_F(EditorRouting, RenderChoirRefusesALoopOfMoreThanTwoHours) {
    const std::string path = temp("long_choir.wav");
    std::remove(path.c_str());
    CSequencer& s = seq();
    // 300000000 ticks at 15360 per quarter note is about 19531 beats; at two beats a second that
    // is about 9766 s.
    ASSERT_TRUE(s.setLoopEnd(300000000));  // 2.7 hours at 120 BPM
    synth->resume();
    editor.answers.push_back(path);
    routing->set(kEditorRecorder, kRecorderChoir, 1);
    EXPECT_EQ(fileSize(path), -1);
    // Refused, the render still hides its wait box and leaves the sequencer stopped and the output
    // unmuted.
    EXPECT_EQ(editor.waitBoxesHidden, 1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(synth->isOutputMuted());
}

TEST_F(EditorRouting, WithoutAnEditorTheDialogsAndRefreshesAreSkipped) {
    // A routing built without an editor: the load dialog and preferences do nothing, while plain
    // settings and program steps still act.
    CEditorRouting bare(*synth);
    bare.set(kEditorSystem, 131, 1);
    bare.set(kEditorSystem, 123, 1);
    bare.set(kEditorLoop, 0, 0);
    EXPECT_FALSE(seq().loopEnabled);
    bare.set(kEditorSystem, 121, 1);
    // The program was 0, so next gives 1.
    EXPECT_EQ(synth->getProgram(), 1);
}

}  // namespace

namespace {

// The model's serialized form, kFileSize bytes, so two models can be compared whole.
std::vector<uint8_t> modelBytes(const CPhoneme& model) {
    std::vector<uint8_t> bytes(CPhoneme::kFileSize);
    model.saveBytes(bytes.data());
    return bytes;
}

// On a failed open the ASSERT returns from this helper only; the test goes on.
void writeText(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs(text, f);
    std::fclose(f);
}

}  // namespace

TEST_F(EditorRouting, PhonemeSetFromAFileIntoThePartsModel) {
    CPhoneme* models = synth->getParameters().phonemes;
    const std::string good = temp("routing.phd"), bad = temp("routing-bad.phd");
    std::snprintf(models[0].name, sizeof models[0].name, "From a file");
    ASSERT_TRUE(models[0].savePath(good.c_str()));
    writeText(bad, "not a phoneme set at all");
    // Part 3's phonemes entry; the special item asks for a file instead of setting a value.
    const int address = kVoicePhonemeSet + 3 * kStride;
    const float setBefore = programs().valuesOfPart(3)[kVoicePhonemeSet];
    synth->resume();  // sounding
    const auto before = modelBytes(models[3]);

    // Cancelled, then a damaged file: the model stays as it was.
    routing->set(kEditorVoice, address, item(CPIBase::kPhonemeSetFromFile));
    // A cancelled dialog is still logged, as the phoneme-set kind.
    ASSERT_EQ(editor.dialogs.size(), 1u);
    EXPECT_EQ(editor.dialogs[0], CEditorActions::kDialogPhonemeSet);
    editor.answers.push_back(bad);
    routing->set(kEditorVoice, address, item(CPIBase::kPhonemeSetFromFile));
    // The damaged file leaves part 3's model byte for byte as it was.
    EXPECT_EQ(modelBytes(models[3]), before);

    editor.answers.push_back(good);
    routing->set(kEditorVoice, address, item(CPIBase::kPhonemeSetFromFile));
    EXPECT_STREQ(models[3].name, "From a file");
    // The loaded model matches the one saved from part 0, name included, and part 3 is flagged as
    // changed.
    EXPECT_EQ(modelBytes(models[3]), modelBytes(models[0]));
    EXPECT_TRUE(synth->hasMidiProgramsChanged(3));
    // The item is a request to the editor, never a value of the part.
    EXPECT_EQ(programs().valuesOfPart(3)[kVoicePhonemeSet], setBefore);
    EXPECT_FALSE(synth->isOutputMuted());  // silent only while it loaded
}

TEST_F(EditorRouting, TuningFromAFileForTheSelectedPart) {
    const std::string scale = temp("routing.scl"), bad = temp("routing-bad.scl");
    // Six equal steps to the octave: whole tones.
    writeText(scale, "! routing.scl\nWhole tones\n 6\n!\n200.0\n400.0\n600.0\n800.0\n1000.0\n2/1\n");
    writeText(bad, "! routing-bad.scl\nNo notes\n 0\n");
    programs().selectPart(2);
    auto pitches = [&](int part) {
        std::vector<float> p;
        for (int k = 0; k < 128; ++k) p.push_back(midi().keyPitch(part, k));
        return p;
    };
    const auto equal = pitches(2);

    // Command 150 loads a tuning into the selected part, part 2; cancel, a file with no notes and
    // a missing file all leave it in equal temperament.
    routing->set(kEditorSystem, 150, 0);  // cancelled
    ASSERT_EQ(editor.dialogs.size(), 1u);
    EXPECT_EQ(editor.dialogs[0], CEditorActions::kDialogTuning);
    editor.answers.push_back(bad);
    routing->set(kEditorSystem, 150, 0);
    editor.answers.push_back(temp("no-such-tuning.tun"));
    routing->set(kEditorSystem, 150, 0);
    EXPECT_EQ(pitches(2), equal);

    editor.answers.push_back(scale);
    routing->set(kEditorSystem, 150, 0);
    const auto tuned = pitches(2);
    EXPECT_NE(tuned, equal);
    // Each key a whole tone above the one before.
    EXPECT_NEAR(tuned[71] - tuned[70], 2.0f / 192, 1e-5f);
    EXPECT_EQ(pitches(0), equal);  // only the selected part
}
