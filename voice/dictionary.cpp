/*
 * Holds one pronunciation table per language and answers word and syllable lookups from it.
 * Dictionary lines are cut into words by forEachLine and stored by addLine as upper-cased text in
 * a pool, with fixed-size phoneme arrays, chained per bucket. Random-list words go into a separate
 * pool. A lookup normalises the query and gets its table through table(), which may first read
 * that language's files once through loadLanguage. It then tries an exact match, a German
 * inflection, a compound and finally a prefix match; spread then deals the phonemes out over the
 * syllables' letters. nextTextNote runs the same one-syllable lookup over plain lyrics.
 */
#include "voice/dictionary.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "files/global_data.h"
#include "files/o_system.h"

namespace {

// German inflection suffixes, tried in this order; phonemes in German tokens.
struct Suffix {
    // Compared by whole-string equality with everything after a stem, so a stem plus "ERES"
    // matches only the "ERES" row.
    const char* text;
    // Space-separated German tokens, parsed again every time the suffix is appended.
    const char* tokens;
};
// No text occurs twice, so at most one index can match a given remainder.
constexpr Suffix kSuffixes[] = {
    {"E", "@"},          {"DEM", "d @ m"},    {"EM", "@ m"},       {"EN", "@ n"},       {"DER", "d 6"},
    {"ER", "6"},         {"DES", "d @ s"},    {"ES", "@ s"},       {"ERE", "@ r @"},    {"EREN", "@ r @ n"},
    {"ERES", "@ r @ s"}, {"STE", "s t @"},    {"STEM", "s t @ m"}, {"STEN", "s t @ n"}, {"STER", "s t @ r"},
    {"RE", "r @"},       {"REN", "r @ n"},    {"RES", "r @ s"},    {"END", "@ n t"},    {"ST", "s t"},
    {"TEST", "t @ s t"}, {"TET", "t @ t"},    {"TE", "t @"},       {"DE", "d @"},       {"D", "t"},
    {"M", "m"},          {"N", "n"},          {"R", "r"},          {"S", "s"},          {"ND", "n d"},
};
// 30 rows.
constexpr int kSuffixCount = int(sizeof kSuffixes / sizeof kSuffixes[0]);

// An empty prefix matches anything; a text shorter than the prefix fails when its terminator meets
// a nonzero prefix character.
bool startsWith(const char* text, const char* prefix) {
    while (*prefix)
        if (*text++ != *prefix++) return false;
    return true;
}

// Appends from's phonemes (up to its first value above 98) to out at n; the
// bytes go with their phonemes. Returns the new count.
int append(CDictionary::Phonemes& out, int n, const uint8_t* numbers, const uint8_t* marks, bool zeroMarks) {
    // Copying stops at the source's first unused value, after kPhonemes source slots, or when out
    // is full, so a long combination is silently cut at 32 phonemes.
    for (int i = 0; i < CDictionary::kPhonemes && n < CDictionary::kPhonemes && numbers[i] <= 98; ++i, ++n) {
        out.numbers[n] = numbers[i];
        // With zeroMarks the source marks are ignored, which lets callers pass a suffix's parsed
        // marks and still store 0.
        out.marks[n] = zeroMarks ? 0 : marks[i];
    }
    return n;
}

int appendSuffix(CDictionary::Phonemes& out, int n, int suffix) {
    CDictionary::Phonemes s;
    // The suffix text is parsed with the German rules whatever language the lookup uses.
    CDictionary::parsePronunciation(kLanguageGerman, kSuffixes[suffix].tokens,
                                    std::strlen(kSuffixes[suffix].tokens), s);
    return append(out, n, s.numbers, s.marks, true);  // suffix phonemes carry byte 0
}

// Returns -1 when the remainder is not exactly one of the listed endings; an empty remainder never
// matches because no row is empty.
int suffixIndex(const char* rest) {
    for (int i = 0; i < kSuffixCount; ++i)
        if (std::strcmp(rest, kSuffixes[i].text) == 0) return i;
    return -1;
}

// Only space and tab separate fields; a carriage return is removed earlier by forEachLine.
bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Reads a whole file into memory; false when it cannot be read.
std::unique_ptr<char[]> readFile(const char* path, size_t& size) {
    // A null path or a failed open returns nullptr with size unchanged.
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return nullptr;
    std::unique_ptr<char[]> data;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long length = std::ftell(f);
        if (length >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            // One extra byte is allocated beyond the file length; an allocation failure leaves
            // data empty, so the caller sees a read failure.
            data.reset(new (std::nothrow) char[size_t(length) + 1]);
            // size becomes the number of bytes actually read, which can be less than the length
            // reported by ftell.
            if (data) size = std::fread(data.get(), 1, size_t(length), f);
        }
    }
    std::fclose(f);
    return data;
}

// Calls add(line, length) for every line of text, each cut to 255 characters.
template <typename Add>
int forEachLine(const char* text, size_t size, Add add) {
    // Counts only the lines for which add returned true; empty lines are still passed on with
    // length 0.
    int added = 0;
    size_t pos = 0;
    while (pos < size) {
        size_t start = pos;
        while (pos < size && text[pos] != '\n') ++pos;
        size_t length = pos - start;
        // Drops a trailing carriage return, so files with CRLF line ends give the same words as LF
        // files.
        if (length > 0 && text[start + length - 1] == '\r') --length;
        // Only the first 255 characters reach add. For example, a 300-character line passes 255
        // characters, and pos still advances to its newline.
        if (length > CDictionary::kWordLen) length = CDictionary::kWordLen;
        if (add(text + start, length)) ++added;
        // A last line without a newline is still handled; this step moves pos beyond size and ends
        // the loop.
        ++pos;  // past the newline
    }
    return added;
}

// Second bytes of the UTF-8 umlauts and sharp s after 0xC3, and what they become.
const char* utf8Umlaut(unsigned char second) {
    // Any other byte gives nullptr, and normalise then copies the lead byte as an ordinary
    // character.
    switch (second) {
    case 0xBC: case 0x9C: return "UE";
    case 0xA4: case 0x84: return "AE";
    case 0xB6: case 0x96: return "OE";
    case 0x9F: return "SS";
    default: return nullptr;
    }
}

// Windows ANSI and Mac Roman codes of the umlauts and sharp s.
const char* singleByteUmlaut(unsigned char c) {
    // nextTextNote also uses this table to accept these single bytes as word characters in any
    // language.
    switch (c) {
    case 0xFC: case 0xDC: case 0x9F: case 0x86: return "UE";
    case 0xE4: case 0xC4: case 0x8A: case 0x80: return "AE";
    case 0xF6: case 0xD6: case 0x9A: case 0x85: return "OE";
    case 0xDF: case 0xA7: return "SS";
    default: return nullptr;
    }
}

}  // namespace

void CDictionary::Phonemes::clear() {
    // count() treats any value above 98 as the end, so a cleared array counts 0.
    std::memset(numbers, kNoPhoneme, sizeof numbers);
    std::memset(marks, 0, sizeof marks);
}

int CDictionary::Phonemes::count() const {
    int n = 0;
    while (n < kPhonemes && numbers[n] <= 98) ++n;
    return n;
}

// nothrow allocation: when it fails tables stays null, and every method that checks it simply
// fails.
CDictionary::CDictionary() : tables(new (std::nothrow) Table[2]) {
    if (!tables) return;
    for (int l = 0; l < 2; ++l) {
        Table& t = tables[l];
        t.count = 0;
        t.poolUsed = 0;
        // Both pool arrays have kGermanPool bytes; the English table only lets addLine use
        // kEnglishPool of its array.
        t.poolCapacity = l == kLanguageGerman ? kGermanPool : kEnglishPool;
        t.randomCount = 0;
        t.randomUsed = 0;
        // -1 marks an empty chain for both ends.
        for (int b = 0; b < kBuckets; ++b) t.first[b] = t.last[b] = -1;
    }
}

// Two upper-case letters give the index. "HAUS" gives 7 * 26 + 0 = 182. A one-letter word uses 0
// for its second letter, so "H" lands in bucket 182 as well. Characters below 'A' clamp to 0 and
// characters above 'Z', lower case included, clamp to 25, so callers upper-case first.
int CDictionary::bucket(const char* word) {
    auto clampLetter = [](unsigned char c) { return c < 'A' ? 0 : c > 'Z' ? 25 : c - 'A'; };
    unsigned char a = word[0];
    unsigned char b = a ? word[1] : 0;
    return clampLetter(a) * 26 + clampLetter(b);
}

void CDictionary::normalise(int language, const char* text, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    size_t n = 0;
    bool german = languageIndex(language) == kLanguageGerman;
    auto put = [&](char c) {
        // Characters that no longer fit, with room kept for the terminator, are dropped without
        // error.
        if (n + 1 < outSize) out[n++] = c;
    };
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    // chars counts source characters, and an umlaut sequence counts as one. Up to 32 of them can
    // therefore produce up to 64 output bytes.
    for (int chars = 0; *s && chars < kQueryLen; ++chars) {
        const char* repl = nullptr;
        // s[1] is read only after s[0] matched the lead byte; if s[1] is the terminator,
        // utf8Umlaut returns nullptr.
        if (german && s[0] == 0xC3 && (repl = utf8Umlaut(s[1]))) {
            s += 2;
        } else if (german && s[0] == 0xE1 && s[1] == 0xBA && s[2] == 0x9E) {
            repl = "SS";  // capital sharp s
            s += 3;
        } else if (german && (repl = singleByteUmlaut(s[0]))) {
            s += 1;
        }
        if (repl) {
            put(repl[0]);
            put(repl[1]);
        } else {
            put(char(std::toupper(*s++)));
        }
    }
    // n is always below outSize here, because put keeps one byte free.
    out[n] = 0;
}

int CDictionary::parsePronunciation(int language, const char* text, size_t length, Phonemes& out) {
    // Cleared first, so an early return leaves every slot unused.
    out.clear();
    if (!text) return 0;
    bool english = languageIndex(language) == kLanguageEnglish;
    int n = 0;
    size_t p = 0;
    while (p < length && n < kPhonemes) {
        // Embedded NULs are skipped like spaces.
        if (isSpace(text[p]) || text[p] == 0) {
            ++p;  // extra separators between tokens
            continue;
        }
        size_t start = p;
        int mark = 0;
        // English: "HH AH0 L OW1" gives HH, AH with mark 0, L, and OW with mark 1. A token longer
        // than two characters is still counted but stored as kNoPhoneme.
        if (english) {
            // A token runs to a space or a stress digit; the digit ends it
            // and the character after the digit is the separator.
            while (p < length && !isSpace(text[p]) && text[p] && !std::isdigit((unsigned char)text[p])) ++p;
            size_t tokenLength = p - start;
            if (p < length && std::isdigit((unsigned char)text[p])) {
                mark = text[p] - '0';
                ++p;
            }
            if (tokenLength == 0) {
                // The digit was already consumed, so this step also skips the character after it.
                ++p;  // a bare digit: nothing to name
                continue;
            }
            out.numbers[n] = uint8_t(tokenLength <= 2 ? parsePhonemeToken(language, text + start, int(tokenLength))
                                                      : kNoPhoneme);
            out.marks[n] = uint8_t(mark);
        } else {
            // Two characters when the second one is printable and no space.
            int tokenLength = (p + 1 < length && (unsigned char)text[p + 1] > '!') ? 2 : 1;
            p += tokenLength;
            out.numbers[n] = uint8_t(parsePhonemeToken(language, text + start, tokenLength));
            // German marks come from the token's length class rather than from a stress digit.
            out.marks[n] = uint8_t(tokenLengthClass(language, text + start, tokenLength));
        }
        ++n;
        ++p;  // the separator
    }
    return n;
}

// Returns true only when an entry was stored. The word ends at the first space, tab or NUL, and
// everything after the spaces is its pronunciation.
bool CDictionary::addLine(int language, const char* line, size_t length) {
    if (!tables || !line) return false;
    Table& t = tables[languageIndex(language)];  // filled as it stands: no lazy reading
    size_t p = 0;
    while (p < length && isSpace(line[p])) ++p;
    size_t start = p;
    while (p < length && line[p] && !isSpace(line[p])) ++p;
    size_t wordLength = p - start;
    if (wordLength == 0 || wordLength > size_t(kWordLen)) return false;
    while (p < length && isSpace(line[p])) ++p;
    Phonemes ph;
    // The line is rejected when no token parsed or when the first one is unknown, so every stored
    // entry starts with a usable phoneme.
    if (parsePronunciation(language, line + p, length - p, ph) == 0 || ph.numbers[0] > 98) return false;
    // Once a table is full, each further line fails here, and addDictionaryText keeps reading
    // without counting them.
    if (t.count >= kEntries || t.poolUsed + int(wordLength) + 1 > t.poolCapacity) return false;

    Entry& e = t.entries[t.count];
    e.word = t.poolUsed;
    // Only upper-cased, not normalised. A stored word that keeps raw umlaut bytes cannot equal a
    // normalised German query.
    for (size_t i = 0; i < wordLength; ++i) t.pool[t.poolUsed++] = char(std::toupper((unsigned char)line[start + i]));
    t.pool[t.poolUsed++] = 0;
    e.next = -1;
    std::memcpy(e.numbers, ph.numbers, sizeof e.numbers);
    std::memcpy(e.marks, ph.marks, sizeof e.marks);
    int b = bucket(t.pool + e.word);
    // last[] lets a new entry join the end of its chain without walking it. A word listed twice is
    // stored twice, and exact() returns the earlier one.
    if (t.last[b] < 0)
        t.first[b] = t.count;
    else
        t.entries[t.last[b]].next = t.count;
    t.last[b] = t.count;
    ++t.count;
    return true;
}

int CDictionary::addDictionaryText(int language, const char* text, size_t size) {
    if (!text) return 0;
    return forEachLine(text, size, [&](const char* line, size_t length) { return addLine(language, line, length); });
}

// Keeps only the first field of the line, in its original case, with its terminator in the random
// pool; the rest of the line is ignored.
bool CDictionary::addRandomLine(int language, const char* line, size_t length) {
    if (!tables) return false;
    Table& t = tables[languageIndex(language)];  // filled as it stands: no lazy reading
    size_t p = 0;
    while (p < length && isSpace(line[p])) ++p;
    size_t start = p;
    while (p < length && line[p] && !isSpace(line[p])) ++p;
    size_t wordLength = p - start;
    if (wordLength == 0 || t.randomCount >= kRandomWords || t.randomUsed + int(wordLength) + 1 > kRandomPool)
        return false;
    // Offsets are stored rather than pointers into the pool.
    t.random[t.randomCount++] = t.randomUsed;
    std::memcpy(t.randomPool + t.randomUsed, line + start, wordLength);
    t.randomUsed += int(wordLength);
    t.randomPool[t.randomUsed++] = 0;
    return true;
}

int CDictionary::addRandomText(int language, const char* text, size_t size) {
    if (!text) return 0;
    return forEachLine(text, size,
                       [&](const char* line, size_t length) { return addRandomLine(language, line, length); });
}

// True whenever the file could be read, even if no line was added; an empty file still yields a
// one-byte buffer and true.
bool CDictionary::loadDictionaryFile(int language, const char* path) {
    size_t size = 0;
    std::unique_ptr<char[]> data = readFile(path, size);
    if (!data) return false;
    addDictionaryText(language, data.get(), size);
    return true;
}

bool CDictionary::loadRandomFile(int language, const char* path) {
    size_t size = 0;
    std::unique_ptr<char[]> data = readFile(path, size);
    if (!data) return false;
    addRandomText(language, data.get(), size);
    return true;
}

namespace {

struct DictionaryFile {
    const char* name;
    int language;
    bool random;
};
constexpr DictionaryFile kFiles[] = {
    {"dict_en.txt", kLanguageEnglish, false},
    {"dict_de.txt", kLanguageGerman, false},
    {"random_en.txt", kLanguageEnglish, true},
    {"random_de.txt", kLanguageGerman, true},
};

// The folder is prefixed as it is, with no separator added; a null folder leaves the bare file
// name. A path that is too long is cut by snprintf.
void filePath(const char* folder, const DictionaryFile& f, char* path, size_t size) {
    std::snprintf(path, size, "%s%s", folder ? folder : "", f.name);
}

}  // namespace

// Adds lines straight into the tables, whether or not lazy reading has run or will run.
int CDictionary::loadFolder(const char* folder) {
    int loaded = 0;
    for (const auto& f : kFiles) {
        char path[COSystem::kPathLen];
        filePath(folder, f, path, sizeof path);
        if (f.random ? loadRandomFile(f.language, path) : loadDictionaryFile(f.language, path)) ++loaded;
    }
    return loaded;
}

void CDictionary::loadLanguage(int index) const {
    // Without a lazy folder this step reads nothing, so tables filled by the add and load methods
    // are used as they stand.
    if (lazyFolder.empty() || !tables) return;
    // Adding lines fills the tables directly, never through this step.
    std::call_once(languageLoaded[index], [this, index] {
        // table() is const, so the one-time fill casts constness away; afterwards the tables are
        // only read.
        auto* self = const_cast<CDictionary*>(this);
        self->loadFile(index, false);
        self->loadFile(index, true);
    });
}

bool CDictionary::loadFile(int index, bool random) {
    for (const auto& f : kFiles) {
        if (f.language != index || f.random != random) continue;
        char path[COSystem::kPathLen];
        filePath(lazyFolder.c_str(), f, path, sizeof path);
        // Uses the first row that matches; false when no row matches or the file cannot be read.
        return random ? loadRandomFile(f.language, path) : loadDictionaryFile(f.language, path);
    }
    return false;
}

// Only the query's bucket is walked, and the first equal word in chain order is returned.
const CDictionary::Entry* CDictionary::exact(const Table& t, const char* w) const {
    for (int i = t.first[bucket(w)]; i >= 0; i = t.entries[i].next)
        if (std::strcmp(word(t, t.entries[i]), w) == 0) return &t.entries[i];
    return nullptr;
}

// Returns the first entry in chain order that begins with w. A one-letter w such as "A" searches
// bucket 0, while "AB..." words sit in bucket 1, so they are not found.
const CDictionary::Entry* CDictionary::prefixed(const Table& t, const char* w) const {
    for (int i = t.first[bucket(w)]; i >= 0; i = t.entries[i].next)
        if (startsWith(word(t, t.entries[i]), w)) return &t.entries[i];
    return nullptr;
}

// Stems come from w's own bucket, so a stem must share w's first two letters. For "HAUSES" with
// stem "HAUS", the rest "ES" matches a suffix, and the result is HAUS's phonemes followed by "@
// s".
bool CDictionary::inflected(const Table& t, const char* w, Phonemes& out) const {
    for (int i = t.first[bucket(w)]; i >= 0; i = t.entries[i].next) {
        const Entry& e = t.entries[i];
        const char* stem = word(t, e);
        size_t n = std::strlen(stem);
        // A stem that equals the whole word is skipped, so an exact match is never reported as an
        // inflection.
        if (!startsWith(w, stem) || w[n] == 0) continue;
        int s = suffixIndex(w + n);
        if (s < 0) continue;
        out.clear();
        // The stem keeps its own marks; the suffix phonemes follow it with marks of 0.
        appendSuffix(out, append(out, 0, e.numbers, e.marks, false), s);
        return true;
    }
    return false;
}

bool CDictionary::compound(const Table& t, const char* w, Phonemes& out) const {
    // Compares addresses because t is always one of the two table elements.
    bool german = &t == &tables[kLanguageGerman];
    for (int i = t.first[bucket(w)]; i >= 0; i = t.entries[i].next) {
        const Entry& e = t.entries[i];
        const char* head = word(t, e);
        size_t n = std::strlen(head);
        // A head may be stored with a trailing '*'; only the letters before it must match the
        // start of w.
        if (n > 0 && head[n - 1] == '*') --n;  // a form that only starts compounds
        if (n == 0 || std::strncmp(w, head, n) != 0) continue;
        const char* rest = w + n;
        // The remainder must have more than two characters. A head equal to all of w, or to all
        // but two letters, is therefore skipped.
        if (std::strlen(rest) <= 2) continue;
        if (const Entry* tail = exact(t, rest)) {
            out.clear();
            // "HAUSTUER" with head "HAUS" and entry "TUER" gives both pronunciations joined, cut
            // at 32 phonemes.
            append(out, append(out, 0, e.numbers, e.marks, false), tail->numbers, tail->marks, false);
            return true;
        }
        if (!german) continue;
        // German only: the remainder may also be a stem plus suffix, looked up in the remainder's
        // own bucket.
        for (int j = t.first[bucket(rest)]; j >= 0; j = t.entries[j].next) {
            const Entry& r = t.entries[j];
            const char* stem = word(t, r);
            size_t m = std::strlen(stem);
            if (!startsWith(rest, stem) || rest[m] == 0) continue;
            int s = suffixIndex(rest + m);
            if (s < 0) continue;
            out.clear();
            int k = append(out, 0, e.numbers, e.marks, false);
            appendSuffix(out, append(out, k, r.numbers, r.marks, false), s);
            return true;
        }
    }
    return false;
}

bool CDictionary::lookupWord(const char* text, bool prefix, Phonemes& out) const {
    if (!tables || !text) return false;
    // 2 x 32 + 1 bytes hold the longest output of normalise.
    char query[2 * kQueryLen + 1];
    normalise(current, text, query, sizeof query);
    if (!query[0]) return false;
    // May read the current language's files first, through table().
    const Table& t = table(current);
    const Entry* e = prefix ? prefixed(t, query) : exact(t, query);
    if (!e) return false;
    std::memcpy(out.numbers, e->numbers, sizeof out.numbers);
    std::memcpy(out.marks, e->marks, sizeof out.marks);
    return true;
}

bool CDictionary::lookupJoined(int count, const char* const* syllables, Phonemes& out) const {
    // Fails on a null list or on a count outside 1..16; count is at least 1 from here on, which
    // spread relies on.
    if (!tables || !syllables || count < 1 || count > kMaxSyllables) return false;
    // Join: one leading and one trailing "-" off each syllable.
    char joined[kMaxSyllables * (kWordLen + 1) + 1];
    size_t n = 0;
    for (int s = 0; s < count; ++s) {
        const char* syl = syllables[s] ? syllables[s] : "";
        // Each syllable is read up to 255 characters, so the joined buffer of 16 x 256 + 1 bytes
        // cannot overflow.
        size_t length = strnlen(syl, kWordLen);
        if (length > 0 && syl[0] == '-') ++syl, --length;
        if (length > 0 && syl[length - 1] == '-') --length;
        std::memcpy(joined + n, syl, length);
        n += length;
    }
    joined[n] = 0;
    char w[kWordLen + 1];
    // German is normalised, so only 32 source characters count. Other languages are upper-cased up
    // to 255 characters: "haus-", "tür" joins to "haustür" and becomes "HAUSTUER".
    if (current == kLanguageGerman) {
        normalise(current, joined, w, sizeof w);
    } else {
        size_t i = 0;
        for (; joined[i] && i < size_t(kWordLen); ++i) w[i] = char(std::toupper((unsigned char)joined[i]));
        w[i] = 0;
    }
    if (!w[0]) return false;

    const Table& t = table(current);
    Phonemes found;
    if (const Entry* e = exact(t, w)) {
        std::memcpy(found.numbers, e->numbers, sizeof found.numbers);
        std::memcpy(found.marks, e->marks, sizeof found.marks);
    } else if (!(current == kLanguageGerman && inflected(t, w, found)) && !compound(t, w, found)) {
        const Entry* p = prefixed(t, w);
        if (!p) return false;
        std::memcpy(found.numbers, p->numbers, sizeof found.numbers);
        std::memcpy(found.marks, p->marks, sizeof found.marks);
    }
    out = found;
    return true;
}

bool CDictionary::lookupSyllables(int count, const char* const* syllables, Phonemes* out) const {
    Phonemes found;
    if (!out || !lookupJoined(count, syllables, found)) return false;
    spread(count, syllables, found, out);
    return true;
}

// One cursor j runs across all syllables, so each syllable continues where the previous one
// stopped. A consonant letter pairs with a consonant phoneme. A vowel letter at a syllable's start
// takes a leading consonant phoneme but is not consumed. Other mismatched letters are skipped.
void CDictionary::spread(int count, const char* const* syllables, const Phonemes& found, Phonemes* out) const {
    const uint8_t* ph = found.numbers;
    const uint8_t* by = found.marks;
    int j = 0;
    uint8_t last = 0;
    int l = 0;
    auto more = [&]() { return j < kPhonemes && ph[j] <= 98; };
    auto vowel = [&](int k) { return isVowelPhoneme(current, ph[k]); };
    for (int s = 0; s < count; ++s) {
        Phonemes& o = out[s];
        o.clear();
        l = 0;
        // The letters walked are those of the normalised syllable, so that
        // an umlaut counts as the vowel letters it stands for.
        char text[2 * kQueryLen + 1];
        if (current == kLanguageGerman) {
            normalise(current, syllables[s] ? syllables[s] : "", text, sizeof text);
        } else {
            std::snprintf(text, sizeof text, "%s", syllables[s] ? syllables[s] : "");
        }
        int length = int(std::strlen(text));
        int k = 0;
        while (k < length && l < kPhonemes) {
            char c = text[k];
            if (c == '-') {
                // A leading '-' repeats the previous syllable's last vowel phoneme with mark 0; a
                // '-' anywhere else is skipped.
                if (k == 0) {
                    o.numbers[l] = last;
                    o.marks[l++] = 0;
                }
                ++k;
                continue;
            }
            if (!more()) break;
            bool letterVowel = isVowelLetter(c);
            if (!vowel(j)) {
                if (!letterVowel) {
                    o.numbers[l] = ph[j];
                    o.marks[l++] = by[j];
                    ++j;
                    ++k;
                } else if (k == 0) {
                    o.numbers[l] = ph[j];
                    o.marks[l++] = by[j];
                    ++j;
                } else {
                    ++k;
                }
            } else if (letterVowel) {
                o.numbers[l] = ph[j];
                o.marks[l++] = by[j];
                // Remembered for a following syllable that starts with '-'.
                last = ph[j];
                ++j;
                if (text[k + 1] == '-') ++k;
                // When the next phoneme is not a vowel, the run of vowel letters is consumed, so
                // two vowel letters can carry one vowel phoneme. Otherwise k stays on the letter
                // for the next vowel phoneme.
                if (!(more() && vowel(j)))
                    while (k < length && isVowelLetter(text[k])) ++k;
            } else {
                ++k;
            }
        }
    }
    // Phonemes the letters did not take go to the last syllable.
    Phonemes& o = out[count - 1];
    while (more() && l < kPhonemes) {
        o.numbers[l] = ph[j];
        o.marks[l++] = by[j];
        ++j;
    }
}

const char* CDictionary::randomWord(int r1, int r2) const {
    if (!tables) return nullptr;
    const Table& t = table(current);
    if (t.randomCount == 0) return nullptr;
    // The product is computed in long long, so large r1 cannot overflow int. With 10 words, r1 = 1
    // and r2 = 5 give 32772 % 10 = 2.
    long long r = (static_cast<long long>(r1) * 32767 + r2) % t.randomCount;
    // A negative remainder is moved into range: r1 = -1, r2 = 0 gives -32767 % 10 = -7, then 3.
    if (r < 0) r += t.randomCount;
    return t.randomPool + t.random[r];
}

const char* CDictionary::randomWord() const {
    int r1 = std::rand();
    int r2 = std::rand();
    return randomWord(r1, r2);
}

int CDictionary::parseTyped(const char* text, uint8_t ids[kPhonemes], uint8_t marks[kPhonemes]) const {
    Phonemes p;
    parsePronunciation(current, text, text ? std::strlen(text) : 0, p);
    // Parsing keeps going after an unknown token, but only the phonemes before the first one
    // count; every later slot gets kNoPhonemeId and mark 0.
    int n = p.count();
    for (int i = 0; i < kPhonemes; ++i) {
        // Ids are twice the phoneme number.
        ids[i] = i < n ? uint8_t(2 * p.numbers[i]) : uint8_t(kNoPhonemeId);
        marks[i] = i < n ? p.marks[i] : 0;
    }
    return n;
}

void CDictionary::displayText(const Phonemes& p, char* text, size_t size) const {
    phonemeSequenceText(current, p.numbers, p.marks, kPhonemes, text, size);
}

// pos moves past the word and one ending character, so repeated calls walk the whole text; false
// leaves pos at size.
bool CDictionary::nextTextNote(const char* text, size_t size, size_t& pos, TextNote& note) const {
    if (!text) return false;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    while (pos < size) {
        // Collect one word; any other character ends it.
        char word[kWordLen + 1];
        size_t n = 0;
        while (pos < size) {
            unsigned char c = s[pos];
            size_t width = 0;
            // A hyphen counts as a word character, so "Haus-Tür" is read as one word and never as
            // punctuation.
            if (std::isalnum(c) || c == '-' || singleByteUmlaut(c))
                width = 1;
            else if (c == 0xC3 && pos + 1 < size && utf8Umlaut(s[pos + 1]))
                width = 2;
            if (!width) break;
            for (size_t i = 0; i < width; ++i, ++pos)
                if (n < size_t(kWordLen)) word[n++] = char(s[pos]);
        }
        word[n] = 0;
        // At the end of the text a space stands in as the ending character, which gives the
        // ordinary gap.
        unsigned char ender = pos < size ? s[pos] : ' ';
        if (pos < size) ++pos;
        if (n == 0) continue;
        const char* syllable = word;
        Phonemes p;
        if (!lookupSyllables(1, &syllable, &p)) continue;  // an unknown word gets no note
        std::memcpy(note.word, word, n + 1);
        note.phonemes = p;
        note.ticks = 0;
        // One vowel and two other phonemes give 3000 + 1000 + 1000 = 5000 ticks.
        for (int i = 0; i < p.count(); ++i) note.ticks += isVowelPhoneme(current, p.numbers[i]) ? 3000 : 1000;
        // Only ASCII punctuation lengthens the gap, to 4001 ticks; anything else gives 1001.
        note.gapTicks = 1 + (ender < 128 && std::ispunct(ender) ? 4000 : 1000);
        return true;
    }
    return false;
}

CDictionary* dictionary() {
    // A function-local static is initialised once, even with concurrent callers. The folder is set
    // before any lookup can run, and the object is never deleted.
    static CDictionary* loaded = [] {
        CDictionary* d = new (std::nothrow) CDictionary;
        if (d) d->lazyFolder = globalData().installFolder;
        return d;
    }();
    return loaded;
}
