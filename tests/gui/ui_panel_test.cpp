#include <gtest/gtest.h>

#include <cstring>

#include "gui/gl_bitmap.h"
#include "gui/gl_bitmap_cache.h"
#include "gui/ui_panel.h"
#include "tests/gui/control_fixture.h"

namespace {

using Panel = ControlFixture;

// A control that only has to be hit.
struct Spot : CUIObject {
    Spot(int l, int t) : CUIObject(2, 0, 0, 0) { rect = {l, t, l + 20, t + 20}; }
};

TEST_F(Panel, OnlyTheBarsTakeClicksSoControlsOnThePanelStayReachable) {
    CGLBitmapCache skin;
    const int cw = skin.panelCorner().width(), ch = skin.panelCorner().height();
    const int th = skin.panelTop().height(), sw = skin.panelSide().width();
    ASSERT_GT(cw, 0);
    auto* p = add(new CUIRect);
    p->setRect(100, 100, 400, 300);
    const struct {
        int x, y;
        bool hit;
    } cases[] = {
        {100, 100, true},                 // corner
        {100 + cw, 101, true},            // top bar starts after the corner, a pixel down
        {100 + cw, 100, false},           // above the top bar
        {399, 100 + th, true},            // top bar's far end
        {399, 101 + th, false},           // below it
        {100, 299, true},                 // left bar's foot
        {100 + sw - 1, 100 + ch, true},   // left bar's width
        {100 + sw, 200, false},           // inside the panel
        {250, 200, false},
        {400, 150, false},                // outside the rectangle
    };
    for (const auto& c : cases) EXPECT_EQ(p->hitRefine(c.x, c.y), c.hit) << c.x << "," << c.y;

    // A panel is layer 1: a control on it wins where they overlap, and the
    // registry reaches it through the panel's inside.
    auto* spot = add(new Spot(200, 200));
    EXPECT_EQ(head.hitTest(205, 205), spot);
    EXPECT_EQ(head.hitTest(101, 150), p);
    EXPECT_EQ(head.hitTest(150, 150), nullptr);
}

TEST_F(Panel, BarsAndTitleDrawInsideTheRectangleInWhite) {
    auto* p = add(new CUIRect);
    std::strcpy(p->label, "REVERB");
    p->setRect(200, 200, 500, 260);
    expectDrawsInside(*p);
    int white = 0;
    for (int y = p->rect.top; y < p->rect.top + 24; ++y)
        for (int x = p->rect.left + 10; x < p->rect.left + 80; ++x) {
            auto px = canvas.at(x, y);
            white += px[0] > 230 && px[1] > 230 && px[2] > 230;
        }
    EXPECT_GT(white, 10);
    // Narrower and lower than the images: still inside.
    p->setRect(600, 400, 610, 405);
    expectDrawsInside(*p);
}

TEST_F(Panel, TheBarsAreBlendedNotCopied) {
    // Over a bright ground the translucent bars keep some of it.
    auto* p = add(new CUIRect);
    p->setRect(0, 0, 300, 100);
    canvas.dc.setPenColor(0x00FF00);
    canvas.dc.fillRect(0, 0, 300, 100);
    p->draw(canvas.dc);
    const auto px = canvas.at(150, 1 + 4);  // on the top bar
    EXPECT_GT(px[1], px[0]);
}

}  // namespace
