/*
 * Hosts one VST 2.4 plug-in. load runs its entry point and start prepares buffers and switches it
 * on; then sendMidi, process and advance run per block, and unload or the destructor switches it
 * off and closes the library. The plug-in calls back through the static callback. It finds this
 * host through the pointer stored in the plug-in's resvd1, or during creation through a
 * thread-local, and answer replies and counts the requests. timeInfo is the transport that answer
 * hands out and advance moves.
 */
#include "host/vst_host.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "host/library.h"

using namespace vst;

namespace {

// Needed because resvd1 cannot be set before the entry point has returned the plug-in; being
// thread_local, loads on different threads do not see each other's host.
thread_local VstHost* loadingHost = nullptr;  // the host whose plug-in is being created

void copyOut(void* ptr, const std::string& s, size_t size) {
    if (!ptr) return;
    // snprintf cuts the text to size and still terminates it, so a long vendor name cannot overrun
    // the plug-in's buffer.
    std::snprintf(static_cast<char*>(ptr), size, "%s", s.c_str());
}

}  // namespace

VstHost::~VstHost() { unload(); }

IntPtr VstHost::callback(AEffect* effect, Int32 opcode, Int32 index, IntPtr value, void* ptr, float opt) {
    VstHost* host = (effect && effect->resvd1) ? reinterpret_cast<VstHost*>(effect->resvd1) : loadingHost;
    // Without a known host only the version question gets an answer, the 2.4 number; everything
    // else reads as unsupported.
    if (!host) return opcode == audioMasterVersion ? 2400 : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

IntPtr VstHost::answer(Int32 opcode, Int32 index, IntPtr value, void* ptr, float opt) {
    switch (opcode) {
    case audioMasterVersion: return version;
    case audioMasterCurrentId: return plugin ? plugin->uniqueID : 0;
    case audioMasterGetVendorString: copyOut(ptr, vendor, kMaxVendorStrLen); return 1;
    case audioMasterGetProductString: copyOut(ptr, product, kMaxProductStrLen); return 1;
    case audioMasterGetVendorVersion: return 1;
    case audioMasterWantMidi: ++wantMidiCalls; return 1;
    case audioMasterGetTime:
        ++timeRequests;
        lastTimeFilter = Int32(value);
        // value is the plug-in's mask of wanted fields, recorded in lastTimeFilter but not
        // applied; the returned pointer to timeInfo stays valid as long as the host does.
        return provideTime ? reinterpret_cast<IntPtr>(&timeInfo) : 0;
    // Records the parameter index and its new value in call order.
    case audioMasterAutomate: automated.emplace_back(index, opt); return 0;
    case audioMasterUpdateDisplay: ++updateDisplayCalls; return 1;
    case audioMasterGetSampleRate: return IntPtr(timeInfo.sampleRate);
    case audioMasterGetBlockSize: return maxFrames;
    case audioMasterGetCurrentProcessLevel: return 0;
    case audioMasterCanDo: {
        const char* what = static_cast<const char*>(ptr);
        if (!what) return 0;
        for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "sizeWindow"})
            if (std::strcmp(what, yes) == 0) return 1;
        return 0;
    }
    default: return 0;
    }
}

bool VstHost::load(const std::string& path, std::string& error) {
    unload();
    std::string why;
    library = host::openLibrary(path, why);
    if (!library) {
        error = "cannot load " + path + ": " + why;
        return false;
    }
    // VSTPluginMain is tried first and main second; a library exporting neither is closed again by
    // unload.
    auto entry = reinterpret_cast<PluginEntry>(host::librarySymbol(library, "VSTPluginMain"));
    if (!entry) entry = reinterpret_cast<PluginEntry>(host::librarySymbol(library, "main"));
    if (!entry) {
        error = path + " is not a VST 2.4 plug-in (no VSTPluginMain or main entry point)";
        unload();
        return false;
    }
    // Callbacks made from inside the entry point reach this host through loadingHost, which is
    // cleared again before anything else can call back.
    loadingHost = this;
    AEffect* created = entry(&VstHost::callback);
    loadingHost = nullptr;
    if (!created) {
        error = path + ": the plug-in's entry point returned no plug-in";
        unload();
        return false;
    }
    if (created->magic != kEffectMagic) {
        error = path + ": the entry point returned something that is not a VST 2.4 plug-in";
        unload();
        return false;
    }
    plugin = created;
    // From here on callbacks find this host through resvd1 rather than loadingHost.
    plugin->resvd1 = reinterpret_cast<IntPtr>(this);
    timeInfo.sampleRate = 44100;
    timeInfo.tempo = 120;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    // The transport starts at 120 beats per minute in 4/4 and is not playing, so advance moves
    // samplePos but not ppqPos until kVstTransportPlaying is set.
    timeInfo.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid;
    return true;
}

void VstHost::unload() {
    if (plugin) {
        // The plug-in is switched off before it is closed; plugin is cleared only after both
        // calls, since dispatch needs it.
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
        plugin = nullptr;
    }
    if (library) {
        host::closeLibrary(library);
        library = nullptr;
    }
}

IntPtr VstHost::dispatch(Int32 opcode, Int32 index, IntPtr value, void* ptr, float opt) {
    return plugin ? plugin->dispatcher(plugin, opcode, index, value, ptr, opt) : 0;
}

std::string VstHost::stringOf(Int32 opcode, Int32 index) {
    // The buffer starts zeroed and its last byte is forced to 0, so the result always ends inside
    // the 256 bytes.
    char text[256] = {};
    dispatch(opcode, index, 0, text);
    text[sizeof text - 1] = 0;
    return text;
}

void VstHost::start(float sampleRate, int maxBlock) {
    if (!plugin) return;
    maxFrames = std::max(maxBlock, 1);
    silence.assign(size_t(maxFrames), 0.0f);
    // Every input points at the same silent buffer; a negative input count is treated as zero.
    inputs.assign(size_t(std::max(plugin->numInputs, 0)), silence.data());
    int extraOutputs = std::max(plugin->numOutputs - 2, 0);
    // Outputs beyond the first two go to spare buffers of maxFrames each, which are written by the
    // plug-in but not read back here.
    spareOutputs.assign(size_t(extraOutputs), std::vector<float>(size_t(maxFrames)));
    timeInfo.sampleRate = sampleRate;
    // The order is open, sample rate, block size, then switching on, with maxFrames at least 1.
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, maxFrames);
    dispatch(effMainsChanged, 0, 1);
}

void VstHost::sendMidi(const std::vector<MidiMessage>& messages) {
    if (!plugin || messages.empty()) return;
    // The events live in a member, so the pointers handed to the plug-in stay valid after
    // effProcessEvents returns, until the next sendMidi.
    midiEvents.assign(messages.size(), VstMidiEvent{});
    for (size_t i = 0; i < messages.size(); ++i) {
        VstMidiEvent& e = midiEvents[i];
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = messages[i].deltaFrames;
        std::memcpy(e.midiData, messages[i].bytes, 3);
    }
    // The record declares two pointers; the block holds one for every event
    // behind the header, and they are written through a pointer into the
    // block, not through the record's two-element array.
    const size_t bytes = offsetof(VstEvents, events) + messages.size() * sizeof(VstEvent*);
    // The size is rounded up to whole uintptr_t words, which keeps the block pointer-aligned, and
    // is never below the record's own size; if the header took 16 bytes, three 8-byte pointers
    // would give 40 bytes, five words.
    eventBlock.assign((std::max(bytes, sizeof(VstEvents)) + sizeof(std::uintptr_t) - 1) / sizeof(std::uintptr_t), 0);
    auto* list = reinterpret_cast<VstEvents*>(eventBlock.data());
    list->numEvents = Int32(messages.size());
    VstEvent** slots = reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(eventBlock.data()) + offsetof(VstEvents, events));
    for (size_t i = 0; i < messages.size(); ++i) slots[i] = reinterpret_cast<VstEvent*>(&midiEvents[i]);
    dispatch(effProcessEvents, 0, 0, list);
}

void VstHost::process(float* left, float* right, int frames) {
    if (!plugin || frames <= 0) return;
    // silence is reallocated here, so every input pointer is set to its new data.
    if (frames > maxFrames) {  // grow outside the plug-in's processing call
        maxFrames = frames;
        silence.assign(size_t(frames), 0.0f);
        for (float*& in : inputs) in = silence.data();
        for (auto& out : spareOutputs) out.assign(size_t(frames), 0.0f);
    }
    // The output list is rebuilt each call: left, right, then the spare buffers, matching
    // numOutputs.
    std::vector<float*> outs{left, right};
    for (auto& out : spareOutputs) outs.push_back(out.data());
    // A plug-in without processReplacing leaves left and right untouched.
    if (plugin->processReplacing)
        plugin->processReplacing(plugin, inputs.empty() ? nullptr : inputs.data(), outs.data(), frames);
}

void VstHost::advance(int frames) {
    timeInfo.samplePos += frames;
    // ppqPos grows by beats: 512 frames at 120 bpm and 44100 Hz add 512*120/2646000, about 0.0232.
    if ((timeInfo.flags & kVstTransportPlaying) && timeInfo.sampleRate > 0)
        timeInfo.ppqPos += frames * timeInfo.tempo / (60.0 * timeInfo.sampleRate);
    // kVstTransportChanged is cleared after each block, so a change is reported for one block
    // only.
    timeInfo.flags &= ~kVstTransportChanged;
}
