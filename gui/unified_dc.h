// The editor's software drawing context: every control draws into a 24-bit
// back buffer of the window's client size with the blending, anti-aliased
// line and bitmap-text routines below, and presents finished rectangles to
// the window (CDrawTarget), through the chosen colour effect when one is set.
//
// Coordinates are client pixels, y downwards. Rectangles given to the
// routines are [left, right) x [top, bottom); the clip rectangle alone is
// inclusive on all four sides. Every routine clips against the clip rectangle
// and the buffers, so nothing is written outside them, and does nothing
// before init(). Colours are 0x00BBGGRR. User-interface thread only; the
// drawing routines allocate nothing except the filled sector's small
// temporary image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/gl_bitmap.h"
#include "gui/gl_font.h"

class CDrawTarget;

struct DCRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class CUnifiedDC {
public:
    // Blit modes: per channel of a 24-bit source s, destination d, pen p,
    // ground g, a = alpha x 256.
    enum BlitMode {
        kCopy = 0,         // s
        kAnd = 1,          // d AND s
        kOr = 2,           // d OR s
        kXor = 3,          // d XOR s
        kPenOnDest = 10,   // (p(255 - s) + d s) >> 8: dark source paints the pen
        kPenOnGround = 11, // (p(255 - s) + g s) >> 8
        kAlpha = 20,       // (a s + (256 - a) d) >> 8
        kPenAlpha = 21,    // (d(256 - (a s >> 8)) + (a s p >> 8)) >> 8: white source paints the pen
    };
    // Text flags.
    enum TextFlags {
        kCentre = 0x1,
        kRight = 0x2,
        kTransparent = 0x4,
        kShadowBelow = 0x8,   // shadow at (+1, +1)
        kShadowAbove = 0x10,  // shadow at (-1, -1), unless kShadowBelow
        kRestoreBackground = 0x20,
    };
    // Colour effects: 0..5 channel orders RGB GRB RBG GBR BGR BRG, 6 grey,
    // 7..9 one channel kept and the others grey, 100..106 the same inverted.
    static constexpr int kEffectNone = 0;
    static constexpr int kInvertedEffects = 100;
    static constexpr int kBackgroundHalfWidth = 450;
    // Longest text a maximum width shortens.
    static constexpr int kMaxFittedText = 63;

    CUnifiedDC();
    CUnifiedDC(const CUnifiedDC&) = delete;
    CUnifiedDC& operator=(const CUnifiedDC&) = delete;

    // Buffers of the target's client size (always 24 bits: other values are
    // taken as 24); false, and no buffers, when the size is empty or beyond
    // CGLBitmap::kMaxSide. The target must outlive the buffers (free()).
    bool init(CDrawTarget* target, int bits = 24);
    void free();
    bool ready() const { return !back.empty(); }
    int width() const { return w; }
    int height() const { return h; }
    int bitsPerPixel() const { return 24; }
    int stride() const { return rowBytes; }
    CGLBitmap& backBuffer() { return back; }
    const CGLBitmap& displayBuffer() const { return display; }

    // Each returns the previous colour.
    uint32_t setGroundColor(uint32_t color);
    uint32_t setPenColor(uint32_t color);
    uint32_t setShadowColor(uint32_t color);
    uint32_t groundColor() const { return ground; }
    uint32_t penColor() const { return pen; }
    uint32_t shadowColor() const { return shadow; }

    // Unknown effect codes and background indexes outside 0..9 are taken as
    // 0. Both are also kept process-wide: a new context starts with the
    // values last set in any context.
    void setColorEffect(int code);
    int colorEffect() const { return effect; }
    void setBackground(int index);
    int background() const { return backgroundIndex; }
    static int lastColorEffect();
    static int lastBackground();
    // One pixel through a colour effect: rgb in, rgb out.
    static void applyEffect(int code, const uint8_t in[3], uint8_t out[3]);

    // Inclusive bounds.
    void setClip(int left, int top, int right, int bottom);
    void resetClip();
    DCRect clip() const { return {clipLeft, clipTop, clipRight, clipBottom}; }
    void moveTo(float x, float y);
    float penX() const { return posX; }
    float penY() const { return posY; }

    void present(int left, int top, int right, int bottom);
    void presentAll();
    // Forwarded to the target only when it differs from the last code sent.
    void setCursor(int code);

    // The pixel blended with the pen at coverage 0..1 (clamped), rounded.
    void blendPixel(int x, int y, float coverage);
    // A 4/3-pixel square centred on (x + 0.5, y + 0.5), each pixel blended by
    // the area it covers.
    void dot(float x, float y);
    // Anti-aliased lines from the pen position, which moves to (x, y); the
    // light form draws at 0.666 of the coverage.
    void lineTo(float x, float y);
    void lightLineTo(float x, float y);
    void frameRect(int left, int top, int right, int bottom);
    void fillRect(int left, int top, int right, int bottom, float alpha = 1);
    // |height| pixels at column x: y - height .. y - 1 for a positive height,
    // y .. y + |height| - 1 for a negative one; with ramp the pen is scaled
    // by a brightness that changes by 0.5 / scale per pixel (scale >= 1).
    void rampLine(int x, int y, int height, bool ramp, float scale);
    // Dots on the circle of radius r around (cx, cy) at angles a, a + step,
    // ... while t <= b + step / 2; angle 0 points down, angles grow
    // clockwise on the screen.
    void dottedArc(float cx, float cy, float r, float a, float b, float step);
    // The sector of angles a..b (as for the arc) of the disc of radius r
    // around (cx, cy), in the pen colour at alpha.
    void fillSector(int cx, int cy, int r, float a, float b, float alpha);

    // The source from (sx, sy) into [left, right) x [top, bottom) of dst
    // (the back buffer when null). 24- and 32-bit sources take every mode;
    // an 8-bit source only kCopy, tinting the pen by its grey value.
    void blit(int mode, int left, int top, int right, int bottom, const CGLBitmap& source, int sx, int sy,
              float alpha = 1, CGLBitmap* dst = nullptr);
    // A 32-bit source whose alpha byte a weighs the destination by
    // max(a + 1, minAlpha x 256) / 256.
    void alphaBlit(int left, int top, int right, int bottom, const CGLBitmap& source, int sx, int sy,
                   float minAlpha);
    // An 8-bit grey image tinted with the pen, through an 8-bit mask at the
    // same source position (mask 255 keeps the destination).
    void maskedBlit(int left, int top, int right, int bottom, const CGLBitmap& grey, const CGLBitmap& mask, int sx,
                    int sy);
    // The window background (both halves of the current index) into the
    // rectangle; highlight fills it with blue at alpha 0.6 instead.
    void restoreBackground(int left, int top, int right, int bottom, bool highlight = false);

    // Draws text (TextFlags) with the given letter spacing (quarter pixels)
    // and, for maxWidth > 0, shortened from its end until it fits that many
    // pixels. Returns the rectangle covered (empty for empty text); the
    // font's spacing is as before afterwards.
    DCRect text(int x, int y, const char* string, int flags, int letterSpacing = 0, int maxWidth = 0);
    // The same with a caret line before character `caret` (after the last
    // when caret equals the length).
    DCRect textWithCaret(int x, int y, const char* string, int flags, int letterSpacing, int maxWidth, int caret);
    // Width in quarter pixels with the font's current spacing.
    int measure(const char* string) const { return typeface.measure(string); }
    CGLFont& font() { return typeface; }
    const CGLFont& font() const { return typeface; }

private:
    struct Span {
        int x0, y0, x1, y1;  // inclusive, inside clip and buffer
    };
    bool clipped(int left, int top, int right, int bottom, Span& span) const;
    bool inClip(int x, int y) const;
    void blendColor(int x, int y, float coverage, const uint8_t color[3]);
    void fillColor(int left, int top, int right, int bottom, const uint8_t color[3], float alpha);
    void wuLine(float x, float y, float scale);
    DCRect drawText(int x, int y, const char* string, int flags, int letterSpacing, int maxWidth, int caret);
    void drawGlyphs(int x, int y, const char* string, size_t count, int mode, int caret);

    CDrawTarget* target = nullptr;
    CGLBitmap back, display;
    int w = 0, h = 0, rowBytes = 0;
    uint32_t ground = 0, pen = 0xFFFFFF, shadow = 0;
    // Blue, green, red: the byte order of a pixel.
    uint8_t groundBGR[3] = {0, 0, 0}, penBGR[3] = {255, 255, 255}, shadowBGR[3] = {0, 0, 0};
    int clipLeft = 0, clipTop = 0, clipRight = -1, clipBottom = -1;
    int effect = 0;
    int backgroundIndex = 0;
    float posX = 0, posY = 0;
    int lastCursor = -1;
    CGLFont typeface;
};
