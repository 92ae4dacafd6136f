// Cost of the effects and the Time model per engine block, during a loud
// signal and after it has decayed to silence: a block of silence must not
// cost more than a loud one (no denormal slow-down in the feedback paths).
// Argument 0: loud input; 1: silence after a loud passage.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/effects.h"
#include "engine/engine.h"

namespace {

struct Tables {
    CTLParameter curves;
    CTLLFOWaves waves;
    CTLShapes shapes;
};

void fillNoise(float* x, int n, uint32_t& s, float gain) {
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        x[i] = (float(s >> 8) / 16777216.0f - 0.5f) * gain;
    }
}

// Distortion, delay with feedback and the chorus of one part.
void BM_PartEffects(benchmark::State& state) {
    const bool silent = state.range(0) == 1;
    auto t = std::make_unique<Tables>();
    auto fx = std::make_unique<CXPartEffects>();
    fx->setTables(&t->curves, &t->waves, &t->shapes);
    fx->clear();
    float c[512] = {};
    c[kVoiceDistortionOn] = c[kVoiceDelayOn] = c[kVoiceChorusOn] = 1;
    c[kVoiceChorusType] = 2, c[kVoiceChorusRate] = 0.5f, c[kVoiceChorusDelay] = 0.3f, c[kVoiceChorusDepth] = 0.5f,
    c[kVoiceChorusFeedback] = 0.9f, c[kVoiceChorusLevel] = 0.7f;
    c[kVoiceDelayType] = 2, c[kVoiceDelay1] = 0.1f, c[kVoiceDelay2] = 0.13f, c[kVoiceDelayFeedback] = 0.9f,
    c[kVoiceDelayLevel] = 0.6f, c[kVoiceDelayCutoff] = 3000;
    c[kVoiceDistortionType] = 3, c[kVoiceDistortionCutoff] = 3000, c[kVoiceDistortionTone] = 0.5f,
    c[kVoiceDistortionLevel] = 1, c[kVoiceDistortionDrive] = 1;
    CXEffectClock clock{1378, 16777216.0f * 256 / 1378};
    float block[512];
    uint32_t s = 1;
    auto run = [&](bool loud) {
        if (loud) fillNoise(block, 512, s, 0.5f);
        else for (float& x : block) x = 0;
        fx->update(c, clock);
        for (int i = 0; i < 256; ++i) fx->process(block[2 * i], block[2 * i + 1]);
    };
    for (int b = 0; b < 200; ++b) run(true);
    if (silent)
        for (int b = 0; b < 3000; ++b) run(false);  // about 17 s: every feedback path has decayed
    for (auto _ : state) {
        run(!silent);
        benchmark::DoNotOptimize(block[0]);
    }
}
BENCHMARK(BM_PartEffects)->Arg(0)->Arg(1);

// The reverb ("Hall 1"-like settings, 3.2 s decay). Second argument: 0 the
// span-wise process, 1 the same without AVX2, 2 the frame-by-frame reference.
void BM_Reverb(benchmark::State& state) {
    const bool silent = state.range(0) == 1;
    const int variant = int(state.range(1));
    auto rv = std::make_unique<CXReverb>();
    rv->allowAVX2 = variant == 0;
    rv->clear();
    CXReverbSettings st;
    st.predelay = 2000, st.time = 3.2f, st.size = 45, st.structure = 0.66f, st.fusion = 0.65f, st.damping = 0.57f;
    rv->rebuild(st, 44100);
    float bus[512], out[512];
    uint32_t s = 7;
    auto run = [&](bool loud) {
        if (loud) fillNoise(bus, 512, s, 0.5f);
        else for (float& x : bus) x = 0;
        if (variant == 2)
            rv->processReference(bus, out, 256, 0.5f);
        else
            rv->process(bus, out, 256, 0.5f);
    };
    for (int b = 0; b < 200; ++b) run(true);
    if (silent)
        for (int b = 0; b < 10000; ++b) run(false);  // about 58 s: far below -200 dB
    for (auto _ : state) {
        run(!silent);
        benchmark::DoNotOptimize(out[0]);
    }
}
BENCHMARK(BM_Reverb)->ArgsProduct({{0, 1}, {0, 1, 2}});

// A Time-model part with a 16-oscillator choir and all effects, through
// whole engine blocks; silent: after its note faded out (the slot still
// renders until its silence counter runs out).
void BM_TimeModelBank16(benchmark::State& state) {
    const bool silent = state.range(0) == 1;
    auto e = std::make_unique<CEngine>(44100);
    e->loadNeutralMaster();
    e->loadNeutralVoice(0);
    float* c = e->part[0].current;
    c[kVoiceVoiceModel] = 1, c[kVoiceChoir] = 16, c[kVoiceEnsemble] = 0.5f, c[kVoiceHumanize] = 0.5f,
    c[kVoiceTimeCutoff] = 1;
    c[kVoiceDistortionOn] = c[kVoiceDelayOn] = c[kVoiceChorusOn] = 1, c[kVoiceChorusType] = 2, c[kVoiceDelay1] = 0.1f,
    c[kVoiceDelay2] = 0.13f, c[kVoiceDelayFeedback] = 0.8f, c[kVoiceDelayLevel] = 0.5f, c[kVoiceDistortionDrive] = 0.5f;
    e->part[0].reverbSendTarget = 0.5f;
    e->reverb.on = 1;
    e->masterReverbTarget = 0.5f;
    CXFormantTarget t;
    const float f[10] = {730, 1090, 2440, 3400, 4500, 5500, 6500, 7500, 8000, 100};
    const float l[10] = {1, 0.6f, 0.35f, 0.25f, 0.01f, 0.01f, 0.01f, 0.01f, 1, 0};
    const float b[10] = {80, 90, 120, 150, 200, 250, 300, 350, 100, 100};
    for (int k = 0; k < 10; ++k) t.frequency[k] = f[k], t.level[k] = l[k], t.bandwidth[k] = b[k];
    e->noteStart(0, 45, 100, (45 - 69) / 192.0f);
    e->setFormantTarget(0, t);
    const float bands[48] = {};
    e->setSpectralTarget(0, bands, 0);
    e->setSourceEnvelope(0, kSourceVoicing, 1.0f, 0.01f);
    std::vector<float> out(2 * kEngineBlock);
    for (int i = 0; i < 100; ++i) e->renderBlock(out.data());
    if (silent) {
        e->fadeOut(0);
        for (int i = 0; i < 230; ++i) e->renderBlock(out.data());
    }
    for (auto _ : state) {
        e->renderBlock(out.data());
        benchmark::DoNotOptimize(out[0]);
    }
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * kEngineBlock / 44100.0,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TimeModelBank16)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
