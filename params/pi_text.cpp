// Display texts of voice, mixer and master values.
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "files/global_data.h"
#include "params/pi_base.h"
#include "params/program_bank.h"
#include "params/value_lists.h"

namespace {

// Added to each normalized value n = q / 127 before it is scaled. It is also the glide time passed
// to timeText when the glide value rounds to 0, which prints as " 0.0 ms".
constexpr float kTiny = 0.0000001f;

// Level of the mixer and master strips as the display shows it.
void levelText(float q, int r, char* out, int size) {
    if (r == 0) {
        std::snprintf(out, size_t(size), " off");
        return;
    }
    // Square-root curve over 0..127, then mapped to dB. q = 127 gives l = 127, and 127 * 76 / 128
    // - 64 = 11.4, so " +11 dB". The mixer default q = 100 gives l ≈ 112.7, so " +3 dB". Negative
    // q counts as 0.
    float l = std::sqrt(std::fmax(q, 0.0f) / 127) * 127;
    std::snprintf(out, size_t(size), " %+3.0f dB", double(l * 76 / 128 - 64));
}

}  // namespace

void CPIBase::timeText(float t, char* out, int size) {
    float a = std::fabs(t);
    const char* format = a >= 100 ? "%3.0f s" : a >= 10 ? "%4.1f s" : a >= 1 ? "%4.2f s" : a >= 0.1f ? "%4.3f s" : nullptr;
    if (format)
        std::snprintf(out, size_t(size), format, double(t));
    else
        std::snprintf(out, size_t(size), "%4.1f ms", double(t * 1000));
}

void CPIBase::numberText(int kind, float v, char* out, int size) {
    switch (kind) {
    case 0:
    case 1: {
        float a = std::fabs(v);
        // Fewer decimals as the magnitude grows: 12345 prints "12345" and 0.05 prints "0.0500".
        const char* format = a >= 10000 ? "%5.0f" : a >= 1000 ? "%4.0f" : a >= 100 ? "%5.1f" : a >= 10 ? "%5.2f" : a >= 0.1f ? "%5.3f" : "%6.4f";
        int n = std::snprintf(out, size_t(size), format, double(v));
        // n is the length snprintf needed, so the percent sign is added only when the number fit
        // completely.
        if (kind == 1 && n >= 0 && n < size) std::snprintf(out + n, size_t(size - n), " %%");
        break;
    }
    case 2:
        // Every frequency from 20000 Hz up reads as "20.00 kHz".
        if (v >= 20000)
            std::snprintf(out, size_t(size), "%5.2f kHz", 20.0);
        else if (v >= 1000)
            std::snprintf(out, size_t(size), "%5.2f kHz", double(v / 1000));
        else
            std::snprintf(out, size_t(size), v >= 100 ? "%5.1f Hz" : v >= 10 ? "%5.2f Hz" : "%5.3f Hz", double(v));
        break;
    case 3: std::snprintf(out, size_t(size), "%+5.1f dB", double(v)); break;
    // Kind 4 and any unknown kind are shown as a time.
    default: timeText(v, out, size); break;
    }
}

// Reads the raw value q from the part's program. r is q rounded, n is q normalized to about 0..1,
// and tv and cv are the engine's target and current values of the same entry; without an engine
// both read 0. Every path writes the shared text buffer, and an out-of-range part is shown as part
// 0.
const char* CPIBase::voiceText(int p, int e) {
    std::snprintf(text, sizeof text, "no value");
    if (!programs || e < 0 || e >= kVoiceEntries) return text;
    p = (p < 0 || p >= kParts) ? 0 : p;
    float q = programs->valuesOfPart(p)[e];
    // Non-finite values read as 0, and the clamp keeps the int conversions below in range.
    q = std::isfinite(q) ? std::fmax(std::fmin(q, 1e6f), -1e6f) : 0;  // stored values may come from any chunk
    // Rounds to nearest for positive q, with an exact half going down: 47.6 gives 48 and 63.5
    // gives 63.
    int r = int(q + 0.4999f);
    float n = q / 127 + kTiny;
    const float* target = engine ? engine->part[p].target : nullptr;
    const float* current = engine ? engine->part[p].current : nullptr;
    float tv = target ? target[e] : 0, cv = current ? current[e] : 0;
    const int rate = globalData().sampleRate;
    const int size = int(sizeof text);

    // The forms entries share, then the entries' own.
    switch (voiceEntryRow(e).display) {
    // The row's display kind is checked first; only entries with none of these kinds reach the
    // per-entry switch below. Percent maps 0..127 onto 0..100.
    case VoiceDisplay::kPercent: std::snprintf(text, sizeof text, "%6.2f", double(q / 1.27f)); return text;
    case VoiceDisplay::kSigned:
        // Centered at 64: q = 64 prints "+0", q = 127 prints "+63", and q = 0 prints "-64" because
        // of the floor.
        std::snprintf(text, sizeof text, "%+2.0f", std::floor(double((n - 0.5f) * 127)));
        return text;
    // Semitones from 48: r = 60 prints "+12".
    case VoiceDisplay::kSemitones: std::snprintf(text, sizeof text, "%+3d", r - 48); return text;
    // Shows the engine's target value, not the stored raw value.
    case VoiceDisplay::kTargetValue: std::snprintf(text, sizeof text, "%3.2f", double(tv)); return text;
    default: break;
    }
    switch (e) {
    // Falls linearly from 30.0 dB/Oct at q = 0 to 0.0 at q = 127.
    case kVoiceBright: std::snprintf(text, sizeof text, "%0.1f dB/Oct", double((1 - q / 127) * 30)); break;
    case kVoiceVibratoRate:
        // Exponential over 16 octaves, scaled by the sample rate. At 44100, q = 127 gives 65536 *
        // 44100 / 262144 / 64 ≈ 172.27.
        std::snprintf(text, sizeof text, "%5.2f", double(std::pow(2.0f, 16 * n) * float(rate) / 262144 / 64));
        break;
    case kVoiceVibratoDepth: {
        // The target value divided by the constant, printed as its whole part and thousandths: a
        // quotient of 2.5 prints "02:500".
        float x = tv / 0.00520833f;
        int whole = int(x);
        std::snprintf(text, sizeof text, "%02d:%03d", whole, int((x - float(whole)) * 1000));
        break;
    }
    case kVoiceVolume:
        // Integer steps: r = 127 gives +20 dB, and r = 64 gives 5120 / 127 = 40, so -20 dB.
        if (r == 0)
            std::snprintf(text, sizeof text, "-100 dB");
        else
            std::snprintf(text, sizeof text, "%+3d dB", (r * 80) / 127 - 60);
        break;
    case kVoiceVelocity: std::snprintf(text, sizeof text, "%0.1f dB", double(n * 60)); break;
    case kVoiceBrightness:
        // Like the signed form, but spread from -100 % at q = 0 to +100 % at q = 127.
        std::snprintf(text, sizeof text, "%+2.0f %%", std::floor(double((n - 0.5f) * 200)));
        break;
    // The time the voice glides: the same seconds the engine receives.
    case kVoiceGlide: timeText(r > 0 ? std::pow(10.0f, q / 25) / 1000 : kTiny, text, size); break;
    case kVoiceBend: std::snprintf(text, sizeof text, "+/-%d", r); break;
    case kVoiceFine: {
        // Quadratic around 50, with the sign of q - 50: q = 60 gives +2.00 ct, q = 0 gives -50.0
        // ct and q = 100 gives +50.0 ct.
        float d = (q - 50) * (q - 50) / 50;
        if (q < 50) d = -d;
        std::snprintf(text, sizeof text, std::fabs(d) >= 10 ? "%+5.1f ct" : "%+5.2f ct", double(d));
        break;
    }
    case kVoicePartials:
        // An r below 126 gives 2r + 2 partials, so 0 gives 2 and 125 gives 252. An r of 126 gives
        // 256, and 127 gives auto.
        if (r == 126)
            std::snprintf(text, sizeof text, "%d", 256);
        else if (r == 127)
            std::snprintf(text, sizeof text, "auto");
        else
            std::snprintf(text, sizeof text, "%d", 2 * r + 2);
        break;
    case kVoiceChorusRate:
        // With chorus sync set, q picks one of the 24 note lengths, and q = 127 picks index 23.
        // Otherwise the engine's current value goes through the vibrato's exponential, scaled by
        // 0.03125 instead of 1/64.
        if (programs->valuesOfPart(p)[kVoiceChorusSync] >= 0.5f)
            std::snprintf(text, sizeof text, "%s", noteLength(q / 127 * 23).text);
        else
            std::snprintf(text, sizeof text, "%5.3f", double(std::pow(2.0f, 16 * cv) * float(rate) / 262144 * 0.03125f));
        break;
    case kVoiceChorusSpread: std::snprintf(text, sizeof text, " %3.2f", double(n * 0.1f)); break;
    case kVoiceChorusDelay: {
        // The engine's target value in milliseconds at the current sample rate; times up to 9.9 ms
        // keep one decimal.
        float ms = tv * 4095000 / float(rate);
        std::snprintf(text, sizeof text, ms <= 9.9f ? "%3.1f ms" : "%3.0f ms", double(ms));
        break;
    }
    case kVoiceChorusDepth: std::snprintf(text, sizeof text, "%5.3f", double(n)); break;
    case kVoiceDelay1: case kVoiceDelay2:
        // A sync value of exactly 0 means free time. At q = 127, g = 0.99, which squared and
        // scaled gives about 728 ms at 44100. Any other sync value lets q pick note lengths 0..10.
        if (programs->valuesOfPart(p)[kVoiceDelaySync] == 0) {
            float g = q * 0.99f / 127;
            std::snprintf(text, sizeof text, "%4.0f ms", double(g * g * 32767000 / float(rate)));
        } else {
            std::snprintf(text, sizeof text, "%s", noteLength(q / 127 * 10).text);
        }
        break;
    case kVoiceDelayCutoff: case kVoiceDistortionCutoff:
        // The engine's current cutoff, in Hz below 1000 and otherwise in kHz with one decimal.
        if (cv < 1000)
            std::snprintf(text, sizeof text, "%3.0f Hz", double(cv));
        else
            std::snprintf(text, sizeof text, "%4.1f k", double(cv / 1000));
        break;
    case kVoiceDistortionTone: std::snprintf(text, sizeof text, "%5.3f", double(tv)); break;
    case kVoiceDistortionLevel:
        // The division is done in integers before the conversion: r = 64 gives 1280 / 127 = 10, so
        // -10 dB, and r = 127 gives 0 dB.
        std::snprintf(text, sizeof text, "%+3.0f dB", double((r * 20) / 127 - 20));
        break;
    case kVoiceDistortionDrive:
        // Runs from -12 dB at r = 0 to +48 dB at r = 127 in integer steps.
        std::snprintf(text, sizeof text, "%+3.0f dB", double((r * 60) / 127 - 12));
        break;
    case kVoiceReson: std::snprintf(text, sizeof text, "%5.1f %%", double(cv * 100)); break;
    case kVoiceReverbSend:
        // Float math here: r = 64 gives about -19.8, printed "-20 dB".
        if (r == 0)
            std::snprintf(text, sizeof text, "-100 dB");
        else
            std::snprintf(text, sizeof text, "%-3.0f dB", double(float(r) * 40 / 127 - 40));
        break;
    case kVoiceEqLow: case kVoiceEqHigh: case kVoiceEqMid:
        // Centered at 64 over ±40 dB: q = 0 gives -40.0 and q = 127 gives about +39.4.
        std::snprintf(text, sizeof text, "%+0.1f dB", double(((q - 64) / 64 + kTiny) * 40));
        break;
    // Linear from 50 Hz at q = 0 to 500 Hz at q = 127.
    case kVoiceEqLowFrequency: std::snprintf(text, sizeof text, "%0.1f Hz", double(n * 450 + 50)); break;
    case kVoiceEqHighFrequency:
        std::snprintf(text, sizeof text, "%0.1f kHz", double((n * 12000 + 4000) / 1000));
        break;
    // q - 40, truncated toward zero.
    case kVoiceLevel: std::snprintf(text, sizeof text, "%+3d dB", int(q - 40)); break;
    case kVoicePhonemeSet: std::snprintf(text, sizeof text, "Phoneme set"); break;
    case kVoiceEqMidFrequency:
        std::snprintf(text, sizeof text, "%0.1f kHz", double((n * 7800 + 200) / 1000));
        break;
    case kVoiceEqMidQ: std::snprintf(text, sizeof text, "%0.1f kHz", double((n * 4900 + 100) / 1000)); break;
    case kVoiceGlottal: std::snprintf(text, sizeof text, "%3.2f", double(q / 127)); break;
    case kVoiceGlottalF: case kVoiceGlottalB:
        std::snprintf(text, sizeof text, "%4.0f Hz", double(n * 1950 + 50));
        break;
    default:
        // The relative formant ratio doubles every 64 steps: q = 0 gives 0.50 x and q = 64 gives
        // 1.00 x.
        if (e >= kVoiceFormantRel && e < kVoiceFormantRel + kVoiceRelEntries) {
            std::snprintf(text, sizeof text, "%3.2f x", double(std::pow(2.0f, (q - 64) / 64)));
        } else if (e >= kVoiceLevelRel && e < kVoiceLevelRel + kVoiceRelEntries) {
            // Relative level over three octaves: q = 0 gives an eighth and q = 64 gives 1.00 x.
            std::snprintf(text, sizeof text, "%4.2f x", double(std::pow(2.0f, 3 * (q - 64) / 64)));
        } else if (const char* item = valueListText(voiceDescriptors()[e].valueList, r)) {
            std::snprintf(text, sizeof text, "%s", item);
        } else {
            std::snprintf(text, sizeof text, "%d", r);
        }
        break;
    }
    return text;
}

// Takes the raw value from the bank, where the reverb, voice count and program come from the
// part's program. r rounds up only values within 0.1 below a whole number.
const char* CPIBase::mixerText(int p, int e) {
    if (!programs || e < 0 || e >= kMixerEntries) return text;
    p = (p < 0 || p >= kParts) ? 0 : p;
    float q = programs->mixerValue(p, e);
    q = std::isfinite(q) ? std::fmax(std::fmin(q, 1e6f), -1e6f) : 0;
    int r = int(q + 0.1f);
    float n = q / 127 + kTiny;
    switch (e) {
    // Linear from -40 to 0 dB: q = 64 gives -20 dB.
    case kMixerReverb: std::snprintf(text, sizeof text, " %-3.0f dB", double(q * 40 / 128 - 40)); break;
    case kMixerChorus: std::snprintf(text, sizeof text, "   %5.3f", double(n)); break;
    case kMixerLevel: levelText(q, r, text, int(sizeof text)); break;
    case kMixerPan: std::snprintf(text, sizeof text, "%+2.0f", std::floor(double((n - 0.5f) * 127))); break;
    case kMixerSplitLow: case kMixerSplitHigh:
        // A 0, or a value without a key name, prints "-"; 60 prints "C4".
        if (r > 0 && valueListText(kListKeySplit, r))
            std::snprintf(text, sizeof text, "%s", valueListText(kListKeySplit, r));
        else
            std::snprintf(text, sizeof text, "-");
        break;
    case kMixerMute: case kMixerSolo: break;  // shown by their buttons
    default:
        if (const char* item = valueListText(mixerDescriptors()[e].valueList, r))
            std::snprintf(text, sizeof text, "%s", item);
        else
            std::snprintf(text, sizeof text, "%d", r);
        break;
    }
    return text;
}

const char* CPIBase::masterText(int e) {
    std::snprintf(text, sizeof text, "no value");
    if (!programs || e < 0 || e >= kMasterEntries) return text;
    float q = programs->master[e];
    q = std::isfinite(q) ? std::fmax(std::fmin(q, 1e6f), -1e6f) : 0;
    int r = int(q + 0.1f);
    float n = q / 127 + kTiny;
    const int rate = globalData().sampleRate;
    switch (e) {
    case kMasterLevel: levelText(q, r, text, int(sizeof text)); break;
    // Pan centered at 64: r = 64 prints "+0".
    case kMasterPan: std::snprintf(text, sizeof text, "%+3d", r - 64); break;
    case kMasterReverb: std::snprintf(text, sizeof text, "   %5.3f", double(n)); break;
    case kMasterPredelay:
        // Predelay in seconds, from 1 to 4411 samples: q = 127 at 44100 gives 0.100 s.
        std::snprintf(text, sizeof text, " %4.3f s", double((q / 127 * 4410 + 1) / float(rate)));
        break;
    case kMasterTime:
        // 127 means endless. Below it, the time doubles every 10 steps from 0.05 s, so q = 100
        // gives 51.2 s.
        if (r == 127) {
            std::snprintf(text, sizeof text, "endless");
        } else {
            float t = std::pow(2.0f, q / 10) * 0.05f;
            std::snprintf(text, sizeof text, t < 100 ? " %4.2f s" : " %5.1f s", double(t));
        }
        break;
    case kMasterSize: std::snprintf(text, sizeof text, " %4.1f m", double(n * 99 + 1)); break;
    case kMasterStructure: case kMasterFusion: case kMasterDamping:
        std::snprintf(text, sizeof text, " %3.2f", double(n));
        break;
    default:
        if (const char* item = valueListText(masterDescriptors()[e].valueList, r))
            std::snprintf(text, sizeof text, "%s", item);
        else
            std::snprintf(text, sizeof text, "%d", r);
        break;
    }
    return text;
}
