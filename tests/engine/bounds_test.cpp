// Every engine processor under absurd settings and inputs: each row sets one
// setting at a time to NaN, an infinity, 1e30 or a denormal, feeds silence,
// a loud sine, NaN, an infinity and 1e30, and must give finite output within
// a bound; with its sane settings back it must sound finite and bounded again
// (no memory left running away). The whole engine is driven the same way
// through its parameter blocks and mixer values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/biquad.h"
#include "engine/effects.h"
#include "engine/engine.h"
#include "engine/formant_filter.h"
#include "engine/modulators.h"
#include "engine/oscillator.h"
#include "engine/random_source.h"
#include "engine/xfilter.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kFrames = 256;
// Far above any sound and far below overflow: a processor that clears its
// runaway memories stays under it whatever it is fed.
constexpr float kBound = 1e9f;

const float kAbsurd[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 1e-40f, -1.0f, 0.0f};

struct Tables {
    CTLParameter curves;
    CTLLFOWaves waves;
    CTLShapes shapes;
};
const Tables& tables() {
    static const Tables* t = new Tables();
    return *t;
}

// A processor under test: settings in, a stereo block processed in place.
struct Subject {
    std::function<void(const std::vector<float>&)> set;
    std::function<void(float*)> run;  // kFrames interleaved stereo frames
    std::shared_ptr<void> keep;
};

struct Row {
    const char* name;
    std::vector<float> sane;
    std::function<Subject()> make;
};

template <class T>
std::shared_ptr<T> held() {
    return std::make_shared<T>();
}

// Mono processors run on the left channel and copy it to the right.
template <class F>
void mono(float* x, F step) {
    for (int i = 0; i < kFrames; ++i) x[2 * i] = x[2 * i + 1] = step(x[2 * i]);
}

Row biquad(const char* name, int type) {
    return {name, {6, 1000, 1, 44100}, [type] {
                auto f = held<CBiQuad[2]>();
                CBiQuad* q = f.get();
                return Subject{[q, type](const std::vector<float>& s) {
                                   q[0].setCoefficients(type, s[0], s[1], s[3], s[2]);
                                   q[1].copyCoefficients(q[0]);
                               },
                               [q](float* x) { CBiQuad::processStereo(q[0], q[1], x, kFrames); }, f};
            }};
}

Row toneFilter(const char* name, int mode, float cutoff) {
    return {name, {cutoff, 0, 1}, [mode] {
                auto f = std::make_shared<CXFilter>(&tables().curves);
                f->init(mode, 1.0f / kFrames);
                CXFilter* p = f.get();
                return Subject{[p](const std::vector<float>& s) { p->set(s[0], s[1], s[2]); },
                               [p](float* x) { mono(x, [p](float v) { return p->process(v); }); }, f};
            }};
}

Row resonator(const char* name, int mode) {
    return {name, {700, 80, 1}, [mode] {
                auto f = std::make_shared<CXFormantFilter>(&tables().curves);
                f->init(mode, 1.0f / kFrames);
                CXFormantFilter* p = f.get();
                return Subject{[p](const std::vector<float>& s) { p->set(s[0], s[1], s[2]); },
                               [p](float* x) { mono(x, [p](float v) { return p->process(v); }); }, f};
            }};
}

// The part effects with one effect switched on (entries as the engine
// delivers them), the sync clock of 120 BPM at 44.1 kHz.
Row partEffect(const char* name, int switchEntry, int type) {
    // Rate, delay, depth, feedback, level of the modulation effect; delay
    // type, times, feedback, level, cutoff; distortion type, cutoff, tone,
    // level, drive; then the sync switches 52 and 58.
    return {name,
            {0.5f, 0.3f, 0.5f, 0.5f, 1, 0.01f, 0.01f, 0.5f, 1, 5000, 2000, 0.5f, 1, 1, 0, 0},
            [switchEntry, type] {
                struct State {
                    CXPartEffects fx;
                    float c[512] = {};
                    CXEffectClock clock{1378, 16777216.0f * 256 / 1378};
                };
                auto st = std::make_shared<State>();
                st->fx.setTables(&tables().curves, &tables().waves, &tables().shapes);
                st->fx.clear();
                State* p = st.get();
                return Subject{[p, switchEntry, type](const std::vector<float>& s) {
                                   float* c = p->c;
                                   c[kVoiceDistortionOn] = c[kVoiceDelayOn] = c[kVoiceChorusOn] = 0;
                                   c[switchEntry] = 1;
                                   c[kVoiceChorusType] = c[kVoiceDelayType] = c[kVoiceDistortionType] = float(type);
                                   c[kVoiceChorusRate] = s[0], c[kVoiceChorusDelay] = s[1], c[kVoiceChorusDepth] = s[2],
                                   c[kVoiceChorusFeedback] = s[3], c[kVoiceChorusLevel] = s[4];
                                   c[kVoiceDelay1] = s[5], c[kVoiceDelay2] = s[6], c[kVoiceDelayFeedback] = s[7],
                                   c[kVoiceDelayLevel] = s[8], c[kVoiceDelayCutoff] = s[9];
                                   c[kVoiceDistortionCutoff] = s[10], c[kVoiceDistortionTone] = s[11],
                                   c[kVoiceDistortionLevel] = s[12], c[kVoiceDistortionDrive] = s[13];
                                   c[kVoiceDelaySync] = s[14], c[kVoiceChorusSync] = s[15];
                                   p->fx.update(c, p->clock);
                               },
                               [p](float* x) {
                                   p->fx.update(p->c, p->clock);
                                   for (int i = 0; i < kFrames; ++i) p->fx.process(x[2 * i], x[2 * i + 1]);
                               },
                               st};
            }};
}

Row reverb() {
    // Predelay (samples), time, size, structure, fusion, damping, rate.
    return {"Reverb", {500, 2, 10, 1.2f, 0.8f, 0.5f, 44100}, [] {
                auto r = std::make_shared<CXReverb>();
                r->clear();
                CXReverb* p = r.get();
                return Subject{[p](const std::vector<float>& s) {
                                   CXReverbSettings rs;
                                   rs.predelay = std::isfinite(s[0]) && std::fabs(s[0]) < 1e9f ? int(s[0]) : 0;
                                   rs.time = s[1], rs.size = s[2], rs.structure = s[3], rs.fusion = s[4];
                                   rs.damping = s[5];
                                   rs.on = 1;
                                   p->rebuild(rs, std::isfinite(s[6]) && std::fabs(s[6]) < 1e9f ? int(s[6]) : 0);
                               },
                               [p](float* x) {
                                   float out[2 * kFrames] = {};
                                   p->process(x, out, kFrames, 1);
                                   for (int i = 0; i < 2 * kFrames; ++i) x[i] = out[i];
                               },
                               r};
            }};
}

Row masterEffects() {
    // Reverb level, chorus preset (through the chorus bus), tick samples.
    return {"MasterEffects", {1, 17, 1378}, [] {
                struct State {
                    CXMasterEffects fx;
                    float level = 1;
                    CXEffectClock clock{1378, 16777216.0f * 256 / 1378};
                };
                auto st = std::make_shared<State>();
                st->fx.setTables(&tables().curves, &tables().waves);
                CXReverbSettings rs;
                rs.predelay = 400, rs.time = 3, rs.size = 12, rs.structure = 1.1f, rs.fusion = 0.9f, rs.on = 1;
                st->fx.rebuildReverb(rs, 44100);
                st->fx.clear();
                State* p = st.get();
                return Subject{[p](const std::vector<float>& s) {
                                   p->level = s[0];
                                   p->fx.setChorusPreset(std::isfinite(s[1]) && std::fabs(s[1]) < 1e9f ? int(s[1]) : 0);
                                   p->clock.tickSamples = s[2];
                                   p->clock.tickIncrement = 16777216.0f * 256 / s[2];
                               },
                               [p](float* x) {
                                   float master[2 * kFrames] = {};
                                   p->fx.update(p->clock);
                                   p->fx.process(x, x, master, kFrames, p->level, true);
                                   for (int i = 0; i < 2 * kFrames; ++i) x[i] = master[i];
                               },
                               st};
            }};
}

Row oscillator() {
    // Pitch, jitter, shimmer, rate.
    return {"Oscillator", {0.6f, 0.5f, 0.5f, 44100}, [] {
                auto o = std::make_shared<CXOscillator>();
                o->setTables(&oscillatorWaves(), &tables().curves);
                CXOscillator* p = o.get();
                return Subject{[p](const std::vector<float>& s) {
                                   p->setRate(s[3]);
                                   p->init(0, s[1], s[2]);
                                   p->setFrequency(s[0], 0.98f);
                               },
                               [p](float* x) { mono(x, [p](float) { return p->next(); }); }, o};
            }};
}

Row oscillatorBank() {
    // Pitch, detune, shift, voices.
    return {"OscillatorBank", {0.6f, 0.04f, 0, 8}, [] {
                auto o = std::make_shared<CXOscillatorBank>();
                o->setTables(&oscillatorWaves(), &tables().curves);
                CXOscillatorBank* p = o.get();
                return Subject{[p](const std::vector<float>& s) {
                                   p->init(std::isfinite(s[3]) && std::fabs(s[3]) < 1e9f ? int(s[3]) : 1, 0.5f, 0.5f);
                                   p->setFrequency(s[0], 0.96f, s[1], s[2]);
                               },
                               [p](float* x) { mono(x, [p](float) { return p->next(); }); }, o};
            }};
}

Row randomSource() {
    // Centre, bandwidth, scale, rate.
    return {"RandomSource", {3, 1, 1, 44100}, [] {
                auto r = std::make_shared<CXRandomSource>();
                CXRandomSource* p = r.get();
                return Subject{[p](const std::vector<float>& s) {
                                   p->setRate(s[3]);
                                   p->setup(0, s[0], s[1], s[2]);
                               },
                               [p](float* x) { mono(x, [p](float) { return float(p->next()); }); },
                               r};
            }};
}

Row lfo() {
    // Rate, wave.
    return {"LFO", {0.5f, 0}, [] {
                struct State {
                    CXLFO lfo;
                    float rate = 0.5f;
                    int wave = 0;
                };
                auto st = std::make_shared<State>();
                State* p = st.get();
                return Subject{[p](const std::vector<float>& s) {
                                   p->rate = s[0];
                                   p->wave = std::isfinite(s[1]) && std::fabs(s[1]) < 1e9f ? int(s[1]) : 0;
                               },
                               [p](float* x) {
                                   p->lfo.advance(tables().curves, tables().waves, p->wave, p->rate);
                                   mono(x, [p](float) { return p->lfo.value; });
                               },
                               st};
            }};
}

Row saturator() {
    return {"Saturator", {0}, [] {
                auto shape = std::make_shared<int>(0);
                int* p = shape.get();
                return Subject{[p](const std::vector<float>& s) {
                                   *p = std::isfinite(s[0]) && std::fabs(s[0]) < 1e9f ? int(s[0]) : 0;
                               },
                               [p](float* x) { mono(x, [p](float v) { return tables().shapes.value(*p, v); }); },
                               shape};
            }};
}

std::vector<Row> rows() {
    return {biquad("EqPeaking", CBiQuad::kPeaking),
            biquad("EqLowShelf", CBiQuad::kLowShelf),
            biquad("EqHighShelf", CBiQuad::kHighShelf),
            toneFilter("ToneLowPass", 0, 3000),
            toneFilter("ToneHighPass", 1, 200),
            toneFilter("ToneButterworth", 2, 0.7f),
            resonator("Resonator", 0),
            resonator("Notch", 1),
            partEffect("Phaser", kVoiceChorusOn, CXModulationEffect::kPhaser),
            partEffect("Flanger", kVoiceChorusOn, CXModulationEffect::kFlanger),
            partEffect("Chorus", kVoiceChorusOn, CXModulationEffect::kChorus),
            partEffect("Delay", kVoiceDelayOn, 0),
            partEffect("CrossDelay", kVoiceDelayOn, 2),
            partEffect("Distortion", kVoiceDistortionOn, 0),
            partEffect("HarmonicDistortion", kVoiceDistortionOn, 3),
            reverb(),
            masterEffects(),
            oscillator(),
            oscillatorBank(),
            randomSource(),
            lfo(),
            saturator()};
}

// Input blocks: a loud sine, silence, NaN, infinities and 1e30 (in a sine's
// place, so the processor sees them mid-signal).
void fill(float* x, float kind, int block) {
    for (int i = 0; i < kFrames; ++i) {
        float s = std::sin(0.05f * float(i + block * kFrames));
        float v = kind == 1 ? s : (kind == 0 ? 0.0f : (i % 3 == 0 ? kind : s));
        x[2 * i] = v;
        x[2 * i + 1] = -v;
    }
}
const float kInputs[] = {1, 0, kNaN, kInf, -kInf, 1e30f, 1e12f, 1};

class Bounds : public ::testing::TestWithParam<Row> {};

// Renders every input once; the first sample that is not finite or past
// the bound fails.
::testing::AssertionResult feeds(Subject& s, const std::string& what) {
    float x[2 * kFrames];
    int block = 0;
    for (float kind : kInputs) {
        fill(x, kind, block++);
        s.run(x);
        for (int i = 0; i < 2 * kFrames; ++i)
            if (!(std::fabs(x[i]) <= kBound))
                return ::testing::AssertionFailure() << what << ": input " << kind << " gave " << x[i];
    }
    return ::testing::AssertionSuccess();
}

// The peak of the last of 40 blocks of a sine.
float sinePeak(Subject& s) {
    float x[2 * kFrames];
    float peak = 0;
    for (int b = 0; b < 40; ++b) {
        fill(x, 1, b);
        s.run(x);
        if (b >= 30)
            for (float y : x) peak = std::fmax(peak, std::fabs(y));
    }
    return peak;
}

TEST_P(Bounds, AbsurdSettingsAndInputsGiveFiniteBoundedOutputAndRecover) {
    const Row& row = GetParam();
    for (size_t k = 0; k < row.sane.size(); ++k)
        for (float v : kAbsurd) {
            Subject s = row.make();
            std::vector<float> settings = row.sane;
            s.set(settings);
            const float usual = sinePeak(s);
            std::string what = "setting " + std::to_string(k) + " = " + std::to_string(v);
            ASSERT_TRUE(feeds(s, what + ", sane before"));
            settings[k] = v;
            s.set(settings);
            ASSERT_TRUE(feeds(s, what));
            s.set(row.sane);
            ASSERT_TRUE(feeds(s, what + ", sane again"));
            // Back on its sane settings and a sane input, it sounds as loud
            // as before within a wide margin (random sources vary): nothing
            // is left of the absurd state.
            const float peak = sinePeak(s);
            EXPECT_TRUE(std::isfinite(peak) && peak <= std::fmax(100 * usual, 1e-3f))
                << what << ": peak " << peak << " after recovery, " << usual << " before";
        }
}

INSTANTIATE_TEST_SUITE_P(EveryProcessor, Bounds, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// ---- the whole engine ----

CXFormantTarget vowel() {
    CXFormantTarget t;
    const float f[10] = {730, 1090, 2440, 3400, 4500, 5500, 6500, 7500, 8000, 100};
    const float l[10] = {1, 0.6f, 0.35f, 0.25f, 0.01f, 0.01f, 0.01f, 0.01f, 1, 0};
    for (int k = 0; k < 10; ++k) {
        t.frequency[k] = f[k];
        t.level[k] = l[k];
        t.bandwidth[k] = 80.0f + 20.0f * float(k);
    }
    return t;
}

// The output stage's saturator ends flat at 1 (within float rounding).
constexpr float kOutputLimit = 1.0001f;

// Part 0 sings on the Spectral model with every insert effect, part 1 a
// three-note chord on the Time model over three voice slots, both into the
// reverb and the master chorus.
struct WholeEngine {
    std::unique_ptr<CEngine> e;
    float out[2 * kEngineBlock];

    explicit WholeEngine(int rate) {
        // The oscillators draw their detune and gains from the runtime's
        // generator: the same draws for every engine compared.
        std::srand(1);
        e = std::make_unique<CEngine>(rate);
        e->loadNeutralMaster();
        for (int p = 0; p < kEngineParts; ++p) e->loadNeutralVoice(p);
        e->part[1].voiceCount = 3;
        e->allocate();
        CXPart& a = e->part[0];
        for (int k : {kVoiceDistortionOn, kVoiceDelayOn, kVoiceChorusOn}) a.current[k] = a.target[k] = 1;
        a.current[kVoiceDelay1] = a.current[kVoiceDelay2] = 0.05f;
        a.current[kVoiceDelayFeedback] = 0.5f, a.current[kVoiceDelayLevel] = 0.5f, a.current[kVoiceDelayCutoff] = 4000;
        a.current[kVoiceChorusFeedback] = 0.5f, a.current[kVoiceChorusLevel] = 0.5f,
        a.current[kVoiceChorusDelay] = 0.2f, a.current[kVoiceChorusDepth] = 0.5f;
        a.current[kVoiceDistortionCutoff] = 3000, a.current[kVoiceDistortionLevel] = 0.5f,
        a.current[kVoiceDistortionDrive] = 0.5f;
        a.current[kVoicePartials] = a.target[kVoicePartials] = 64;
        for (int p : {0, 1}) {
            e->part[p].reverbSendTarget = e->part[p].reverbSend = 0.3f;
            e->part[p].chorusSend = 0.3f;
        }
        e->part[1].current[kVoiceVoiceModel] = e->part[1].target[kVoiceVoiceModel] = 1;
        e->reverb = CXReverbSettings{4000, 0.8f, 14, 1.2f, 0.9f, 0.3f, 1, 0};
        e->masterReverbTarget = e->masterReverb = 0.5f;
        e->requestReverbRebuild();
        e->masterEffects.setChorusPreset(3);
        sing(0, 0, 45);
        sing(1, 1, 57);
        sing(2, 1, 61);
        sing(3, 1, 64);
    }
    void sing(int slot, int part, int key) {
        ASSERT_EQ(e->slot[slot].part, part);
        ASSERT_TRUE(e->noteStart(slot, key, 100, float(key - 69) / 192));
        // A part's phoneme targets go to the slot that took its note.
        e->setFormantTarget(part, vowel());
        const float levels[48] = {};
        e->setSpectralTarget(part, levels, 0);
        e->setSourceEnvelope(part, kSourceVoicing, 1.0f, 0.01f);
    }
    // Renders blocks; fails on a sample that is not finite or past the
    // output stage's range. Returns the peak of the last `tail` blocks.
    float render(int blocks, const std::string& what, int tail = 10) {
        float peak = 0;
        for (int b = 0; b < blocks; ++b) {
            e->renderBlock(out);
            for (float x : out) {
                if (!(std::fabs(x) <= kOutputLimit)) {
                    ADD_FAILURE() << what << ": sample " << x << " in block " << b;
                    return peak;
                }
                if (b >= blocks - tail) peak = std::fmax(peak, std::fabs(x));
            }
        }
        return peak;
    }
};

TEST(WholeEngineBounds, TimeModelChordOnSeveralSlotsStaysFiniteAndKeepsItsIncrement) {
    for (int rate : {8000, 44100, 384000}) {
        WholeEngine w(rate);
        const std::string what = "at " + std::to_string(rate) + " Hz";
        // The Time model's level falls with the rate (some 3e-5 at 384 kHz).
        EXPECT_GT(w.render(600, what), 1e-6f) << what;
        const CXOscillator& osc = w.e->synth[1].osc;
        EXPECT_GE(osc.increment, 0) << what;
        EXPECT_LE(osc.increment, CXOscillator::kPhaseMask) << what;
    }
}

// Sets every value of the engine to v (or only the part levels, as a chunk
// once delivered 1e6), renders, puts every value back and sings again;
// returns the peak of the last blocks. With absurd false the values are
// left alone: the same song, for comparison.
float absurdAndBack(float v, bool levelOnly, bool absurd) {
    WholeEngine w(44100);
    CEngine& e = *w.e;
    const std::string what = "every value " + std::to_string(v) + (levelOnly ? " (levels)" : "");
    w.render(60, what + ", before");
    struct Saved {
        float target[kPartParams], current[kPartParams], bandLevel[96];
        float level, pan, send, chorus;
    };
    std::vector<Saved> saved(kEngineParts);
    for (int p = 0; p < kEngineParts; ++p) {
        CXPart& pt = e.part[p];
        Saved& s = saved[size_t(p)];
        std::copy(std::begin(pt.target), std::end(pt.target), s.target);
        std::copy(std::begin(pt.current), std::end(pt.current), s.current);
        std::copy(std::begin(pt.bandLevel), std::end(pt.bandLevel), s.bandLevel);
        s.level = pt.levelTarget, s.pan = pt.panTarget, s.send = pt.reverbSendTarget, s.chorus = pt.chorusSend;
    }
    const CXReverbSettings reverb = e.reverb;
    const float gain = e.globalGainTarget, pan = e.masterPanTarget, send = e.masterReverbTarget;

    for (int p = 0; p < kEngineParts && absurd; ++p) {
        CXPart& pt = e.part[p];
        pt.levelTarget = v;
        if (levelOnly) continue;
        for (int k = 0; k < kPartParams; ++k)
            if (k != 78) pt.target[k] = pt.current[k] = v;
        for (float& b : pt.bandLevel) b = v;
        pt.panTarget = pt.reverbSendTarget = pt.chorusSend = v;
        pt.pressure = pt.pitchCurve = pt.formantScale = pt.breathAmount = v;
        for (float& l : pt.lane) l = v;
        pt.eqUpdate[0] = pt.eqUpdate[1] = pt.eqUpdate[2] = 1;
    }
    if (absurd && !levelOnly) {
        e.globalGainTarget = e.masterPanTarget = e.masterReverbTarget = v;
        e.reverb.time = e.reverb.size = e.reverb.structure = e.reverb.fusion = e.reverb.damping = v;
        e.requestReverbRebuild();
        e.setTempo(v);
        CXFormantTarget t;
        for (int k = 0; k < 10; ++k) t.frequency[k] = t.level[k] = t.bandwidth[k] = t.time[k] = v;
        // Every slot, not only each part's latest note.
        for (int s : {0, 1, 2, 3}) e.slot[s].setFormantTarget(t, v, e.blockMilliseconds());
    }
    w.render(60, what);

    for (int p = 0; p < kEngineParts; ++p) {
        CXPart& pt = e.part[p];
        const Saved& s = saved[size_t(p)];
        std::copy(std::begin(s.target), std::end(s.target), pt.target);
        std::copy(std::begin(s.current), std::end(s.current), pt.current);
        std::copy(std::begin(s.bandLevel), std::end(s.bandLevel), pt.bandLevel);
        pt.levelTarget = s.level, pt.panTarget = s.pan, pt.reverbSendTarget = s.send, pt.chorusSend = s.chorus;
        pt.pressure = pt.pitchCurve = pt.breathAmount = 0;
        pt.formantScale = 1;
        const float lanes[kLanes] = {1, 0, 1, 0, 0};
        std::copy(std::begin(lanes), std::end(lanes), pt.lane);
        pt.eqUpdate[0] = pt.eqUpdate[1] = pt.eqUpdate[2] = 1;
    }
    e.reverb = reverb;
    e.requestReverbRebuild();
    e.globalGainTarget = gain, e.masterPanTarget = pan, e.masterReverbTarget = send;
    e.setTempo(120);
    w.sing(0, 0, 45);
    w.sing(1, 1, 57);
    w.sing(2, 1, 61);
    w.sing(3, 1, 64);
    // Long enough for the reverb (0.8 s) to forget a tail at 1e6 times the
    // sound and for the smoothed values to glide back (every value at 1e6,
    // under the runaway bound, glides back from there: some 5 s).
    return w.render(1200, what + ", back");
}

TEST(WholeEngineBounds, EveryValueAbsurdAndBackRecovers) {
    const float reference = absurdAndBack(0, false, false);
    ASSERT_GT(reference, 1e-4f);
    const struct {
        float v;
        bool levelOnly;
    } cases[] = {{kNaN, false}, {kInf, false}, {-kInf, false}, {1e30f, false}, {-1e30f, false},
                 {1e6f, false}, {1e4f, false}, {kNaN, true},  {kInf, true},  {1e30f, true},  {1e6f, true}};
    for (auto [v, levelOnly] : cases) {
        const float after = absurdAndBack(v, levelOnly, true);
        const std::string what = "every value " + std::to_string(v) + (levelOnly ? " (levels)" : "");
        EXPECT_GT(after, reference / 3) << what;
        EXPECT_LT(after, reference * 3) << what;
    }
}

}  // namespace
