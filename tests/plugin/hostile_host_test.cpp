// What a host hands the plug-in in ordinary calls: a bank the plug-in saved
// itself with the Time model and several voices, sample rates from 8 to
// 384 kHz and outside, and host tempos from 1e-38 to infinity. The sound
// stays finite and within the output stage's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "files/global_data.h"
#include "plugin/vst_synth.h"
#include "score/sequencer.h"
#include "score/sq_event_list.h"
#include "tests/support/midi_events.h"

using namespace vst;

namespace {

VstTimeInfo hostTime{};

IntPtr timedHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetTime) return reinterpret_cast<IntPtr>(&hostTime);
    return 0;
}

// A bank saved by the plug-in: part 1 sings eight notes of a beat each (the
// vowel AA), following the host's transport, on the given voice model with
// `voices` voice slots (a choir of that many): the notes take the slots in
// turn, and once the part sounds every slot of it renders.
std::vector<uint8_t> savedBank(int model, int voices) {
    auto synth = std::make_unique<CVSTSynth>(timedHost);
    synth->setParameter(kVoiceVoiceModel, float(model) / 127);  // 1: Time
    synth->setParameter(kVoiceVoices, float(voices) / 127);
    CSequencer& seq = *synth->getSequencer();
    seq.setOptions(true, false, false);
    seq.loopEnabled = false;
    for (int k = 0; k < 8; ++k) {
        const int key = 57 + 2 * (k % 4);
        CSQEvent* note = seq.lists[0].append(true, float(k * 15360), key, 100);
        seq.lists[0].append(false, float(k * 15360 + 15000), key, 0);
        note->phonemes[0] = 0;
        note->setLyric("ah");
    }
    void* data = nullptr;
    Int32 size = synth->getChunk(&data, false);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

struct Player {
    std::unique_ptr<CVSTSynth> synth = std::make_unique<CVSTSynth>(timedHost);
    std::vector<float> left = std::vector<float>(512), right = std::vector<float>(512);
    float rate;

    // A plug-in at a rate with a bank, the host's transport playing from 0.
    Player(float r, std::vector<uint8_t> bank) : rate(r) {
        hostTime = VstTimeInfo{};
        hostTime.tempo = 120;
        hostTime.sampleRate = rate;
        hostTime.flags = kVstTransportPlaying | kVstTransportChanged | kVstPpqPosValid | kVstTempoValid;
        synth->setSampleRate(rate);
        EXPECT_EQ(synth->setChunk(bank.data(), Int32(bank.size()), false), Int32(bank.size()));
        synth->resume();
    }
    // Keys pressed together (a chord takes one voice slot per key).
    void keys(const std::vector<int>& list) {
        std::vector<MidiEventList::Message> on;
        for (int key : list) on.push_back({0, {0x90, uint8_t(key), 100}});
        MidiEventList events(on);
        synth->processEvents(events.get());
    }
    // Renders blocks of 512 frames; fails on the first sample that is not
    // finite or beyond the output stage's range. Returns the peak.
    float play(int blocks, const std::string& what) {
        float peak = 0;
        for (int b = 0; b < blocks; ++b) {
            float* out[2] = {left.data(), right.data()};
            synth->processReplacing(nullptr, out, 512);
            hostTime.flags &= ~kVstTransportChanged;
            hostTime.ppqPos += 512.0 / rate * 2;  // the song moves on at 120 BPM
            for (int i = 0; i < 512; ++i)
                for (float x : {left[size_t(i)], right[size_t(i)]}) {
                    if (!(std::fabs(x) <= 1.0001f)) {  // the saturator's flat ends, within rounding
                        ADD_FAILURE() << what << ": sample " << x << " in block " << b;
                        return peak;
                    }
                    peak = std::fmax(peak, std::fabs(x));
                }
        }
        return peak;
    }
};

TEST(HostileHost, TimeModelBankWithSeveralVoicesRendersFiniteAtEveryRate) {
    for (int voices : {1, 3, 5}) {
        const std::vector<uint8_t> bank = savedBank(1, voices);
        for (float rate : {8000.0f, 22050.0f, 44100.0f, 96000.0f, 192000.0f, 384000.0f}) {
            Player p(rate, bank);
            ASSERT_EQ(p.synth->getEngine().part[0].voiceModel(), 1);
            ASSERT_EQ(p.synth->getEngine().part[0].voiceCount, voices);
            const std::string what = std::to_string(voices) + " voices at " + std::to_string(int(rate)) + " Hz";
            // The eight notes: the runaway glide overflowed within some 23
            // engine blocks of every slot rendering. It sings (the Time
            // model's level falls with the rate: some 3e-5 at 384 kHz).
            const int blocks = int(4.5f * rate / 512);
            // With the transport stopped, a chord of keys steps through the
            // song, one voice slot per key.
            hostTime.flags = kVstTempoValid;
            p.keys({57, 61, 64, 69, 72});
            // Several voices stay silent: the keys take other slots than the
            // one the phoneme targets reach (only finiteness is asked).
            const float peak = p.play(blocks, what);
            if (voices == 1) EXPECT_GT(peak, 1e-6f) << what << ": it sings";
        }
    }
}

TEST(HostileHost, HostTemposAreHeldToWhatTheEffectsFollow) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        double tempo;
        float expected;  // 0: the tempo before stays
    } cases[] = {{1.2e-38, 1}, {0.5, 1}, {90, 90}, {1e6, 1000}, {1e300, 1000},
                 {0, 0},       {-120, 0}, {nan, 0}, {inf, 0},    {-inf, 0}};
    const std::vector<uint8_t> bank = savedBank(0, 1);
    for (const Case& c : cases) {
        Player p(44100, bank);
        hostTime.tempo = 100;
        // A tempo-synced delay and chorus on the first part.
        for (int e : {kVoiceDelaySync, kVoiceChorusSync, kVoiceDelayOn, kVoiceChorusOn})
            p.synth->setParameter(e, 1.0f / 127);
        p.synth->setParameter(kVoiceDelayLevel, 1);
        p.play(4, "at 100 BPM");
        hostTime.tempo = c.tempo;
        const std::string what = "host tempo " + std::to_string(c.tempo);
        p.play(40, what);
        const float expected = c.expected > 0 ? c.expected : 100;
        EXPECT_FLOAT_EQ(p.synth->getEngine().effectTempo, expected) << what;
        EXPECT_FLOAT_EQ(p.synth->getSequencer()->getTempo(), expected) << what;
        EXPECT_TRUE(std::isfinite(p.synth->getEngine().effectClock.tickIncrement)) << what;
    }
}

// The diagnostic log of a fresh folder, set as the installation folder
// while a test looks at what is written: other tests running beside it
// write the shared one.
struct OwnLog {
    char saved[sizeof globalData().installFolder];
    std::string folder;
    OwnLog() {
        std::memcpy(saved, globalData().installFolder, sizeof saved);
        char pattern[] = "/tmp/lyrena_log_XXXXXX";
        folder = std::string(mkdtemp(pattern)) + "/";
        std::snprintf(globalData().installFolder, sizeof saved, "%s", folder.c_str());
    }
    ~OwnLog() {
        std::remove((folder + "Debug.txt").c_str());
        std::remove(folder.c_str());
        std::memcpy(globalData().installFolder, saved, sizeof saved);
    }
};

std::string debugLog() {
    std::string path = std::string(globalData().installFolder) + "Debug.txt";
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

TEST(HostileHost, SampleRatesOutsideTheRangeSilenceThePluginWithOneLogLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<uint8_t> bank = savedBank(0, 1);
    for (float rate : {1.0f, 7999.0f, 384001.0f, 1e7f, nan, 0.0f, -44100.0f}) {
        Player p(44100, bank);
        ASSERT_GT(p.play(20, "at 44.1 kHz"), 1e-4f);
        OwnLog log;
        p.synth->setSampleRate(rate);
        p.synth->setSampleRate(rate);  // said once
        const std::string what = "rate " + std::to_string(rate);
        EXPECT_EQ(p.play(20, what), 0.0f) << what;
        EXPECT_EQ(globalData().sampleRate, 44100) << what;
        const std::string added = debugLog();
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << what << ": " << added;
        EXPECT_NE(added.find("8000..384000"), std::string::npos) << added;
        // A rate inside the range sings again.
        p.synth->setSampleRate(48000);
        EXPECT_GT(p.play(20, what + ", then 48 kHz"), 1e-4f) << what;
        EXPECT_EQ(globalData().sampleRate, 48000);
    }
}

}  // namespace
