/*
 * Holds a phoneme model: each slot has kFormants filters (frequency, level, bandwidth) and kBands
 * spectral values, and each phoneme number owns the pair of slots 2n and 2n+1 and one shared
 * time-model row. A .phd file is read whole, checked by damage(), unpacked by loadPadded into the
 * file-side arrays (fileValues, fileFurther, fileF, fileSU and the rest), and then
 * deriveFromFileBlocks turns those into timeModel, formants and spectra. saveBytes writes the same
 * byte layout back from the file-side arrays, while writeRecord and readRecord stream the derived
 * model through CUFile. Slot accessors go through dataSlot, which clamps a slot and may redirect
 * it to a substitute. The editor calls map 0..1 values onto the time model, using the label table
 * that selectSlot chose.
 */
#include "voice/phoneme.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "files/cu_file.h"
#include "files/o_system.h"
#include "platform/file_io.h"
#include "support/numeric.h"

namespace {

constexpr size_t kMaxPhdBytes = 1u << 20;  // a set is 82,080 bytes; bounds a wrong file
constexpr int kSlotsWithClass = 78;  // the constructor classes the English slots only

// Pins a slot into 0..kPhonemeSlots-1 instead of rejecting it, e.g. -3 becomes 0.
int clampSlot(int slot) { return slot < 0 ? 0 : slot >= kPhonemeSlots ? kPhonemeSlots - 1 : slot; }

// Formants 1..8 carry a voiced phoneme's sound; 9 is the anti-resonance and
// 10 the glottal formant, which the part's own values replace.
constexpr int kSoundingFormants = 8;

// Index 0 is frequency and 1 is level; a formant counts only if both are positive and finite, so
// NaN and infinity never count.
bool sounds(const float (&filter)[CPhoneme::kFormants][3]) {
    for (int k = 0; k < kSoundingFormants; ++k)
        if (filter[k][0] > 0 && filter[k][1] > 0 && std::isfinite(filter[k][0]) && std::isfinite(filter[k][1]))
            return true;
    return false;
}

// memcpy reinterprets the bits without breaking aliasing rules; toBits is its exact inverse, so a
// float survives a save and load bit for bit.
float toFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t toBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Reads little-endian values from a buffer of the full file size.
struct ByteReader {
    const uint8_t* data;
    // No bounds checks here: every caller must first make sure the buffer holds kFileSize bytes,
    // which damage() does.
    uint8_t byte(size_t at) const { return data[at]; }
    // The swap on big-endian hosts makes the result equal the little-endian value in the file on
    // any host.
    uint32_t u32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, data + at, 4);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
        return v;
    }
    // Built from single bytes, so this is the same on any host.
    uint16_t u16(size_t at) const { return uint16_t(data[at] | data[at + 1] << 8); }
    float f32(size_t at) const { return toFloat(u32(at)); }
};

// Writes the low byte first, the same order ByteReader reads.
void put32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

void put16(uint8_t* out, uint16_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
}

// Reference vowel formants F1..F6 of the English vowel slots; any slot not
// listed reads kNeutral.
struct VowelReference {
    int slot;
    float hz[6];
};
const float kNeutral[6] = {500, 1500, 2500, 3500, 4500, 5500};
const VowelReference kVowels[] = {
    {0, {730, 1280, 2640, 3560, 4600, 5600}},  {1, {730, 1280, 2640, 3560, 4600, 5600}},
    {2, {700, 1670, 2460, 3610, 4600, 5600}},  {3, {700, 1670, 2460, 3610, 4600, 5600}},
    {4, {540, 1330, 2620, 3580, 4600, 5600}},  {5, {540, 1330, 2620, 3580, 4600, 5600}},
    {6, {650, 1050, 2640, 3600, 4600, 5600}},  {7, {650, 1050, 2640, 3600, 4600, 5600}},
    {8, {700, 1240, 2640, 3610, 4600, 5600}},  {9, {560, 970, 2550, 3580, 4600, 5600}},
    {10, {700, 1330, 2660, 3560, 4600, 5600}}, {11, {540, 1940, 2400, 3600, 4600, 5600}},
    {20, {630, 1760, 2500, 3580, 4600, 5600}}, {21, {630, 1620, 2550, 3580, 4600, 5600}},
    {22, {450, 1330, 1920, 3600, 4600, 5600}}, {23, {450, 1330, 1920, 3600, 4600, 5600}},
    {24, {609, 1850, 2550, 3600, 4600, 5600}}, {25, {450, 2030, 2550, 3600, 4600, 5600}},
    {32, {500, 1850, 2480, 3590, 4600, 5600}}, {33, {520, 1690, 2480, 3590, 4600, 5600}},
    {34, {320, 2190, 2880, 3580, 4600, 5600}}, {35, {320, 2190, 2880, 3580, 4600, 5600}},
    {48, {540, 1060, 2460, 3610, 4600, 5600}}, {49, {520, 970, 2350, 3610, 4600, 5600}},
    {50, {540, 1060, 2480, 3580, 4600, 5600}}, {51, {450, 1920, 2440, 3580, 4600, 5600}},
    {64, {480, 1150, 2500, 3600, 4600, 5600}}, {65, {480, 1300, 2500, 3600, 4600, 5600}},
    {66, {350, 1220, 2260, 3560, 4600, 5600}}, {67, {350, 1220, 2260, 3560, 4600, 5600}},
    {72, {260, 2030, 2550, 3550, 4600, 5600}}, {73, {260, 2030, 2550, 3550, 4600, 5600}},
};

// A linear search where the first match wins; a slot not in the table, such as 12, gets kNeutral.
const float* referenceFormants(int slot) {
    for (const VowelReference& v : kVowels)
        if (v.slot == slot) return v.hz;
    return kNeutral;
}

// The engine's LFO rate curve (24-bit phase increment per block): the
// generated table of 2^(t/256) x 256 over 4096 segments, flat in segment 0.
double lfoRateCurve(float x) {
    // One unit of x spans 4096 segments, so x = 0.5 gives t = 2048 and f(2048) = 2^8 x 256 =
    // 65536, which editorDisplay shows as 65536 / 64 = 1024.00.
    double t = double(x) * 4096.0;
    int i = numeric::toInt<int>(t, 0, 4095, 0);
    auto f = [](double j) { return std::exp2(j / 256.0) * 256.0; };
    if (i == 0) return f(0);
    // Linear interpolation between neighbouring segments; the fraction t - i weights f(i + 1).
    return f(i) + (t - i) * (f(i + 1) - f(i));
}

// Editor mapping of each value type in the plain label set: the time-model
// value it edits and the scale of seconds (0 for a level).
struct EditorSlot {
    const char* label;
    // Index into a timeModel row, or -1 where the type has no value.
    int value;
    float scale;
};
// Types 1..15 map to entries 0..14: three groups of five, one group for each noise segment.
const EditorSlot kPlain[CPhoneme::kEditorTypes] = {
    {"Level", CPhoneme::kLevel1, 0},      {"Time", CPhoneme::kTime1, 0.254f},
    {"Attack", CPhoneme::kAttack1, 0.127f}, {"Sustain", CPhoneme::kSustain1, 0.127f},
    {"Decay", CPhoneme::kDecay1, 0.127f}, {"Level", CPhoneme::kLevel2, 0},
    {"Time", CPhoneme::kTime2, 0.254f},   {"Attack", CPhoneme::kAttack2, 0.127f},
    {"Sustain", CPhoneme::kSustain2, 0.127f}, {"Decay", CPhoneme::kDecay2, 0.127f},
    {"Level", CPhoneme::kLevel3, 0},      {"Time", CPhoneme::kTime3, 0.254f},
    {"Attack", CPhoneme::kAttack3, 0.127f}, {"Sustain", CPhoneme::kSustain3, 0.127f},
    {"Decay", CPhoneme::kDecay3, 0.127f},
};
// Trill label set: -1 marks a type that cannot be edited there.
const EditorSlot kTrill[CPhoneme::kEditorTypes] = {
    {"Level", -1, 0},      {"Time", CPhoneme::kTime1, 0.254f}, {"Trill frq", CPhoneme::kTrillRate, 0},
    {"undef", -1, 0},      {"undef", -1, 0},                   {"Level", -1, 0},
    {"Time", CPhoneme::kTime2, 0.254f}, {"Trill amnt", CPhoneme::kTrillAmount, 0}, {"undef", -1, 0},
    {"undef", -1, 0},      {"Level", -1, 0},                   {"Time", CPhoneme::kTime3, 0.254f},
    {"undef", -1, 0},      {"undef", -1, 0},                   {"undef", -1, 0},
};

// Example: 1.5 gives 1 and -0.2 gives 0.
float clamp01(float x) { return x >= 0 && x <= 1 ? x : x > 1 ? 1.0f : 0.0f; }  // NaN -> 0

}  // namespace

// Slot k's formant j starts at (2j+1) x 500 Hz (500, 1500, 2500, ...), with level 1 and bandwidth
// 30; only the first kSlotsWithClass slots get a class, taken from their phoneme number slot/2.
CPhoneme::CPhoneme() {
    std::snprintf(name, sizeof name, "%s", "Factory phoneme model");
    for (int slot = 0; slot < kSlotsWithClass; ++slot) slotClasses[slot] = phonemeClass(language, slot / 2);
    for (int slot = 0; slot < kPhonemeSlots; ++slot)
        for (int j = 0; j < kFormants; ++j) {
            formants[slot][j][0] = float((2 * j + 1) * 500);
            formants[slot][j][1] = 1.0f;
            formants[slot][j][2] = 30.0f;
        }
}

// The class comes from the resolved slot, so a substituted slot reports its substitute's class.
int CPhoneme::slotClass(int slot) const { return slotClasses[dataSlot(slot)]; }

bool CPhoneme::isVoicedContinuant(int slot) const {
    int c = slotClass(slot);
    return c == kClassVowel || c == kClassLiquid || c == kClassNasal;
}

// An out-of-range index is clamped here, whereas setFormant ignores it.
void CPhoneme::formant(int slot, int index, float& frequency, float& level, float& bandwidth) const {
    int s = dataSlot(slot);
    int k = index < 0 ? 0 : index >= kFormants ? kFormants - 1 : index;
    frequency = formants[s][k][0];
    level = formants[s][k][1];
    bandwidth = formants[s][k][2];
}

void CPhoneme::setFormant(int slot, int index, float frequency, float level, float bandwidth) {
    if (index < 0 || index >= kFormants) return;
    int s = dataSlot(slot);
    formants[s][index][0] = frequency;
    formants[s][index][1] = level;
    formants[s][index][2] = bandwidth;
}

// Returns 0 for a band outside 0..kBands-1.
float CPhoneme::spectralValue(int slot, int band) const {
    if (band < 0 || band >= kBands) return 0;
    return spectra[dataSlot(slot)][band];
}

void CPhoneme::setSpectralValue(int slot, int band, float value) {
    if (band < 0 || band >= kBands) return;
    spectra[dataSlot(slot)][band] = value;
}

void CPhoneme::trill(int slot, float& rate, float& amount) const {
    // The time-model row is indexed by phoneme number, so both slots of a pair read the same
    // trill.
    const float* t = timeModel[dataSlot(slot) / 2];
    rate = t[kTrillRate];
    amount = t[kTrillAmount];
}

// The segment is clamped to 0..2. For a fricative with a positive duration, sustain becomes
// whatever is left after attack and decay: 0.3 s with attack 0.05 and decay 0.1 gives 0.15, and if
// attack plus decay exceed the duration it gives 0.
NoiseSegment CPhoneme::noiseEnvelope(int slot, int segment, float duration) const {
    int s = dataSlot(slot);
    int g = segment < 0 ? 0 : segment > 2 ? 2 : segment;
    const float* t = timeModel[s / 2];
    NoiseSegment out;
    out.level = t[kLevel1 + g];
    out.time = t[kTime1 + g];
    out.attack = t[kAttack1 + g];
    out.decay = t[kDecay1 + g];
    out.sustain = t[kSustain1 + g];
    if (duration > 0 && slotClasses[s] == kClassFricative) {
        float rest = duration - (out.attack + out.decay);
        out.sustain = rest > 0 ? rest : 0;
    }
    return out;
}

// The language is resolved per phoneme number, slot/2, before the flag is looked up.
int CPhoneme::spectralFlagOf(int slot) const { return spectralFlag(phonemeLanguage(language, slot / 2), slot); }

int CPhoneme::phonemeClassOf(int number) const { return phonemeClass(phonemeLanguage(language, number), number); }

// Reads slotClasses and the arrays directly, not through dataSlot, so dataSlot can call this
// without recursing. Voiced continuants need a sounding formant in either half; fricatives and
// plosives need a positive finite level in some segment and a positive finite band in the even
// slot.
bool CPhoneme::hasData(int number) const {
    if (number < 0 || number >= kPhonemeNumbers) return false;
    const int a = 2 * number;
    switch (slotClasses[a]) {
    case kClassVowel:
    case kClassLiquid:
    case kClassNasal:
        return sounds(formants[a]) || sounds(formants[a + 1]);
    case kClassFricative:
    case kClassPlosive: {
        const float* t = timeModel[number];
        bool noise = false, spectrum = false;
        for (int g = 0; g < 3; ++g) noise |= t[kLevel1 + g] > 0 && std::isfinite(t[kLevel1 + g]);
        for (int b = 0; b < kBands; ++b) spectrum |= spectra[a][b] > 0 && std::isfinite(spectra[a][b]);
        return noise && spectrum;
    }
    default:
        return false;
    }
}

// In English mode, a phoneme numbered from kEnglishPhonemes up to below kGermanPhonemes keeps its
// own slot only if it carries data; every other slot goes to substituteSlot.
int CPhoneme::dataSlot(int slot) const {
    slot = clampSlot(slot);
    const int n = slot / 2;
    if (languageIndex(language) == kLanguageEnglish && n >= kEnglishPhonemes && n < kGermanPhonemes && hasData(n))
        return slot;
    return substituteSlot(language, slot);
}

// trillLabels picks which table editorLabel, isEditable, setEditorValue, editorValue and
// editorDisplay use, so select a slot before editing it.
void CPhoneme::selectSlot(int slot) {
    selected = clampSlot(slot);
    trillLabels = articulation != 0 && slotClass(selected) == kClassLiquid;
}

// Types are 1-based; a type outside 1..kEditorTypes reads "undef".
const char* CPhoneme::editorLabel(int type) const {
    if (type < 1 || type > kEditorTypes) return "undef";
    return (trillLabels ? kTrill : kPlain)[type - 1].label;
}

// Entries with value -1 are not editable.
bool CPhoneme::isEditable(int type) const {
    return type >= 1 && type <= kEditorTypes && (trillLabels ? kTrill : kPlain)[type - 1].value >= 0;
}

// Trill rate maps to 0.71..0.97, which keeps any edited rate above the 0.7 cut in
// deriveFromFileBlocks. A level is 10000^(x-1): x = 1 gives 1, x = 0.5 gives 0.01, x = 0 gives
// 0.0001. A time is scale x x, e.g. Time at 0.5 gives 0.127 s.
void CPhoneme::setEditorValue(int type, int slot, float x) {
    if (!isEditable(type)) return;
    const EditorSlot& e = (trillLabels ? kTrill : kPlain)[type - 1];
    x = clamp01(x);
    float* t = timeModel[dataSlot(slot) / 2];
    if (e.value == kTrillRate)
        t[kTrillRate] = 0.26f * x + 0.71f;
    else if (e.value == kTrillAmount)
        t[kTrillAmount] = x;
    else if (e.scale == 0)
        t[e.value] = std::pow(10000.0f, x - 1.0f);
    else
        t[e.value] = e.scale * x;
}

// The inverse of setEditorValue, clamped to 0..1. A level of 0.01 gives log(0.01)/log(10000) + 1 =
// -0.5 + 1 = 0.5, and a level of zero or below gives 0.
float CPhoneme::editorValue(int type, int slot) const {
    if (!isEditable(type)) return 0;
    const EditorSlot& e = (trillLabels ? kTrill : kPlain)[type - 1];
    const float* t = timeModel[dataSlot(slot) / 2];
    float v = t[e.value];
    if (e.value == kTrillRate) return clamp01((v - 0.71f) / 0.26f);
    if (e.value == kTrillAmount) return clamp01(v);
    if (e.scale == 0) return v > 0 ? clamp01(std::log(v) / std::log(10000.0f) + 1.0f) : 0.0f;
    return clamp01(v / e.scale);
}

// A null or zero-size buffer is left untouched. A level shows 60 x (1 - value), so 0.5 displays
// "-30 dB", and a time of 0.127 s displays " 127 ms".
void CPhoneme::editorDisplay(int type, int slot, char* text, size_t size) const {
    if (!text || !size) return;
    if (!isEditable(type)) {
        std::snprintf(text, size, "no value");
        return;
    }
    const EditorSlot& e = (trillLabels ? kTrill : kPlain)[type - 1];
    const float* t = timeModel[dataSlot(slot) / 2];
    if (e.value == kTrillRate)
        std::snprintf(text, size, "%5.2f", lfoRateCurve(t[kTrillRate]) / 64.0);
    else if (e.value == kTrillAmount)
        std::snprintf(text, size, "%3.2f", double(t[kTrillAmount]));
    else if (e.scale == 0)
        std::snprintf(text, size, "-%2.0f dB", double(60.0f * (1.0f - editorValue(type, slot))));
    else
        std::snprintf(text, size, "%4.0f ms", double(t[e.value]) * 1000.0);
}

void CPhoneme::resetVowelFormants() {
    float level[6], ratio[6];
    for (int j = 0; j < 6; ++j) {
        level[j] = formants[0][j][1];
        // A zero or broken slot-0 frequency would make every bandwidth
        // infinite; such a ratio counts as zero instead.
        float r = formants[0][j][2] / formants[0][j][0];
        ratio[j] = std::isfinite(r) ? r : 0.0f;
    }
    for (int slot = 0; slot < kSlotsWithClass; ++slot) {
        if (slotClasses[slot] != kClassVowel) continue;
        const float* hz = referenceFormants(slot);
        for (int j = 0; j < 6; ++j) {
            formants[slot][j][0] = hz[j];
            formants[slot][j][1] = level[j];
            formants[slot][j][2] = hz[j] * ratio[j];
        }
    }
}

// An out-of-range slot is ignored rather than clamped; the reference is looked up for the resolved
// slot, so a substituted slot resets its substitute.
void CPhoneme::resetSlotFormants(int slot) {
    if (slot < 0 || slot >= kPhonemeSlots) return;
    const int s = dataSlot(slot);
    const float* hz = referenceFormants(s);
    for (int j = 0; j < 6; ++j) {
        float r = formants[0][j][2] / formants[0][j][0];
        formants[s][j][0] = hz[j];
        formants[s][j][1] = formants[0][j][1];
        formants[s][j][2] = hz[j] * (std::isfinite(r) ? r : 0.0f);
    }
}

void CPhoneme::copyPhoneme(int slot, PhonemeData& out) const {
    // slot & ~1 picks the even slot of the pair, e.g. 7 becomes 6; each half is then resolved
    // through dataSlot on its own.
    const int first = (slot & ~1) & (kPhonemeSlots - 1);
    for (int h = 0; h < 2; ++h) {
        const int s = dataSlot(first + h);
        std::memcpy(out.filter[h], formants[s], sizeof out.filter[h]);
        std::memcpy(out.spectrum[h], spectra[s], sizeof out.spectrum[h]);
    }
    std::memcpy(out.time, timeModel[dataSlot(first) / 2], sizeof out.time);
}

// Writes through dataSlot, so pasting onto a substituted phoneme changes the substitute's data.
void CPhoneme::pastePhoneme(int slot, const PhonemeData& data) {
    const int first = (slot & ~1) & (kPhonemeSlots - 1);
    for (int h = 0; h < 2; ++h) {
        const int s = dataSlot(first + h);
        std::memcpy(formants[s], data.filter[h], sizeof data.filter[h]);
        std::memcpy(spectra[s], data.spectrum[h], sizeof data.spectrum[h]);
    }
    std::memcpy(timeModel[dataSlot(first) / 2], data.time, sizeof data.time);
}

void CPhoneme::copyFrom(const CPhoneme& source) {
    // The guard skips assigning an object to itself.
    if (&source != this) *this = source;
}

// Sets 24..31 map to FS01..FS08 (26 gives FS03), sets 40..55 to UserSet01..UserSet16, and any
// other set falls back to FS01.
void CPhoneme::loadFileName(int set, char* out, size_t size) {
    if (set >= 24 && set <= 31)
        std::snprintf(out, size, "FS%02d", set - 23);
    else if (set >= 40 && set <= 55)
        std::snprintf(out, size, "UserSet%02d", set - 39);
    else
        std::snprintf(out, size, "FS01");
}

// Sets 1..16 map to User01..User16 and 40..55 share the load names; any other set gets no name, so
// saveSet refuses it.
bool CPhoneme::saveFileName(int set, char* out, size_t size) {
    if (set >= 1 && set <= 16)
        std::snprintf(out, size, "User%02d", set);
    else if (set >= 40 && set <= 55)
        std::snprintf(out, size, "UserSet%02d", set - 39);
    else
        return false;
    return true;
}

// Reads only the header and name bytes. out is emptied first, so any failure leaves an empty
// title; the extra zero byte in name terminates a name that fills all kNameLen bytes.
bool CPhoneme::setTitle(int set, char* out, size_t size) {
    if (!out || !size) return false;
    out[0] = 0;
    char file[32], relative[64];
    loadFileName(set, file, sizeof file);
    std::snprintf(relative, sizeof relative, "Data/%s.phd", file);
    COSystem system;
    std::FILE* f = std::fopen(system.path(relative), "rb");
    if (!f) return false;
    uint8_t head[kOuterHeader + 40 + kNameLen] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got < sizeof head || std::memcmp(head + 8, "PHONEMES", 8) != 0 ||
        std::memcmp(head + kOuterHeader, kInnerMagic, 40) != 0)
        return false;
    char name[kNameLen + 1] = {};
    std::memcpy(name, head + kOuterHeader + 40, kNameLen);
    std::snprintf(out, size, "%s", name);
    return true;
}

// setNumber is overwritten with the requested set after a successful load, replacing the value
// read from the file.
bool CPhoneme::loadSet(int set) {
    char file[32];
    loadFileName(set, file, sizeof file);
    if (!load(file)) return false;
    setNumber = set;
    return true;
}

bool CPhoneme::saveSet(int set) const {
    char file[32], relative[64];
    if (!saveFileName(set, file, sizeof file)) return false;
    std::snprintf(relative, sizeof relative, "Data/%s.phd", file);
    COSystem system;
    return savePath(system.path(relative));
}

// A null fileName becomes an empty name.
bool CPhoneme::load(const char* fileName, std::string* why) {
    char relative[COSystem::kPathLen];
    std::snprintf(relative, sizeof relative, "Data/%s.phd", fileName ? fileName : "");
    COSystem system;
    return loadPath(system.path(relative), why);
}

// readWholeFile refuses files over kMaxPhdBytes. After a read, why gets damage()'s text, which is
// empty for an intact file.
bool CPhoneme::loadPath(const char* path, std::string* why) {
    std::vector<uint8_t> data;
    std::string reason;
    if (!path || !platform::readWholeFile(path, kMaxPhdBytes, data, reason)) {
        if (why) *why = path ? reason : "no file name";
        return false;
    }
    if (why) *why = damage(data.data(), data.size());
    return loadBytes(data.data(), data.size());
}

// Checks run in order: outer tag, then inner magic if present, then full length. Null data counts
// as size 0, and a file longer than kFileSize passes.
std::string CPhoneme::damage(const uint8_t* data, size_t size) {
    if (!data) size = 0;
    if (size < 16 || std::memcmp(data + 8, "PHONEMES", 8) != 0) return "not a phoneme data file";
    if (size >= kOuterHeader + 40 && std::memcmp(data + kOuterHeader, kInnerMagic, 40) != 0)
        return "an unknown phoneme data version";
    if (size < kFileSize)
        return "cut short: " + std::to_string(size) + " of its " + std::to_string(kFileSize) + " bytes";
    return "";
}

bool CPhoneme::loadBytes(const uint8_t* data, size_t size) {
    if (!damage(data, size).empty()) return false;
    return loadPadded(data);
}

// Layout: the inner header at kOuterHeader holds a 40-byte magic, the name at 40, and 16-bit set,
// language and articulation at 128, 130 and 132. Each record after the headers holds 5 values at
// 0, the kept value at 20, flags at 24, further values at 36, then 16-byte groups from 60 with two
// fileF and two fileSU floats; the second float of each pair goes kBlockFloats further on.
bool CPhoneme::loadPadded(const uint8_t* data) {
    ByteReader in{data};
    const size_t inner = kOuterHeader;

    for (int i = 0; i < kNameLen; ++i) name[i] = char(in.byte(inner + 40 + i));
    name[kNameLen] = 0;
    setNumber = in.u16(inner + 128);
    language = in.u16(inner + 130);
    articulation = in.u16(inner + 132);

    for (int r = 0; r < kPhonemeSlots; ++r) {
        size_t at = kOuterHeader + kInnerHeader + size_t(r) * kRecordSize;
        for (int v = 0; v < 5; ++v) fileValues[v][r] = in.f32(at + 4 * v);
        fileKept[r] = in.f32(at + 20);
        for (int k = 0; k < kFlags; ++k) fileFlags[k][r] = in.u32(at + 24 + 4 * k) != 0;
        for (int k = 0; k < kFurther; ++k) fileFurther[k][r] = in.f32(at + 36 + 4 * k);
        for (int j = 0; j < kRecordFloats; ++j) {
            size_t q = at + 60 + 16 * size_t(j);
            fileF[kRecordFloats * r + j] = in.f32(q);
            fileF[kBlockFloats + kRecordFloats * r + j] = in.f32(q + 4);
            fileSU[kRecordFloats * r + j] = in.f32(q + 8);
            fileSU[kBlockFloats + kRecordFloats * r + j] = in.f32(q + 12);
        }
    }
    // Leaves the derived model consistent with the file arrays just read.
    deriveFromFileBlocks();
    return true;
}

// Phoneme n reads records 2n and 2n+1, e.g. phoneme 5 reads 10 and 11. Segments 1 and 3 come from
// the even and odd record's values and segment 2 from the even record's further fields. Liquids
// take only times and the trill, so their level, attack, decay and sustain values stay as they
// were.
void CPhoneme::deriveFromFileBlocks() {
    for (int r = 0; r < kPhonemeSlots; ++r) {
        slotClasses[r] = phonemeClassOf(r / 2);
        // A liquid without a real trill rate does not trill. Only the even
        // record holds the trill; the odd record's fields at these offsets
        // are segment-3 values and kept data.
        if ((r & 1) == 0 && slotClasses[r] == kClassLiquid && fileValues[kRecAttack][r] < 0.7f)
            fileFurther[2][r] = 0;
    }
    for (int n = 0; n < kPhonemeNumbers; ++n) {
        int a = 2 * n, b = 2 * n + 1;
        float* t = timeModel[n];
        t[kTime1] = fileValues[kRecTime][a];
        t[kTime2] = fileFurther[1][a];
        t[kTime3] = fileValues[kRecTime][b];
        if (phonemeClassOf(n) == kClassLiquid) {
            t[kTrillRate] = fileValues[kRecAttack][a];
            t[kTrillAmount] = fileFurther[2][a];
            continue;
        }
        t[kLevel1] = fileValues[kRecLevel][a];
        t[kLevel2] = fileFurther[0][a];
        t[kLevel3] = fileValues[kRecLevel][b];
        t[kAttack1] = fileValues[kRecAttack][a];
        t[kAttack2] = fileFurther[2][a];
        t[kAttack3] = fileValues[kRecAttack][b];
        t[kDecay1] = fileValues[kRecDecay][a];
        t[kDecay2] = fileFurther[3][a];
        t[kDecay3] = fileValues[kRecDecay][b];
        t[kSustain1] = fileValues[kRecSustain][a];
        t[kSustain2] = fileFurther[4][a];
        t[kSustain3] = fileValues[kRecSustain][b];
    }
    for (int s = 0; s < kPhonemeSlots; ++s) {
        for (int k = 0; k < kFormants; ++k)
            for (int c = 0; c < 3; ++c) formants[s][k][c] = fileF[kFormantGroup * s + 3 * k + c];
        for (int band = 0; band < kBands; ++band) spectra[s][band] = fileSU[kRecordFloats * s + band];
    }
}

// out must hold kFileSize bytes. Zero-filling first leaves padding and unused name bytes zero; the
// name is copied without a terminator, matching the kNameLen field that loadPadded reads.
void CPhoneme::saveBytes(uint8_t* out) const {
    std::memset(out, 0, kFileSize);
    std::memcpy(out, "QUORIX", 6);
    std::memcpy(out + 8, "PHONEMES", 8);
    std::memcpy(out + 16, "QLRN", 4);
    uint8_t* inner = out + kOuterHeader;
    std::memcpy(inner, kInnerMagic, 40);
    std::memcpy(inner + 40, name, strnlen(name, kNameLen));
    put16(inner + 128, uint16_t(setNumber));
    put16(inner + 130, uint16_t(language));
    put16(inner + 132, uint16_t(articulation));
    for (int r = 0; r < kPhonemeSlots; ++r) {
        uint8_t* at = out + kOuterHeader + kInnerHeader + size_t(r) * kRecordSize;
        for (int v = 0; v < 5; ++v) put32(at + 4 * v, toBits(fileValues[v][r]));
        put32(at + 20, toBits(fileKept[r]));
        for (int k = 0; k < kFlags; ++k) put32(at + 24 + 4 * k, fileFlags[k][r] ? 1 : 0);
        for (int k = 0; k < kFurther; ++k) put32(at + 36 + 4 * k, toBits(fileFurther[k][r]));
        for (int j = 0; j < kRecordFloats; ++j) {
            uint8_t* q = at + 60 + 16 * j;
            put32(q, toBits(fileF[kRecordFloats * r + j]));
            put32(q + 4, toBits(fileF[kBlockFloats + kRecordFloats * r + j]));
            put32(q + 8, toBits(fileSU[kRecordFloats * r + j]));
            put32(q + 12, toBits(fileSU[kBlockFloats + kRecordFloats * r + j]));
        }
    }
}

bool CPhoneme::savePath(const char* path, std::string* why) const {
    std::vector<uint8_t> data(kFileSize);
    saveBytes(data.data());
    platform::ReplacingFile f;
    // Short-circuits at the first failing step; the file is only replaced when commit succeeds.
    bool ok = path && f.open(path) && f.write(data.data(), data.size()) && f.commit();
    if (!ok && why) *why = path ? f.why() : "no file name";
    return ok;
}

// Order: name, three ints, then for each slot its 17 time values on even slots only, then
// kFormants x 3 formant floats, then kBands spectral floats; readRecord must read in exactly this
// order.
void CPhoneme::writeRecord(CUFile& file) const {
    file.writeText(name);
    file.writeInt(setNumber);
    file.writeInt(language);
    file.writeInt(articulation);
    static const int kOrder[kTimeValues] = {kLevel1,   kLevel2,   kLevel3,   kTime1,   kTime2,   kTime3,
                                            kAttack1,  kAttack2,  kAttack3,  kDecay1,  kDecay2,  kDecay3,
                                            kSustain1, kSustain2, kSustain3, kTrillRate, kTrillAmount};
    for (int s = 0; s < kPhonemeSlots; ++s) {
        if ((s & 1) == 0)
            for (int v : kOrder) file.writeFloat(timeModel[s / 2][v]);
        for (int k = 0; k < kFormants; ++k)
            for (int c = 0; c < 3; ++c) file.writeFloat(formants[s][k][c]);
        for (int band = 0; band < kBands; ++band) file.writeFloat(spectra[s][band]);
    }
}

bool CPhoneme::readRecord(CUFile& file) {
    // Read into a copy so a stream that ends early leaves this model alone.
    // A read that failed before this record also fails it: the stream is
    // already out of step.
    CPhoneme* next = new (std::nothrow) CPhoneme(*this);
    if (!next) return false;
    if (!file.readText(next->name, sizeof next->name))
        std::snprintf(next->name, sizeof next->name, "%s", "empty");
    next->setNumber = file.readInt();
    next->language = file.readInt();
    next->articulation = file.readInt();
    static const int kOrder[kTimeValues] = {kLevel1,   kLevel2,   kLevel3,   kTime1,   kTime2,   kTime3,
                                            kAttack1,  kAttack2,  kAttack3,  kDecay1,  kDecay2,  kDecay3,
                                            kSustain1, kSustain2, kSustain3, kTrillRate, kTrillAmount};
    // The loop stops at the first failed read; the copy is then thrown away.
    for (int s = 0; s < kPhonemeSlots && !file.readFailed(); ++s) {
        // Classes are recomputed from the record's language, not read from the stream.
        next->slotClasses[s] = next->phonemeClassOf(s / 2);
        if ((s & 1) == 0)
            for (int v : kOrder) next->timeModel[s / 2][v] = file.readFloat();
        for (int k = 0; k < kFormants; ++k)
            for (int c = 0; c < 3; ++c) next->formants[s][k][c] = file.readFloat();
        for (int band = 0; band < kBands; ++band) next->spectra[s][band] = file.readFloat();
    }
    bool ok = !file.readFailed();
    if (ok) *this = *next;
    delete next;
    return ok;
}

// 12 bytes for the three ints, 120 + 192 bytes per slot, and 68 = 17 x 4 bytes per phoneme for the
// time values that writeRecord writes on even slots.
uint32_t CPhoneme::recordSize() const {
    return 12 + CUFile::textSize(name) + kPhonemeSlots * (120 + 192) + (kPhonemeSlots / 2) * 68;
}
