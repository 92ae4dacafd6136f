// For control tests: values that write down every set in order and answer
// reads from a table (0 when absent) and display texts a test chooses, and
// a registry on a recording 900 x 600 canvas.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gui/ui_head.h"
#include "gui/ui_object.h"
#include "gui/ui_values.h"
#include "tests/gui/canvas.h"

struct ValueStore : CUIValues {
    struct Set {
        int space, index;
        float value;
        // Values equal to float rounding: a control may divide where a test
        // multiplies.
        bool operator==(const Set& o) const {
            return space == o.space && index == o.index && std::fabs(value - o.value) <= 1e-6f;
        }
    };
    std::vector<Set> sets;
    std::map<std::pair<int, int>, float> stored;
    std::map<std::pair<int, int>, std::string> texts;

    void setValue(int space, int index, float v) override {
        sets.push_back({space, index, v});
        stored[{space, index}] = v;
    }
    float value(int space, int index) override {
        auto it = stored.find({space, index});
        return it == stored.end() ? 0.0f : it->second;
    }
    // The text given for a binding, else the value with three decimals.
    void valueText(int space, int index, char* out, int size) override {
        auto it = texts.find({space, index});
        if (it != texts.end())
            std::snprintf(out, size_t(size), "%s", it->second.c_str());
        else
            std::snprintf(out, size_t(size), "%.3f", double(value(space, index)));
    }
    void put(int space, int index, float v) { stored[{space, index}] = v; }
};

inline void PrintTo(const ValueStore::Set& s, std::ostream* os) { *os << s.space << "/" << s.index << "=" << s.value; }
inline ValueStore::Set set(int space, int index, float v) { return {space, index, v}; }
using Sets = std::vector<ValueStore::Set>;

// A registry on a 900 x 600 canvas; controls added to it can redraw.
struct ControlBench {
    Canvas canvas{900, 600};
    ValueStore values;
    CUIHead head{&canvas.dc, &values};
    // Adds a control on every page (the registry owns it).
    template <class Control>
    Control* add(Control* c) {
        c->page = -1;
        head.add(c);
        return c;
    }
    size_t presents() const { return canvas.target.presents.size(); }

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

struct ControlFixture : ::testing::Test, ControlBench {};
