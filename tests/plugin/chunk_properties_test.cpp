// What a host stores comes back unchanged: random host sessions (parameters,
// programs, MIDI program changes, the editor's values, song settings, host
// time) with preset and bank chunks taken and given back, damaged chunks of
// every version among them.
//   LYRENA_CHUNK_SEED=n LYRENA_CHUNK_SESSIONS=n LYRENA_CHUNK_ACTIONS=n
// run other sessions by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plugin/vst_synth.h"
#include "score/sequencer.h"

using namespace vst;

namespace {

// The host's time information, read by sessionHost and filled in by step before a render.
VstTimeInfo gTime{};
bool gProvideTime = false;

// It answers version 2400, returns gTime only while gProvideTime is set, and returns 0 for every
// other request.
IntPtr sessionHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) {
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetTime: return gProvideTime ? reinterpret_cast<IntPtr>(&gTime) : 0;
    default: return 0;
    }
}

int envOr(const char* name, int fallback) {
    const char* v = std::getenv(name);
    // An unset or empty variable gives the fallback. atoi turns text that is not a number into 0.
    return v && *v ? std::atoi(v) : fallback;
}

using Bytes = std::vector<uint8_t>;

// Counters shared by all sessions, including the instances reopen makes. firstFault keeps only the
// first message.
struct Tally {
    int roundTrips = 0, changed = 0;
    int loads = 0, notIdempotent = 0;
    int refused = 0, refusedButChanged = 0;
    int reopened = 0, reopenedChanged = 0;
    std::string firstFault;
};

class Session {
public:
    Session(uint32_t seed, Tally& t) : rng(seed), tally(t), seed(seed) {
        synth = std::make_unique<CVSTSynth>(sessionHost);
        // Switches the instance on before any chunk, event or block.
        dispatch(effMainsChanged, 0, 1);
    }

    IntPtr dispatch(Int32 opcode, Int32 index = 0, IntPtr value = 0, void* ptr = nullptr, float opt = 0) {
        AEffect* e = synth->getAeffect();
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }

    Bytes chunk(bool preset) {
        void* data = nullptr;
        // Index 1 asks for the preset chunk and 0 for the bank. The plugin sets data, and the
        // bytes are copied at once.
        IntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
        const auto* b = static_cast<const uint8_t*>(data);
        return Bytes(b, b + size);
    }

    bool give(const Bytes& x, bool preset) {
        // An empty chunk is refused without asking the plugin, so load counts it as refused.
        if (x.empty()) return false;
        Bytes copy = x;  // the host's memory, not ours
        // Some hosts bracket a load as a program load.
        const bool bracketed = pick(3) == 0;
        if (bracketed) dispatch(effBeginSetProgram);
        // A load counts as taken only when the dispatcher returns the exact size given.
        bool taken = dispatch(effSetChunk, preset ? 1 : 0, IntPtr(copy.size()), copy.data()) == IntPtr(copy.size());
        if (bracketed) dispatch(effEndSetProgram);
        return taken;
    }

    void fault(const std::string& what) {
        // Records the seed and action number, so LYRENA_CHUNK_SEED can replay the session that
        // failed first.
        if (tally.firstFault.empty())
            tally.firstFault = "seed " + std::to_string(seed) + ", action " + std::to_string(action) + ": " + what;
    }

    float anyValue() {
        static const float odd[] = {0.0f, 1.0f, NAN, INFINITY, -INFINITY, 1e-40f, -0.5f, 2.0f, 1e30f};
        // A quarter of values are odd ones, a quarter are steps of 1/127 and half are uniform in 0
        // to 1.
        switch (pick(4)) {
        case 0: return odd[pick(std::size(odd))];
        case 1: return float(pick(128)) / 127;
        default: return std::uniform_real_distribution<float>(0, 1)(rng);
        }
    }

    // Returns a value from 0 to n - 1, inclusive.
    uint32_t pick(size_t n) { return uint32_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); }

    void roundTrip(bool preset) {
        Bytes a = chunk(preset);
        // A chunk the plugin produced must be accepted, and reading it back must give identical
        // bytes.
        if (!give(a, preset)) return fault("own chunk refused");
        Bytes b = chunk(preset);
        ++tally.roundTrips;
        if (a != b) {
            ++tally.changed;
            fault(std::string(preset ? "preset" : "bank") + " round trip changed " + firstDifference(a, b));
        }
    }

    static std::string firstDifference(const Bytes& a, const Bytes& b) {
        // Returns the first differing index, or both sizes when one chunk is a prefix of the
        // other.
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) return "at byte " + std::to_string(i);
        return "size " + std::to_string(a.size()) + " -> " + std::to_string(b.size());
    }

    Bytes damaged(Bytes x, bool preset) {
        // Seven choices, with cutting on two of them, so it comes up twice as often.
        switch (pick(7)) {
        // Cuts to between 0 and size bytes. The result may be empty.
        case 0: case 6: x.resize(pick(x.size() + 1)); break;  // cut
        // Appends 1 to 64 copies of one random byte.
        case 1: x.resize(x.size() + 1 + pick(64), uint8_t(pick(256))); break;  // extended
        // Sets the first byte to 0 to 5.
        case 2: x[0] = uint8_t(pick(6)); break;  // every version and a few more
        case 3:
            // Overwrites 1 to 8 random bytes within the first min(size, 932) bytes for presets or
            // min(size, 8036) for banks.
            for (int n = int(1 + pick(8)); n > 0; --n) x[pick(std::min<size_t>(x.size(), preset ? 932 : 8036))] = uint8_t(pick(256));
            break;
        case 4: {  // a float of the head that is no number or huge
            // Preset offsets run from 36 to 544 and bank offsets from 36 to 8032, in steps of 4.
            // An offset past the end leaves the chunk undamaged.
            size_t at = 36 + 4 * pick(preset ? 128 : 2000);
            float v = pick(2) ? NAN : 1e30f;
            if (at + 4 <= x.size()) std::memcpy(&x[at], &v, 4);
            break;
        }
        default:
            // Flips one bit in each of 1 to 8 random bytes.
            for (int n = int(1 + pick(8)); n > 0; --n) x[pick(x.size())] ^= uint8_t(1 << pick(8));
            break;
        }
        return x;
    }

    // set(x) accepted: get(set(get(set(x)))) == get(set(x)); refused: nothing changed.
    void load(const Bytes& x, bool preset) {
        // Both chunks are taken first, because a refused load of either kind must change neither.
        Bytes before = chunk(false);
        Bytes beforePreset = chunk(true);
        if (!give(x, preset)) {
            ++tally.refused;
            if (chunk(false) != before || chunk(true) != beforePreset) {
                ++tally.refusedButChanged;
                fault("a refused chunk changed the state");
            }
            return;
        }
        Bytes a = chunk(preset);
        // After a load is accepted, the chunk taken from it must load again and read back the
        // same.
        if (!give(a, preset)) return fault("chunk refused after it loaded");
        ++tally.loads;
        if (chunk(preset) != a) {
            ++tally.notIdempotent;
            fault(std::string(preset ? "preset" : "bank") + " load not idempotent " + firstDifference(a, chunk(preset)));
        }
    }

    void step() {
        ++action;
        CVSTProgram& pr = synth->getPrograms();
        CPIBase& pi = synth->getParameters();
        CSequencer* seq = synth->getSequencer();
        AEffect* e = synth->getAeffect();
        // Sixteen choices. Random parameters take three of them, and any value above 14 makes a
        // round trip.
        switch (pick(16)) {
        case 0: case 1: case 2:
            // Indices run from -3 to 88, so negative ones are included.
            e->setParameter(e, Int32(pick(92)) - 3, anyValue());
            break;
        case 3: {  // the phoneme set commands
            static const int commands[] = {0, 1, 2, 3, 34, 99, 100, 101, 111, 120};
            // A command number becomes a parameter value by dividing by 127, for example 34 gives
            // about 0.268.
            e->setParameter(e, kVoicePhonemeSet, float(commands[pick(std::size(commands))]) / 127);
            break;
        }
        // Program numbers run from -1 to 8.
        case 4: dispatch(effSetProgram, 0, IntPtr(pick(10)) - 1); break;
        case 5: {  // a MIDI program change on some channel, then a block
            VstMidiEvent m{};
            m.type = kVstMidiType;
            m.byteSize = sizeof m;
            // Status 0xC0 with a channel from 0 to 7 carries a program number from 0 to 8.
            m.midiData[0] = char(0xC0 | pick(8));
            m.midiData[1] = char(pick(9));
            VstEvents list{};
            list.numEvents = 1;
            list.events[0] = reinterpret_cast<VstEvent*>(&m);
            dispatch(effProcessEvents, 0, 0, &list);
            // The block lets the plugin process the queued event.
            render();
            break;
        }
        case 6: pr.selectPart(int(pick(8))); break;
        case 7:
            pi.setVoiceValue(int(pick(8)), int(kHostParameters + pick(kVoiceEntries - kHostParameters)), anyValue(),
                             false);
            break;
        case 8: pi.setMixerValue(int(pick(8)), int(pick(16)), anyValue()); break;
        case 9: pi.setMasterValue(int(pick(16)), anyValue()); break;
        case 10:  // the editor's song settings
            switch (pick(5)) {
            // Swing comes out between -20 and 130, or odd values such as NaN.
            case 0: seq->setSwing(anyValue() * 150 - 20); break;
            case 1: seq->setQuantizeValue(int(pick(24)) - 3); break;
            case 2: seq->setTimeSignature(int(pick(40)) - 2, int(pick(40)) - 2); break;
            case 3: seq->lists[pick(8)].insertNote(int(pick(100)) * 960, int(1 + pick(8)) * 480, int(40 + pick(40))); break;
            default: seq->setLoopStart(int(pick(20)) * 3840 - 3840); break;
            }
            break;
        case 11: {  // a host block with its time information
            // Three blocks in four come with time information. The flag is cleared again after the
            // block.
            gProvideTime = pick(4) != 0;
            static const double tempos[] = {120, 60.5, 1e-38, 5, 999, 12000, NAN, -3};
            gTime.tempo = tempos[pick(std::size(tempos))];
            gTime.timeSigNumerator = int(pick(40)) - 2;
            gTime.timeSigDenominator = int(pick(40)) - 2;
            gTime.cycleStartPos = double(int(pick(40)) - 8);
            gTime.cycleEndPos = double(int(pick(40)) - 8);
            gTime.ppqPos = double(pick(64));
            gTime.flags = int(pick(1 << 16));
            render();
            gProvideTime = false;
            break;
        }
        case 12: {
            // Includes an empty name, long names and non-ASCII bytes.
            static const char* names[] = {"Alto", "", "A name far longer than thirty-one bytes", "Chör ünd Stimmé ääääää",
                                          "\xF0\x9F\x8E\xB5 Lied \xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5"};
            std::string name = names[pick(std::size(names))];
            dispatch(effSetProgramName, 0, 0, name.data());
            break;
        }
        case 13: {  // a host gives back every parameter it read
            Bytes before = chunk(true);
            std::vector<float> read;
            for (Int32 i = 0; i < e->numParams; ++i) read.push_back(e->getParameter(e, i));
            // Writing back exactly what was read must leave the preset chunk byte for byte the
            // same.
            for (Int32 i = 0; i < e->numParams; ++i) e->setParameter(e, i, read[size_t(i)]);
            ++tally.roundTrips;
            if (chunk(true) != before) {
                ++tally.changed;
                fault("parameters given back changed the preset " + firstDifference(before, chunk(true)));
            }
            break;
        }
        case 14: {  // a chunk taken earlier, or a damaged one
            bool preset = pick(2) == 0;
            // Each kind keeps its own pool, and a fresh chunk is added when the pool is empty or
            // one time in three.
            if (pool[preset].empty() || pick(3) == 0) pool[preset].push_back(chunk(preset));
            Bytes x = pool[preset][pick(pool[preset].size())];
            // Two loads in three use a damaged copy, and the pool's copy stays intact.
            load(pick(3) ? damaged(x, preset) : x, preset);
            break;
        }
        default: roundTrip(pick(2) == 0); break;
        }
    }

    void render() {
        float left[512], right[512];
        float* outs[] = {left, right};
        // 512 stereo frames with no inputs.
        synth->processReplacing(nullptr, outs, 512);
    }

    // A host that saves the session and opens it again in a new instance.
    void reopen() {
        Bytes saved = chunk(false);
        // A new instance with seed + 1 shares the tally, so its faults count too.
        Session fresh(seed + 1, tally);
        if (!fresh.give(saved, false)) return fault("a new instance refused the bank");
        ++tally.reopened;
        // The bank saved from one instance must come back byte for byte from another.
        if (fresh.chunk(false) != saved) {
            ++tally.reopenedChanged;
            fault("a new instance changed the bank " + firstDifference(saved, fresh.chunk(false)));
        }
    }

    std::mt19937 rng;
    Tally& tally;
    uint32_t seed;
    int action = 0;
    std::unique_ptr<CVSTSynth> synth;
    std::vector<Bytes> pool[2];
};

}  // namespace

TEST(ChunkProperties, RandomHostSessionsStoreWhatTheyGetBack) {
    const int sessions = envOr("LYRENA_CHUNK_SESSIONS", 6);
    const int actions = envOr("LYRENA_CHUNK_ACTIONS", 250);
    // Defaults are 6 sessions of 250 actions, starting from seed 1.
    const uint32_t first = uint32_t(envOr("LYRENA_CHUNK_SEED", 1));
    Tally t;
    for (int s = 0; s < sessions; ++s) {
        // Sessions use seeds first to first + sessions - 1, each one reproducible alone.
        Session session(first + uint32_t(s), t);
        for (int a = 0; a < actions; ++a) session.step();
        session.reopen();
    }
    std::printf("%d sessions x %d actions: %d of %d round trips changed the chunk; %d of %d loads not idempotent; "
                "%d of %d refused chunks changed the state; %d of %d reopened banks changed\n",
                sessions, actions, t.changed, t.roundTrips, t.notIdempotent, t.loads, t.refusedButChanged, t.refused,
                t.reopenedChanged, t.reopened);
    // Two of sixteen choices make round trips, about 187 in 1500 actions with the defaults, well
    // above the 150 required.
    EXPECT_GT(t.roundTrips, sessions * actions / 10);
    EXPECT_GT(t.loads, 0);
    // Loads and refusals must both occur, so that the damaged chunks were actually exercised.
    EXPECT_GT(t.refused, 0);
    EXPECT_EQ(t.changed, 0) << t.firstFault;
    EXPECT_EQ(t.notIdempotent, 0) << t.firstFault;
    EXPECT_EQ(t.refusedButChanged, 0) << t.firstFault;
    EXPECT_EQ(t.reopenedChanged, 0) << t.firstFault;
}
