// For control tests: values that write down every set as
// "space/index=value" and answer reads from a table (0 when absent), and a
// registry on a recording canvas.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gui/ui_head.h"
#include "gui/ui_object.h"
#include "gui/ui_values.h"
#include "tests/gui/canvas.h"

struct FakeValues : CUIValues {
    std::vector<std::string> sets;
    std::map<std::pair<int, int>, float> table;
    std::map<std::pair<int, int>, std::string> texts;
    void setValue(int space, int index, float v) override {
        char s[64];
        std::snprintf(s, sizeof s, "%d/%d=%g", space, index, v);
        sets.push_back(s);
        table[{space, index}] = v;
    }
    float value(int space, int index) override {
        auto it = table.find({space, index});
        return it == table.end() ? 0.0f : it->second;
    }
    void valueText(int space, int index, char* t, int size) override {
        auto it = texts.find({space, index});
        std::snprintf(t, size_t(size), "%s", it == texts.end() ? "" : it->second.c_str());
    }
};

inline std::string set(int space, int index, float v) {
    char s[64];
    std::snprintf(s, sizeof s, "%d/%d=%g", space, index, v);
    return s;
}

// A registry on a 900 x 600 canvas; controls added to it can redraw.
struct ControlFixture : ::testing::Test {
    Canvas canvas{900, 600};
    FakeValues values;
    CUIHead head{&canvas.dc, &values};
    template <class C>
    C* add(C* c) {
        c->page = -1;
        head.add(c);
        return c;
    }
    // Draws the control and expects every changed pixel inside its rectangle.
    // The canvas is painted magenta first, so drawing the same picture
    // twice still shows.
    void expectDrawsInside(CUIObject& c) {
        const uint32_t pen = canvas.dc.setPenColor(0xFF00FF);
        canvas.dc.fillRect(0, 0, 900, 600);
        canvas.dc.setPenColor(pen);
        const auto before = canvas.snapshot();
        c.draw(canvas.dc);
        const auto changed = canvas.changed(before);
        EXPECT_FALSE(changed.empty()) << c.typeCode();
        for (auto [x, y] : changed)
            if (!c.rect.contains(x, y)) {
                ADD_FAILURE() << c.typeCode() << " drew at " << x << "," << y;
                return;
            }
    }
};
