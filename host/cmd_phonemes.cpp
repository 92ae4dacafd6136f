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
    if (argc > 2 && std::strcmp(argv[1], "--lang") == 0) {
        if (std::strcmp(argv[2], "de") == 0)
            language = kLanguageGerman;
        else if (std::strcmp(argv[2], "en") != 0)
            first = argc;  // unknown language: usage
        first += 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: lyrena phonemes [--lang en|de] SYL- LA- BLES ... (lyrena phonemes --help)\n");
        return 2;
    }
    toolInstallationFolder();
    CDictionary* dict = dictionary();
    if (!dict || dict->entries(language) == 0) {
        std::fprintf(stderr, "lyrena: no dictionary for this language in the installation folder\n");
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
            std::fprintf(stderr, "lyrena: unknown word: %s\n", word.c_str());
            status = 1;
            continue;
        }
        for (int s = 0; s < count; ++s) {
            char text[512];
            dict->displayText(out[s], text, sizeof text);
            std::printf("%-12s %s\n", syllables[s], text);
        }
    }
    return status;
}
