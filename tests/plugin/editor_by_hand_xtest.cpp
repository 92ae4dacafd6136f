// The editor used by hand: real pointer and key events (xdotool) on the
// plug-in's window as a host opens it, and what reaches the plug-in and the
// host: a dragged knob moves its parameter and the host hears of it, a
// selection's menu sets the entry picked, the page tabs switch pages, and
// MIDI learn from a knob's menu binds the next controller moved, and a
// project saved and loaded again through the editor's own file browser.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/global_data.h"
#include "gui/ui_file_browser.h"
#include "gui/ui_head.h"
#include "gui/ui_menu.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_object.h"
#include "params/midi_assign.h"
#include "plugin/editor_routing.h"
#include "plugin/project_file.h"
#include "plugin/vst_editor.h"
#include "plugin/vst_synth.h"
#include "score/midi.h"
#include "tests/support/midi_events.h"
#include "tests/plugin/editor_by_hand.h"
#include "tests/support/x_display.h"

using namespace vst;
using namespace editor_by_hand;

namespace {

TEST_F(EditorByHand, DraggingAKnobMovesItsParameterAndTellsTheHost) {
    CUIObject* knob = control("SKNB", 0);
    ASSERT_TRUE(knob);
    ASSERT_EQ(knob->space, 0);
    const int index = knob->index;
    const float before = parameter(index);
    // Away from the end the value stands at.
    const int step = before < 0.5f ? -10 : 10;
    const int x = centreX(*knob), y = centreY(*knob);
    std::string drag = "mousedown 1";
    for (int i = 1; i <= 4; ++i)
        drag += " mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y + step * i);
    automated.clear();
    ASSERT_TRUE(at(x, y, drag + " mouseup 1"));
    ASSERT_TRUE(idleUntil([&] { return head->buttonDownCount() > 0 && parameter(index) != before; }))
        << "the drag never moved parameter " << index;
    const float after = parameter(index);
    EXPECT_EQ(after > before, step < 0) << "dragging up raises the value";
    // The host heard of every step, the last with the value that stays.
    std::vector<std::pair<int, float>> mine;
    for (const auto& a : automated)
        if (a.first == index) mine.push_back(a);
    ASSERT_FALSE(mine.empty()) << "no audioMasterAutomate for parameter " << index;
    EXPECT_FLOAT_EQ(mine.back().second, after);
    EXPECT_EQ(mine.size(), automated.size()) << "the drag told the host of other parameters";
}

TEST_F(EditorByHand, ASelectionsMenuSetsTheEntryPickedWithTheMouseOrTheKeys) {
    // The voice page's first selection whose menu starts with two values.
    using R = CUIMenuResource;
    auto items = [](int menu) {
        std::vector<int> entries;
        for (int i = R::firstEntry(menu); i; i = R::nextEntry(menu, i))
            if (R::entry(i).kind != R::kSeparator) entries.push_back(i);
        return entries;
    };
    auto flat = [&](CUIObject* c) {
        const std::vector<int> e = items(c->clickMenu(0, 0));
        return e.size() >= 2 && R::entry(e[0]).kind == R::kCommand && R::entry(e[1]).kind == R::kCommand &&
               R::value(e[0]) != R::value(e[1]);
    };
    ASSERT_TRUE(synth->getVSTEditor()->showPage(1));
    CUIObject* selection = nullptr;
    for (int n = 0; !selection; ++n) {
        CUIObject* c = control("SLC2", 1, n);
        ASSERT_TRUE(c) << "no selection with a menu of values on the voice page";
        if (flat(c)) selection = c;
    }
    const int space = selection->space, index = selection->index;
    CVSTEditor& editor = *synth->getVSTEditor();
    auto chosen = [&] { return int(editor.value(space, index) * 127 + 0.5f); };

    ASSERT_TRUE(at(centreX(*selection), centreY(*selection), "click 1"));
    ASSERT_TRUE(idleUntil([&] { return head->menuIsOpen(); })) << "a click on the selection opened no menu";
    const std::vector<int> entries = items(head->popup().rootMenu());
    // With the mouse: the last entry other than the value now.
    int pick = 0;
    for (int i : entries)
        if (R::entry(i).kind == R::kCommand && R::value(i) != chosen()) pick = i;
    ASSERT_TRUE(clickEntry(pick));
    EXPECT_TRUE(idleUntil([&] { return !head->menuIsOpen() && chosen() == R::value(pick); }))
        << "value " << chosen() << ", picked " << R::value(pick);

    // With the keys: the menu opens on its first entry; Return takes it, or
    // Down and Return the second, whichever changes the value.
    ASSERT_TRUE(at(centreX(*selection), centreY(*selection), "click 1"));
    ASSERT_TRUE(idleUntil([&] { return head->menuIsOpen(); }));
    const bool second = chosen() != R::value(entries[1]);
    const int expected = R::value(entries[second ? 1 : 0]);
    ASSERT_TRUE(xtest::xdotool(second ? "key Down Return" : "key Return"));
    EXPECT_TRUE(idleUntil([&] { return !head->menuIsOpen() && chosen() == expected; }))
        << "value " << chosen() << ", expected " << expected;
}

TEST_F(EditorByHand, ThePageTabsSwitchPagesAndDrawTheirControls) {
    ASSERT_EQ(head->currentPage(), 0);
    for (int page : {1, 2, 3, 4, 0}) {
        SCOPED_TRACE("page " + std::to_string(page));
        // A control of the page to come, not a panel's frame.
        CUIObject* probe = nullptr;
        for (CUIObject* c = head->head(); c && !probe; c = c->next)
            if (c->page == page && c->dialog == 0 && c->layer == 2) probe = c;
        ASSERT_TRUE(probe);
        ASSERT_FALSE(probe->visible());
        const std::vector<unsigned long> before = picture(*probe);
        ASSERT_TRUE(at(18, 116 + 75 * page + 30, "click 1"));
        ASSERT_TRUE(idleUntil([&] { return head->currentPage() == page; })) << "the tab click was not taken";
        EXPECT_TRUE(probe->visible());
        // The page's picture reached the screen where that control sits.
        EXPECT_TRUE(idleUntil([&] { return picture(*probe) != before; }));
    }
}

TEST_F(EditorByHand, MidiLearnFromAKnobsMenuBindsTheNextControllerMoved) {
    CUIObject* knob = control("SKNB", 0, 1);
    ASSERT_TRUE(knob);
    const int entry = knob->index;
    // A controller no parameter listens to and the MIDI input keeps no
    // meaning of its own for.
    int controller = -1;
    for (int c = 102; c < 120 && controller < 0; ++c)
        if (CMIDIAssign::groupOf(c) < 0) controller = c;
    ASSERT_GE(controller, 0);

    ASSERT_TRUE(at(centreX(*knob), centreY(*knob), "click 3"));
    ASSERT_TRUE(idleUntil([&] { return head->menuIsOpen(); })) << "a right click on the knob opened no menu";
    using R = CUIMenuResource;
    const int learn = R::entryOf(head->popup().rootMenu(), R::kMidiLearn);
    ASSERT_GT(learn, 0) << "the knob's menu has no MIDI learn";
    ASSERT_TRUE(clickEntry(learn));
    ASSERT_TRUE(idleUntil([&] { return !head->menuIsOpen(); }));
    CMIDI* midi = synth->getMidi();
    ASSERT_TRUE(midi);
    EXPECT_TRUE(midi->assignment.isLearning());

    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100);
    dispatch(effSetBlockSize, 0, 512);
    dispatch(effMainsChanged, 0, 1);
    std::vector<float> left(512), right(512);
    auto moveController = [&](int value) {
        MidiEventList events({{0, {0xB0, uint8_t(controller), uint8_t(value)}}});
        dispatch(effProcessEvents, 0, 0, events.get());
        float* out[2] = {left.data(), right.data()};
        for (int block = 0; block < 2; ++block) e->processReplacing(e, nullptr, out, 512);
    };
    moveController(20);
    EXPECT_FALSE(midi->assignment.isLearning());
    EXPECT_EQ(CMIDIAssign::groupOf(controller), kGroupVoice);
    EXPECT_EQ(CMIDIAssign::entryOf(controller), entry);
    ASSERT_NEAR(parameter(entry), 20 / 127.0f, 0.01f);
    moveController(100);
    EXPECT_NEAR(parameter(entry), 100 / 127.0f, 0.01f) << "the learnt controller does not move parameter " << entry;
}


TEST_F(EditorByHand, AProjectSavedThroughTheBrowserLoadsAgainAndEscapeLoadsNothing) {
    // The editor's own browser, starting in a fresh project folder; both
    // settings are the process's and are put back.
    struct Settings {
        std::string folder = globalData().projectFolder;
        std::string dialog = std::getenv("LYRENA_FILE_DIALOG") ? std::getenv("LYRENA_FILE_DIALOG") : "";
        bool hadDialog = std::getenv("LYRENA_FILE_DIALOG") != nullptr;
        std::string scratch;
        ~Settings() {
            std::snprintf(globalData().projectFolder, CGlobalData::kPathLen + 1, "%s", folder.c_str());
            if (hadDialog) ::setenv("LYRENA_FILE_DIALOG", dialog.c_str(), 1);
            else ::unsetenv("LYRENA_FILE_DIALOG");
            if (!scratch.empty()) std::filesystem::remove_all(scratch);
        }
    } kept;
    char folder[] = "/tmp/lyrena-projects-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    kept.scratch = folder;
    std::snprintf(globalData().projectFolder, CGlobalData::kPathLen + 1, "%s", folder);
    ::setenv("LYRENA_FILE_DIALOG", "builtin", 1);

    CVSTEditor& editor = *synth->getVSTEditor();
    CUIObject* knob = control("SKNB", 0);
    CUIObject* fileButton = control("SGBT", -1);
    ASSERT_TRUE(knob && fileButton);
    ASSERT_EQ(fileButton->clickMenu(0, 0), CUIMenuResource::kFileMenu);
    const int space = knob->space, index = knob->index;
    auto voiceValue = [&] { return editor.value(space, index); };
    auto projectName = [&] {
        char name[64] = {};
        editor.loadText(kEditorSystem, kProjectNameField, "", name, int(sizeof name));
        return std::string(name);
    };
    auto openFromFileMenu = [&](const char* label) {
        if (!at(centreX(*fileButton), centreY(*fileButton), "click 1")) return false;
        if (!idleUntil([&] { return head->menuIsOpen(); }) || !pickFileMenuEntry(*this, label)) return false;
        return idleUntil([&] { return !head->menuIsOpen() && head->fileBrowser(); });
    };

    // 1. A voice value the saved project keeps.
    const float saved = voiceValue() < 0.5f ? 0.75f : 0.25f;
    editor.setValue(space, index, saved);
    ASSERT_NEAR(voiceValue(), saved, 1e-4f);

    // 2. Save as: the browser asks for a name; the one suggested is erased
    // and another typed.
    ASSERT_TRUE(openFromFileMenu("Save project as...")) << "no browser after \"Save project as...\"";
    CUIFileBrowser* browser = head->fileBrowser();
    ASSERT_TRUE(browser->request().save);
    EXPECT_EQ(browser->folder(), std::string(folder));
    std::string erase;
    for (size_t i = 0; i < browser->name().size(); ++i) erase += " BackSpace";
    if (!erase.empty()) {
        ASSERT_TRUE(xtest::xdotool("key" + erase));
    }
    ASSERT_TRUE(idleUntil([&] { return head->fileBrowser() && head->fileBrowser()->name().empty(); }));
    ASSERT_TRUE(xtest::xdotool("type fileflow-song"));
    ASSERT_TRUE(idleUntil([&] { return head->fileBrowser() && head->fileBrowser()->name() == "fileflow-song"; }))
        << "typed name: " << (head->fileBrowser() ? head->fileBrowser()->name() : "(browser closed)");
    ASSERT_TRUE(xtest::xdotool("key Return"));
    const std::string file = std::string(folder) + "/fileflow-song.qlp";
    ASSERT_TRUE(idleUntil([&] { return !head->fileBrowser() && editor.routing().projectPath() == file; }))
        << "project path: " << editor.routing().projectPath();
    EXPECT_TRUE(looksLikeAProject(file));
    EXPECT_EQ(projectName(), "fileflow-song.qlp");

    // 3. Changed again, a load cancelled with Escape changes nothing.
    const float changed = 1.0f - saved;
    editor.setValue(space, index, changed);
    editor.storeText(kEditorSystem, kProjectNameField, "", "changed since");
    ASSERT_TRUE(openFromFileMenu("Load project...")) << "no browser after \"Load project...\"";
    ASSERT_FALSE(head->fileBrowser()->request().save);
    ASSERT_TRUE(xtest::xdotool("key Escape"));
    ASSERT_TRUE(idleUntil([&] { return !head->fileBrowser(); })) << "Escape left the browser open";
    for (int i = 0; i < 5; ++i) dispatch(effEditIdle);
    EXPECT_NEAR(voiceValue(), changed, 1e-4f);
    EXPECT_EQ(projectName(), "changed since");

    // A double click on the file's row loads it.
    ASSERT_TRUE(openFromFileMenu("Load project..."));
    browser = head->fileBrowser();
    int row = -1;
    for (size_t i = 0; i < browser->entries().size(); ++i)
        if (browser->entries()[i].name == "fileflow-song.qlp") row = int(i);
    ASSERT_GE(row, 0) << "the saved file is not listed";
    const CUIRectangle r = browser->rowArea(row);
    ASSERT_LT(r.left, r.right) << "the file's row is not shown";
    ASSERT_TRUE(at((r.left + r.right) / 2, (r.top + r.bottom) / 2, "click --repeat 2 --delay 60 1"));
    EXPECT_TRUE(idleUntil([&] { return !head->fileBrowser() && std::abs(voiceValue() - saved) < 1e-4f; }))
        << "value " << voiceValue() << ", saved " << saved;
    EXPECT_EQ(projectName(), "fileflow-song.qlp");
    EXPECT_EQ(editor.routing().projectPath(), file);
}

}  // namespace
