// The render step: the partials of the render list, the Time model and the
// noise of each slot into the part buffers, then the mixer (EQ, insert
// effects, level and pan onto the master and send buses), the master
// effects, the output saturator and the meters.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kDenormalGuard = 1e-13f;

}  // namespace

void CEngine::clearPartBuffers(int p) {
    CXPart& pt = part[p];
    if (pt.cleared) return;
    std::memset(pt.buffer, 0, sizeof pt.buffer);
    std::memset(pt.breath, 0, sizeof pt.breath);
    std::memset(pt.lanes.v, 0, sizeof pt.lanes.v);
    pt.cleared = 1;
}

bool CEngine::groupsOfPart(int i, int groups, int p) const {
    for (int g = 0; g < groups; ++g)
        if (listPart[i + 4 * g] != p) return false;
    return true;
}

void CEngine::renderList() {
    int i = 0;
    const int n = listCount - listCount % 4;
    while (i < n) {
        int p = listPart[i];
        if (p < 0 || p >= kEngineParts) {
            i += 4;
            continue;
        }
        CXPart& pt = part[p];
        clearPartBuffers(p);
        pt.active = 1;
        if (pt.voiceModel() == 1) {
            i += 4;
            continue;
        }
        // Eight, four or two groups of the same part share one pass over the lanes.
        if (useAVX512 && useAVX && useSSE && i + 32 <= n && groupsOfPart(i, 8, p)) {
            renderPartialsAVX512x8(&listRecord[i], pt.lanes);
            i += 32;
        } else if (useAVX && useSSE && i + 16 <= n && listPart[i + 4] == p && listPart[i + 8] == p && listPart[i + 12] == p) {
            renderPartialsAVX4x(&listRecord[i], pt.lanes);
            i += 16;
        } else if (useSSE && i + 8 <= n && listPart[i + 4] == p) {
            renderPartialsSSE2x(&listRecord[i], pt.lanes);
            i += 8;
        } else {
            if (useSSE)
                renderPartialsSSE(&listRecord[i], pt.lanes);
            else
                renderPartialsScalar(&listRecord[i], pt.lanes);
            i += 4;
        }
    }
}

void CEngine::render(float* out) {
    // 1. Parts stay active while they are heard.
    for (int p = 0; p < kEngineParts; ++p) {
        CXPart& pt = part[p];
        pt.cleared = 0;
        pt.energy = 0;
        // A busy part keeps its state for when its program is in place.
        if (pt.link == p && pt.active && !pt.busy) {
            pt.active = pt.levelFollower > 1e-6f || pt.voiceModel() == 1;
            clearPartBuffers(p);
        }
    }
    // 2. Additive partials.
    renderList();
    // 3. Per-frame noise, breath and burst of each voice slot.
    for (int p = 0; p < kEngineParts; ++p) {
        const int s = timeSlot[p];
        if (s < 0 || !slotRenders(s) || slot[s].part != p || part[p].voiceModel() != 1) continue;
        clearPartBuffers(p);
        synth[p].render(part[p], slot[s], globalGain);
    }
    CXPart* owners[kVoiceSlots];
    CXVoiceSlot* mixed[kVoiceSlots];
    int mixCount = 0;
    for (int s = 0; s < voiceCount && mixCount < kVoiceSlots; ++s) {
        if (!slotRenders(s)) continue;
        const int p = slot[s].part;
        clearPartBuffers(p);
        owners[mixCount] = &part[p];
        mixed[mixCount++] = &slot[s];
    }
    noise.mixFrames(owners, mixed, mixCount, globalGain);
    // 4. Mixing.
    std::memset(masterBus, 0, sizeof masterBus);
    std::memset(reverbBus, 0, sizeof reverbBus);
    std::memset(chorusBus, 0, sizeof chorusBus);
    for (int p = 0; p < kEngineParts; ++p) {
        CXPart& pt = part[p];
        if (pt.link != p || !pt.active || pt.busy || !pt.cleared) continue;
        const bool spectral = pt.voiceModel() == 0;
        const float gl = pt.level * pt.pan, gr = pt.level * (1 - pt.pan);
        const float rs = pt.reverbSend, cs = pt.chorusSend;
        float energy = 0, peak = pt.peak;
        // Frame i of the part, levelled and panned, onto the three buses.
        auto send = [&](int i, float l, float r) {
            masterBus[2 * i] += l;
            masterBus[2 * i + 1] += r;
            reverbBus[2 * i] += l * rs;
            reverbBus[2 * i + 1] += r * rs;
            chorusBus[2 * i] += l * cs;
            chorusBus[2 * i + 1] += r * cs;
        };
        // Partials into the part buffer, then the EQ bands channel by channel.
        if (spectral) {
            for (int i = 0; i < kEngineBlock; ++i) {
                const float* lane = pt.lanes.v + 8 * i;
                pt.buffer[2 * i] += (lane[0] + lane[1]) + (lane[2] + lane[3]);
                pt.buffer[2 * i + 1] += (lane[4] + lane[5]) + (lane[6] + lane[7]);
            }
        }
        for (int band = 0; band < 3; ++band) CBiQuad::processStereo(pt.eq[band], pt.eq[3 + band], pt.buffer, kEngineBlock);
        const CXPartEffects& fx = pt.effects;
        if (!fx.distortionOn && !fx.delayOn && !fx.modulationOn) {
            // Without insert effects the frames are independent: the buses
            // in one pass the compiler vectorises, then energy and peak in
            // frame order (the same sums as the loop below).
            alignas(16) float mixed[2 * kEngineBlock];
            for (int i = 0; i < kEngineBlock; ++i) {
                float l = (pt.buffer[2 * i] + pt.breath[2 * i] + kDenormalGuard) * gl;
                float r = (pt.buffer[2 * i + 1] + pt.breath[2 * i + 1] + kDenormalGuard) * gr;
                mixed[2 * i] = l;
                mixed[2 * i + 1] = r;
                send(i, l, r);
            }
            for (int i = 0; i < kEngineBlock; ++i) {
                float l = pt.buffer[2 * i] + pt.breath[2 * i];
                float r = pt.buffer[2 * i + 1] + pt.breath[2 * i + 1];
                energy += l * l + r * r;
            }
            // The largest square in four interleaved runs: the same maximum
            // (squares have no sign and a NaN is never taken), without one
            // long chain of comparisons.
            float top[4] = {peak, peak, peak, peak};
            for (int j = 0; j < 2 * kEngineBlock; j += 4)
                for (int q = 0; q < 4; ++q) {
                    float m = mixed[j + q] * mixed[j + q];
                    if (m >= top[q]) top[q] = m;
                }
            for (float m : top)
                if (m >= peak) peak = m;
            pt.energy = energy;
            pt.peak = peak;
            continue;
        }
        for (int i = 0; i < kEngineBlock; ++i) {
            float l = pt.buffer[2 * i] + pt.breath[2 * i];
            float r = pt.buffer[2 * i + 1] + pt.breath[2 * i + 1];
            energy += l * l + r * r;
            l += kDenormalGuard;
            r += kDenormalGuard;
            pt.effects.process(l, r);
            l *= gl;
            r *= gr;
            if (l * l >= peak) peak = l * l;
            if (r * r >= peak) peak = r * r;
            send(i, l, r);
        }
        pt.energy = energy;
        pt.peak = peak;
    }
    // The editor's meters read these on their own thread: the render alone
    // writes the peaks and followers.
    for (int p = 0; p < kEngineParts; ++p)
        meter[p].store(std::max(part[p].levelFollower, std::sqrt(part[p].peak)), std::memory_order_relaxed);
    masterEffects.process(reverbBus, chorusBus, masterBus, kEngineBlock, masterReverb, reverb.on != 0);
    // 5. Output stage: the soft saturator. It is flat beyond +-1, so a
    // larger sample is held to +-2 before it becomes a table index, and a
    // sample that is not a number becomes 0 (CTLShapes::at).
    const CTLBase& sat = shapes.table(0);
    for (int i = 0; i < 2 * kEngineBlock; ++i) out[i] = CTLShapes::at(sat, masterBus[i]);
    // 6. Silence detection: every slot follows its part's energy.
    for (int s = 0; s < voiceCount; ++s) {
        CXVoiceSlot& v = slot[s];
        if (v.part < 0) continue;
        if (part[v.part].energy > 1e-5f)
            v.silence = 0;
        else if (v.silence <= 1000)
            v.silence += 4;
    }
}

float CEngine::meterLevel(int p) const {
    return p < 0 || p >= kEngineParts ? 0 : meter[p].load(std::memory_order_relaxed);
}
