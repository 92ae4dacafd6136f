// The software drawing context: blending, blit modes, colour effects,
// clipping, lines and shapes, presenting into a recording target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui/draw_target.h"
#include "gui/gl_bitmap.h"
#include "gui/unified_dc.h"
#include "tests/gui/canvas.h"

namespace {


// A one-row 24-bit image of the given grey values.
CGLBitmap greyRow(std::initializer_list<int> values, int bits = 24) {
    // The image is as wide as values has entries and one row high.
    CGLBitmap b;
    b.create(int(values.size()), 1, bits);
    int x = 0;
    for (int v : values) {
        uint8_t* p = b.pixel(x++, 0);
        // Every byte of a pixel gets the grey value, so a 32-bit pixel's fourth byte equals it
        // too.
        for (int c = 0; c < bits / 8; ++c) p[c] = uint8_t(v);
    }
    return b;
}

}  // namespace

// A fresh context has a white pen and a black ground and shadow. Each setter returns the colour it
// replaced.
TEST(UnifiedDC, ColoursStartAsDocumentedAndSettersReturnThePrevious) {
    CUnifiedDC dc;
    EXPECT_EQ(dc.groundColor(), 0u);
    EXPECT_EQ(dc.shadowColor(), 0u);
    EXPECT_EQ(dc.penColor(), 0xFFFFFFu);
    EXPECT_EQ(dc.setPenColor(0x123456), 0xFFFFFFu);
    EXPECT_EQ(dc.setPenColor(0x000001), 0x123456u);
    EXPECT_EQ(dc.setGroundColor(7), 0u);
    EXPECT_EQ(dc.setShadowColor(9), 0u);
    EXPECT_EQ(dc.groundColor(), 7u);
    EXPECT_EQ(dc.shadowColor(), 9u);
}

// The result is dest + (pen - dest) * coverage, rounded: 10 toward 20 at 0.94 gives 19.4, so 19.
// Coverage is clamped to 0..1, and NaN counts as 0.
TEST(UnifiedDC, BlendRoundsToTheNearestAndClampsCoverage) {
    struct Case {
        int dest, pen;
        float coverage;
        int result;
    } cases[] = {
        {0, 255, 0.5f, 128}, {100, 200, 0.25f, 125}, {200, 0, 0.3f, 140}, {10, 20, 0.94f, 19},
        {50, 250, -1, 50},   {50, 250, 2, 250},       {50, 250, NAN, 50}, {50, 250, 0, 50},
    };
    Canvas c;
    for (const Case& k : cases) {
        c.set(3, 4, k.dest, k.dest, k.dest);
        // Multiplying by 0x010101 puts the same grey in all three bytes.
        c.dc.setPenColor(uint32_t(k.pen * 0x010101));
        c.dc.blendPixel(3, 4, k.coverage);
        EXPECT_EQ(c.at(3, 4), rgb(k.result, k.result, k.result)) << k.dest << " " << k.pen << " " << k.coverage;
    }
}

// For the bit modes, 64 & 200 = 64, 64 | 200 = 200 and 64 ^ 200 = 136. kAlpha at 0.5 lands halfway
// between 64 and 200, at 132. Unknown mode 99 leaves the destination alone. The 24- and 32-bit
// sources must give the same results.
TEST(UnifiedDC, BlitModesFollowTheirFormulas) {
    // s = 64, d = 200, p = 100, g = 10, alpha 0.5 (a = 128).
    struct Case {
        int mode, result;
    } cases[] = {
        {CUnifiedDC::kCopy, 64},       {CUnifiedDC::kAnd, 64},           {CUnifiedDC::kOr, 200},
        {CUnifiedDC::kXor, 136},       {CUnifiedDC::kPenOnDest, 124},    {CUnifiedDC::kPenOnGround, 77},
        {CUnifiedDC::kAlpha, 132},     {CUnifiedDC::kPenAlpha, 187},     {99, 200},
    };
    for (int bits : {24, 32}) {
        CGLBitmap source = greyRow({64}, bits);
        for (const Case& k : cases) {
            Canvas c;
            c.dc.setPenColor(100 * 0x010101);
            c.dc.setGroundColor(10 * 0x010101);
            c.set(5, 6, 200, 200, 200);
            c.dc.blit(k.mode, 5, 6, 6, 7, source, 0, 0, 0.5f);
            EXPECT_EQ(c.at(5, 6), rgb(k.result, k.result, k.result)) << "mode " << k.mode << ", " << bits << " bits";
        }
    }
}

TEST(UnifiedDC, PenModesUseEachChannelOfThePen) {
    Canvas c;
    // The low byte is red, as rgb() shows in the checks below.
    c.dc.setPenColor(0x0000FF);  // red
    c.dc.setGroundColor(0xFF0000);  // blue
    CGLBitmap blackThenWhite = greyRow({0, 255});
    // A black source pixel takes the pen and a white one takes the ground.
    c.dc.blit(CUnifiedDC::kPenOnGround, 0, 0, 2, 1, blackThenWhite, 0, 0);
    // 255 x 255 >> 8: the formula never quite reaches full intensity.
    EXPECT_EQ(c.at(0, 0), rgb(254, 0, 0));
    EXPECT_EQ(c.at(1, 0), rgb(0, 0, 254));
    // An 8-bit source tints the pen by its grey value.
    CGLBitmap grey = greyRow({128}, 8);
    c.dc.setPenColor(0x3264C8);  // r 200, g 100, b 50
    // An 8-bit source scales each pen channel by grey/256: 200, 100 and 50 become 100, 50 and 25.
    c.dc.blit(CUnifiedDC::kCopy, 4, 4, 5, 5, grey, 0, 0);
    EXPECT_EQ(c.at(4, 4), rgb(100, 50, 25));
    // ... and has no other mode.
    c.set(6, 4, 9, 9, 9);
    c.dc.blit(CUnifiedDC::kXor, 6, 4, 7, 5, grey, 0, 0);
    EXPECT_EQ(c.at(6, 4), rgb(9, 9, 9));
}

TEST(UnifiedDC, AlphaAndMaskedBlitsWeighTheDestination) {
    struct Alpha {
        int sourceAlpha;
        float minimum;
        int result;  // s = 200 over d = 100
    } alphas[] = {{0, 0, 199}, {255, 0, 100}, {0, 0.5f, 150}, {127, 0.25f, 150}, {200, 0.5f, 121}};
    for (const Alpha& k : alphas) {
        Canvas c;
        CGLBitmap source = greyRow({200}, 32);
        source.pixel(0, 0)[3] = uint8_t(k.sourceAlpha);
        c.set(1, 1, 100, 100, 100);
        c.dc.alphaBlit(1, 1, 2, 2, source, 0, 0, k.minimum);
        EXPECT_EQ(c.at(1, 1)[0], k.result) << k.sourceAlpha << " " << k.minimum;
    }
    struct Masked {
        int grey, pen, mask, dest, result;
    } masks[] = {{255, 255, 0, 0, 254}, {255, 255, 255, 77, 77}, {128, 100, 127, 40, 45}, {0, 255, 0, 200, 0}};
    for (const Masked& k : masks) {
        Canvas c;
        c.dc.setPenColor(uint32_t(k.pen * 0x010101));
        c.set(2, 3, k.dest, k.dest, k.dest);
        c.dc.maskedBlit(2, 3, 3, 4, greyRow({k.grey}, 8), greyRow({k.mask}, 8), 0, 0);
        EXPECT_EQ(c.at(2, 3)[1], k.result) << k.grey << " " << k.pen << " " << k.mask << " " << k.dest;
    }
}

TEST(UnifiedDC, BlitsTakeTheSourceFromItsOffsetAndStayInsideEverything) {
    CGLBitmap source;
    ASSERT_TRUE(source.create(8, 8, 24));
    // Each source pixel's first byte is unique and non-zero, so a 0 in the buffer means nothing
    // was copied there.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) source.pixel(x, y)[0] = uint8_t(1 + x + 8 * y);
    // Destination rectangles and source offsets reaching past the buffer,
    // the clip and the source on every side.
    struct Case {
        int l, t, r, b, sx, sy;
    } cases[] = {{-3, -2, 5, 6, 0, 0}, {28, 20, 40, 30, 0, 0}, {4, 4, 20, 20, -3, -5},
                 {4, 4, 20, 20, 6, 6},  {0, 0, 32, 24, 0, 0},  {10, 10, 10, 20, 0, 0}};
    for (const Case& k : cases) {
        Canvas c;
        c.dc.setClip(2, 3, 12, 14);
        c.dc.blit(CUnifiedDC::kCopy, k.l, k.t, k.r, k.b, source, k.sx, k.sy);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                int sx = k.sx + x - k.l, sy = k.sy + y - k.t;
                // The clip's right and bottom are inclusive, hence <= 12 and <= 14.
                bool inside = x >= k.l && x < k.r && y >= k.t && y < k.b && x >= 2 && x <= 12 && y >= 3 && y <= 14 &&
                              sx >= 0 && sx < 8 && sy >= 0 && sy < 8;
                int expected = inside ? 1 + sx + 8 * sy : 0;
                ASSERT_EQ(c.dc.backBuffer().pixel(x, y)[0], expected) << x << "," << y << " case " << k.l << "," << k.t;
            }
    }
    // Into another bitmap than the back buffer: its own bounds, not the clip.
    Canvas c;
    // A zero clip would stop any blit into the back buffer. The copy into `into` still lands,
    // limited only by its 4 by 4 size.
    c.dc.setClip(0, 0, 0, 0);
    CGLBitmap into;
    ASSERT_TRUE(into.create(4, 4, 24));
    c.dc.blit(CUnifiedDC::kCopy, 2, 2, 9, 9, source, 0, 0, 1, &into);
    // into's (3, 3) takes source pixel (1, 1): 1 + 1 + 8.
    EXPECT_EQ(into.pixel(3, 3)[0], 1 + 1 + 8);
    EXPECT_EQ(into.pixel(1, 1)[0], 0);
}

TEST(UnifiedDC, ColourEffectsConvertOnlyThePresentedRectangle) {
    struct Case {
        int effect;
        std::vector<int> in, out;
    } cases[] = {
        {3, {255, 0, 0}, {0, 255, 0}},       {106, {10, 200, 30}, {55, 55, 55}},  {1, {10, 200, 30}, {200, 10, 30}},
        {2, {10, 200, 30}, {10, 30, 200}},   {3, {10, 200, 30}, {30, 10, 200}},   {4, {10, 200, 30}, {30, 200, 10}},
        {5, {10, 200, 30}, {200, 30, 10}},   {6, {10, 20, 30}, {30, 30, 30}},     {7, {10, 20, 30}, {10, 30, 30}},
        {8, {10, 20, 30}, {30, 20, 30}},     {9, {10, 20, 30}, {30, 30, 30}},     {9, {10, 20, 5}, {20, 20, 5}},
        {100, {10, 200, 30}, {245, 55, 225}}, {103, {10, 200, 30}, {225, 245, 55}}, {105, {10, 200, 30}, {55, 225, 245}},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.set(4, 5, k.in[0], k.in[1], k.in[2]);
        c.set(9, 9, k.in[0], k.in[1], k.in[2]);
        c.dc.setColorEffect(k.effect);
        c.dc.present(3, 4, 6, 7);
        ASSERT_EQ(c.target.presents.size(), 1u);
        // The target receives the display buffer. The back buffer keeps the original colours, as
        // the last check shows.
        EXPECT_EQ(c.target.pixels, c.dc.displayBuffer().pixels());
        EXPECT_EQ(c.target.shown(4, 5), k.out) << "effect " << k.effect;
        // Outside the rectangle the display buffer was not touched.
        EXPECT_EQ(c.target.shown(9, 9), rgb(0, 0, 0));
        EXPECT_EQ(c.at(4, 5), k.in);
    }
    // The effect carries over to the next context, as a later test shows, so it is reset to keep
    // later tests plain.
    CUnifiedDC().setColorEffect(0);
}

TEST(UnifiedDC, PresentHandsOverTheBackBufferOrTheClippedEffectRectangle) {
    Canvas c;
    // The rectangle is cut to the buffer: left -5 becomes 0 and right 100 becomes 32. presentAll
    // covers down to 24.
    c.dc.present(-5, 2, 100, 7);
    c.dc.presentAll();
    ASSERT_EQ(c.target.presents.size(), 2u);
    EXPECT_EQ(c.target.pixels, c.dc.backBuffer().pixels());
    EXPECT_EQ(c.target.presents[0].left, 0);
    EXPECT_EQ(c.target.presents[0].right, 32);
    EXPECT_EQ(c.target.presents[0].top, 2);
    EXPECT_EQ(c.target.presents[0].bottom, 7);
    EXPECT_EQ(c.target.presents[1].bottom, 24);
    // A zero-width rectangle is not handed over.
    c.dc.present(5, 5, 5, 9);  // empty: nothing to show
    EXPECT_EQ(c.target.presents.size(), 2u);

    c.dc.setColorEffect(6);
    c.dc.setClip(4, 4, 9, 9);
    // With an effect set, the presented area is cut to the clip. The clip's inclusive 9 becomes an
    // exclusive 10.
    c.dc.present(0, 0, 32, 24);
    ASSERT_EQ(c.target.presents.size(), 3u);
    EXPECT_EQ(c.target.presents[2].left, 4);
    EXPECT_EQ(c.target.presents[2].top, 4);
    EXPECT_EQ(c.target.presents[2].right, 10);
    EXPECT_EQ(c.target.presents[2].bottom, 10);
    c.dc.setColorEffect(0);
}

TEST(UnifiedDC, EffectAndBackgroundCarryOverToTheNextContext) {
    {
        // first is destroyed before second exists, so the effect and background are kept beyond a
        // single context.
        CUnifiedDC first;
        first.setColorEffect(104);
        first.setBackground(7);
    }
    CUnifiedDC second;
    EXPECT_EQ(second.colorEffect(), 104);
    EXPECT_EQ(second.background(), 7);
    // Codes without an effect and indexes without a background are 0.
    for (int effect : {-1, 10, 99, 107}) {
        second.setColorEffect(effect);
        EXPECT_EQ(second.colorEffect(), 0) << effect;
    }
    second.setBackground(10);
    EXPECT_EQ(CUnifiedDC::lastBackground(), 0);
    EXPECT_EQ(CUnifiedDC::lastColorEffect(), 0);
}

TEST(UnifiedDC, CursorGoesToTheWindowOnlyWhenItChanges) {
    Canvas c;
    for (int code : {3, 3, 2, 2, 2, 3}) c.dc.setCursor(code);
    // Repeated codes are dropped, so six calls reach the window three times.
    EXPECT_EQ(c.target.cursors, (std::vector<int>{3, 2, 3}));
    CUnifiedDC closed;
    // A context never given a target must take the call without failing.
    closed.setCursor(5);  // no window: nothing to tell
}

// Every primitive, drawn big enough to cross the clip rectangle.
const std::vector<std::pair<const char*, std::function<void(CUnifiedDC&)>>>& everyPrimitive() {
    // The images are static, so they are built once and shared by every test that asks for the
    // list.
    static CGLBitmap image24 = [] {
        CGLBitmap b;
        b.create(40, 40, 24);
        // stride * 40 fills every byte of all 40 rows, padding included.
        std::memset(b.pixels(), 0x80, size_t(b.stride()) * 40);
        return b;
    }();
    static CGLBitmap image32 = [] {
        CGLBitmap b;
        b.create(40, 40, 32);
        std::memset(b.pixels(), 0x80, size_t(b.stride()) * 40);
        return b;
    }();
    static CGLBitmap grey = [] {
        CGLBitmap b;
        b.create(40, 40, 8);
        std::memset(b.pixels(), 0xFF, size_t(b.stride()) * 40);
        return b;
    }();
    static CGLBitmap mask = [] {
        CGLBitmap b;
        b.create(40, 40, 8);
        return b;
    }();
    // Every call reaches past the 32 by 24 canvas and the clip on some side. The names label
    // failures.
    static const std::vector<std::pair<const char*, std::function<void(CUnifiedDC&)>>> list = {
        {"blend", [](CUnifiedDC& dc) { for (int y = -1; y < 30; ++y) for (int x = -1; x < 40; ++x) dc.blendPixel(x, y, 1); }},
        {"dots", [](CUnifiedDC& dc) { for (float y = -1; y < 30; y += 0.7f) for (float x = -1; x < 40; x += 0.7f) dc.dot(x, y); }},
        {"lines", [](CUnifiedDC& dc) { dc.moveTo(-5, -5); dc.lineTo(40, 30); dc.lineTo(-3, 28); dc.lightLineTo(33.3f, -2); dc.lineTo(1e9f, 5); }},
        {"frame", [](CUnifiedDC& dc) { dc.frameRect(-1, -1, 40, 40); dc.frameRect(12, 10, 30, 30); }},
        {"fill", [](CUnifiedDC& dc) { dc.fillRect(-10, -10, 50, 50, 0.5f); }},
        {"ramps", [](CUnifiedDC& dc) { for (int x = -1; x < 40; ++x) dc.rampLine(x, 12, x % 2 ? 100 : -100, true, 3); dc.rampLine(15, 12, INT32_MIN, false, 0); }},
        {"arc", [](CUnifiedDC& dc) { dc.dottedArc(15, 12, 3, -10, 10, 0.05f); }},
        {"sector", [](CUnifiedDC& dc) { dc.fillSector(15, 12, 30, 0, 6, 1); }},
        {"blit", [](CUnifiedDC& dc) { for (int m : {0, 1, 2, 3, 10, 11, 20, 21}) dc.blit(m, -7, -7, 50, 50, image24, 0, 0, 0.7f); }},
        {"alpha blit", [](CUnifiedDC& dc) { dc.alphaBlit(-7, -7, 50, 50, image32, 0, 0, 0); }},
        {"masked blit", [](CUnifiedDC& dc) { dc.maskedBlit(-7, -7, 50, 50, grey, mask, 0, 0); }},
        {"highlight", [](CUnifiedDC& dc) { dc.restoreBackground(-4, -4, 40, 40, true); }},
    };
    return list;
}

TEST(UnifiedDC, NothingIsDrawnOutsideTheClipRectangle) {
    for (const auto& [name, draw] : everyPrimitive()) {
        Canvas c;
        // Each pen channel is non-zero, so any pixel drawn differs from the black ground.
        c.dc.setPenColor(0x40C0FF);
        c.dc.setClip(10, 8, 19, 15);
        auto before = c.snapshot();
        draw(c.dc);
        auto changed = c.changed(before);
        EXPECT_FALSE(changed.empty()) << name;
        // The clip is inclusive: 10 to 19 across and 8 to 15 down.
        for (auto [x, y] : changed) EXPECT_TRUE(x >= 10 && x <= 19 && y >= 8 && y <= 15) << name << " at " << x << "," << y;
    }
}

TEST(UnifiedDC, DrawingWithoutBuffersDoesNothing) {
    for (const auto& [name, draw] : everyPrimitive()) {
        // The context is never initialised, so it has no buffers and every call, present included,
        // must do nothing.
        CUnifiedDC dc;
        draw(dc);
        dc.present(0, 0, 10, 10);
        EXPECT_FALSE(dc.ready()) << name;
    }
    // After free() as before init().
    Canvas c;
    c.dc.free();
    for (const auto& [name, draw] : everyPrimitive()) draw(c.dc);
    c.dc.presentAll();
    EXPECT_TRUE(c.target.presents.empty());
    // A new init gives fresh buffers and the whole area as clip.
    ASSERT_TRUE(c.dc.init(&c.target));
    EXPECT_EQ(c.dc.clip().right, 31);
    EXPECT_EQ(c.dc.clip().bottom, 23);
    // A target of zero width cannot be initialised, and the context stays unready.
    RecordingTarget none(0, 10);
    EXPECT_FALSE(c.dc.init(&none));
    EXPECT_FALSE(c.dc.ready());
}

TEST(UnifiedDC, LinesBlendTheirEndsAndFillTheirMiddle) {
    Canvas c;
    c.dc.moveTo(2, 3);
    c.dc.lineTo(8, 3);
    // lineTo leaves the pen at the end point.
    EXPECT_EQ(c.dc.penX(), 8);
    for (int x = 3; x <= 7; ++x) EXPECT_EQ(c.at(x, 3), rgb(255, 255, 255)) << x;
    // Both ends get half cover (255 * 0.5, rounded to 128). The pixels between get full cover, and
    // the rows above and below none.
    EXPECT_EQ(c.at(2, 3), rgb(128, 128, 128));
    EXPECT_EQ(c.at(8, 3), rgb(128, 128, 128));
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(c.at(x, 2), rgb(0, 0, 0));
        EXPECT_EQ(c.at(x, 4), rgb(0, 0, 0));
    }
    // Steep, backwards and light: a vertical line up at 0.666.
    c.dc.moveTo(20, 15);
    c.dc.lightLineTo(20, 5);
    // 255 * 0.666 is 169.8, shown as 170. The column beside it stays black.
    EXPECT_EQ(c.at(20, 10), rgb(170, 170, 170));
    EXPECT_EQ(c.at(21, 10), rgb(0, 0, 0));
    // Half-way between two rows both get half (the flat line's stand-in
    // slope of 0.001 moves it a little).
    c.dc.moveTo(2, 20.5f);
    c.dc.lineTo(10, 20.5f);
    EXPECT_NEAR(c.at(5, 20)[0], 128, 1);
    EXPECT_NEAR(c.at(5, 21)[0], 128, 1);
}

TEST(UnifiedDC, ZeroLengthLineDrawsOnlyItsEndPoint) {
    Canvas c;
    auto before = c.snapshot();
    c.dc.moveTo(5, 5);
    // The dot at the end point is only part covered, so it is neither black nor white.
    c.dc.lineTo(5, 5);
    auto changed = c.changed(before);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (std::pair{5, 5}));
    int v = c.at(5, 5)[0];
    EXPECT_GT(v, 0);
    EXPECT_LT(v, 255);
}

TEST(UnifiedDC, DotCoversFourThirdsSquaredOfAPixel) {
    // The three positions are on the pixel grid, off it, and halfway between pixels.
    for (auto [x, y] : {std::pair{5.0f, 5.0f}, {7.3f, 2.8f}, {10.5f, 10.5f}}) {
        Canvas c;
        c.dc.dot(x, y);
        double total = 0;
        for (int py = 0; py < 24; ++py)
            for (int px = 0; px < 32; ++px) {
                int v = c.at(px, py)[0];
                total += v / 255.0;
                // No lit pixel's centre lies more than 1.2 from the dot's centre.
                if (v) EXPECT_LE(std::fabs(px + 0.5f - (x + 0.5f)), 1.2f) << px;
            }
        // The grey values add up to 16/9 = (4/3)^2 of a pixel.
        EXPECT_NEAR(total, 16.0 / 9.0, 0.03) << x << "," << y;
    }
    Canvas c;
    c.dc.dot(5, 5);
    EXPECT_EQ(c.at(5, 5), rgb(255, 255, 255));  // the centre pixel is covered whole
}

TEST(UnifiedDC, FrameAndFilledRectangles) {
    Canvas c;
    c.dc.setPenColor(0x0000FF);
    // The right and bottom are exclusive: the frame runs over columns 2 to 5 and rows 3 to 7.
    // Column 6, row 8 and the inside stay black.
    c.dc.frameRect(2, 3, 6, 8);
    auto red = rgb(255, 0, 0), black = rgb(0, 0, 0);
    for (auto [x, y] : {std::pair{2, 3}, {5, 3}, {2, 7}, {5, 7}, {3, 3}, {2, 5}}) EXPECT_EQ(c.at(x, y), red) << x << "," << y;
    for (auto [x, y] : {std::pair{3, 4}, {4, 6}, {6, 3}, {2, 8}, {1, 3}}) EXPECT_EQ(c.at(x, y), black) << x << "," << y;
    c.dc.setPenColor(0xFFFFFF);
    c.dc.fillRect(10, 10, 12, 12, 0.25f);
    // A quarter of 255 is 63.75, shown as 64. Column 12 lies outside.
    EXPECT_EQ(c.at(11, 11), rgb(64, 64, 64));
    EXPECT_EQ(c.at(12, 11), black);
    c.dc.restoreBackground(20, 20, 22, 22, true);
    EXPECT_EQ(c.at(21, 21), rgb(0, 0, 108));  // blue 180 at 0.6
}

TEST(UnifiedDC, RampLineRunsAwayFromItsBase) {
    Canvas c;
    c.dc.setPenColor(100 * 0x010101);
    // Each row further from the base adds another 50 (k times the pen's 100): 85, 135, 185, 235.
    c.dc.rampLine(3, 10, 4, true, 1);    // rows 6..9, 0.35 + k per row up, k = 0.5
    c.dc.rampLine(5, 10, -3, true, 1);   // rows 10..12 from 0.5 down
    c.dc.rampLine(7, 10, 2, false, 1);
    c.dc.rampLine(9, 10, 3, true, 0);    // no scale: k = 1/180
    struct Case {
        int x, y, value;
    } cases[] = {{3, 10, 0}, {3, 9, 85}, {3, 8, 135}, {3, 7, 185}, {3, 6, 235}, {3, 5, 0},
                 {5, 9, 0},  {5, 10, 50}, {5, 11, 100}, {5, 12, 150}, {5, 13, 0},
                 {7, 9, 100}, {7, 8, 100}, {7, 7, 0}, {9, 9, 36}, {9, 7, 37}};
    for (const Case& k : cases) EXPECT_EQ(c.at(k.x, k.y)[0], k.value) << k.x << "," << k.y;
}

TEST(UnifiedDC, ArcAngleZeroPointsDownAndGrowsClockwise) {
    Canvas c(48, 48);
    // Angle 0 points down to (20, 30). Quarter turns reach (10, 20) and (20, 10), and (30, 20) on
    // the right is never reached.
    c.dc.dottedArc(20, 20, 10, 0, float(M_PI), float(M_PI / 2));
    for (auto [x, y] : {std::pair{20, 30}, {10, 20}, {20, 10}}) EXPECT_EQ(c.at(x, y)[0], 255) << x << "," << y;
    EXPECT_EQ(c.at(30, 20)[0], 0);
    // The end angle is reached although steps of pi/20 add up to a little less.
    Canvas d(48, 48);
    // Ten steps of float pi/20 add up to a little less than pi/2, yet the end point (10, 20) is
    // still drawn.
    d.dc.dottedArc(20, 20, 10, 0, float(M_PI / 2), float(M_PI / 20));
    EXPECT_EQ(d.at(10, 20)[0], 255);
}

TEST(UnifiedDC, SectorsFillBetweenTheirRays) {
    struct Case {
        float a, b;
        bool downLeft, upLeft, upRight, downRight;
    } cases[] = {
        {0, float(M_PI / 2), true, false, false, false},
        {float(M_PI / 2), float(M_PI), false, true, false, false},
        {0, float(3 * M_PI / 2), true, true, true, false},
        {float(M_PI), float(2 * M_PI), false, false, true, true},
        {0, float(2 * M_PI), true, true, true, true},
    };
    for (const Case& k : cases) {
        Canvas c(48, 48);
        c.dc.setPenColor(0x00FF00);
        // Sweeping from 0 covers the lower left first, then the upper left, upper right and lower
        // right.
        c.dc.fillSector(20, 20, 10, k.a, k.b, 1);
        auto lit = [&](int x, int y) { return c.at(x, y)[1] > 200; };
        EXPECT_EQ(lit(15, 25), k.downLeft) << k.a << ".." << k.b;
        EXPECT_EQ(lit(15, 15), k.upLeft) << k.a << ".." << k.b;
        EXPECT_EQ(lit(25, 15), k.upRight) << k.a << ".." << k.b;
        EXPECT_EQ(lit(25, 25), k.downRight) << k.a << ".." << k.b;
        // (20, 31) is 11 away from the centre, beyond radius 10.
        EXPECT_FALSE(lit(20, 31));  // outside the radius
        EXPECT_EQ(c.at(15, 25)[0], 0);  // only the pen's green
    }
}

TEST(UnifiedDC, ExtremeArgumentsDrawNothingOutsideTheClip) {
    static const std::string longText(100000, 'W');
    CGLBitmap image;
    ASSERT_TRUE(image.create(4, 4, 24));
    // The calls pass extreme ints, infinities, NaN, a 100000-character text, a negative arc step
    // and oversized radii.
    const std::vector<std::function<void(CUnifiedDC&)>> calls = {
        [](CUnifiedDC& dc) { dc.text(INT32_MAX, INT32_MIN, "abc", CUnifiedDC::kRight | CUnifiedDC::kRestoreBackground); },
        [](CUnifiedDC& dc) { dc.text(-100000, 10, longText.c_str(), 0, INT32_MAX); },
        [](CUnifiedDC& dc) { dc.textWithCaret(5, 5, longText.c_str(), CUnifiedDC::kCentre, INT32_MIN, 0, 99999); },
        [](CUnifiedDC& dc) { dc.text(5, 5, longText.c_str(), 0, 0, INT32_MAX); },
        [](CUnifiedDC& dc) { dc.moveTo(NAN, 3); dc.lineTo(10, 10); dc.lineTo(INFINITY, -INFINITY); dc.dot(NAN, 1e30f); },
        [](CUnifiedDC& dc) { dc.moveTo(-999999, -999999); dc.lineTo(999999, 999999); },
        [](CUnifiedDC& dc) { dc.dottedArc(10, 10, 1e30f, 0, 1e30f, 1e-30f); dc.dottedArc(10, 10, 5, 0, 6, -1); },
        [](CUnifiedDC& dc) { dc.fillSector(INT32_MAX, INT32_MIN, 2048, 0, 6, 1); dc.fillSector(10, 10, INT32_MAX, 0, 1, 1); },
        [](CUnifiedDC& dc) { dc.rampLine(INT32_MIN, INT32_MAX, INT32_MAX, true, NAN); dc.rampLine(12, INT32_MIN, INT32_MIN, true, 1e-30f); },
        [](CUnifiedDC& dc) { dc.fillRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INFINITY); dc.frameRect(INT32_MIN, 0, INT32_MAX, 5); },
        [&image](CUnifiedDC& dc) { dc.blit(CUnifiedDC::kAlpha, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, image, INT32_MAX, INT32_MIN, NAN); },
        [&image](CUnifiedDC& dc) { dc.blit(CUnifiedDC::kCopy, INT32_MAX - 1, 0, INT32_MAX, 5, image, INT32_MIN, 0); },
        [](CUnifiedDC& dc) { dc.restoreBackground(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true); dc.present(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        Canvas c;
        c.dc.setClip(10, 8, 19, 15);
        // Effect 106 is set so the present call also runs its conversion.
        c.dc.setColorEffect(106);
        auto before = c.snapshot();
        calls[i](c.dc);
        for (auto [x, y] : c.changed(before)) EXPECT_TRUE(x >= 10 && x <= 19 && y >= 8 && y <= 15) << "call " << i << " at " << x << "," << y;
        // However extreme the text calls, the font's letter spacing stays within kMaxSpacing
        // either way.
        EXPECT_LE(std::abs(c.dc.font().letterSpacing()), CGLFont::kMaxSpacing);
    }
    // The context's effect would carry over to later tests, so it is set back to 0.
    CUnifiedDC().setColorEffect(0);
}
