// The plug-in object and its dispatcher, constructed directly with a test
// host callback, and loaded through our host from the built lyrena.so.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/cu_file.h"
#include "files/global_data.h"
#include "gui/gl_bitmap_cache.h"
#include "host/vst_host.h"
#include "params/mixer_entries.h"
#include "platform/resources.h"
#include "plugin/vst_editor.h"
#include "plugin/vst_synth.h"
#include "score/sequencer.h"

using namespace vst;

namespace {

// Read by testHost whenever the plug-in asks for the vendor string; makeSynth sets it just before
// constructing, so the name in force is the one passed to the latest makeSynth call.
const char* gVendor = "Test host";

// Answers version 2400 and writes the vendor and product strings through snprintf, capped at 64
// bytes and always terminated; every other opcode gets 0, so the plug-in sees a host that answers
// nothing else.
IntPtr testHost(AEffect*, Int32 opcode, Int32, IntPtr, void* ptr, float) {
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetVendorString: std::snprintf(static_cast<char*>(ptr), 64, "%s", gVendor); return 1;
    case audioMasterGetProductString: std::snprintf(static_cast<char*>(ptr), 64, "Test"); return 1;
    default: return 0;
    }
}

// The default keeps the plain test vendor; because gVendor stays as last set, a case that needs
// another name must pass it here.
std::unique_ptr<CVSTSynth> makeSynth(const char* vendor = "Test host") {
    gVendor = vendor;
    return std::make_unique<CVSTSynth>(testHost);
}

// Calls go through the AEffect's dispatcher as a real host's would, so the plug-in's opcode switch
// is exercised rather than the synth's methods directly.
IntPtr dispatch(CVSTSynth& s, Int32 opcode, Int32 index = 0, IntPtr value = 0, void* ptr = nullptr, float opt = 0) {
    AEffect* e = s.getAeffect();
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// Null when the environment variable is unset; the loaded tests assert on that before using it.
const char* pluginPath() { return std::getenv("LYRENA_PLUGIN"); }

}  // namespace

TEST(VstSynth, HostKindNeedsTheExactVendorName) {
    struct Case {
        const char* vendor;
        int kind;
    } cases[] = {{"Steinberg", kHostSteinberg}, {"Emagic", kHostEmagic},        {"Ableton", kHostAbleton},
                 {"Steinberg Media Technologies", kHostOther}, {"steinberg", kHostOther}, {"Able", kHostOther},
                 {"", kHostOther}};
    // Matching is exact and case-sensitive: the longer company name, the lower-case spelling, the
    // prefix and the empty string all fall to kHostOther.
    for (const Case& c : cases) EXPECT_EQ(makeSynth(c.vendor)->hostKind(), c.kind) << '"' << c.vendor << '"';
    // hostVersion is the 2400 that testHost returns for audioMasterVersion.
    EXPECT_EQ(makeSynth()->hostVersion(), 2400);
}

TEST(VstSynth, IdentityAndFlags) {
    auto s = makeSynth();
    AEffect* e = s->getAeffect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->uniqueID, 0x514C5232);  // "QLR2"
    EXPECT_EQ(e->numPrograms, 8);
    EXPECT_EQ(e->numParams, 86);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    // Compared with ==, so any flag beyond these four also fails.
    EXPECT_EQ(e->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_EQ(dispatch(*s, effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(*s, effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(dispatch(*s, effIdentify), fourCC('N', 'v', 'E', 'f'));
    EXPECT_EQ(dispatch(*s, effGetVendorVersion), 1);

    ERect* rect = nullptr;
    // The editor's size is available before any editor is opened.
    EXPECT_EQ(dispatch(*s, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 900);
    EXPECT_EQ(rect->bottom - rect->top, 600);
}

TEST(VstSynth, BornMutedUntilTheFirstResume) {
    auto s = makeSynth();
    EXPECT_TRUE(s->isOutputMuted());
    uint32_t before = s->getEngine().blocks();
    // The NAN fill shows that the muted path writes every sample: one it skipped would stay NAN
    // and fail the == 0 check.
    std::vector<float> left(512, NAN), right(512, NAN);
    float* outs[] = {left.data(), right.data()};
    s->processReplacing(nullptr, outs, 512);
    for (int i = 0; i < 512; ++i) ASSERT_TRUE(left[i] == 0 && right[i] == 0) << i;
    // 512 frames count as two engine blocks, so the engine keeps rendering and counting blocks
    // while its output is silenced.
    EXPECT_EQ(s->getEngine().blocks(), before + 2) << "time advances while muted";

    // Value 1 resumes and unmutes; value 0 suspends and mutes again.
    dispatch(*s, effMainsChanged, 0, 1);
    EXPECT_FALSE(s->isOutputMuted());
    dispatch(*s, effMainsChanged, 0, 0);
    EXPECT_TRUE(s->isOutputMuted());
}

// A render, or a host that never opens the editor, pays nothing for the
// skin: the plug-in is made, takes a bank and plays without unpacking a
// resource or decoding a bitmap. Checked in a fresh process, where no other
// test has drawn; the process's exit status says whether all went so.
int startAndPlay() {
    auto s = makeSynth();
    void* data = nullptr;
    const Int32 size = s->getChunk(&data, false);
    // std::max keeps a negative size from producing a reversed range for the vector.
    std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + std::max(size, 0));
    // setChunk returns the bytes it took; only a count equal to the bank's size counts as
    // accepted.
    const bool taken = s->setChunk(bank.data(), Int32(bank.size()), false) == Int32(bank.size());
    dispatch(*s, effMainsChanged, 0, 1);
    std::vector<float> left(512), right(512);
    float* outs[] = {left.data(), right.data()};
    for (int i = 0; i < 20; ++i) s->processReplacing(nullptr, outs, 512);
    // EXPECT_EXIT matches this stderr text against its pattern, so wording and format must stay in
    // step with the test below.
    std::fprintf(stderr, "bank %s, %zu resources unpacked, %d bitmaps decoded\n", taken ? "taken" : "refused",
                 unpackedResources(), CGLBitmapCache::decoded());
    // Exit status 0 only when the bank was taken and neither counter moved from zero.
    return taken && unpackedResources() == 0 && CGLBitmapCache::decoded() == 0 ? 0 : 1;
}

TEST(VstSynth, StartsAndPlaysWithoutTouchingTheSkin) {
    // With the threadsafe style the child re-executes the test binary and runs only this test, so
    // no earlier test in this process can have unpacked resources or decoded bitmaps.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(startAndPlay()), ::testing::ExitedWithCode(0),
                "bank taken, 0 resources unpacked, 0 bitmaps decoded");
}

TEST(VstSynth, SampleRateIsTruncatedAndEngineWide) {
    auto a = makeSynth();
    auto b = makeSynth();
    a->getSequencer()->setTempo(97);
    // 44100.9 is truncated to 44100, not rounded to 44101.
    dispatch(*a, effSetSampleRate, 0, 0, nullptr, 44100.9f);
    EXPECT_EQ(globalData().sampleRate, 44100);
    EXPECT_EQ(a->getSampleRate(), 44100.0f);
    dispatch(*a, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(a->getSequencer()->getTempo(), 97.0f) << "a rate change keeps the tempo";
    // b never received a rate yet reports 48000, because the rate lives in global data shared by
    // every instance.
    EXPECT_EQ(b->getSampleRate(), 48000.0f) << "the rate is shared by all instances";
    // Zero, negative, NaN and infinite rates are ignored and the last good rate, 48000, stays.
    for (float bad : {0.0f, -44100.0f, NAN, INFINITY}) {
        dispatch(*a, effSetSampleRate, 0, 0, nullptr, bad);
        EXPECT_EQ(globalData().sampleRate, 48000);
    }
    // globalData outlives this test, so the usual 44100 is put back for the tests that follow in
    // the same process.
    dispatch(*a, effSetSampleRate, 0, 0, nullptr, 44100.0f);
}

TEST(VstSynth, Programs) {
    auto s = makeSynth();
    dispatch(*s, effSetProgram, 0, 5);
    EXPECT_EQ(dispatch(*s, effGetProgram), 5);
    // Only 0..7 are valid; 8, -1 and 1000 leave program 5 selected.
    for (IntPtr bad : {IntPtr(8), IntPtr(-1), IntPtr(1000)}) {
        dispatch(*s, effSetProgram, 0, bad);
        EXPECT_EQ(dispatch(*s, effGetProgram), 5);
    }

    // The host's program goes to the selected part.
    s->getPrograms().selectPart(2);
    // With part 2 selected, the host's program change is stored both as part 2's program and as
    // its mixer program entry.
    dispatch(*s, effSetProgram, 0, 3);
    EXPECT_EQ(s->getPrograms().partProgram[2], 3);
    EXPECT_EQ(s->getPrograms().mixerValue(2, kMixerProgram), 3.0f);

    // Names keep 31 characters; a host is given what the interface allows.
    char name[64];
    // Forty characters: storage keeps 31 of them, while the name handed back to a host is cut to
    // 24.
    std::string forty(40, 'x');
    dispatch(*s, effSetProgramName, 0, 0, forty.data());
    EXPECT_EQ(std::string(s->getPrograms().names[3]), std::string(31, 'x'));
    dispatch(*s, effGetProgramName, 0, 0, name);
    EXPECT_EQ(std::string(name), std::string(24, 'x'));
    EXPECT_EQ(dispatch(*s, effGetProgramNameIndexed, 3, 0, name), 1);
    EXPECT_EQ(std::string(name), std::string(24, 'x'));
    // Program 0 keeps its default name, numbered from 1.
    EXPECT_EQ(dispatch(*s, effGetProgramNameIndexed, 0, 0, name), 1);
    EXPECT_STREQ(name, "Preset 1");
    // Index 8 is past the eight programs, so the call reports failure with 0.
    EXPECT_EQ(dispatch(*s, effGetProgramNameIndexed, 8, 0, name), 0);
    // The list text puts a two-digit number before the name.
    EXPECT_STREQ(s->getPrograms().listTexts[0], "01 Preset 1");
}

TEST(VstSynth, MidiProgramsPerChannel) {
    auto s = makeSynth();
    MidiProgramName m{};
    m.thisProgramIndex = 4;
    // The return is the program count, 8; midiProgram equals the index and -1 marks no parent
    // category.
    EXPECT_EQ(dispatch(*s, effGetMidiProgramName, 0, 0, &m), 8);
    EXPECT_STREQ(m.name, "Preset 5");
    EXPECT_EQ(m.midiProgram, 4);
    EXPECT_EQ(m.parentCategoryIndex, -1);

    // Part 0 plays program 0; part 1 has none yet and answers -1 with program 0's name.
    EXPECT_EQ(dispatch(*s, effGetCurrentMidiProgram, 0, 0, &m), 0);
    // Channel 1 is part 1, which has no program: -1 comes back, yet the name is filled from
    // program 0.
    EXPECT_EQ(dispatch(*s, effGetCurrentMidiProgram, 1, 0, &m), -1);
    EXPECT_STREQ(m.name, "Preset 1");
    EXPECT_EQ(dispatch(*s, effGetCurrentMidiProgram, 12, 0, &m), -1);

    // Part 0 got its program at construction: reported once.
    EXPECT_EQ(dispatch(*s, effHasMidiProgramsChanged, 0), 1);
    EXPECT_EQ(dispatch(*s, effHasMidiProgramsChanged, 0), 0);
    s->markPartChanged(3);
    // Between begin and end set program the instance is in bulk-load mode.
    dispatch(*s, effBeginSetProgram);
    EXPECT_EQ(dispatch(*s, effHasMidiProgramsChanged, 11), 0);
    EXPECT_TRUE(s->isBulkProgramLoad()) << "channels without a part touch no flag";
    // markPartChanged(3) is reported once on channel 3 and then cleared.
    EXPECT_EQ(dispatch(*s, effHasMidiProgramsChanged, 3), 1);
    EXPECT_EQ(dispatch(*s, effHasMidiProgramsChanged, 3), 0);
    dispatch(*s, effEndSetProgram);
    EXPECT_FALSE(s->isBulkProgramLoad());
}

TEST(VstSynth, CanDoPinsAndStrings) {
    auto s = makeSynth();
    struct Case {
        const char* text;
        IntPtr answer;
    } cases[] = {{"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"sendVstMidiEvent", -1},
                 {"sendVstEvents", -1},   {"receiveVstTimeInfo", -1}, {"", -1}};
    for (const Case& c : cases) {
        // Copied into a std::string so the dispatcher receives a writable char buffer through its
        // void* argument.
        std::string text = c.text;
        EXPECT_EQ(dispatch(*s, effCanDo, 0, 0, text.data()), c.answer) << c.text;
    }

    // Both output pins carry the same label and are active and stereo.
    for (int i = 0; i < 2; ++i) {
        VstPinProperties pin{};
        EXPECT_EQ(dispatch(*s, effGetOutputProperties, i, 0, &pin), 1);
        EXPECT_STREQ(pin.label, "LYRN 1");
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    }
    VstPinProperties pin{};
    // Pin index 2 and any input pin return 0: two outputs, no inputs.
    EXPECT_EQ(dispatch(*s, effGetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(dispatch(*s, effGetInputProperties, 0, 0, &pin), 0);

    char text[64];
    std::strcpy(text, "untouched");
    // The sentinel text shows that an empty label is still written, as a lone terminator.
    dispatch(*s, effGetParamLabel, 12, 0, text);
    EXPECT_STREQ(text, "") << "an empty label, terminated";
    dispatch(*s, effGetParamName, kVoiceVolume, 0, text);
    EXPECT_STREQ(text, "Volume");
    // Parameter 0 has no name of its own and reads as "n/a".
    dispatch(*s, effGetParamName, 0, 0, text);
    EXPECT_STREQ(text, "n/a");
    dispatch(*s, effGetEffectName, 0, 0, text);
    EXPECT_STREQ(text, "LYRENA");
    dispatch(*s, effGetVendorString, 0, 0, text);
    EXPECT_STREQ(text, "Quorix");
    dispatch(*s, effGetProductString, 0, 0, text);
    EXPECT_STREQ(text, "Quorix LYRENA");
}

TEST(VstSynth, ParametersRoundTripThroughTheSelectedProgram) {
    auto s = makeSynth();
    AEffect* e = s->getAeffect();
    e->setParameter(e, kVoiceVolume, 0.25f);
    EXPECT_NEAR(e->getParameter(e, kVoiceVolume), 0.25f, 1e-6);
    // The normalised 0.25 is stored in program 0 as 0.25 * 127 = 31.75, and reading it back
    // divides again.
    EXPECT_NEAR(s->getPrograms().programs[0][kVoiceVolume], 31.75f, 1e-4);
    e->setParameter(e, kVoiceVoices, 1.0f);  // Voices: 127 is beyond its list, which ends at 16
    EXPECT_EQ(s->getPrograms().programs[0][kVoiceVoices], 16.0f);
    // Indices outside the parameter range read 0 instead of failing.
    EXPECT_EQ(e->getParameter(e, -1), 0.0f);
    EXPECT_EQ(e->getParameter(e, 100000), 0.0f);
    // A NaN value is stored as 0.
    e->setParameter(e, kVoiceBreath, NAN);
    EXPECT_EQ(s->getPrograms().programs[0][kVoiceBreath], 0.0f);
}

TEST(VstSynth, AnyHostBlockSizeFillsTheWholeOutput) {
    auto s = makeSynth();
    dispatch(*s, effMainsChanged, 0, 1);
    // One float beyond the largest block of 40000 serves as the overrun sentinel checked after
    // each call.
    std::vector<float> left(40001), right(40001);
    float* outs[] = {left.data(), right.data()};
    uint32_t blocks = s->getEngine().blocks();
    long frames = 0;
    // Sizes on both sides of 256 and 16384, plus 1 and 40000, each following on from the previous
    // call's leftovers.
    for (int n : {1, 100, 255, 256, 257, 4096, 16384, 16385, 40000}) {
        std::fill(left.begin(), left.end(), NAN);
        std::fill(right.begin(), right.end(), NAN);
        s->processReplacing(nullptr, outs, n);
        frames += n;
        for (int i = 0; i < n; ++i) ASSERT_FALSE(std::isnan(left[i]) || std::isnan(right[i])) << n << " at " << i;
        ASSERT_TRUE(std::isnan(left[n])) << "wrote past the host's block of " << n;
    }
    // Never more than one engine block rendered ahead.
    long rendered = long(s->getEngine().blocks() - blocks) * kEngineBlock;
    EXPECT_GE(rendered, frames);
    EXPECT_LT(rendered, frames + kEngineBlock);
    s->processReplacing(nullptr, nullptr, 64);  // a host without buffers gets nothing
}

// Every opcode with empty, null and out-of-range arguments leaves the plug-in
// working; run under the sanitizers this also shows no bad memory access.
TEST(VstSynth, EveryOpcodeWithOddArgumentsIsSafe) {
    auto s = makeSynth();
    // Indices on both sides of 8, 16, 86 and 512, plus the Int32 extremes.
    const Int32 indices[] = {0, 1, 7, 8, 15, 16, 85, 86, 511, 512, 1 << 20, -1, INT_MIN, INT_MAX};
    // IntPtr(INT_MAX) + 1 does not fit in 32 bits.
    const IntPtr values[] = {0, 1, 7, 8, -1, 1 << 20, IntPtr(INT_MAX) + 1};
    for (Int32 op = 0; op <= 80; ++op) {
        // effClose would end the object, so it is left out of the sweep and called once at the
        // end.
        if (op == effClose) continue;
        for (Int32 index : indices)
            for (IntPtr value : values)
                for (int withPtr = 0; withPtr < 2; ++withPtr) {
                    // A zeroed 1024-byte buffer gives opcodes that write strings or structs room,
                    // and the alignment lets it be read as any struct.
                    alignas(16) char buffer[1024] = {};
                    void* ptr = withPtr ? buffer : nullptr;
                    IntPtr v = value;
                    // For effSetChunk the value is the number of bytes read from ptr, so it is
                    // kept within 1..1024 and otherwise set to 0.
                    if (op == effSetChunk) v = value > 0 && value <= IntPtr(sizeof buffer) ? value : 0;
                    dispatch(*s, op, index, v, ptr, 0.5f);
                    buffer[sizeof buffer - 1] = 0;
                }
    }
    // Still answering as before.
    char name[64];
    EXPECT_EQ(dispatch(*s, effGetEffectName, 0, 0, name), 1);
    EXPECT_STREQ(name, "LYRENA");
    EXPECT_EQ(s->getAeffect()->numParams, 86);
    std::vector<float> left(300), right(300);
    float* outs[] = {left.data(), right.data()};
    s->processReplacing(nullptr, outs, 300);
    // effClose releases the MIDI object and the sequencer; the object stays
    // the host's to delete through the dispatcher.
    AEffect* e = s.release()->getAeffect();
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0), 1);
}

TEST(VstSynthLoaded, ThroughOurHost) {
    ASSERT_NE(pluginPath(), nullptr);
    VstHost host;
    std::string error;
    ASSERT_TRUE(host.load(pluginPath(), error)) << error;
    EXPECT_EQ(host.stringOf(effGetEffectName), "LYRENA");
    host.start(44100, 512);
    // host.start resumes the plug-in, which asks for MIDI exactly once.
    EXPECT_EQ(host.wantMidiCalls, 1) << "a synth asks for MIDI on resume";
    std::vector<float> left(512, NAN), right(512, NAN);
    host.process(left.data(), right.data(), 512);
    // One time-info request per processed block, with this filter mask.
    EXPECT_EQ(host.timeRequests, 1);
    EXPECT_EQ(host.lastTimeFilter, 0x3E02);
    // With no note played the block is silent up to its last sample.
    EXPECT_EQ(left[511], 0.0f);
    // Note on at frame 0 and off at frame 10 within one block; nothing is checked beyond the call
    // returning.
    host.sendMidi({{0, {0x90, 60, 100}}, {10, {0x80, 60, 0}}});
}

TEST(VstSynthLoaded, NoInstanceForAHostWithoutVersion) {
    VstHost host;
    // A host that reports version 0 gets no instance, and load's error text says so.
    host.version = 0;
    std::string error;
    EXPECT_FALSE(host.load(pluginPath(), error));
    EXPECT_NE(error.find("returned no plug-in"), std::string::npos) << error;
}

// The voice pages' controls carry no part: they edit the selected part's
// voice, as the host's parameters do; the mixer's carry their own part.
TEST(VstSynth, TheEditorsVoiceControlsEditTheSelectedPart) {
    auto s = makeSynth();
    CVSTEditor* editor = s->getVSTEditor();
    ASSERT_TRUE(editor);
    CVSTProgram& programs = s->getPrograms();
    // Control 9's ids from 10 up are the part tabs, so 10 + 3 selects part 3.
    editor->setValue(9, 10 + 3, 1.0f);  // the fourth part tab
    ASSERT_EQ(programs.selectedPart, 3);
    // effectiveProgram gives the program a part plays; part 0's pan is kept to show it does not
    // change.
    const float first = programs.programs[programs.effectiveProgram(0)][kVoicePan];
    editor->setValue(0, kVoicePan, 0.75f);
    // The normalised 0.75 lands in part 3's program as 0.75 * 127.
    EXPECT_NEAR(programs.programs[programs.effectiveProgram(3)][kVoicePan], 0.75f * 127, 1e-3);
    EXPECT_EQ(programs.programs[programs.effectiveProgram(0)][kVoicePan], first);
    EXPECT_NEAR(editor->value(0, kVoicePan), 0.75f, 1e-6);
    AEffect* e = s->getAeffect();
    EXPECT_NEAR(e->getParameter(e, kVoicePan), 0.75f, 1e-6) << "what the host sees";

    // Mixer ids carry their part as a multiple of 1024 added to the entry, so 5 * 1024 reaches
    // part 5 though part 3 is selected.
    editor->setValue(1, kMixerLevel + 5 * 1024, 0.5f);
    EXPECT_NEAR(s->getParameters().getMixerValue(5, kMixerLevel), 0.5f, 0.01f);
    EXPECT_NEAR(editor->value(1, kMixerLevel + 5 * 1024), s->getParameters().getMixerValue(5, kMixerLevel), 1e-6);
}

TEST(VstSynth, EachInstanceKeepsItsOwnUndoFilesUntilItCloses) {
    namespace fs = std::filesystem;
    const std::string previous = std::getenv("XDG_STATE_HOME");
    // A fresh subdirectory of the state directory, so every undo file counted belongs to this
    // test.
    const fs::path state = fs::path(previous) / "vst-synth-undo";
    const fs::path undo = state / "lyrena" / "Undo";
    fs::remove_all(state);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    // The destructor puts the variable back on any exit, including an ASSERT failure that returns
    // early.
    struct Restore {
        std::string value;
        ~Restore() { setenv("XDG_STATE_HOME", value.c_str(), 1); }
    } restore{previous};
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(undo)) found.push_back(e.path().filename().string());
        // Sorted, so the comparisons do not depend on directory order.
        std::sort(found.begin(), found.end());
        return found;
    };

    auto a = makeSynth(), b = makeSynth();
    // Each instance creates one file at construction, numbered by instance in order of creation.
    EXPECT_EQ(names(), (std::vector<std::string>{"i00tmp", "i01tmp"}));
    // A song read into the instance (as from the host's chunk) is the first step.
    CSequencer& seq = *a->getSequencer();
    // One note in each of lists 0..3, at ticks 0, 4000, 8000 and 12000, with start and end equal.
    for (int n = 0; n < 4; ++n) seq.lists[n].insertNote(float(n) * 4000, float(n) * 4000, 60);
    // Writing into a buffer of storedSize bytes and reading it back loads the song the way a host
    // chunk would; that read makes file 00.
    std::vector<uint8_t> song(seq.storedSize());
    CUFile out;
    out.attachMemory(song.data(), song.size());
    seq.write(out);
    CUFile in;
    in.attachMemory(static_cast<const void*>(song.data()), song.size());
    ASSERT_TRUE(seq.read(in));
    // Deleting list 0's head and committing writes the second step, file 01.
    seq.lists[0].deleteNote(seq.lists[0].head());
    seq.markChanged();
    seq.commitUndo();
    EXPECT_EQ(names(), (std::vector<std::string>{"i00tmp", "i00tmp00", "i00tmp01", "i01tmp"}));
    EXPECT_TRUE(seq.undo());
    // Undo brings the deleted note back, so list 0 holds its one note again.
    EXPECT_EQ(seq.lists[0].noteCount(), 1);

    a.reset();
    b.reset();
    // Destroying both instances removes every undo file, their own tmp files included.
    EXPECT_EQ(names(), std::vector<std::string>{});
    fs::remove_all(state);
}
