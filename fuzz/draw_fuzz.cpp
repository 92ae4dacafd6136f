// Drawing commands with any arguments: every primitive of the drawing
// context stays inside the clip rectangle and the buffers, whatever the
// coordinates, sizes, angles, alphas, texts and letter spacing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/draw_target.h"
#include "gui/gl_bitmap.h"
#include "gui/unified_dc.h"

namespace {

// A target that reports a fixed 64 by 48 client area and drops every present and cursor change, so
// drawing happens only in the context's own memory; the pixel check at the end of the test walks
// exactly this 64 by 48 area.
class NullTarget : public CDrawTarget {
public:
    void clientSize(int& w, int& h) override {
        w = 64;
        h = 48;
    }
    void present(const unsigned char*, int, int, int, int, int, int, int) override {}
    void setCursor(int) override {}
};

// Arguments from the input: small values mostly, any value sometimes.
class Args {
public:
    // Reads the input one byte at a time. Once the input runs out, byte() answers 0 and more()
    // turns false, so a command cut short still gets zero arguments and the command loop then
    // ends.
    Args(const uint8_t* d, size_t n) : data(d), size(n) {}
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Four bytes, big-endian: bytes 01 02 03 04 give 0x01020304. Past the end, the missing bytes
    // count as zero.
    int32_t any() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return int32_t(v);
    }
    // Byte 255 escapes to a full 32-bit value. Any other byte b gives b - 64, so values run from
    // -64 to 190; for example, 100 gives 36.
    int coord() {
        uint8_t b = byte();
        return b == 255 ? any() : int(b) - 64;
    }
    // Byte 255 takes four bytes as the bits of a float, so NaN, infinities and huge values reach
    // the primitives. Any other byte gives (b - 64) * 0.37; for example, 74 gives 3.7, and the
    // range is -23.68 to 70.3.
    float real() {
        uint8_t b = byte();
        if (b == 255) {
            int32_t bits = any();
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        return (int(b) - 64) * 0.37f;
    }

private:
    const uint8_t* data;
    size_t size, at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NullTarget target;
    static CGLBitmap images[4];
    static bool made = false;
    // The four source images are made and filled only once, and then shared by every input that
    // follows.
    if (!made) {
        made = true;
        // Two 8-bit images feed maskedBlit, and the 32-bit image feeds alphaBlit. blit can pick
        // any of the four depths.
        const int bits[4] = {8, 8, 24, 32};
        for (int i = 0; i < 4; ++i) {
            images[i].create(13, 9, bits[i]);
            // The fill covers stride * 9 bytes, so row padding is filled as well. The step of 41
            // makes neighbouring bytes differ.
            for (int k = 0; k < images[i].stride() * 9; ++k) images[i].pixels()[k] = uint8_t(k * 41 + 7);
        }
    }
    Args in(data, size);
    // A fresh context for each input, so clip, pen and font state never carry over from an earlier
    // input.
    CUnifiedDC dc;
    if (!dc.init(&target)) std::abort();
    // l is 0..63 and t is 0..47, but r and b are offsets added on top, so the clip can reach past
    // the 64 by 48 area. For example, bytes 10, 5, 60, 50 give a clip from (10,5) to (70,55).
    int l = in.byte() % 64, t = in.byte() % 48;
    int r = l + in.byte() % 64, b = t + in.byte() % 48;
    dc.setClip(l, t, r, b);
    dc.setPenColor(0xFFFFFF);
    dc.setGroundColor(0x808080);
    dc.setShadowColor(0x4080FF);
    dc.setColorEffect(in.byte());
    dc.setBackground(in.byte() % 12);
    while (in.more()) {
        // The opcode byte modulo 16: values 0 to 14 each pick one primitive, and 15 presents.
        switch (in.byte() % 16) {
            case 0: dc.blendPixel(in.coord(), in.coord(), in.real()); break;
            case 1: dc.dot(in.real(), in.real()); break;
            case 2: dc.moveTo(in.real(), in.real()); break;
            case 3: dc.lineTo(in.real(), in.real()); break;
            case 4: dc.lightLineTo(in.real(), in.real()); break;
            case 5: dc.frameRect(in.coord(), in.coord(), in.coord(), in.coord()); break;
            case 6: dc.fillRect(in.coord(), in.coord(), in.coord(), in.coord(), in.real()); break;
            case 7: dc.rampLine(in.coord(), in.coord(), in.coord(), in.byte() & 1, in.real()); break;
            case 8: dc.dottedArc(in.real(), in.real(), in.real(), in.real(), in.real(), in.real()); break;
            // coord() can be negative and % keeps the sign, so the radius runs from -79 to 79.
            case 9: dc.fillSector(in.coord(), in.coord(), in.coord() % 80, in.real(), in.real(), in.real()); break;
            case 10: {
                int mode = in.byte() % 24, image = in.byte() % 4;
                dc.blit(mode, in.coord(), in.coord(), in.coord(), in.coord(), images[image], in.coord(), in.coord(),
                        in.real());
                break;
            }
            case 11: dc.alphaBlit(in.coord(), in.coord(), in.coord(), in.coord(), images[3], in.coord(), in.coord(), in.real()); break;
            case 12:
                dc.maskedBlit(in.coord(), in.coord(), in.coord(), in.coord(), images[0], images[1], in.coord(), in.coord());
                break;
            case 13: dc.restoreBackground(in.coord(), in.coord(), in.coord(), in.coord(), in.byte() & 1); break;
            case 14: {
                // Arguments are read in this order before the font byte and the text, and seed
                // bytes map to them in that order. A zero byte inside the text ends the C string
                // early.
                int x = in.coord(), y = in.coord(), flags = in.byte(), spacing = in.coord(), width = in.coord(),
                    caret = in.coord();
                dc.font().select(in.byte() % 5);
                std::string text;
                for (int n = in.byte() % 80; n > 0; --n) text.push_back(char(in.byte()));
                dc.textWithCaret(x, y, text.c_str(), flags, spacing, width, caret);
                break;
            }
            default: dc.present(in.coord(), in.coord(), in.coord(), in.coord()); break;
        }
    }
    // Every pixel outside the clip must still have zero in its first three bytes. The clip bounds
    // r and b count as inside, so a write even one pixel past them aborts.
    CGLBitmap& back = dc.backBuffer();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x >= l && x <= r && y >= t && y <= b) continue;
            const uint8_t* p = back.pixel(x, y);
            if (p[0] | p[1] | p[2]) std::abort();
        }
    return 0;
}
