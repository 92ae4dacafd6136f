// Our host against a third-party VST 2.4 instrument from Debian, which shows
// that our binary interface matches the one real plug-ins are built with,
// and the lyrena tool as a user runs it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/vst_host.h"

using namespace vst;

namespace {

// A small synth of dpf-plugins-vst that needs no window to run.
const char* kThirdParty = "/usr/lib/vst/Kars-vst.so";

// Counts a path as present only if it opens for reading, so a file that exists but cannot be read
// also makes the tests skip.
bool exists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// status stays -1 when popen fails or the tool ends without a normal exit, for instance on a
// signal, so no test expecting 0, 1 or 2 can pass by accident.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the lyrena tool with arguments, capturing stdout and stderr.
RunResult runCli(const std::string& args) {
    // popen captures only stdout, so stderr is redirected into a file under XDG_CONFIG_HOME named
    // after this process id; both XDG_CONFIG_HOME and LYRENA_CLI must be set in the environment.
    RunResult r;
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::string errFile = config + "/cli_stderr_" + std::to_string(getpid()) + ".txt";
    // The directory has to exist before the shell opens the 2> redirection into it; without it the
    // redirection fails.
    std::system(("mkdir -p '" + config + "'").c_str());
    // args go to the shell unquoted, so they split into words: "info a.so b.so" reaches the tool
    // as three arguments, and an empty string runs it with none.
    std::string cmd = std::string(std::getenv("LYRENA_CLI")) + " " + args + " 2>'" + errFile + "'";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    // stdout is read to end of file before pclose, so the tool is never left blocked on a full
    // pipe.
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // pclose waits for the tool and returns a wait status, which WIFEXITED and WEXITSTATUS turn
    // into the plain exit code.
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The stderr file is read only after pclose, once the tool has finished writing it.
    if (std::FILE* e = std::fopen(errFile.c_str(), "r")) {
        while ((n = std::fread(buf.data(), 1, buf.size(), e)) > 0) r.err.append(buf.data(), n);
        std::fclose(e);
    }
    std::remove(errFile.c_str());
    return r;
}

}  // namespace

// Loads the instrument, checks that it reports itself a synth with a name, then plays two notes
// for 40 blocks of 512 samples and checks that the output is finite and audible.
TEST(VstHost, PlaysAThirdPartyInstrument) {
    if (!exists(kThirdParty))
        GTEST_SKIP() << kThirdParty << " is missing: the Debian package dpf-plugins-vst could not be installed";
    VstHost host;
    std::string error;
    ASSERT_TRUE(host.load(kThirdParty, error)) << error;
    AEffect* e = host.effect();
    EXPECT_TRUE(e->flags & effFlagsIsSynth);
    EXPECT_FALSE(host.stringOf(effGetEffectName).empty());
    host.start(44100, 512);

    std::vector<float> left(512), right(512);
    double energy = 0, silentEnergy = 0;
    // One block before any MIDI must come out exactly silent (checked below); only the left
    // channel is summed for that.
    host.process(left.data(), right.data(), 512);
    for (float x : left) silentEnergy += double(x) * x;
    // Two note-ons on MIDI channel 1, notes 57 and 64 at velocity 110, at sample offsets 0 and 100
    // of the next block.
    host.sendMidi({{0, {0x90, 57, 110}}, {100, {0x90, 64, 110}}});
    for (int block = 0; block < 40; ++block) {
        host.process(left.data(), right.data(), 512);
        // Moves the host transport on by the block just rendered, so time info the plug-in asks
        // for keeps pace.
        host.advance(512);
        for (int i = 0; i < 512; ++i) {
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
            energy += double(left[i]) * left[i] + double(right[i]) * right[i];
        }
    }
    EXPECT_EQ(silentEnergy, 0.0);
    // Averages over both channels: 2 × 40 × 512 = 40960 samples. A threshold of 1e-3 is about -60
    // dBFS.
    double rms = std::sqrt(energy / (2 * 40 * 512));
    EXPECT_GT(rms, 1e-3) << "the notes should sound";
    // Note-offs for both notes, delivered by one more block whose output is not checked.
    host.sendMidi({{0, {0x80, 57, 0}}, {0, {0x80, 64, 0}}});
    host.process(left.data(), right.data(), 512);
}

// The event block holds a pointer for every event, not the two the record
// declares (under the sanitizers a third event was an out-of-bounds write).
TEST(VstHost, SendsLongEventListsWhole) {
    VstHost host;
    std::string error;
    ASSERT_TRUE(host.load(std::getenv("LYRENA_PLUGIN"), error)) << error;
    host.start(44100, 512);
    std::vector<float> left(512), right(512);
    // The program steps 1, 2, 3, 4, 5 across the five lengths, so each check expects a program
    // different from the one already set; a lost last event would leave the previous one.
    int program = 0;
    for (int n : {1, 2, 3, 17, 200}) {
        // Aftertouch on a channel no part listens to, then a program change
        // for part 0: the program changes only if the last pointer arrived.
        program = (program + 1) % 8;
        // n-1 channel-16 aftertouch events followed by a program change on channel 1; for n = 1
        // the list is the program change alone.
        std::vector<MidiMessage> list(size_t(n), MidiMessage{0, {0xDF, 10, 0}});
        list.back() = MidiMessage{0, {0xC0, uint8_t(program), 0}};
        host.sendMidi(list);
        host.process(left.data(), right.data(), 512);
        EXPECT_EQ(host.dispatch(effGetProgram), program) << n << " events";
    }
}

TEST(VstHost, TimeInfoFollowsTheTransport) {
    // No plug-in is loaded: advance works on timeInfo alone.
    VstHost host;
    host.timeInfo.sampleRate = 48000;
    host.timeInfo.tempo = 90;
    host.timeInfo.flags = kVstTransportPlaying | kVstTransportChanged | kVstPpqPosValid;
    host.advance(48000);
    // At 90 bpm and 48000 Hz, 48000 samples are one second, which is 1.5 quarter notes.
    EXPECT_DOUBLE_EQ(host.timeInfo.ppqPos, 1.5);
    EXPECT_DOUBLE_EQ(host.timeInfo.samplePos, 48000);
    EXPECT_FALSE(host.timeInfo.flags & kVstTransportChanged);
    host.timeInfo.flags = 0;
    host.advance(48000);
    EXPECT_DOUBLE_EQ(host.timeInfo.ppqPos, 1.5) << "a stopped transport keeps its position";
}

// Each string must appear somewhere in stdout; those ending in a newline must also end the line
// there, the others match only their start or a fragment such as " 12 Volume ". LYRENA_PLUGIN
// names the plug-in under test.
TEST(LyrenaCli, InfoShowsWhatAHostSees) {
    RunResult r = runCli(std::string("info ") + std::getenv("LYRENA_PLUGIN"));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"name:           LYRENA\n", "vendor:         Quorix\n", "product:        Quorix LYRENA\n",
          "unique ID:      QLR2", "VST version:    2400\n", "programs:       8\n", "parameters:     86\n",
          "inputs:         0\n", "outputs:        2\n", "flags:          has editor / can replace / program chunks / is synth\n",
          "receiveVstEvents     1\n", "sendVstMidiEvent     -1\n", " 12 Volume ", "output 1: \"LYRN 1\" active stereo\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
}

TEST(LyrenaCli, InfoOnAThirdPartyPlugin) {
    if (!exists(kThirdParty)) GTEST_SKIP() << kThirdParty << " is missing (package dpf-plugins-vst)";
    RunResult r = runCli(std::string("info ") + kThirdParty);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("is synth"), std::string::npos) << r.out;
}

// Exit status 1: the command failed; 2: it was called wrongly.
TEST(LyrenaCli, ErrorsAreOneLineAndFail) {
    // One call of the tool: its arguments, a fragment its stderr must contain, and the exit status
    // it must return.
    struct Case {
        std::string args;
        const char* says;
        int status;
    } cases[] = {
        {"info /nonexistent/plugin.so", "cannot load /nonexistent/plugin.so", 1},
        {"info /lib/x86_64-linux-gnu/libm.so.6", "is not a VST 2.4 plug-in", 1},
        {"info", "usage: lyrena info", 2},
        {"info a.so b.so", "usage: lyrena info", 2},
        {"", "usage: lyrena COMMAND", 2},
        {"frobnicate", "unknown command 'frobnicate'", 2},
        {"--verbose", "unknown command '--verbose'", 2},
        {"phd", "usage: lyrena phd", 2},
        {"phd dump", "usage: lyrena phd", 2},
        {"phonemes --lang fr LA", "--lang takes en (American English) or de (German), not fr", 2},
        {"render", "lyrena render: no input", 2},
        {"render song.mid --tempo 5 -o x.wav", "--tempo takes", 2},
    };
    for (const Case& c : cases) {
        RunResult r = runCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        // The only newline must be the last character. An empty stderr also satisfies this check,
        // since both sides are npos, but it fails the check above.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        // An error prints nothing on stdout.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Help and version go to stdout and succeed, for the tool and each command.
TEST(LyrenaCli, HelpAndVersionAnswerOnStdout) {
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"--help", "lyrena COMMAND --help"},
        {"-h", "Exit status: 0 done, 1 failed, 2 usage error"},
        {"info --help", "usage: lyrena info PLUGIN.so"},
        {"phd --help", "lyrena phd build SET.txt -o SET.phd"},
        {"phonemes -h", "usage: lyrena phonemes"},
        {"render --help", "usage: lyrena render"},
        {"render song.mid --help", "--choir"},
    };
    for (const Case& c : cases) {
        RunResult r = runCli(c.args);
        // The reverse of the error cases: status 0, the text on stdout, nothing on stderr.
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
        EXPECT_TRUE(r.err.empty()) << c.args << ": " << r.err;
    }
    RunResult version = runCli("--version");
    EXPECT_EQ(version.status, 0);
    // LYRENA_VERSION is a string-literal macro, joined to the surrounding literals at compile
    // time.
    EXPECT_EQ(version.out, "lyrena " LYRENA_VERSION "\n");
    EXPECT_TRUE(version.err.empty()) << version.err;
}
