// Voice slots: the slot table, note starts and fade-outs, and the phoneme
// targets a slot receives between blocks.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

void CEngine::allocate() {
    int i = 0;
    for (int p = 0; p < kEngineParts; ++p) {
        int wanted = part[p].voiceCount;
        part[p].link = wanted >= 1 ? p : -1;
        for (int k = 0; k < wanted && i < kVoiceSlots; ++k) slot[i++].part = p;
    }
    voiceCount = i;
}

bool CEngine::isSilenced(int p) const {
    if (p < 0 || p >= kEngineParts) return true;
    for (const CXPart& pt : part)
        if (pt.solo) return !part[p].solo;
    return part[p].mute != 0;
}

bool CEngine::noteStart(int s, int note, int velocity, float notePitch, bool legato) {
    if (s < 0 || s >= voiceCount) return false;
    CXVoiceSlot& v = slot[s];
    int p = v.part;
    if (p < 0 || p >= kEngineParts || isSilenced(p)) return false;
    CXPart& pt = part[p];
    velocity = std::min(std::max(velocity, 0), 127);
    float vel = float(velocity) / 127;
    // The working pitch before this note, for glides; the first note glides from itself.
    v.previousPitch = v.sounded ? v.pitch : notePitch + pt.current[kVoicePitchOffset];
    // The glide covers the distance from where the slot's note stands (part
    // way through a glide, perhaps) in equal steps, one per block, over the
    // part's glide time. Only a legato start glides: score notes start
    // detached and glide through their pitch curve instead, and a glide
    // shorter than one block is a jump.
    const float from = v.notePitch + v.glideOffset, distance = std::fabs(notePitch - from);
    const float glideBlocks = pt.glideSeconds() * 1000 / blockMs;
    v.glideIncrement = v.sounded && glideBlocks > 0 ? distance / glideBlocks : 1;
    v.glideOffset = legato && v.sounded && v.glideIncrement < distance ? from - notePitch : 0;
    // Reson scales the note's level by key: 2^(-t) an octave above A4.
    v.keyScale = std::pow(2.0f, -pt.current[kVoiceReson] * float(note - 69) / 12);
    v.note = note;
    v.gate = 1;
    v.legato = legato ? 1 : 0;
    v.notePitch = notePitch;
    v.modulation.velocity = vel;
    v.velocityGainTarget = std::pow(10.0f, -3.0f * pt.current[kVoiceVelocity] * (1 - vel));
    v.modulation.keytrack = std::min(std::max(float(note - 33) / 72, 0.0f), 1.0f);
    for (int n = 0; n < kHarmonics; ++n) v.harmonicOffset[n] = pt.spectrum.pitchOffset[n];
    v.silence = 0;
    v.pending = 1;
    v.sounded = 1;
    v.startOrder = ++noteCounter;
    pt.active = 1;
    pt.smoothing = 1;
    return true;
}

void CEngine::fadeOut(int s) {
    if (s < 0 || s >= kVoiceSlots) return;
    slot[s].fadeOut(blockMs);
}

void CEngine::setNoteSettings(int p, float noteGender, float noteBalance, float noteBrightness) {
    if (p < 0 || p >= kEngineParts) return;
    CXPart& pt = part[p];
    pt.gender = std::min(std::max(pt.current[kVoiceGender] + 0.5f * noteGender, 0.0f), 1.0f);
    pt.balance = std::min(std::max(pt.current[kVoiceBalance] + 0.5f * noteBalance, 0.0f), 1.0f);
    pt.breathAmount = std::min(std::max(pt.current[kVoiceBreath], 0.0f), 1.0f);
    if (p < kVoiceSlots) slot[p].brightnessOffset = -0.25f * noteBrightness;
}

void CEngine::setFormantTarget(int p, const CXFormantTarget& t) {
    if (p < 0 || p >= kEngineParts || p >= kVoiceSlots) return;
    slot[p].setFormantTarget(t, part[p].gender, blockMs);
}

void CEngine::setSpectralTarget(int p, const float* levels, int flag) {
    if (p < 0 || p >= kEngineParts || p >= kVoiceSlots || !levels) return;
    float r[kSpectralBands];
    for (float& x : r) x = random01();
    slot[p].setSpectralTarget(levels, flag, part[p].balance, r);
}

void CEngine::setSourceEnvelope(int p, int mode, float v0, float v1, float v2, float v3) {
    if (p < 0 || p >= kEngineParts || p >= kVoiceSlots) return;
    const float values[4] = {v0, v1, v2, v3};
    slot[p].setSourceEnvelope(mode, values, blockMs, outputRate);
}

bool CEngine::slotRenders(int s) const {
    if (s < 0 || s >= voiceCount) return false;
    const CXVoiceSlot& v = slot[s];
    if (v.part < 0 || v.part >= kEngineParts) return false;
    const CXPart& pt = part[v.part];
    return pt.active && !pt.busy && pt.link == v.part && v.silence <= 1000;
}
