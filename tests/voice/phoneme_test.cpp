#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/cu_file.h"
#include "files/global_data.h"
#include "voice/phoneme.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature and GCC defines __SANITIZE_ADDRESS__, so
// both paths set the same macro to the same value and either compiler gets the checks.
#define LYRENA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LYRENA_ASAN 1
#endif
#ifdef LYRENA_ASAN
#include <sanitizer/asan_interface.h>
// Under ASan, reading a poisoned byte aborts the test, so a loader that reads past the length it
// was given is caught even though the vector still owns that memory.
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
// Without ASan the macros only evaluate their arguments, so call sites compile unchanged and the
// truncation loop still runs, just without the out-of-bounds check.
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// Serialises into a fresh buffer of exactly kFileSize bytes; comparing two of these compares every
// file field at once.
Bytes saved(const CPhoneme& m) {
    Bytes b(CPhoneme::kFileSize);
    m.saveBytes(b.data());
    return b;
}

// A linear congruential step. The low 8 bits are dropped because an LCG's low bits cycle with
// short periods. A fixed starting state makes every scrambled model identical from run to run.
uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// A model whose every file field holds a distinct value, as a factory file
// edited by hand might.
std::unique_ptr<CPhoneme> scrambledModel(int language) {
    auto m = std::make_unique<CPhoneme>();
    std::snprintf(m->name, sizeof m->name, "%s", "Scrambled set");
    m->setNumber = 41;
    m->language = language;
    m->articulation = 1;
    uint32_t s = 7;
    // Each value is nextRandom % 100000 / 1000 - 20, so it lies in [-20, 80) in steps of 0.001.
    // Negative values reach every file field too.
    auto value = [&] { return float(nextRandom(s) % 100000) / 1000.0f - 20.0f; };
    for (int r = 0; r < kPhonemeSlots; ++r) {
        for (auto& column : m->fileValues) column[r] = value();
        m->fileKept[r] = value();
        // Flags take only the low bit, 0 or 1.
        for (auto& column : m->fileFlags) column[r] = nextRandom(s) & 1;
        for (auto& column : m->fileFurther) column[r] = value();
    }
    for (float& f : m->fileF) f = value();
    for (float& f : m->fileSU) f = value();
    // Builds the working tables from the file blocks just filled, so both views agree before the
    // model is saved or compared.
    m->deriveFromFileBlocks();
    return m;
}

void put32(Bytes& b, size_t at, float f) { std::memcpy(&b[at], &f, 4); }

// Byte offset of record r: both headers first, then fixed-size records, one per slot.
size_t recordAt(int r) { return CPhoneme::kOuterHeader + CPhoneme::kInnerHeader + size_t(r) * CPhoneme::kRecordSize; }

// Compares the working tables and the saved image, so a loader that updates only one of the two
// views fails here.
bool sameModel(const CPhoneme& a, const CPhoneme& b) {
    return std::strcmp(a.name, b.name) == 0 && a.setNumber == b.setNumber && a.language == b.language &&
           a.articulation == b.articulation && !std::memcmp(a.slotClasses, b.slotClasses, sizeof a.slotClasses) &&
           !std::memcmp(a.timeModel, b.timeModel, sizeof a.timeModel) &&
           !std::memcmp(a.formants, b.formants, sizeof a.formants) &&
           !std::memcmp(a.spectra, b.spectra, sizeof a.spectra) && saved(a) == saved(b);
}

}  // namespace

TEST(Phoneme, ConstructorDefaults) {
    auto m = std::make_unique<CPhoneme>();
    EXPECT_STREQ(m->name, "Factory phoneme model");
    EXPECT_EQ(m->setNumber, 0);
    EXPECT_EQ(m->language, kLanguageEnglish);
    EXPECT_EQ(m->articulation, 1);
    float f, l, b;
    // The three references receive frequency, level and bandwidth of formant 9 of slot 7.
    m->formant(7, 9, f, l, b);
    EXPECT_EQ(f, 9500.0f);
    EXPECT_EQ(l, 1.0f);
    EXPECT_EQ(b, 30.0f);
    m->formant(127, 0, f, l, b);
    EXPECT_EQ(f, 500.0f);
    EXPECT_EQ(m->slotClasses[40], kClassLiquid);
    EXPECT_EQ(m->slotClasses[77], kClassFricative);
    EXPECT_EQ(m->slotClasses[78], kClassNone);  // only the English slots are classed
    // timeModel has one row per phoneme, two slots each, so row 20 belongs to slots 40 and 41.
    EXPECT_EQ(m->timeModel[20][CPhoneme::kTrillAmount], 0.0f);
}

TEST(Phoneme, FileLayoutMapsIntoTheWorkingTables) {
    CPhoneme blank;
    Bytes file = saved(blank);
    // 82080 is kFileSize, the only length loadBytes accepts.
    EXPECT_EQ(file.size(), 82080u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&file[0]), 6), "QUORIX");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&file[16]), 4), "QLRN");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&file[160]), 40), CPhoneme::kInnerMagic);
    // Offsets 128, 130 and 132 are counted from the start of the inner header, which begins at
    // byte 160.
    file[160 + 128] = 30;   // set number
    file[160 + 130] = 1;    // German
    file[160 + 132] = 0;    // no articulation
    put32(file, recordAt(0) + 0, 0.5f);    // AA level 1
    put32(file, recordAt(0) + 36, 0.25f);  // level 2
    put32(file, recordAt(1) + 0, 0.125f);  // level 3
    put32(file, recordAt(1) + 16, 0.03f);  // sustain 3
    put32(file, recordAt(40) + 0, 0.9f);   // l: a liquid; its levels are not taken
    put32(file, recordAt(40) + 8, 0.8f);   // trill rate
    put32(file, recordAt(40) + 44, 0.6f);  // trill amount
    put32(file, recordAt(54) + 8, 0.5f);   // r: trill rate below 0.7 ...
    put32(file, recordAt(54) + 44, 0.6f);  // ... so no trill amount
    put32(file, recordAt(2) + 60, 1234.0f);           // F[72]: slot 1, F1 frequency
    put32(file, recordAt(12) + 60 + 4, 2345.0f);      // F[4608 + 432]: slot 70, F1 frequency
    put32(file, recordAt(1) + 60 + 8, 7.0f);          // S[36]: slot 0 band 36 = slot 1 band 0
    put32(file, recordAt(2) + 60 + 16 * 11 + 8, 8.0f);  // S[83]: slot 1 band 47
    put32(file, recordAt(0) + 60 + 16 * 11 + 12, 9.0f);  // U[11]: slot 127 band 47
    auto m = std::make_unique<CPhoneme>();
    // Loading a whole, valid image must succeed; the checks below read it back only through the
    // working tables.
    ASSERT_TRUE(m->loadBytes(file.data(), file.size()));
    EXPECT_EQ(m->setNumber, 30);
    EXPECT_EQ(m->language, kLanguageGerman);
    EXPECT_EQ(m->articulation, 0);
    EXPECT_EQ(m->slotClasses[100], kClassVowel);  // loading classes all 128 slots
    EXPECT_EQ(m->timeModel[0][CPhoneme::kLevel1], 0.5f);
    EXPECT_EQ(m->timeModel[0][CPhoneme::kLevel2], 0.25f);
    EXPECT_EQ(m->timeModel[0][CPhoneme::kLevel3], 0.125f);
    EXPECT_EQ(m->timeModel[0][CPhoneme::kSustain3], 0.03f);
    // Row 20 is slots 40/41. The level written into record 40 is not taken into the time model.
    EXPECT_EQ(m->timeModel[20][CPhoneme::kLevel1], 0.0f);
    float rate, amount;
    m->trill(40, rate, amount);
    EXPECT_EQ(rate, 0.8f);
    EXPECT_EQ(amount, 0.6f);
    // Slot 55 is the B half of the phoneme whose A half is record 54, so it reports that record's
    // rate. Its amount is dropped because the rate is under 0.7.
    m->trill(55, rate, amount);
    EXPECT_EQ(rate, 0.5f);
    EXPECT_EQ(amount, 0.0f);
    float f, l, b;
    m->formant(1, 0, f, l, b);
    EXPECT_EQ(f, 1234.0f);
    m->formant(70, 0, f, l, b);
    EXPECT_EQ(f, 2345.0f);
    // Neighbouring slots share 12 bands.
    EXPECT_EQ(m->spectralValue(0, 36), 7.0f);
    // Slot s band k is index 36*s + k of the shared spectral data. So slot 0 band 36 and slot 1
    // band 0 are both index 36, and slot 1 band 47 and slot 2 band 11 are both index 83.
    EXPECT_EQ(m->spectralValue(1, 0), 7.0f);
    EXPECT_EQ(m->spectralValue(1, 47), 8.0f);
    EXPECT_EQ(m->spectralValue(2, 11), 8.0f);
    EXPECT_EQ(m->spectralValue(127, 47), 9.0f);
    // Band 48 is past the 0..47 range and reads as 0.
    EXPECT_EQ(m->spectralValue(1, 48), 0.0f);
}

TEST(Phoneme, SaveLoadSaveIsByteIdentical) {
    // 7 matches neither language constant and must still survive the round trip as stored.
    for (int language : {kLanguageEnglish, kLanguageGerman, 7}) {
        auto a = scrambledModel(language);
        Bytes first = saved(*a);
        auto b = std::make_unique<CPhoneme>();
        ASSERT_TRUE(b->loadBytes(first.data(), first.size()));
        EXPECT_EQ(saved(*b), first) << language;
        EXPECT_TRUE(sameModel(*a, *b));
        auto c = std::make_unique<CPhoneme>();
        // copyFrom must carry the file blocks as well, or c would save different bytes.
        c->copyFrom(*b);
        EXPECT_EQ(saved(*c), first);
    }
}

TEST(Phoneme, BadHeadersAndTruncation) {
    auto good = scrambledModel(kLanguageGerman);
    Bytes file = saved(*good);

    auto before = scrambledModel(kLanguageEnglish);
    auto m = std::make_unique<CPhoneme>();
    // m starts as a copy of a different model, so any partial load shows up as a difference from
    // before.
    m->copyFrom(*before);
    Bytes wrongOuter = file;
    // A single wrong byte in the outer header must refuse the whole file.
    wrongOuter[12] = 'X';
    EXPECT_FALSE(m->loadBytes(wrongOuter.data(), wrongOuter.size()));
    EXPECT_TRUE(sameModel(*m, *before));
    Bytes wrongInner = file;
    // Changing the last character of the 40-byte inner magic is reported as an unknown data
    // version rather than as foreign data.
    wrongInner[160 + 39] = '9';
    EXPECT_FALSE(m->loadBytes(wrongInner.data(), wrongInner.size()));
    EXPECT_EQ(CPhoneme::damage(wrongInner.data(), wrongInner.size()), "an unknown phoneme data version");
    EXPECT_TRUE(sameModel(*m, *before));

    // Every cut of the file is refused whole, without reading past its end
    // (the tail is poisoned under ASan), and leaves the model as it was: a
    // cut set used to load as silence, or not at all while counting as done.
    Bytes buffer = file;
    // Every cut in the first 1024 bytes is tried, then one every 997 bytes, so cuts fall at varied
    // alignments. The full length itself is never reached.
    for (size_t length = 0; length < file.size(); length += length < 1024 ? 1 : 997) {
        // Poisons everything past the cut, so any read beyond length aborts under ASan.
        POISON(buffer.data() + length, file.size() - length);
        bool loaded = m->loadBytes(buffer.data(), length);
        // The whole buffer is unpoisoned before anything else touches it, including the next
        // iteration's differently sized poison.
        UNPOISON(buffer.data(), file.size());
        // ASSERT stops at the first accepted cut instead of logging every later one.
        ASSERT_FALSE(loaded) << length;
    }
    EXPECT_TRUE(sameModel(*m, *before));
    // damage() tells the cases apart. 300 bytes pass the header checks and are reported as cut
    // short with both lengths; 12 bytes are too few to be recognised at all.
    EXPECT_EQ(CPhoneme::damage(file.data(), 300), "cut short: 300 of its 82080 bytes");
    EXPECT_EQ(CPhoneme::damage(file.data(), 12), "not a phoneme data file");
    // After all the refusals a full load still works and restores exactly the saved bytes.
    ASSERT_TRUE(m->loadBytes(file.data(), file.size()));
    EXPECT_EQ(saved(*m), file);
}

TEST(Phoneme, ModelRecordRoundTripAndTruncation) {
    auto a = scrambledModel(kLanguageGerman);
    a->timeModel[3][CPhoneme::kTrillAmount] = 0.75f;  // working values travel, not file blocks
    a->formants[127][9][2] = 99.0f;
    a->spectra[5][47] = -3.0f;
    uint32_t size = a->recordSize();
    // 12 fixed bytes, the stored name, 312 bytes for each of 128 slots and 68 for each of 64 rows,
    // so 12 + textSize(name) + 39936 + 4352.
    EXPECT_EQ(size, 12 + CUFile::textSize(a->name) + 128 * 312 + 64 * 68);
    Bytes buffer(size);
    CUFile out;
    out.attachMemory(buffer.data(), buffer.size());
    a->writeRecord(out);
    // count() is the number of bytes written; it must match recordSize() exactly.
    EXPECT_EQ(out.count(), size);

    auto b = std::make_unique<CPhoneme>();
    CUFile in;
    in.attachMemory(static_cast<const void*>(buffer.data()), buffer.size());
    ASSERT_TRUE(b->readRecord(in));
    EXPECT_EQ(in.count(), size);
    EXPECT_STREQ(b->name, a->name);
    EXPECT_EQ(b->language, kLanguageGerman);
    EXPECT_EQ(b->timeModel[3][CPhoneme::kTrillAmount], 0.75f);
    EXPECT_EQ(b->formants[127][9][2], 99.0f);
    EXPECT_EQ(b->spectra[5][47], -3.0f);
    EXPECT_EQ(0, std::memcmp(a->timeModel, b->timeModel, sizeof a->timeModel));
    // Classes come out as the German table gives them: slot 100 is a vowel and slot 127 is
    // unclassed.
    EXPECT_EQ(b->slotClasses[127], kClassNone);
    EXPECT_EQ(b->slotClasses[100], kClassVowel);

    // A stream that ends anywhere before the record does fails and leaves the
    // model alone.
    auto c = std::make_unique<CPhoneme>();
    // Snapshot of the factory model; no failed read below may change it.
    Bytes untouched = saved(*c);
    // Every cut of the first 64 bytes is tried, then one every 97 bytes.
    for (uint32_t length = 0; length < size; length += (length < 64 ? 1 : 97)) {
        CUFile shortStream;
        shortStream.attachMemory(static_cast<const void*>(buffer.data()), length);
        EXPECT_FALSE(c->readRecord(shortStream)) << length;
    }
    CUFile last;
    // The hardest cut: everything but the final byte.
    last.attachMemory(static_cast<const void*>(buffer.data()), size - 1);
    EXPECT_FALSE(c->readRecord(last));
    EXPECT_STREQ(c->name, "Factory phoneme model");
    EXPECT_EQ(saved(*c), untouched);
    EXPECT_EQ(c->formants[0][0][0], 500.0f);

    // A huge name length fails at once; a missing name reads "empty"; a
    // long name is cut to 32 characters.
    Bytes huge = buffer;
    // Sets the leading name length to 0xFFFFFFFF. The read must fail from that length alone, not
    // try to read that much.
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
    CUFile hugeStream;
    hugeStream.attachMemory(static_cast<const void*>(huge.data()), huge.size());
    EXPECT_FALSE(c->readRecord(hugeStream));
    Bytes nameless(4, 0);
    // textSize(a->name) covers the original length prefix and text, so this keeps the rest of the
    // record behind a zero-length name.
    nameless.insert(nameless.end(), buffer.begin() + CUFile::textSize(a->name), buffer.end());
    CUFile namelessStream;
    namelessStream.attachMemory(static_cast<const void*>(nameless.data()), nameless.size());
    ASSERT_TRUE(c->readRecord(namelessStream));
    // A zero-length name is replaced by "empty" rather than left blank.
    EXPECT_STREQ(c->name, "empty");
    Bytes longName(1000);
    CUFile w;
    w.attachMemory(longName.data(), longName.size());
    // 40 characters, more than the 32 the model keeps, followed by a single int, so the record
    // breaks off right after the name.
    w.writeText("0123456789012345678901234567890123456789");
    w.writeInt(1);
    CUFile r;
    r.attachMemory(static_cast<const void*>(longName.data()), longName.size());
    EXPECT_FALSE(c->readRecord(r));  // too short for the rest, but the name read must stay in bounds
}

TEST(Phoneme, SetFileNames) {
    struct Case {
        int set;
        const char* load;
        const char* save;  // nullptr: the set cannot be saved
    } cases[] = {
        {30, "FS07", nullptr},         {12, "FS01", "User12"},   {41, "UserSet02", "UserSet02"},
        {24, "FS01", nullptr},         {31, "FS08", nullptr},    {23, "FS01", nullptr},
        {55, "UserSet16", "UserSet16"}, {56, "FS01", nullptr},   {1, "FS01", "User01"},
        {16, "FS01", "User16"},        {17, "FS01", nullptr},    {0, "FS01", nullptr},
        {-5, "FS01", nullptr},         {40, "UserSet01", "UserSet01"},
    };
    for (const Case& c : cases) {
        char name[32];
        // loadFileName always yields a name and falls back to FS01 for numbers it does not map.
        // saveFileName also returns whether the set can be written at all.
        CPhoneme::loadFileName(c.set, name, sizeof name);
        EXPECT_STREQ(name, c.load) << c.set;
        // From the table: sets 1..16 load FS01 but save as User01..User16, and 40..55 load and
        // save as UserSet01..UserSet16, so 41 gives UserSet02.
        bool canSave = CPhoneme::saveFileName(c.set, name, sizeof name);
        EXPECT_EQ(canSave, c.save != nullptr) << c.set;
        if (c.save) {
            EXPECT_STREQ(name, c.save) << c.set;
        }
    }
}

TEST(Phoneme, LoadAndSaveSetsInTheInstallationFolder) {
    namespace fs = std::filesystem;
    fs::path home = fs::temp_directory_path() / ("lyrena_phoneme_" + std::to_string(getpid()));
    fs::create_directories(home / "Data");
    // Saves the global folder so the test can restore it for the other tests.
    char previous[sizeof globalData().installFolder];
    std::memcpy(previous, globalData().installFolder, sizeof previous);
    // Points the installation folder at the temporary home, with a trailing '/', so set files
    // resolve under home/Data.
    std::snprintf(globalData().installFolder, sizeof globalData().installFolder, "%s/", home.c_str());

    auto source = scrambledModel(kLanguageGerman);
    ASSERT_TRUE(source->savePath((home / "Data/FS07.phd").c_str()));
    auto m = std::make_unique<CPhoneme>();
    // Set 30 maps to FS07, the file just written. setNumber becomes 30 although the file holds the
    // source's 41.
    ASSERT_TRUE(m->loadSet(30));
    EXPECT_EQ(m->setNumber, 30);
    EXPECT_EQ(m->fileF[100], source->fileF[100]);

    auto kept = std::make_unique<CPhoneme>();
    kept->copyFrom(*m);
    // A missing file fails and leaves the loaded model exactly as it was.
    EXPECT_FALSE(m->loadSet(41));  // Data/UserSet02.phd does not exist yet
    EXPECT_TRUE(sameModel(*m, *kept));
    EXPECT_TRUE(m->saveSet(41));
    EXPECT_TRUE(fs::exists(home / "Data/UserSet02.phd"));
    // Set 30 has no save name, so saveSet refuses it.
    EXPECT_FALSE(m->saveSet(30));
    auto back = std::make_unique<CPhoneme>();
    ASSERT_TRUE(back->loadSet(41));
    EXPECT_EQ(back->setNumber, 41);
    // A saved set file is exactly one byte image, kFileSize bytes.
    EXPECT_EQ(saved(*back).size(), fs::file_size(home / "Data/UserSet02.phd"));

    // Restores the previous folder before the temporary tree is removed.
    std::memcpy(globalData().installFolder, previous, sizeof previous);
    fs::remove_all(home);
}

TEST(Phoneme, EnglishModelsSubstituteGermanSlots) {
    auto m = std::make_unique<CPhoneme>();
    // In an English model, slot 95 reads its formants from slot 65 and slot 78 reads its spectrum
    // from slot 0, so these writes show up there.
    m->setFormant(65, 0, 321, 0.5f, 40);
    m->setSpectralValue(0, 3, 2.5f);
    float f, l, b;
    m->formant(95, 0, f, l, b);
    EXPECT_EQ(f, 321.0f);
    EXPECT_EQ(m->spectralValue(78, 3), 2.5f);
    EXPECT_EQ(m->slotClass(95), kClassVowel);  // UH's class, though slot 95's own entry is unset
    m->language = kLanguageGerman;
    m->formant(95, 0, f, l, b);
    // Once the model is German, slot 95 reads its own, still-default formants.
    EXPECT_EQ(f, 500.0f);
    EXPECT_EQ(m->spectralValue(78, 3), 0.0f);
    // Band 48 is outside 0..47, so the write is dropped and slot 1 stays zero.
    m->setSpectralValue(0, 48, 1.0f);  // ignored
    EXPECT_EQ(m->spectralValue(1, 0), 0.0f);
}

// An English set that holds a German-only phoneme sings it from its own
// slots, as the vowel or fricative it is in German; one that holds nothing
// there reads the English stand-in. Silent slots are no data, whatever the
// class, and a German model never stands in.
TEST(Phoneme, EnglishModelsSingGermanPhonemesOfTheirOwnElseTheStandIn) {
    auto m = std::make_unique<CPhoneme>();  // file blocks all zero: no phoneme has data yet
    auto voiced = [&](int slot, float hz) {
        // Per slot the F block holds 72 floats; the first three are set here as frequency, level
        // and bandwidth of the first formant.
        m->fileF[72 * slot] = hz;
        m->fileF[72 * slot + 1] = 1;
        m->fileF[72 * slot + 2] = 80;
    };
    auto noisy = [&](int slot, float level) {
        m->fileValues[CPhoneme::kRecLevel][slot] = level;
        // A noisy phoneme needs both a level and a nonzero value in its spectrum, which starts at
        // 36*slot.
        m->fileSU[36 * slot + 20] = 1;
    };
    voiced(0, 700);    // AA
    voiced(64, 450);   // UH
    voiced(92, 260);   // y: of its own
    voiced(110, 650);  // a-: class none, never data
    noisy(14, 0.2f);   // CH
    noisy(106, 0.1f);  // x of its own
    // Slot 2 gets a frequency but level 0, which must count as no data.
    m->fileF[72 * 2 + 1] = 0;  // AE: a frequency without level is silent
    m->fileF[72 * 2] = 660;
    m->deriveFromFileBlocks();

    struct Case {
        int number;
        bool data;
        int cls;
        int slotRead;  // first half
    } cases[] = {
        {0, true, kClassVowel, 0},         {1, false, kClassVowel, 2},      {46, true, kClassVowel, 92},
        {39, false, kClassVowel, 0},       {47, false, kClassVowel, 64},    {53, true, kClassFricative, 106},
        {54, false, kClassFricative, 14},  {55, false, kClassNone, 46},
    };
    // Phoneme n owns slots 2n and 2n+1. dataSlot maps both halves together, so the B half always
    // reads the slot after the A half. For example, phoneme 47 without data reads 64/65, UH's
    // slots.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(m->hasData(c.number), c.data);
        EXPECT_EQ(m->phonemeClassOf(c.number), c.cls);
        EXPECT_EQ(m->dataSlot(2 * c.number), c.slotRead);
        EXPECT_EQ(m->dataSlot(2 * c.number + 1), c.slotRead + 1);
    }
    float f, l, b;
    m->formant(92, 0, f, l, b);
    EXPECT_EQ(f, 260.0f);
    m->formant(94, 0, f, l, b);  // Y: UH's
    EXPECT_EQ(f, 450.0f);
    EXPECT_EQ(m->slotClass(92), kClassVowel);
    EXPECT_EQ(m->noiseEnvelope(106, 0, 0).level, 0.1f);
    EXPECT_EQ(m->noiseEnvelope(108, 0, 0).level, 0.2f);  // C: CH's
    EXPECT_EQ(m->spectralFlagOf(106), 1) << "x keeps the German flag: the formants shape its noise";
    // Edits go where the lookups read.
    m->setFormant(92, 0, 270, 1, 80);
    m->setFormant(78, 0, 710, 1, 80);
    EXPECT_EQ(m->formants[92][0][0], 270.0f);
    EXPECT_EQ(m->formants[0][0][0], 710.0f);

    // The model record carries it: a project sings the set as the file did.
    Bytes buffer(m->recordSize());
    CUFile out;
    out.attachMemory(buffer.data(), buffer.size());
    m->writeRecord(out);
    auto r = std::make_unique<CPhoneme>();
    CUFile in;
    in.attachMemory(static_cast<const void*>(buffer.data()), buffer.size());
    ASSERT_TRUE(r->readRecord(in));
    EXPECT_TRUE(r->hasData(46));
    EXPECT_FALSE(r->hasData(39));
    r->formant(92, 0, f, l, b);
    EXPECT_EQ(f, 270.0f);

    // A German model reads its own slots, data or not.
    m->language = kLanguageGerman;
    // After the switch, each slot reads itself: slot 78 stays 78, with or without data.
    m->deriveFromFileBlocks();
    EXPECT_EQ(m->dataSlot(78), 78);
    EXPECT_FALSE(m->hasData(39));
    EXPECT_TRUE(m->hasData(46));
}

TEST(Phoneme, NoiseEnvelopeFillsFricatives) {
    auto m = std::make_unique<CPhoneme>();
    float* s = m->timeModel[28];  // S, a fricative
    s[CPhoneme::kAttack1] = 0.01f;
    s[CPhoneme::kDecay1] = 0.02f;
    s[CPhoneme::kSustain1] = 0.05f;
    s[CPhoneme::kLevel2] = 0.3f;
    // With a length of 0.1 s the sustain fills what attack and decay leave: 0.1 - 0.01 - 0.02 =
    // 0.07.
    EXPECT_FLOAT_EQ(m->noiseEnvelope(56, 0, 0.1f).sustain, 0.07f);
    // 0.02 s is shorter than attack plus decay (0.03 s); the negative remainder becomes 0.
    EXPECT_EQ(m->noiseEnvelope(56, 0, 0.02f).sustain, 0.0f);
    // With no length given, the stored sustain of 0.05 comes back unchanged.
    EXPECT_EQ(m->noiseEnvelope(57, 0, 0.0f).sustain, 0.05f);
    // The second argument selects the segment; 1 gives level 2.
    EXPECT_EQ(m->noiseEnvelope(56, 1, 0.0f).level, 0.3f);
    m->timeModel[0][CPhoneme::kSustain1] = 0.05f;  // a vowel keeps its sustain
    // Slot 0 is a vowel, so its stored sustain is kept even when a length is given.
    EXPECT_EQ(m->noiseEnvelope(0, 0, 0.1f).sustain, 0.05f);
}

TEST(Phoneme, EditorAccess) {
    auto m = std::make_unique<CPhoneme>();
    char text[32];
    m->selectSlot(0);
    EXPECT_FALSE(m->showsTrillLabels());
    // Editor value 1.0 is full level, shown as 0 dB.
    m->setEditorValue(1, 0, 1.0f);
    EXPECT_EQ(m->timeModel[0][CPhoneme::kLevel1], 1.0f);
    m->editorDisplay(1, 0, text, sizeof text);
    EXPECT_STREQ(text, "- 0 dB");
    // Editor value 0 stores a floor of 0.0001, not zero, and is shown as -60 dB.
    m->setEditorValue(6, 0, 0.0f);
    EXPECT_FLOAT_EQ(m->timeModel[0][CPhoneme::kLevel2], 0.0001f);
    m->editorDisplay(6, 0, text, sizeof text);
    EXPECT_STREQ(text, "-60 dB");
    // The display is linear in the editor value: 0.5 shows -30 dB, and editorValue returns the 0.5
    // that was set.
    m->setEditorValue(11, 0, 0.5f);
    EXPECT_NEAR(m->editorValue(11, 0), 0.5f, 1e-6);
    m->editorDisplay(11, 0, text, sizeof text);
    EXPECT_STREQ(text, "-30 dB");
    // Slot 1 edits the same timeModel row as slot 0.
    m->setEditorValue(2, 1, 0.5f);  // time 1 of the same phoneme through its B slot
    EXPECT_FLOAT_EQ(m->timeModel[0][CPhoneme::kTime1], 0.127f);
    m->editorDisplay(2, 0, text, sizeof text);
    EXPECT_STREQ(text, " 127 ms");
    m->setEditorValue(15, 0, 1.0f);
    EXPECT_FLOAT_EQ(m->timeModel[0][CPhoneme::kDecay3], 0.127f);
    // Values above the range are clamped to the top, here 0.127 s.
    m->setEditorValue(4, 0, 2.0f);  // clamped
    EXPECT_FLOAT_EQ(m->timeModel[0][CPhoneme::kSustain1], 0.127f);
    EXPECT_STREQ(m->editorLabel(3), "Attack");
    // Only parameters 1..15 have labels; 0 and 16 read "undef".
    EXPECT_STREQ(m->editorLabel(0), "undef");
    EXPECT_STREQ(m->editorLabel(16), "undef");

    // A liquid with phoneme articulation shows the trill set.
    m->selectSlot(41);  // L, B half
    EXPECT_TRUE(m->showsTrillLabels());
    EXPECT_STREQ(m->editorLabel(3), "Trill frq");
    EXPECT_STREQ(m->editorLabel(8), "Trill amnt");
    EXPECT_STREQ(m->editorLabel(1), "Level");
    EXPECT_STREQ(m->editorLabel(4), "undef");
    m->setEditorValue(3, 41, 1.0f);
    // In the trill set, parameter 3 writes the trill rate (1.0 gives 0.97) and leaves the attack
    // field alone.
    EXPECT_FLOAT_EQ(m->timeModel[20][CPhoneme::kTrillRate], 0.97f);
    EXPECT_EQ(m->timeModel[20][CPhoneme::kAttack1], 0.0f);
    m->setEditorValue(8, 41, 0.4f);
    EXPECT_FLOAT_EQ(m->timeModel[20][CPhoneme::kTrillAmount], 0.4f);
    m->setEditorValue(1, 41, 1.0f);  // not editable in the trill set
    EXPECT_EQ(m->timeModel[20][CPhoneme::kLevel1], 0.0f);
    m->editorDisplay(1, 41, text, sizeof text);
    EXPECT_STREQ(text, "no value");
    m->editorDisplay(8, 41, text, sizeof text);
    EXPECT_STREQ(text, "0.40");
    m->editorDisplay(3, 41, text, sizeof text);
    // The shown trill frequency is 2^(16 * rate) * 256 / 64, computed here from the stored 0.97.
    double expected = std::exp2(16.0 * 0.97f) * 256.0 / 64.0;
    EXPECT_NEAR(std::strtod(text, nullptr), expected, expected * 1e-4) << text;
    // editorValue inverts the mapping and returns the 1.0 that was set.
    EXPECT_NEAR(m->editorValue(3, 41), 1.0f, 1e-6);

    m->articulation = 0;
    // After articulation is cleared and slot 41 is selected again, the liquid shows the ordinary
    // envelope labels.
    m->selectSlot(41);
    EXPECT_FALSE(m->showsTrillLabels());
    EXPECT_STREQ(m->editorLabel(3), "Attack");
}

TEST(Phoneme, ResetVowelFormants) {
    auto m = std::make_unique<CPhoneme>();
    // Slot 0 gets a bandwidth to frequency ratio of 0.1 on formants 0..5 and levels 0.5, 1.5 and
    // so on.
    for (int j = 0; j < 6; ++j) m->setFormant(0, j, 1000, 0.5f + j, 100);  // ratio 0.1
    m->setFormant(0, 1, 0, 1, 50);  // a zero frequency gives ratio 0, not infinity
    m->setFormant(72, 0, 111, 1, 1);  // Y is a liquid: untouched
    // Afterwards vowel slots hold the frequencies the test expects, with the levels and bandwidth
    // ratios that were set on slot 0.
    m->resetVowelFormants();
    float f, l, b;
    m->formant(9, 0, f, l, b);  // AW, B half
    // Slot 9 formant 0 gets 560 Hz, and its bandwidth is 0.1 * 560 = 56.
    EXPECT_EQ(f, 560.0f);
    EXPECT_EQ(l, 0.5f);
    EXPECT_FLOAT_EQ(b, 56.0f);
    m->formant(9, 1, f, l, b);
    EXPECT_EQ(f, 970.0f);
    // Formant 1 of slot 0 had frequency 0, so its ratio is 0 and the bandwidth becomes 0.
    EXPECT_EQ(b, 0.0f);
    m->formant(0, 0, f, l, b);
    EXPECT_EQ(f, 730.0f);
    EXPECT_FLOAT_EQ(b, 73.0f);
    m->formant(24, 5, f, l, b);
    EXPECT_EQ(f, 5600.0f);
    // Level 5.5 is slot 0's formant-5 level, 0.5 + 5.
    EXPECT_EQ(l, 5.5f);
    m->formant(9, 6, f, l, b);
    EXPECT_EQ(f, 6500.0f);  // formants 6..9 stay
    m->formant(72, 0, f, l, b);
    EXPECT_EQ(f, 111.0f);
    m->formant(12, 0, f, l, b);  // B, a plosive
    EXPECT_EQ(f, 500.0f);
    EXPECT_EQ(b, 30.0f);
}
