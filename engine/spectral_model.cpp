#include "engine/spectral_model.h"

#include <algorithm>
#include <cmath>

#include "engine/harmonic_levels.h"
#include "support/numeric.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
// The formant coefficients are tuned at this rate and kept at every rate.
constexpr float kFormantRate = 44100.0f;
const float kNeutral[4] = {500, 1500, 2500, 3500};
// A resonance is at least as wide as the sung pitch. Narrower, it can fall
// between two harmonics and sound only on its skirts: a soprano's u at F4
// (F1 459 Hz, 50 Hz wide, harmonics at 349 and 698 Hz) sang 35 dB under her
// a, and close vowels read open in Praat. At one f0 every vowel of the choir
// sings within 24 dB of the loudest, and Burg read 76 of the factory sets'
// 90 monophthongs within 15 % of their F1 and F2 (75 at 65-80 % of f0). A
// peak keeps its level; only its sides widen.
constexpr float kMinWidthPerPitch = 1.0f;

float clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

}  // namespace

float CXSpectralModel::response(float centre, float scale, float c1) {
    float u = scale * (c1 - centre);
    return 1 / (1 + u * u);
}

void CXSpectralModel::resonator(double f, double w, float& centre, float& scale) {
    // Our two-pole resonator (radius R = 1 - pi w / 44100, its pole angle phi
    // pulled slightly from theta so that the peak sits at f, gain normalising
    // the peak to 1) has, expanded, a power response that is a constant over a
    // cosine polynomial. Factored, the same response is 1 / (1 + u^2) with
    // u = 2 R (cos w - cos theta) / ((1 - R^2) sin phi). The expanded form
    // loses the peak in float: near a narrow low formant the polynomial
    // (~1e-8) is the difference of terms of order 4, and a first formant at
    // 300 Hz came out up to 9 dB off at its nearest harmonic (some blocks
    // even negative), which made close vowels sound open. The factored form
    // has no such cancellation.
    const double theta = 2 * M_PI * f / kFormantRate;
    const double d = std::max(M_PI * w / kFormantRate, 1e-7);  // 1 - R
    const double r = 1 - d, oneMinusR2 = d * (2 - d), st = std::sin(theta);
    const double sinPhi = std::sqrt(oneMinusR2 * oneMinusR2 + 4 * r * r * st * st) / (1 + r * r);
    centre = float(std::cos(theta));
    scale = float(2 * r / (oneMinusR2 * sinPhi));
}

void CXSpectralModel::setTables(const CTLParameter* c, const CTLLFOWaves* w, const int* bands) {
    curves = c;
    waves = w;
    bandOfHarmonic = bands;
}

void CXSpectralModel::setRate(int sampleRate, float blockMilliseconds) {
    rate = sampleRate;
    blockMs = blockMilliseconds;
}

void CXSpectralModel::voiceStep(CXPart& pt, CXVoiceSlot& v, bool spectral, float jitter) const {
    const float* c = pt.current;
    const float fs = float(rate);

    v.advanceFormantRamps();
    v.advanceAmplitudeRamp(spectral);
    // Smoothed values that went non-finite jump to their targets.
    v.velocityGain += (v.velocityGainTarget - v.velocityGain) * 0.33f;
    if (!std::isfinite(v.velocityGain)) v.velocityGain = numeric::finiteOr(v.velocityGainTarget, 1);
    if (!std::isfinite(v.noiseLevel)) v.noiseLevel = 0;
    v.modulation.modWheel = c[kVoiceModWheel];
    v.modulation.pressure = pt.pressure;
    v.modulation.velocityGain = v.velocityGain;

    // Pitch: note + bend + live glide + transposition + the note's curve.
    v.bentPitch = v.notePitch + c[kVoicePitchbend] * c[kVoiceBend];
    float p0 = v.bentPitch + v.glideOffset + c[kVoicePitchOffset] + pt.pitchCurve * (1.0f / 192);
    // The glide's first block sounds the previous pitch; it ends on the note.
    if (v.glideOffset > 0) v.glideOffset = std::max(v.glideOffset - v.glideIncrement, 0.0f);
    else if (v.glideOffset < 0) v.glideOffset = std::min(v.glideOffset + v.glideIncrement, 0.0f);

    // Humanize: slow fractal drift of rate, depth and amplitude.
    float humanize = c[kVoiceHumanize];
    float vibRate = clamp01(c[kVoiceVibratoRate]);
    float vibDepth = c[kVoiceVibratoDepth];
    float drift = 0;
    if (spectral) {
        float n = pt.drift.next();
        float b = (n * humanize + 1) * 0.5f * kTwoPi * blockMs * 0.001f;
        const float speed[3] = {12.7f, 7.1f, 4.7f};
        for (int i = 0; i < 3; ++i) {
            v.humanPhase[i] += speed[i] * b;
            v.humanPhase[i] -= kTwoPi * std::floor(v.humanPhase[i] / kTwoPi);
            if (!std::isfinite(v.humanPhase[i])) v.humanPhase[i] = 0;
        }
        drift = 3 * (0.0003f * std::sin(v.humanPhase[0]) + 0.0005f * std::sin(v.humanPhase[1]) +
                     0.0007f * std::sin(v.humanPhase[2]));
        p0 += jitter * humanize * 0.0625f * 0.02f;
        vibRate *= 1 + 0.1f * n * humanize;
        vibDepth *= 1 + 0.3f * n * humanize;
    }
    float ampDrift = 1 + humanize * 100 * drift;

    // Vibrato: the part's depth plus the note's vibrato lane (semitones),
    // optionally scaled by the LFO Amnt source.
    float d = vibDepth + pt.lane[kLaneVibrato] * (1.0f / 192);
    int lfoSource = numeric::toInt<int>(c[kVoiceLfoAmount], 0);
    if (lfoSource > 0) d *= modulationSource(lfoSource, v.modulation);
    float vib = v.vibrato.value;
    p0 += vib * d;
    float bright = c[kVoiceBright];
    if (!v.brightnessIgnoresVibrato) bright += vib * std::min(10 * d, 0.2f);
    float ampFactor = (1 + vib * std::min(50 * d, 0.3f)) * (1 + v.tremolo * v.tremoloDepth) *
                      (1 + v.trill.value * v.trillAmount);
    // A pitch that is no number (or past any pitch: 0 is some 16 octaves
    // under the Nyquist frequency) would stay in the harmonics' phases.
    v.pitch = p0 = numeric::clampOr(p0, -1.0f, 2.0f, 0.0f);

    // Brightness with its modulation source.
    float m = c[kVoiceBrightness];
    float u = modulationSource(numeric::toInt<int>(c[kVoiceBrightnessSource], 0), v.modulation);
    float b = m > 0 ? bright - m * bright * u : bright - m * u * (1 - bright);
    v.brightness += (b - v.brightness) * 0.5f;
    if (!std::isfinite(v.brightness)) v.brightness = numeric::finiteOr(b);

    // Levels.
    const CTLParameter& t = *curves;
    float volLane = pt.lane[kLaneVolume];
    float gh = t.gain(0.9f + 0.1f * volLane), gn = t.gain(0.9f + 0.05f * volLane);
    float amp = v.amplitude.current * ampFactor;
    // The key scaling is a level of the whole note: voice, breath and noise.
    v.baseLevel = ampDrift * c[kVoiceVolume] * gn * v.velocityGain * v.keyScale;
    v.harmonicLevel = v.baseLevel * gh * amp;
    float noise = ampDrift * c[kVoiceVolume] * gn * amp * v.keyScale;
    v.noiseIncrement = (noise - v.noiseLevel) * (1.0f / kEngineBlock);
    v.vibratoRate = vibRate;
    v.vibratoDepth = vibDepth;
    v.pan = clamp01(c[kVoicePan]);

    // Formant coefficients.
    float scale = pt.formantScale;
    float open = clamp01(pt.lane[kLaneOpen] * 0.5f + c[kVoiceOpen]);
    float f0 = t.partialFrequency(p0) * fs * 0.5f;
    for (int k = 0; k < kFormants; ++k) {
        float f = v.formantFrequency[k].current * (k < 8 ? c[kVoiceFormantRel + k] : 1.0f);
        float w = v.formantBandwidth[k].current;
        float level = v.formantLevel[k].current;
        if (k < 4) f = scale * open * kNeutral[k] + (1 - open) * f;
        if (k == 9) {
            f = c[kVoiceGlottalF] * scale;
            w = c[kVoiceGlottalB];
            level = c[kVoiceGlottal];
        }
        if (k == 0) f = std::max(f, f0);
        if (k == 1 || k == 8) f = std::max(f, 2 * f0);
        if (k < 8) w = std::max(w, kMinWidthPerPitch * f0);
        v.formantHz[k] = f;
        v.formantWidth[k] = w;
        v.formantGain[k] = level;
        resonator(f, w, v.responseCentre[k], v.responseScale[k]);
    }
}

CXHarmonicFrame CXSpectralModel::harmonicFrame(const CXPart& pt, const CXVoiceSlot& v) const {
    CXHarmonicFrame h;
    h.frequency = &curves->partialTable();
    h.gain = &curves->gainTable();
    h.power = &pt.harmonicPower;
    h.sourceLevel = pt.spectrum.level;
    h.bandLevel = pt.current + 128;
    h.glottal = pt.bandLevel + 48;
    h.centre = v.responseCentre;
    h.scale = v.responseScale;
    h.formantGain = v.formantGain;
    h.rate = float(rate);
    h.tension = pt.lane[kLaneTension];
    // The loudness tilt counts from a note's default Volume lane (1): there
    // a step lifting everything from 400 Hz by 8 dB put a close vowel's
    // strongest low harmonic above its F1, and "ee" was heard as "ih". A
    // louder lane still brightens, a softer one darkens.
    h.loudness = (pt.lane[kLaneVolume] - 1.0f) * 0.2f;
    h.brightness = v.brightness + v.brightnessOffset;
    return h;
}

int CXSpectralModel::compute(CXPart& pt, CXVoiceSlot& v, float globalGain, float jitter, int lanes, int room,
                             int* kept, bool mono) const {
    voiceStep(pt, v, true, jitter);
    const float* c = pt.current;
    const CResynator& src = pt.spectrum;
    const float p0 = v.pitch;
    const float ensemble = c[kVoiceEnsemble];
    const float a0 = globalGain * v.harmonicLevel;
    const float ramp = v.amplitude.current;

    int limit = numeric::toInt<int>(c[kVoicePartials], 0);
    bool perBand = limit <= 0;
    if (perBand) limit = 255;
    if (limit > kHarmonics) limit = kHarmonics;

    v.energy = 0;
    int lastBand = -1;
    int bands[kHarmonics];
    float pitches[kHarmonics], frequencies[kHarmonics], levels[kHarmonics];
    int count = 0;
    for (int n = 1; n < kHarmonics; ++n) {
        CXPartial& rec = v.partials[n];
        int band = bandOfHarmonic[n];
        bool sing = n < limit && src.ratio[n] > 0 && count < room;
        if (sing && perBand) {
            sing = band != lastBand;
            lastBand = band;
        }
        float pitch = v.harmonicOffset[n] + p0;
        if (!sing || pitch > 0.99f) {
            // Silent from here: when it sings again it fades in from 0.
            rec.gainL = rec.gainR = rec.endL = rec.endR = rec.incL = rec.incR = 0;
            continue;
        }
        pitches[count] = pitch;
        bands[count] = band;
        kept[count++] = n;
    }

    // Frequencies and levels of the sung harmonics.
    CXHarmonicFrame h = harmonicFrame(pt, v);
    h.count = count;
    h.number = kept;
    h.band = bands;
    h.pitch = pitches;
    h.frequencyOut = frequencies;
    h.levelOut = levels;
    if (lanes <= 0) {
        harmonicLevelsScalar(h);
    } else {
        h.prepare();
        if (lanes >= 16)
            harmonicLevelsAVX512(h);
        else if (lanes >= 8)
            harmonicLevelsAVX2(h);
        else
            harmonicLevelsSSE(h);
    }
    if (count > 0 && kept[0] == 1) {
        v.fundamentalFrequency = frequencies[0];
        v.fundamentalPhase = v.partials[1].phase;
    }

    for (int i = 0; i < count; ++i) {
        const int n = kept[i];
        CXPartial& rec = v.partials[n];
        rec.frequency = frequencies[i];
        float a = levels[i];
        v.energy += a * a;
        a *= ramp;

        // Ensemble: a slow random detune of the upper harmonics' amplitudes.
        float ens = 0;
        int step = numeric::toInt<int>(float(n) * ensemble * 131072.0f * 6.0f * (p0 - 0.25f), 0);
        if (step != 0) {
            v.ensemblePhase[n] = (v.ensemblePhase[n] + uint32_t(step)) & 0x7FFFFFFFu;
            ens = (1 - 1.0f / float(n)) * waves->random(v.ensemblePhase[n]);
        }
        float amp = a0 * a * (1 + 4 * ens * (p0 - 0.25f));
        // Targets until the normalisation below; with `mono` both sides
        // alike, the engine pans their sum.
        rec.endL = mono ? amp : (1 - v.pan) * amp;
        rec.endR = mono ? amp : v.pan * amp;
    }

    // Gains ramp to their targets over the block (normalised by AGC).
    float norm = 1;
    if (c[kVoiceAgc] >= 0.5f && v.energy > 0) norm = 0.015f / std::sqrt(v.energy);
    for (int i = 0; i < count; ++i) {
        CXPartial& rec = v.partials[kept[i]];
        float tl = rec.endL, tr = rec.endR;
        if (tl >= 0 && tl < 10 && tr >= 0 && tr < 10) {
            rec.endL = tl * norm;
            rec.endR = tr * norm;
            rec.incL = (rec.endL - rec.gainL) * (1.0f / kEngineBlock);
            rec.incR = (rec.endR - rec.gainR) * (1.0f / kEngineBlock);
        } else {
            // A bad target freezes the harmonic's gain for the block.
            rec.endL = rec.gainL;
            rec.endR = rec.gainR;
            rec.incL = rec.incR = 0;
        }
    }
    return count;
}
