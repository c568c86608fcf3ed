// A screen for the drawing tests: opened, drawing into a white offscreen pixmap, with
// helpers that read pixels back as 0xRRGGBB and find the box of the pixels drawn.
#ifndef HX_SCREENTEST_H
#define HX_SCREENTEST_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "screen/HXScreenDC.h"

// Colours as the engine passes them: 8-bit components times 257.
inline HXColor rgb(uint4 v)
{
    return {0, (uint2)((v >> 16 & 255) * 257), (uint2)((v >> 8 & 255) * 257),
            (uint2)((v & 255) * 257), HX_DO_RGB, 0};
}

// The screen with its window-facing parts open for tests: windows can be made, and the
// invalidated areas are kept.
class TestScreen : public HXScreenDC {
public:
    explicit TestScreen(uint2 depth = 32) : HXScreenDC(depth) {}
    drawable *newwindow(uint2 w, uint2 h)
    {
        return newdrawable(DC_WINDOW, HXPixmap::create(w, h, depth));
    }
    HXRegion invalidated;
    int exposed = 0;
    void invalidate(drawable *, const HXRegion &r) override { invalidated.unite(r); }
    void expose() override { exposed++; }
};

class ScreenTest : public ::testing::Test {
protected:
    std::unique_ptr<TestScreen> screen;
    drawable *target = nullptr;

    void SetUp() override { open(32); }
    void open(uint2 depth, uint2 w = 64, uint2 h = 64)
    {
        screen.reset(new TestScreen(depth));
        screen->open();
        target = screen->createpixmap(w, h, 0, false);
        ASSERT_NE(target, nullptr);
        clear(0xFFFFFF);
        screen->setdest(target, 0);
    }
    void clear(uint4 colour)
    {
        HXPixmap *p = target->pixmap;
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                p->setrgb(x, y, colour);
    }
    uint4 at(int x, int y) const { return target->pixmap->getrgb(x, y); }
    // The pixels that are not white: their box and their count.
    struct Drawn {
        int left = 0, top = 0, right = -1, bottom = -1, count = 0;
    };
    Drawn drawn(uint4 background = 0xFFFFFF) const
    {
        Drawn d;
        HXPixmap *p = target->pixmap;
        d.left = p->getwidth();
        d.top = p->getheight();
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                if (p->getrgb(x, y) != background) {
                    d.count++;
                    d.left = std::min(d.left, x);
                    d.right = std::max(d.right, x);
                    d.top = std::min(d.top, y);
                    d.bottom = std::max(d.bottom, y);
                }
        return d;
    }
    void pen(uint4 colour, uint4 ink = 3, uint2 width = 1)
    {
        screen->setfunction(ink);
        screen->setforeground(rgb(colour));
        screen->setbackground(rgb(0xFFFFFF));
        screen->setlineatts(width, 1, 0, 0);
        screen->setfillstyle(1, nullptr, 0, 0);
    }
};

#endif
