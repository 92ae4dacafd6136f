#include "engine/synth_engine.h"

#include <algorithm>
#include <cmath>

#include "support/numeric.h"

namespace {
constexpr float kBlockStep = 1.0f / kEngineBlock;
constexpr float kModelRate = 44100.0f;  // rate the model's constants are tuned at
const float kNeutral[4] = {500, 1500, 2500, 3500};
constexpr float kHighest = 1e6f;  // Hz: past any rate; the resonators hold it under the Nyquist frequency
// The master gain enters the output once, as it does the Spectral model's:
// the formants and the breath inside the filter chain take this fixed gain
// (the master gain at the default project's master level) in its place.
// Applied there too, a master level 6 dB up raised a Time-model part 12 dB
// (its breath 18 dB) and the start-up voice sang 15 dB over a Spectral one.
constexpr float kChainGain = 20.0f;
// The voiced level: 9 dB over the bare 0.025 at middle C, falling 6 dB per
// octave of pitch. The sawtooth's harmonic at a given formant grows with
// the pitch (harmonic n at F Hz has amplitude f0 / F), and the Spectral
// model's harmonics do not: uncompensated, a vowel sang 10 dB under the
// Spectral model's at 110 Hz, 6 dB under at 262 Hz and 3 dB over at 494 Hz,
// beside the consonants, breath and bursts both models take from the same
// noise mixer. A song's low notes fell 18 dB under its high ones.
constexpr float kVoicedLevel = 2.8f;
constexpr float kLevelPitchHz = 261.6f;
}  // namespace

CXSynthEngine::CXSynthEngine() {
    for (int k = 0; k < kFormants; ++k) formant[k].init(k == 8 ? 1 : 0, kBlockStep);
    glottal.init(0, kBlockStep);
    highPass.init(1, kBlockStep);
    cutoff.init(2, kBlockStep);
}

void CXSynthEngine::setTables(const CTLParameter* parameterCurves, const CTLWaves* waves) {
    curves = parameterCurves;
    osc.setTables(waves, curves);
    bank.setTables(waves, curves);
    for (CXFormantFilter& f : formant) f.setTables(curves);
    glottal.setTables(curves);
    highPass.setTables(curves);
    cutoff.setTables(curves);
}

void CXSynthEngine::setRate(int r) {
    rate = r;
    rateScale = kModelRate / float(r);
    pitchShift = float(std::log2(double(kModelRate) / r) / 16);
    osc.setRate(r);
    bank.setRate(r);
}

void CXSynthEngine::clear() {
    osc.clear();
    bank.clear();
    for (CXFormantFilter& f : formant) f.clear();
    glottal.clear();
    highPass.clear();
    cutoff.clear();
    sourceLevel = sourceIncrement = 0;
}

void CXSynthEngine::setup(const CXPart& pt, const CXVoiceSlot& v, int sampleRate) {
    const int r = sampleRate;
    if (r > 0 && r != rate) setRate(r);
    const float* c = pt.current;
    const CTLParameter& t = *curves;

    // 1. Source: no random pitch jitter and no vibrato coupling here; the
    // jitter and shimmer of the oscillators replace them.
    const float humanize = numeric::clampOr(c[kVoiceHumanize], 0.0f, 1.0f, 0.0f);
    // A pitch that is no number sings at the bottom of the scale (0 is some
    // 16 octaves under the Nyquist frequency, 2 as far over it).
    const float p0 = numeric::clampOr(v.pitch, -1.0f, 2.0f, 0.0f);
    choir = numeric::rounded(c[kVoiceChoir], 1, CXOscillatorBank::kOscillators, 1);
    if (choir < 2) {
        osc.init(0, humanize, humanize);
        osc.setFrequency(p0 + pitchShift, 0.98f);
    } else {
        bank.init(choir, humanize, humanize);
        bank.setFrequency(p0, 0.96f, c[kVoiceEnsemble] * 0.04f, pitchShift);
    }

    // 2. Shared values.
    const float f0 = t.partialFrequency(p0) * float(rate) * 0.5f;
    const float open = std::max(pt.lane[kLaneOpen] * 0.5f + c[kVoiceOpen], 0.0f);
    const float tension = pt.lane[kLaneTension];
    const float scale = pt.formantScale;
    const float kr = std::exp(4 * (0.3f - c[kVoiceReson]));
    // Brightness with its modulation source (no vibrato coupling).
    const float m = c[kVoiceBrightness],
                u = modulationSource(numeric::toInt<int>(c[kVoiceBrightnessSource], 0), v.modulation);
    float bright = m > 0 ? c[kVoiceBright] - m * c[kVoiceBright] * u : c[kVoiceBright] - m * u * (1 - c[kVoiceBright]);
    bright = numeric::clampOr(bright, 0.0f, 1.0f, 0.0f);
    const float kb = std::exp(8 * (1 - bright)) / 7.3890561f;

    // 3.-5. Tone filters (the one-poles read their cutoff at 44.1 kHz).
    glottal.set(f0 * kb * rateScale, 0, 100 / (f0 + 20) / (1.12f - bright));
    highPass.set((c[kVoiceTimeHipass] * 500 + 20) * rateScale, 0, 1);
    // Cutoff 0, the value every program holds, leaves the voice open
    // (20 Hz * 2^10) and 1 closes it to 113 Hz, as Hipass 0 is open. Read
    // the other way round, every voice sang through a low-pass at 113 Hz:
    // a hum in which no vowel could be told and the consonants stood out.
    cutoff.set(1 - c[kVoiceTimeCutoff] * 0.75f, 0, 1);

    // 6. Formants.
    const float a = std::min(open, 1.0f);
    const float* glottalCurve = pt.bandLevel + 48;
    for (int k = 0; k < kFormants; ++k) {
        float f = v.formantFrequency[k].current * (k < 8 ? c[kVoiceFormantRel + k] : 1.0f);
        float w = v.formantBandwidth[k].current;
        if (k < 4) f = f * (1 - a) + scale * a * kNeutral[k];
        float gain = 1, peak = 1;
        if (k == 9) {
            f = numeric::clampOr(f0 * (c[kVoiceTimeGlottalF] * 5 + 0.5f), 40.0f, kHighest, 40.0f);
            w = ((c[kVoiceTimeGlottalQ] + tension) * 4 + 0.2f) * f;
        } else {
            // A resonator at or near 0 Hz integrates its input: no formant
            // sits below the fundamental (the first two, and the notch, below
            // their own floors).
            f = numeric::clampOr(f, k == 1 || k == 8 ? 2 * f0 : f0, kHighest, f0);
            w *= kr;
            if (k < 8) {
                // A resonance at least as wide as the sung pitch, its peak
                // kept: narrower, it falls between two harmonics and the
                // vowel sounds only on its skirts.
                const float wide = std::max(w, f0);
                peak = wide / std::max(w, 1.0f);
                w = wide;
                float x = (t.pitchOfFrequency(f) - 0.5f) * 96;
                int b = numeric::toInt<int>(std::floor(x), 0, 47, 0);
                float frac = numeric::clampOr(x - float(b), 0.0f, 1.0f, 0.0f);
                float g = b < 47 ? glottalCurve[b] + frac * (glottalCurve[b + 1] - glottalCurve[b]) : glottalCurve[47];
                gain = kChainGain * std::sqrt(std::max(g, 0.0f)) * v.formantLevel[k].current * peak;
            }
        }
        w = numeric::clampOr(w, 1.0f, kHighest, 1.0f);
        formantHz[k] = f;
        // The resonator gain table is read at the rescaled frequency, and a
        // resonance's peak grows as the rate falls (the rescaled bandwidth
        // is the wider share of the rate): undo both so the level matches
        // 44.1 kHz. Uncorrected, the ten resonators sang 11 dB louder at
        // 22.05 kHz, into the output limiter.
        const float fs = f * rateScale;
        formant[k].set(fs, w * rateScale, gain * (fs + 20) / (f + 20) / rateScale);
    }

    const float pitchLevel = kVoicedLevel * kLevelPitchHz / std::max(f0, 40.0f);
    sourceIncrement = (v.harmonicLevel * pitchLevel - sourceLevel) * kBlockStep;
}

void CXSynthEngine::render(CXPart& pt, const CXVoiceSlot& v, float globalGain) {
    const float* c = pt.current;
    const float gg = globalGain;
    const float noiseMod = c[kVoiceNoiseMod];
    const float breath = pt.breathAmount * kChainGain * 32;
    const float pan = numeric::clampOr(c[kVoicePan], 0.0f, 1.0f, 0.5f);
    const bool useBank = choir >= 2;
    // The choir is the weighted mean of its voices: summed, 16 voices in
    // tune (Ensemble 0) sang 26 dB over one, into the limiter.
    float gains = 0;
    for (int k = 0; useBank && k < bank.active; ++k) gains += bank.gain[k];
    const float bankScale = gains > 0 ? 1 / gains : 1.0f;
    float noiseLevel = v.noiseLevel;  // the noise mixer ramps the slot's own copy afterwards
    const int first = std::clamp(v.noiseRead, 0, kNoiseBlock - kEngineBlock);
    bool ranAway = false;
    const float outGain = gg * 0.025f;
    for (int i = 0; i < kEngineBlock; ++i) {
        const float src = useBank ? bank.next() * bankScale : osc.next();
        const float mod = (1 - noiseMod) + noiseMod * (src > 0 ? src * src : 0.0f);
        float x = formant[9].process(formant[8].process(src));
        x += mod * v.noiseB[first + i] * noiseLevel * breath;
        noiseLevel += v.noiseIncrement;
        float y = 0;
        for (int k = 0; k < 8; ++k) y += formant[k].process(x);
        y = cutoff.process(glottal.process(highPass.process(y)));
        if (numeric::runaway(y)) {
            // Filter memories that ran away start again from silence.
            ranAway = true;
            for (CXFormantFilter& f : formant) f.clear();
            glottal.clear();
            highPass.clear();
            cutoff.clear();
            y = 0;
        }
        sourceLevel += sourceIncrement;
        const float out = y * sourceLevel * outGain;
        pt.buffer[2 * i] = (1 - pan) * out;
        pt.buffer[2 * i + 1] = pan * out;
    }
    if (ranAway || !std::isfinite(sourceLevel)) sourceLevel = sourceIncrement = 0;
}
