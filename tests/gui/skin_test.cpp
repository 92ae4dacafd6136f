// The skin built into the library: every resource the editor asks for is
// there, decodes as the drawing layer reads it, and has the shape the
// drawing relies on (film strip frames, background halves, font cells).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "gui/skin_ids.h"
#include "platform/resources.h"

namespace {

std::uint32_t rd32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A bitmap resource decoded far enough to read pixels back; ok is false for
// anything the drawing layer could not read.
struct Bmp {
    bool ok = false;
    int w = 0, h = 0, bits = 0;
    const unsigned char* pixels = nullptr;
    int stride = 0;
    // Blue byte of (x, y), y from the top (grey images: their level).
    int level(int x, int y) const { return pixels[(h - 1 - y) * stride + x * bits / 8]; }
};

Bmp bitmap(int id) {
    Bmp b;
    const unsigned char* d = nullptr;
    std::size_t size = 0;
    if (!findResource(ResourceType::kBitmap, id, &d, &size) || size < 54 || d[0] != 'B' || d[1] != 'M') return b;
    b.w = static_cast<int>(rd32(d + 18));
    b.h = static_cast<int>(rd32(d + 22));
    b.bits = d[28] | (d[29] << 8);
    b.stride = (b.w * b.bits / 8 + 3) & ~3;
    std::size_t offset = rd32(d + 10);
    bool knownBits = b.bits == 8 || b.bits == 24 || b.bits == 32;
    // 8-bit images carry a palette of 256 entries before the pixels.
    bool palette = b.bits != 8 || offset >= 54 + 256 * 4;
    if (!knownBits || !palette || rd32(d + 14) != 40 || rd32(d + 30) != 0 || b.w <= 0 || b.h <= 0 ||
        rd32(d + 2) != size || offset + static_cast<std::size_t>(b.stride) * b.h > size)
        return b;
    b.pixels = d + offset;
    b.ok = true;
    return b;
}

struct Metrics {
    int height = 0;
    std::vector<int> advance;  // codes 0..256, quarter pixels
    std::vector<int> start;    // font 3: x of each code's glyph
};

Metrics metrics(int font) {
    Metrics m;
    const unsigned char* d = nullptr;
    std::size_t size = 0;
    if (!findResource(ResourceType::kFontMetrics, skin::fontMetrics(font), &d, &size)) return m;
    auto at = [&](std::size_t i) { return static_cast<int>(static_cast<std::int16_t>(d[2 * i] | (d[2 * i + 1] << 8))); };
    std::size_t values = size / 2;
    if (values < 258) return m;
    m.height = at(0);
    for (std::size_t i = 1; i <= 257; ++i) m.advance.push_back(at(i));
    for (std::size_t i = 258; i < values && i <= 514; ++i) m.start.push_back(at(i));
    return m;
}

// Darkest level in a box of a grey image (255: no ink).
int darkest(const Bmp& b, int x0, int y0, int x1, int y1) {
    int dark = 255;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) dark = std::min(dark, b.level(x, y));
    return dark;
}

// Ink-weighted mean x of a box, in pixels from its left edge.
double inkCentre(const Bmp& b, int x0, int y0, int x1, int y1) {
    double sum = 0, weight = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            double ink = 255 - b.level(x, y);
            sum += ink * (x - x0);
            weight += ink;
        }
    return weight > 0 ? sum / weight : -1;
}

TEST(Skin, CellFontsHoldFourPhaseRowsOfTenPixelCells) {
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        Bmp img = bitmap(skin::font(n));
        Metrics m = metrics(n);
        ASSERT_TRUE(img.ok);
        ASSERT_EQ(m.advance.size(), 257u);
        EXPECT_TRUE(m.start.empty());
        EXPECT_EQ(img.bits, 24);
        EXPECT_EQ(img.w, 95 * 10);
        EXPECT_EQ(img.h, 4 * m.height);
        EXPECT_GE(m.height, 8);
        // Fonts 0 and 1 are proportional; font 2 (values) is monospaced.
        if (n < 2) {
            EXPECT_GT(m.advance['M'], m.advance['i']);
        } else {
            EXPECT_EQ(m.advance['M'], m.advance['i']);
        }
        // Digits share one width, so a changing value does not jitter.
        for (int c = '1'; c <= '9'; ++c) EXPECT_EQ(m.advance[c], m.advance['0']) << c;
        // No glyph outgrows its cell.
        for (int c = 32; c <= 126; ++c) EXPECT_LE(m.advance[c], 4 * 10) << c;
        // Outside 32..126 a character advances as a space.
        EXPECT_EQ(m.advance[200], m.advance[' ']);
        EXPECT_EQ(m.advance[10], m.advance[' ']);

        auto cell = [&](int c) { return (c - 32) * 10; };
        EXPECT_EQ(darkest(img, cell(' '), 0, cell(' ') + 10, img.h), 255) << "space has ink";
        EXPECT_LT(darkest(img, cell('M'), 0, cell('M') + 10, m.height), 80) << "M has no dark ink";
        // Row p holds the glyph p quarter pixels further right.
        double row0 = inkCentre(img, cell('I'), 0, cell('I') + 10, m.height);
        for (int p = 1; p < 4; ++p) {
            double rowP = inkCentre(img, cell('I'), p * m.height, cell('I') + 10, (p + 1) * m.height);
            EXPECT_NEAR(rowP - row0, p * 0.25, 0.1) << "phase " << p;
        }
    }
}

TEST(Skin, LyricFontIsOneRowOfLatin1WithRisingStarts) {
    Bmp img = bitmap(skin::font(3));
    Metrics m = metrics(3);
    ASSERT_TRUE(img.ok);
    ASSERT_EQ(m.start.size(), 257u);
    EXPECT_EQ(img.h, m.height);
    EXPECT_EQ(img.w, m.start[256]);
    for (int c = 33; c <= 256; ++c) ASSERT_GT(m.start[c], m.start[c - 1]) << c;
    EXPECT_GT(m.advance['M'], m.advance['i']);
    // The German letters are real glyphs of their own.
    for (int c : {228, 246, 252, 196, 214, 220, 223}) {
        SCOPED_TRACE(c);
        EXPECT_LT(darkest(img, m.start[c], 0, m.start[c + 1], img.h), 100);
        EXPECT_GT(m.advance[c], m.advance[' ']);
    }
    // ä carries its dots: more ink than a plain a.
    auto ink = [&](int c) {
        double sum = 0;
        for (int y = 0; y < img.h; ++y)
            for (int x = m.start[c]; x < m.start[c + 1]; ++x) sum += 255 - img.level(x, y);
        return sum;
    };
    EXPECT_GT(ink(228), ink('a') * 1.1);
    EXPECT_EQ(darkest(img, m.start[' '], 0, m.start[' ' + 1], img.h), 255);
}

TEST(Skin, EveryBitmapIdDecodes) {
    for (int id = 1; id <= skin::kBitmapCount; ++id) EXPECT_TRUE(bitmap(id).ok) << id;
}

// The shapes the drawing code relies on: background halves, film strips of
// one frame per step, the editors' fixed sizes.
TEST(Skin, ImagesHaveTheShapesTheControlsCutThemBy) {
    struct Shape {
        int id, w, h, bits;
    };
    std::vector<Shape> shapes = {
        {skin::kKnobLarge, 128 * 42, 42, 8},  {skin::kKnobLargeMask, 128 * 42, 42, 8},
        {skin::kKnobSmall, 128 * 32, 32, 8},  {skin::kKnobSmallMask, 128 * 32, 32, 8},
        {skin::kKnobMini, 128 * 21, 21, 8},   {skin::kKnobMiniMask, 128 * 21, 21, 8},
        {skin::kLevelMeter, 24 * 11, 49, 24}, {skin::kModWheel, 128 * 12, 50, 24},
        {skin::kSliderTrack, 42, 144, 24},    {skin::kTransport, 2 * 225, 20, 24},
        {skin::kScoreGround, 720, 507, 24},   {skin::kMenuArrow, 10, 10, 24},
        {skin::kMenuTick, 10, 10, 24},        {skin::kToolbarOff, 11 * 21, 20, 24},
        {skin::kToolbarOn, 11 * 21, 20, 24},  {skin::kPanelTop, 0, 0, 32},
        {skin::kPanelSide, 0, 0, 32},         {skin::kPanelCorner, 0, 0, 32},
    };
    for (int b = 0; b < skin::kBackgrounds; ++b) {
        shapes.push_back({skin::backgroundLeft(b), 450, 600, 24});
        shapes.push_back({skin::backgroundRight(b), 450, 600, 24});
    }
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.id);
        Bmp b = bitmap(s.id);
        ASSERT_TRUE(b.ok);
        if (s.w) {
            EXPECT_EQ(b.w, s.w);
            EXPECT_EQ(b.h, s.h);
        }
        EXPECT_EQ(b.bits, s.bits);
    }
    // Buttons' off and on images are the same size and differ.
    for (auto [off, on] : {std::pair{skin::kButtonOff, skin::kButtonOn}, {skin::kCheckOff, skin::kCheckOn},
                           {skin::kTabOff, skin::kTabOn}, {skin::kRecRecordOff, skin::kRecRecordOn},
                           {skin::kKeyWhite, skin::kKeyWhiteDown}}) {
        Bmp a = bitmap(off), b = bitmap(on);
        ASSERT_TRUE(a.ok && b.ok);
        EXPECT_EQ(a.w, b.w);
        EXPECT_EQ(a.h, b.h);
        EXPECT_NE(std::vector<unsigned char>(a.pixels, a.pixels + a.stride * a.h),
                  std::vector<unsigned char>(b.pixels, b.pixels + b.stride * b.h))
            << off;
    }
}

TEST(Skin, TenDistinctBackgrounds) {
    std::vector<std::vector<unsigned char>> seen;
    for (int b = 0; b < skin::kBackgrounds; ++b) {
        Bmp left = bitmap(skin::backgroundLeft(b));
        ASSERT_TRUE(left.ok);
        std::vector<unsigned char> px(left.pixels, left.pixels + left.stride * left.h);
        for (const auto& other : seen) EXPECT_NE(px, other) << b;
        seen.push_back(std::move(px));
    }
}

// A knob frame's pointer turns clockwise from lower left (value 0) over the
// top to lower right, as the editor's value arc around it does; the mask
// keeps the window's background around the knob and covers its body.
TEST(Skin, KnobFramesTurnWithTheValueArc) {
    struct Strip {
        int image, mask, size;
    };
    for (const Strip& strip : {Strip{skin::kKnobLarge, skin::kKnobLargeMask, 42},
                               Strip{skin::kKnobSmall, skin::kKnobSmallMask, 32},
                               Strip{skin::kKnobMini, skin::kKnobMiniMask, 21}}) {
        const int size = strip.size;
        SCOPED_TRACE(size);
        Bmp grey = bitmap(strip.image), mask = bitmap(strip.mask);
        ASSERT_TRUE(grey.ok && mask.ok);
        EXPECT_EQ(mask.level(0, 0), 255);
        EXPECT_EQ(mask.level(size / 2, size / 2), 0);
        // Centre of the brightest pixels on the body of frame f (opaque,
        // within a third of the size of the centre), relative to the centre.
        auto onBody = [&](int f, int x, int y) {
            double rx = x + 0.5 - size / 2.0, ry = y + 0.5 - size / 2.0;
            return mask.level(f * size + x, y) < 20 && rx * rx + ry * ry < size * size / 9.0;
        };
        auto pointer = [&](int f, double& dx, double& dy) {
            int top = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (onBody(f, x, y)) top = std::max(top, grey.level(f * size + x, y));
            double sx = 0, sy = 0, n = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (onBody(f, x, y) && grey.level(f * size + x, y) >= top - 30) {
                        sx += x;
                        sy += y;
                        ++n;
                    }
            dx = sx / n - size / 2.0;
            dy = sy / n - size / 2.0;
        };
        double dx, dy;
        pointer(0, dx, dy);
        EXPECT_LT(dx, 0);
        EXPECT_GT(dy, 0);
        pointer(64, dx, dy);
        EXPECT_LT(dy, -size / 8.0);
        pointer(127, dx, dy);
        EXPECT_GT(dx, 0);
        EXPECT_GT(dy, 0);
    }
}

TEST(Skin, MeterFramesLightUpInOrder) {
    Bmp m = bitmap(skin::kLevelMeter);
    ASSERT_TRUE(m.ok);
    auto light = [&](int f) {
        long sum = 0;
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < 11; ++x)
                for (int k = 0; k < 3; ++k) sum += m.pixels[(m.h - 1 - y) * m.stride + (f * 11 + x) * 3 + k];
        return sum;
    };
    for (int f = 1; f < skin::kMeterFrames; ++f) EXPECT_GT(light(f), light(f - 1)) << f;
}

// The alpha blit keeps w = alpha byte + 1 of the destination: the bars keep
// their colour where they are drawn and let the ground through elsewhere.
TEST(Skin, PanelBarsCarryTheDestinationWeight) {
    Bmp top = bitmap(skin::kPanelTop);
    ASSERT_TRUE(top.ok);
    EXPECT_LT(top.pixels[(top.h - 1 - top.h / 2) * top.stride + 3], 64);
    Bmp corner = bitmap(skin::kPanelCorner);
    ASSERT_TRUE(corner.ok);
    auto weight = [&](int x, int y) { return corner.pixels[(corner.h - 1 - y) * corner.stride + x * 4 + 3]; };
    EXPECT_LT(weight(corner.w - 1, top.h / 2), 64);  // joins the top bar
    EXPECT_LT(weight(1, corner.h - 1), 64);          // joins the left bar
    EXPECT_GT(weight(corner.w - 1, corner.h - 1), 192);  // inside the panel
    EXPECT_GT(weight(0, 0), 192);                        // the rounded outer corner
}

TEST(Skin, UnknownResourceLeavesOutputsAlone) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(&d);
    const unsigned char* before = d;
    std::size_t size = 7;
    EXPECT_FALSE(findResource(ResourceType::kBitmap, 0, &d, &size));
    EXPECT_FALSE(findResource(ResourceType::kBitmap, skin::kBitmapCount + 1, &d, &size));
    EXPECT_FALSE(findResource(ResourceType::kFontMetrics, 4, &d, &size));
    EXPECT_EQ(d, before);
    EXPECT_EQ(size, 7u);
}

}  // namespace
