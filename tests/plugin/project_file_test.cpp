// Project and voice preset files.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "files/cu_file.h"
#include "files/global_data.h"
#include "params/pi_base.h"
#include "plugin/project_file.h"
#include "plugin/vst_synth.h"
#include "score/sequencer.h"
#include "tests/support/file_size_limit.h"
#include "voice/phoneme.h"

using namespace vst;

namespace {

// Reports a host version for audioMasterVersion and answers 0 to every other opcode, so a
// CVSTSynth can be built and driven with no host behind it.
IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

// temp("") gives the folder itself with a trailing slash, which the tests create with mkdir -p
// before saving into it.
std::string temp(const char* name) { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/" + name; }

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The ofstream is a temporary, so it is flushed and closed by the end of this statement, before
// any loader reads the file.
void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace

// Changes names, mixer, part-to-program mapping, master settings, a phoneme model, a note and the
// tempo, so the round trip covers every section the project holds.
TEST(ProjectFile, SaveAndLoadRestoresTheWholeState) {
    std::system(("mkdir -p '" + temp("") + "'").c_str());
    std::string path = temp("song.qlp");
    auto a = std::make_unique<CVSTSynth>(quietHost);
    a->getPrograms().setName(1, "Tenor");
    a->getPrograms().mixer[3][kMixerLevel] = 90;
    a->getPrograms().partProgram[3] = 1;
    a->getPrograms().master[kMasterSize] = 33;
    a->getParameters().setVoiceValue(3, kVoicePan, 0.25f, true);  // part 3 plays program 1 after loading
    a->getParameters().phonemes[4].setFormant(10, 1, 1234.0f, 0.5f, 90.0f);
    a->getSequencer()->lists[6].insertNote(7680, 7680, 55);
    a->getSequencer()->setTempo(72);
    ASSERT_TRUE(CProjectFile::saveProject(*a, path.c_str()));
    std::vector<uint8_t> file = bytesOf(path);
    // 160 + 8036 is where the phoneme models begin, so a complete file must reach past it into the
    // models and score.
    ASSERT_GT(file.size(), 160u + 8036u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CcnK");
    // Byte 9 tells a project ('B') from a voice preset ('P', as VoicePresets checks).
    EXPECT_EQ(file[9], 'B');
    // Byte 15 holds the format version. saveProject writes 4, and the version-3 cases below
    // rewrite only this byte.
    EXPECT_EQ(file[15], 4);

    auto b = std::make_unique<CVSTSynth>(quietHost);
    ASSERT_TRUE(CProjectFile::loadProject(*b, path.c_str()));
    EXPECT_STREQ(b->getPrograms().names[1], "Tenor");
    EXPECT_EQ(b->getPrograms().mixer[3][kMixerLevel], 90.0f);
    EXPECT_EQ(b->getPrograms().partProgram[3], 1);
    EXPECT_EQ(b->getPrograms().master[kMasterSize], 33.0f);
    float f, l, w;
    b->getParameters().phonemes[4].formant(10, 1, f, l, w);
    EXPECT_EQ(f, 1234.0f);
    EXPECT_EQ(b->getSequencer()->lists[6].noteCount(), 1);
    EXPECT_EQ(b->getSequencer()->getTempo(), 72.0f);
    // Saved again and loaded elsewhere: the same state, byte for byte.
    std::string again = temp("again.qlp");
    ASSERT_TRUE(CProjectFile::saveProject(*b, again.c_str()));
    auto d = std::make_unique<CVSTSynth>(quietHost);
    ASSERT_TRUE(CProjectFile::loadProject(*d, again.c_str()));
    void* cb = nullptr;
    void* cd = nullptr;
    // A project saved by b and loaded into d must give the same chunk as b, byte for byte, so load
    // followed by save loses or alters nothing.
    Int32 sb = b->getChunk(&cb, false), sd = d->getChunk(&cd, false);
    ASSERT_EQ(sb, sd);
    EXPECT_EQ(std::memcmp(cb, cd, size_t(sb)), 0);

    // Version 3: head and score load, phoneme models stay.
    auto c = std::make_unique<CVSTSynth>(quietHost);
    // A version-3 file is built by hand: the first 160 + 8036 bytes with the version byte set to
    // 3, then the score as the sequencer serializes it, with no phoneme models between.
    std::vector<uint8_t> v3(file.begin(), file.begin() + 160 + 8036);
    v3[15] = 3;
    CUFile scoreOut;
    // storedSize sizes the buffer so that write fills it exactly before it is appended.
    std::vector<uint8_t> score(a->getSequencer()->storedSize());
    scoreOut.attachMemory(score.data(), score.size());
    a->getSequencer()->write(scoreOut);
    v3.insert(v3.end(), score.begin(), score.end());
    writeBytes(temp("v3.qlp"), v3);
    ASSERT_TRUE(CProjectFile::loadProject(*c, temp("v3.qlp").c_str()));
    c->getParameters().phonemes[4].formant(10, 1, f, l, w);
    // The model edit is not applied, while the score that follows the head still is.
    EXPECT_NE(f, 1234.0f) << "version 3 has no models";
    EXPECT_EQ(c->getSequencer()->lists[6].noteCount(), 1);
}

TEST(ProjectFile, WrongKindsAndMissingFilesAreRefused) {
    std::string project = temp("kind.qlp"), voice = temp("kind.qlv");
    auto a = std::make_unique<CVSTSynth>(quietHost);
    ASSERT_TRUE(CProjectFile::saveProject(*a, project.c_str()));
    ASSERT_TRUE(CProjectFile::saveVoice(*a, voice.c_str()));
    auto b = std::make_unique<CVSTSynth>(quietHost);
    b->getPrograms().setName(0, "Kept");
    // Each loader refuses the other kind of file.
    EXPECT_FALSE(CProjectFile::loadProject(*b, voice.c_str()));
    EXPECT_FALSE(CProjectFile::loadVoice(*b, project.c_str()));
    EXPECT_FALSE(CProjectFile::loadProject(*b, temp("nothing.qlp").c_str()));
    std::vector<uint8_t> cut = bytesOf(project);
    // Cut to 8160 bytes, short of the 8196 a project needs at least.
    cut.resize(160 + 8000);
    writeBytes(temp("cut.qlp"), cut);
    EXPECT_FALSE(CProjectFile::loadProject(*b, temp("cut.qlp").c_str()));
    // None of the refused loads touched b's state.
    EXPECT_STREQ(b->getPrograms().names[0], "Kept");
    EXPECT_TRUE(b->isOutputMuted()) << "born muted, and a failed load leaves it so";
    EXPECT_FALSE(CProjectFile::saveProject(*b, "/nonexistent/dir/x.qlp"));
}

TEST(ProjectFile, VoicePresets) {
    std::string path = temp("voice.qlv");
    auto a = std::make_unique<CVSTSynth>(quietHost);
    // 40 characters are given, but the file keeps only the first 27 at offset 28.
    a->getPrograms().setName(0, std::string(40, 'n').c_str());
    a->getParameters().setVoiceValue(0, kVoiceBreath, 0.5f, true);
    a->getParameters().phonemes[0].setFormant(3, 2, 2222.0f, 0.5f, 80.0f);
    ASSERT_TRUE(CProjectFile::saveVoice(*a, path.c_str()));
    std::vector<uint8_t> file = bytesOf(path);
    EXPECT_EQ(file[9], 'P');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&file[28])), std::string(27, 'n'));
    // Bytes 58 and 59 are the low half of a big-endian length, 0x03A4 = 932. A voice file cut
    // right after 60 + 932 bytes is refused as ending inside the phoneme model.
    EXPECT_EQ(file[58], 0x03);
    EXPECT_EQ(file[59], 0xA4);

    auto b = std::make_unique<CVSTSynth>(quietHost);
    // Part 0's voice, saved from a, lands in part 2 of b: both its breath value and its phoneme
    // model.
    ASSERT_TRUE(CProjectFile::loadVoiceIntoPart(*b, path.c_str(), 2));
    EXPECT_EQ(b->getPrograms().selectedPart, 0) << "the editor's part stays selected";
    EXPECT_NEAR(b->getParameters().getVoiceValue(2, kVoiceBreath), 0.5f, 1e-6);
    float f, l, w;
    b->getParameters().phonemes[2].formant(3, 2, f, l, w);
    EXPECT_EQ(f, 2222.0f);

    // Only the version byte changes, so the program is taken but the model that is still in the
    // file is skipped.
    file[15] = 3;  // version 3: the model is not taken
    writeBytes(temp("v3.qlv"), file);
    auto c = std::make_unique<CVSTSynth>(quietHost);
    ASSERT_TRUE(CProjectFile::loadVoice(*c, temp("v3.qlv").c_str()));
    c->getParameters().phonemes[0].formant(3, 2, f, l, w);
    EXPECT_NE(f, 2222.0f);
}

TEST(ProjectFile, InstalledDefaultProjectIsLoadedAtStart) {
    char previous[sizeof globalData().installFolder];
    std::memcpy(previous, globalData().installFolder, sizeof previous);
    // The install folder points at the test installation only while the synth is built, and the
    // previous value is restored right after, so later tests are unaffected.
    std::snprintf(globalData().installFolder, sizeof globalData().installFolder, "%s", std::getenv("LYRENA_INSTALL"));
    auto synth = std::make_unique<CVSTSynth>(quietHost);
    std::memcpy(globalData().installFolder, previous, sizeof previous);
    CSequencer* seq = synth->getSequencer();
    ASSERT_NE(seq, nullptr);
    // The default project has notes in parts 1 to 4 only.
    for (int p = 0; p < 8; ++p) EXPECT_EQ(seq->lists[p].noteCount() > 0, p < 4) << "part " << p + 1;
    // Its voices glide between legato notes as a new program does.
    const float glide = synth->getParameters().voiceDescriptor(kVoiceGlide).programDefault;
    EXPECT_GT(glide, 0);
    // Every one of the eight programs carries the glide's program default.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(synth->getPrograms().programs[k][kVoiceGlide], glide) << "program " << k + 1;
}

TEST(ProjectFile, MissingDefaultProjectKeepsTheStartUpPrograms) {
    auto synth = std::make_unique<CVSTSynth>(quietHost);
    // With no install folder set here, loadDefault fails and the start-up names stay.
    EXPECT_EQ(CProjectFile::loadDefault(*synth), false) << "no Default.qlp in the test installation";
    EXPECT_STREQ(synth->getPrograms().names[7], "Preset 8");
}

// A cut or damaged project or voice preset is refused whole, with the
// reason, and changes nothing: before, the head and the models read so far
// were applied and the load counted as done.
TEST(ProjectFile, DamagedFilesAreRefusedWholeWithTheReason) {
    std::system(("mkdir -p '" + temp("") + "'").c_str());
    auto a = std::make_unique<CVSTSynth>(quietHost);
    a->getPrograms().setName(0, "From the file");
    a->getSequencer()->lists[2].insertNote(7680, 7680, 55);
    a->getSequencer()->lists[2].insertNote(15360, 15360, 57);
    ASSERT_TRUE(CProjectFile::saveProject(*a, temp("whole.qlp").c_str()));
    ASSERT_TRUE(CProjectFile::saveVoice(*a, temp("whole.qlv").c_str()));
    const std::vector<uint8_t> project = bytesOf(temp("whole.qlp")), voice = bytesOf(temp("whole.qlv"));
    // Running offset: after the loop, modelEnd[i] is the byte just past part i+1's model, and the
    // score follows modelEnd.back().
    size_t models = 160 + 8036;  // where the models begin, then the score
    std::vector<size_t> modelEnd;
    for (const CPhoneme& m : a->getParameters().phonemes) modelEnd.push_back(models += m.recordSize());
    ASSERT_LT(modelEnd.back(), project.size());

    std::vector<uint8_t> badMarker = project;
    // Part 3's first item marker, after the song settings and the ends of
    // the empty lists of parts 1 and 2.
    ASSERT_EQ(badMarker[modelEnd.back() + 88], 98);
    badMarker[modelEnd.back() + 88] = 0x55;
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"head.qlp", {project.begin(), project.begin() + 160 + 8000},
         "cut short: 8160 bytes where a project has at least 8196"},
        {"model1.qlp", {project.begin(), project.begin() + 160 + 8036 + 100},
         "it ends inside the phoneme model of part 1"},
        {"model8.qlp", {project.begin(), project.begin() + long(modelEnd.back()) - 1},
         "it ends inside the phoneme model of part 8"},
        {"score.qlp", {project.begin(), project.end() - 1}, "its score is cut short or damaged"},
        {"marker.qlp", badMarker, "its score is cut short or damaged"},
        {"empty.qlp", {}, "not a LYRENA project"},
        {"voice.qlp", voice, "a voice preset, not a project"},
    };
    auto b = std::make_unique<CVSTSynth>(quietHost);
    b->getPrograms().setName(0, "Kept");
    b->getSequencer()->lists[5].insertNote(0, 0, 60);
    // Snapshot of b's bank state. After each refused load, d counts the leading bytes that match,
    // so equal sizes with d == before.size() means nothing changed.
    const std::vector<uint8_t> before = b->getPrograms().buildBankChunk();
    for (const Case& c : cases) {
        writeBytes(temp(c.name.c_str()), c.bytes);
        std::string why;
        EXPECT_FALSE(CProjectFile::loadProject(*b, temp(c.name.c_str()).c_str(), &why)) << c.name;
        EXPECT_EQ(why, c.reason) << c.name;
        const std::vector<uint8_t>& after = b->getPrograms().buildBankChunk();
        size_t d = 0;
        while (d < std::min(after.size(), before.size()) && after[d] == before[d]) ++d;
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(d, before.size()) << c.name << ": the state changed at byte " << d;
    }
    std::string why;
    EXPECT_FALSE(CProjectFile::loadProject(*b, temp("nothing.qlp").c_str(), &why));
    // A missing file reports the system's text for the open error.
    EXPECT_EQ(why, "No such file or directory");
    // After every refusal the intact file still loads, so the failures left b able to take a
    // project.
    ASSERT_TRUE(CProjectFile::loadProject(*b, temp("whole.qlp").c_str(), &why)) << why;
    EXPECT_STREQ(b->getPrograms().names[0], "From the file");

    // A voice preset cut inside its phoneme model: neither program nor model
    // of the part changes.
    auto c = std::make_unique<CVSTSynth>(quietHost);
    const std::vector<uint8_t> voiceBefore = c->getPrograms().buildBankChunk();
    writeBytes(temp("cut.qlv"), {voice.begin(), voice.end() - 1});
    // Cut exactly where the 932 bytes after the 60-byte head end, so the model is missing
    // entirely.
    writeBytes(temp("head.qlv"), {voice.begin(), voice.begin() + 60 + 932});
    EXPECT_FALSE(CProjectFile::loadVoiceIntoPart(*c, temp("cut.qlv").c_str(), 1, &why));
    EXPECT_EQ(why, "it ends inside the phoneme model");
    EXPECT_FALSE(CProjectFile::loadVoice(*c, temp("head.qlv").c_str(), &why));
    EXPECT_EQ(why, "it ends inside the phoneme model");
    EXPECT_FALSE(CProjectFile::loadVoice(*c, temp("whole.qlp").c_str(), &why));
    EXPECT_EQ(why, "a project, not a voice preset");
    // The three refused loads left c's state as it was built.
    EXPECT_EQ(c->getPrograms().buildBankChunk(), voiceBefore);
    ASSERT_TRUE(CProjectFile::loadVoiceIntoPart(*c, temp("whole.qlv").c_str(), 1, &why)) << why;
}

// Saving writes beside the path and moves the file over it only when it is
// complete and only over a regular file.
TEST(ProjectFile, SavingRefusesLinksAndKeepsThePreviousFileOnFailure) {
    std::system(("mkdir -p '" + temp("") + "'").c_str());
    auto a = std::make_unique<CVSTSynth>(quietHost);
    writeBytes(temp("target.qlp"), {'o', 'l', 'd'});
    std::remove(temp("link.qlp").c_str());
    // link.qlp is removed first so that symlink does not fail on a file left by an earlier run.
    ASSERT_EQ(symlink(temp("target.qlp").c_str(), temp("link.qlp").c_str()), 0);
    std::string why;
    EXPECT_FALSE(CProjectFile::saveProject(*a, temp("link.qlp").c_str(), &why));
    EXPECT_EQ(why, "it is a symbolic link");
    EXPECT_FALSE(CProjectFile::saveVoice(*a, temp("link.qlp").c_str(), &why));
    EXPECT_EQ(why, "it is a symbolic link");
    EXPECT_FALSE(CProjectFile::saveProject(*a, "/nonexistent/dir/x.qlp", &why));
    EXPECT_EQ(why, "No such file or directory");
    // The link was not followed, and the bad path left nothing written: target.qlp still holds
    // "old".
    EXPECT_EQ(bytesOf(temp("target.qlp")), (std::vector<uint8_t>{'o', 'l', 'd'}));

    // Writes beyond 4 kB fail as on a full disk: the previous file stays.
    {
        // The size limit lasts only to the closing brace. A save larger than 4096 bytes fails
        // partway, and target.qlp keeps its old contents because the partial file never replaced
        // it.
        FileSizeLimit small(4096);
        EXPECT_FALSE(CProjectFile::saveProject(*a, temp("target.qlp").c_str(), &why));
    }
    // Checked after the scope: the reason is the message for EFBIG, the error a write over the
    // file size limit gets.
    EXPECT_EQ(why, std::strerror(EFBIG));
    EXPECT_EQ(bytesOf(temp("target.qlp")), (std::vector<uint8_t>{'o', 'l', 'd'}));
}
