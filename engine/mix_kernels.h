// The per-frame loops of the mixer: the renderer's lane sums into a part
// buffer, and a part's levelled, panned frames onto the mix buses with its
// energy and peak. Each fast loop has its frame-by-frame reference; both
// give the same buses and peak bit for bit.
#pragma once

// Frames of a part onto the buses (interleaved stereo). A null send bus is
// skipped: its send is 0 or the bus is not heard.
struct CXMixStrip {
    float gainL = 0, gainR = 0;          // level x pan per side
    float reverbSend = 0, chorusSend = 0;
    float* master = nullptr;
    float* reverb = nullptr;
    float* chorus = nullptr;
};

// buffer[2i] += (l0 + l1) + (l2 + l3), buffer[2i+1] += (r0 + r1) + (r2 + r3)
// of the eight lanes of frame i.
void foldLanes(const float* lanes, float* buffer, int frames);
void foldLanesReference(const float* lanes, float* buffer, int frames);

// Adds (buffer + breath + guard) x gain onto the buses; peak becomes the
// largest squared sent sample (kept when larger). Returns the energy of
// buffer + breath: the sum of l^2 + r^2, in four interleaved runs (the
// reference sums frame by frame, so the two differ by rounding).
float mixStrip(const CXMixStrip& s, const float* buffer, const float* breath, int frames, float& peak);
float mixStripReference(const CXMixStrip& s, const float* buffer, const float* breath, int frames, float& peak);
// The energy in frame order, as the reference sums it.
float energyInOrder(const float* buffer, const float* breath, int frames);
