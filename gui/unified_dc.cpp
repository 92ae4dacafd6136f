/*
 * Implements a software drawing context over two 24-bit buffers sized to the target's client area.
 * All drawing goes into the back buffer. present copies it to the draw target, and when a colour
 * effect is set it first remaps the channels into the display buffer. Pixel writes are bounded by
 * the inclusive clip rectangle and the buffer, which clipped, inClip and blitArea work out, and
 * far-out positions are dropped before any integer arithmetic. Pen, ground and shadow colours are
 * kept both packed and split into blue, green and red bytes, the buffers' order. The colour effect
 * and background choice are shared by all instances through file-level statics.
 */
#include "gui/unified_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "gui/draw_target.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/skin_ids.h"

namespace {

// The colour effect and background last chosen in any editor.
int sharedEffect = 0;
int sharedBackground = 0;

// Float positions further out than this draw nothing: they cannot reach a
// buffer, and the integer steps below stay far from overflow.
constexpr float kFar = 1e6f;
// Text and sector positions further out than this draw nothing.
constexpr int kFarText = 1 << 24;
// The filled sector's largest radius (its image is 2r + 3 pixels square).
constexpr int kMaxSectorRadius = 2048;
constexpr float kPi = 3.14159265358979f;
constexpr float kDotHalfSide = 2.0f / 3.0f;
constexpr float kLightLine = 0.666f;
// Ramp line: brightness at its dark end, and its step without a scale.
constexpr float kRampBaseUp = 0.35f;
constexpr float kRampBaseDown = 0.5f;
constexpr float kRampDefaultStep = 0.0055555557f;
// Restore-background highlight: blue (0x00B40000) at 0.6.
constexpr uint8_t kHighlightBGR[3] = {0xB4, 0, 0};
constexpr float kHighlightAlpha = 0.6f;

// Colour effects 0..9 as the source of R', G', B': 0 R, 1 G, 2 B, 3 the
// brightest channel M. 100..106 invert the results of 0..6.
constexpr uint8_t kEffectSources[10][3] = {
    {0, 1, 2}, {1, 0, 2}, {0, 2, 1}, {2, 0, 1}, {2, 1, 0},
    {1, 2, 0}, {3, 3, 3}, {0, 3, 3}, {3, 1, 3}, {3, 3, 2},
};

bool knownEffect(int code) {
    return (code >= 0 && code <= 9) || (code >= CUnifiedDC::kInvertedEffects && code <= CUnifiedDC::kInvertedEffects + 6);
}

void split(uint32_t color, uint8_t bgr[3]) {
    bgr[0] = uint8_t(color >> 16);
    bgr[1] = uint8_t(color >> 8);
    bgr[2] = uint8_t(color);
}

float fraction(float v) { return v - std::floor(v); }

bool near(float v) { return std::fabs(v) < kFar; }

}  // namespace

// A new context starts with the effect and background last chosen by any instance.
CUnifiedDC::CUnifiedDC() : effect(sharedEffect), backgroundIndex(sharedBackground) {}

bool CUnifiedDC::init(CDrawTarget* drawTarget, int) {
    free();
    if (drawTarget == nullptr) return false;
    int width = 0, height = 0;
    drawTarget->clientSize(width, height);
    // Both buffers are made together; if either fails, free releases the other as well, so the
    // context is left without buffers.
    if (!back.create(width, height, 24) || !display.create(width, height, 24)) {
        free();
        return false;
    }
    target = drawTarget;
    w = width;
    h = height;
    // The back buffer's stride is also handed over with the display buffer; both are created with
    // the same size and depth.
    rowBytes = back.stride();
    resetClip();
    return true;
}

void CUnifiedDC::free() {
    back.free();
    display.free();
    target = nullptr;
    w = h = rowBytes = 0;
    // -1 makes the next setCursor call reach the target whatever its code.
    lastCursor = -1;
    resetClip();
}

uint32_t CUnifiedDC::setGroundColor(uint32_t color) {
    // Returns the previous colour for the caller to restore; blending reads the split copy.
    std::swap(ground, color);
    split(ground, groundBGR);
    return color;
}

uint32_t CUnifiedDC::setPenColor(uint32_t color) {
    std::swap(pen, color);
    split(pen, penBGR);
    return color;
}

uint32_t CUnifiedDC::setShadowColor(uint32_t color) {
    std::swap(shadow, color);
    split(shadow, shadowBGR);
    return color;
}

// Unknown codes fall back to kEffectNone, and the choice is also kept for contexts made later.
void CUnifiedDC::setColorEffect(int code) { effect = sharedEffect = knownEffect(code) ? code : kEffectNone; }

void CUnifiedDC::setBackground(int index) {
    // An index outside the skin's backgrounds becomes 0.
    backgroundIndex = sharedBackground = index >= 0 && index < skin::kBackgrounds ? index : 0;
}

int CUnifiedDC::lastColorEffect() { return sharedEffect; }
int CUnifiedDC::lastBackground() { return sharedBackground; }

void CUnifiedDC::applyEffect(int code, const uint8_t in[3], uint8_t out[3]) {
    if (!knownEffect(code)) code = kEffectNone;
    bool inverted = code >= kInvertedEffects;
    const uint8_t* from = kEffectSources[inverted ? code - kInvertedEffects : code];
    uint8_t v[4] = {in[0], in[1], in[2], std::max({in[0], in[1], in[2]})};
    uint8_t flip = inverted ? 0xFF : 0;
    // Example: effect 4 takes sources {2, 1, 0} and swaps red and blue. 104 does the same and then
    // inverts, so a red of 255 becomes a blue of 0. Effect 6 sets all three channels to the
    // brightest one.
    for (int c = 0; c < 3; ++c) out[c] = v[from[c]] ^ flip;
}

void CUnifiedDC::setClip(int left, int top, int right, int bottom) {
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
}

// The clip is inclusive on all four sides, so the full clip ends at w - 1, h - 1.
void CUnifiedDC::resetClip() { setClip(0, 0, w - 1, h - 1); }

void CUnifiedDC::moveTo(float x, float y) {
    posX = x;
    posY = y;
}

void CUnifiedDC::setCursor(int code) {
    if (target == nullptr || code == lastCursor) return;
    lastCursor = code;
    target->setCursor(code);
}

bool CUnifiedDC::inClip(int x, int y) const {
    // Tests both the clip and the buffer, so a clip wider than the buffer cannot reach outside it.
    return x >= clipLeft && x <= clipRight && y >= clipTop && y <= clipBottom && x >= 0 && y >= 0 && x < w && y < h;
}

bool CUnifiedDC::clipped(int left, int top, int right, int bottom, Span& span) const {
    span.x0 = std::max({left, clipLeft, 0});
    span.y0 = std::max({top, clipTop, 0});
    // right and bottom are exclusive; compare as inclusive without overflow.
    span.x1 = std::min({right > INT32_MIN ? right - 1 : right, clipRight, w - 1});
    span.y1 = std::min({bottom > INT32_MIN ? bottom - 1 : bottom, clipBottom, h - 1});
    // Without buffers this reports no span, whatever the bounds.
    return ready() && span.x0 <= span.x1 && span.y0 <= span.y1;
}

// ---- Present --------------------------------------------------------------

void CUnifiedDC::present(int left, int top, int right, int bottom) {
    if (!ready() || target == nullptr) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    // Without an effect the back buffer goes to the target as it is, and the clip plays no part.
    // With an effect, only the part inside the clip is converted and presented.
    if (effect == kEffectNone) {
        if (left < right && top < bottom) target->present(back.pixels(), w, h, rowBytes, left, top, right, bottom);
        return;
    }
    Span s;
    if (!clipped(left, top, right, bottom, s)) return;
    bool inverted = effect >= kInvertedEffects;
    const uint8_t* from = kEffectSources[inverted ? effect - kInvertedEffects : effect];
    uint8_t flip = inverted ? 0xFF : 0;
    for (int y = s.y0; y <= s.y1; ++y) {
        const uint8_t* in = back.pixel(s.x0, y);
        uint8_t* out = display.pixel(s.x0, y);
        for (int x = s.x0; x <= s.x1; ++x, in += 3, out += 3) {
            // Pixels are blue, green, red; the table speaks of R, G, B.
            uint8_t v[4] = {in[2], in[1], in[0], std::max({in[0], in[1], in[2]})};
            // out[2] is red in the buffer's blue, green, red order, so it takes the table's first
            // source.
            out[2] = v[from[0]] ^ flip;
            out[1] = v[from[1]] ^ flip;
            out[0] = v[from[2]] ^ flip;
        }
    }
    // The span is inclusive, so one is added to give the target an exclusive right and bottom.
    target->present(display.pixels(), w, h, rowBytes, s.x0, s.y0, s.x1 + 1, s.y1 + 1);
}

void CUnifiedDC::presentAll() { present(0, 0, w, h); }

// ---- Pixels, dots and lines ----------------------------------------------

void CUnifiedDC::blendColor(int x, int y, float coverage, const uint8_t color[3]) {
    // The negated test also drops NaN coverage; coverage above 1 counts as full.
    if (!(coverage > 0) || !inClip(x, y)) return;
    if (coverage > 1) coverage = 1;
    uint8_t* d = back.pixel(x, y);
    // Rounds to nearest: a colour of 201 at coverage 0.5 over 0 gives 100.5 + 0.5, which is stored
    // as 101.
    for (int c = 0; c < 3; ++c) d[c] = uint8_t(color[c] * coverage + d[c] * (1 - coverage) + 0.5f);
}

void CUnifiedDC::blendPixel(int x, int y, float coverage) { blendColor(x, y, coverage, penBGR); }

void CUnifiedDC::dot(float x, float y) {
    if (!ready() || !near(x) || !near(y)) return;
    // A dot is a square of side 4/3 centred on (x + 0.5, y + 0.5), and each pixel gets the area it
    // shares with it. For x = 10 the square spans 9.833..11.167, so column 10 is fully covered and
    // columns 9 and 11 about one sixth each.
    float left = x + 0.5f - kDotHalfSide, right = x + 0.5f + kDotHalfSide;
    float top = y + 0.5f - kDotHalfSide, bottom = y + 0.5f + kDotHalfSide;
    int px0 = int(std::floor(left)), px1 = int(std::ceil(right)) - 1;
    int py0 = int(std::floor(top)), py1 = int(std::ceil(bottom)) - 1;
    for (int py = py0; py <= py1; ++py) {
        float cy = std::min(bottom, float(py + 1)) - std::max(top, float(py));
        for (int px = px0; px <= px1; ++px) {
            float cx = std::min(right, float(px + 1)) - std::max(left, float(px));
            blendPixel(px, py, cx * cy);
        }
    }
}

void CUnifiedDC::wuLine(float x1, float y1, float scale) {
    float x0 = posX, y0 = posY;
    // The end point becomes the current position even when nothing is drawn, so a polyline keeps
    // joining.
    moveTo(x1, y1);
    if (!ready() || !near(x0) || !near(y0) || !near(x1) || !near(y1)) return;
    // Steep lines swap axes, so the loop steps along the longer axis, one pixel per step.
    bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    float dx = x1 - x0, dy = y1 - y0;
    // Zero deltas become 0.001 so the gradient never divides by zero.
    if (dx == 0) dx = 0.001f;
    if (dy == 0) dy = 0.001f;
    float gradient = dy / dx;
    auto plot = [&](int major, int minor, float coverage) {
        if (steep)
            blendPixel(minor, major, coverage * scale);
        else
            blendPixel(major, minor, coverage * scale);
    };
    // The end points, weighted by how far they reach into their pixels.
    float xEnd = std::floor(x0 + 0.5f);
    float yEnd = y0 + gradient * (xEnd - x0);
    // gap weights the first end by how much of its pixel the line covers: x0 = 3.2 gives 1 -
    // fraction(3.7) = 0.3 on pixel 3.
    float gap = 1 - fraction(x0 + 0.5f);
    int first = int(xEnd);
    int yPixel = int(std::floor(yEnd));
    plot(first, yPixel, (1 - fraction(yEnd)) * gap);
    plot(first, yPixel + 1, fraction(yEnd) * gap);
    float minor = yEnd + gradient;

    xEnd = std::floor(x1 + 0.5f);
    yEnd = y1 + gradient * (xEnd - x1);
    gap = fraction(x1 + 0.5f);
    int last = int(xEnd);
    yPixel = int(std::floor(yEnd));
    plot(last, yPixel, (1 - fraction(yEnd)) * gap);
    plot(last, yPixel + 1, fraction(yEnd) * gap);

    // Between them only the steps that can meet the buffer.
    int from = first + 1, to = std::min(last - 1, (steep ? h : w) - 1);
    // A start before the buffer jumps to 0 and advances minor by the skipped steps, so the line
    // keeps its place.
    if (from < 0) {
        minor += gradient * float(-from);
        from = 0;
    }
    for (int x = from; x <= to; ++x, minor += gradient) {
        int y = int(std::floor(minor));
        plot(x, y, 1 - fraction(minor));
        plot(x, y + 1, fraction(minor));
    }
}

void CUnifiedDC::lineTo(float x, float y) { wuLine(x, y, 1); }
// A light line is the same line drawn at 0.666 of its coverage.
void CUnifiedDC::lightLineTo(float x, float y) { wuLine(x, y, kLightLine); }

// ---- Rectangles and shapes ------------------------------------------------

void CUnifiedDC::fillColor(int left, int top, int right, int bottom, const uint8_t color[3], float alpha) {
    Span s;
    // Coverage and NaN are handled as in blendColor; right and bottom are exclusive.
    if (!(alpha > 0) || !clipped(left, top, right, bottom, s)) return;
    if (alpha > 1) alpha = 1;
    for (int y = s.y0; y <= s.y1; ++y) {
        uint8_t* d = back.pixel(s.x0, y);
        for (int x = s.x0; x <= s.x1; ++x, d += 3)
            for (int c = 0; c < 3; ++c) d[c] = uint8_t(color[c] * alpha + d[c] * (1 - alpha) + 0.5f);
    }
}

void CUnifiedDC::fillRect(int left, int top, int right, int bottom, float alpha) {
    fillColor(left, top, right, bottom, penBGR, alpha);
}

void CUnifiedDC::frameRect(int left, int top, int right, int bottom) {
    // Each side is a one-pixel strip inside the rectangle at full opacity; corners are written
    // twice, which at alpha 1 changes nothing.
    if (right <= left || bottom <= top) return;
    fillColor(left, top, right, top + 1, penBGR, 1);
    fillColor(left, bottom - 1, right, bottom, penBGR, 1);
    fillColor(left, top, left + 1, bottom, penBGR, 1);
    fillColor(right - 1, top, right, bottom, penBGR, 1);
}

void CUnifiedDC::rampLine(int x, int y, int height, bool ramp, float scale) {
    if (!ready() || height == 0) return;
    // With a scale the brightness rises by 0.5 / scale per pixel, so scale 128 over 128 pixels
    // adds 0.5. Smaller scales use a fixed step.
    float step = scale >= 1 ? 0.5f / scale : kRampDefaultStep;
    // Pixel i counts from the base away: row y - 1 - i going up, y + i
    // going down; only the rows inside the clip and the buffer are visited.
    long long count = height > 0 ? height : -(long long)height;
    long long rowMin = std::max(clipTop, 0), rowMax = std::min(clipBottom, h - 1);
    // Example: height 10 upwards from y 50 with the whole buffer visible covers rows 49 down to
    // 40, i running 0 to 9.
    long long first = height > 0 ? (long long)y - 1 - rowMax : rowMin - y;
    long long last = height > 0 ? (long long)y - 1 - rowMin : rowMax - y;
    first = std::max(first, 0LL);
    last = std::min(last, count - 1);
    for (long long i = first; i <= last; ++i) {
        int py = int(height > 0 ? (long long)y - 1 - i : (long long)y + i);
        // Going up, pixel i has brightness 0.35 + (i + 1) step, going down 0.5 + i step; with ramp
        // set the result is held at 255.
        float factor = height > 0 ? kRampBaseUp + float(i + 1) * step : kRampBaseDown + float(i) * step;
        uint8_t color[3];
        for (int c = 0; c < 3; ++c) color[c] = ramp ? uint8_t(std::min(255.0f, penBGR[c] * factor + 0.5f)) : penBGR[c];
        blendColor(x, py, 1, color);
    }
}

void CUnifiedDC::dottedArc(float cx, float cy, float r, float a, float b, float step) {
    if (!ready() || !std::isfinite(a) || !std::isfinite(b)) return;
    if (!(step > 0)) {
        // Angle t points to (-sin t, cos t), so angle 0 is straight down on screen.
        dot(cx - r * std::sin(a), cy + r * std::cos(a));
        return;
    }
    // A few thousand dots close any circle; more would only repeat them.
    constexpr int kMaxDots = 4096;
    for (int i = 0; i < kMaxDots; ++i) {
        float t = a + float(i) * step;
        // Dots continue while t is within half a step past b, so b gets its dot despite rounding.
        // A reversed range or a NaN t draws nothing more.
        if (!(t <= b + step / 2)) break;
        dot(cx - r * std::sin(t), cy + r * std::cos(t));
    }
}

void CUnifiedDC::fillSector(int cx, int cy, int r, float a, float b, float alpha) {
    if (!ready() || r <= 0 || r > kMaxSectorRadius || !std::isfinite(a) || !std::isfinite(b) || b < a) return;
    if (cx < -kFarText || cx > kFarText || cy < -kFarText || cy > kFarText) return;
    // The sector is drawn into a square image of side 2r + 3 whose centre pixel is r + 1 in from
    // each edge, then blended in centred at cx, cy.
    int side = 2 * r + 3, centre = r + 1;
    CGLBitmap shape;
    if (!shape.create(side, side, 24)) return;
    // Direction of angle t is (-sin t, cos t); a point is on the inner side
    // of the start ray when it lies clockwise of it, of the end ray when
    // counter-clockwise.
    float ax = -std::sin(a), ay = std::cos(a), bx = -std::sin(b), by = std::cos(b);
    bool wide = b - a > kPi;
    bool whole = b - a >= 2 * kPi;
    for (int j = 0; j < side; ++j) {
        uint8_t* row = shape.pixel(0, j);
        for (int i = 0; i < side; ++i, row += 3) {
            float px = float(i - centre), py = float(j - centre);
            if (px * px + py * py > float(r) * float(r)) continue;
            // These cross products tell which side of each ray a point lies on. Sweeps over half a
            // turn accept either side, smaller ones need both, and a whole turn fills the disc.
            bool afterStart = ax * py - ay * px >= 0;
            bool beforeEnd = bx * py - by * px <= 0;
            if (whole || (wide ? (afterStart || beforeEnd) : (afterStart && beforeEnd))) row[0] = row[1] = row[2] = 255;
        }
    }
    // kPenAlpha uses the white pixels as pen coverage; black pixels outside the sector leave the
    // buffer as it was.
    blit(kPenAlpha, cx - centre, cy - centre, cx - centre + side, cy - centre + side, shape, 0, 0, alpha);
}

// ---- Blits ----------------------------------------------------------------

namespace {

// The part of [left, right) x [top, bottom) in dst whose source pixels,
// from (sx, sy), lie inside every given image; inclusive bounds.
struct Area {
    int x0, y0, x1, y1;
};

bool blitArea(int left, int top, int right, int bottom, int sx, int sy, const CGLBitmap& dst,
              std::initializer_list<const CGLBitmap*> sources, const int* clip, Area& out) {
    // Computed in long long, so offsets near the int limits cannot overflow before clamping.
    long long x0 = std::max<long long>(left, 0), y0 = std::max<long long>(top, 0);
    long long x1 = std::min<long long>((long long)right - 1, dst.width() - 1);
    long long y1 = std::min<long long>((long long)bottom - 1, dst.height() - 1);
    if (clip != nullptr) {
        x0 = std::max<long long>(x0, clip[0]);
        y0 = std::max<long long>(y0, clip[1]);
        x1 = std::min<long long>(x1, clip[2]);
        y1 = std::min<long long>(y1, clip[3]);
    }
    for (const CGLBitmap* s : sources) {
        // Source x = sx + (x - left) must lie in 0 .. width - 1.
        x0 = std::max<long long>(x0, (long long)left - sx);
        y0 = std::max<long long>(y0, (long long)top - sy);
        // Example: left 10, sx 5 and a source 20 wide give destination x 5..24, source x 0..19.
        x1 = std::min<long long>(x1, (long long)left - sx + s->width() - 1);
        y1 = std::min<long long>(y1, (long long)top - sy + s->height() - 1);
    }
    if (x0 > x1 || y0 > y1) return false;
    out = {int(x0), int(y0), int(x1), int(y1)};
    return true;
}

}  // namespace

void CUnifiedDC::blit(int mode, int left, int top, int right, int bottom, const CGLBitmap& source, int sx, int sy,
                      float alpha, CGLBitmap* dst) {
    CGLBitmap& to = dst != nullptr ? *dst : back;
    // Only a 24-bit destination is written. 32-bit sources are read with a 4-byte step and their
    // fourth byte unused, and 8-bit sources are taken only with kCopy.
    if (to.bits() != 24 || to.pixels() == nullptr || source.empty()) return;
    int sourceBits = source.bits();
    if (sourceBits != 24 && sourceBits != 32 && !(sourceBits == 8 && mode == kCopy)) return;
    // The clip rectangle speaks of the back buffer only.
    const int clipBounds[4] = {clipLeft, clipTop, clipRight, clipBottom};
    Area r;
    // The back buffer's clip applies only when drawing into it; any other destination is bounded
    // only by its own size.
    if (!blitArea(left, top, right, bottom, sx, sy, to, {&source}, &to == &back ? clipBounds : nullptr, r)) return;
    // alpha becomes 0..256 in 256ths; NaN counts as 0.
    int a = int(std::clamp(std::isfinite(alpha) ? alpha : 0.0f, 0.0f, 1.0f) * 256);
    int step = sourceBits / 8;
    int n = r.x1 - r.x0 + 1;

    auto run = [&](auto op) {
        for (int y = r.y0; y <= r.y1; ++y) {
            const uint8_t* s = source.pixel(sx + (r.x0 - left), sy + (y - top));
            uint8_t* d = to.pixel(r.x0, y);
            for (int i = 0; i < n; ++i, s += step, d += 3)
                for (int c = 0; c < 3; ++c) d[c] = uint8_t(op(s[c], d[c], penBGR[c], groundBGR[c]));
        }
    };
    if (sourceBits == 8) {
        for (int y = r.y0; y <= r.y1; ++y) {
            const uint8_t* s = source.pixel(sx + (r.x0 - left), sy + (y - top));
            uint8_t* d = to.pixel(r.x0, y);
            for (int i = 0; i < n; ++i, ++s, d += 3)
                for (int c = 0; c < 3; ++c) d[c] = uint8_t(s[0] * penBGR[c] >> 8);
        }
        return;
    }
    switch (mode) {
        case kCopy: run([](int s, int, int, int) { return s; }); break;
        case kAnd: run([](int s, int d, int, int) { return d & s; }); break;
        case kOr: run([](int s, int d, int, int) { return d | s; }); break;
        case kXor: run([](int s, int d, int, int) { return d ^ s; }); break;
        // kPenOnDest draws the pen where the source is dark and keeps the destination where it is
        // light. kPenOnGround puts the ground colour in place of the destination, which is the
        // mode that opaque text uses.
        case kPenOnDest: run([](int s, int d, int p, int) { return (p * (255 - s) + d * s) >> 8; }); break;
        case kPenOnGround: run([](int s, int, int p, int g) { return (p * (255 - s) + g * s) >> 8; }); break;
        case kAlpha: run([a](int s, int d, int, int) { return (a * s + (256 - a) * d) >> 8; }); break;
        case kPenAlpha:
            // The source scaled by alpha is the pen's coverage: full alpha and s = 255 give (d +
            // 255 p) >> 8.
            run([a](int s, int d, int p, int) { return (d * (256 - (a * s >> 8)) + (a * s * p >> 8)) >> 8; });
            break;
        default: break;
    }
}

void CUnifiedDC::alphaBlit(int left, int top, int right, int bottom, const CGLBitmap& source, int sx, int sy,
                           float minAlpha) {
    if (!ready() || source.bits() != 32) return;
    const int clipBounds[4] = {clipLeft, clipTop, clipRight, clipBottom};
    Area r;
    if (!blitArea(left, top, right, bottom, sx, sy, back, {&source}, clipBounds, r)) return;
    int least = int(std::clamp(std::isfinite(minAlpha) ? minAlpha : 0.0f, 0.0f, 1.0f) * 256);
    for (int y = r.y0; y <= r.y1; ++y) {
        const uint8_t* s = source.pixel(sx + (r.x0 - left), sy + (y - top));
        uint8_t* d = back.pixel(r.x0, y);
        for (int x = r.x0; x <= r.x1; ++x, s += 4, d += 3) {
            // weight is the share of the destination that is kept: an alpha byte of 255 gives 256
            // and keeps it wholly. minAlpha sets a floor on that share.
            int weight = std::max(s[3] + 1, least);
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * (256 - weight) + weight * d[c]) >> 8);
        }
    }
}

void CUnifiedDC::maskedBlit(int left, int top, int right, int bottom, const CGLBitmap& grey, const CGLBitmap& mask,
                            int sx, int sy) {
    if (!ready() || grey.bits() != 8 || mask.bits() != 8) return;
    const int clipBounds[4] = {clipLeft, clipTop, clipRight, clipBottom};
    Area r;
    if (!blitArea(left, top, right, bottom, sx, sy, back, {&grey, &mask}, clipBounds, r)) return;
    for (int y = r.y0; y <= r.y1; ++y) {
        const uint8_t* v = grey.pixel(sx + (r.x0 - left), sy + (y - top));
        const uint8_t* m = mask.pixel(sx + (r.x0 - left), sy + (y - top));
        uint8_t* d = back.pixel(r.x0, y);
        for (int x = r.x0; x <= r.x1; ++x, ++v, ++m, d += 3) {
            int keep = *m + 1;
            // The mask keeps the destination in the same way, with 255 keeping it whole; the grey
            // value scales the pen.
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((((*v * (penBGR[c] + 1)) >> 8) * (256 - keep) + keep * d[c]) >> 8);
        }
    }
}

void CUnifiedDC::restoreBackground(int left, int top, int right, int bottom, bool highlight) {
    if (highlight) {
        // The highlight blends blue over what is there instead of restoring it.
        fillColor(left, top, right, bottom, kHighlightBGR, kHighlightAlpha);
        return;
    }
    CGLBitmapCache skinImages;
    const int half = kBackgroundHalfWidth;
    // The background comes as two images split at kBackgroundHalfWidth; the right image is read
    // from x - half, so its column 0 lands at half.
    if (left < half)
        blit(kCopy, left, top, std::min(right, half), bottom, skinImages.background(backgroundIndex, false), left, top);
    if (right > half) {
        int from = std::max(left, half);
        blit(kCopy, from, top, right, bottom, skinImages.background(backgroundIndex, true), from - half, top);
    }
}

// ---- Text -----------------------------------------------------------------

void CUnifiedDC::drawGlyphs(int x, int y, const char* string, size_t count, int mode, int caret) {
    const CGLBitmap& image = typeface.image();
    int glyphHeight = typeface.glyphHeight();
    int spacing = typeface.letterSpacing();
    long long position = 0;  // quarter pixels from x
    long long caretAt = 0;
    bool caretPlaced = false;
    // Runs to count inclusive, so a caret after the last letter is placed too.
    for (size_t i = 0; i <= count; ++i) {
        if (caret >= 0 && size_t(caret) == i) {
            caretAt = position;
            caretPlaced = true;
        }
        if (i == count) break;
        int code = typeface.glyphCode(static_cast<unsigned char>(string[i]));
        int advance = typeface.advance(code) + spacing;
        // Positions are kept in quarter pixels: quarter >> 2 is the pixel column and quarter & 3
        // picks the glyph's sub-pixel origin.
        long long quarter = 4LL * x + position;
        // With letters running rightwards, once past the right edge nothing
        // more shows but a caret still to come.
        if (spacing >= 0 && (quarter >> 2) > w && (caret < 0 || caretPlaced)) break;
        int gx = int(std::clamp<long long>(quarter >> 2, -kFarText, kFarText)), sx = 0, sy = 0;
        typeface.glyphOrigin(code, int(quarter & 3), sx, sy);
        // The glyph box is its advance rounded to whole pixels: 26 quarters give 7 pixels.
        int box = (advance + 2) >> 2;
        if (box > 0 && gx < kFarText) blit(mode, gx, y, gx + box, y + glyphHeight, image, sx, sy);
        position += advance;
    }
    // The caret goes on top of the glyphs, whose boxes would dim it.
    if (caretPlaced) {
        float cx = float(x) + float(caretAt) / 4;
        moveTo(cx, float(y));
        lineTo(cx, float(y + glyphHeight - 1));
    }
}

DCRect CUnifiedDC::drawText(int x, int y, const char* string, int flags, int letterSpacing, int maxWidth, int caret) {
    if (string == nullptr || string[0] == '\0') return {};
    // Text placed further out than any window cannot show, and its box
    // arithmetic would leave the int range.
    if (x < -kFarText || x > kFarText || y < -kFarText || y > kFarText) return {};
    int savedSpacing = typeface.letterSpacing();
    typeface.setLetterSpacing(letterSpacing);
    char fitted[kMaxFittedText + 1];
    size_t count = std::strlen(string);
    if (maxWidth > 0) {
        // Fitting copies at most kMaxFittedText characters into a local buffer, then drops letters
        // from the end until the measured quarter-pixel width is within 4 x maxWidth; if none
        // fits, nothing is drawn.
        count = std::min(count, size_t(kMaxFittedText));
        std::memcpy(fitted, string, count);
        fitted[count] = '\0';
        string = fitted;
        while (count > 0 && (long long)typeface.measure(string, count) > 4LL * maxWidth) --count;
        if (count == 0) {
            typeface.setLetterSpacing(savedSpacing);
            return {};
        }
    }
    int width = typeface.measure(string, count);
    // width is in quarter pixels, so centring moves x left by half of width / 4: 80 quarters (20
    // pixels) shift it 10.
    if (flags & kCentre)
        x -= width / 8;
    else if (flags & kRight)
        x -= width / 4;
    int glyphHeight = typeface.glyphHeight();
    // The box's right edge rounds the width to whole pixels and adds one, held within the int
    // range.
    long long right = (long long)x + ((width + 2LL) >> 2) + 1;
    DCRect box{x, y, int(std::min<long long>(right, INT32_MAX)), y + glyphHeight + 1};
    if (flags & kRestoreBackground) restoreBackground(box.left, box.top, box.right, box.bottom);
    if (flags & (kShadowBelow | kShadowAbove)) {
        int offset = (flags & kShadowBelow) ? 1 : -1;
        uint32_t savedPen = setPenColor(shadow);
        // The shadow goes first, one pixel below-right or above-left, in kPenOnDest, so only the
        // glyph shapes are drawn.
        drawGlyphs(x + offset, y + offset, string, count, kPenOnDest, -1);
        setPenColor(savedPen);
    }
    drawGlyphs(x, y, string, count, (flags & kTransparent) ? kPenOnDest : kPenOnGround, caret);
    // Each path that changed the letter spacing puts the caller's value back.
    typeface.setLetterSpacing(savedSpacing);
    return box;
}

DCRect CUnifiedDC::text(int x, int y, const char* string, int flags, int letterSpacing, int maxWidth) {
    return drawText(x, y, string, flags, letterSpacing, maxWidth, -1);
}

DCRect CUnifiedDC::textWithCaret(int x, int y, const char* string, int flags, int letterSpacing, int maxWidth,
                                 int caret) {
    // Any negative caret becomes -1, which draws no caret.
    return drawText(x, y, string, flags, letterSpacing, maxWidth, caret < 0 ? -1 : caret);
}
