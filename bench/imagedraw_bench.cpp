// Drawing a turned, blended picture, for bench/imagedraw.sh: a 1024 x 768 image at angle
// 30 and blend level 50 drawn by the screen onto a background, the checksum of the result
// printed. imagedraw_peer.c does the same work with the same formulas.
//   imagedraw_bench           the drawing
//   imagedraw_bench stroke    a brush stroke of 1,000 points, timed a point
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "images/HXImage.h"
#include "screen/HXScreenDC.h"
#include "script/HXVariable.h"

int main(int argc, char **argv)
{
    HXperror = new HXError;
    HXeerror = new HXError;
    HXresult = new HXVariable(HXString("result"));
    HXScreenDC *screen = new HXScreenDC(32);
    screen->open();
    HXscreen = screen;
    if (argc > 1 && strcmp(argv[1], "stroke") == 0) {
        // A brush stroke of 1,000 points across a 640 x 480 picture, through the mouse.
        HXImage *canvas = new HXImage;
        canvas->setrect({0, 0, 640, 480});
        (void)canvas->setpixels(HXI_newbitmap(32, 640, 480), nullptr, nullptr);
        HXcurtool = T_BRUSH;
        (void)canvas->mfocus(10, 10);
        (void)canvas->mdown(1);
        // The processor time too: on a loaded machine the wall time says more of the load.
        auto start = std::chrono::steady_clock::now();
        std::clock_t cpu = std::clock();
        for (int i = 0; i < 1000; i++)
            (void)canvas->mfocus((int2)(10 + (i * 37) % 620), (int2)(10 + (i * 53) % 460));
        (void)canvas->mup(1);
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        double cpuus = (double)(std::clock() - cpu) * 1e6 / CLOCKS_PER_SEC;
        printf("%.1f microseconds a point (%.1f of processor time)\n", us / 1000, cpuus / 1000);
        return 0;
    }

    const uint2 w = 1024, h = 768;
    HXBitmap *pixels = HXI_newbitmap(32, w, h);
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++)
            HXI_row32(pixels, y)[x] = ((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFF;
    HXImage *image = new HXImage;
    image->setrect({0, 0, w, h});
    if (!image->setpixels(pixels, nullptr, nullptr))
        return 1;
    HXExecPoint ep;
    ep.setsvalue(HXString("30"));
    (void)image->setprop(0, P_ANGLE, ep, HXString(), HXString(), false);
    ep.setsvalue(HXString("50"));
    (void)image->setprop(0, P_BLEND_LEVEL, ep, HXString(), HXString(), false);
    HXRectangle r = image->getrect();
    r.x = r.y = 0;
    image->setrect(r);

    drawable *target = screen->createpixmap(r.width, r.height, 32, false);
    HXPixmap *t = target->pixmap;
    // The ground and the checksum go through the rows, as the peer's arrays do, once the
    // pixmap is seen to keep its colours as they are.
    uint4 grey[256];
    for (uint4 v = 0; v < 256; v++)
        grey[v] = t->rgbtopixel(v * 0x010101);
    bool direct = t->getdepth() == 32 && t->pixeltorgb(grey[0x5A]) == 0x5A5A5Au
                  && (grey[0x5A] & 0xFFFFFF) == 0x5A5A5Au;
    for (int y = 0; y < r.height; y++) {
        uint4 *row = (uint4 *)t->row(y);
        for (int x = 0; x < r.width; x++)
            row[x] = grey[(x + y) & 255];
    }
    screen->setdest(target, 0);
    screen->setclip(r);
    image->draw(screen, r);

    uint4 sum = 0;
    for (int y = 0; y < r.height; y++) {
        const uint4 *row = (const uint4 *)t->row(y);
        for (int x = 0; x < r.width; x++)
            sum = sum * 31 + (direct ? row[x] & 0xFFFFFF : t->getrgb(x, y) & 0xFFFFFF);
    }
    printf("%u x %u %08x\n", r.width, r.height, sum);
    return 0;
}
