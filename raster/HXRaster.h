// The rasteriser: a drawing port over a pixmap, with the grid model, pens, transfer modes,
// patterns, shapes, copies and scrolling that the screen's drawing calls rest on.
//
// The grid model: coordinates name the lines between pixels, and the pixel x, y is the one
// below and to the right of that point. A shape in the rectangle left, top, right, bottom
// covers the pixels left..right-1 and top..bottom-1; a frame lies inside its shape, the
// pen's width and height in from its edges; the pen hangs below and to the right of the
// point it is at, so a line covers the union of the pen rectangles at every point of its
// path, the last point included. Every shape is made into a region first and then painted
// once through the clip, so an inverting pen never touches a pixel twice.
//
// Patterns are 8 by 8 bits aligned to the pixmap's origin, so a shape drawn at any place
// shows the same phase of the pattern. A bit of 1 is drawn in the foreground colour, 0 in
// the background colour, as each transfer mode says.
#ifndef HX_RASTER_H
#define HX_RASTER_H

#include <vector>

#include "raster/HXPixmap.h"
#include "raster/HXRegion.h"

// Transfer modes. The first eight take a source (a pixmap or text), the next eight the pen's
// pattern in the same way; the arithmetic modes take either.
enum HXS_mode {
    HXM_SRCCOPY = 0,
    HXM_SRCOR = 1,
    HXM_SRCXOR = 2,
    HXM_SRCBIC = 3,
    HXM_NOTSRCCOPY = 4,
    HXM_NOTSRCOR = 5,
    HXM_NOTSRCXOR = 6,
    HXM_NOTSRCBIC = 7,
    HXM_PATCOPY = 8,
    HXM_PATOR = 9,
    HXM_PATXOR = 10,
    HXM_PATBIC = 11,
    HXM_NOTPATCOPY = 12,
    HXM_NOTPATOR = 13,
    HXM_NOTPATXOR = 14,
    HXM_NOTPATBIC = 15,
    HXM_BLEND = 32,
    HXM_ADDPIN = 33,
    HXM_ADDOVER = 34,
    HXM_SUBPIN = 35,
    HXM_TRANSPARENT = 36,
    HXM_ADDMAX = 37,
    HXM_SUBOVER = 38,
    HXM_ADMIN = 39
};

struct HXPattern {
    uint1 rows[8];
    bool operator==(const HXPattern &o) const;
    bool issolid() const;
};

extern const HXPattern HXS_blackpattern;
extern const HXPattern HXS_whitepattern;
extern const HXPattern HXS_graypattern;

// The colours a transfer mode works with. opcolor is the weight of blend and the pin of
// addPin and subPin, 16 bits per component.
struct HXInk {
    uint2 mode;
    HXRGB fore;
    HXRGB back;
    uint2 opred, opgreen, opblue;
};

// The result of a mode on one destination colour from a source bit (a pattern or a 1-bit
// source: 1 is the foreground's, 0 the background's) or from a source colour. Boolean modes
// treat dark as set, so black over white behaves as a set bit in every depth.
HXRGB HXS_combinebit(const HXInk &ink, bool bit, HXRGB dst);
HXRGB HXS_combinergb(const HXInk &ink, HXRGB src, HXRGB dst);

// The source index of each of dw destination pixels scaled from sw, the same steps the
// engine's bitmap scaler takes (rows and columns step differently when they grow).
std::vector<int4> HXS_scalemap(int4 sw, int4 dw, bool vertical);

// Shapes. limit bounds the rows that are worked out (the clip's bounds): nothing outside it
// is ever drawn, so a huge shape costs only what shows.
HXRegion HXS_ovalshape(const HXBox &box, const HXBox &limit);
HXRegion HXS_rectframe(const HXBox &box, int4 pw, int4 ph);
HXRegion HXS_ovalframe(const HXBox &box, int4 pw, int4 ph, const HXBox &limit);
HXRegion HXS_roundrectshape(const HXBox &box, int4 ow, int4 oh, const HXBox &limit);
HXRegion HXS_roundrectframe(const HXBox &box, int4 ow, int4 oh, int4 pw, int4 ph,
                            const HXBox &limit);
// Angles in degrees clockwise from twelve o'clock, measured in the box's own proportions
// (45 points at the top right corner); a negative arc runs counter-clockwise.
HXRegion HXS_arcshape(const HXBox &box, int4 start, int4 arc, const HXBox &limit);
HXRegion HXS_arcframe(const HXBox &box, int4 start, int4 arc, int4 pw, int4 ph,
                      const HXBox &limit);
// Even-odd fill of a closed polygon: the pixels whose centres lie inside.
struct HXIPoint {
    int4 x;
    int4 y;
};
HXRegion HXS_polyshape(const HXIPoint *points, size_t count, const HXBox &limit);
HXRegion HXS_lineshape(int4 x1, int4 y1, int4 x2, int4 y2, int4 pw, int4 ph,
                       const HXBox &limit);
// The paths a pen of pw by ph takes to frame a shape of box: the points its top-left corner
// passes, for the dashed frames, which are the pen drawn along them. A rectangle and a
// round rectangle start at the top left and go clockwise; an oval or arc starts at start
// and goes as arc goes (the angles of HXS_arcshape). A box no bigger than the pen is the
// pen at its top left.
std::vector<HXIPoint> HXS_rectpath(const HXBox &box, int4 pw, int4 ph);
std::vector<HXIPoint> HXS_roundrectpath(const HXBox &box, int4 ow, int4 oh, int4 pw, int4 ph);
std::vector<HXIPoint> HXS_arcpath(const HXBox &box, int4 start, int4 arc, int4 pw, int4 ph);

class HXPort {
public:
    explicit HXPort(HXPixmap *target = nullptr);

    // Changes the pixmap drawn into; the clip becomes its bounds.
    void setpixmap(HXPixmap *target);
    HXPixmap *getpixmap() const { return pixmap; }
    HXBox getbounds() const;
    void setclip(const HXRegion &r) { clip = r; }
    void setcliprect(const HXBox &b) { clip.setbox(b); }
    const HXRegion &getclip() const { return clip; }

    // The pen.
    int4 penx = 0, peny = 0;
    int4 penwidth = 1, penheight = 1;
    uint2 penmode = HXM_PATCOPY;
    HXPattern penpattern = HXS_blackpattern;
    const HXPixmap *penpixpat = nullptr;   // a colour tile drawn in place of the pattern
    HXPattern backpattern = HXS_whitepattern;
    HXRGB fore = 0x000000;
    HXRGB back = 0xFFFFFF;
    uint2 opred = 0, opgreen = 0, opblue = 0;

    HXInk ink(uint2 mode) const { return {mode, fore, back, opred, opgreen, opblue}; }
    // The limit that shape building may stop at.
    HXBox limit() const;

    // A move starts the dashes again at their offset.
    void moveto(int4 x, int4 y)
    {
        penx = x;
        peny = y;
        dashat = dashphase;
        dashjoined = false;
    }
    void lineto(int4 x, int4 y);
    // The pen along a path: a move to its first point and lines to the others.
    void stroke(const std::vector<HXIPoint> &path);
    // The dashes of the lines: the on and off lengths in steps of the pen along its path
    // (a list of odd length is taken twice), starting phase steps in; none, or lengths that
    // are all 0: solid. With doubled the off lengths are drawn in the background colour.
    void setdashes(const uint1 *lengths, size_t count, uint4 phase, bool doubled);
    bool isdashed() const { return dashperiod != 0; }
    // Draws an area with the pen's pattern and mode.
    void paint(const HXRegion &shape);
    void paint(const HXBox &box);
    // With the background pattern, copied.
    void erase(const HXRegion &shape);
    // Every pixel's colour complemented.
    void invert(const HXRegion &shape);
    // With a pattern, copied.
    void fill(const HXRegion &shape, const HXPattern &pattern);
    // Coverage values (0-255, stride bytes a row) of a w by h box at x, y drawn in the mode:
    // smooth blends the foreground by coverage (srcCopy and srcOr); otherwise a value of at
    // least half counts as a set source bit and the rest are left alone.
    void drawcoverage(const uint1 *coverage, int4 w, int4 h, int4 stride, int4 x, int4 y,
                      uint2 mode, bool smooth);

private:
    HXPixmap *pixmap;
    HXRegion clip;
    std::vector<uint1> dashes;      // on, off, ... pairs
    uint4 dashperiod = 0;           // their sum; 0: solid
    uint4 dashphase = 0;
    bool dashdouble = false;
    uint4 dashat = 0;               // where the pen is in the period
    bool dashjoined = false;        // the pen's point was drawn by the line before
    void dashedline(int4 x, int4 y);
    void paintwith(const HXRegion &shape, const HXInk &ink, const HXPattern &pattern,
                   const HXPixmap *pixpat);
    // One rectangle already within the clip and the bounds.
    void paintbox(const HXBox &b, const HXInk &ink, const HXPattern &pattern,
                  const HXPixmap *pixpat);
};

// Copies the source box of src into the destination box of dst (scaled when the sizes
// differ) in a transfer mode, through a clip in dst's coordinates (none: dst's bounds).
// A 1-bit source is drawn in the ink's foreground and background colours. With a mask
// (1 bit: a set bit copies; deeper: the darker the mask, the more of the source), scaled
// from maskbox, only the masked pixels change. The source may be the destination.
void HXS_copybits(const HXPixmap &src, HXPixmap &dst, const HXBox &srcbox, const HXBox &dstbox,
                  const HXInk &ink, const HXRegion *clip, const HXPixmap *mask = nullptr,
                  const HXBox *maskbox = nullptr);

// Moves the pixels of box (within clip) by dx, dy, fills what they left in the background
// colour and answers that vacated area in update.
void HXS_scrollrect(HXPort &port, const HXBox &box, int4 dx, int4 dy, HXRegion &update);

#endif
