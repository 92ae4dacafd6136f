// A drawing context on a recording window for the drawing tests: what was
// presented, which cursors were asked for, and pixel access by colour.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "gui/draw_target.h"
#include "gui/unified_dc.h"

// Records what the drawing context hands to the window.
class RecordingTarget : public CDrawTarget {
public:
    RecordingTarget(int w, int h) : width(w), height(h) {}
    void clientSize(int& w, int& h) override {
        w = width;
        h = height;
    }
    void present(const unsigned char* p, int w, int h, int s, int l, int t, int r, int b) override {
        presents.push_back({l, t, r, b});
        pixels = p;
        stride = s;
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
    void setCursor(int code) override { cursors.push_back(code); }
    // The presented image's pixel (x, y), red, green, blue.
    std::vector<int> shown(int x, int y) const {
        const unsigned char* p = pixels + (height - y - 1) * stride + x * 3;
        return {p[2], p[1], p[0]};
    }

    int width, height;
    std::vector<DCRect> presents;
    std::vector<int> cursors;
    const unsigned char* pixels = nullptr;
    int stride = 0;
};

// A context on a w x h target, background black, pen white.
struct Canvas {
    explicit Canvas(int w = 32, int h = 24) : target(w, h) { EXPECT_TRUE(dc.init(&target)); }
    std::vector<int> at(int x, int y) {
        const uint8_t* p = dc.backBuffer().pixel(x, y);
        return {p[2], p[1], p[0]};
    }
    void set(int x, int y, int r, int g, int b) {
        uint8_t* p = dc.backBuffer().pixel(x, y);
        p[0] = uint8_t(b);
        p[1] = uint8_t(g);
        p[2] = uint8_t(r);
    }
    std::vector<uint8_t> snapshot() {
        const CGLBitmap& b = dc.backBuffer();
        return std::vector<uint8_t>(b.pixels(), b.pixels() + b.stride() * b.height());
    }
    // Pixels that differ from a snapshot.
    std::vector<std::pair<int, int>> changed(const std::vector<uint8_t>& before) {
        std::vector<std::pair<int, int>> out;
        CGLBitmap& b = dc.backBuffer();
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                size_t at = size_t(b.pixel(x, y) - b.pixels());
                if (std::memcmp(&before[at], b.pixel(x, y), 3) != 0) out.push_back({x, y});
            }
        return out;
    }

    RecordingTarget target;
    CUnifiedDC dc;
};

inline std::vector<int> rgb(int r, int g, int b) { return {r, g, b}; }
