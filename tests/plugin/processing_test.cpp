// The processing path: block fitting, event intake order and timing, the
// muted path, host sync by host kind, and the sequencer's transport rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/cu_file.h"
#include "host/vst_host.h"
#include "plugin/perf_meter.h"
#include "plugin/vst_synth.h"
#include "score/midi.h"
#include "score/sequencer.h"
#include "tests/support/midi_events.h"

using namespace vst;

namespace {

// Shared by timedHost and every test: the tests set its tempo, position and flags between process
// calls, and make() clears it, so each synth reads the transport the test last wrote.
VstTimeInfo hostTime{};
const char* hostVendor = "";

// Stands in for the host: it reports version 2400, hands out hostTime for time requests, copies
// hostVendor into the plug-in's buffer for the vendor string, and answers 0 to anything else.
IntPtr timedHost(AEffect*, Int32 opcode, Int32, IntPtr, void* ptr, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetTime) return reinterpret_cast<IntPtr>(&hostTime);
    if (opcode == audioMasterGetVendorString && ptr) {
        std::strcpy(static_cast<char*>(ptr), hostVendor);
        return 1;
    }
    return 0;
}

struct Processing : ::testing::Test {
    std::unique_ptr<CVSTSynth> synth;
    // Large enough for the longest single call below, 16384 * 2 + 10 = 32778 frames.
    std::vector<float> left = std::vector<float>(40000), right = std::vector<float>(40000);
    // The vendor and the cleared transport are set before the synth is built, so a test that loops
    // over cases gets a fresh plug-in per case.
    void make(const char* vendor) {
        hostVendor = vendor;
        hostTime = VstTimeInfo{};
        synth = std::make_unique<CVSTSynth>(timedHost);
        synth->resume();
    }
    void SetUp() override { make(""); }
    void process(int frames) {
        float* out[2] = {left.data(), right.data()};
        synth->processReplacing(nullptr, out, frames);
    }
    void events(const std::vector<MidiEventList::Message>& list) {
        MidiEventList events(list);
        synth->processEvents(events.get());
    }
};

TEST_F(Processing, HundredFrameBlocksRenderAheadAndKeepTheResidue) {
    // Traced with 256-frame engine blocks: the first 100 frames render one block ahead and leave
    // 156, then 56; the third call needs 44 more, renders a block and leaves 212, then 112 and 12,
    // and the sixth renders again and leaves 168, so three blocks in all.
    const int expected[] = {156, 56, 212, 112, 12, 168};
    uint32_t blocks = synth->getEngine().blocks();
    for (int r : expected) {
        process(100);
        EXPECT_EQ(synth->residualFrames(), r);
    }
    EXPECT_EQ(synth->getEngine().blocks() - blocks, 3u);
    process(168 + 256);  // the residue and one whole block: nothing ahead
    EXPECT_EQ(synth->residualFrames(), 0);
    process(512);
    EXPECT_EQ(synth->residualFrames(), 0);
    // 32778 = 128 * 256 + 10, so 129 blocks are rendered and 256 - 10 = 246 frames stay ahead.
    process(16384 * 2 + 10);  // longer than the render buffer: in pieces
    EXPECT_EQ(synth->residualFrames(), 246);
}

TEST_F(Processing, NoteOnsQueueAfterOtherEventsAndDeltaFramesPickTheBlock) {
    CMIDI* midi = synth->getMidi();
    uint32_t b = synth->getEngine().blocks();
    // Offsets 0 and 255 fall in block b, and 300 and 511 in block b + 1. The queue hands out the
    // note-off and controller first, in arrival order, and only then the two note-ons.
    events({{0, {0x90, 60, 100}}, {300, {0x80, 60, 0}}, {255, {0xB0, 7, 1}}, {511, {0x90, 62, 1}}});
    struct Want {
        int status;
        uint32_t block;
    } want[] = {{0x80, b + 1}, {0xB0, b}, {0x90, b}, {0x90, b + 1}};
    for (const Want& w : want) {
        const CMIDIQueueEntry* e = midi->queue.nextDue(b + 10);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->message & 0xF0, w.status);
        EXPECT_EQ(e->block, w.block);
        midi->queue.consume();
    }
    EXPECT_TRUE(midi->queue.empty());
}

TEST_F(Processing, MutedPathKeepsTheCounterAndDispatchesLater) {
    synth->suspend();
    CMIDI* midi = synth->getMidi();
    uint32_t b = synth->getEngine().blocks();
    // The muted path still counts engine blocks (1024 frames = 4) but leaves the queue alone.
    // After resume, the controller value 127 on CC 1 shows up as a mod wheel of 1.0.
    events({{0, {0xB0, 1, 127}}});
    process(1024);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(left[size_t(i)], 0.0f);
    EXPECT_EQ(synth->getEngine().blocks(), b + 4);
    EXPECT_FALSE(midi->queue.empty()) << "nothing dispatched while muted";
    synth->resume();
    process(256);
    EXPECT_TRUE(midi->queue.empty());
    EXPECT_NEAR(midi->modWheel[0], 1.0f, 1e-5f);
}

TEST_F(Processing, HostSyncStartsByHostKind) {
    struct Case {
        const char* vendor;
        bool startsWithoutChangeFlag;
    } cases[] = {{"", false}, {"Steinberg", false}, {"Emagic", false}, {"Ableton", true}};
    for (const Case& c : cases) {
        make(c.vendor);
        CSequencer* seq = synth->getSequencer();
        seq->setOptions(true, false, false);
        hostTime.tempo = 120;
        hostTime.ppqPos = 2;
        hostTime.flags = kVstTransportPlaying | kVstPpqPosValid;
        process(256);
        EXPECT_EQ(seq->isPlaying(), c.startsWithoutChangeFlag) << c.vendor;
        hostTime.flags |= kVstTransportChanged;
        process(256);
        EXPECT_TRUE(seq->isPlaying()) << c.vendor;
        // Two quarters at 15360 ticks each is 30720, plus one block's advance of unitsPerBlock() *
        // 160 ticks.
        EXPECT_NEAR(seq->playTicks(), 2 * 15360 + seq->unitsPerBlock() * 160, 1.0f) << c.vendor;
        // With playing cleared and the change flag set, the other hosts stop while the Ableton
        // case still plays.
        hostTime.flags = kVstTransportChanged | kVstPpqPosValid;  // host stops
        process(256);
        EXPECT_EQ(seq->isPlaying(), c.startsWithoutChangeFlag) << c.vendor << ": only stopped by a transport change";
    }
    // Without time information nothing changes; tempo 0 is ignored.
    make("");
    // The flags stay zero here, yet tempo 90 is taken while 0 leaves 120.
    hostTime.tempo = 0;
    process(256);
    EXPECT_EQ(synth->getSequencer()->getTempo(), 120.0f);
    hostTime.tempo = 90;
    process(256);
    EXPECT_EQ(synth->getSequencer()->getTempo(), 90.0f);
}

TEST_F(Processing, PerfMeterTextAndOverloadGuard) {
    CPerfMeter m;
    EXPECT_STREQ(m.text(), "--") << "nothing measured yet";
    double t = 0;
    // Each call takes 0.25 s of a 1 s period, so the load reads 25 %.
    for (int i = 0; i < 102; ++i) {
        m.beginCallAt(t);
        m.endCallAt(t + 0.25);
        t += 1;
    }
    m.beginCallAt(t);
    EXPECT_STREQ(m.text(), "25 %");
    // Ten over-time checks in a row latch; the latch silences nine more.
    int overloads = 0;
    // The budget for 256 frames at 44100 Hz is about 5.8 ms, and every check here is 1 s late:
    // checks 0 to 8 return false, and 9 to 18 return true, ten in all.
    for (int i = 0; i < 19; ++i) {
        m.beginCallAt(t);
        bool o = m.overloadedAt(t + 1.0, 256, 44100);
        overloads += o;
        if (i < 9) {
            EXPECT_FALSE(o) << i;
        } else if (i < 19) {
            EXPECT_TRUE(o) << i;
        }
        m.endCallAt(t + 1.0);
    }
    EXPECT_EQ(overloads, 10);
    m.beginCallAt(t);
    // At 0.001 s the call is within the 5.8 ms budget.
    EXPECT_FALSE(m.overloadedAt(t + 0.001, 256, 44100)) << "unlatched, within time";
}

// ---- transport rules ----

struct Transport : Processing {
    CSequencer* seq = nullptr;
    void SetUp() override {
        make("");
        seq = synth->getSequencer();
    }
    // Key 60 on both events; endType goes on the note-off event.
    void addNote(int p, float start, float end, int endType = 1) {
        CSQEvent* s = seq->lists[p].append(true, start, 60, 100);
        CSQEvent* e = seq->lists[p].append(false, end, 60, 0);
        s->phonemes[0] = 0;
        e->type = endType;
    }
};

TEST_F(Transport, LoopWrapsPastItsEndAndRestartsParts) {
    addNote(0, 0, 3840);
    // The start is one block before 61441, so one step and advance land just past the loop end and
    // wrap to about 1 tick.
    seq->start(61441 - seq->unitsPerBlock() * 160);
    seq->blockStep();
    seq->blockAdvance();
    seq->blockStep();  // at 61441 ticks: past the loop end
    EXPECT_NEAR(seq->playTicks(), 1.0f, 0.5f);
    EXPECT_TRUE(seq->reposition && seq->wrapped);
    seq->blockStep();  // parts start again from the loop start
    EXPECT_TRUE(seq->part[0].holding);
}

TEST_F(Transport, BackwardHostJumpRepositionsForwardDoesNot) {
    seq->start(30720);
    seq->blockStep();
    // A jump forward of 20000 ticks keeps playing on; the jump back to 30720 after a step
    // repositions.
    seq->hostLocate(30720 + 20000);
    EXPECT_FALSE(seq->reposition);
    seq->hostLocate(30720);
    EXPECT_TRUE(seq->reposition);
    seq->blockStep();
    seq->hostLocate(30720 - 0.5f * seq->unitsPerBlock() * 160);  // within one block: no reposition
    EXPECT_FALSE(seq->reposition);
}

TEST_F(Transport, StopTwicePutsTheCursorAtZero) {
    // The first stop keeps the cursor where play started; a second stop sends it to 0.
    seq->start(30720);
    seq->stop();
    EXPECT_FLOAT_EQ(seq->cursorTicks(), 30720);
    seq->stop();
    EXPECT_FLOAT_EQ(seq->cursorTicks(), 0);
}

TEST_F(Transport, LegatoMarkedOnlyBelow768Ticks) {
    // The second note starts 767 or 768 ticks after the first ends. Up to 40 blocks run until part
    // 0 records a note-off, and legato is expected only for the 767 gap.
    for (float gap : {767.0f, 768.0f}) {
        make("");
        seq = synth->getSequencer();
        addNote(0, 0, 3840);
        addNote(0, 3840 + gap, 7680 + gap);
        seq->start(0);
        for (int i = 0; i < 40 && seq->part[0].lastNoteOff < 0; ++i) {
            seq->blockStep();
            seq->blockAdvance();
        }
        EXPECT_EQ(seq->part[0].legato, gap < 768) << gap;
    }
}

TEST_F(Transport, StoredFormKeepsSwingAndQuantizeTable) {
    seq->setSwing(30);
    seq->tempo = 100;
    // The buffer is sized by storedSize(), and the song is read back into a newly made synth. The
    // quantize table maps 0 to 61440, 17 to 2880, and both 18 and -1 to 3840.
    std::vector<uint8_t> bytes(seq->storedSize());
    CUFile out;
    out.attachMemory(static_cast<void*>(bytes.data()), bytes.size());
    seq->write(out);
    make("");
    seq = synth->getSequencer();
    CUFile in;
    in.attachMemory(static_cast<const void*>(bytes.data()), bytes.size());
    ASSERT_TRUE(seq->read(in));
    EXPECT_EQ(seq->swing, 30.0f) << "a stored song comes back with its swing";
    EXPECT_EQ(seq->getTempo(), 100.0f);
    EXPECT_EQ(CSequencer::quantizeTicks(0), 61440);
    EXPECT_EQ(CSequencer::quantizeTicks(17), 2880);
    EXPECT_EQ(CSequencer::quantizeTicks(18), 3840);
    EXPECT_EQ(CSequencer::quantizeTicks(-1), 3840);
}

}  // namespace
