// Any sequence of host requests with any arguments: the plug-in keeps
// working and never touches memory it should not. Every buffer it gets is a
// heap block of exactly the size the request allows, so ASan sees a write one
// byte past it; a text it answers must be terminated within that size, a
// parameter it answers must lie within 0..1, and every sample it renders must
// be finite and within +/-4.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/dispatcher_input.h"
#include "host/host_text_bytes.h"
#include "plugin/vst_synth.h"

using namespace vst;
using namespace dispatcher_input;

namespace {

VstTimeInfo hostTime{};
bool hostTimeValid = false;

IntPtr fuzzHost(AEffect*, Int32 opcode, Int32, IntPtr, void* ptr, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetVendorString) std::strcpy(static_cast<char*>(ptr), "Ableton");
    if (opcode == audioMasterGetTime) return hostTimeValid ? reinterpret_cast<IntPtr>(&hostTime) : 0;
    return 0;
}

// A heap block of exactly n bytes (at least one, so that a pointer exists),
// filled with a byte no text ends with.
std::unique_ptr<std::uint8_t[]> block(std::size_t n) {
    auto b = std::make_unique<std::uint8_t[]>(n ? n : 1);
    std::memset(b.get(), 0x5a, n ? n : 1);
    return b;
}

// A heap block holding exactly the given bytes.
std::unique_ptr<std::uint8_t[]> copyOf(const std::vector<std::uint8_t>& bytes) {
    auto b = block(bytes.size());
    if (!bytes.empty()) std::memcpy(b.get(), bytes.data(), bytes.size());
    return b;
}

// The events of an effProcessEvents request: four payload bytes per event,
// three MIDI bytes and a delta added to the request's index (so deltas reach
// outside the block); with kSysEx every third event is a SysEx dump of the
// rest of the payload.
struct EventList {
    std::vector<VstMidiEvent> midi;
    std::vector<VstMidiSysexEvent> sysex;
    std::unique_ptr<std::uint8_t[]> dump;
    std::unique_ptr<std::uint8_t[]> listBytes;

    VstEvents* build(const Request& r) {
        std::size_t count = r.payload.size() / 4;
        midi.assign(count, VstMidiEvent{});
        sysex.assign(count, VstMidiSysexEvent{});
        dump = copyOf(r.payload);
        // A header and exactly count pointers, as a host allocates it.
        std::size_t bytes = offsetof(VstEvents, events) + count * sizeof(VstEvent*);
        listBytes = block(bytes);
        auto* list = reinterpret_cast<VstEvents*>(listBytes.get());
        list->numEvents = Int32(count);
        list->reserved = 0;
        VstEvent** events = reinterpret_cast<VstEvent**>(listBytes.get() + offsetof(VstEvents, events));
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = r.payload.data() + 4 * i;
            Int32 delta = r.index + p[3];
            if ((r.kind & kSysEx) && i % 3 == 2) {
                VstMidiSysexEvent& s = sysex[i];
                s.type = kVstSysExType;
                s.byteSize = sizeof s;
                s.deltaFrames = delta;
                s.dumpBytes = Int32(r.payload.size() - 4 * i);
                s.sysexDump = reinterpret_cast<char*>(dump.get() + 4 * i);
                events[i] = reinterpret_cast<VstEvent*>(&s);
            } else {
                VstMidiEvent& m = midi[i];
                m.type = kVstMidiType;
                m.byteSize = sizeof m;
                m.deltaFrames = delta;
                std::memcpy(m.midiData, p, 3);
                events[i] = reinterpret_cast<VstEvent*>(&m);
            }
        }
        return list;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static CVSTSynth* synth = new CVSTSynth(fuzzHost);
    static std::vector<std::uint8_t> lastChunk;
    AEffect* e = synth->getAeffect();
    Request r;
    while (next(data, size, r)) {
        Int32 opcode = r.opcode % 81;
        if (opcode == effClose) continue;  // the host owns the object until it closes it
        IntPtr value = r.value;
        void* ptr = nullptr;
        bool pointer = r.kind & kPointer;

        hostTimeValid = r.kind & kHostTime;
        if (hostTimeValid) {
            hostTime = VstTimeInfo{};
            hostTime.sampleRate = 44100;
            hostTime.tempo = r.opt;
            hostTime.ppqPos = r.value / 480.0;
            hostTime.samplePos = r.value;
            hostTime.timeSigNumerator = 1 + (r.index & 15);
            hostTime.timeSigDenominator = 1 << ((r.index >> 4) & 7);
            hostTime.flags = r.index >> 7 & 0xffff;
        }

        std::unique_ptr<std::uint8_t[]> buffer;
        std::size_t bytes = std::size_t(vst::textBytes(opcode));
        EventList events;
        ERect* rect = nullptr;
        void* chunk = nullptr;
        if (pointer) {
            if (bytes) {
                buffer = block(bytes);
            } else if (opcode == effSetProgramName || opcode == effString2Parameter || opcode == effCanDo) {
                // A terminated text of the payload's length.
                std::vector<std::uint8_t> text = r.payload;
                text.push_back(0);
                buffer = copyOf(text);
            } else if (opcode == effProcessEvents) {
                ptr = events.build(r);
            } else if (opcode == effSetChunk) {
                if ((r.kind & kOwnChunk) && !lastChunk.empty()) {
                    buffer = copyOf(lastChunk);
                    // Payload: (offset, byte) patches of three bytes each.
                    for (std::size_t i = 0; i + 2 < r.payload.size(); i += 3)
                        buffer[(std::size_t(r.payload[i]) << 8 | r.payload[i + 1]) % lastChunk.size()] =
                            r.payload[i + 2];
                    value = IntPtr(lastChunk.size());
                } else {
                    buffer = copyOf(r.payload);
                    value = IntPtr(r.payload.size());
                }
            } else if (opcode == effGetInputProperties || opcode == effGetOutputProperties) {
                buffer = block(sizeof(VstPinProperties));
            } else if (opcode == effGetMidiProgramName || opcode == effGetCurrentMidiProgram) {
                buffer = block(sizeof(MidiProgramName));
                MidiProgramName m{};
                m.thisProgramIndex = Int32(value);
                std::memcpy(buffer.get(), &m, sizeof m);
            } else if (opcode == effEditGetRect) {
                ptr = &rect;
            } else if (opcode == effGetChunk) {
                ptr = &chunk;
            } else {
                // Anything else the host may point at: a block of the payload.
                buffer = copyOf(r.payload);
            }
            if (buffer) ptr = buffer.get();
        }

        IntPtr answer = e->dispatcher(e, opcode, r.index, value, ptr, r.opt);

        if (bytes && pointer && (host::textAlwaysAnswered(opcode) || answer != 0) && !std::memchr(ptr, 0, bytes))
            __builtin_trap();  // a text without its terminator
        if (opcode == effGetChunk && pointer && answer > 0 && chunk)
            lastChunk.assign(static_cast<std::uint8_t*>(chunk), static_cast<std::uint8_t*>(chunk) + answer);
        if (opcode == effEditGetRect && pointer && answer && rect) {
            volatile std::int16_t width = rect->right - rect->left;  // the rectangle must be readable
            (void)width;
        }

        if (r.kind & kSetParameter) e->setParameter(e, r.index, r.opt);
        if (r.kind & kGetParameter) {
            float v = e->getParameter(e, r.index);
            if (!(v >= 0 && v <= 1)) __builtin_trap();
        }
        if (r.kind & kProcess) {
            static float left[kMaxFrames], right[kMaxFrames];
            float* outs[] = {left, right};
            Int32 frames = Int32(std::uint32_t(r.value) % kMaxFrames);
            e->processReplacing(e, nullptr, outs, frames);
            for (Int32 i = 0; i < frames; ++i)
                if (!(std::fabs(left[i]) <= 4 && std::fabs(right[i]) <= 4)) __builtin_trap();
        }
    }
    hostTimeValid = false;
    return 0;
}
