// The engine's frame: construction, rate and tempo, reset, and the neutral
// programs. Slot allocation and note starts are in engine_slots.cpp, the
// control step in engine_control.cpp, the render step and the mixer in
// engine_mixer.cpp.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Initial states of the parts' white-noise generators.
const uint32_t kNoiseSeeds[kEngineParts] = {37913, 93051, 107733, 190233, 401797, 339771, 2994833, 1300291};

}  // namespace

CEngine::CEngine(int sampleRate) {
    setRate(sampleRate);
    // Each part's drift generator gets its own seed, 7919 times one plus the part number, so no
    // two parts drift alike.
    for (int p = 0; p < kEngineParts; ++p) part[p].drift = CFractalNoise(uint32_t(7919 * (p + 1)));
    // Harmonic n -> partial band (80 bands, finer for the low harmonics).
    for (int n = 0; n <= kHarmonics; ++n) {
        // Bands are one per harmonic up to 32, then one per 2, 4 and 8 harmonics: n=33 gives
        // 31+1=32, n=64 gives 31+33/2=47, n=128 gives 47+65/4=63, n=129 gives 63+2/8=63.
        int b;
        if (n <= 32)
            b = n - 1;
        else if (n <= 64)
            b = 31 + (n - 31) / 2;
        else if (n <= 128)
            b = 47 + (n - 63) / 4;
        else
            b = 63 + (n - 127) / 8;
        // Harmonic 0 gives -1 and is held to band 0; any harmonic past the last band is held to
        // band 79.
        bandOfHarmonic[n] = std::min(std::max(b, 0), kPartialBands - 1);
    }
    for (int b = 0; b < kPartialBands; ++b) defaultBandWeight[b] = 0;
    // Going from the top down, the lowest harmonic of a shared band writes last and its weight
    // stays: n=1 gives -0.3*1+0.25=-0.05, n=3 gives -0.3*2+0.25=-0.35.
    for (int n = kHarmonics; n >= 1; --n)
        defaultBandWeight[bandOfHarmonic[n]] = float(-0.3 * std::log2(n + 1.0) + 0.25);
    // Built after setRate, so the tables follow the rate it just stored.
    curves.build(outputRate);
    noise.init(curves, fft);
    spectral.setTables(&curves, &waves, bandOfHarmonic);
    for (int p = 0; p < kEngineParts; ++p) {
        part[p].effects.setTables(&curves, &waves, &shapes);
        synth[p].setTables(&curves, &oscillatorWaves());
    }
    masterEffects.setTables(&curves, &waves);
    // Needs outputRate from setRate and fills effectClock before any block runs.
    setTempo(120);
    init();
}

void CEngine::setTempo(float bpm) {
    // The negated comparison also turns away NaN, which fails bpm > 0.
    if (!(bpm > 0) || !std::isfinite(bpm)) return;
    // A tempo of 1e-38 made a tick longer than any delay line and its LFO
    // increment overflowed.
    effectTempo = std::clamp(bpm, kMinTempo, kMaxTempo);
    bpm = effectTempo;
    // 96 ticks per quarter note.
    effectClock.tickSamples = float(outputRate) * 60 / (bpm * 96);
    // One 24-bit cycle (16777216) times the 256 frames of a block, divided by the tick length:
    // about 1.87e7 per block at 120 bpm and 44100 Hz.
    effectClock.tickIncrement = 16777216.0f * 256 / effectClock.tickSamples;
}

void CEngine::setRate(int r) {
    if (r <= 0) return;
    outputRate = r;
    // At 44100 Hz a 256-frame block lasts about 5.805 ms.
    blockMs = kEngineBlock * 1000.0f / float(r);
    spectral.setRate(outputRate, blockMs);
}

void CEngine::setSampleRate(int r) {
    setRate(r);
    // The tables are rebuilt only when the rate really changes; setTempo then recomputes the tick
    // length for the new rate.
    if (r > 0 && r != curves.rate()) curves.build(r);
    setTempo(effectTempo);
}

void CEngine::init() {
    for (int p = 0; p < kEngineParts; ++p) {
        CXPart& pt = part[p];
        pt.active = pt.busy = 0;
        pt.link = -1;
        std::memset(pt.buffer, 0, sizeof pt.buffer);
        std::memset(pt.breath, 0, sizeof pt.breath);
        std::memset(pt.lanes.v, 0, sizeof pt.lanes.v);
        pt.levelFollower = pt.peak = pt.energy = 0;
        pt.monoLanes = 0;
        pt.partialPanBlock = 0;
        meter[p].store(0, std::memory_order_relaxed);
        std::memset(pt.target, 0, sizeof pt.target);
        std::memset(pt.current, 0, sizeof pt.current);
        pt.levelTarget = pt.level = 0;
        pt.panTarget = pt.pan = 0.5f;
        pt.reverbSendTarget = pt.reverbSend = pt.chorusSend = 0;
        pt.outputBus = 0;
        // Every part asks for one voice, so allocate at the end of init gives each part one slot.
        pt.voiceCount = 1;
        pt.mute = pt.solo = 0;
        for (CBiQuad& q : pt.eq) q = CBiQuad();
        pt.eqUpdate[0] = pt.eqUpdate[1] = pt.eqUpdate[2] = 0;
        pt.harmonicPower.setExponent(1.0f);
        pt.noisePower.setExponent(1.0f);
        pt.spectrum.reset();
        for (CResynator& r : pt.spectra) r.reset();
        pt.noiseState = kNoiseSeeds[p];
        for (float& b : pt.bandLevel) b = 1.0f;
        pt.gender = pt.balance = 0.5f;
        pt.breathAmount = 0;
        pt.formantScale = 1;
        pt.glideLength = 0;
        pt.lane[kLaneVolume] = 1;
        pt.lane[kLaneTension] = 0;
        pt.lane[kLaneBreath] = 1;
        pt.lane[kLaneOpen] = 0;
        pt.lane[kLaneVibrato] = 0;
        pt.pitchCurve = 0;
        pt.pressure = 0;
        pt.smoothing = 1;
        pt.effects.clear();
        synth[p].clear();
        timeSlot[p] = -1;
    }
    for (CXVoiceSlot& v : slot) {
        v.clearRecord();
        // All slots are unowned until allocate rebuilds the table from the voice counts.
        v.part = -1;
    }
    voiceCount = 0;
    globalGainTarget = globalGain = 0;
    masterPanTarget = masterPan = 0.5f;
    masterReverbTarget = masterReverb = 0;
    reverb = CXReverbSettings();
    // The next control step rebuilds the reverb for the default settings.
    reverbRebuild = 1;  // lengths and gains of the default settings
    masterSmoothing = 1;
    masterEffects.clear();
    listCount = 0;
    for (int& sings : partSings) sings = 0;
    silentPartial = CXPartial();
    std::memset(masterBus, 0, sizeof masterBus);
    std::memset(reverbBus, 0, sizeof reverbBus);
    std::memset(chorusBus, 0, sizeof chorusBus);
    blockCounter = 0;
    allocate();
}

float CEngine::random01() {
    // A linear congruential generator; only the top 24 bits are used, scaled by 2^-24, so the
    // result stays below 1 and is exact in a float.
    randomState = randomState * 1664525u + 1013904223u;
    return float(randomState >> 8) * (1.0f / 16777216.0f);
}

void CEngine::resetPart(int p) {
    for (int q = 0; q < kEngineParts; ++q) {
        // A negative p selects every part; otherwise only part p is cleared.
        if (p >= 0 && q != p) continue;
        CXPart& pt = part[q];
        pt.effects.clear();
        for (CBiQuad& b : pt.eq) b.clear();
        for (CXVoiceSlot& v : slot)
            if (v.part == q) v.clearRecord();  // silent (counter 10000) until the next note
        pt.smoothing = 1;
    }
    // The master chorus, reverb and master smoothing are reset only on a full reset.
    if (p < 0) {
        masterEffects.clear();
        masterSmoothing = 1;
    }
}

void CEngine::loadNeutralVoice(int p) {
    if (p < 0 || p >= kEngineParts) return;
    CXPart& pt = part[p];
    float* c = pt.current;
    // The neutral values of the voice entry table: Bright 127, Volume 80,
    // Pan centre, Velocity 32, Semitone 48 (A4 as the base of note
    // pitches), Partials 7, the EQ flat.
    for (int e = 0; e < kPartParams; ++e) c[e] = voiceNeutralValue(e);
    // The pitch offset is kept as the sum of its Semitone and Fine entries.
    c[kVoicePitchOffset] = c[kVoiceSemitone] + c[kVoiceFine];
    const float tiny = 0.0000001f;
    std::memcpy(pt.target, pt.current, sizeof pt.target);
    // A band level entry of 1 gives gain 1 and an entry of 0 gives 1000^-1, that is -60 dB.
    for (int b = 0; b < kVoiceBandLevelEntries; ++b) pt.bandLevel[b] = std::pow(1000.0f, c[kVoiceBandLevels + b] - 1);
    pt.harmonicPower.setExponent(2 * tiny + 0.5f);
    pt.noisePower.setExponent(4 * tiny + 0.5f);
    pt.eqUpdate[0] = pt.eqUpdate[1] = pt.eqUpdate[2] = 1;
    // sqrt(92/127) is about 0.851, so -64+76*0.851 is about 0.69 dB, a gain near 1.082, times 4:
    // about 4.33.
    float mixLevel = 4 * std::pow(10.0f, (-64 + 76 * std::sqrt(92.0f / 127)) / 20) + tiny;
    pt.levelTarget = pt.level = mixLevel;
    pt.panTarget = pt.pan = 0.5f + tiny;
    pt.reverbSendTarget = pt.reverbSend = tiny;
    pt.gender = pt.balance = 0.5f;
    pt.breathAmount = 0;
}

void CEngine::loadNeutralMaster() {
    // Master 0.725 and centred pan.
    globalGainTarget = globalGain = 20 * std::pow(10.0f, (-64 + 76 * std::sqrt(92.0f / 127)) / 20) + 0.0000001f;
    masterPanTarget = masterPan = 0.5f;
}
