// The plug-in's file dialogs: what each kind asks a desktop chooser, which
// chooser is used, one dialog at a time, and the answer of a chooser run as
// a child process (a fake one here) with the folder kept for the next time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "files/global_data.h"
#include "plugin/dlg_file.h"
#include "tests/support/fake_chooser.h"

namespace {

using Args = std::vector<std::string>;
using K = CEditorActions;

// A path under the test's XDG_CONFIG_HOME folder.
std::string scratch(const char* name) { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/" + name; }

// Polls until the dialog ends; true with the path when a file was chosen.
bool waitForAnswer(CDlgFile& dialogs, CDlgFile::Kind& kind, std::string& path, double seconds = 10) {
    // Checks every 5 ms; gives false as soon as the dialog closes without an answer, so a
    // cancelled chooser doesn't wait out the full timeout.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (dialogs.poll(kind, path)) return true;
        if (!dialogs.isOpen()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The folders are set to exercise both trailing-slash forms: "/songs/" and "/opt/lyrena/" end in
// one, while "/voices" does not.
TEST(FileDialogs, ChooserCommandLines) {
    CGlobalData settings;
    std::snprintf(settings.projectFolder, sizeof settings.projectFolder, "/songs/");
    std::snprintf(settings.voiceFolder, sizeof settings.voiceFolder, "/voices");
    std::snprintf(settings.installFolder, sizeof settings.installFolder, "/opt/lyrena/");
    struct Case {
        CDlgFile::Backend backend;
        CDlgFile::Kind kind;
        const char* suggestion;
        Args argv;
    } cases[] = {
        {CDlgFile::kZenity, K::kDialogSaveProject, "My song",
         {"zenity", "--file-selection", "--title=Save project to file...", "--filename=/songs/My song.qlp",
          "--file-filter=Project files (*.qlp) | *.qlp *.QLP", "--save", "--confirm-overwrite"}},
        {CDlgFile::kZenity, K::kDialogOpenProject, "ignored for open",
         {"zenity", "--file-selection", "--title=Open project from file...", "--filename=/songs/",
          "--file-filter=Project files (*.qlp) | *.qlp *.QLP"}},
        {CDlgFile::kZenity, K::kDialogTuning, "",
         {"zenity", "--file-selection", "--title=Load tuning from file...", "--filename=/opt/lyrena/Tuning/",
          "--file-filter=Tuning files (*.scl, *.tun) | *.scl *.SCL *.tun *.TUN"}},
        {CDlgFile::kKdialog, K::kDialogSaveVoice, "AC/DC.qlv",
         {"kdialog", "--title", "Save voice to file...", "--getsavefilename", "/voices/AC_DC.qlv",
          "*.qlv *.QLV|voice preset (*.qlv)"}},
        {CDlgFile::kKdialog, K::kDialogPhonemeSet, "",
         {"kdialog", "--title", "Load phoneme set from file...", "--getopenfilename", "/opt/lyrena/Data/",
          "*.phd *.PHD|Phoneme sets (*.phd)"}},
        // Our portal program gets the folder and the name apart.
        {CDlgFile::kPortal, K::kDialogSaveProject, "My song",
         {"/opt/lyrena/lyrena-portal-chooser", "save", "--title", "Save project to file...", "--folder", "/songs/",
          "--name", "My song.qlp", "--filter", "Project files (*.qlp)", "*.qlp", "*.QLP"}},
        {CDlgFile::kPortal, K::kDialogTuning, "ignored for open",
         {"/opt/lyrena/lyrena-portal-chooser", "open", "--title", "Load tuning from file...", "--folder",
          "/opt/lyrena/Tuning", "--filter", "Tuning files (*.scl, *.tun)", "*.scl", "*.SCL", "*.tun", "*.TUN"}},
        // No MIDI folder yet: the chooser starts where it likes.
        {CDlgFile::kZenity, K::kDialogMidiFile, "",
         {"zenity", "--file-selection", "--title=Import MIDI file...",
          "--file-filter=MIDI files (*.mid) | *.mid *.MID"}},
    };
    for (const Case& c : cases) {
        const CFileRequest r = CDlgFile::request(c.kind, c.suggestion, settings);
        // argv[2] names the case in a failure message: a title for zenity and kdialog, "--title"
        // for the portal.
        EXPECT_EQ(CDlgFile::chooserArguments(c.backend, r, "/opt/lyrena/lyrena-portal-chooser"), c.argv) << c.argv[2];
    }
}

// Worked from the cases: an explicit chooser wins even when it isn't installed; with no setting or
// with "auto", GNOME picks zenity and KDE (or a plasmawayland session) picks kdialog when
// installed, otherwise the other one; XFCE with only kdialog, or no desktop at all, falls back to
// the built-in browser; a settings value the table doesn't list acts like no setting; a session
// bus with our portal program goes first on a desktop, but not with no desktop and not over an
// explicit "zenity".
TEST(FileDialogs, BackendFromSettingDesktopAndInstalledChoosers) {
    struct Case {
        const char* setting;
        const char* desktop;
        const char* session;
        bool zenity, kdialog;
        CDlgFile::Backend expected;
        bool portal = false;  // a session bus and our portal program
    } cases[] = {
        {"builtin", "GNOME", nullptr, true, true, CDlgFile::kBuiltin},
        {"kdialog", nullptr, nullptr, false, false, CDlgFile::kKdialog},
        {"zenity", "KDE", nullptr, false, true, CDlgFile::kZenity},
        {nullptr, nullptr, nullptr, true, true, CDlgFile::kBuiltin},  // no desktop session
        {"auto", "", "", true, true, CDlgFile::kBuiltin},
        {nullptr, "GNOME", nullptr, true, true, CDlgFile::kZenity},
        {nullptr, "KDE", nullptr, true, true, CDlgFile::kKdialog},
        {"auto", nullptr, "plasmawayland", true, true, CDlgFile::kKdialog},
        {nullptr, "KDE", nullptr, true, false, CDlgFile::kZenity},
        {nullptr, "XFCE", nullptr, false, true, CDlgFile::kBuiltin},
        {"something else", "GNOME", nullptr, true, false, CDlgFile::kZenity},
        {nullptr, "GNOME", nullptr, true, true, CDlgFile::kPortal, true},
        {nullptr, "KDE", nullptr, true, true, CDlgFile::kPortal, true},
        {nullptr, nullptr, nullptr, true, true, CDlgFile::kBuiltin, true},  // a bus is no desktop
        {"zenity", "GNOME", nullptr, true, true, CDlgFile::kZenity, true},
        {"portal", nullptr, nullptr, false, false, CDlgFile::kPortal},
    };
    // A null string is printed as "-" so the failure message stays readable.
    for (const Case& c : cases)
        EXPECT_EQ(CDlgFile::pickBackend(c.setting, c.desktop, c.session, c.zenity, c.kdialog, c.portal), c.expected)
            << (c.setting ? c.setting : "-") << " " << (c.desktop ? c.desktop : "-") << " "
            << (c.session ? c.session : "-");
}

class ChooserProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // All four folders start as the fake chooser's folder, so any setting that changes shows
        // up.
        std::snprintf(settings.installFolder, sizeof settings.installFolder, "%s/", scratch("").c_str());
        for (char* folder : {settings.projectFolder, settings.voiceFolder, settings.midiFolder, settings.waveFolder})
            std::snprintf(folder, CGlobalData::kPathLen + 1, "%s", fake.dir.c_str());
    }
    // Each test its own folder: ctest runs them side by side.
    xtest::FakeChooser fake{scratch(("fake-chooser-" + std::to_string(::getpid())).c_str())};
    CGlobalData settings;
};

// The cases show each rule: a save adds the kind's extension to a bare name, as in "song" →
// "song.qlp"; "take.two" keeps its own extension; an open of "just" keeps the name as chosen;
// project, MIDI and wave kinds store the folder, while voice and tuning kinds store none.
TEST_F(ChooserProcess, AChosenFileGetsItsExtensionAndKeepsItsFolderWhereTheKindDoes) {
    struct Case {
        CDlgFile::Kind kind;
        const char* printed;
        const char* path;
        char* kept;  // the setting that must take the folder; nullptr: none may change
    } cases[] = {
        {K::kDialogSaveProject, "/tmp/a b/song", "/tmp/a b/song.qlp", settings.projectFolder},
        {K::kDialogOpenProject, "/tmp/p/old.qlp", "/tmp/p/old.qlp", settings.projectFolder},
        {K::kDialogMidiFile, "/tmp/m/tune.mid", "/tmp/m/tune.mid", settings.midiFolder},
        {K::kDialogWaveFile, "/tmp/w/take.two", "/tmp/w/take.two", settings.waveFolder},
        {K::kDialogWaveFile, "/take", "/take.wav", settings.waveFolder},
        {K::kDialogSaveVoice, "/tmp/v/alto", "/tmp/v/alto.qlv", nullptr},
        {K::kDialogLoadVoice, "/tmp/v/bass.qlv", "/tmp/v/bass.qlv", nullptr},
        {K::kDialogTuning, "/tmp/t/just", "/tmp/t/just", nullptr},  // open: the name as chosen
    };
    CDlgFile dialogs(settings);
    for (const Case& c : cases) {
        // Reset before each case, so only that case's folder change is seen.
        for (char* folder : {settings.projectFolder, settings.voiceFolder, settings.midiFolder, settings.waveFolder})
            std::snprintf(folder, CGlobalData::kPathLen + 1, "%s", fake.dir.c_str());
        fake.answer(c.printed);
        ASSERT_TRUE(dialogs.start(c.kind, "", nullptr)) << c.printed;
        // Preset to the load-voice kind, so in every case but that one, a poll that never writes
        // kind fails the check.
        CDlgFile::Kind kind = K::kDialogLoadVoice;
        std::string path;
        ASSERT_TRUE(waitForAnswer(dialogs, kind, path)) << c.printed;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(path, c.path);
        // "/take.wav" leaves an empty folder part, which must be stored as "/".
        const std::string stored = std::string(c.path).substr(0, std::string(c.path).find_last_of('/'));
        for (char* folder : {settings.projectFolder, settings.voiceFolder, settings.midiFolder, settings.waveFolder})
            EXPECT_EQ(folder, folder == c.kept ? (stored.empty() ? "/" : stored) : fake.dir) << c.printed;
        EXPECT_FALSE(dialogs.isOpen());
    }
}

TEST_F(ChooserProcess, CancelledOrFailedChoosersAnswerNothingAndChangeNoFolder) {
    CDlgFile dialogs(settings);
    // Neither answer gives a path: the dialog ends with no answer and the project folder stays.
    for (const char* answer : {"cancel", ""}) {
        fake.answer(answer);
        ASSERT_TRUE(dialogs.start(K::kDialogOpenProject, "", nullptr));
        CDlgFile::Kind kind;
        std::string path;
        EXPECT_FALSE(waitForAnswer(dialogs, kind, path)) << path;
        EXPECT_FALSE(dialogs.isOpen());
        EXPECT_EQ(settings.projectFolder, fake.dir);
    }
    // A chooser that is not installed: no browser to fall back on either.
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", fake.dir.c_str(), 1);
    ::setenv("LYRENA_FILE_DIALOG", "kdialog", 1);
    // With PATH holding only the fake's folder, the forced kdialog can't start, and start fails
    // instead of opening anything.
    EXPECT_FALSE(dialogs.start(K::kDialogOpenProject, "", nullptr));
    EXPECT_FALSE(dialogs.isOpen());
    ::setenv("PATH", path.c_str(), 1);
}

TEST_F(ChooserProcess, OneDialogAtATimeAndCancelEndsTheChooser) {
    // With "wait", the fake keeps running until it is ended, which leaves the dialog open.
    fake.answer("wait");
    CDlgFile dialogs(settings);
    ASSERT_TRUE(dialogs.start(K::kDialogSaveProject, "x", nullptr));
    // A second request of any kind fails at once.
    EXPECT_FALSE(dialogs.start(K::kDialogSaveProject, "x", nullptr));
    EXPECT_FALSE(dialogs.start(K::kDialogLoadVoice, "", nullptr));
    CDlgFile::Kind kind;
    std::string path;
    EXPECT_FALSE(dialogs.poll(kind, path));
    EXPECT_TRUE(dialogs.isOpen());

    pid_t child = -1;
    // Waits up to 2000 × 5 ms, 10 s, for the fake to report its process id.
    for (int i = 0; i < 2000 && child <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        child = fake.pid();
    }
    ASSERT_GT(child, 0);
    dialogs.cancel();
    EXPECT_FALSE(dialogs.isOpen());
    // Killed and reaped: no such process any more (not even a zombie).
    EXPECT_EQ(::kill(child, 0), -1);

    // After a cancel, the same object opens a new dialog and answers it.
    fake.answer("/tmp/next.qlp");
    ASSERT_TRUE(dialogs.start(K::kDialogOpenProject, "", nullptr));
    ASSERT_TRUE(waitForAnswer(dialogs, kind, path));
    EXPECT_EQ(path, "/tmp/next.qlp");
}

TEST_F(ChooserProcess, TheChooserGetsNoDescriptorOfOursButItsOutput) {
    // Descriptors without close-on-exec, as a careless host leaves them, at
    // numbers the shell of the fake chooser does not take for itself.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // dup2 gives the copies no close-on-exec flag, so only the dialog's own handling keeps 40 and
    // 41 out of the child.
    const int ours[2] = {::dup2(pipeEnds[0], 40), ::dup2(pipeEnds[1], 41)};
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ASSERT_EQ(ours[0], 40);
    ASSERT_EQ(ours[1], 41);
    fake.answer("/tmp/x.qlv");
    CDlgFile dialogs(settings);
    ASSERT_TRUE(dialogs.start(K::kDialogLoadVoice, "", nullptr));
    CDlgFile::Kind kind;
    std::string path;
    ASSERT_TRUE(waitForAnswer(dialogs, kind, path));
    // The fake writes down the descriptors it had open; neither 40 nor 41 may be among them.
    const auto fds = fake.lines("fds");
    for (int fd : ours) EXPECT_EQ(std::find(fds.begin(), fds.end(), std::to_string(fd)), fds.end()) << fd;
    ::close(ours[0]);
    ::close(ours[1]);
}

}  // namespace

// On a desktop with a session bus the portal program is asked first; when
// it says the session has no portal, the desktop's chooser gets the request.
TEST_F(ChooserProcess, ThePortalFirstAndTheChooserWhenThereIsNoPortal) {
    // The portal program is then looked for in the fake's folder, where the script below is
    // written.
    std::snprintf(settings.installFolder, sizeof settings.installFolder, "%s/", fake.dir.c_str());
    const std::string portal = fake.dir + "/lyrena-portal-chooser";
    ::unsetenv("LYRENA_FILE_DIALOG");
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    // A portal that prints a path answers by itself; exit status 3 means the session has no
    // portal, so the desktop's chooser is run.
    struct Case {
        const char* portalScript;
        const char* expected;
        bool chooserRan;
    } cases[] = {
        {"#!/bin/sh\necho /tmp/from-portal.qlp\n", "/tmp/from-portal.qlp", false},
        {"#!/bin/sh\nexit 3\n", "/tmp/from-chooser.qlp", true},
    };
    CDlgFile dialogs(settings);
    for (const Case& c : cases) {
        // Removing the recorded arguments makes arguments() show only whether this case ran the
        // chooser.
        std::remove((fake.dir + "/args").c_str());
        std::ofstream(portal) << c.portalScript;
        ::chmod(portal.c_str(), 0755);
        fake.answer("/tmp/from-chooser.qlp");
        ASSERT_TRUE(dialogs.start(K::kDialogOpenProject, "", nullptr));
        CDlgFile::Kind kind;
        std::string path;
        EXPECT_TRUE(waitForAnswer(dialogs, kind, path));
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(!fake.arguments().empty(), c.chooserRan) << c.expected;
    }
    // A portal that cancels is not asked again through another chooser.
    std::remove((fake.dir + "/args").c_str());
    // Rewriting the existing script keeps its executable mode; exit status 1 is taken as a cancel.
    std::ofstream(portal) << "#!/bin/sh\nexit 1\n";
    ASSERT_TRUE(dialogs.start(K::kDialogOpenProject, "", nullptr));
    CDlgFile::Kind kind;
    std::string path;
    EXPECT_FALSE(waitForAnswer(dialogs, kind, path));
    EXPECT_TRUE(fake.arguments().empty());
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
