// The render step: the partials of the render list, the Time model and the
// noise of each slot into the part buffers, then the mixer (EQ, insert
// effects, level and pan onto the master and send buses), the master
// effects, the output saturator and the meters.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/mix_kernels.h"
#include "engine/saturator.h"

namespace {

constexpr float kDenormalGuard = 1e-13f;
// A part whose block energy is at or below this counts as silent.
constexpr float kSilentEnergy = 1e-5f;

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

int CEngine::partRecords(int i, int n, CXPartial** records, int size) {
    const int p = listPart[i];
    int used = 0;
    while (used < size && i + used < n && listPart[i + used] == p) {
        records[used] = listRecord[i + used];
        ++used;
    }
    for (int k = used; k < size; ++k) records[k] = &silentPartial;
    return used;
}

void CEngine::renderList() {
    for (int p = 0; p < kEngineParts; ++p) {
        part[p].monoLanes = 0;
        if (partSings[p]) {
            clearPartBuffers(p);
            part[p].active = 1;
        }
    }
    const bool mono = rendersMono();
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
        if (mono) {
            // Sixteen groups of the part at a time, the last pass filled up
            // with silent records.
            CXPartial* records[64];
            const int used = partRecords(i, n, records, 64);
            renderPartialsMonoAVX512x16(records, pt.lanes);
            pt.monoLanes = 1;
            i += used;
            continue;
        }
        // Eight, four or two groups of the same part share one pass over the lanes.
        if (useAVX512 && useAVX && useSSE && i + 32 <= n && groupsOfPart(i, 8, p)) {
            renderPartialsAVX512x8(&listRecord[i], pt.lanes);
            i += 32;
        } else if (useAVX512 && useAVX && useSSE) {
            // The part's last one to seven groups: one eight-group pass with
            // silent records costs no more than the narrower passes.
            CXPartial* records[32];
            const int used = partRecords(i, n, records, 32);
            renderPartialsAVX512x8(records, pt.lanes);
            i += used;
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
        // A send of 0 adds nothing, and the reverb bus is not heard while
        // the reverb is off.
        const bool toReverb = rs != 0 && reverb.on, toChorus = cs != 0;
        // Frame i of the part, levelled and panned, onto the three buses.
        auto send = [&](int i, float l, float r) {
            masterBus[2 * i] += l;
            masterBus[2 * i + 1] += r;
            if (toReverb) {
                reverbBus[2 * i] += l * rs;
                reverbBus[2 * i + 1] += r * rs;
            }
            if (toChorus) {
                chorusBus[2 * i] += l * cs;
                chorusBus[2 * i + 1] += r * cs;
            }
        };
        // Partials into the part buffer, then the EQ bands channel by channel.
        if (spectral && pt.monoLanes) {
            // The mono sum panned along the block's pan ramp.
            const float p0 = pt.partialPan[0], step = (pt.partialPan[1] - p0) * (1.0f / kEngineBlock);
            for (int i = 0; i < kEngineBlock; ++i) {
                const float* lane = pt.lanes.v + 4 * i;
                const float m = (lane[0] + lane[1]) + (lane[2] + lane[3]);
                const float pan = p0 + float(i) * step;
                pt.buffer[2 * i] += (1 - pan) * m;
                pt.buffer[2 * i + 1] += pan * m;
            }
        } else if (spectral) {
            foldLanes(pt.lanes.v, pt.buffer, kEngineBlock);
        }
        for (int band = 0; band < 3; ++band) CBiQuad::processStereo(pt.eq[band], pt.eq[3 + band], pt.buffer, kEngineBlock);
        const CXPartEffects& fx = pt.effects;
        if (!fx.distortionOn && !fx.delayOn && !fx.modulationOn) {
            // Without insert effects the frames are independent.
            CXMixStrip strip;
            strip.gainL = gl, strip.gainR = gr, strip.reverbSend = rs, strip.chorusSend = cs;
            strip.master = masterBus;
            strip.reverb = toReverb ? reverbBus : nullptr;
            strip.chorus = toChorus ? chorusBus : nullptr;
            energy = mixStrip(strip, pt.buffer, pt.breath, kEngineBlock, peak);
            // The sum in other order differs by rounding only: near the
            // silence threshold it is taken again in frame order, so the
            // slots see the same verdict.
            if (std::fabs(energy - kSilentEnergy) <= 1e-3f * kSilentEnergy)
                energy = energyInOrder(pt.buffer, pt.breath, kEngineBlock);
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
    saturate(shapes.table(0), masterBus, out, 2 * kEngineBlock);
    // 6. Silence detection: every slot follows its part's energy.
    for (int s = 0; s < voiceCount; ++s) {
        CXVoiceSlot& v = slot[s];
        if (v.part < 0) continue;
        if (part[v.part].energy > kSilentEnergy)
            v.silence = 0;
        else if (v.silence <= 1000)
            v.silence += 4;
    }
}

float CEngine::meterLevel(int p) const {
    return p < 0 || p >= kEngineParts ? 0 : meter[p].load(std::memory_order_relaxed);
}
