#include "engine/effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gen/tl_lfo_waves.h"
#include "engine/gen/tl_parameter.h"
#include "engine/gen/tl_shapes.h"
#include "engine/voice_entries.h"
#include "support/numeric.h"

namespace {

constexpr float kPerSample = 1.0f / 256;  // coefficient ramps span one engine block
constexpr float kDenormalGuard = 1e-13f;
constexpr double kPi = 3.14159265358979323846;
// The tone filters are tuned at this rate: their cutoffs are part of the sound.
constexpr double kToneRate = 44100.0;

// Line written (row) from the line outputs (columns): nearly orthogonal, so
// the lines' energy is kept and only the line gains and damping decay it.
const float kMatrix[6][6] = {
    {0, 0.666f, 0, -0.333f, 0, 0.666f},  {0.666f, 0, -0.333f, 0, 0.666f, 0}, {0, 0.666f, 0, 0.666f, 0, -0.333f},
    {0, -0.333f, 0, 0.666f, 0, 0.666f},  {0.666f, 0, 0.666f, 0, -0.333f, 0}, {-0.333f, 0, 0.666f, 0, 0.666f, 0},
};

const CXChorusPreset kChorusTable[CXMasterEffects::kChorusPresets] = {
    {"Light", {40, 50, 40, 64, 60}},       {"Detuned", {30, 40, 70, 64, 80}},
    {"Deep 1", {45, 70, 90, 64, 90}},      {"Deep 2", {35, 85, 100, 70, 100}},
    {"Box 1", {50, 30, 50, 80, 70}},       {"Box 2", {55, 25, 60, 90, 70}},
    {"Leslie", {75, 35, 70, 64, 90}},      {"Slow", {20, 60, 80, 64, 80}},
    {"Fast&Light", {70, 40, 30, 64, 60}},  {"Feedback 1", {40, 50, 60, 100, 70}},
    {"Feedback 2", {35, 60, 70, 20, 70}},  {"Dry 1", {40, 50, 50, 64, 30}},
    {"Dry 2", {30, 60, 60, 64, 20}},       {"Dry&Deep", {35, 80, 100, 64, 35}},
    {"Warm", {30, 70, 60, 72, 85}},        {"Strange 1", {85, 45, 110, 100, 80}},
    {"Strange 2", {90, 90, 120, 30, 80}},  {"Destruct 1", {100, 30, 127, 115, 90}},
    {"Destruct 2", {110, 100, 127, 10, 100}}, {"Echo 1", {25, 120, 20, 100, 80}},
    {"Echo 2", {20, 127, 30, 110, 90}},    {"Room 1", {30, 100, 40, 85, 60}},
    {"Room 2", {25, 110, 50, 90, 70}},     {"Cute", {65, 20, 45, 64, 75}},
};

// Settings past every legal value are held here (legal feedback reaches
// +-0.99, levels 1, drive 31): beyond them the effects only blow up.
constexpr float kMaxFeedback = 0.995f;
constexpr float kMaxLevel = 2;
constexpr float kMaxDrive = 64;

// A sample that is not a number (or past any sound) enters as silence.
inline float sane(float x) { return numeric::sample(x); }

// Blocks the master chorus keeps running after its bus fell silent (its
// longest delay with feedback has died away by then).
constexpr int kChorusTailBlocks = 400;

}  // namespace

const CXChorusPreset& chorusPreset(int n) { return kChorusTable[std::clamp(n, 0, 23)]; }

// ---- modulation effect ----

void CXModulationEffect::update(const CTLParameter& curves, const CTLLFOWaves& waves, const CXEffectClock& clock,
                                int t, bool sync, float rate, float delay, float depth, float fb, float lvl) {
    type = t;
    // Four LFOs a little apart in rate so the chorus voices never lock.
    const float offsets[4] = {0, 0.01f, -0.01f, 0.02f};
    for (int k = 0; k < 4; ++k) {
        float inc = sync ? rate * clock.tickIncrement : curves.lfoIncrement(std::clamp(rate + offsets[k], 0.0f, 1.0f));
        increment[k] = numeric::wrapped(std::max(inc, 0.0f)) & 0xFFFFFFu;
        phase[k] = (phase[k] + increment[k]) & 0xFFFFFFu;
        lfo[k] = waves.value(0, phase[k]);
        float target = (lfo[k] * delay * depth + delay) * 2047;
        delayTime[k].to(numeric::clampOr(target, 0.0f, 2047.0f * 2, 0.0f), kPerSample);
    }
    feedback.to(numeric::clampOr(fb, -kMaxFeedback, kMaxFeedback, 0.0f), kPerSample);
    level = numeric::clampOr(lvl, 0.0f, kMaxLevel, 0.0f);
}

float CXModulationEffect::read(int n, float t) const {
    // Linear interpolation between the two samples around t; a delay below
    // one sample would read the line before it is written.
    t = numeric::clampOr(t, 1.0f, float(kLine - 2), 1.0f);
    int u = int(t + 0.5f);
    float d = t - float(u);
    int j = (write - u) & (kLine - 1);
    return (0.5f + d) * line[n][j] + (0.5f - d) * line[n][(j + 1) & (kLine - 1)];
}

void CXModulationEffect::process(float& left, float& right) {
    // The callers take inputs that are no number as silence.
    for (CXRamped& d : delayTime) d.next();
    float fb = feedback.next();
    if (type == kPhaser) {
        float a = std::clamp(delayTime[0].value * (1.0f / kLine), 0.0f, 0.5f);
        float x = left + right + fb * lastOutput;
        for (float& w1 : allpass) {
            float w = x + a * w1;
            x = w1 - a * w;
            w1 = w + kDenormalGuard;
        }
        lastOutput = x;
        left += level * x;
        right += level * x;
    } else if (type == kFlanger) {
        float rl = read(0, delayTime[0].value), rr = read(1, delayTime[0].value);
        line[0][write] = left - fb * rl + kDenormalGuard;
        line[1][write] = right + fb * rr + kDenormalGuard;
        left += level * rl;
        right += level * rr;
    } else {
        float r[4];
        for (int n = 0; n < 4; ++n) r[n] = read(n, delayTime[n].value);
        line[0][write] = left - fb * r[0] + kDenormalGuard;
        line[1][write] = left + fb * r[1] + kDenormalGuard;
        line[2][write] = right + fb * r[2] + kDenormalGuard;
        line[3][write] = right + fb * r[3] + kDenormalGuard;
        left += level * (r[0] + r[1]);
        right += level * (r[2] + r[3]);
    }
    write = (write + 1) & (kLine - 1);
    // Memories that ran away start again from silence.
    if (numeric::runaway(left) || numeric::runaway(right)) [[unlikely]] {
        clear();
        left = right = 0;
    }
}

void CXModulationEffect::clear() {
    std::memset(line, 0, sizeof line);
    std::memset(allpass, 0, sizeof allpass);
    lastOutput = 0;
    write = 0;
    for (CXRamped& d : delayTime) {
        d.step = 0;
        if (!std::isfinite(d.value)) d.value = 0;
    }
    feedback.step = 0;
    if (!std::isfinite(feedback.value)) feedback.value = 0;
}

// ---- part effects ----

void CXPartEffects::lowPass(float hz, float& gain, float& b) {
    // No cutoff (NaN) is no filter, as one above the audio band.
    if (!(hz <= 22000)) {
        gain = 1;
        b = 0;
        return;
    }
    double d = 2 - std::cos(2 * kPi * hz / kToneRate);
    double bb = std::sqrt(d * d - 1) - d;
    gain = float(1 + bb);
    b = float(bb);
}

void CXPartEffects::update(const float* c, const CXEffectClock& clock) {
    distortionOn = c[kVoiceDistortionOn] >= 0.5f;
    delayOn = c[kVoiceDelayOn] >= 0.5f;
    modulationOn = c[kVoiceChorusOn] >= 0.5f;
    const bool sync = c[kVoiceChorusSync] >= 0.5f;

    if (modulationOn && curves && waves)
        modulation.update(*curves, *waves, clock,
                          numeric::rounded(c[kVoiceChorusType], -1, 3, CXModulationEffect::kChorus), sync,
                          c[kVoiceChorusRate], c[kVoiceChorusDelay], c[kVoiceChorusDepth], c[kVoiceChorusFeedback],
                          c[kVoiceChorusLevel]);

    if (delayOn) {
        delayType = numeric::rounded(c[kVoiceDelayType], -1, 3, 0);
        for (int k = 0; k < 2; ++k) {
            float d = c[k == 0 ? kVoiceDelay1 : kVoiceDelay2];
            length[k] = c[kVoiceDelaySync] >= 0.5f ? numeric::toInt<int>(d * clock.tickSamples, 0) & (kDelayLine - 1)
                                                   : numeric::toInt<int>(d * kDelayLine + 1, 1, kDelayLine - 1, 1);
        }
        // Recomputed only when the cutoff moved: a cosine and a root per change.
        if (c[kVoiceDelayCutoff] != delayCutoff) {
            delayCutoff = c[kVoiceDelayCutoff];
            lowPass(delayCutoff, delayGain, delayB);
        }
        delayFeedback = numeric::clampOr(c[kVoiceDelayFeedback], -kMaxFeedback, kMaxFeedback, 0.0f);
        delayLevel = numeric::clampOr(c[kVoiceDelayLevel], 0.0f, kMaxLevel, 0.0f);
    }

    if (distortionOn) {
        distortionType = numeric::rounded(c[kVoiceDistortionType], 0, 3, 0);
        if (c[kVoiceDistortionCutoff] != distortionCutoff) {
            distortionCutoff = c[kVoiceDistortionCutoff];
            lowPass(distortionCutoff, lpCoef[0], lpCoef[1]);
            float q = 1 - numeric::clampOr(distortionCutoff, 0.0f, 22050.0f, 22050.0f) / 22050;
            hpCoef[0] = 2 - q;
            hpCoef[1] = q;
        }
        const float lvl = numeric::clampOr(c[kVoiceDistortionLevel], 0.0f, kMaxLevel, 0.0f);
        const float drv = numeric::clampOr(c[kVoiceDistortionDrive], 0.0f, kMaxDrive, 0.0f);
        lpGain.to(lpCoef[0] * lvl, kPerSample);
        lpFeedback.to(lpCoef[1], kPerSample);
        hpGain.to(hpCoef[0] * lvl, kPerSample);
        hpFeedback.to(hpCoef[1], kPerSample);
        drive.to(drv, kPerSample);
        compensation.to(drv < 1 ? 1 / (drv + 0.01f) : 1.0f, kPerSample);
        tone = numeric::clampOr(c[kVoiceDistortionTone], 0.0f, 1.0f, 0.0f);
    }
}

void CXPartEffects::distortion(float& left, float& right) {
    float x = (left + right) * drive.next();
    float lg = lpGain.next(), lf = lpFeedback.next(), hg = hpGain.next(), hf = hpFeedback.next();
    float comp = compensation.next();
    // Hard types read the shape at 8x the input (scale 16384 of 2048), the
    // harmonic series at 1x with the output compensation.
    static const int kShape[4] = {1, 2, 3, 4};
    float y;
    if (distortionType < 2)
        y = shapes->value(kShape[distortionType], x * 8);
    else
        y = shapes->value(kShape[distortionType], x) * comp;
    // The guards keep both feedback memories out of the denormal range when
    // the input falls silent.
    lp = y * lg - lp * lf + kDenormalGuard;
    float hin = y * hg;
    hp = hin - hpInput + hp * hf + kDenormalGuard;
    hpInput = hin;
    float out = lp * (1 - tone) + 2 * tone * hp + kDenormalGuard;
    dc = 0.9995f * dc + 0.0005f * out;
    out -= dc;
    if (numeric::runaway(out)) {
        lp = hp = hpInput = dc = 0;
        out = 0;
    }
    left = right = out;
}

void CXPartEffects::delay(float& left, float& right) {
    const int i = delayWrite;
    float y1 = delayGain * delayLine[0][i] - delayB * delayOut[0] + kDenormalGuard;
    float y2 = delayGain * delayLine[1][i] - delayB * delayOut[1] + kDenormalGuard;
    delayOut[0] = y1;
    delayOut[1] = y2;
    const float fb = delayFeedback, lvl = delayLevel;
    float in1, in2;
    switch (delayType) {
    case 1:
        in1 = left + right + fb * y1;
        in2 = left + right + fb * y2;
        left += lvl * (y1 + y2);
        right += lvl * (y1 + y2);
        break;
    case 2:
        in1 = left + right + fb * y2;
        in2 = y1;
        left += lvl * y1;
        right += lvl * y2;
        break;
    default:
        in1 = left + fb * y1;
        in2 = right + fb * y2;
        left += lvl * y1;
        right += lvl * y2;
        break;
    }
    delayLine[0][(i + length[0]) & (kDelayLine - 1)] = in1;
    delayLine[1][(i + length[1]) & (kDelayLine - 1)] = in2;
    delayWrite = (i + 1) & (kDelayLine - 1);
    if (numeric::runaway(in1) || numeric::runaway(in2) || numeric::runaway(left) || numeric::runaway(right)) {
        std::memset(delayLine, 0, sizeof delayLine);
        delayOut[0] = delayOut[1] = 0;
        left = right = 0;
    }
}

void CXPartEffects::clear() {
    lp = hp = hpInput = dc = 0;
    for (CXRamped* r : {&lpGain, &lpFeedback, &hpGain, &hpFeedback, &drive, &compensation}) r->step = 0;
    std::memset(delayLine, 0, sizeof delayLine);
    delayOut[0] = delayOut[1] = 0;
    delayWrite = 0;
    modulation.clear();
}

// ---- reverb ----

int CXReverb::primeAtLeast(double n) {
    // Sieve once; the table holds every prime below the line length.
    static const auto sieve = [] {
        struct Table {
            bool composite[kLine] = {};
        } t;
        t.composite[0] = t.composite[1] = true;
        for (int i = 2; i * i < kLine; ++i)
            if (!t.composite[i])
                for (int j = i * i; j < kLine; j += i) t.composite[j] = true;
        return t;
    }();
    int k = !(n > 0) ? 0 : (!(n < kLine) ? kLine : int(std::ceil(n)));
    for (; k < kLine; ++k)
        if (!sieve.composite[k]) return k;
    return 0;
}

void CXReverb::rebuild(const CXReverbSettings& s, int rate) {
    if (rate <= 0) rate = 44100;
    rate = std::clamp(rate, kMinRate, kMaxRate);
    predelayLength = std::max(s.predelay, 0) & (kLine - 1);
    const double m = double(rate) * s.size / 340.0;  // samples sound travels across the room
    lineLength[0] = primeAtLeast(m);
    lineLength[1] = primeAtLeast(0.894 * m);
    for (int n = 2; n < kLines; ++n) lineLength[n] = primeAtLeast(lineLength[n - 2] * double(s.structure));
    const double chain[2][2] = {{2048, 0.79}, {1911, 0.8}};
    for (int side = 0; side < 2; ++side) {
        allpassLength[side][0] = primeAtLeast(s.fusion * chain[side][0]);
        for (int k = 1; k < kAllpasses; ++k)
            allpassLength[side][k] = primeAtLeast(allpassLength[side][k - 1] * chain[side][1]);
        for (int k = 0; k < kAllpasses; ++k) allpassLength[side][k] &= kAllpassLine - 1;
    }
    if (s.time > 0) {
        // A full ring (length 0) counts as its whole length.
        double l0 = lineLength[0] > 0 ? lineLength[0] : kLine;
        float g = float(std::pow(0.001, l0 / (double(rate) * s.time)));
        for (int n = 0; n < kLines; ++n) lineGain[n] = (n % 2 == 0) ? -g : g;
    }
    inputGain = 1;
    float a = 0.7f;
    for (float& c : allpassCoef) {
        c = a;
        a *= 0.96f;
    }
    dampG = 1 - numeric::clampOr(s.damping, 0.0f, 1.0f, 0.0f) / 2;
}

void CXReverb::processReference(const float* bus, float* out, int frames, float level) {
    level = numeric::clampOr(level, 0.0f, kMaxLevel, 0.0f);
    const float g = dampG, h = 1 - dampG;
    for (int f = 0; f < frames; ++f) {
        const int i = index;
        float pre = predelay[i];
        predelay[(i + predelayLength) & (kLine - 1)] = (sane(bus[2 * f] + bus[2 * f + 1]) + kDenormalGuard) * inputGain;
        float o[kLines];
        float sum = 0;
        for (int n = 0; n < kLines; ++n) {
            float x = line[n][i];
            for (float& prev : damp[n]) {
                float y = g * x + h * prev;
                prev = x;
                x = y;
            }
            o[n] = x * lineGain[n];
            sum += o[n];
        }
        for (int n = 0; n < kLines; ++n) {
            float w = pre * lineGain[n] + kDenormalGuard;
            for (int m = 0; m < kLines; ++m) w += kMatrix[n][m] * o[m];
            line[n][(i + lineLength[n]) & (kLine - 1)] = w;
        }
        const float s = pre + inputGain * sum;
        if (numeric::runaway(s)) {
            // Lines that ran away start again from silence.
            clear();
            return;
        }
        const int k = allpassIndex;
        for (int side = 0; side < 2; ++side) {
            float x = s;
            for (int a = 0; a < kAllpasses; ++a) {
                float* ap = allpass[side][a];
                float r = ap[k];
                float w = allpassCoef[a] * r + x;
                ap[(k + allpassLength[side][a]) & (kAllpassLine - 1)] = w;
                x = allpassCoef[a] * w - r;
            }
            out[2 * f + side] += level * x;
        }
        index = (i + 1) & (kLine - 1);
        allpassIndex = (k + 1) & (kAllpassLine - 1);
    }
}

int CXReverb::span() const {
    // A delay of d samples reads, d frames on, what a frame wrote: within
    // d frames every read comes before the write it would see.
    auto distance = [](int length, int ring) { return length > 0 ? length : ring; };
    int d = std::min(kSpan, distance(predelayLength, kLine));
    for (int n = 0; n < kLines; ++n) d = std::min(d, distance(lineLength[n], kLine));
    for (const auto& side : allpassLength)
        for (int len : side) d = std::min(d, distance(len, kAllpassLine));
    return d;
}

namespace {

// Frames start..start+n of a ring (size a power of two) into dst, and back.
inline void readRing(const float* ring, int size, int start, float* dst, int n) {
    start &= size - 1;
    const int first = std::min(n, size - start);
    std::memcpy(dst, ring + start, sizeof(float) * size_t(first));
    std::memcpy(dst + first, ring, sizeof(float) * size_t(n - first));
}

inline void writeRing(float* ring, int size, int start, const float* src, int n) {
    start &= size - 1;
    const int first = std::min(n, size - start);
    std::memcpy(ring + start, src, sizeof(float) * size_t(first));
    std::memcpy(ring, src + first, sizeof(float) * size_t(n - first));
}

// One span of the reverb, stage by stage across its frames, with the float
// operations of each frame in the order of processReference. Returns the
// frames done: fewer than n when a frame ran away (the caller clears).
[[gnu::always_inline]] inline int reverbSpan(CXReverb& rv, const float* bus, float* out, int n, float level) {
    constexpr int S = CXReverb::kSpan, L = CXReverb::kLines, kLine = CXReverb::kLine;
    const float g = rv.dampG, h = 1 - rv.dampG, gain = rv.inputGain;
    const int i = rv.index;
    alignas(32) float pre[S], in[S], o[L][S], s[S];
    alignas(32) float a[S + 1], b[S + 1];

    for (int t = 0; t < n; ++t) in[t] = (sane(bus[2 * t] + bus[2 * t + 1]) + kDenormalGuard) * gain;
    readRing(rv.predelay, kLine, i, pre, n);
    writeRing(rv.predelay, kLine, i + rv.predelayLength, in, n);

    // Damping: four stages y = g x + h x[-1] per line; a[0] and b[0] hold
    // the stage's previous input.
    for (int m = 0; m < L; ++m) {
        float* x = a;
        float* y = b;
        readRing(rv.line[m], kLine, i, x + 1, n);
        for (float& prev : rv.damp[m]) {
            x[0] = prev;
            for (int t = 0; t < n; ++t) y[t + 1] = g * x[t + 1] + h * x[t];
            prev = x[n];
            std::swap(x, y);
        }
        const float lg = rv.lineGain[m];
        for (int t = 0; t < n; ++t) o[m][t] = x[t + 1] * lg;
    }
    for (int t = 0; t < n; ++t) {
        float sum = 0;
        for (int m = 0; m < L; ++m) sum += o[m][t];
        s[t] = pre[t] + gain * sum;
    }
    for (int r = 0; r < L; ++r) {
        const float lg = rv.lineGain[r];
        float* w = a;
        for (int t = 0; t < n; ++t) {
            float v = pre[t] * lg + kDenormalGuard;
            for (int m = 0; m < L; ++m) v += kMatrix[r][m] * o[m][t];
            w[t] = v;
        }
        writeRing(rv.line[r], kLine, i + rv.lineLength[r], w, n);
    }
    int done = n;
    for (int t = 0; t < n; ++t)
        if (numeric::runaway(s[t])) {
            done = t;
            break;
        }

    const int k = rv.allpassIndex;
    constexpr int kAp = CXReverb::kAllpassLine;
    for (int side = 0; side < 2; ++side) {
        float* x = b;
        for (int t = 0; t < done; ++t) x[t] = s[t];
        for (int j = 0; j < CXReverb::kAllpasses; ++j) {
            float* ap = rv.allpass[side][j];
            const float c = rv.allpassCoef[j];
            float* r = a;
            float w[S];
            readRing(ap, kAp, k, r, done);
            for (int t = 0; t < done; ++t) {
                w[t] = c * r[t] + x[t];
                x[t] = c * w[t] - r[t];
            }
            writeRing(ap, kAp, k + rv.allpassLength[side][j], w, done);
        }
        for (int t = 0; t < done; ++t) out[2 * t + side] += level * x[t];
    }
    rv.index = (i + done) & (kLine - 1);
    rv.allpassIndex = (k + done) & (kAp - 1);
    return done;
}

int reverbSpanPlain(CXReverb& rv, const float* bus, float* out, int n, float level) {
    return reverbSpan(rv, bus, out, n, level);
}

// Eight frames a vector where the processor has them (no FMA: the roundings
// stay those of the reference).
[[gnu::target("avx2")]] int reverbSpanAVX2(CXReverb& rv, const float* bus, float* out, int n, float level) {
    return reverbSpan(rv, bus, out, n, level);
}

}  // namespace

bool CXReverb::processSpan(const float* bus, float* out, int frames, float level) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const int done = avx2 && allowAVX2 ? reverbSpanAVX2(*this, bus, out, frames, level) : reverbSpanPlain(*this, bus, out, frames, level);
    if (done == frames) return true;
    // Lines that ran away start again from silence.
    clear();
    return false;
}

void CXReverb::process(const float* bus, float* out, int frames, float level) {
    const int d = span();
    // Very short delays leave too few frames to share a pass.
    if (d < 8) return processReference(bus, out, frames, level);
    level = numeric::clampOr(level, 0.0f, kMaxLevel, 0.0f);
    for (int f = 0; f < frames; f += d)
        if (!processSpan(bus + 2 * f, out + 2 * f, std::min(d, frames - f), level)) return;
}

void CXReverb::clear() {
    std::memset(predelay, 0, sizeof predelay);
    std::memset(line, 0, sizeof line);
    std::memset(allpass, 0, sizeof allpass);
    std::memset(damp, 0, sizeof damp);
    index = allpassIndex = 0;
}

// ---- master effects ----

void CXMasterEffects::setChorusPreset(int n) {
    if (n >= 0 && n < kChorusPresets) chorusPreset = n;
}

void CXMasterEffects::update(const CXEffectClock& clock) {
    if (!curves || !waves || chorusActive <= 0) return;
    const int* v = kChorusTable[chorusPreset].values;
    const float n[5] = {v[0] / 127.0f, v[1] / 127.0f, v[2] / 127.0f, v[3] / 127.0f, v[4] / 127.0f};
    // The same conversions as the part chorus entries (Rate, Delay, Depth,
    // Feedback, Level), at the tone rate like the part's Delay entry.
    chorus.update(*curves, *waves, clock, CXModulationEffect::kChorus, false, n[0] * 0.8f,
                  n[1] * n[1] + 0.00002f, n[2] * n[2] * n[2], (v[3] - 64) * 0.99f / 64, n[4]);
}

void CXMasterEffects::process(const float* reverbBus, const float* chorusBus, float* master, int frames,
                              float reverbLevel, bool reverbOn) {
    if (reverbOn) reverb.process(reverbBus, master, frames, reverbLevel);
    // The chorus runs while its bus carries sound and for its tail after.
    bool heard = false;
    for (int i = 0; i < 2 * frames && !heard; ++i) heard = std::fabs(chorusBus[i]) > 1e-9f;
    if (heard) {
        if (chorusActive <= 0) {
            chorusActive = kChorusTailBlocks;
            update(CXEffectClock());  // LFOs and ramps before the first frame
        }
        chorusActive = kChorusTailBlocks;
    }
    if (chorusActive <= 0) return;
    --chorusActive;
    for (int f = 0; f < frames; ++f) {
        // Wet only: the dry signal already reached the master bus.
        float l = sane(chorusBus[2 * f]), r = sane(chorusBus[2 * f + 1]);
        float wl = l, wr = r;
        chorus.process(wl, wr);
        master[2 * f] += wl - l;
        master[2 * f + 1] += wr - r;
    }
}

void CXMasterEffects::clear() {
    reverb.clear();
    chorus.clear();
    chorusActive = 0;
}
