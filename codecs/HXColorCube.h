// The colour cube that reduces true colour to a palette, as the GIF writer does.
#ifndef HX_COLORCUBE_H
#define HX_COLORCUBE_H

#include <vector>

#include "foundation/HXGeometry.h"
#include "system/HXDefs.h"

class HXUIDC;

// The shared colour cube: 6 levels of red, green and blue, each cell caching the screen's
// pixel for it. remapcolor reduces a true-colour pixel with error diffusion; the errors
// carry along a row.
class HXColorCube {
    bool set[216];
    uint4 pixels[216];

public:
    HXColorCube();
    // The screen's pixel for p plus the carried errors; with dither the errors become what
    // this pixel lost. table, when given, is searched for the nearest entry instead of
    // allocating on the screen (the GIF writer's palette); without either the cell keeps
    // its own colour as 0x00RRGGBB.
    uint4 remapcolor(HXUIDC *screen, uint4 p, int2 &rerr, int2 &gerr, int2 &berr, bool dither,
                     const std::vector<HXColor> *table);
    // Gives back the screen colours of the set cells.
    void release(HXUIDC &screen);
    // The cube all images share, made by the first reference and freed by the last.
    static HXColorCube *acquire();
    static void unref(HXUIDC &screen);
    static uint2 references();
};

#endif
