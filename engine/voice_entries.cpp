#include "engine/voice_entries.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kTiny = 0.0000001f;

using C = VoiceCurve;
using D = VoiceDelivery;
using T = VoiceDisplay;

struct Row {
    int entry;
    const char* name;  // nullptr: no descriptor
    bool bipolar;
    float maximum, defaultValue, programDefault;
    int contextMenu;
    T display;
    C curve;
    D delivery;
    bool smoothed;
    float a = 0, b = 0, c = 0;
    bool muteAtZero = false;
};

// Entry, name, bipolar, maximum, default (normalized), program default
// (raw), context menu, display; curve, delivery, smoothed and the curve's
// parameters a, b, c. Entries without a row are undefined: no descriptor, raw value
// into current, not smoothed. The phoneme set entry's commands act in the
// parameter interface, which writes current.
constexpr Row kRows[] = {
    {kVoiceBright, "Bright", 0, 127, 1.0f, 127, 2, T::kSpecial, C::kInverted, D::kTargetImmediate, true},
    {kVoiceEnsemble, "Ensemble", 0, 127, 0, 0, 2, T::kPercent, C::kUnitFine, D::kTargetImmediate, true},
    {kVoiceHumanize, "Humanize", 0, 127, 0, 0, 2, T::kPercent, C::kUnitFine, D::kTargetImmediate, true},
    // Gender scales formants by 4^(g - 0.5): a new program sings its phoneme
    // set as written (the middle of the range), not with every formant an
    // octave low as at Gender 0.
    {kVoiceGender, "Gender", 0, 127, 0, 64, 2, T::kPercent, C::kUnit, D::kBoth, true},
    {kVoiceBreath, "Breath", 0, 127, 0, 0, 2, T::kPercent, C::kSquare, D::kBoth, true},
    {kVoiceVibratoRate, "V Rate", 0, 127, 0.5f, 0, 2, T::kSpecial, C::kUnit, D::kTarget, true},
    {kVoiceVibratoDepth, "V Depth", 0, 127, 0.5f, 0, 2, T::kSpecial, C::kSpecial, D::kTarget, true},
    {kVoiceMetallic, "Metallic", 0, 127, 0, 0, 2, T::kPercent, C::kUnit, D::kTarget, true},
    {kVoiceBalance, "Balance", 0, 127, 0.5f, 0, 2, T::kSigned, C::kUnit, D::kBoth, true},
    {kVoiceNoiseMod, "NoiseMod", 0, 127, 0, 0, 2, T::kPercent, C::kUnit, D::kTarget, true},
    {kVoiceOpen, "Open", 0, 127, 1.0f, 0, 2, T::kNumber, C::kUnit, D::kBoth, true},
    {kVoiceVolume, "Volume", 0, 127, 0.5f, 80, 2, T::kSpecial, C::kDecibel, D::kTargetImmediate, true, -60, 80, 1,
     true},
    {kVoicePan, "Pan", 1, 127, 0.5f, 64, 2, T::kSigned, C::kUnit, D::kTargetImmediate, true},
    {kVoiceVelocity, "Velocity", 0, 127, 0, 32, 2, T::kSpecial, C::kUnit, D::kBoth, true},
    // Written to both and not smoothed, so that the glide never draws it
    // away from the user's value.
    {kVoiceDepth, "Depth", 0, 127, 0, 0, 2, T::kPercent, C::kUnit, D::kBoth, false},
    {kVoiceBrightness, "Brightness", 1, 127, 0.5f, 64, 2, T::kSpecial, C::kBipolar, D::kTargetImmediate, true, 1},
    {kVoiceModWheel, "", 0, 127, 0.5f, 0, 0, T::kNumber, C::kUnit, D::kTargetImmediate, true},
    {kVoicePitchbend, "Pitchbend", 0, 128, 0.5f, 64, 0, T::kNumber, C::kSpecial, D::kTargetImmediate, true},
    {kVoiceLevelSource, "", 0, 127, 0, 0, 0, T::kNumber, C::kSelector, D::kCurrent, false, 8},
    {kVoiceBrightnessSource, "", 0, 127, 0, 0, 0, T::kNumber, C::kSelector, D::kCurrent, false, 8},
    // A legato interval takes a singer some 50-150 ms between its two steady
    // pitches, trained voices at the quick end. Glide 46 is 69 ms
    // (10^(46/25) ms): a leap of a fifth or an octave along the raised cosine
    // is within 30 cents of the new note after about 60 ms, so a 200-ms note
    // sings its own pitch from 30 % of its length on.
    {kVoiceGlide, "Glide", 0, 127, 0, 46, 4, T::kSpecial, C::kSpecial, D::kCurrent, false},
    {kVoiceBend, "Bend", 0, 48, 0, 3, 0, T::kSpecial, C::kWholeSteps, D::kCurrent, false, 0, 192},
    {kVoiceSemitone, "Semitone", 1, 96, 0.5f, 48, 2, T::kSemitones, C::kSteps, D::kCurrent, false, 48, 192, 0.6470571f},
    {kVoiceFine, "Fine", 1, 100, 0.5f, 50, 2, T::kSpecial, C::kSpecial, D::kCurrent, false},
    // Partials 31 sings 64 harmonics: up to 7 kHz at 110 Hz, so that a low
    // voice keeps its F2 and F3 (16 harmonics end at 1.76 kHz there).
    {kVoicePartials, "Partials", 0, 127, 0.5f, 31, 2, T::kSpecial, C::kSpecial, D::kCurrent, false},
    {kVoiceDetune, "Detune", 1, 96, 0.5f, 48, 2, T::kSemitones, C::kSteps, D::kCurrent, false, 48, 192, 0},
    {kVoiceLfoWave, "Wave", 0, 127, 0, 0, 0, T::kNumber, C::kSpecial, D::kCurrent, false},
    {kVoiceLegato, "Legato", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceLanguage, "", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceGlideMode, "", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoicePriority, "Priority", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceChorusType, "Type", 0, 127, 0, 2, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceChorusRate, "Rate", 0, 127, 0, 50, 4, T::kSpecial, C::kSpecial, D::kCurrent, false},
    {kVoiceChorusSpread, "Spread", 0, 127, 0.5f, 70, 4, T::kSpecial, C::kRaw, D::kCurrent, false},
    {kVoiceChorusDelay, "Delay", 0, 127, 0, 76, 4, T::kSpecial, C::kSpecial, D::kTargetImmediate, true},
    {kVoiceChorusDepth, "Depth", 0, 127, 0, 60, 4, T::kSpecial, C::kCube, D::kTargetImmediate, true},
    {kVoiceChorusFeedback, "Feedback", 1, 127, 0.5f, 64, 4, T::kTargetValue, C::kSpecial, D::kTargetImmediate, true},
    {kVoiceChorusLevel, "Level", 0, 127, 0.5f, 127, 4, T::kTargetValue, C::kUnit, D::kTargetImmediate, true},
    {kVoiceDelayType, "", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceDelay1, "Delay 1", 0, 127, 0.5f, 61, 4, T::kSpecial, C::kSpecial, D::kCurrent, false},
    {kVoiceDelay2, "Delay 2", 0, 127, 0.5f, 58, 4, T::kSpecial, C::kSpecial, D::kCurrent, false},
    {kVoiceDelayFeedback, "Feedback", 1, 127, 0, 62, 4, T::kTargetValue, C::kSpecial, D::kTargetImmediate, true},
    {kVoiceDelayLevel, "Level", 0, 127, 0, 0, 4, T::kTargetValue, C::kUnit, D::kTargetImmediate, true},
    {kVoiceDelayCutoff, "Cutoff", 0, 127, 0, 62, 4, T::kSpecial, C::kExponential, D::kCurrent, false, 345, 6, 128},
    {kVoiceDelaySync, "MIDI", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceDistortionType, "", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceDistortionCutoff, "Cutoff", 0, 127, 0, 74, 4, T::kSpecial, C::kExponential, D::kCurrent, false, 40, 8, 127},
    {kVoiceDistortionTone, "Tone", 0, 127, 0.5f, 45, 4, T::kSpecial, C::kUnit, D::kTargetImmediate, true},
    {kVoiceDistortionLevel, "Level", 0, 127, 0, 56, 4, T::kSpecial, C::kDecibel, D::kTargetImmediate, true, -20, 20, 1},
    {kVoiceDistortionDrive, "Drive", 0, 127, 0, 61, 4, T::kSpecial, C::kDecibel, D::kTargetImmediate, true, -12, 72,
     0.03125f},
    {kVoiceChorusSync, nullptr, 0, 1, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceDistortionOn, "On", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceDelayOn, "On", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceChorusOn, "On", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    // Reson 32 sums the formants' power responses (exponent 2 x 32/127 + 0.5,
    // about 1) instead of their magnitudes (exponent 0.5 at Reson 0). With the
    // flat source, magnitudes fall too slowly above a formant: in a German
    // song sung at 130 Hz Praat's Burg tracking read the i: of "die" at F1
    // 748 Hz (set: 343) and U at 548 (469); with the power sum 438 and 472.
    {kVoiceReson, "Reson", 0, 127, 0, 32, 2, T::kSpecial, C::kUnit, D::kCurrent, false},
    {kVoiceVoices, "Voices", 0, 127, 0, 1, 0, T::kNumber, C::kSpecial, D::kElsewhere, false},
    {kVoiceReverbSend, "Level", 0, 127, 0, 0, 0, T::kSpecial, C::kDecibel, D::kElsewhere, false, -40, 40, 1, true},
    {kVoiceEqLow, "EQ Low", 1, 127, 0.504f, 64, 2, T::kSpecial, C::kBipolar, D::kTarget, true, 40},
    {kVoiceEqLowFrequency, "", 0, 127, 0.5f, 64, 2, T::kSpecial, C::kLinear, D::kTarget, true, 450, 50},
    {kVoiceEqHigh, "EQ High", 1, 127, 0.504f, 64, 2, T::kSpecial, C::kBipolar, D::kTarget, true, 40},
    {kVoiceEqHighFrequency, "", 0, 127, 0.5f, 64, 2, T::kSpecial, C::kLinear, D::kTarget, true, 12000, 4000},
    {kVoiceLevel, "Level", 0, 80, 0.5f, 40, 2, T::kSpecial, C::kSteps, D::kCurrent, false, 40, 100, 0},
    {kVoicePhonemeSet, "", 0, 127, 0, 111, 0, T::kSpecial, C::kRaw, D::kCurrent, false},
    {kVoiceHiCorr, "HiCorr", 0, 1, 0, 0, 0, T::kNumber, C::kRaw, D::kCurrent, false},
    {kVoiceMWheel, "MWheel", 0, 1, 0, 0, 0, T::kNumber, C::kRaw, D::kCurrent, false},
    {kVoiceAgc, "AGC", 0, 1, 0, 0, 0, T::kNumber, C::kRaw, D::kCurrent, false},
    {kVoiceEqMid, "EQ Mid", 1, 127, 0.504f, 64, 2, T::kSpecial, C::kBipolar, D::kTarget, true, 40},
    {kVoiceEqMidFrequency, "", 0, 127, 0.5f, 64, 2, T::kSpecial, C::kLinear, D::kTarget, true, 7800, 200},
    {kVoiceEqMidQ, "Q", 0, 127, 0, 64, 2, T::kSpecial, C::kLinear, D::kTarget, true, 4900, 100},
    {kVoiceVoiceModel, "Voice model", 0, 127, 0, 0, 0, T::kNumber, C::kWhole, D::kCurrent, false},
    {kVoiceLfoAmount, "LFO Amnt", 0, 127, 0, 0, 0, T::kNumber, C::kSelector, D::kCurrent, false, 8},
    {kVoiceGlottal, "Glottal", 0, 127, 0.5f, 0, 2, T::kSpecial, C::kUnit, D::kCurrent, false},
    {kVoiceGlottalF, "Glottal F", 0, 127, 0.5f, 0, 2, T::kSpecial, C::kLinear, D::kCurrent, false, 1950, 50},
    {kVoiceGlottalB, "Glottal B", 0, 127, 0.5f, 0, 2, T::kSpecial, C::kLinear, D::kCurrent, false, 1950, 50},
    {kVoiceSecondLevel, "Level", 1, 127, 0.5f, 0, 2, T::kPercent, C::kUnit, D::kCurrent, false},
    {kVoiceSecondSemitone, "Semitone", 1, 96, 0.5f, 0, 2, T::kSemitones, C::kWholeSteps, D::kCurrent, false, 48, 1},
    {kVoiceChoir, "Choir", 0, 127, 0, 0, 0, T::kNumber, C::kSpecial, D::kCurrent, false},
    {kVoiceTimeCutoff, "Cutoff", 0, 127, 1.0f, 0, 2, T::kPercent, C::kUnit, D::kCurrent, false},
    {kVoiceTimeHipass, "Hipass", 0, 127, 1.0f, 0, 2, T::kPercent, C::kUnit, D::kCurrent, false},
    {kVoiceTimeSoftness, "Softness", 0, 127, 1.0f, 0, 2, T::kPercent, C::kUnit, D::kCurrent, false},
    {kVoiceTimeGlottalF, "Glottal F", 0, 127, 1.0f, 0, 2, T::kPercent, C::kUnit, D::kCurrent, false},
    {kVoiceTimeGlottalQ, "Glottal Q", 0, 127, 1.0f, 0, 2, T::kPercent, C::kUnit, D::kCurrent, false},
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
    VoiceEntryRow row[kEntries];
    VoiceEntryRow undefined;
    char relNames[2 * kVoiceRelEntries][8] = {};

    Table() {
        for (const Row& r : kRows) set(r);
        // Relative formant frequencies and levels.
        for (int i = 0; i < kVoiceRelEntries; ++i) {
            char* f = relNames[i];
            char* l = relNames[kVoiceRelEntries + i];
            std::snprintf(f, sizeof relNames[0], "F%d rel", i + 1);
            std::snprintf(l, sizeof relNames[0], "L%d rel", i + 1);
            set({kVoiceFormantRel + i, f, 1, 127, 0.5f, 64, 2, T::kNumber, C::kOctaves, D::kCurrent, false, 1});
            set({kVoiceLevelRel + i, l, 1, 127, 0.5f, 64, 2, T::kNumber, C::kOctaves, D::kCurrent, false, 3});
        }
        // Entries without a descriptor that the control step has always glided.
        for (int e = 17; e <= 22; ++e) row[e].smoothed = true;
        // Per-phoneme and per-band levels edited in the spectrum editor.
        for (int i = 0; i < kVoicePhonemeLevelEntries; ++i) row[kVoicePhonemeLevels + i].programDefault = 0.88f;
        for (int e = kVoiceUpperBandLevels; e < kVoiceBandLevels + kVoiceBandLevelEntries; ++e)
            row[e].programDefault = 1.0f;
        for (const Neutral& n : kNeutral)
            for (int e = n.first; e <= n.last; ++e) {
                row[e].neutralConverted = n.converted;
                (n.converted ? row[e].neutralRaw : row[e].neutralValue) = n.value;
            }
    }

    void set(const Row& r) {
        VoiceEntryRow& x = row[r.entry];
        x.name = r.name;
        x.bipolar = r.bipolar;
        x.maximum = r.maximum;
        x.defaultValue = r.defaultValue;
        x.programDefault = r.programDefault;
        x.contextMenu = r.contextMenu;
        x.display = r.display;
        x.curve = r.curve;
        x.delivery = r.delivery;
        x.smoothed = r.smoothed;
        x.muteAtZero = r.muteAtZero;
        x.a = r.a, x.b = r.b, x.c = r.c;
    }
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

const VoiceEntryRow& voiceEntryRow(int e) {
    const Table& t = table();
    return (e >= 0 && e < kEntries) ? t.row[e] : t.undefined;
}

float voiceCurveValue(const VoiceEntryRow& x, float q) {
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
    const VoiceEntryRow& x = voiceEntryRow(e);
    return x.neutralConverted ? voiceCurveValue(x, x.neutralRaw) : x.neutralValue;
}
