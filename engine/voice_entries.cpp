#include "engine/voice_entries.h"

#include <cmath>

namespace {

constexpr float kTiny = 0.0000001f;

using C = VoiceCurve;
using D = VoiceDelivery;

struct Row {
    int first, last;  // entries first..last share the row
    C curve;
    D delivery;
    bool smoothed;
    float a = 0, b = 0, c = 0;
    bool muteAtZero = false;
};

// One row per entry (or run of entries) whose rule is not the undefined
// one (raw, current, not smoothed). The phoneme set entry has that rule
// too: its commands act in the parameter interface, which writes current.
constexpr Row kRows[] = {
    {kVoiceBright, kVoiceBright, C::kInverted, D::kTargetImmediate, true},
    {kVoiceEnsemble, kVoiceHumanize, C::kUnitFine, D::kTargetImmediate, true},
    {kVoiceGender, kVoiceGender, C::kUnit, D::kBoth, true},
    {kVoiceBreath, kVoiceBreath, C::kSquare, D::kBoth, true},
    {kVoiceVibratoRate, kVoiceVibratoRate, C::kUnit, D::kTarget, true},
    {kVoiceVibratoDepth, kVoiceVibratoDepth, C::kSpecial, D::kTarget, true},
    {kVoiceMetallic, kVoiceMetallic, C::kUnit, D::kTarget, true},
    {kVoiceBalance, kVoiceBalance, C::kUnit, D::kBoth, true},
    {kVoiceNoiseMod, kVoiceNoiseMod, C::kUnit, D::kTarget, true},
    {kVoiceOpen, kVoiceOpen, C::kUnit, D::kBoth, true},
    {kVoiceVolume, kVoiceVolume, C::kDecibel, D::kTargetImmediate, true, -60, 80, 1, true},
    {kVoicePan, kVoicePan, C::kUnit, D::kTargetImmediate, true},
    {kVoiceVelocity, kVoiceVelocity, C::kUnit, D::kBoth, true},
    // Written to both and not smoothed, so that the glide never draws it
    // away from the user's value.
    {kVoiceDepth, kVoiceDepth, C::kUnit, D::kBoth, false},
    {kVoiceBrightness, kVoiceBrightness, C::kBipolar, D::kTargetImmediate, true, 1},
    // Entries without a descriptor that the control step has always glided.
    {17, 22, C::kRaw, D::kCurrent, true},
    {kVoiceModWheel, kVoiceModWheel, C::kUnit, D::kTargetImmediate, true},
    {kVoicePitchbend, kVoicePitchbend, C::kSpecial, D::kTargetImmediate, true},
    {kVoiceLevelSource, kVoiceBrightnessSource, C::kSelector, D::kCurrent, false, 8},
    {kVoiceGlide, kVoiceGlide, C::kSpecial, D::kCurrent, false},
    {kVoiceBend, kVoiceBend, C::kWholeSteps, D::kCurrent, false, 0, 192},
    {kVoiceSemitone, kVoiceSemitone, C::kSteps, D::kCurrent, false, 48, 192, 0.6470571f},
    {kVoiceFine, kVoicePartials, C::kSpecial, D::kCurrent, false},
    {kVoiceDetune, kVoiceDetune, C::kSteps, D::kCurrent, false, 48, 192, 0},
    {kVoiceLfoWave, kVoiceLfoWave, C::kSpecial, D::kCurrent, false},
    {kVoiceLegato, kVoiceChorusType, C::kWhole, D::kCurrent, false},
    {kVoiceChorusRate, kVoiceChorusRate, C::kSpecial, D::kCurrent, false},
    {kVoiceChorusDelay, kVoiceChorusDelay, C::kSpecial, D::kTargetImmediate, true},
    {kVoiceChorusDepth, kVoiceChorusDepth, C::kCube, D::kTargetImmediate, true},
    {kVoiceChorusFeedback, kVoiceChorusFeedback, C::kSpecial, D::kTargetImmediate, true},
    {kVoiceChorusLevel, kVoiceChorusLevel, C::kUnit, D::kTargetImmediate, true},
    {kVoiceDelayType, kVoiceDelayType, C::kWhole, D::kCurrent, false},
    {kVoiceDelay1, kVoiceDelay2, C::kSpecial, D::kCurrent, false},
    {kVoiceDelayFeedback, kVoiceDelayFeedback, C::kSpecial, D::kTargetImmediate, true},
    {kVoiceDelayLevel, kVoiceDelayLevel, C::kUnit, D::kTargetImmediate, true},
    {kVoiceDelayCutoff, kVoiceDelayCutoff, C::kExponential, D::kCurrent, false, 345, 6, 128},
    {kVoiceDelaySync, kVoiceDistortionType, C::kWhole, D::kCurrent, false},
    {kVoiceDistortionCutoff, kVoiceDistortionCutoff, C::kExponential, D::kCurrent, false, 40, 8, 127},
    {kVoiceDistortionTone, kVoiceDistortionTone, C::kUnit, D::kTargetImmediate, true},
    {kVoiceDistortionLevel, kVoiceDistortionLevel, C::kDecibel, D::kTargetImmediate, true, -20, 20, 1},
    {kVoiceDistortionDrive, kVoiceDistortionDrive, C::kDecibel, D::kTargetImmediate, true, -12, 72, 0.03125f},
    {kVoiceChorusSync, kVoiceChorusOn, C::kWhole, D::kCurrent, false},
    {kVoiceReson, kVoiceReson, C::kUnit, D::kCurrent, false},
    {kVoiceVoices, kVoiceVoices, C::kSpecial, D::kElsewhere, false},
    {kVoiceReverbSend, kVoiceReverbSend, C::kDecibel, D::kElsewhere, false, -40, 40, 1, true},
    {kVoiceEqLow, kVoiceEqLow, C::kBipolar, D::kTarget, true, 40},
    {kVoiceEqLowFrequency, kVoiceEqLowFrequency, C::kLinear, D::kTarget, true, 450, 50},
    {kVoiceEqHigh, kVoiceEqHigh, C::kBipolar, D::kTarget, true, 40},
    {kVoiceEqHighFrequency, kVoiceEqHighFrequency, C::kLinear, D::kTarget, true, 12000, 4000},
    {kVoiceLevel, kVoiceLevel, C::kSteps, D::kCurrent, false, 40, 100, 0},
    {kVoiceEqMid, kVoiceEqMid, C::kBipolar, D::kTarget, true, 40},
    {kVoiceEqMidFrequency, kVoiceEqMidFrequency, C::kLinear, D::kTarget, true, 7800, 200},
    {kVoiceEqMidQ, kVoiceEqMidQ, C::kLinear, D::kTarget, true, 4900, 100},
    {kVoiceVoiceModel, kVoiceVoiceModel, C::kWhole, D::kCurrent, false},
    {kVoiceLfoAmount, kVoiceLfoAmount, C::kSelector, D::kCurrent, false, 8},
    {kVoiceGlottal, kVoiceGlottal, C::kUnit, D::kCurrent, false},
    {kVoiceGlottalF, kVoiceGlottalB, C::kLinear, D::kCurrent, false, 1950, 50},
    {kVoiceSecondLevel, kVoiceSecondLevel, C::kUnit, D::kCurrent, false},
    {kVoiceSecondSemitone, kVoiceSecondSemitone, C::kWholeSteps, D::kCurrent, false, 48, 1},
    {kVoiceChoir, kVoiceChoir, C::kSpecial, D::kCurrent, false},
    {kVoiceTimeCutoff, kVoiceTimeGlottalQ, C::kUnit, D::kCurrent, false},
    {kVoiceFormantRel, kVoiceFormantRel + kVoiceRelEntries - 1, C::kOctaves, D::kCurrent, false, 1},
    {kVoiceLevelRel, kVoiceLevelRel + kVoiceRelEntries - 1, C::kOctaves, D::kCurrent, false, 3},
};

// The engine's neutral voice: Bright 127, Volume 80, Pan centre, Velocity
// 32, Semitone 48 (A4 as the base of note pitches), Bend 3, the EQ flat
// and every other converted entry at raw 0; a few values as they stand.
struct Neutral {
    int first, last;
    bool converted;
    float value;  // raw value when converted, else the engine value
};

constexpr Neutral kNeutral[] = {
    {kVoiceBright, kVoiceBright, true, 127},
    {kVoiceEnsemble, kVoiceGender, true, 0},
    {kVoiceBreath, kVoiceBreath, false, kTiny},
    {kVoiceVibratoRate, kVoiceVibratoRate, true, 0},
    {kVoiceVibratoDepth, kVoiceVibratoDepth, false, kTiny * 24 / 192},
    {kVoiceBalance, kVoiceOpen, true, 0},
    {kVoiceVolume, kVoiceVolume, true, 80},
    {kVoicePan, kVoicePan, true, 64},
    {kVoiceVelocity, kVoiceVelocity, true, 32},
    {kVoiceBrightness, kVoiceBrightness, true, 64},
    {kVoicePitchbend, kVoicePitchbend, false, 2 * kTiny},
    {kVoiceBend, kVoiceBend, true, 3},
    {kVoiceSemitone, kVoiceSemitone, true, 48},
    {kVoiceFine, kVoiceFine, false, kTiny},
    {kVoicePartials, kVoicePartials, false, 16},  // Partials 7
    {kVoiceEqLow, kVoiceEqLow, true, 64},
    {kVoiceEqLowFrequency, kVoiceEqLowFrequency, false, 64.0f / 127 * 450 + 50},
    {kVoiceEqHigh, kVoiceEqHigh, true, 64},
    {kVoiceEqHighFrequency, kVoiceEqHighFrequency, false, 64.0f / 127 * 12000 + 4000},
    {kVoiceEqMid, kVoiceEqMid, true, 64},
    {kVoiceEqMidFrequency, kVoiceEqMidFrequency, false, 64.0f / 127 * 7800 + 200},
    {kVoiceEqMidQ, kVoiceEqMidQ, false, 64.0f / 127 * 4900 + 100},
    {kVoiceGlottal, kVoiceGlottalB, true, 0},
    {kVoiceFormantRel, kVoiceLevelRel + kVoiceRelEntries - 1, true, 64},
    {kVoicePhonemeLevels, kVoicePhonemeLevels + kVoicePhonemeLevelEntries - 1, false, 0.88f},
    {kVoiceUpperBandLevels, kVoiceBandLevels + kVoiceBandLevelEntries - 1, false, 1},
};

constexpr int kEntries = 512;

struct Table {
    VoiceEntryRule rule[kEntries];
    VoiceEntryRule undefined;
    Table() {
        for (const Row& r : kRows)
            for (int e = r.first; e <= r.last; ++e) {
                VoiceEntryRule& x = rule[e];
                x.curve = r.curve;
                x.delivery = r.delivery;
                x.smoothed = r.smoothed;
                x.muteAtZero = r.muteAtZero;
                x.a = r.a, x.b = r.b, x.c = r.c;
            }
        for (const Neutral& n : kNeutral)
            for (int e = n.first; e <= n.last; ++e) {
                rule[e].neutralConverted = n.converted;
                (n.converted ? rule[e].neutralRaw : rule[e].neutralValue) = n.value;
            }
    }
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

const VoiceEntryRule& voiceEntryRule(int e) {
    const Table& t = table();
    return (e >= 0 && e < kEntries) ? t.rule[e] : t.undefined;
}

float voiceCurveValue(const VoiceEntryRule& x, float q) {
    const int r = int(q + 0.4999f);
    const float n = q / 127 + kTiny;
    switch (x.curve) {
    case C::kRaw: return q;
    case C::kInverted: {
        float v = q / 127;
        return 1 - (v == 1 ? 0.9999999f : v);
    }
    case C::kUnit: return n;
    case C::kUnitFine: return q / 127 + 1e-14f;
    case C::kSquare: return n * n;
    case C::kCube: return n * n * n;
    case C::kLinear: return n * x.a + x.b;
    case C::kBipolar: return ((q - 64) / 64 + kTiny) * x.a;
    case C::kDecibel:
        if (x.muteAtZero && r == 0) return kTiny;
        return std::pow(10.0f, (x.a + x.b * q / 127) / 20) * x.c + kTiny;
    case C::kExponential: return x.a * std::pow(2.0f, x.b * q / x.c);
    case C::kOctaves: return std::pow(2.0f, x.a * (q - 64) / 64);
    case C::kWhole: return float(r);
    case C::kSelector: return float(r >= 0 && float(r) <= x.a ? r : 0);
    case C::kSteps: return (float(r) - x.a) / x.b + x.c + kTiny;
    case C::kWholeSteps: return (float(r) - x.a) / x.b;
    case C::kSpecial: return q;
    }
    return q;
}

float voiceNeutralValue(int e) {
    const VoiceEntryRule& x = voiceEntryRule(e);
    return x.neutralConverted ? voiceCurveValue(x, x.neutralRaw) : x.neutralValue;
}
