/*
 * Implements a seven-button transport bar that reads and writes index 0 of each transport space
 * through the values interface. A press sends one value for its button and updates the local lit
 * flags. The four wind buttons stay lit in pressed until any release, and every release also sends
 * 0 to forward and back. Both idle and draw call refresh, which reloads loop, stop and play from
 * the values, so the bar follows changes it did not make.
 */
#include "gui/ui_transport.h"

#include <algorithm>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_clip.h"
#include "gui/ui_values.h"
#include "gui/unified_dc.h"

CUITransport::CUITransport(int x, int y, int space_, int index_, int extra_) : CUIObject(2, space_, index_, extra_) {
    rect = {x, y, x + kWidth, y + kHeight};
}

bool CUITransport::read(int s) const { return values && values->value(s, 0) != 0; }

void CUITransport::send(int s, float v) {
    if (values) values->setValue(s, 0, v);
}

bool CUITransport::hostSynced() const { return read(kModeSpace); }

int CUITransport::buttonAt(int x) const {
    const int dx = x - rect.left;
    // Example: x 70 pixels right of the left edge is button 2, forward. 224 pixels or more, or
    // anything left of the bar, gives -1.
    return dx >= 0 && dx < kButtons * kButtonWidth ? dx / kButtonWidth : -1;
}

bool CUITransport::lit(int b) const {
    // Buttons 0 to 3 are lit only while held; loop, stop and play show their stored state.
    if (b >= 0 && b < 4) return pressed[b];
    if (b == kLoop) return loop;
    if (b == kStop) return stopped;
    return b == kPlay && playing;
}

void CUITransport::mouseDown(int, int x, int) {
    const int b = buttonAt(x);
    switch (b) {
    case kToStart: send(kToStartSpace, 0); break;
    case kBack: send(kBackSpace, 1.0f); break;
    case kForward: send(kForwardSpace, 1.0f); break;
    case kToEnd: send(kToEndSpace, 0); break;
    case kLoop:
        // The loop flips the stored value, not the local flag, so it toggles what is actually set.
        loop = !read(kLoopSpace);
        send(kLoopSpace, loop ? 1.0f : 0.0f);
        break;
    case kStop:
        send(kStopSpace, 0);
        stopped = true, playing = false;
        break;
    case kPlay:
        send(kPlaySpace, 0);
        playing = true, stopped = false;
        break;
    default: return;
    }
    // b is 0..6 here because an unknown button has returned; only the four wind buttons record a
    // press.
    if (b < 4) pressed[b] = true;
    invalidate();
}

void CUITransport::mouseUp(int, int, int) {
    // Winding stops whatever the release is over, even outside the bar.
    const bool shown = std::any_of(std::begin(pressed), std::end(pressed), [](bool p) { return p; });
    std::fill(std::begin(pressed), std::end(pressed), false);
    // Both winds get 0 on every release, even when neither was pressed.
    send(kForwardSpace, 0);
    send(kBackSpace, 0);
    if (shown) invalidate();
}

bool CUITransport::refresh() {
    const bool wasLoop = loop, wasStopped = stopped, wasPlaying = playing, wasSeen = seenPlaying;
    loop = read(kLoopSpace);
    seenPlaying = read(kPlaySpace);
    // In host-synchronised mode, stop and play show unlit.
    if (hostSynced()) {
        // The host drives play and stop: only the loop is the bar's to show.
        stopped = playing = false;
    } else {
        stopped = read(kStopSpace);
        playing = seenPlaying;
    }
    return loop != wasLoop || stopped != wasStopped || playing != wasPlaying || seenPlaying != wasSeen;
}

void CUITransport::idle() {
    // Changes made elsewhere (the host, the keyboard, the song's end) show
    // within one tick; an unchanged state costs no drawing.
    if (refresh()) invalidate();
}

CUIRectangle CUITransport::draw(CUnifiedDC& d) {
    refresh();
    const CUIClip clip(d, rect);
    d.restoreBackground(rect.left, rect.top, rect.right, rect.bottom);
    CGLBitmapCache skin;
    const CGLBitmap& strip = skin.transport();
    // The strip: the idle bar, then the lit bar beside it.
    const int w = std::min(kWidth, strip.width() / 2), h = std::min(kHeight, strip.height());
    d.blit(CUnifiedDC::kCopy, rect.left, rect.top, rect.left + w, rect.top + h, strip, 0, 0);
    for (int b = 0; b < kButtons; ++b)
        if (lit(b)) {
            const int x = b * kButtonWidth;
            // Example: play is button 6, covers bar x 192..223, and is copied from strip x w +
            // 192.
            d.blit(CUnifiedDC::kCopy, rect.left + x, rect.top, rect.left + std::min(x + kButtonWidth, w), rect.top + h,
                   strip, w + x, 0);
        }
    return rect;
}
