// The four bitmap fonts of the editor and the selection a drawing context
// holds: font number and letter spacing.
//
// Fonts 0..2 draw codes 32..126 from fixed 10-pixel cells, code c at
// x = (c - 32) x 10; their image holds four rows of every glyph, one per
// quarter-pixel phase (row p, from the top, for a glyph starting p quarter
// pixels past a whole pixel), so a glyph is a quarter of the image high.
// Font 3 draws codes 32..255 from one row, each glyph at its own start, and
// reads the Mac OS Roman codes of the German letters as their Latin-1 ones.
// Any other code draws as a space.
//
// Metrics (glyph height, 257 advances in quarter pixels, font 3's starts)
// come from the built-in font metric resources and are read once per process
// the first time any font measures or draws (making a font object reads
// nothing). User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class CGLBitmap;

class CGLFont {
public:
    static constexpr int kFonts = 4;
    static constexpr int kCodes = 257;
    static constexpr int kCellWidth = 10;
    static constexpr int kPhases = 4;
    // The one-row font with its own glyph starts and the German letters.
    static constexpr int kRowFont = 3;

    CGLFont();

    // Font n; any other number selects font 0.
    void select(int n);
    int selected() const { return number; }
    // Quarter pixels added to every advance, within +-kMaxSpacing (a
    // thousand pixels between letters is already off any window).
    static constexpr int kMaxSpacing = 4096;
    int letterSpacing() const { return spacing; }
    void setLetterSpacing(int quarterPixels) {
        spacing = quarterPixels < -kMaxSpacing ? -kMaxSpacing : quarterPixels > kMaxSpacing ? kMaxSpacing : quarterPixels;
    }

    int glyphHeight() const;
    // The code character c draws as in the selected font (font 3's German
    // letters mapped, anything outside the font's range 32).
    int glyphCode(unsigned char c) const;
    // Advance of a glyph code in quarter pixels, without the spacing.
    int advance(int code) const;
    // Top-left of the glyph of `code` (a glyphCode) in the font image for a
    // start at quarter phase 0..3 (font 3 has one row for all phases).
    void glyphOrigin(int code, int phase, int& x, int& y) const;
    const CGLBitmap& image() const;

    // Width in quarter pixels of the first `count` characters of text with
    // the current spacing: the sum of (advance + spacing) plus
    // count x spacing / 4 (held to the int range for absurd lengths).
    int measure(const char* text, size_t count) const;
    int measure(const char* text) const;

    // Replaces font n's metrics (values laid out as the resource holds them:
    // [0] glyph height, [1..257] advances, font 3 [258..514] starts) and,
    // when image is given, its image (kept by pointer), for tools and tests
    // that draw without the built-in skin. False for a bad n or too few
    // values.
    static bool install(int n, const int16_t* values, size_t count, const CGLBitmap* image);
    // Every font back to its built-in metrics and image.
    static void restoreBuiltIn();

private:
    int number = 0;
    int spacing = 0;
};
