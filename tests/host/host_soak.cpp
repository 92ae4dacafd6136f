// A random host: loads the built plug-in through our host library and does
// what hosts do, and what careless ones do, in an order drawn from a seed:
// any request 0..80 with buffers of exactly the size it allows, parameters
// of any value (NaN, infinities, 1e-40) at indices around the valid ones,
// MIDI and SysEx lists with deltas outside the block, blocks of 1..8192
// frames, tempo, position, time signature, cycle and transport changes or no
// time at all, any sample rate, preset and bank chunks taken, damaged and
// given back, and reloads with the bank.
//
//   host_soak SEED ACTIONS [--keep-going] [--plugin PATH]
//
// Checks after each action: every sample finite and within +/-4; every text
// terminated within the bytes the request allows; getParameter within 0..1;
// a chunk taken and given back comes back byte-identical; a loaded chunk
// loads again to the same chunk; a refused chunk changes nothing; a chunk
// taken earlier restores exactly; the bank survives a reload; no action
// takes more than 30 s. Memory errors
// are the sanitizers' to find. The first failed check ends the run with the
// seed and the last 12 actions; --keep-going counts failures per check
// instead and says when each first failed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <unistd.h>

#include "host/host_text_bytes.h"
#include "host/vst_host.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
// Set by clang's ASan/UBSan feature test or by GCC's __SANITIZE_ADDRESS__. Under a sanitizer, main
// installs a death callback instead of signal handlers.
#define LYRENA_SOAK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LYRENA_SOAK_SANITIZED 1
#endif
#ifdef LYRENA_SOAK_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

using namespace vst;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The number of action notes kept in recent for a failure report.
constexpr int kRecent = 12;
// The largest block process() is ever asked for. blockSize is also capped to this before a reload
// uses it.
constexpr int kMaxBlock = 8192;
// Any sample that is not finite or exceeds this magnitude fails the "sample" check.
constexpr float kLimit = 4;
// At most this many chunks are kept per kind. Once the list is full, keep() overwrites a random
// slot.
constexpr int kKeptChunks = 8;
// An action that keeps the host this long is a hang to a user, even under
// the sanitizers on a busy machine.
constexpr double kSlowSeconds = 30;

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Owns the single host instance, the random engine and the failure record. Every choice is drawn
// from rng, so a seed replays the same actions as long as the plug-in answers the same way.
class Soak {
public:
    Soak(std::uint64_t seed, std::string plugin, bool keepGoing)
        : seed(seed), rng(seed), pluginPath(std::move(plugin)), keepGoing(keepGoing) {}

    bool run(long actions);
    // The seed and the last actions on stderr; also when a sanitizer or a
    // signal ends the process.
    void printRecent() const;

private:
    // ---- random values ----
    std::uint32_t below(std::uint32_t n) { return n ? std::uint32_t(rng() % n) : 0; }
    // Both ends are inclusive. For example, between(-3, 5) draws below(9), giving -3..5. below(0)
    // returns 0 rather than taking a modulo by zero.
    int between(int lo, int hi) { return lo + int(below(std::uint32_t(hi - lo + 1))); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    float unit() { return std::uniform_real_distribution<float>(0, 1)(rng); }
    // Half the draws are uniform in 0..1. The rest come from a table of NaN, infinities,
    // denormals, signed zeros and out-of-range values.
    float anyFloat() {
        static const float odd[] = {kNaN, kInf, -kInf, 1e-40f, -1e-40f, 0.0f, -0.0f, 1.0f, -0.5f, 1.5f, 1e30f, -1e30f,
                                    std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
        return chance(0.5) ? unit() : odd[below(sizeof odd / sizeof odd[0])];
    }
    // 60% of draws are uniform in -1000..100000. The rest are extremes, NaN or infinities.
    double anyDouble() {
        static const double odd[] = {0, -1, 1.2e-38, 1e-300, 1e6, 1e300, -1e300, std::nan(""),
                                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        return chance(0.6) ? std::uniform_real_distribution<double>(-1000, 100000)(rng)
                           : odd[below(sizeof odd / sizeof odd[0])];
    }
    // Half the draws are common block sizes. Otherwise 80% fall in 1..1024 and 20% in
    // 1..kMaxBlock, so the result is always in 1..kMaxBlock.
    int anyFrames() {
        static const int usual[] = {32, 64, 128, 256, 441, 512, 1024, 2048, 4096, 8192};
        if (chance(0.5)) return usual[below(sizeof usual / sizeof usual[0])];
        return chance(0.8) ? between(1, 1024) : between(1, kMaxBlock);
    }

    // ---- actions ----
    void request();
    void parameter();
    void events();
    void process(int frames);
    void hostTime();
    void sampleRate();
    void chunkRoundTrip();
    void damagedChunk();
    void givenBack();
    void reload();

    // ---- helpers ----
    bool start(std::string& error);
    Bytes chunk(bool preset);
    IntPtr setChunk(const Bytes& bytes, bool preset);
    void keep(const Bytes& bytes, bool preset);
    void note(const std::string& what);
    // False when the check failed and the run ends.
    bool check(bool ok, const char* name, const std::string& detail);

    // The seed is kept only for the reports, since rng already holds it.
    std::uint64_t seed;
    std::mt19937_64 rng;
    std::string pluginPath;
    bool keepGoing;
    std::unique_ptr<VstHost> host;
    AEffect* effect = nullptr;
    // The last rate told to the plug-in. It may be 0, negative, NaN or infinite; it appears in
    // sample reports and seeds the next reload.
    float rate = 44100;
    // The last rate the plug-in renders at (8..384 kHz; it stays silent at
    // others and keeps the last one it took). A stored song notes the rate
    // it was saved at, so a bank taken at another rate differs in that word.
    float runningRate = 44100;
    // The block size given at start() and at each sampleRate() action.
    int blockSize = 512;
    // A 1-based action counter used in notes and failure records.
    long action = 0;
    // Set only when a check fails without --keep-going. It stops run() after the current action.
    bool failed = false;
    std::deque<std::string> recent;
    // Per check name: the number of failures, the action of the first, and its detail.
    struct Failure {
        long count = 0;
        long first = 0;
        std::string detail;
    };
    // A std::map, so the closing summary lists checks sorted by name.
    std::map<std::string, Failure> failures;
    std::vector<Bytes> kept[2];  // chunks taken earlier: bank, preset
    std::vector<float> keptRate[2];  // the running rate each was taken at
    // The total frames processed across all instances, for the closing summary.
    long frames = 0;
};

// The format attribute lets the compiler check the arguments. Output longer than 511 characters is
// truncated.
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
    char text[512];
    va_list args;
    va_start(args, f);
    std::vsnprintf(text, sizeof text, f, args);
    va_end(args);
    return text;
}

const char* kindName(bool preset) { return preset ? "preset" : "bank"; }

// Where two chunks part: "same", or the sizes and the first differing byte.
std::string difference(const Bytes& a, const Bytes& b) {
    // For example, {1,2,3} against {1,9} gives "3 bytes became 2, first difference at byte 1 (2
    // became 9)". A side that ends first is shown as -1.
    if (a == b) return "same";
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return format("%zu bytes became %zu, first difference at byte %zu (%d became %d)", a.size(), b.size(), i,
                  i < a.size() ? a[i] : -1, i < b.size() ? b[i] : -1);
}

// True when a and b differ only within 4 bytes in a row: the rate word of a
// song taken at another sample rate.
bool differInOneWord(const Bytes& a, const Bytes& b) {
    // The span from the first mismatch from the front to the last from the back must be 4 bytes or
    // fewer. For 100-byte chunks differing at bytes 20 and 23, that is 24 - 20 = 4, which is true;
    // at bytes 20 and 24 it would be 5. Equal chunks return true.
    if (a.size() != b.size()) return false;
    auto first = std::mismatch(a.begin(), a.end(), b.begin());
    auto last = std::mismatch(a.rbegin(), a.rend(), b.rbegin());
    return first.first == a.end() || (a.rend() - last.first) - (first.first - a.begin()) <= 4;
}

void Soak::note(const std::string& what) {
    // Each entry is prefixed with the action number, and only the newest kRecent entries are kept.
    recent.push_back(format("%ld: ", action) + what);
    if (recent.size() > kRecent) recent.pop_front();
}

// A failure is always counted, and the first one's action and detail are kept. With keepGoing the
// caller carries on; otherwise this prints the report and sets failed, which ends the loop after
// this action.
bool Soak::check(bool ok, const char* name, const std::string& detail) {
    if (ok) return true;
    Failure& f = failures[name];
    if (f.count++ == 0) {
        f.first = action;
        f.detail = detail;
    }
    if (keepGoing) return true;
    std::fprintf(stderr, "host_soak: %s: %s\n", name, detail.c_str());
    printRecent();
    failed = true;
    return false;
}

void Soak::printRecent() const {
    std::fprintf(stderr, "host_soak: seed %llu ended at action %ld; the last %zu actions:\n",
                 static_cast<unsigned long long>(seed), action, recent.size());
    for (const std::string& line : recent) std::fprintf(stderr, "  %s\n", line.c_str());
}

// Points at the soak only while run() is active, so the callbacks, which take no argument, can
// reach it. main clears it before returning.
const Soak* running = nullptr;

void printRunning() {
    if (running) running->printRecent();
}

#ifndef LYRENA_SOAK_SANITIZED
// Prints the report, then restores the default action and raises the signal again, so the process
// still dies by that signal and its exit status shows it.
void onSignal(int signal) {
    printRunning();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

// Each call replaces any previous instance and refreshes the effect pointer. The playing flag is
// set before host->start, so the first blocks see a running transport.
bool Soak::start(std::string& error) {
    host = std::make_unique<VstHost>();
    if (!host->load(pluginPath, error)) return false;
    effect = host->effect();
    host->timeInfo.flags |= kVstTransportPlaying;
    host->start(rate, blockSize);
    return true;
}

// Index 1 asks for the preset chunk and 0 for the bank. The bytes are copied at once, because the
// buffer belongs to the plug-in and a later request may change it. A size of zero or less, or a
// null pointer, yields an empty chunk.
Bytes Soak::chunk(bool preset) {
    void* data = nullptr;
    IntPtr size = host->dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || !data) return {};
    return Bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

IntPtr Soak::setChunk(const Bytes& bytes, bool preset) {
    // A block of exactly the chunk's size, so that reading past it is seen.
    auto copy = std::make_unique<std::uint8_t[]>(bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return host->dispatch(effSetChunk, preset ? 1 : 0, IntPtr(bytes.size()), copy.get());
}

// The running rate is stored with each chunk so givenBack() can allow the one word that records
// the rate.
void Soak::keep(const Bytes& bytes, bool preset) {
    std::vector<Bytes>& list = kept[preset];
    std::vector<float>& rates = keptRate[preset];
    if (list.size() < kKeptChunks) {
        list.push_back(bytes);
        rates.push_back(runningRate);
    } else {
        std::uint32_t i = below(kKeptChunks);
        list[i] = bytes;
        rates[i] = runningRate;
    }
}

// ---- actions ----

void Soak::request() {
    // below(81) gives opcodes 0..80. The four redirected ones are exercised by other actions with
    // arguments that make sense.
    Int32 opcode = Int32(below(81));
    if (opcode == effClose || opcode == effSetChunk || opcode == effProcessEvents || opcode == effSetSampleRate)
        opcode = effGetParamDisplay;  // those have actions of their own
    // 70% of indices land near the parameter range, including 3 past each end. The rest are any
    // 32-bit value.
    Int32 index = chance(0.7) ? between(-3, effect->numParams + 3) : Int32(rng());
    IntPtr value = chance(0.7) ? between(-3, 130) : IntPtr(Int32(rng()));
    float opt = anyFloat();

    // textBytes gives the size of text a request may write, or 0 for requests that write none. The
    // buffer is prefilled with 0x5a so a missing terminator is not hidden by zeros.
    std::size_t bytes = std::size_t(vst::textBytes(opcode));
    std::unique_ptr<std::uint8_t[]> buffer;
    void* ptr = nullptr;
    void* pointee = nullptr;  // effGetChunk, effEditGetRect
    std::string text;
    if (bytes) {
        buffer = std::make_unique<std::uint8_t[]>(bytes);
        std::memset(buffer.get(), 0x5a, bytes);
    } else if (opcode == effSetProgramName || opcode == effString2Parameter || opcode == effCanDo) {
        static const char* texts[] = {"", "receiveVstEvents", "sendVstMidiEvent", "0.5", "-7", "nan", "inf",
                                      "A program name longer than any buffer it will be read back into"};
        text = texts[below(sizeof texts / sizeof texts[0])];
        buffer = std::make_unique<std::uint8_t[]>(text.size() + 1);
        std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    } else if (opcode == effGetInputProperties || opcode == effGetOutputProperties) {
        buffer = std::make_unique<std::uint8_t[]>(sizeof(VstPinProperties));
    } else if (opcode == effGetMidiProgramName || opcode == effGetCurrentMidiProgram) {
        buffer = std::make_unique<std::uint8_t[]>(sizeof(MidiProgramName));
        MidiProgramName m{};
        m.thisProgramIndex = Int32(value);
        std::memcpy(buffer.get(), &m, sizeof m);
    } else if (opcode == effGetChunk || opcode == effEditGetRect) {
        ptr = &pointee;
    }
    if (buffer) ptr = buffer.get();
    note(format("request %d index %d value %ld opt %g%s%s", opcode, index, long(value), double(opt),
                text.empty() ? "" : " text ", text.c_str()));

    IntPtr answer = host->dispatch(opcode, index, value, ptr, opt);
    // Requests that are not always answered count as having written text only when they return
    // nonzero.
    if (bytes && (host::textAlwaysAnswered(opcode) || answer != 0))
        check(std::memchr(buffer.get(), 0, bytes) != nullptr, "text",
              format("request %d index %d wrote no terminator within %zu bytes", opcode, index, bytes));
    if (opcode == effMainsChanged && value == 0) host->dispatch(effMainsChanged, 0, 1);  // keep it running
    // The soak's own buffers hold kMaxBlock frames: a reload names no more,
    // whatever a random request told the plug-in (a block of 2^31 frames had
    // the host clear gigabytes of silence).
    if (opcode == effSetBlockSize && value > 0) blockSize = int(std::min<IntPtr>(value, kMaxBlock));
}

void Soak::parameter() {
    // The index may be out of range and the value NaN or infinite. The same index and one other
    // are then read back; NaN fails because both comparisons are false.
    Int32 index = between(-3, effect->numParams + 3);
    float value = anyFloat();
    note(format("setParameter %d %g", index, double(value)));
    effect->setParameter(effect, index, value);
    for (Int32 i : {index, between(-3, effect->numParams + 3)}) {
        float v = effect->getParameter(effect, i);
        if (!check(v >= 0 && v <= 1, "parameter", format("getParameter(%d) = %g", i, double(v)))) return;
    }
}

void Soak::events() {
    int frames = anyFrames();
    int count = between(1, 300);
    // Each slot i has its own MIDI and SysEx storage, and unused entries just stay zeroed. dumps
    // keeps the SysEx bytes alive until processing is done.
    std::vector<VstMidiEvent> midi(std::size_t(count), VstMidiEvent{});
    std::vector<VstMidiSysexEvent> sysex(std::size_t(count), VstMidiSysexEvent{});
    std::vector<std::unique_ptr<std::uint8_t[]>> dumps;
    // A header and exactly count pointers, as hosts allocate it.
    std::size_t listBytes = offsetof(VstEvents, events) + std::size_t(count) * sizeof(VstEvent*);
    auto block = std::make_unique<std::uint8_t[]>(listBytes);
    auto* list = reinterpret_cast<VstEvents*>(block.get());
    list->numEvents = count;
    list->reserved = 0;
    auto** slots = reinterpret_cast<VstEvent**>(block.get() + offsetof(VstEvents, events));
    int sysexCount = 0;
    for (int i = 0; i < count; ++i) {
        // 90% of deltas fall inside the block. The rest are negative or up to 100000 frames past
        // its end.
        Int32 delta = chance(0.9) ? between(0, frames - 1) : (chance(0.5) ? between(-1000, -1) : between(frames, frames + 100000));
        // About 5% of events are SysEx of 0..600 bytes: 0xF0 followed by 7-bit bytes. A
        // zero-length dump still gets a 1-byte allocation.
        if (chance(0.05)) {
            VstMidiSysexEvent& s = sysex[std::size_t(i)];
            int n = between(0, 600);
            dumps.push_back(std::make_unique<std::uint8_t[]>(std::size_t(n ? n : 1)));
            for (int k = 0; k < n; ++k) dumps.back()[std::size_t(k)] = std::uint8_t(k == 0 ? 0xf0 : rng() & 0x7f);
            s.type = kVstSysExType;
            s.byteSize = sizeof s;
            s.deltaFrames = delta;
            s.dumpBytes = n;
            s.sysexDump = reinterpret_cast<char*>(dumps.back().get());
            slots[i] = reinterpret_cast<VstEvent*>(&s);
            ++sysexCount;
            continue;
        }
        VstMidiEvent& m = midi[std::size_t(i)];
        m.type = kVstMidiType;
        m.byteSize = sizeof m;
        m.deltaFrames = delta;
        // The table holds one-byte entries, so sizeof gives their count. 30% of statuses get a
        // random channel ORed in, and 10% of data bytes take any 8-bit value.
        static const std::uint8_t statuses[] = {0x90, 0x80, 0xb0, 0xc0, 0xd0, 0xe0, 0xa0, 0xf8, 0xff};
        std::uint8_t status = chance(0.8) ? statuses[below(sizeof statuses)] : std::uint8_t(rng());
        m.midiData[0] = char(status | (chance(0.7) ? 0 : below(16)));
        m.midiData[1] = char(chance(0.9) ? below(128) : rng());
        m.midiData[2] = char(chance(0.9) ? below(128) : rng());
        slots[i] = reinterpret_cast<VstEvent*>(&m);
    }
    note(format("events %d (%d SysEx) then %d frames", count, sysexCount, frames));
    // The events are dispatched first and then a block is processed, so they fall into that block.
    host->dispatch(effProcessEvents, 0, 0, list);
    process(frames);
}

void Soak::process(int n) {
    // Exactly n frames each, so that a write past them is seen.
    std::vector<float> left(std::size_t(n), kNaN), right(std::size_t(n), kNaN);
    host->process(left.data(), right.data(), n);
    host->advance(n);
    frames += n;
    for (int i = 0; i < n; ++i) {
        float l = left[std::size_t(i)], r = right[std::size_t(i)];
        if (!(std::fabs(l) <= kLimit && std::fabs(r) <= kLimit)) {
            check(false, "sample", format("frame %d of %d is %g, %g at %g Hz", i, n, double(l), double(r), double(rate)));
            return;
        }
    }
}

// Makes one of seven time changes, then processes a block so the plug-in reads it.
void Soak::hostTime() {
    VstTimeInfo& t = host->timeInfo;
    std::string what;
    switch (below(7)) {
    case 0:
        t.tempo = chance(0.7) ? std::uniform_real_distribution<double>(30, 300)(rng) : anyDouble();
        what = format("tempo %g", t.tempo);
        break;
    case 1:
        t.ppqPos = chance(0.7) ? std::uniform_real_distribution<double>(0, 4000)(rng) : anyDouble();
        t.samplePos = chance(0.7) ? std::uniform_real_distribution<double>(0, 1e9)(rng) : anyDouble();
        // The bar start is ppqPos rounded down to a multiple of 4. For example, 10.5 gives 8; NaN
        // stays NaN.
        t.barStartPos = std::floor(t.ppqPos / 4) * 4;
        what = format("position %g ppq, %g samples", t.ppqPos, t.samplePos);
        break;
    case 2:
        t.timeSigNumerator = chance(0.7) ? between(1, 16) : Int32(rng());
        // Most denominators are powers of two from 1 to 32.
        t.timeSigDenominator = chance(0.7) ? 1 << between(0, 5) : Int32(rng());
        what = format("time signature %d/%d", t.timeSigNumerator, t.timeSigDenominator);
        break;
    case 3:
        t.cycleStartPos = chance(0.7) ? between(0, 64) : anyDouble();
        t.cycleEndPos = chance(0.7) ? t.cycleStartPos + between(-4, 64) : anyDouble();
        // The XOR toggles cycle validity, and half the time cycle activity too, so repeated
        // actions switch them back and forth.
        t.flags ^= kVstCyclePosValid | (chance(0.5) ? kVstTransportCycleActive : 0);
        what = format("cycle %g..%g", t.cycleStartPos, t.cycleEndPos);
        break;
    case 4:
        t.flags ^= kVstTransportPlaying;
        t.flags |= kVstTransportChanged;
        what = (t.flags & kVstTransportPlaying) ? "transport plays" : "transport stops";
        break;
    case 5:
        // Replaces every flag, including playing, with random low 16 bits.
        t.flags = Int32(rng() & 0xffff);
        what = format("time flags %#x", t.flags);
        break;
    default:
        // Toggles whether the host answers time requests at all.
        host->provideTime = !host->provideTime;
        what = host->provideTime ? "time info given" : "time info withheld";
    }
    note(what);
    process(anyFrames());
}

void Soak::sampleRate() {
    static const float rates[] = {0, 1, 100, 7999, 8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000,
                                  176400, 192000, 384000, 384001, 1e6f, 1e7f, -44100, kNaN, kInf, -kInf};
    // The table includes rates outside 8..384 kHz and non-finite ones. 15% of draws are uniform up
    // to 10 MHz.
    rate = chance(0.15) ? std::uniform_real_distribution<float>(0, 1e7f)(rng) : rates[below(sizeof rates / sizeof rates[0])];
    // 70% of changes happen while suspended between effMainsChanged 0 and 1. The rest reach the
    // plug-in while it is running.
    bool suspend = chance(0.7);
    if (chance(0.3)) blockSize = anyFrames();
    note(format("sample rate %g, block size %d%s", double(rate), blockSize, suspend ? " (suspended)" : ""));
    if (suspend) host->dispatch(effMainsChanged, 0, 0);
    host->dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    // The rate is truncated as the plug-in keeps it. For example, 44100.7 is stored as 44100.
    // Out-of-range and NaN rates leave runningRate unchanged.
    if (rate >= 8000 && rate <= 384000) runningRate = float(int(rate));
    host->dispatch(effSetBlockSize, 0, blockSize);
    host->timeInfo.sampleRate = rate;
    if (suspend) host->dispatch(effMainsChanged, 0, 1);
    process(anyFrames());
}

// Takes a chunk, gives it back, and takes it again; the two must match byte for byte. Only chunks
// that pass are kept for later restores.
void Soak::chunkRoundTrip() {
    bool preset = chance(0.5);
    note(format("%s chunk taken and given back", kindName(preset)));
    Bytes taken = chunk(preset);
    if (!check(!taken.empty(), "own chunk refused", format("no %s chunk", kindName(preset)))) return;
    if (!check(setChunk(taken, preset) != 0, "own chunk refused", format("its own %s chunk", kindName(preset)))) return;
    Bytes again = chunk(preset);
    if (!check(again == taken, "round trip", format("%s chunk: %s", kindName(preset), difference(taken, again).c_str())))
        return;
    keep(taken, preset);
}

void Soak::damagedChunk() {
    bool preset = chance(0.5);
    // A fresh chunk is taken when none is kept, and 30% of the time otherwise; the rest use a kept
    // chunk.
    Bytes bytes = kept[preset].empty() || chance(0.3) ? chunk(preset) : kept[preset][below(std::uint32_t(kept[preset].size()))];
    std::string how;
    switch (below(5)) {
    case 0:
        // The chunk is cut to a random length between 0 and its full size.
        bytes.resize(below(std::uint32_t(bytes.size() + 1)));
        how = format("cut to %zu bytes", bytes.size());
        break;
    case 1: {
        std::size_t n = between(1, 4096);
        bool zeros = chance(0.5);
        for (std::size_t i = 0; i < n; ++i) bytes.push_back(zeros ? 0 : std::uint8_t(rng()));
        how = format("extended by %zu %s bytes", n, zeros ? "zero" : "random");
        break;
    }
    case 2: {
        int n = between(1, 4);
        for (int i = 0; i < n && !bytes.empty(); ++i)
            bytes[below(std::uint32_t(std::min<std::size_t>(bytes.size(), 64)))] = std::uint8_t(rng());
        how = format("%d header bytes changed", n);
        break;
    }
    case 3: {
        int n = between(1, 16);
        for (int i = 0; i < n && !bytes.empty(); ++i) bytes[below(std::uint32_t(bytes.size()))] = std::uint8_t(rng());
        how = format("%d bytes changed", n);
        break;
    }
    default: {
        // A float of the body set to a value no control can reach.
        static const float odd[] = {kNaN, kInf, 1e30f, -1e30f, 1e6f, 1e-40f};
        float v = odd[below(sizeof odd / sizeof odd[0])];
        // The word index is drawn from 0..size/4-2, so for a 20-byte chunk the float lands at
        // offset 0, 4, 8 or 12. Chunks under 8 bytes are left unchanged.
        if (bytes.size() >= 8) std::memcpy(&bytes[4 * below(std::uint32_t(bytes.size() / 4 - 1))], &v, 4);
        how = format("a float set to %g", double(v));
    }
    }
    note(format("damaged %s chunk given: %s", kindName(preset), how.c_str()));
    // Both kinds are snapshotted, because a refused chunk of either kind must leave both the bank
    // and the preset byte-identical.
    Bytes bankBefore = chunk(false), presetBefore = chunk(true);
    if (setChunk(bytes, preset) == 0) {
        Bytes bankAfter = chunk(false), presetAfter = chunk(true);
        check(bankAfter == bankBefore && presetAfter == presetBefore, "refused chunk changed",
              format("a refused %s chunk changed the bank (%s) or the preset (%s)", kindName(preset),
                     difference(bankBefore, bankAfter).c_str(), difference(presetBefore, presetAfter).c_str()));
        return;
    }
    // An accepted chunk may load to different bytes, but what it loads to must be a fixed point:
    // taking it again yields the same bytes.
    Bytes once = chunk(preset);
    if (!check(setChunk(once, preset) != 0, "own chunk refused", format("its own %s chunk after a load", kindName(preset))))
        return;
    Bytes twice = chunk(preset);
    check(twice == once, "idempotent",
          format("the %s chunk taken after a load loads to another: %s", kindName(preset), difference(once, twice).c_str()));
    process(anyFrames());
}

void Soak::givenBack() {
    bool preset = chance(0.5);
    // With nothing kept of the drawn kind, this becomes a round trip instead.
    if (kept[preset].empty()) return chunkRoundTrip();
    std::uint32_t which = below(std::uint32_t(kept[preset].size()));
    const Bytes& old = kept[preset][which];
    // A chunk kept at another running rate may differ in the 4 bytes that hold the rate, so the
    // restore check lets that word differ.
    bool otherRate = keptRate[preset][which] != runningRate;
    note(format("%s chunk of %zu bytes taken earlier given back%s", kindName(preset), old.size(),
                otherRate ? " (taken at another rate)" : ""));
    if (!check(setChunk(old, preset) != 0, "own chunk refused", format("an earlier %s chunk", kindName(preset)))) return;
    Bytes now = chunk(preset);
    check(now == old || (otherRate && differInOneWord(old, now)), "restore",
          format("an earlier %s chunk: %s", kindName(preset), difference(old, now).c_str()));
    process(anyFrames());
}

void Soak::reload() {
    // The bank is taken before the instance is destroyed. A new instance must accept it and give
    // it back unchanged.
    Bytes bank = chunk(false);
    note(format("reload with the bank of %zu bytes", bank.size()));
    host.reset();
    rate = runningRate;  // a host reopens the session at the rate it runs at
    std::string error;
    if (!start(error)) {
        check(false, "reload", error);
        return;
    }
    if (!check(setChunk(bank, false) != 0, "reload", "the new instance refused the bank")) return;
    Bytes now = chunk(false);
    check(now == bank, "reload", "the bank after a reload: " + difference(bank, now));
    process(anyFrames());
}

bool Soak::run(long actions) {
    std::string error;
    if (!start(error)) {
        std::fprintf(stderr, "host_soak: %s\n", error.c_str());
        return false;
    }
    auto began = std::chrono::steady_clock::now();
    double slowest = 0;
    std::string slowestAction;
    for (action = 1; action <= actions && !failed; ++action) {
        auto actionBegan = std::chrono::steady_clock::now();
        std::uint32_t pick = below(1000);
        // Weights out of 1000: process 25%, events 15%, parameter 15%, request 15%, time 8%,
        // sample rate 3%, round trip 6%, damaged chunk 8%, earlier chunk 4.7%, reload 0.3%.
        if (pick < 250) {
            int n = anyFrames();
            note(format("process %d frames", n));
            process(n);
        } else if (pick < 400) {
            events();
        } else if (pick < 550) {
            parameter();
        } else if (pick < 700) {
            request();
        } else if (pick < 780) {
            hostTime();
        } else if (pick < 810) {
            sampleRate();
        } else if (pick < 870) {
            chunkRoundTrip();
        } else if (pick < 950) {
            damagedChunk();
        } else if (pick < 997) {
            givenBack();
        } else {
            reload();
        }
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - actionBegan).count();
        // After a failure without keep-going, the slow check is skipped, so the failure already
        // reported stays the one that ended the run.
        if (!failed) check(took < kSlowSeconds, "slow", format("the last action took %.1f s", took));
        if (took > slowest && !recent.empty()) {
            slowest = took;
            slowestAction = recent.back();
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The loop increments action once past the last one run. If action 7 fails, the loop leaves
    // with 8, so done is 7.
    long done = action - 1;
    std::printf("host_soak: seed %llu, %ld actions, %ld frames in %.1f s (%.0f actions/s)\n",
                static_cast<unsigned long long>(seed), done, frames, seconds, done / std::max(seconds, 1e-9));
    std::printf("  slowest action: %.3f s, %s\n", slowest, slowestAction.c_str());
    for (const auto& [name, f] : failures)
        std::printf("  %s: %ld failures, first at action %ld: %s\n", name.c_str(), f.count, f.first, f.detail.c_str());
    // Returns false whenever any check failed, including under --keep-going.
    return failures.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    bool keepGoing = false;
    // LYRENA_PLUGIN supplies the default, and --plugin overrides it.
    const char* plugin = std::getenv("LYRENA_PLUGIN");
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--keep-going")
            keepGoing = true;
        else if (a == "--plugin" && i + 1 < argc)
            plugin = argv[++i];
        else
            positional.push_back(a);
    }
    char* end = nullptr;
    // Exactly two positional arguments are needed. ACTIONS is parsed only if SEED parsed to its
    // end, and a leftover character in either gives the usage message with exit code 2.
    unsigned long long seed = positional.size() == 2 ? std::strtoull(positional[0].c_str(), &end, 10) : 0;
    long actions = positional.size() == 2 && end && !*end ? std::strtol(positional[1].c_str(), &end, 10) : -1;
    if (actions < 0 || (end && *end) || !plugin) {
        std::fprintf(stderr, "usage: host_soak SEED ACTIONS [--keep-going] [--plugin PATH] "
                             "(or the plug-in in LYRENA_PLUGIN)\n");
        return 2;
    }
    Soak soak(seed, plugin, keepGoing);
    // Set before the callbacks are installed, so a crash at any point during run() can print the
    // report.
    running = &soak;
#ifdef LYRENA_SOAK_SANITIZED
    __sanitizer_set_death_callback(printRunning);
#else
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) std::signal(s, onSignal);
#endif
    bool clean = soak.run(actions);
    running = nullptr;
    // Returns 0 only when every check passed. A failed check or a plug-in that will not load gives
    // 1.
    return clean ? 0 : 1;
}
