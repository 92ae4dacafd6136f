// lyrena: the command line of the singing synthesizer.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "host/commands.h"

// The table's order is the order help lists the commands and run searches them; the null entry
// ends both loops.
const Command kCommands[] = {
    {"info", cmdInfo, "lyrena info PLUGIN.so           identity, programs and parameters of a VST 2.4 plug-in"},
    {"phd", cmdPhd, "lyrena phd dump SET.phd | build SET.txt -o SET.phd   phoneme set to / from its text form"},
    {"render", cmdRender, "lyrena render SONG.qlp|SONG.mid -o OUT.wav [options]  sing a song into a WAV file (render --help)"},
    {"editor", cmdEditor, "lyrena editor PLUGIN.so [--project SONG.qlp] [--screenshot OUT.png]  show a VST 2.4 plug-in's editor (editor --help)"},
    {"phonemes", cmdPhonemes, "lyrena phonemes [--lang en|de] SYL- LA- BLES ...  phonemes of lyric syllables"},
    {nullptr, nullptr, nullptr},
};

static int help() {
    std::printf("usage: lyrena COMMAND ARGUMENTS ...\n       lyrena --help | --version\ncommands:\n");
    for (const Command* c = kCommands; c->name; ++c) std::printf("  %s\n", c->usage);
    std::printf("'lyrena COMMAND --help' describes a command.\n"
                "The instrument is read from $LYRENA_HOME, else from the first folder holding lyrena.so of:\n"
                "LYRENA/ beside the tool, ../lib/lxvst/LYRENA/ from the tool's folder, ~/.lxvst/LYRENA/.\n"
                "Exit status: 0 done, 1 failed, 2 usage error.\n");
    return 0;
}

static int run(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lyrena COMMAND ARGUMENTS ... (lyrena --help)\n");
        return 2;
    }
    // Help is recognised only as the first argument; a later "--help" goes to the subcommand.
    if (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) return help();
    // Exits 0 only when printf reports that it wrote something, so a failed write to stdout
    // answers 1.
    if (!std::strcmp(argv[1], "--version")) return std::printf("lyrena %s\n", LYRENA_VERSION) > 0 ? 0 : 1;
    for (const Command* c = kCommands; c->name; ++c)
        if (std::strcmp(argv[1], c->name) == 0) return c->run(argc - 1, argv + 1);
    std::fprintf(stderr, "lyrena: unknown command '%s' (try 'lyrena --help')\n", argv[1]);
    // An unknown command is a usage error, answer 2, like a missing one.
    return 2;
}

// Whatever escapes a command ends it with one line, never an abort.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "lyrena: out of memory\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lyrena: failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "lyrena: failed with an unknown error\n");
    }
    return 1;
}
