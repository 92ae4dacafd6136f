// The mixer entries: the names of the 16 raw values (0..127) of a part's
// mixer strip. Range and display are params/descriptors.cpp's mixer table;
// the conversions into the engine are CPIBase::setMixerRaw's.
#pragma once

enum MixerEntry : int {
    kMixerReverb = 0,     // reverb send: the program's kVoiceReverbSend
    kMixerChorus = 1,     // chorus send
    kMixerLevel = 2,
    kMixerPan = 3,
    kMixerChannel = 4,    // MIDI channel 0..15
    kMixerSplitLow = 5,   // "Keysplit low"
    kMixerSplitHigh = 6,  // "Keysplit high"
    kMixerMute = 9,
    kMixerVoices = 10,    // the program's kVoiceVoices
    kMixerSolo = 11,
    kMixerOutput = 14,    // output bus
    kMixerProgram = 15,   // the program the part plays
};
