// The voice entries: the names of the 512 values of a program, which a part's
// `target` and `current` blocks hold in engine units at the same index.
// This header lives with the engine because the engine reads these values
// and their table; the parameter interface above it (params/) uses both.
//
// The voice entry table (voiceEntryRow) is the one source of each entry's
// name, range and defaults, of how its raw value becomes its engine value
// (the curve), where it is delivered, whether the engine glides it, and of
// the engine's neutral value: for the parameter interface's descriptors and
// conversions and for the engine's smoothing and neutral voice alike. Only
// the value lists that name an entry's values stay with the parameter
// interface (params/value_lists.h).
#pragma once

#include <cstdint>

enum VoiceEntry : int {
    kVoiceBright = 1,
    kVoiceEnsemble = 2,
    kVoiceHumanize = 3,
    kVoiceGender = 4,
    kVoiceBreath = 5,
    kVoiceVibratoRate = 6,   // "V Rate"
    kVoiceVibratoDepth = 7,  // "V Depth"
    kVoiceMetallic = 8,
    kVoiceBalance = 9,
    kVoiceNoiseMod = 10,
    kVoiceOpen = 11,
    kVoiceVolume = 12,
    kVoicePan = 13,
    kVoiceVelocity = 14,
    kVoiceDepth = 15,
    kVoiceBrightness = 16,
    kVoiceModWheel = 23,          // the modulation wheel's position
    kVoicePitchbend = 24,
    kVoiceLevelSource = 25,       // modulation source selectors
    kVoiceBrightnessSource = 26,
    kVoiceGlide = 27,
    kVoiceBend = 28,              // pitch-bend range in semitones
    kVoicePitchOffset = 29,       // engine only: Semitone + Fine, set by the control step
    kVoiceSemitone = 30,
    kVoiceFine = 31,
    kVoicePartials = 32,
    kVoiceDetune = 33,
    kVoiceLfoWave = 34,           // "Wave"
    kVoiceLegato = 35,
    kVoiceLanguage = 36,
    kVoiceGlideMode = 37,
    kVoicePriority = 38,
    // The modulation (chorus) insert effect.
    kVoiceChorusType = 39,
    kVoiceChorusRate = 40,
    kVoiceChorusSpread = 41,
    kVoiceChorusDelay = 42,
    kVoiceChorusDepth = 43,
    kVoiceChorusFeedback = 44,
    kVoiceChorusLevel = 45,
    // The delay insert effect.
    kVoiceDelayType = 46,
    kVoiceDelay1 = 47,
    kVoiceDelay2 = 48,
    kVoiceDelayFeedback = 49,
    kVoiceDelayLevel = 50,
    kVoiceDelayCutoff = 51,
    kVoiceDelaySync = 52,         // "MIDI": delay times in note lengths
    // The distortion insert effect.
    kVoiceDistortionType = 53,
    kVoiceDistortionCutoff = 54,
    kVoiceDistortionTone = 55,
    kVoiceDistortionLevel = 56,
    kVoiceDistortionDrive = 57,
    kVoiceChorusSync = 58,        // no descriptor: the chorus rate in note lengths
    kVoiceDistortionOn = 59,
    kVoiceDelayOn = 60,
    kVoiceChorusOn = 61,
    kVoiceReson = 62,
    kVoiceVoices = 63,
    kVoiceReverbSend = 64,        // "Level"
    kVoiceEqLow = 65,
    kVoiceEqLowFrequency = 66,
    kVoiceEqHigh = 67,
    kVoiceEqHighFrequency = 68,
    kVoiceLevel = 70,
    kVoicePhonemeSet = 71,        // phoneme set commands
    kVoiceHiCorr = 72,
    kVoiceMWheel = 73,
    kVoiceAgc = 74,
    kVoiceEqMid = 75,
    kVoiceEqMidFrequency = 76,
    kVoiceEqMidQ = 77,            // "Q"
    kVoiceVoiceModel = 78,
    kVoiceLfoAmount = 79,         // "LFO Amnt": a modulation source
    kVoiceGlottal = 80,
    kVoiceGlottalF = 81,
    kVoiceGlottalB = 82,
    kVoiceSecondLevel = 83,       // "Level" (bipolar): kept for files and the editor
    kVoiceSecondSemitone = 84,    // "Semitone": kept for files and the editor
    kVoiceChoir = 85,
    // The Time model's filters and glottal resonance.
    kVoiceTimeCutoff = 86,
    kVoiceTimeHipass = 87,
    kVoiceTimeSoftness = 88,
    kVoiceTimeGlottalF = 89,
    kVoiceTimeGlottalQ = 90,
    // Ranges: eight relative formant frequencies ("F1 rel".."F8 rel") and
    // levels ("L1 rel".."L8 rel"), the per-phoneme levels and the levels of
    // the partial bands (the spectrum editor's).
    kVoiceFormantRel = 100,
    kVoiceLevelRel = 108,
    kVoicePhonemeLevels = 128,
    kVoiceBandLevels = 208,
    kVoiceUpperBandLevels = 256,  // bands 48..95: level 1.0 in a new program, 0 below
};

// The lengths of the ranges above.
constexpr int kVoiceRelEntries = 8;
constexpr int kVoicePhonemeLevelEntries = 56;
constexpr int kVoiceBandLevelEntries = 96;

// How a raw value q (0..maximum, r = q rounded) becomes the engine value.
// n = q / 127 + 1e-7. The parameters a, b, c are the row's.
enum class VoiceCurve : uint8_t {
    kRaw,          // q
    kInverted,     // 1 - q / 127, with 1 - 0.9999999 at the top
    kUnit,         // n
    kUnitFine,     // q / 127 + 1e-14
    kSquare,       // n^2
    kCube,         // n^3
    kLinear,       // n * a + b
    kBipolar,      // ((q - 64) / 64 + 1e-7) * a
    kDecibel,      // 10^((a + b q / 127) / 20) * c + 1e-7; with kMuteAtZero 1e-7 at r = 0
    kExponential,  // a * 2^(b q / c)
    kOctaves,      // 2^(a (q - 64) / 64)
    kWhole,        // r
    kSelector,     // r when 0 <= r <= a, else 0
    kSteps,        // (r - a) / b + c + 1e-7
    kWholeSteps,   // (r - a) / b
    kSpecial,      // a conversion of its own in the parameter interface
};

// How hosts and the editor show a value, for the forms entries share; the
// others are the parameter interface's own cases (kSpecial).
enum class VoiceDisplay : uint8_t {
    kNumber,       // the value list's item for r, else r (relative factors as "x")
    kPercent,      // q / 1.27, "%6.2f"
    kSigned,       // (n - 0.5) x 127 rounded down, "%+2.0f"
    kSemitones,    // r - 48, "%+3d"
    kTargetValue,  // the engine's target value, "%3.2f"
    kSpecial,
};

// Where the parameter interface writes the converted value.
enum class VoiceDelivery : uint8_t {
    kCurrent,          // current only
    kTarget,           // target only: the engine glides current toward it
    kTargetImmediate,  // target; current too when the value is set immediately
    kBoth,             // target and current every time
    kElsewhere,        // into another field of the part (or a command)
};

// One entry's row of the table: how hosts and the editor see it (the
// parameter interface's descriptor adds the value list) and how its raw
// value reaches the engine.
struct VoiceEntryRow {
    const char* name = nullptr;  // nullptr: no descriptor (undefined to hosts and the editor)
    bool bipolar = false;
    float maximum = 1;          // raw value = normalized value x maximum
    float defaultValue = 0;     // normalized
    float programDefault = 0;   // raw value a new program receives
    int contextMenu = 0;
    VoiceDisplay display = VoiceDisplay::kNumber;
    VoiceCurve curve = VoiceCurve::kRaw;
    VoiceDelivery delivery = VoiceDelivery::kCurrent;
    bool smoothed = false;    // the control step moves current 5 % toward target per block
    bool muteAtZero = false;  // kDecibel: raw 0 (rounded) is silence
    float a = 0, b = 0, c = 0;
    // The engine's neutral voice (a part before any program reaches it):
    // the curve at raw value `neutralRaw` when `neutralConverted`, else
    // `neutralValue` as it stands.
    bool neutralConverted = false;
    float neutralRaw = 0;
    float neutralValue = 0;
};

// The row of entry e (0..511); entries out of range get the row of an
// undefined entry (no descriptor; raw, current, not smoothed, neutral 0).
const VoiceEntryRow& voiceEntryRow(int e);

// The curve of a row applied to raw value q. kSpecial answers q.
float voiceCurveValue(const VoiceEntryRow& row, float q);

// The neutral engine value of entry e.
float voiceNeutralValue(int e);
