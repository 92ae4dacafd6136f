// The editor's file dialogs end to end, with a fake desktop chooser: the
// file menu's commands open it without blocking the host, the command acts
// once the user has chosen, a cancelled chooser changes nothing, and
// closing the editor ends a chooser still open.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "files/global_data.h"
#include "plugin/editor_routing.h"
#include "plugin/vst_editor.h"
#include "plugin/vst_synth.h"
#include "tests/support/fake_chooser.h"
#include "tests/support/x_display.h"

using namespace vst;

namespace {

IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

std::string scratch(const char* name) { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/" + name; }

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// File menu commands of the system group.
constexpr int kOpenProject = 131, kSaveProjectAs = 132, kSaveProject = 133;

struct EditorFileDialogs : testing::Test {
    xtest::HostWindow host;
    std::unique_ptr<CVSTSynth> synth = std::make_unique<CVSTSynth>(quietHost);
    AEffect* e = synth->getAeffect();
    xtest::FakeChooser fake{scratch(("fake-zenity-" + std::to_string(::getpid())).c_str())};
    std::string keptProjectFolder = globalData().projectFolder;

    void SetUp() override {
        if (!host.display) GTEST_SKIP() << "no X display";
        ASSERT_EQ(dispatch(effEditOpen, xtest::handleOf(host.window)), 1);
    }
    // The process's settings are written when it ends: the test's choice
    // of folder is not kept.
    void TearDown() override {
        std::snprintf(globalData().projectFolder, CGlobalData::kPathLen + 1, "%s", keptProjectFolder.c_str());
    }
    IntPtr dispatch(Int32 opcode, void* ptr = nullptr) { return e->dispatcher(e, opcode, 0, 0, ptr, 0); }
    CVSTEditor& editor() { return *synth->getVSTEditor(); }
    bool idleUntil(const std::function<bool()>& done) {
        return xtest::pumpUntil([&] { dispatch(effEditIdle); }, done, 10);
    }
    std::string programName() {
        char name[CVSTSynth::kAnswerBytes] = {};
        synth->getProgramName(name);
        return name;
    }
    void command(int c) { editor().setValue(kEditorSystem, c, 0); }
};

TEST_F(EditorFileDialogs, SaveProjectAsksForANameThenOpenProjectLoadsItAgain) {
    const std::string chosen = scratch("dialog-song");  // typed without extension
    const std::string saved = chosen + ".qlp";
    std::remove(saved.c_str());
    synth->setProgramName("Saved through dialog");

    fake.answer(chosen);
    command(kSaveProject);  // no project path yet: asks like save-as
    // The command returns at once with the chooser open; it acts later.
    EXPECT_TRUE(synth->fileDialogs().isOpen());
    EXPECT_FALSE(exists(saved));
    ASSERT_TRUE(idleUntil([&] { return exists(saved); }));
    EXPECT_EQ(editor().routing().projectPath(), saved);
    EXPECT_EQ(std::string(globalData().projectFolder), scratch("").substr(0, scratch("").size() - 1));
    const auto args = fake.arguments();
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[1], "--title=Save project to file...");

    synth->setProgramName("Changed afterwards");
    fake.answer(saved);
    command(kOpenProject);
    ASSERT_TRUE(idleUntil([&] { return programName() == "Saved through dialog"; }));
    EXPECT_FALSE(synth->fileDialogs().isOpen());

    // Save project now writes to the project's path without asking.
    fake.answer("cancel");
    std::remove(saved.c_str());
    command(kSaveProject);
    EXPECT_FALSE(synth->fileDialogs().isOpen());
    EXPECT_TRUE(exists(saved));
}

TEST_F(EditorFileDialogs, ACancelledChooserChangesNothing) {
    fake.answer("cancel");
    const std::string before = editor().routing().projectPath();
    command(kSaveProjectAs);
    ASSERT_TRUE(idleUntil([&] { return !synth->fileDialogs().isOpen(); }));
    for (int i = 0; i < 5; ++i) dispatch(effEditIdle);
    EXPECT_EQ(editor().routing().projectPath(), before);
    EXPECT_EQ(std::string(globalData().projectFolder), keptProjectFolder);
}

TEST_F(EditorFileDialogs, ClosingTheEditorEndsAnOpenChooserAndNothingIsSetLater) {
    fake.answer("wait");
    synth->setProgramName("Before");
    command(kOpenProject);
    ASSERT_TRUE(synth->fileDialogs().isOpen());
    // A second dialog while one is open answers as cancelled at once.
    command(kSaveProjectAs);
    ASSERT_TRUE(idleUntil([&] { return fake.pid() > 0; }));
    const pid_t child = fake.pid();

    dispatch(effEditClose);
    EXPECT_FALSE(synth->fileDialogs().isOpen());
    EXPECT_EQ(::kill(child, 0), -1);  // killed and reaped

    ASSERT_EQ(dispatch(effEditOpen, xtest::handleOf(host.window)), 1);
    for (int i = 0; i < 5; ++i) dispatch(effEditIdle);
    EXPECT_EQ(programName(), "Before");
    EXPECT_EQ(editor().routing().projectPath(), "");
}

}  // namespace
