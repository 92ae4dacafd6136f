// One of every value control on the editor's background, drawn by the
// registry: each shows on its place, and the picture is written as a .bmp
// (LYRENA_GALLERY names the file, else the test's temporary folder) to look
// at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/global_data.h"
#include "gui/gl_bitmap.h"
#include "gui/ui_background.h"
#include "gui/ui_knobs.h"
#include "gui/ui_level_meter.h"
#include "gui/ui_slider.h"
#include "gui/ui_spin_field.h"
#include "tests/gui/control_fixture.h"

// Draws the background alone and keeps a copy of its pixels, gives the controls values and a text,
// adds one of each value control and redraws everything. Then, for each control, it counts the
// pixels inside the control's rectangle whose first three bytes differ from that copy, expecting
// more than 20, and writes the whole back buffer to a bitmap file.
TEST(ValueControlsGallery, EveryControlDrawsOnItsPlace) {
    ControlBench b;
    b.head.add(new CUIBackground);
    b.head.redrawAll();
    // The copy is taken before any control exists, so it holds only the background to compare
    // against.
    const auto ground = b.canvas.snapshot();
    b.values.put(0, 1, 0.7f);
    b.values.put(0, 30, 0.3f);
    b.values.put(0, 24, 0.5f);
    b.values.put(13, 0, 80.0f / 260);
    b.values.put(9, 32, 0.6f);
    b.values.texts[{13, 0}] = "120.0 bpm";
    CUIObject* controls[] = {
        b.add(new CUIKnob(200, 150, 0, 1, 0)),    b.add(new CUIKnob(260, 150, 0, 30, 0)),
        b.add(new CUISKnob(320, 155, 0, 1, 0)),   b.add(new CUIMKnob(370, 160, 0, 30, 0)),
        b.add(new CUISlider(420, 120, 0, 1, 0)),  b.add(new CUIMWheel(480, 140, 0, 24, 0)),
        b.add(new CUISpinField(520, 160, 13, 0, 0)), b.add(new CUILMeter(600, 140, 9, 32, 0)),
    };
    // Set before the second redraw, so the second knob is drawn focused.
    controls[1]->focused = true;
    b.head.redrawAll();
    for (CUIObject* c : controls) {
        int changed = 0;
        const CGLBitmap& back = b.canvas.dc.backBuffer();
        for (int y = c->rect.top; y < c->rect.bottom; ++y)
            for (int x = c->rect.left; x < c->rect.right; ++x) {
                // The pixel's offset from the buffer's start, used as the same index into the
                // copy.
                const size_t at = size_t(back.pixel(x, y) - back.pixels());
                changed += std::memcmp(&ground[at], back.pixel(x, y), 3) != 0;
            }
        // The type code names the control whose place stayed unchanged.
        EXPECT_GT(changed, 20) << c->typeCode();
    }
    const char* named = std::getenv("LYRENA_GALLERY");
    const std::string path = named ? named : ::testing::TempDir() + "value_controls.bmp";
    const std::vector<uint8_t> bmp = b.canvas.dc.backBuffer().toBmp();
    FILE* f = std::fopen(path.c_str(), "wb");
    // An assertion failure returns here, so the null file never reaches fwrite or fclose.
    ASSERT_NE(f, nullptr) << path;
    EXPECT_EQ(std::fwrite(bmp.data(), 1, bmp.size(), f), bmp.size());
    std::fclose(f);
}
