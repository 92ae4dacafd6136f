// A host's list of MIDI events for processEvents, built from (delta, bytes)
// pairs; the list and its events live as long as the object.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/vst_abi.h"

class MidiEventList {
public:
    using Message = std::pair<int, std::vector<uint8_t>>;  // delta frames, up to 3 bytes

    explicit MidiEventList(const std::vector<Message>& list) : events(list.size()), block(2 + list.size()) {
        auto* e = reinterpret_cast<vst::VstEvents*>(block.data());
        e->numEvents = vst::Int32(list.size());
        vst::VstEvent** pointers = e->events;  // the list runs past the header's two entries
        for (size_t i = 0; i < list.size(); ++i) {
            events[i] = vst::VstMidiEvent{};
            events[i].type = vst::kVstMidiType;
            events[i].byteSize = sizeof(vst::VstMidiEvent);
            events[i].deltaFrames = list[i].first;
            for (size_t b = 0; b < list[i].second.size() && b < 3; ++b)
                events[i].midiData[b] = char(list[i].second[b]);
            pointers[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
        }
    }
    vst::VstEvents* get() { return reinterpret_cast<vst::VstEvents*>(block.data()); }

private:
    std::vector<vst::VstMidiEvent> events;
    std::vector<uintptr_t> block;
};
