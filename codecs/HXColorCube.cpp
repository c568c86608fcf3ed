// The colour cube.
//
// The cube has 216 cells (6 levels each of red, green and blue, cell = 36r + 6g + b); a
// cell caches the screen pixel of its colour, so a true-colour image on a palette screen
// costs at most 216 colours however many images show. Error diffusion carries the whole
// error of a pixel to the next one of its row; rows start with no error and odd rows run
// right to left, unless the image says "dontdither".
#include "codecs/HXColorCube.h"

#include <cstdlib>
#include <cstring>

#include "foundation/HXUIDC.h"

namespace {

HXColorCube *sharedcube = nullptr;
uint2 cuberefs = 0;

inline int2 level(int4 v)
{
    int4 l = (v * 5 + 128) >> 8;
    return (int2)(l < 0 ? 0 : l > 5 ? 5 : l);
}

} // namespace

HXColorCube::HXColorCube()
{
    memset(set, 0, sizeof set);
    memset(pixels, 0, sizeof pixels);
}

uint4 HXColorCube::remapcolor(HXUIDC *screen, uint4 p, int2 &rerr, int2 &gerr, int2 &berr,
                              bool dither, const std::vector<HXColor> *table)
{
    int4 r = (int4)(p >> 16 & 0xFF) + rerr;
    int4 g = (int4)(p >> 8 & 0xFF) + gerr;
    int4 b = (int4)(p & 0xFF) + berr;
    int2 rl = level(r), gl = level(g), bl = level(b);
    uint2 cell = (uint2)(36 * rl + 6 * gl + bl);
    if (dither) {
        rerr = (int2)(r - rl * 51);
        gerr = (int2)(g - gl * 51);
        berr = (int2)(b - bl * 51);
    }
    if (!set[cell]) {
        HXColor c = {};
        c.red = (uint2)(rl * 51 * 257);
        c.green = (uint2)(gl * 51 * 257);
        c.blue = (uint2)(bl * 51 * 257);
        if (table != nullptr && !table->empty()) {
            // The first entry with the smallest distance; an exact match ends the search.
            uint4 best = 0, bestd = 0xFFFFFFFF;
            for (uint4 i = 0; i < table->size(); i++) {
                const HXColor &t = (*table)[i];
                uint4 dr = (uint4)abs((int4)t.red - c.red) >> 8;
                uint4 dg = (uint4)abs((int4)t.green - c.green) >> 8;
                uint4 db = (uint4)abs((int4)t.blue - c.blue) >> 8;
                uint4 d = dr * dr + dg * dg + db * db;
                if (d < bestd) {
                    bestd = d;
                    best = i;
                    if (d == 0)
                        break;
                }
            }
            pixels[cell] = best;
        } else if (screen != nullptr) {
            screen->alloccolor(c, false);
            pixels[cell] = c.pixel;
        } else
            pixels[cell] = (uint4)(rl * 51) << 16 | (uint4)(gl * 51) << 8 | (uint4)(bl * 51);
        set[cell] = true;
    }
    return pixels[cell];
}

void HXColorCube::release(HXUIDC &screen)
{
    for (uint2 i = 0; i < 216; i++)
        if (set[i]) {
            HXColor c = {};
            c.pixel = pixels[i];
            screen.freecolor(c);
            set[i] = false;
        }
}

HXColorCube *HXColorCube::acquire()
{
    if (cuberefs++ == 0)
        sharedcube = new HXColorCube;
    return sharedcube;
}

void HXColorCube::unref(HXUIDC &screen)
{
    if (cuberefs == 0 || --cuberefs != 0)
        return;
    sharedcube->release(screen);
    delete sharedcube;
    sharedcube = nullptr;
}

uint2 HXColorCube::references() { return cuberefs; }
