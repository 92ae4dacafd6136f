// lyrena phonemes [--lang en|de] SYL- LA- BLES ...: the phonemes the
// dictionary gives each syllable, as the score would store them.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/commands.h"
#include "host/install_folder.h"
#include "voice/dictionary.h"

namespace {

const char kHelp[] =
    "usage: lyrena phonemes [--lang en|de] SYL- LA- BLES ...\n"
    "  the phonemes the dictionary gives each lyric syllable; the syllables of one word carry a\n"
    "  trailing '-', a lone '-' holds the vowel before it\n"
    "  --lang  en (American English, the default) or de (German)\n"
    "  an unknown word is named and the command fails (exit 1)\n";

// The text as it can be shown on a terminal: valid UTF-8 stays, control
// characters and bytes that are not UTF-8 become \xNN.
std::string shown(const char* text) {
    // The loop needs a NUL-terminated string; nothing is written to out until each sequence has
    // been checked.
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; s[i];) {
        unsigned char c = s[i];
        // The lead byte gives the sequence length. C0 and C1 get 0 because they could only start
        // overlong two-byte forms, and F5 and above get 0 because they would encode past U+10FFFF.
        // A lone continuation byte (80..BF) also gets 0. For example, "é" is C3 A9, so n = 2.
        size_t n = c < 0x80                          ? 1
                   : (c >> 5) == 0x6 && c >= 0xC2    ? 2
                   : (c >> 4) == 0xE                 ? 3
                   : (c >> 3) == 0x1E && c <= 0xF4   ? 4
                                                     : 0;
        bool valid = n > 0;
        // Each following byte must look like 10xxxxxx. The terminating NUL fails this test, so a
        // sequence cut short at the end of the text is never read past.
        for (size_t k = 1; valid && k < n; ++k) valid = (s[i + k] & 0xC0) == 0x80;
        if (valid && n == 3) {
            // The first two bytes give the top bits of the code point, which is enough to catch
            // the bad cases. E0 80 80 gives v = 0, an overlong form. ED A0 80 gives v = 0xD800, a
            // surrogate.
            unsigned v = (c & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6;
            valid = v >= 0x800 && (v < 0xD800 || v > 0xDFFF);  // not overlong, no surrogate
        }
        if (valid && n == 4) {
            // F0 8F .. gives v = 0xF000, which is overlong. F4 90 .. gives v = 0x110000, which is
            // above the Unicode range.
            unsigned v = (c & 0x07u) << 18 | (s[i + 1] & 0x3Fu) << 12;
            valid = v >= 0x10000 && v <= 0x10FFFF;
        }
        if (valid && n == 1 && (c < 0x20 || c == 0x7F)) valid = false;
        // Only the one bad byte is escaped, and the scan resumes at the next byte. The rest of a
        // broken sequence is judged afresh, so its stray continuation bytes are escaped one by
        // one.
        if (!valid) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
            continue;
        }
        out.append(text + i, n);
        i += n;
    }
    return out;
}

bool endsWithDash(const char* s) {
    size_t n = std::strlen(s);
    return n > 0 && s[n - 1] == '-';
}

}  // namespace

int cmdPhonemes(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    int language = kLanguageEnglish;
    int first = 1;
    // --lang is recognised only as the first argument; anywhere later it would be read as a
    // syllable.
    if (argc > 1 && std::strcmp(argv[1], "--lang") == 0) {
        if (argc > 2 && std::strcmp(argv[2], "de") == 0) {
            language = kLanguageGerman;
        } else if (argc <= 2 || std::strcmp(argv[2], "en") != 0) {
            std::fprintf(stderr, "lyrena phonemes: --lang takes en (American English) or de (German)%s%s\n",
                         argc > 2 ? ", not " : "", argc > 2 ? shown(argv[2]).c_str() : "");
            return 2;
        }
        // Skips "--lang" and its value, so the syllables start after them.
        first += 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: lyrena phonemes [--lang en|de] SYL- LA- BLES ... (lyrena phonemes --help)\n");
        return 2;
    }
    toolInstallationFolder();
    CDictionary* dict = dictionary();
    // A missing dictionary and one with no words in the chosen language get the same message.
    if (!dict || dict->entries(language) == 0) {
        const char* home = std::getenv("LYRENA_HOME");
        const char* file = language == kLanguageGerman ? "dict_de.txt" : "dict_en.txt";
        // LYRENA_HOME is printed directly before the file name, with no separator added; when it
        // is unset, only the file name shows.
        std::fprintf(stderr, "lyrena: no dictionary %s%s (or it holds no words)\n", home ? home : "", file);
        return 1;
    }
    dict->setLanguage(language);

    // A word is its syllables up to one without a trailing "-"; a lone "-"
    // (a held vowel) belongs to the word before it.
    int status = 0;
    int i = first;
    while (i < argc) {
        const char* syllables[CDictionary::kMaxSyllables];
        int count = 0;
        bool open = true;
        // Example: "hel- lo - world". "hel-" keeps the word open, "lo" closes it, and the held "-"
        // still joins it; "world" then breaks off and starts the next word. A word longer than
        // kMaxSyllables is cut at that count, and the rest starts a new word.
        while (i < argc && count < CDictionary::kMaxSyllables) {
            bool held = std::strcmp(argv[i], "-") == 0;
            if (!open && !held) break;
            syllables[count++] = argv[i];
            if (!held) open = endsWithDash(argv[i]);
            ++i;
        }
        CDictionary::Phonemes out[CDictionary::kMaxSyllables];
        if (!dict->lookupSyllables(count, syllables, out)) {
            std::string word;
            for (int s = 0; s < count; ++s) word += syllables[s], word += s + 1 < count ? " " : "";
            std::fprintf(stderr, "lyrena: unknown word: %s\n", shown(word.c_str()).c_str());
            status = 1;
            // i has already moved past the failed word, so the loop goes on with the next one; the
            // exit status stays 1.
            continue;
        }
        for (int s = 0; s < count; ++s) {
            char text[512];
            dict->displayText(out[s], text, sizeof text);
            std::printf("%-12s %s\n", shown(syllables[s]).c_str(), text);
        }
    }
    return status;
}
