// The plug-in's editor as a host opens it (dispatcher calls with an X11
// parent window): it draws its background, a real click reaches the
// registry, a part tab selects its part, it opens again after closing, and
// it builds its controls from the layout.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "editors/ui_score.h"
#include "gui/ui_dialog.h"
#include "gui/ui_head.h"
#include "gui/ui_object.h"
#include "gui/unified_dc.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "plugin/vendor_requests.h"
#include "plugin/vst_editor.h"
#include "plugin/vst_synth.h"
#include "tests/support/x_display.h"

using namespace vst;

namespace {

IntPtr quietHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

struct EditorHost : testing::Test {
    xtest::HostWindow host;
    std::unique_ptr<CVSTSynth> synth = std::make_unique<CVSTSynth>(quietHost);
    AEffect* e = synth->getAeffect();

    void SetUp() override {
        if (!host.display) GTEST_SKIP() << "no X display";
    }
    IntPtr dispatch(Int32 opcode, void* ptr = nullptr) { return e->dispatcher(e, opcode, 0, 0, ptr, 0); }
    CVSTEditor& editor() { return *synth->getVSTEditor(); }
    bool idleUntil(const std::function<bool()>& done) {
        return xtest::pumpUntil([&] { dispatch(effEditIdle); }, done);
    }
    unsigned long pixel(int x, int y) { return host.pixel(x, y); }
};

TEST_F(EditorHost, OpensInTheHostWindowDrawsItsBackgroundAndOpensAgainAfterClosing) {
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, &rect), 1);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->right - rect->left, 900);
    EXPECT_EQ(rect->bottom - rect->top, 600);

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(dispatch(effEditOpen, xtest::handleOf(host.window)), 1) << "round " << round;
        ASSERT_TRUE(editor().registry());
        EXPECT_GE(editor().registry()->count(), 1);
        // The host window is white; the editor's ground is not.
        ASSERT_TRUE(idleUntil([&] { return pixel(450, 300) != pixel(950, 650); }));
        dispatch(effEditClose);
        EXPECT_FALSE(editor().registry());
    }
}

TEST_F(EditorHost, OpensWithEveryControlOfItsLayout) {
    const unsigned char* text = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(findResource(ResourceType::kText, kLayoutResource, &text, &size));
    const auto lines = std::count(text, text + size, '\n');
    ASSERT_EQ(dispatch(effEditOpen, xtest::handleOf(host.window)), 1);
    CUIHead* head = editor().registry();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->count(), lines);
    EXPECT_STREQ(head->head()->typeCode(), "BKGD");
    // The score page shows first, with the editor itself (not its
    // placeholder) working on the instrument's sequencer.
    auto* score = dynamic_cast<CUIScore*>(head->findByType("SCOR"));
    ASSERT_TRUE(score);
    ASSERT_TRUE(score->state().host);
    EXPECT_EQ(score->state().sequencer(), synth->getSequencer());
    dispatch(effEditClose);
}

TEST_F(EditorHost, ARealClickOnAPartTabSelectsThatPart) {
    if (!xtest::haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(dispatch(effEditOpen, xtest::handleOf(host.window)), 1);
    CUIHead* head = editor().registry();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->selectedPart(), 0);
    // Part 4's tab at the right edge.
    const std::string id = std::to_string(host.window);
    ASSERT_TRUE(xtest::xdotool("mousemove --window " + id + " 883 " + std::to_string(114 + 48 * 3 + 20) + " click 1"));
    ASSERT_TRUE(idleUntil([&] { return head->buttonDownCount() > 0; })) << "the click never reached the registry";
    EXPECT_TRUE(idleUntil([&] { return head->selectedPart() == 3; }));
    auto* score = dynamic_cast<CUIScore*>(head->findByType("SCOR"));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->state().part, 3);
    dispatch(effEditClose);
}

TEST_F(EditorHost, TheWaitBoxIsOnTheScreenBeforeTheWorkStartsAndPreferencesOpenFromTheirButton) {
    ASSERT_EQ(dispatch(effEditOpen, xtest::handleOf(host.window)), 1);
    CUIHead* head = editor().registry();
    ASSERT_TRUE(head);
    ASSERT_TRUE(idleUntil([&] { return pixel(450, 300) != pixel(950, 650); }));
    const unsigned long ground = pixel(450, 300);
    // No idle call between showing and looking: the work that follows a
    // wait box gives the window none.
    editor().showWaitBox("Rendering choir to file - please wait");
    EXPECT_EQ(head->openDialog(), 501);
    EXPECT_NE(pixel(450, 300), ground);
    editor().showWaitBox("Processing MIDI file - please wait");  // replaces, stays up
    EXPECT_EQ(head->openDialog(), 501);
    editor().hideWaitBox();
    EXPECT_EQ(head->openDialog(), -1);
    EXPECT_EQ(pixel(450, 300), ground);

    // The master panel's "Prefs" button is the system command 123.
    editor().setValue(9, 123, 1.0f);
    EXPECT_EQ(head->openDialog(), 3);
    EXPECT_EQ(head->findDialog(3)->handler, &head->preferences());
    editor().hideWaitBox();  // another dialog is not the wait box's to close
    EXPECT_EQ(head->openDialog(), 3);

    // Its OK button writes the settings at once; the properties' OK does not.
    const std::string settings = platform::settingsFile();
    std::remove(settings.c_str());
    editor().setValue(53, 10, 1.0f);
    EXPECT_FALSE(std::ifstream(settings).good());
    editor().setValue(53, 3, 1.0f);
    EXPECT_TRUE(std::ifstream(settings).good());
    dispatch(effEditClose);
}

TEST_F(EditorHost, OurHostsPageRequestShowsPagesThatExistWhileTheEditorIsOpen) {
    auto ask = [&](IntPtr page, Int32 request = kRequestEditorPage) {
        return e->dispatcher(e, effVendorSpecific, request, page, nullptr, 0);
    };
    EXPECT_EQ(ask(3), 0) << "no editor open";
    ASSERT_EQ(dispatch(effEditOpen, xtest::handleOf(host.window)), 1);
    CUIHead* head = editor().registry();
    ASSERT_TRUE(idleUntil([&] { return pixel(450, 300) != pixel(950, 650); }));
    const unsigned long scoreTab = pixel(18, 116 + 75 * 3 + 30);
    EXPECT_EQ(ask(3), 1);
    EXPECT_EQ(head->currentPage(), 3);
    // Drawn at once, as a tab click draws it.
    EXPECT_NE(pixel(18, 116 + 75 * 3 + 30), scoreTab);
    for (IntPtr page : {IntPtr(10), IntPtr(20), IntPtr(21), IntPtr(0)}) {
        EXPECT_EQ(ask(page), 1) << page;
        EXPECT_EQ(head->currentPage(), int(page));
    }
    for (IntPtr page : {IntPtr(-1), IntPtr(5), IntPtr(9), IntPtr(11), IntPtr(15), IntPtr(22), IntPtr(1) << 40}) {
        EXPECT_EQ(ask(page), 0) << page;
        EXPECT_EQ(head->currentPage(), 0) << page;
    }
    EXPECT_EQ(ask(2, fourCC('L', 'y', 'P', 'h')), 0) << "another request";
    EXPECT_EQ(head->currentPage(), 0);
    dispatch(effEditClose);
}

TEST_F(EditorHost, TwoInstancesEditorsOpenTogetherAndCloseInEitherOrder) {
    for (bool firstClosesFirst : {true, false}) {
        auto second = std::make_unique<CVSTSynth>(quietHost);
        AEffect* e2 = second->getAeffect();
        {
            // The second host window lies over the first.
            xtest::HostWindow host2;
            ASSERT_EQ(dispatch(effEditOpen, xtest::handleOf(host.window)), 1);
            ASSERT_EQ(e2->dispatcher(e2, effEditOpen, 0, 0, xtest::handleOf(host2.window), 0), 1);
            for (int i = 0; i < 5; ++i) {
                dispatch(effEditIdle);
                e2->dispatcher(e2, effEditIdle, 0, 0, nullptr, 0);
            }
            if (firstClosesFirst) dispatch(effEditClose);
            e2->dispatcher(e2, effEditClose, 0, 0, nullptr, 0);
        }
        // The one left open draws again what the second window covered.
        if (!firstClosesFirst) {
            EXPECT_TRUE(idleUntil([&] { return pixel(450, 300) != pixel(950, 650); }));
            dispatch(effEditClose);
        }
        EXPECT_FALSE(editor().registry());
        EXPECT_FALSE(second->getVSTEditor()->registry());
    }
}

}  // namespace
