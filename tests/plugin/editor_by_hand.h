// The plug-in's editor as a host opens it on a real X display, for tests
// that use it by hand (xdotool): the plug-in, its window in a host window,
// pumping the host's idle calls, and pointer and menu helpers.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/ui_head.h"
#include "gui/ui_menu.h"
#include "gui/ui_menu_resource.h"
#include "gui/ui_object.h"
#include "params/midi_assign.h"
#include "plugin/project_file.h"
#include "plugin/vst_editor.h"
#include "plugin/vst_synth.h"
#include "tests/support/x_display.h"

namespace editor_by_hand {

using namespace vst;

// What the host was told: (parameter index, value) of each audioMasterAutomate.
inline std::vector<std::pair<int, float>> automated;

inline IntPtr recordingHost(AEffect*, Int32 opcode, Int32 index, IntPtr, void*, float opt) {
    if (opcode == audioMasterAutomate) automated.emplace_back(index, opt);
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct EditorByHand : testing::Test {
    xtest::HostWindow host;
    std::unique_ptr<CVSTSynth> synth;
    AEffect* e = nullptr;
    CUIHead* head = nullptr;
    std::string window;
    uint8_t controllers[CMIDIAssign::kFileSize] = {};

    void SetUp() override {
        if (!host.display) GTEST_SKIP() << "no X display";
        if (!xtest::haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
        // The controller table is the process's and is saved when the
        // plug-in goes: it is put back as it was.
        CMIDIAssign::writeBytes(controllers);
        synth = std::make_unique<CVSTSynth>(recordingHost);
        e = synth->getAeffect();
        window = std::to_string(host.window);
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, xtest::handleOf(host.window)), 1);
        head = synth->getVSTEditor()->registry();
        ASSERT_TRUE(head);
        // Drawn: the host window is white, the editor's ground is not.
        ASSERT_TRUE(idleUntil([&] { return pixel(450, 300) != pixel(950, 650); }));
    }
    void TearDown() override {
        if (e) dispatch(effEditClose);
        CMIDIAssign::readBytes(controllers, CMIDIAssign::kFileSize);
    }

    IntPtr dispatch(Int32 opcode, Int32 index = 0, IntPtr value = 0, void* ptr = nullptr) {
        return e->dispatcher(e, opcode, index, value, ptr, 0);
    }
    bool idleUntil(const std::function<bool()>& done, double seconds = 5) {
        return xtest::pumpUntil([&] { dispatch(effEditIdle); }, done, seconds);
    }
    unsigned long pixel(int x, int y) { return host.pixel(x, y); }
    // A control's rectangle as the X server shows it.
    std::vector<unsigned long> picture(const CUIObject& c) {
        XSync(host.display, False);
        const CUIRectangle& r = c.rect;
        std::vector<unsigned long> out;
        XImage* image = XGetImage(host.display, host.window, r.left, r.top, unsigned(r.right - r.left),
                                  unsigned(r.bottom - r.top), AllPlanes, ZPixmap);
        if (!image) return out;
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x) out.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return out;
    }
    // xdotool commands with the pointer placed in the editor's coordinates.
    bool at(int x, int y, const std::string& then) {
        return xtest::xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                              then);
    }
    static int centreX(const CUIObject& c) { return (c.rect.left + c.rect.right) / 2; }
    static int centreY(const CUIObject& c) { return (c.rect.top + c.rect.bottom) / 2; }

    // The n-th control of a type on a page (counted from 0), as the layout
    // lists them.
    CUIObject* control(const char* type, int page, int n = 0) {
        for (CUIObject* c = head->head(); c; c = c->next)
            if (!std::strcmp(c->typeCode(), type) && c->page == page && c->dialog == 0 && n-- == 0) return c;
        return nullptr;
    }
    float parameter(int index) { return e->getParameter(e, index); }

    // Clicks the entry of the open popup's first level.
    bool clickEntry(int entry) {
        const CUIRectangle a = head->popup().entryArea(entry);
        if (a.right <= a.left) return false;
        return at((a.left + a.right) / 2, (a.top + a.bottom) / 2, "click 1");
    }
    // Clicks the entry of the open popup's menu with that label.
    bool pickEntry(int menu, const char* label) {
        using R = CUIMenuResource;
        for (int i = R::firstEntry(menu); i; i = R::nextEntry(menu, i))
            if (!std::strcmp(R::entry(i).label, label)) return clickEntry(i);
        return false;
    }
};

// The project's name field: system value 134.
inline constexpr int kProjectNameField = 134;

// The file menu's entry with that label, picked from the open menu.
inline bool pickFileMenuEntry(EditorByHand& t, const char* label) { return t.pickEntry(CUIMenuResource::kFileMenu, label); }

// A project file as it is written: the bank header, then as many chunk
// bytes as the header announces.
inline bool looksLikeAProject(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t header = CProjectFile::kProjectHeader;
    if (bytes.size() <= header || bytes.compare(0, 4, "CcnK") || bytes.compare(8, 4, "FBCh")) return false;
    size_t chunk = 0;
    for (size_t i = header - 4; i < header; ++i) chunk = chunk << 8 | uint8_t(bytes[i]);
    return chunk == bytes.size() - header;
}

}  // namespace editor_by_hand
