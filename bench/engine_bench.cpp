// Engine throughput: the partial renderer against a plain sine loop, and
// whole engine blocks (control + render) with one and eight singing parts.
// Real-time factors are reported as counters ("x_realtime").
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace {

// Each renderer call takes four partial pointers starting at ptr[4 * g], and the wider renderers
// step g by 2, 4, 8 or 16, so this count must stay a multiple of 16 for every loop to cover all
// records exactly.
constexpr int kGroups = 64;  // 256 partials per iteration

// The records sit in one aligned array, and ptr holds one pointer per record because the renderers
// take arrays of pointers. The lanes buffer is zeroed once and then accumulated into across all
// iterations, never cleared.
struct Partials {
    alignas(32) CXPartial rec[4 * kGroups];
    CXPartial* ptr[4 * kGroups];
    CXLaneBuffer lanes = {};
    Partials() {
        for (int i = 0; i < 4 * kGroups; ++i) {
            // Frequency rises linearly with the index: record 0 gets 0.005 / 1.3 ≈ 0.0038, and
            // record 255 gets 256 · 0.005 / 1.3 ≈ 0.985. In the std::sin reference, w = π ·
            // frequency, so the top partial stays just under π radians per sample.
            rec[i].frequency = 0.005f * float(i + 1) / 1.3f;
            // The starting phase cycles through 0, 0.1, …, 0.9 every ten records.
            rec[i].phase = 0.1f * float(i % 10);
            rec[i].gainL = rec[i].endL = 0.001f;
            rec[i].gainR = rec[i].endR = 0.001f;
            ptr[i] = &rec[i];
        }
    }
};

// The rate counter counts partial-samples: iterations × 256 partials × kEngineBlock frames,
// divided by elapsed time. Every partial benchmark reports it, so their results compare directly.
void partialSamples(benchmark::State& state) {
    state.counters["partial_samples_per_s"] =
        benchmark::Counter(double(state.iterations()) * 4 * kGroups * kEngineBlock, benchmark::Counter::kIsRate);
}

void BM_PartialsSSE(benchmark::State& state) {
    auto p = std::make_unique<Partials>();
    for (auto _ : state) {
        for (int g = 0; g < kGroups; ++g) renderPartialsSSE(&p->ptr[4 * g], p->lanes);
        benchmark::DoNotOptimize(p->lanes.v[0]);
    }
    partialSamples(state);
}
BENCHMARK(BM_PartialsSSE);

void BM_PartialsSSEPaired(benchmark::State& state) {
    auto p = std::make_unique<Partials>();
    for (auto _ : state) {
        // The paired renderer consumes two groups (eight pointers) per call, hence the step of 2.
        for (int g = 0; g < kGroups; g += 2) renderPartialsSSE2x(&p->ptr[4 * g], p->lanes);
        benchmark::DoNotOptimize(p->lanes.v[0]);
    }
    partialSamples(state);
}
BENCHMARK(BM_PartialsSSEPaired);

void BM_PartialsAVXFour(benchmark::State& state) {
    // On a CPU without AVX the benchmark is marked skipped and returns before its loop ever runs.
    if (!partialRendererHasAVX()) return state.SkipWithError("no AVX");
    auto p = std::make_unique<Partials>();
    for (auto _ : state) {
        for (int g = 0; g < kGroups; g += 4) renderPartialsAVX4x(&p->ptr[4 * g], p->lanes);
        benchmark::DoNotOptimize(p->lanes.v[0]);
    }
    partialSamples(state);
}
BENCHMARK(BM_PartialsAVXFour);

void BM_PartialsAVX512Eight(benchmark::State& state) {
    if (!partialRendererHasAVX512()) return state.SkipWithError("no AVX-512");
    auto p = std::make_unique<Partials>();
    for (auto _ : state) {
        for (int g = 0; g < kGroups; g += 8) renderPartialsAVX512x8(&p->ptr[4 * g], p->lanes);
        benchmark::DoNotOptimize(p->lanes.v[0]);
    }
    partialSamples(state);
}
BENCHMARK(BM_PartialsAVX512Eight);

// Mono: sixteen groups per pass, one gain per partial.
void BM_PartialsMonoAVX512Sixteen(benchmark::State& state) {
    if (!partialRendererHasAVX512()) return state.SkipWithError("no AVX-512");
    auto p = std::make_unique<Partials>();
    for (auto _ : state) {
        // Sixteen groups are 64 partials per call, so the 64 groups take four calls.
        for (int g = 0; g < kGroups; g += 16) renderPartialsMonoAVX512x16(&p->ptr[4 * g], p->lanes);
        benchmark::DoNotOptimize(p->lanes.v[0]);
    }
    partialSamples(state);
}
BENCHMARK(BM_PartialsMonoAVX512Sixteen);

void BM_PartialsMonoScalar(benchmark::State& state) {
    auto p = std::make_unique<Partials>();
    for (auto _ : state) {
        for (int g = 0; g < kGroups; ++g) renderPartialsMonoScalar(&p->ptr[4 * g], p->lanes);
        benchmark::DoNotOptimize(p->lanes.v[0]);
    }
    partialSamples(state);
}
BENCHMARK(BM_PartialsMonoScalar);

void BM_PartialsScalar(benchmark::State& state) {
    auto p = std::make_unique<Partials>();
    for (auto _ : state) {
        for (int g = 0; g < kGroups; ++g) renderPartialsScalar(&p->ptr[4 * g], p->lanes);
        benchmark::DoNotOptimize(p->lanes.v[0]);
    }
    partialSamples(state);
}
BENCHMARK(BM_PartialsScalar);

// The reference: one std::sin per partial and sample.
void BM_PartialsStdSin(benchmark::State& state) {
    auto p = std::make_unique<Partials>();
    for (auto _ : state) {
        for (int i = 0; i < 4 * kGroups; ++i) {
            const CXPartial& r = p->rec[i];
            // Each frame occupies eight floats of lanes.v, and partial i adds into column i & 3 of
            // them. Only gainL is used here.
            float* out = p->lanes.v + (i & 3);
            // Phase is in cycles and becomes radians through 2π. Example: record 0 gives w ≈
            // 3.1416 · 0.0038 ≈ 0.012 radians per frame.
            float w = 3.14159265f * r.frequency, a = 6.2831853f * r.phase;
            for (int f = 0; f < kEngineBlock; ++f) out[8 * f] += r.gainL * std::sin(a + w * float(f));
        }
        benchmark::DoNotOptimize(p->lanes.v[0]);
    }
    partialSamples(state);
}
BENCHMARK(BM_PartialsStdSin);

// `parts` parts singing a sustained AA at 110 Hz with every harmonic below
// the pitch limit.
void singParts(CEngine& engine, int parts) {
    CEngine* e = &engine;
    e->loadNeutralMaster();
    CXFormantTarget t;
    const float f[10] = {730, 1090, 2440, 3400, 4500, 5500, 6500, 7500, 8000, 100};
    const float l[10] = {1, 0.6f, 0.35f, 0.25f, 0.01f, 0.01f, 0.01f, 0.01f, 1, 0};
    const float b[10] = {80, 90, 120, 150, 200, 250, 300, 350, 100, 100};
    // The same ten-entry formant table is used by the other engine benchmarks, so their results
    // describe the same voice.
    for (int k = 0; k < 10; ++k) t.frequency[k] = f[k], t.level[k] = l[k], t.bandwidth[k] = b[k];
    const float bands[48] = {};
    for (int p = 0; p < parts; ++p) {
        e->loadNeutralVoice(p);
        e->part[p].current[kVoicePartials] = 256;   // every harmonic
        e->part[p].current[kVoiceHumanize] = 0.5f;  // humanize and a little breath: the whole voice path runs
        e->part[p].breathAmount = 0.1f;
        e->part[p].current[kVoiceAgc] = 1;
        // Note 45 is the 110 Hz A of the header comment. The last argument works out to (45 − 69)
        // / 192 = −0.125.
        e->noteStart(p, 45, 100, (45 - 69) / 192.0f);
        e->setFormantTarget(p, t);
        e->setSpectralTarget(p, bands, 0);
        e->setSourceEnvelope(p, kSourceVoicing, 1.0f, 0.01f);
    }
}

// Engine blocks of singParts (lanes: width of the harmonic loop, 0 the
// engine's choice).
void engineBlocks(benchmark::State& state, int parts, bool sse, int lanes = 0) {
    auto e = std::make_unique<CEngine>(44100);
    e->useSSE = sse;
    // The harmonic width is overridden only for a positive lanes value; 0 keeps whatever the
    // engine picks.
    if (lanes > 0) e->harmonicWidth = lanes;
    singParts(*e, parts);
    std::vector<float> out(2 * kEngineBlock);
    // Fifty untimed blocks let the note settle into its sustained state before measurement starts.
    for (int i = 0; i < 50; ++i) e->renderBlock(out.data());
    for (auto _ : state) {
        e->renderBlock(out.data());
        benchmark::DoNotOptimize(out[0]);
    }
    // Seconds of audio per second of work.
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * kEngineBlock / 44100.0,
                                                      benchmark::Counter::kIsRate);
    // listCount is read after the timed loop, so it reports the partial count of the last rendered
    // block.
    state.counters["partials"] = double(e->listCount);
}

// Eight parts with the harmonic loop 4, 8 or 16 lanes wide.
void BM_EngineEightPartsHarmonicLanes(benchmark::State& state) {
    const int lanes = int(state.range(0));
    // A width of 4 always runs; widths 8 and 16 run only on CPUs that the engine's feature checks
    // accept.
    if ((lanes == 8 && !harmonicLevelsHasAVX2()) || (lanes == 16 && !harmonicLevelsHasAVX512()))
        return state.SkipWithError("not on this CPU");
    engineBlocks(state, 8, true, lanes);
}
BENCHMARK(BM_EngineEightPartsHarmonicLanes)->Arg(4)->Arg(8)->Arg(16);

// The harmonic loop alone: one part's 180 harmonics of the eight-part case
// (0: the scalar reference).
void BM_HarmonicLevels(benchmark::State& state) {
    const int lanes = int(state.range(0));
    if ((lanes == 8 && !harmonicLevelsHasAVX2()) || (lanes == 16 && !harmonicLevelsHasAVX512()))
        return state.SkipWithError("not on this CPU");
    auto e = std::make_unique<CEngine>(44100);
    singParts(*e, 1);
    std::vector<float> out(2 * kEngineBlock);
    for (int i = 0; i < 50; ++i) e->renderBlock(out.data());
    const CXVoiceSlot& v = e->slot[0];
    int number[kHarmonics], band[kHarmonics];
    float pitch[kHarmonics], frequency[kHarmonics], level[kHarmonics];
    int count = 0;
    // The loop gathers harmonics from n = 1 up while the harmonic's pitch (its offset plus the
    // slot pitch) stays at or below 0.99, stopping at kHarmonics − 1. count ends as the number
    // gathered.
    for (int n = 1; n < kHarmonics && v.harmonicOffset[n] + v.pitch <= 0.99f; ++n, ++count) {
        number[count] = n;
        band[count] = e->bandOfHarmonic[n];
        pitch[count] = v.harmonicOffset[n] + v.pitch;
    }
    // The frame comes from the spectral model, then its count and arrays are pointed at the local
    // buffers above. prepare runs only once all of them are set.
    CXHarmonicFrame h = e->spectral.harmonicFrame(e->part[0], e->slot[0]);
    h.count = count;
    h.number = number;
    h.band = band;
    h.pitch = pitch;
    h.frequencyOut = frequency;
    h.levelOut = level;
    h.prepare();
    for (auto _ : state) {
        // Any width other than 0, 4 or 8 falls to the AVX-512 path; only 16 is registered for it.
        switch (lanes) {
            case 0: harmonicLevelsScalar(h); break;
            case 4: harmonicLevelsSSE(h); break;
            case 8: harmonicLevelsAVX2(h); break;
            default: harmonicLevelsAVX512(h); break;
        }
        benchmark::DoNotOptimize(level[0]);
    }
    state.counters["harmonics_per_s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HarmonicLevels)->Arg(0)->Arg(4)->Arg(8)->Arg(16);

void BM_EngineEightParts(benchmark::State& state) { engineBlocks(state, 8, true); }
void BM_EngineOnePart(benchmark::State& state) { engineBlocks(state, 1, true); }
void BM_EngineEightPartsScalar(benchmark::State& state) { engineBlocks(state, 8, false); }
BENCHMARK(BM_EngineEightParts);
BENCHMARK(BM_EngineOnePart);
BENCHMARK(BM_EngineEightPartsScalar);

// sizeof is a compile-time constant, so one iteration is enough. The loop exists only to satisfy
// the framework.
void BM_EngineObjectSize(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sizeof(CEngine));
    state.counters["bytes"] = double(sizeof(CEngine));
}
BENCHMARK(BM_EngineObjectSize)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
