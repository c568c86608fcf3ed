// The graphic: the vector shape control. Rectangles, rounded rectangles, ovals and arcs,
// regular polygons, and shapes given by points (polygons, curves and lines, with arrowheads
// and vertex markers), each with an optional label.
//
// A point with x = -32768 in a point list separates runs. For the point styles the
// rectangle follows the points; resizing scales the points from the base points taken at
// the first resize, so repeated resizes do not accumulate rounding.
#ifndef HX_GRAPHIC_H
#define HX_GRAPHIC_H

#include "objects/HXControl.h"

// Styles, the low three bits of the flags.
enum Graphic_style : uint2 {
    GS_RECTANGLE,
    GS_ROUNDRECT,
    GS_POLYGON,
    GS_CURVE,
    GS_OVAL,
    GS_REGULAR,
    GS_LINE
};

// Graphic flags, in the object flag word.
#define GRF_FILLED OF_OPAQUE
#define GRF_CENTERED 0x200
#define GRF_RIGHT 0x400
#define GRF_ROUND_ENDS 0x4000
#define GRF_MARKER_DRAWN 0x20000
#define GRF_MARKER_FILLED 0x40000
#define GRF_DONT_RESIZE 0x80000
#define GRF_DASHES 0x100000
#define GRF_START_ARROW 0x200000
#define GRF_END_ARROW 0x400000
#define GRF_SHOW_NAME 0x800000
#define GRF_LABEL 0x2000000

// Its state bit while the mouse draws new points.
#define GS_DRAWING_POINTS 0x2000

constexpr uint1 HX_GRAPHIC_TAG = 18;
constexpr int2 HX_POINT_SEPARATOR = -32768;

class HXGraphic : public HXControl {
    friend struct HXGraphicProps;

    uint2 linesize = 1;
    uint2 angle = 0;
    uint2 startangle = 0;
    uint2 arcangle = 360;
    uint2 roundradius = 15;
    uint2 arrowsize = 3;
    uint2 nsides = 4;
    uint2 ndashes = 0;
    uint2 noutline = 0;
    uint2 npoints = 0;
    uint2 nmarkerpoints = 0;
    uint2 markerlsize = 1;
    uint2 maxpoints = 0;        // room in points while the mouse draws them
    uint1 *dashes = nullptr;
    HXPoint *outline = nullptr;
    HXPoint *points = nullptr;
    HXPoint *markerpoints = nullptr;
    HXPoint *basepoints = nullptr;
    uint2 nbasepoints = 0;
    HXRectangle baserect = {};
    char *label = nullptr;

    static HXPoint anchor;

public:
    HXGraphic();
    HXGraphic(const HXGraphic &source);
    ~HXGraphic() override;
    HXGraphic &operator=(const HXGraphic &) = delete;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    Boolean mfocus(int2 x, int2 y) override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    void setrect(const HXRectangle &nrect) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    void draw(HXDC *dc, const HXRectangle &dirty) override;
    IO_stat save(IO_header *stream) override;
    IO_stat load(IO_header *stream, const char *version) override;
    HXControl *clone(Boolean attach, Object_pos where) override;
    Boolean maskrect(const HXRectangle &srect) override;
    void fliph() override;
    void flipv() override;

    Graphic_style getgstyle() const { return (Graphic_style)(flags & 7); }
    Boolean haspoints() const
    {
        Graphic_style s = getgstyle();
        return s == GS_POLYGON || s == GS_CURVE || s == GS_LINE;
    }

    static void compute_extents(const HXPoint *pts, uint2 count, int2 &minx, int2 &miny,
                                int2 &maxx, int2 &maxy);
    HXRectangle expand_minrect(const HXRectangle &r) const;
    HXRectangle reduce_minrect(const HXRectangle &r) const;
    void compute_minrect();
    uint2 get_arrow_size() const;
    // The label, or the name when there is none.
    const char *getlabeltext() const;
    void delpoints();

private:
    static void closepolygon(HXPoint *&pts, uint2 &count);
    void setpoints(HXPoint *pts, uint2 count);
    void freebase();
    // The regular polygon's outline for a rectangle, made when missing.
    void makeoutline(const HXRectangle &r);

    // Drawing (HXGraphicDraw.cpp).
    void draw_lines(HXDC *dc, HXPoint *pts, uint2 count);
    void fill_polygons(HXDC *dc, HXPoint *pts, uint2 count);
    void draw_arrow(HXDC *dc, const HXPoint &from, const HXPoint &to);
    void drawlabel(HXDC *dc, const HXRectangle &r);
    Tool tool() const;
};

#endif
