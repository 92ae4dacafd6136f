// A bench for the control tests: a registry drawing on a recording 900 x
// 600 window, with values that record what controls set (in order) and give
// the display texts a test chooses.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gui/ui_head.h"
#include "gui/ui_values.h"
#include "tests/gui/canvas.h"

struct ValueStore : CUIValues {
    struct Set {
        int space, index;
        float value;
    };
    std::map<std::pair<int, int>, float> stored;
    std::map<std::pair<int, int>, std::string> texts;
    std::vector<Set> sets;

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
};
