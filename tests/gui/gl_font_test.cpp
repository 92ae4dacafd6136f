// Bitmap text: widths, alignment, shortening, shadows, quarter-pixel phase
// rows and font 3's German letters, drawn with small fixture fonts whose
// glyphs are patterns that tell one character from another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gl_bitmap.h"
#include "gui/gl_font.h"
#include "gui/unified_dc.h"
#include "tests/gui/canvas.h"

namespace {

constexpr int kGlyphHeight = 6;
constexpr int kRowGlyphWidth = 8;

// Advances in quarter pixels: space 16, 'i' 20, others 24..26 (font 0) or
// 28 (font 3).
int cellAdvance(int c) { return c == ' ' ? 16 : c == 'i' ? 20 : 24 + c % 3; }
int rowAdvance(int c) { return c == ' ' ? 16 : 28; }

// Whether a glyph pixel is dark: space blank, 'i' a bar in column 0, 'j'
// one dot in row 0 at the column of its phase, anything else a pattern of
// the code.
bool dark(int c, int phase, int x, int y) {
    if (c == ' ') return false;
    if (c == 'i') return x == 0;
    if (c == 'j') return y == 0 && x == phase;
    return (c * 7 + x * 3 + y * 5 + phase) % 4 == 0 && x < 6;
}

void paintGlyph(CGLBitmap& image, int left, int top, int c, int phase, int width) {
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < width; ++x)
            if (dark(c, phase, x, y)) {
                uint8_t* p = image.pixel(left + x, top + y);
                p[0] = p[1] = p[2] = 0;
            }
}

// Installs the fixture fonts 0 (cells) and 3 (one row).
void installFixtureFonts() {
    static CGLBitmap cells, row;
    ASSERT_TRUE(cells.create(95 * CGLFont::kCellWidth, 4 * kGlyphHeight, 24));
    std::memset(cells.pixels(), 255, size_t(cells.stride()) * cells.height());
    for (int c = 32; c <= 126; ++c)
        for (int phase = 0; phase < 4; ++phase)
            paintGlyph(cells, (c - 32) * CGLFont::kCellWidth, phase * kGlyphHeight, c, phase, CGLFont::kCellWidth);
    std::vector<int16_t> values(1 + CGLFont::kCodes);
    values[0] = kGlyphHeight;
    for (int c = 0; c < CGLFont::kCodes; ++c) values[1 + c] = int16_t(cellAdvance(c));
    ASSERT_TRUE(CGLFont::install(0, values.data(), values.size(), &cells));

    ASSERT_TRUE(row.create(225 * kRowGlyphWidth, kGlyphHeight, 24));
    std::memset(row.pixels(), 255, size_t(row.stride()) * row.height());
    std::vector<int16_t> rowValues(1 + 2 * CGLFont::kCodes);
    rowValues[0] = kGlyphHeight;
    for (int c = 0; c < CGLFont::kCodes; ++c) {
        rowValues[1 + c] = int16_t(rowAdvance(c));
        int start = c < 32 ? 0 : (c - 32) * kRowGlyphWidth;
        rowValues[1 + CGLFont::kCodes + c] = int16_t(start);
        if (c >= 32 && c <= 255) paintGlyph(row, start, 0, c, 0, kRowGlyphWidth);
    }
    EXPECT_FALSE(CGLFont::install(3, rowValues.data(), 1 + CGLFont::kCodes, &row));  // no start table
    ASSERT_TRUE(CGLFont::install(3, rowValues.data(), rowValues.size(), &row));
}

class Text : public testing::Test {
protected:
    void SetUp() override { installFixtureFonts(); }
    void TearDown() override { CGLFont::restoreBuiltIn(); }
    // The back buffer after drawing one string on a fresh black canvas.
    std::vector<uint8_t> drawn(int font, const std::string& s, int flags = CUnifiedDC::kTransparent) {
        Canvas c(120, 20);
        c.dc.font().select(font);
        c.dc.text(10, 5, s.c_str(), flags);
        return c.snapshot();
    }
};

}  // namespace

TEST_F(Text, WidthIsTheAdvancesWithSpacingPlusAQuarterOfItPerCharacter) {
    struct Case {
        int font;
        const char* s;
        int spacing, width;
    } cases[] = {
        {0, "AB", 0, 50},  {0, "AB", 4, 60},  {0, "AB", -2, 45}, {0, "ii", 0, 40},     {0, "", 3, 0},
        {0, "\x8a", 0, 16}, {3, "\x8a", 0, 28}, {3, "\x1f", 0, 16}, {3, "ab c", 2, 28 * 3 + 16 + 8 + 2},
    };
    for (const Case& k : cases) {
        CGLFont font;
        font.select(k.font);
        font.setLetterSpacing(k.spacing);
        EXPECT_EQ(font.measure(k.s), k.width) << k.font << " '" << k.s << "' " << k.spacing;
    }
}

TEST_F(Text, OtherFontNumbersSelectFontZero) {
    CGLFont font;
    for (auto [asked, got] : {std::pair{7, 0}, {-1, 0}, {4, 0}, {2, 2}, {3, 3}}) {
        font.select(asked);
        EXPECT_EQ(font.selected(), got) << asked;
    }
    font.select(0);
    EXPECT_EQ(font.glyphHeight(), kGlyphHeight);
}

TEST_F(Text, AlignmentMovesTheStartAndTheRectangleCoversTheText) {
    struct Case {
        int flags, left;
    } cases[] = {{0, 100}, {CUnifiedDC::kCentre, 95}, {CUnifiedDC::kRight, 90}, {CUnifiedDC::kCentre | CUnifiedDC::kRight, 95}};
    for (const Case& k : cases) {
        Canvas c(160, 40);
        c.dc.font().select(0);
        DCRect r = c.dc.text(100, 10, "ii", k.flags | CUnifiedDC::kTransparent);  // 40 quarter pixels
        EXPECT_EQ(r.left, k.left) << k.flags;
        EXPECT_EQ(r.top, 10);
        EXPECT_EQ(r.right, k.left + 11);
        EXPECT_EQ(r.bottom, 10 + kGlyphHeight + 1);
        // The bars of both letters, five pixels apart.
        EXPECT_EQ(c.at(k.left, 12)[0], 254) << k.flags;
        EXPECT_EQ(c.at(k.left + 5, 12)[0], 254) << k.flags;
        EXPECT_EQ(c.at(k.left + 1, 12)[0], 0) << k.flags;
    }
}

TEST_F(Text, MaximumWidthDropsCharactersFromTheEnd) {
    struct Case {
        std::string s;
        int maxWidth, right;  // right edge of the rectangle from x = 0
    } cases[] = {
        {"iiii", 20, 21}, {"iiii", 19, 16}, {"iiii", 10, 11}, {"iiii", 5, 6}, {"iiii", 4, 0},
        {"iiii", 0, 21},  {std::string(70, 'i'), 1000, (63 * 20 + 2) / 4 + 1}, {std::string(70, 'i'), 0, (70 * 20 + 2) / 4 + 1},
    };
    for (const Case& k : cases) {
        Canvas c(400, 20);
        c.dc.font().select(0);
        DCRect r = c.dc.text(0, 2, k.s.c_str(), CUnifiedDC::kTransparent, 0, k.maxWidth);
        EXPECT_EQ(r.right, k.right) << k.s.size() << " in " << k.maxWidth;
        // Nothing drawn at the first dropped letter's bar.
        int kept = r.right == 0 ? 0 : (r.right - 1) * 4 / 20;
        if (kept < int(k.s.size())) EXPECT_EQ(c.at(kept * 5, 3)[0], 0) << k.s.size() << " in " << k.maxWidth;
    }
}

TEST_F(Text, NothingIsDrawnOutsideTheReturnedRectangle) {
    using F = CUnifiedDC::TextFlags;
    for (int flags : {0, +F::kTransparent, F::kShadowBelow | F::kTransparent, +F::kShadowBelow, F::kCentre | F::kTransparent,
                      +F::kRight, F::kRestoreBackground | F::kTransparent}) {
        for (int font : {0, 3}) {
            Canvas c(160, 30);
            c.dc.setGroundColor(0x203040);
            c.dc.setShadowColor(0x00FF00);
            c.dc.font().select(font);
            std::vector<uint8_t> before = c.snapshot();
            DCRect r = c.dc.text(70, 10, "Az~ij\xe4", flags, 3);
            auto changed = c.changed(before);
            EXPECT_FALSE(changed.empty());
            for (auto [x, y] : changed)
                EXPECT_TRUE(x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                    << "flags " << flags << " font " << font << " at " << x << "," << y;
        }
    }
}

TEST_F(Text, ShadowsAndGroundFollowTheFlags) {
    using F = CUnifiedDC::TextFlags;
    struct Case {
        int flags;
        int shadowDx;  // 0: no shadow
        bool opaque;
    } cases[] = {{F::kTransparent, 0, false}, {F::kShadowBelow | F::kTransparent, 1, false},
                 {F::kShadowAbove | F::kTransparent, -1, false}, {F::kShadowBelow | F::kShadowAbove | F::kTransparent, 1, false},
                 {0, 0, true}, {+F::kShadowBelow, 1, true}};
    for (const Case& k : cases) {
        Canvas c(100, 30);
        c.dc.setPenColor(0xFFFFFF);
        c.dc.setShadowColor(0x00FF00);
        c.dc.setGroundColor(0xFF0000);
        c.dc.fillRect(0, 0, 100, 30);
        c.dc.setPenColor(0x0000FF);
        c.dc.fillRect(0, 0, 100, 30);  // red everywhere
        c.dc.setPenColor(0xFFFFFF);
        c.dc.font().select(0);
        c.dc.text(50, 10, "i", k.flags);
        EXPECT_EQ(c.at(50, 10), rgb(254, 254, 254)) << k.flags;
        // Inside the glyph box beside the bar: the ground when opaque, else
        // the red below (255 x 255 >> 8 either way). A shadow above runs
        // through this pixel too.
        if (k.shadowDx >= 0) EXPECT_EQ(c.at(52, 10), k.opaque ? rgb(0, 0, 254) : rgb(254, 0, 0)) << k.flags;
        // The shadow's bar where the main glyph box does not cover it.
        if (k.shadowDx > 0) EXPECT_EQ(c.at(51, 16), rgb(0, 254, 0)) << k.flags;
        if (k.shadowDx < 0) EXPECT_EQ(c.at(49, 12), rgb(0, 254, 0)) << k.flags;
        if (k.shadowDx <= 0) EXPECT_EQ(c.at(51, 16), rgb(255, 0, 0)) << k.flags;
        if (k.shadowDx >= 0) EXPECT_EQ(c.at(49, 12), rgb(255, 0, 0)) << k.flags;
    }
}

TEST_F(Text, GlyphsComeFromTheRowOfTheirQuarterPixelPhase) {
    // 'i' then 'j': with spacing s, 'j' starts at 20 + s quarter pixels and
    // its dot sits in the column of its phase.
    struct Case {
        int spacing, column;
    } cases[] = {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 6}, {5, 7}};
    for (const Case& k : cases) {
        Canvas c(60, 20);
        c.dc.font().select(0);
        c.dc.text(10, 4, "ij", CUnifiedDC::kTransparent, k.spacing);
        for (int x = 11; x < 25; ++x) EXPECT_EQ(c.at(x, 4)[0], x == 10 + k.column ? 254 : 0) << k.spacing << " at " << x;
    }
}

TEST_F(Text, LetterSpacingOfTheFontIsKept) {
    Canvas c(60, 20);
    c.dc.font().setLetterSpacing(3);
    c.dc.text(0, 0, "ab", 0, 9);
    c.dc.text(0, 0, "ab", 0, 9, 2);
    c.dc.text(0, 0, "abc", 0, 9, 1);  // shortened to nothing
    EXPECT_EQ(c.dc.font().letterSpacing(), 3);
    DCRect empty = c.dc.text(5, 5, "", 0);
    EXPECT_EQ(empty.right - empty.left, 0);
    EXPECT_EQ(c.dc.text(5, 5, nullptr, 0).right, 0);
}

TEST_F(Text, FontThreeDrawsTheGermanLettersOfMacCodes) {
    struct Pair {
        unsigned char mac, latin;
    } pairs[] = {{128, 196}, {133, 214}, {134, 220}, {138, 228}, {154, 246}, {159, 252}, {167, 223}};
    std::vector<uint8_t> space0 = drawn(0, " "), space3 = drawn(3, " ");
    for (const Pair& p : pairs) {
        std::string mac(1, char(p.mac)), latin(1, char(p.latin));
        EXPECT_EQ(drawn(3, mac), drawn(3, latin)) << int(p.mac);
        EXPECT_NE(drawn(3, mac), space3) << int(p.mac);
        // Fonts 0..2 stop at 126: both draw as a space.
        EXPECT_EQ(drawn(0, mac), space0) << int(p.mac);
        EXPECT_EQ(drawn(0, latin), space0) << int(p.mac);
    }
    // Other codes keep their own glyph in font 3; control codes are spaces.
    EXPECT_NE(drawn(3, "\xc8"), drawn(3, "\x8b"));
    EXPECT_NE(drawn(3, "\xc8"), space3);
    EXPECT_EQ(drawn(3, "\x1f"), space3);
    EXPECT_EQ(drawn(0, "\x7f"), space0);
}

TEST_F(Text, CaretStandsBeforeItsCharacter) {
    for (auto [caret, column] : {std::pair{0, 20}, {1, 24}, {2, 28}}) {
        Canvas c(60, 20);
        c.dc.font().select(0);
        std::vector<uint8_t> before = c.snapshot();
        c.dc.textWithCaret(20, 5, "  ", CUnifiedDC::kTransparent, 0, 0, caret);
        auto changed = c.changed(before);
        EXPECT_FALSE(changed.empty());
        for (auto [x, y] : changed) EXPECT_EQ(x, column) << caret;
        EXPECT_EQ(c.at(column, 7)[0], 255) << caret;
    }
}
