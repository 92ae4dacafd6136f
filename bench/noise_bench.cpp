// The noise synthesis: the 512-point transform (baseline and AVX-512) and
// each per-block step of one slot of the eight-part engine benchmark
// (a sustained AA with a little breathiness).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/engine.h"

namespace {

void transformPair(benchmark::State& state, bool wide) {
    CFFT fft;
    if (wide && !CFFT::hasAVX512()) return state.SkipWithError("no AVX-512");
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(0, 1);
    float x[512], re[257], im[257], y[512];
    for (float& v : x) v = u(rng);
    for (auto _ : state) {
        if (wide) {
            fft.forwardAVX512(x, re, im);
            fft.inverseAVX512(re, im, y);
        } else {
            fft.forwardPortable(x, re, im);
            fft.inversePortable(re, im, y);
        }
        benchmark::DoNotOptimize(y[0]);
    }
}
// One forward and one inverse transform.
void BM_FFTPairPortable(benchmark::State& state) { transformPair(state, false); }
void BM_FFTPairAVX512(benchmark::State& state) { transformPair(state, true); }
BENCHMARK(BM_FFTPairPortable);
BENCHMARK(BM_FFTPairAVX512);

// An engine singing eight parts as BM_EngineEightParts, after 50 blocks.
std::unique_ptr<CEngine> singingEngine() {
    auto e = std::make_unique<CEngine>(44100);
    e->loadNeutralMaster();
    CXFormantTarget t;
    const float f[10] = {730, 1090, 2440, 3400, 4500, 5500, 6500, 7500, 8000, 100};
    const float l[10] = {1, 0.6f, 0.35f, 0.25f, 0.01f, 0.01f, 0.01f, 0.01f, 1, 0};
    const float b[10] = {80, 90, 120, 150, 200, 250, 300, 350, 100, 100};
    for (int k = 0; k < 10; ++k) t.frequency[k] = f[k], t.level[k] = l[k], t.bandwidth[k] = b[k];
    const float bands[48] = {};
    for (int p = 0; p < 8; ++p) {
        e->loadNeutralVoice(p);
        e->part[p].current[kVoicePartials] = 256;
        e->part[p].current[kVoiceHumanize] = 0.5f;
        e->part[p].breathAmount = 0.1f;
        e->part[p].current[kVoiceAgc] = 1;
        e->noteStart(p, 45, 100, (45 - 69) / 192.0f);
        e->setFormantTarget(p, t);
        e->setSpectralTarget(p, bands, 0);
        e->setSourceEnvelope(p, kSourceVoicing, 1.0f, 0.01f);
    }
    std::vector<float> out(2 * kEngineBlock);
    for (int i = 0; i < 50; ++i) e->renderBlock(out.data());
    return e;
}

// Both noise spectra of one slot; arg 1: the formant sum recomputed.
void BM_NoiseComputeSpectra(benchmark::State& state) {
    auto e = singingEngine();
    CXVoiceSlot& v = e->slot[0];
    const CXPart& pt = e->part[v.part];
    for (auto _ : state) {
        if (state.range(0)) v.noiseFormantValid = false;
        e->noise.computeSpectra(pt, v);
        benchmark::DoNotOptimize(v.noiseGainB[10]);
    }
}
BENCHMARK(BM_NoiseComputeSpectra)->Arg(0)->Arg(1);

// Stream A (silent breath: held) and B of one slot.
void BM_NoiseSynthesise(benchmark::State& state) {
    auto e = singingEngine();
    CXVoiceSlot& v = e->slot[0];
    CXPart& pt = e->part[v.part];
    for (auto _ : state) {
        e->noise.synthesise(pt, v, 0);
        e->noise.synthesise(pt, v, 1);
        benchmark::DoNotOptimize(v.noiseB[10]);
    }
}
BENCHMARK(BM_NoiseSynthesise);

// The frames of the eight slots; arg 0: one slot after the other (the
// reference), 1: the recursions of four slots side by side.
void BM_NoiseMixFrames(benchmark::State& state) {
    auto e = singingEngine();
    CXPart* parts[8];
    CXVoiceSlot* slots[8];
    for (int s = 0; s < 8; ++s) {
        slots[s] = &e->slot[s];
        parts[s] = &e->part[e->slot[s].part];
    }
    e->noise.grouped = state.range(0) != 0;
    for (auto _ : state) {
        for (CXVoiceSlot* v : slots) v->noiseRead = 0;
        e->noise.mixFrames(parts, slots, 8, e->globalGain);
        benchmark::DoNotOptimize(parts[0]->buffer[10]);
    }
}
BENCHMARK(BM_NoiseMixFrames)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
