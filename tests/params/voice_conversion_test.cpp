// Voice conversions from the voice entry table: every entry delivers the
// same floats, bit for bit, as the conversions written out case by case
// below, and the engine's smoothing and neutral voice are the ones it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/engine.h"
#include "engine/voice_entries.h"
#include "files/global_data.h"
#include "params/pi_base.h"
#include "params/value_lists.h"
#include "plugin/vst_synth.h"

using namespace vst;

namespace {

// A host callback that answers only the version query, with 2400, and returns 0 otherwise.
IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

// kUntouched fills every output before a conversion runs, so a value written to the wrong block,
// or not written at all, shows up as a mismatch.
constexpr float kTiny = 0.0000001f;
constexpr float kUntouched = -12345.0f;

// Compares the bit patterns rather than the values, so results that compare equal but differ in
// bits, such as 0.0 and -0.0, still fail.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Raw value q of entry e into target and current, each conversion written
// out on its own; `stored` are the program's raw values (the sync switches),
// `reverbSend` receives what is not a block entry.
void reference(int e, float q, bool immediate, const float* stored, float* target, float* current, float& reverbSend) {
    // r rounds q to the nearest whole number, with halves going down: 23.5 gives int(23.9999) =
    // 23. n is q scaled to 0..1 plus the tiny offset.
    int r = int(q + 0.4999f);
    float n = q / 127 + kTiny;
    const int rate = globalData().sampleRate;
    // targetImmediate writes current only when immediate is set; targetAlways writes both blocks
    // every time.
    auto targetImmediate = [&](float v) {
        target[e] = v;
        if (immediate) current[e] = v;
    };
    auto targetAlways = [&](float v) { target[e] = current[e] = v; };
    switch (e) {
    case 1: {
        float v = q / 127;
        // At q = 127 the result would be exactly 0; substituting 0.9999999 keeps it at about 1e-7.
        targetImmediate(1 - (v == 1 ? 0.9999999f : v));
        break;
    }
    case 2: case 3: targetImmediate(q / 127 + 1e-14f); break;
    case 4: case 9: case 11: case 14: targetAlways(n); break;
    case 5: targetAlways(n * n); break;
    case 6: case 8: case 10: target[e] = n; break;
    case 7: target[e] = ((q * q / 16129) + kTiny) * 24 / 192; break;
    // Raw 0 (after rounding) gives only the tiny floor; q = 127 gives 10^(20/20) = 10 plus kTiny.
    case 12: targetImmediate(r == 0 ? kTiny : std::pow(10.0f, (-60 + 80 * q / 127) / 20) + kTiny); break;
    case 13: case 23: case 45: case 50: case 55: targetImmediate(n); break;
    case 15: target[e] = current[e] = n; break;
    case 16: targetImmediate((q - 64) / 64 + kTiny); break;
    // The step is clamped to ±0.5, then doubled: q = 0 gives −64 / 126 ≈ −0.508, clamped to −0.5,
    // result −1.
    case 24: targetImmediate(2 * std::clamp((q - 64) / 126 + kTiny, -0.5f, 0.5f)); break;
    // Rounded values outside 0..8 fall back to 0.
    case 25: case 26: case 79: current[e] = float(r >= 0 && r <= 8 ? r : 0); break;
    case 27: {
        // The time is 10^(q/25) ms, converted to seconds; raw 0 gives only kTiny.
        float t = r > 0 ? std::pow(10.0f, q / 25) / 1000 : kTiny;
        float blocks = t * 1000 / globalData().blockMilliseconds;
        current[e] = 1 - std::pow(0.2f, 1 / blocks);
        break;
    }
    case 28: current[e] = float(r) / 192; break;
    case 30: current[e] = float(r - 48) / 192 + 0.6470571f + kTiny; break;
    case 31: {
        float d = (q - 50) * (q - 50) / 50;
        if (q < 50) d = -d;
        current[e] = d * 0.0000520833f + kTiny;
        break;
    }
    // 126 becomes 256 and 127 becomes 0; any other r gives 2r + 2.
    case 32: current[e] = float(r == 126 ? 256 : r == 127 ? 0 : 2 * r + 2); break;
    case 33: current[e] = float(r - 48) / 192 + kTiny; break;
    case 34:
        // Outside 0..6 nothing is written, so current keeps kUntouched and the entry under test
        // must also leave it alone.
        if (r >= 0 && r < 7) current[e] = float(r);
        break;
    case 35: case 36: case 37: case 38: case 39: case 46: case 52: case 53: case 58: case 59: case 60: case 61:
    case 78:
        current[e] = float(r);
        break;
    case 40:
        // The stored raw value of entry 58 chooses the branch: from 0.5 up, the reciprocal of the
        // units of the note length at index q/127 × 23; below that, n × 0.8.
        current[e] = stored[58] >= 0.5f ? 1.0f / float(noteLength(q / 127 * 23).units) : n * 0.8f;
        break;
    case 42: targetImmediate(float(rate) / 44100 * n * n + 0.00002f); break;
    case 43: targetImmediate(n * n * n); break;
    case 44: targetImmediate((q - 64) * 0.99f / 64 + kTiny); break;
    case 47: case 48:
        // The stored raw value of entry 52 being exactly 0 selects a squared gain scaled by rate /
        // 44100 and capped at 0.99; any other value selects the note-length units of n × 10.
        if (stored[52] == 0) {
            float g = q / 127 * 0.99f + kTiny;
            current[e] = std::min(float(rate) / 44100 * g * g, 0.99f);
        } else {
            current[e] = float(noteLength(n * 10).units);
        }
        break;
    case 49: targetImmediate(q / 127 * 0.99f + kTiny); break;
    case 51: current[e] = 345 * std::pow(2.0f, 6 * q / 128); break;
    case 54: current[e] = 40 * std::pow(2.0f, 8 * q / 127); break;
    case 56: targetImmediate(std::pow(10.0f, (-20 + 20 * q / 127) / 20) + kTiny); break;
    case 57: targetImmediate(std::pow(10.0f, (-12 + 72 * q / 127) / 20) * 0.03125f + kTiny); break;
    case 62: current[e] = n; break;
    // Entry 64 writes only reverbSend, leaving target and current at kUntouched.
    case 64: reverbSend = r == 0 ? kTiny : std::pow(10.0f, (-40 + 40 * q / 127) / 20) + kTiny; break;
    case 65: case 67: case 75: target[e] = ((q - 64) / 64 + kTiny) * 40; break;
    case 66: target[e] = n * 450 + 50; break;
    case 68: target[e] = n * 12000 + 4000; break;
    case 76: target[e] = n * 7800 + 200; break;
    case 77: target[e] = n * 4900 + 100; break;
    case 70: current[e] = float(r - 40) / 100 + kTiny; break;
    case 80: case 83: case 86: case 87: case 88: case 89: case 90: current[e] = n; break;
    case 81: case 82: current[e] = n * 1950 + 50; break;
    case 84: current[e] = float(r - 48); break;
    case 85: current[e] = float((r < 1 || r >= 17) ? 1 : r); break;
    default:
        // Entries 100–107 span 2^(±1) and 108–115 span 2^(±3), both with q = 64 giving 1; every
        // other unlisted entry takes q as it is.
        if (e >= 100 && e <= 107)
            current[e] = std::pow(2.0f, (q - 64) / 64);
        else if (e >= 108 && e <= 115)
            current[e] = std::pow(2.0f, 3 * (q - 64) / 64);
        else
            current[e] = q;
        break;
    }
}

struct VoiceConversion : testing::Test {
    // The same fixture as the parameter tests: the references depend on synth being declared
    // first.
    std::unique_ptr<CVSTSynth> synth = std::make_unique<CVSTSynth>(quietHost);
    CPIBase& pi = synth->getParameters();
    CEngine& engine = synth->getEngine();
    CVSTProgram& programs = synth->getPrograms();
};

}  // namespace

TEST_F(VoiceConversion, EveryEntryDeliversTheFloatsOfItsConversion) {
    // The raws include fractions that round each way, the list ends, and 128, which clamps to the
    // maximum.
    const float raws[] = {0, 0.4f, 1, 3, 7, 23.5f, 40, 48, 50, 61, 63.7f, 64, 80, 96, 100, 111, 126, 127, 128};
    CXPart& part = engine.part[0];
    const float* stored = programs.valuesOfPart(0);
    // The whole sweep runs once with both sync switches off and once with them on, so both
    // branches of the tempo-synced entries are compared.
    for (int sync = 0; sync < 2; ++sync) {
        // The tempo-synced forms of the chorus rate and the delay times.
        pi.setVoiceValue(0, kVoiceChorusSync, float(sync) / 127, true);
        pi.setVoiceValue(0, kVoiceDelaySync, float(sync) / 127, true);
        for (int e = 0; e < kVoiceEntries; ++e) {
            // The voice count reallocates slots, the phoneme set entry runs
            // commands and the sync switches deliver other entries too:
            // their own tests cover them.
            if (e == kVoiceVoices || e == kVoicePhonemeSet || e == kVoiceChorusSync || e == kVoiceDelaySync) continue;
            const ParamDescriptor& d = pi.voiceDescriptor(e);
            for (float raw : raws)
                for (bool immediate : {false, true}) {
                    // x is the normalised value a host would send, clamped so that 128 lands on 1.
                    float x = std::clamp(raw / d.maximum, 0.0f, 1.0f);
                    float previous = stored[e];
                    // q is the raw value the conversion should see: when x equals the stored
                    // value's normalised form, the stored raw value is reused instead of x ×
                    // maximum.
                    float q = x == previous / d.maximum ? previous : x * d.maximum;
                    // List entries cap q at their list end, as the voice count is capped at 16.
                    if (d.listMaximum > 0 && q > d.listMaximum) q = d.listMaximum;

                    float target[kVoiceEntries], current[kVoiceEntries], send = kUntouched;
                    std::fill(target, target + kVoiceEntries, kUntouched);
                    std::fill(current, current + kVoiceEntries, kUntouched);
                    reference(e, q, immediate, stored, target, current, send);

                    // Resetting the part's fields to the sentinel means only what this call writes
                    // is compared.
                    part.target[e] = part.current[e] = part.reverbSendTarget = kUntouched;
                    pi.setVoiceValue(0, e, x, immediate);
                    // ASSERT stops the test at the first differing entry, which keeps the output
                    // to the first mismatch.
                    ASSERT_TRUE(sameBits(part.target[e], target[e]))
                        << "entry " << e << " raw " << raw << ": target " << part.target[e] << ", not " << target[e];
                    ASSERT_TRUE(sameBits(part.current[e], current[e]))
                        << "entry " << e << " raw " << raw << ": current " << part.current[e] << ", not " << current[e];
                    ASSERT_TRUE(sameBits(part.reverbSendTarget, send)) << "entry " << e << " raw " << raw;
                }
        }
    }
}

TEST(VoiceEntryTable, SmoothingAndNeutralVoiceAreTheEnginesOwn) {
    // The entries the control step glides: 15 is written to both blocks and
    // must keep the user's value.
    for (int e = 0; e < kVoiceEntries; ++e) {
        // Entry 15 is excluded because its conversion writes both blocks itself, and a glide would
        // otherwise overwrite the user's value.
        bool smoothed = (e >= 1 && e <= 24 && e != 15) || (e >= 42 && e <= 45) || e == 49 || e == 50 ||
                        (e >= 55 && e <= 57) || (e >= 65 && e <= 68) || (e >= 75 && e <= 77);
        EXPECT_EQ(voiceEntryRow(e).smoothed, smoothed) << e;
    }

    // The neutral voice, value by value.
    float c[kVoiceEntries] = {};
    // Entries not set here are expected to be exactly zero in the neutral voice.
    const float tiny = 0.0000001f;
    c[1] = 1 - 0.9999999f;
    c[2] = c[3] = 1e-14f;
    c[4] = c[5] = c[6] = c[9] = c[10] = c[11] = tiny;
    c[7] = tiny * 24 / 192;
    c[12] = std::pow(10.0f, (-60 + 80 * 80.0f / 127) / 20) + tiny;
    c[13] = 64.0f / 127 + tiny;
    c[14] = 32.0f / 127 + tiny;
    c[16] = tiny;
    c[24] = 2 * tiny;
    c[28] = 3.0f / 192;
    c[30] = 0.6470571f + tiny;
    c[31] = tiny;
    // Entry 29 holds the sum of entries 30 and 31.
    c[29] = c[30] + c[31];
    c[32] = 16;
    c[65] = c[67] = c[75] = tiny * 40;
    c[66] = 64.0f / 127 * 450 + 50;
    c[68] = 64.0f / 127 * 12000 + 4000;
    c[76] = 64.0f / 127 * 7800 + 200;
    c[77] = 64.0f / 127 * 4900 + 100;
    c[80] = tiny;
    c[81] = c[82] = tiny * 1950 + 50;
    for (int e = 100; e < 116; ++e) c[e] = 1;
    for (int e = 128; e < 184; ++e) c[e] = 0.88f;
    for (int e = 256; e < 304; ++e) c[e] = 1;

    // A bare engine on the heap, without a synth around it, so only the neutral-voice code fills
    // part 2.
    auto engine = std::make_unique<CEngine>();
    engine->loadNeutralVoice(2);
    for (int e = 0; e < kVoiceEntries; ++e) {
        EXPECT_TRUE(sameBits(engine->part[2].current[e], c[e])) << e << ": " << engine->part[2].current[e];
        // Both current and target must equal the expected value, so a neutral voice starts with
        // nothing left to glide.
        EXPECT_TRUE(sameBits(engine->part[2].target[e], c[e])) << e;
    }
}
