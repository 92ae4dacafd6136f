// The editor window on a real X server (Xvfb): timer 1 is the editor's idle
// step, and an exposed window shows the drawing context's picture again
// (the plug-in's own display tests cover clicks and two editors at once).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

#include "gui/editor_frame.h"
#include "gui/ui_head.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"
#include "gui/wnd.h"
#include "tests/support/x_display.h"

namespace {

struct NoValues : CUIValues {
    void setValue(int, int, float) override {}
    float value(int, int) override { return 0; }
    void valueText(int, int, char* text, int size) override {
        if (size > 0) text[0] = 0;
    }
};

// An editor as the window sees it: a drawing context on the window and a
// registry drawing into it.
struct Editor : CEditorFrame {
    CWnd window;
    CUnifiedDC dc;
    NoValues values;
    std::unique_ptr<CUIHead> head;
    int idles = 0;

    bool open(Window parent, int x = 0, int y = 0) {
        if (!window.create(x, y, 900, 600, xtest::handleOf(parent), this)) return false;
        dc.init(&window);
        head = std::make_unique<CUIHead>(&dc, &values);
        return true;
    }
    void close() {
        window.close();
        dc.free();
        head.reset();
    }
    CUIHead* registry() override { return head.get(); }
    void idle() override { ++idles; }
};

TEST(WndOnX, IdleTimerAndExposureShowTheDrawingContext) {
    xtest::HostWindow host;
    if (!host.display) GTEST_SKIP() << "no X display";
    Editor editor;
    ASSERT_TRUE(editor.open(host.window));
    const Window child = xtest::windowOf(editor.window.handle());
    editor.window.startTimer(CWnd::kIdleTimer, 10);
    auto pump = [&] { editor.window.pump(); };
    ASSERT_TRUE(xtest::pumpUntil(pump, [&] { return editor.idles >= 3; })) << "timer 1 is the idle step";

    // Drawn but not presented: the window shows it only once exposed.
    editor.dc.setPenColor(0x0000FF);  // red, as 0x00BBGGRR
    editor.dc.fillRect(100, 100, 200, 150);
    XClearArea(host.display, child, 0, 0, 0, 0, True);
    XSync(host.display, False);
    auto red = [&] {
        XImage* image = XGetImage(host.display, child, 150, 120, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return p == 0xFF0000;
    };
    ASSERT_TRUE(xtest::pumpUntil(pump, red)) << "the exposed window did not show the drawing context";
    editor.close();
}

}  // namespace
