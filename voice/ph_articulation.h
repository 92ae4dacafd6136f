// What the articulation builders of CPHEvent share (ph_vowels.cpp,
// ph_plosives.cpp, ph_nasals.cpp, ph_liquids.cpp, ph_fricatives.cpp): the
// phoneme ids they single out, the model slots they read by name, the locus
// of each place of articulation and the timings several of them use.
#pragma once

#include "voice/phoneme_inventory.h"

namespace articulation {

// Phoneme ids (2 x the phoneme number) the builders single out.
enum : int {
    kB = 12, kCH = 14, kD = 16, kDH = 18, kG = 28, kHH = 30, kJH = 36, kK = 38, kL = 40, kM = 42,
    kN = 44, kNG = 46, kP = 52, kR = 54, kT = 60, kV = 68, kW = 70, kY = 72, kZ = 74,
};

constexpr int kNoId = kNoPhonemeId;  // no phoneme in a note's id list

// The two model slots of a phoneme id: the first half (A) is the id
// itself, the second half (B) the slot after it.
constexpr int slotA(int id) { return id; }
constexpr int slotB(int id) { return id + 1; }

// The first half of R carries the trill.
constexpr int kTrillSlot = slotA(kR);
// The second halves of z, dh and v hold their own resonance, which they
// sing from when no vowel precedes them.
constexpr int kZResonance = slotB(kZ), kDHResonance = slotB(kDH), kVResonance = slotB(kV);

// A place of articulation of a stop. F2 at the closure follows the vowel
// beside it by its locus equation, F2 = slope x vowel F2 + intercept; a
// vowel before the stop bends its F2 half way there, and the release into
// the next phoneme starts from it.
struct Locus {
    float slope, intercept;  // the locus equation (Hz)
    float thirdRatio;        // F3 at the closure as a multiple of its F2 (the velar pinch); 0: F3 keeps its own
    // The release: F1 at the burst (Hz; 0 keeps the phoneme's own), the
    // levels of F1..F3 (F4..F8 are silent) and the ramp to the phoneme's
    // own formants (seconds at articulation scale 1).
    float releaseF1;
    float releaseLevel[3];
    float releaseRamp;

    float secondFormant(float vowelF2) const { return slope * vowelF2 + intercept; }
};

constexpr Locus kLabialLocus{0.813f, 231, 0, 50, {0.5f, 0, 0}, 0.02f};
constexpr Locus kAlveolarLocus{0.38f, 1223, 0, 0, {1, 1, 0.5f}, 0.03f};
// A velar closure moves forward beside a front vowel.
constexpr Locus kVelarFrontLocus{0.261f, 1814, 1.06f, 0, {1, 1, 0.5f}, 0.03f};
constexpr Locus kVelarBackLocus{1.223f, 170, 1.06f, 0, {1, 1, 0.5f}, 0.03f};

// The locus group (phoneme inventory) of the front vowels.
constexpr int kFrontLocusGroup = 2;

// The velar row beside the phoneme of `id` in a model of `language`.
inline const Locus& velarLocus(int language, int id) {
    const int n = id / 2;
    return locusGroup(phonemeLanguage(language, n), n) == kFrontLocusGroup ? kVelarFrontLocus : kVelarBackLocus;
}

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace articulation
