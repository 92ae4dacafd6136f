// lyrena render as a user runs it: real MIDI files written by abc2midi and
// LilyPond from tests/fixtures are sung by the built plug-in into WAV files
// whose header, length and sound follow the song; bad input fails with one
// line.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "score/midi_import.h"
#include "score/sq_event.h"
#include "score/sq_event_list.h"
#include "tests/score/smf_builder.h"
#include "tests/support/pitch_track.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

namespace {

constexpr int kRate = 22050;  // low rate: fast tests

std::string buildDir() {
    std::string cli = std::getenv("LYRENA_CLI");
    return cli.substr(0, cli.rfind('/'));
}

// One folder per test: ctest runs them side by side.
std::string workDir() {
    std::string dir = buildDir() + "/render-test/" + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("mkdir -p '" + dir + "'").c_str());
    return dir;
}

bool haveTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A fixture converted by its tool into the work folder; "" on failure.
// LilyPond takes seconds: the import tests' copy is taken when it is there.
std::string makeMidi(const std::string& name) {
    std::string src = std::string(std::getenv("LYRENA_SOURCE")) + "/tests/fixtures/" + name;
    std::string stem = name.substr(0, name.rfind('.'));
    std::string base = workDir() + "/" + stem;
    bool abc = name.ends_with(".abc");
    std::string out = base + (abc ? ".mid" : ".midi");
    std::string shared = buildDir() + "/midi-fixtures/" + stem + ".midi";
    if (!abc && std::ifstream(shared).good()) return shared;
    std::string cmd = abc ? "abc2midi '" + src + "' -o '" + out + "' >/dev/null 2>&1"
                          : "lilypond -s -dno-print-pages -o '" + base + "' '" + src + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 ? out : "";
}

struct CliRun {
    int status;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// env: variable settings put before the command ("LYRENA_HOME=... ").
CliRun render(const std::string& args, const std::string& env = "") {
    std::string dir = workDir();
    std::string cmd = env + "'" + std::string(std::getenv("LYRENA_CLI")) + "' render " + args + " >'" + dir +
                      "/stdout' 2>'" + dir + "/stderr'";
    int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(dir + "/stdout"), slurp(dir + "/stderr")};
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
void writeFile(const std::string& path, const Bytes& bytes) { writeFile(path, std::string(bytes.begin(), bytes.end())); }

uint32_t u32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t u16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

struct Wave {
    int rate = 0;
    std::vector<float> left, right;
};

// Checks the canonical 44-byte header against the file's size.
Wave readWave(const std::string& bytes) {
    Wave w;
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return w;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(bytes, 16), 16u);
    EXPECT_EQ(u16(bytes, 20), 1);  // PCM
    EXPECT_EQ(u16(bytes, 22), 2);
    w.rate = int(u32(bytes, 24));
    EXPECT_EQ(u32(bytes, 28), uint32_t(w.rate) * 4);
    EXPECT_EQ(u16(bytes, 32), 4);
    EXPECT_EQ(u16(bytes, 34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    uint32_t data = u32(bytes, 40);
    EXPECT_EQ(data, bytes.size() - 44);
    for (size_t i = 44; i + 3 < bytes.size(); i += 4) {
        w.left.push_back(float(int16_t(u16(bytes, i))) / 32767);
        w.right.push_back(float(int16_t(u16(bytes, i + 2))) / 32767);
    }
    return w;
}

float rms(const std::vector<float>& x, size_t from, size_t to) {
    to = std::min(to, x.size());
    double e = 0;
    for (size_t i = from; i < to; ++i) e += double(x[i]) * x[i];
    return to > from ? float(std::sqrt(e / double(to - from))) : 0.0f;
}

struct SongNotes {
    float tempo = 120;
    std::vector<std::pair<float, float>> notes;  // start, end in ticks
    std::vector<int> keys;                        // each note's MIDI key
};

SongNotes importOf(const std::string& path) {
    SongNotes s;
    CSQEventList list;
    SMImportResult r;
    SMImportOptions o;
    o.log = false;
    EXPECT_TRUE(importMidiFile(path.c_str(), list, o, r)) << path;
    s.tempo = r.tempo;
    for (const CSQEvent* e = list.head(); e; e = e->next)
        if (!e->isEnd()) {
            s.notes.emplace_back(e->start, e->end());
            s.keys.push_back(e->pitch);
        }
    list.releaseRetired(true);
    return s;
}

size_t frameOf(float ticks, float tempo) { return size_t(double(ticks) / (double(tempo) * 15360.0 / (kRate * 60.0))); }

// Where each note's main vowel sounds, in frames from the song's first note:
// the notes imported with their lyrics and timed with the part's phoneme
// model, as the render does.
struct VowelWindow {
    std::string syllable;
    size_t from, to;
};

std::vector<VowelWindow> vowelWindows(const std::string& midi, int language, const CPhoneme& model) {
    std::vector<VowelWindow> out;
    CSQEventList list;
    SMImportResult r;
    SMImportOptions o;
    o.log = false;
    o.language = language;
    o.model = &model;
    EXPECT_TRUE(importMidiFile(midi.c_str(), list, o, r)) << midi;
    EXPECT_EQ(r.unknownCount, 0) << midi;
    float first = -1;
    for (const CSQEvent* e = list.head(); e; e = e->next) {
        if (e->isEnd()) continue;
        if (first < 0) first = e->start;
        const int main = e->mainVowel;
        if (main >= e->phonemeCount() || !isVowelPhoneme(language, e->phonemes[main] / 2)) continue;
        double before = 0;
        for (int i = 0; i < main; ++i) before += e->fractions[i];
        const double a = double(frameOf(e->start - first, r.tempo)), b = double(frameOf(e->end() - first, r.tempo));
        out.push_back({e->lyric, size_t(a + before * (b - a)), size_t(a + (before + e->fractions[main]) * (b - a))});
    }
    list.releaseRetired(true);
    return out;
}

// Level (dB re full scale) of both channels over the middle half of a window.
double levelDb(const Wave& w, size_t from, size_t to) {
    size_t quarter = (to - from) / 4;
    double l = rms(w.left, from + quarter, to - quarter), r = rms(w.right, from + quarter, to - quarter);
    return 10 * std::log10(l * l + r * r + 1e-20);
}

struct Fixture {
    const char* tool;
    const char* source;
};

TEST(Render, RealMidiFilesSingForTheLengthOfTheSong) {
    for (Fixture f : {Fixture{"abc2midi", "twinkle.abc"}, Fixture{"abc2midi", "melisma.abc"}, Fixture{"lilypond", "hello.ly"}}) {
        SCOPED_TRACE(f.source);
        if (!haveTool(f.tool)) {
            ADD_FAILURE() << f.tool << " is not installed (scripts/setup.sh installs it)";
            continue;
        }
        std::string midi = makeMidi(f.source);
        ASSERT_FALSE(midi.empty());
        SongNotes song = importOf(midi);
        ASSERT_FALSE(song.notes.empty());
        std::string wav = workDir() + "/song.wav";
        CliRun run = render("'" + midi + "' --rate 22050 -o '" + wav + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        Wave w = readWave(slurp(wav));
        EXPECT_EQ(w.rate, kRate);

        // From the first note's start to the last note's end, plus a tail
        // that is at least the quiet stretch that ends it.
        const float first = song.notes.front().first;
        float last = 0;
        for (auto& n : song.notes) last = std::max(last, n.second);
        const size_t songFrames = frameOf(last - first, song.tempo);
        EXPECT_GE(w.left.size(), songFrames + kRate / 4);
        EXPECT_LE(w.left.size(), songFrames + 10 * kRate + 512);

        // Sound in the middle of every note, the loudest part far above the
        // tail's end.
        float loud = rms(w.left, 0, songFrames);
        ASSERT_GT(loud, 0.01f);
        for (size_t k = 0; k < song.notes.size(); ++k) {
            size_t a = frameOf(song.notes[k].first - first, song.tempo), b = frameOf(song.notes[k].second - first, song.tempo);
            size_t mid = (a + b) / 2, half = std::min<size_t>((b - a) / 4, kRate / 10);
            EXPECT_GT(rms(w.left, mid - half, mid + half), 0.1f * loud) << "note " << k;
        }
        EXPECT_LT(rms(w.left, w.left.size() - kRate / 20, w.left.size()), 0.01f * loud);

        // The summary line says what was written.
        EXPECT_NE(run.out.find("song.wav: "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("real-time factor"), std::string::npos) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    }
}

// The frames of note k, counted from the song's first note.
std::pair<size_t, size_t> noteFrames(const SongNotes& song, size_t k) {
    const float first = song.notes.front().first;
    return {frameOf(song.notes[k].first - first, song.tempo), frameOf(song.notes[k].second - first, song.tempo)};
}

// Note k sings its key over the middle of its length (30..80 %), within 30
// cents, as the rendered file sounds by autocorrelation.
void expectInTune(const Wave& w, const SongNotes& song, size_t k) {
    const auto [a, b] = noteFrames(song, k);
    double hz = pitch::median(w.left, kRate, a + (b - a) * 3 / 10, a + (b - a) * 8 / 10, 1024);
    double want = pitch::keyHz(song.keys[k]);
    EXPECT_LT(std::fabs(pitch::cents(hz, want)), 30.0)
        << "note " << k << " (key " << song.keys[k] << ", " << want << " Hz) sang " << hz << " Hz";
}

// A legato melody with leaps of a fifth and more, up and down, each note
// touching the next: every note sings its own pitch over the middle of its
// length (30..80 %), as the rendered file sounds by autocorrelation. A glide
// that spans the whole note misses there by semitones. A part with several
// voices sings its score on whichever of its slots takes the note (it sang
// silence when the phonemes went to the slot numbered like the part).
TEST(Render, LegatoLeapsSingEveryNoteInTune) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string midi = makeMidi("leaps.abc");
    ASSERT_FALSE(midi.empty());
    SongNotes song = importOf(midi);
    ASSERT_EQ(song.notes.size(), 12u);
    int touching = 0, leapsUp = 0, leapsDown = 0;
    for (size_t k = 1; k < song.notes.size(); ++k) {
        touching += song.notes[k].first - song.notes[k - 1].second < float(kLegatoGapTicks);
        leapsUp += song.keys[k] - song.keys[k - 1] >= 7;
        leapsDown += song.keys[k - 1] - song.keys[k] >= 7;
    }
    ASSERT_EQ(touching, 11) << "every note is legato with the next";
    ASSERT_GE(leapsUp, 2);
    ASSERT_GE(leapsDown, 2);

    // Voices: entry 63 of part 1 at 1, 2 and all 8 slots.
    for (const char* voices : {"", " --param 1:63=0.1", " --param 1:63=1"}) {
        SCOPED_TRACE(voices);
        std::string wav = workDir() + "/leaps.wav";
        CliRun run = render("'" + midi + "'" + voices + " --rate 22050 -o '" + wav + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        Wave w = readWave(slurp(wav));
        for (size_t k = 0; k < song.notes.size(); ++k) expectInTune(w, song, k);
    }
}

// The Time model sings every note of a song in tune and about as loud as the
// Spectral model, beside the consonants and breath both models take from the
// same noise mixer. Muffled by its cutoff filter and falling with the pitch,
// its vowels sang up to 30 dB under those consonants, and a song's low notes
// 18 dB under its high ones: most were heard as unpitched breath.
TEST(Render, TimeModelSingsEveryNoteInTuneAtTheSpectralModelsLevel) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string midi = makeMidi("twinkle.abc");
    ASSERT_FALSE(midi.empty());
    SongNotes song = importOf(midi);
    ASSERT_EQ(song.notes.size(), 14u);
    double meanDb[2] = {};
    for (int model : {0, 1}) {
        SCOPED_TRACE(model ? "Time model" : "Spectral model");
        std::string wav = workDir() + "/twinkle.wav";
        CliRun run = render("'" + midi + "' --param 1:78=" + std::to_string(model) + " --rate 22050 -o '" + wav + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        Wave w = readWave(slurp(wav));
        std::vector<double> level;
        for (size_t k = 0; k < song.notes.size(); ++k) {
            expectInTune(w, song, k);
            const auto [a, b] = noteFrames(song, k);
            level.push_back(levelDb(w, a, b));
            meanDb[model] += level.back() / double(song.notes.size());
        }
        const double loudest = *std::max_element(level.begin(), level.end());
        for (size_t k = 0; k < level.size(); ++k)
            EXPECT_GT(level[k], loudest - 15) << "note " << k << " is " << loudest - level[k] << " dB under the loudest";
    }
    EXPECT_NEAR(meanDb[1], meanDb[0], 6.0);
}

TEST(Render, StdoutProjectRoundTripAndPartsFromSeveralFiles) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string twinkle = makeMidi("twinkle.abc"), melisma = makeMidi("melisma.abc");
    ASSERT_FALSE(twinkle.empty() || melisma.empty());
    const std::string dir = workDir();

    CliRun file = render("'" + twinkle + "' --rate 22050 --block 333 -o '" + dir + "/a.wav' --save-project '" + dir + "/a.qlp'");
    ASSERT_EQ(file.status, 0) << file.err;
    CliRun out = render("'" + twinkle + "' --rate 22050 --block 333 -o -");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, slurp(dir + "/a.wav")) << "stdout carries the same WAV as a file";
    EXPECT_NE(out.err.find("real-time factor"), std::string::npos);

    // The saved project sings the same song.
    CliRun project = render("'" + dir + "/a.qlp' --rate 22050 --block 333 -o '" + dir + "/b.wav'");
    ASSERT_EQ(project.status, 0) << project.err;
    Wave a = readWave(slurp(dir + "/a.wav")), b = readWave(slurp(dir + "/b.wav"));
    ASSERT_EQ(a.left.size(), b.left.size());
    for (size_t i = 0; i < a.left.size(); i += 97) ASSERT_NEAR(a.left[i], b.left[i], 2e-4f) << i;

    // Two files in two parts at a tempo of the command line: the song
    // lasts from the earliest start to the latest end of both. Part 2 takes
    // the factory set: without a default project it holds the start-up
    // model, whose consonants have no noise (the render names its s).
    CliRun two = render("'" + twinkle + "' --part 2:'" + melisma + "' --set 2:Factory --tempo 200 --rate 22050 -o '" +
                        dir + "/c.wav'");
    ASSERT_EQ(two.status, 0) << two.err;
    Wave c = readWave(slurp(dir + "/c.wav"));
    float first = 1e30f, last = 0;
    for (const std::string& m : {twinkle, melisma})
        for (auto& n : importOf(m).notes) first = std::min(first, n.first), last = std::max(last, n.second);
    size_t songFrames = size_t(double(last - first) / (200.0 * 15360 / (kRate * 60.0)));
    EXPECT_GE(c.left.size(), songFrames + kRate / 4);
    EXPECT_LE(c.left.size(), songFrames + 10 * kRate);
    // The melisma song (part 2) is longer in quarters: the last second sings.
    EXPECT_GT(rms(c.left, songFrames - kRate, songFrames - kRate / 2), 0.01f);
}

TEST(Render, ChoirCopiesSpreadAcrossTheStereoField) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string midi = makeMidi("melisma.abc");
    ASSERT_FALSE(midi.empty());
    const std::string dir = workDir();
    auto sideShare = [](const Wave& w) {
        double mid = 0, side = 0;
        for (size_t i = 0; i < w.left.size(); ++i) {
            double m = w.left[i] + w.right[i], s = w.left[i] - w.right[i];
            mid += m * m, side += s * s;
        }
        return side / (mid + 1e-12);
    };
    CliRun same = render("'" + midi + "' --rate 22050 --choir 3,0,0,0,0 -o '" + dir + "/same.wav'");
    CliRun spread = render("'" + midi + "' --rate 22050 --choir 3,0.02,0.5,0.2,1 -o '" + dir + "/spread.wav'");
    ASSERT_EQ(same.status, 0) << same.err;
    ASSERT_EQ(spread.status, 0) << spread.err;
    Wave a = readWave(slurp(dir + "/same.wav")), b = readWave(slurp(dir + "/spread.wav"));
    EXPECT_GT(sideShare(b), 10 * sideShare(a) + 0.01);
    // Start offsets are whole frames below 8000 samples x jitter.
    EXPECT_GE(b.left.size() + 2000, a.left.size());
    EXPECT_LE(b.left.size(), a.left.size() + 2000 + kRate * 1);
    EXPECT_NE(spread.out.find("choir of 3"), std::string::npos) << spread.out;
}

// The printed peak is the file's largest sample, and a song over full scale
// is scaled to 0.9 of it: one singer (whose peak is taken while it sings)
// and a choir of copies that add up (whose peak is read back from the mix).
TEST(Render, PeakIsTheLargestSampleOfTheFile) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string midi = makeMidi("melisma.abc");
    ASSERT_FALSE(midi.empty());
    const std::string dir = workDir();
    const std::string loud = " --master level=127 --param 1:12=1";
    for (const std::string options : {std::string(), loud, loud + " --choir 3,0,0,0,0", loud + " --choir 2,0.02,0.5,0.2,1"}) {
        CliRun run = render("'" + midi + "' --rate 22050" + options + " -o '" + dir + "/peak.wav'");
        ASSERT_EQ(run.status, 0) << run.err;
        Wave w = readWave(slurp(dir + "/peak.wav"));
        float largest = 0;
        for (size_t i = 0; i < w.left.size(); ++i) largest = std::max({largest, std::fabs(w.left[i]), std::fabs(w.right[i])});
        const size_t at = run.out.find("peak ");
        ASSERT_NE(at, std::string::npos) << run.out;
        const double printed = std::atof(run.out.c_str() + at + 5);
        EXPECT_NEAR(20 * std::log10(double(largest)), printed, 0.06) << options << ": " << run.out;
        if (run.out.find("scaled from") != std::string::npos) EXPECT_NEAR(largest, 0.9f, 2.0f / 32767) << options;
    }
}

TEST(Render, BadInputFailsWithOneLine) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string midi = makeMidi("twinkle.abc");
    ASSERT_FALSE(midi.empty());
    const std::string dir = workDir();
    std::string bytes = slurp(midi);
    std::ofstream(dir + "/truncated.mid", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir + "/text.mid") << "these are not the bytes of a MIDI file\n";

    struct Case {
        std::string args, message;
        int status;
    } cases[] = {
        {"'" + dir + "/missing.mid'", "cannot read", 1},
        {"'" + dir + "/text.mid'", "is not a MIDI file", 1},
        {"'" + dir + "/truncated.mid'", "damaged MIDI file", 1},
        {"'" + midi + "' --channel 7", "no notes on channel 7", 1},
        {"'" + dir + "/missing.qlp'", "cannot read", 1},
        {"'" + dir + "/text.mid' --part 1:'" + dir + "/missing.mid'", "cannot read", 1},
        {"'" + midi + "' --set NoSuchSet", "no phoneme set Data/NoSuchSet.phd", 1},
        {"'" + midi + "' --rate 12345", "--rate takes", 2},
        {"'" + midi + "' --choir 0", "--choir takes", 2},
        {"'" + midi + "' --part 9", "--part takes", 2},
        {"'" + midi + "' --mix 9:level=3", "--mix takes", 2},
        {"'" + midi + "' --mix 1:volume=3", "--mix takes", 2},
        {"'" + midi + "' --mix 1:pan=128", "--mix takes", 2},
        {"'" + midi + "' --master preset=24", "--master takes", 2},
        {"'" + midi + "' --master level=10,", "--master takes", 2},
        {"'" + midi + "' --param 1:86=0.5", "--param takes", 2},
        {"'" + midi + "' --param 1:32=1.5", "--param takes", 2},
    };
    for (const Case& c : cases) {
        std::remove((dir + "/bad.wav").c_str());
        CliRun run = render(c.args + " -o '" + dir + "/bad.wav'");
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
        EXPECT_EQ(run.err.find("lyrena render: "), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(std::ifstream(dir + "/bad.wav").good()) << c.args << ": no file after an error";
    }
}

// Mixer and master values of the command line shape the song the plug-in
// sings, and a saved project keeps them.
TEST(Render, MixAndVoiceValuesShapeTheParts) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string midi = makeMidi("twinkle.abc");
    ASSERT_FALSE(midi.empty());
    const std::string dir = workDir();
    auto leftShare = [](const Wave& w) {
        double l = 0, r = 0;
        for (size_t i = 0; i < w.left.size(); ++i) l += double(w.left[i]) * w.left[i], r += double(w.right[i]) * w.right[i];
        return l / (l + r + 1e-12);
    };
    CliRun left = render("'" + midi + "' --rate 22050 --mix 1:pan=0,level=60 -o '" + dir + "/left.wav' --save-project '" +
                         dir + "/left.qlp'");
    CliRun right = render("'" + midi + "' --rate 22050 --mix 1:pan=127,level=60 -o '" + dir + "/right.wav'");
    CliRun quiet = render("'" + midi + "' --rate 22050 --mix 1:level=30 --master level=60 -o '" + dir + "/quiet.wav'");
    ASSERT_EQ(left.status, 0) << left.err;
    ASSERT_EQ(right.status, 0) << right.err;
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    Wave l = readWave(slurp(dir + "/left.wav")), r = readWave(slurp(dir + "/right.wav"));
    EXPECT_GT(leftShare(l), 0.95);
    EXPECT_LT(leftShare(r), 0.05);
    // Quieter levels: well below full scale, so nothing was scaled down.
    EXPECT_EQ(quiet.out.find("scaled from"), std::string::npos) << quiet.out;
    Wave q = readWave(slurp(dir + "/quiet.wav"));
    EXPECT_LT(*std::max_element(q.left.begin(), q.left.end()), 0.25f);
    EXPECT_GT(rms(q.left, 0, q.left.size()), 1e-4f);

    // A reverb send of part 1 with the master reverb on: the song rings on
    // after its last note.
    CliRun wet = render("'" + midi + "' --rate 22050 --mix 1:level=60,reverb=100 --master on=127,preset=5 -o '" + dir +
                        "/wet.wav'");
    ASSERT_EQ(wet.status, 0) << wet.err;
    Wave dry = readWave(slurp(dir + "/quiet.wav")), w = readWave(slurp(dir + "/wet.wav"));
    EXPECT_GT(w.left.size(), dry.left.size() + kRate) << wet.out;

    // Voice parameter 12 (Volume) of part 1 from 0.6 to 0.3: 24 dB quieter.
    CliRun loud = render("'" + midi + "' --rate 22050 --master level=60 --param 1:12=0.6 -o '" + dir + "/loud.wav'");
    CliRun soft = render("'" + midi + "' --rate 22050 --master level=60 --param 1:12=0.3,32=0.5 -o '" + dir + "/soft.wav'");
    ASSERT_EQ(loud.status, 0) << loud.err;
    ASSERT_EQ(soft.status, 0) << soft.err;
    Wave lw = readWave(slurp(dir + "/loud.wav")), sw = readWave(slurp(dir + "/soft.wav"));
    float ratio = rms(sw.left, 0, sw.left.size()) / rms(lw.left, 0, lw.left.size());
    EXPECT_GT(ratio, 0.04f);
    EXPECT_LT(ratio, 0.09f);

    CliRun again = render("'" + dir + "/left.qlp' --rate 22050 -o '" + dir + "/again.wav'");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_GT(leftShare(readWave(slurp(dir + "/again.wav"))), 0.95) << "the project keeps the pan";
}

// The installed default project: the plug-in loads it at start, all four
// choir parts sing (each heard alone with the others' levels at 0), and the
// whole song stays below full scale, so nothing saturates or is scaled.
TEST(Render, DefaultProjectSingsInEveryPartWithHeadroom) {
    const std::string install = std::getenv("LYRENA_INSTALL");
    const std::string project = install + "Default.qlp";
    ASSERT_TRUE(std::ifstream(project).good()) << "the build installs " << project;
    const std::string env = "LYRENA_HOME='" + install + "' ";
    const std::string dir = workDir();

    CliRun all = render("'" + project + "' --rate 22050 -o '" + dir + "/all.wav'", env);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out.find("scaled from"), std::string::npos) << all.out;
    Wave song = readWave(slurp(dir + "/all.wav"));
    float peak = 0;
    for (size_t i = 0; i < song.left.size(); ++i) peak = std::max({peak, std::fabs(song.left[i]), std::fabs(song.right[i])});
    EXPECT_LT(peak, 0.89f) << "at least 1 dB of headroom";
    EXPECT_GT(peak, 0.2f);

    for (int part = 1; part <= 4; ++part) {
        std::string others;
        for (int p = 1; p <= 4; ++p)
            if (p != part) others += " --mix " + std::to_string(p) + ":level=0";
        std::string wav = dir + "/part" + std::to_string(part) + ".wav";
        CliRun solo = render("'" + project + "' --rate 22050" + others + " -o '" + wav + "'", env);
        ASSERT_EQ(solo.status, 0) << solo.err;
        Wave w = readWave(slurp(wav));
        EXPECT_GT(rms(w.left, 0, w.left.size()) + rms(w.right, 0, w.right.size()), 0.01f) << "part " << part;
    }
}

// The installed default song's voices sing every vowel of both languages:
// a German and an English song, each sung by every choir part alone (its
// set, its mix), have no vowel far under the song's loudest. Measured over
// the middle half of each vowel: today every vowel sings within 21 dB of the
// loudest (the quietest are the high vowels i: y: u: IH, whose F1 lies near
// or under the voice's pitch). With the formants' power responses summed and
// resonances narrower than the pitch, the soprano's "two" sang 35 dB under. When the choir's English sets sang the
// German-only vowels as nothing, a: e: o: y: 2: E: E a O 9 @ Y 6 came 20 to
// 50 dB under it, in every part more than one beyond 24 dB.
TEST(Render, DefaultProjectVoicesSingEveryVowelOfBothLanguages) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    const std::string install = std::getenv("LYRENA_INSTALL");
    ASSERT_TRUE(std::ifstream(install + "Default.qlp").good()) << "the build installs the default project";
    const std::string env = "LYRENA_HOME='" + install + "' ";
    const std::string dir = workDir();
    const char* const choirSets[] = {"FS05", "FS06", "FS07", "FS08"};  // the default song's parts 1..4
    constexpr double kQuietestVowelDb = -24;
    for (const char* song : {"vowels_de", "vowels_en"}) {
        const bool german = song[7] == 'd';
        for (int part = 1; part <= 4; ++part) {
            SCOPED_TRACE(std::string(song) + " part " + std::to_string(part));
            const std::string midi = dir + "/" + song + std::to_string(part) + ".mid";
            const std::string source = std::string(std::getenv("LYRENA_SOURCE")) + "/tests/fixtures/" + song + ".abc";
            const std::string abc2midi =
                "abc2midi '" + source + "' " + std::to_string(part) + " -o '" + midi + "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(abc2midi.c_str()), 0);
            const std::string wav = dir + "/" + song + std::to_string(part) + ".wav";
            CliRun run = render("--part " + std::to_string(part) + ":'" + midi + "' --lang " + (german ? "de" : "en") +
                                " --rate 22050 -o '" + wav + "'", env);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "") << "every word known, every phoneme in the part's set";
            auto model = std::make_unique<CPhoneme>();
            ASSERT_TRUE(model->loadPath((install + "Data/" + choirSets[part - 1] + ".phd").c_str()));
            const std::vector<VowelWindow> vowels =
                vowelWindows(midi, german ? kLanguageGerman : kLanguageEnglish, *model);
            ASSERT_GE(vowels.size(), german ? 22u : 16u);
            const Wave w = readWave(slurp(wav));
            std::vector<double> db;
            for (const VowelWindow& v : vowels) db.push_back(levelDb(w, v.from, v.to));
            const double loudest = *std::max_element(db.begin(), db.end());
            EXPECT_GT(loudest, -40.0);
            for (size_t i = 0; i < vowels.size(); ++i)
                EXPECT_GT(db[i] - loudest, kQuietestVowelDb) << "the vowel of \"" << vowels[i].syllable << "\"";
            if (std::getenv("LYRENA_VOWEL_LEVELS")) {
                std::printf("%s part %d:", song, part);
                for (size_t i = 0; i < vowels.size(); ++i)
                    std::printf(" %s %.1f", vowels[i].syllable.c_str(), db[i] - loudest);
                std::printf("\n");
            }
        }
    }
}

// A set made without a phoneme the song sings: the render names it once per
// part with what sings in its place, and still sings the song (status 1, as
// for an unknown word). An English set falls back on the English stand-in
// (y: on UH); a German set has none, and its y: is silent, as the line says.
// The nasal vowels, which no set sounds, are named too; a set that holds
// every phoneme gives no line.
TEST(Render, PhonemesAPartsSetCannotSoundAreNamedOncePerPart) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    const std::string dir = workDir(), home = dir + "/home";
    const std::string cli = std::getenv("LYRENA_CLI"), installed = std::getenv("LYRENA_HOME");
    // An installation folder of the test's own: the tests' one, by links,
    // with two sets made without y: beside the factory sets.
    ASSERT_EQ(std::system(("rm -rf '" + home + "' && mkdir -p '" + home + "/Data' && ln -s '" + installed +
                           "'/*.* '" + home + "/' && ln -s '" + installed + "'/Data/*.phd '" + home + "/Data/'")
                              .c_str()),
              0);
    for (const char* set : {"FS05", "FS03"}) {
        const std::string text = dir + "/" + set + ".txt";
        const std::string dump = "'" + cli + "' phd dump '" + installed + "/Data/" + set + ".phd' >'" + text + "'";
        ASSERT_EQ(std::system(dump.c_str()), 0);
        // Slots 92 and 93 (y:) with every formant level 1..8 at 0: a silent y:.
        std::ifstream in(text);
        std::ofstream out(dir + "/" + set + "NoY.txt");
        bool inY = false;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("slot ") || line.starts_with("phoneme "))
                inY = line.starts_with("slot 92 ") || line.starts_with("slot 93 ");
            const bool sounding = line.size() > 4 && line.starts_with("  F") && line[3] >= '1' && line[3] <= '8' &&
                                  line[4] == ' ';  // F1..F8, not F9 (the anti-resonance) or F10
            if (inY && sounding) {
                std::istringstream fields(line);
                std::string name, hz, level, width;
                fields >> name >> hz >> level >> width;
                line = "  " + name + " " + hz + " 0 " + width;
            }
            out << line << "\n";
        }
        out.close();
        ASSERT_EQ(std::system(("'" + cli + "' phd build '" + dir + "/" + set + "NoY.txt' -o '" + home + "/Data/" + set +
                               "NoY.phd' >/dev/null")
                                  .c_str()),
                  0);
    }
    const std::string abc = dir + "/umlaut.abc", midi = dir + "/umlaut.mid";
    std::ofstream(abc) << "X:1\nT:Umlaut\nM:4/4\nL:1/4\nQ:1/4=90\nK:C\nC C C C | C C C C |]\n"
                          "w: T\xc3\xbcr \xc3\x96l T\xc3\xbcr Sai-son \xc3\x96l Tal\n";
    ASSERT_EQ(std::system(("abc2midi '" + abc + "' -o '" + midi + "' >/dev/null 2>&1").c_str()), 0);
    const std::string nasal = "lyrena render: part 1: phoneme o- is never sung: the voice has no articulation for it\n";
    struct Case {
        const char* set;
        std::string lines;
        bool ySilent;
    } cases[] = {
        {"FS05NoY", "lyrena render: part 1: phoneme y: has no data in set FS05NoY; it sings as UH\n" + nasal, false},
        {"FS03NoY", "lyrena render: part 1: phoneme y: has no data in set FS03NoY and sings as silence\n" + nasal,
         true},
        {"FS05", nasal, false},
        {"FS03", nasal, false},
    };
    const std::string env = "LYRENA_HOME='" + home + "' ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const std::string wav = dir + "/" + c.set + ".wav";
        CliRun run = render("'" + midi + "' --lang de --set " + c.set + " --rate 22050 -o '" + wav + "'", env);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.lines);
        // What the line says is what sings: the y: of "Tür" (note 1) against
        // the 2: of "Öl" (note 2), over the middle of the note.
        Wave w = readWave(slurp(wav));
        const size_t note = size_t(kRate * 60 / 90);
        const double tuer = levelDb(w, note / 4, note), oel = levelDb(w, note + note / 4, 2 * note);
        if (c.ySilent)
            EXPECT_LT(tuer - oel, -25.0);
        else
            EXPECT_GT(tuer - oel, -15.0);
    }
}

TEST(Render, UnknownWordsAreNamedAndTheSongStillSings) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string midi = makeMidi("nonsense.abc");
    ASSERT_FALSE(midi.empty());
    std::string wav = workDir() + "/nonsense.wav";
    std::remove(wav.c_str());
    CliRun run = render("'" + midi + "' --rate 22050 -o '" + wav + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("unknown word \"fnarg"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    Wave w = readWave(slurp(wav));
    EXPECT_GT(rms(w.left, 0, w.left.size()), 0.01f);
}

// A valid MIDI file whose second note comes after the longest delta time:
// the render once reserved tens of gigabytes and aborted on bad_alloc. Any
// song over the limit is refused at once with one line, and no file.
TEST(Render, SongsOverTheLengthLimitAreRefusedAtOnce) {
    const std::string dir = workDir();
    const std::string far = std::string(std::getenv("LYRENA_SOURCE")) + "/tests/fixtures/far_second_note.mid";
    const auto started = std::chrono::steady_clock::now();
    CliRun run = render("'" + far + "' -o '" + dir + "/far.wav'");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "lyrena render: " + far +
                           ": the song lasts 16 days from its first note to the end of its last; lyrena render sings "
                           "songs of up to 2 hours\n");
    EXPECT_LT(seconds, 30.0);
    EXPECT_FALSE(std::ifstream(dir + "/far.wav").good());

    // The limit is named where a user looks for it; --tempo can push a song
    // over it too.
    CliRun help = render("--help");
    EXPECT_NE(help.out.find("up to 2 hours"), std::string::npos) << help.out;
    SmfTrack t;
    for (int i = 0; i < 1500; ++i) t.on(0, 0, 60, 90).off(480, 0, 60);  // 1500 quarter notes
    writeFile(dir + "/long.mid", smf(0, 480, {t.end()}));
    CliRun slow = render("'" + dir + "/long.mid' --tempo 10 -o '" + dir + "/long.wav'");
    EXPECT_EQ(slow.status, 1);
    EXPECT_NE(slow.err.find("the song lasts 2.5 hours"), std::string::npos) << slow.err;
}

// A cut phoneme set or project is refused whole, naming the file and what is
// wrong: a cut set once rendered silence or the previous set, a project cut
// to a quarter rendered what its head held, both with exit 0.
TEST(Render, DamagedSetsAndProjectsAreRefusedWithTheReason) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string midi = makeMidi("twinkle.abc");
    ASSERT_FALSE(midi.empty());
    const std::string dir = workDir();
    // An installation folder of links to the build's, with cut sets beside
    // the whole ones.
    const std::string install = std::getenv("LYRENA_INSTALL");
    const std::string home = dir + "/home/";
    std::system(("rm -rf '" + home + "' && mkdir -p '" + home + "Data' && for f in '" + install +
                 "'*; do [ \"$(basename \"$f\")\" = Data ] || ln -s \"$f\" '" + home + "'; done && ln -s '" + install +
                 "'Data/* '" + home + "Data/'")
                    .c_str());
    const std::string set = slurp(install + "Data/FS01.phd");
    ASSERT_EQ(set.size(), 82080u);
    for (int cut : {22, 300, 512, 82079})
        writeFile(home + "Data/Cut" + std::to_string(cut) + ".phd", set.substr(0, size_t(cut)));
    const std::string project = slurp(install + "Default.qlp");
    writeFile(dir + "/quarter.qlp", project.substr(0, project.size() / 4));
    writeFile(dir + "/short.qlp", project.substr(0, project.size() - 1));

    const std::string setError = "cannot load the phoneme set " + home + "Data/";
    const std::string projectError = "cannot load the project " + dir + "/";
    struct Case {
        std::string args, message;
    } cases[] = {
        {"'" + midi + "' --set Cut22", setError + "Cut22.phd: cut short: 22 of its 82080 bytes"},
        {"'" + midi + "' --set Cut300", setError + "Cut300.phd: cut short: 300 of its 82080 bytes"},
        {"'" + midi + "' --set 2:Cut512", setError + "Cut512.phd: cut short: 512 of its 82080 bytes"},
        {"'" + midi + "' --set Cut82079", setError + "Cut82079.phd: cut short: 82079 of its 82080 bytes"},
        {"'" + midi + "' --set Missing", "no phoneme set Data/Missing.phd in the installation folder " + home},
        {"'" + dir + "/quarter.qlp'", projectError + "quarter.qlp: it ends inside the phoneme model of part "},
        {"'" + dir + "/short.qlp'", projectError + "short.qlp: its score is cut short or damaged"},
        {"'" + dir + "'", "cannot read " + dir + ": it is a folder"},
    };
    for (const Case& c : cases) {
        std::remove((dir + "/out.wav").c_str());
        CliRun run = render(c.args + " -o '" + dir + "/out.wav'", "LYRENA_HOME='" + home + "' ");
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.err.rfind("lyrena render: " + c.message, 0), 0u) << c.args << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(std::ifstream(dir + "/out.wav").good()) << c.args;
    }
    CliRun whole =
        render("'" + midi + "' --set FS01 --rate 22050 -o '" + dir + "/out.wav'", "LYRENA_HOME='" + home + "' ");
    EXPECT_EQ(whole.status, 0) << whole.err;
}

// The WAV file appears only when complete, and only in place of a regular
// file; a failed render, a full disk or a path that is a link, a pipe, a
// device or a folder leaves what was there and says why.
TEST(Render, OutputAppearsOnlyWhenCompleteAndOnlyOverARegularFile) {
    if (!haveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
    std::string midi = makeMidi("twinkle.abc");
    ASSERT_FALSE(midi.empty());
    const std::string dir = workDir();
    std::system(("cd '" + dir + "' && rm -rf link.wav fifo.wav folder.wav kept.wav && mkfifo fifo.wav && " +
                 "mkdir folder.wav && ln -s kept.wav link.wav")
                    .c_str());
    writeFile(dir + "/kept.wav", "previous");
    struct Case {
        std::string output, reason;
    } cases[] = {
        {dir + "/link.wav", "it is a symbolic link"},
        {dir + "/fifo.wav", "it is a named pipe"},
        {dir + "/folder.wav", "it is a folder"},
        {"/dev/null", "it is a device"},
        {dir + "/missing/out.wav", "No such file or directory"},
    };
    for (const Case& c : cases) {
        CliRun run = render("'" + midi + "' --rate 22050 -o '" + c.output + "'");
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_EQ(run.err, "lyrena render: cannot write " + c.output + ": " + c.reason + "\n");
    }
    // Files may not grow beyond 1024 blocks (half a megabyte or one, as the
    // shell counts): writing the mix fails as on a full disk.
    CliRun limited = render("'" + midi + "' --rate 22050 -o '" + dir + "/kept.wav'", "trap '' XFSZ; ulimit -f 1024; ");
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.err,
              "lyrena render: cannot write " + dir + "/kept.wav: " + std::strerror(EFBIG) + " (while rendering)\n");
    EXPECT_EQ(slurp(dir + "/kept.wav"), "previous");
    EXPECT_TRUE(std::ifstream(dir + "/link.wav").good());

    // A render that completes replaces a regular file, and leaves nothing else.
    CliRun ok = render("'" + midi + "' --rate 22050 -o '" + dir + "/kept.wav'");
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(readWave(slurp(dir + "/kept.wav")).rate, 22050);
    std::system(("ls -A '" + dir + "' | grep -c tmp >'" + dir + "/leftovers' || true").c_str());
    EXPECT_EQ(slurp(dir + "/leftovers"), "0\n");

    // A real full disk: a small memory file system of our own, where the
    // mix (twice the WAV's size) fits and the WAV file does not (needs
    // permission to mount one).
    const size_t wavBytes = slurp(dir + "/kept.wav").size();
    const std::string mnt = dir + "/small";
    std::system(("mkdir -p '" + mnt + "' && rm -f '" + dir + "'/full.*").c_str());
    const std::string cli = std::getenv("LYRENA_CLI");
    const std::string size = std::to_string(wavBytes * 5 / 2 / 1024) + "k";
    const std::string full = "unshare -rm sh -c \"mount -t tmpfs -o size=" + size + " tmpfs '" + mnt +
                             "' && echo previous >'" + mnt + "/out.wav' && '" + cli + "' render '" + midi +
                             "' --rate 22050 -o '" + mnt +
                             "/out.wav' >/dev/null 2>'" + dir + "/full.err'; echo \\$? >'" + dir + "/full.status'; cat '" +
                             mnt + "/out.wav' >'" + dir + "/full.kept'\" 2>/dev/null";
    if (std::system(full.c_str()) == 0 && !slurp(dir + "/full.status").empty()) {
        EXPECT_EQ(slurp(dir + "/full.status"), "1\n") << slurp(dir + "/full.err");
        EXPECT_EQ(slurp(dir + "/full.err"),
                  "lyrena render: cannot write " + mnt + "/out.wav: " + std::strerror(ENOSPC) + "\n");
        const std::string kept = slurp(dir + "/full.kept");
        EXPECT_TRUE(kept == "previous\n") << kept.size() << " bytes at the path";
    } else {
        std::printf("no memory file system could be mounted here: the full-disk case is skipped\n");
    }

}

// The mix is kept in a temporary file beside the output: a song eighteen
// times as long takes no more memory (the mix in memory took 8 bytes a
// frame, 63 MB for these 6 minutes at 22050 Hz; 560 MB for 12 minutes at
// 44.1 kHz).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RENDER_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RENDER_TEST_SANITIZED 1
#endif
TEST(Render, MemoryDoesNotGrowWithTheSong) {
#ifdef RENDER_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory: resident sizes say nothing here";
#endif
    const std::string dir = workDir();
    // Peak resident memory of one render, in kB.
    auto peak = [&](const std::string& song) {
        const std::string cli = std::getenv("LYRENA_CLI");
        const std::string out = dir + "/out.wav";
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            execl(cli.c_str(), cli.c_str(), "render", song.c_str(), "--rate", "22050", "-o", out.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << song;
        return long(usage.ru_maxrss);
    };
    for (int minutes : {0, 6}) {
        SmfTrack t;
        const int quarters = minutes > 0 ? minutes * 120 : 40;  // 120 beats a minute
        for (int i = 0; i < quarters; ++i) t.on(0, 0, 60 + i % 5, 90).off(480, 0, 60 + i % 5);
        writeFile(dir + "/song" + std::to_string(minutes) + ".mid", smf(0, 480, {t.end()}));
    }
    const long shortSong = peak(dir + "/song0.mid"), longSong = peak(dir + "/song6.mid");
    EXPECT_LT(longSong - shortSong, 16 * 1024) << shortSong << " kB for 20 s, " << longSong << " kB for 6 minutes";
}

}  // namespace
