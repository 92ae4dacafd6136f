// The drawing layer over the built-in skin: every bitmap resource reads in
// place, the background comes back from its two halves, and the real fonts
// draw within the rectangles they report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/gl_font.h"
#include "gui/skin_ids.h"
#include "gui/unified_dc.h"
#include "tests/gui/canvas.h"

// Each valid id must give a non-empty bitmap that does not own its pixels. Its pixel(0, 0) must
// sit on the last stored row, so the rows run bottom-up in place.
TEST(SkinDrawing, EveryBitmapResourceIsReadInPlace) {
    CGLBitmapCache cache;
    for (int id = 1; id <= skin::kBitmapCount; ++id) {
        const CGLBitmap& b = cache.bitmap(id);
        ASSERT_FALSE(b.empty()) << id;
        EXPECT_FALSE(b.ownsPixels()) << id;
        EXPECT_EQ(b.pixel(0, 0), b.pixels() + size_t(b.height() - 1) * b.stride()) << id;
    }
    for (int n = 0; n < skin::kBackgrounds; ++n)
        for (bool right : {false, true}) {
            const CGLBitmap& half = cache.background(n, right);
            EXPECT_EQ(half.width(), CUnifiedDC::kBackgroundHalfWidth);
            EXPECT_EQ(half.height(), 600);
            EXPECT_EQ(half.bits(), 24);
        }
    // An out-of-range background number or font number returns the same object as number 0.
    EXPECT_EQ(&cache.background(10, true), &cache.background(0, true));
    EXPECT_EQ(&cache.font(9), &cache.font(0));
    // The ids just past each end of the range give empty bitmaps rather than failing.
    EXPECT_TRUE(cache.bitmap(skin::kBitmapCount + 1).empty());
    EXPECT_TRUE(cache.bitmap(0).empty());
}

TEST(SkinDrawing, RestoringTheBackgroundJoinsItsHalves) {
    CGLBitmapCache cache;
    for (int index : {0, 6}) {
        Canvas c(900, 600);
        c.dc.setBackground(index);
        // The clip lies wide of the restored area, so the area is restored in full.
        c.dc.setClip(300, 0, 700, 599);
        c.dc.restoreBackground(440, 100, 460, 110);
        const CGLBitmap &left = cache.background(index, false), &right = cache.background(index, true);
        for (int x = 440; x < 460; ++x) {
            // Columns below 450 come from the left half. The rest come from the right half,
            // shifted by 450: x = 455 reads column 5 of the right half.
            const uint8_t* want = x < 450 ? left.pixel(x, 105) : right.pixel(x - 450, 105);
            EXPECT_EQ(std::memcmp(c.dc.backBuffer().pixel(x, 105), want, 3), 0) << index << " at " << x;
        }
        // Row 99 and column 460 stay black, so nothing is restored outside the area asked for.
        EXPECT_EQ(c.at(440, 99), rgb(0, 0, 0));
        EXPECT_EQ(c.at(460, 105), rgb(0, 0, 0));
    }
    CUnifiedDC().setBackground(0);
}

TEST(SkinDrawing, RealFontsDrawInsideTheirRectangle) {
    for (int font = 0; font < CGLFont::kFonts; ++font)
        for (int flags : {0, CUnifiedDC::kTransparent | CUnifiedDC::kShadowBelow, +CUnifiedDC::kCentre, +CUnifiedDC::kRight}) {
            Canvas c(300, 60);
            c.dc.setGroundColor(0x102030);
            c.dc.setShadowColor(0x0000FF);
            c.dc.font().select(font);
            ASSERT_GT(c.dc.font().glyphHeight(), 0);
            auto before = c.snapshot();
            const char* s = "Lyrena sings 0123 \x8a\xe4";
            DCRect r = c.dc.text(150, 20, s, flags);
            // The width is the measured quarter pixels, rounded to whole pixels, plus one. For
            // example, 402 gives (404 >> 2) + 1 = 102.
            EXPECT_EQ(r.right - r.left, ((c.dc.measure(s) + 2) >> 2) + 1);
            auto changed = c.changed(before);
            // More than 50 changed pixels shows that the real glyphs drew ink, not only blanks.
            EXPECT_GT(changed.size(), 50u) << font;
            for (auto [x, y] : changed)
                ASSERT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom) << font << " " << flags << " at " << x << "," << y;
        }
}

TEST(SkinDrawing, FontThreeSpellsUmlautsFromMacCodes) {
    // Each call draws on its own canvas, filled black and then drawn in white, so two snapshots
    // are equal only when the glyphs are equal.
    auto draw = [](int font, const char* s) {
        Canvas c(60, 40);
        c.dc.setPenColor(0);
        c.dc.fillRect(0, 0, 60, 40);
        c.dc.setPenColor(0xFFFFFF);
        c.dc.font().select(font);
        c.dc.text(10, 10, s, CUnifiedDC::kTransparent);
        return c.snapshot();
    };
    std::vector<uint8_t> nothing = draw(0, " ");
    // In font 3, Mac code 0x8a draws the same as Latin-1 0xe4. The result differs from a plain 'a'
    // and from a blank.
    EXPECT_EQ(draw(3, "\x8a"), draw(3, "\xe4"));
    EXPECT_NE(draw(3, "\x8a"), draw(3, "a"));
    EXPECT_NE(draw(3, "\x8a"), draw(3, " "));
    // Font 0 draws 0x8a as nothing, and font 1 draws 0xe4 the same as a space.
    EXPECT_EQ(draw(0, "\x8a"), nothing);
    EXPECT_EQ(draw(1, "\xe4"), draw(1, " "));
}
