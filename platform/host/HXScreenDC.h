// The screen: the drawing and user-interface context over the engine's own rasteriser.
//
// One instance stands for the display, headless by default (1024 by 768 at 32 bits; 8 and
// 16 bits may be chosen). Drawing goes to the current destination, a window or an
// offscreen pixmap, through one port (pen, pattern, transfer mode, colours, clip). Every
// pixmap, window, region and cursor handed out is registered in a handle table, and every
// one handed back is looked up there first: one the screen did not make, or has freed,
// is treated as none and never followed.
//
// The operations live in files by area: HXScreenDC.cpp (open, close, geometry, handles),
// HXScreenDCDraw.cpp (drawing and copying), HXScreenDCColors.cpp (colours and the
// palette), HXScreenDCPixmaps.cpp (pixmaps and image buffers), HXScreenDCCursors.cpp,
// HXScreenDCRegions.cpp and HXScreenDCSnapshot.cpp (the composited screen as PNG).
//
// Windows are drawables of kind DC_WINDOW made with newdrawable over a pixmap of their
// contents; the window operations keep their own record in drawable::window, draw the
// screen image in composite(), and answer coveredregion() and invalidate() so that
// scrolling a window asks for what must be drawn again.
#ifndef HX_SCREENDC_H
#define HX_SCREENDC_H

#include <vector>

#include "foundation/HXUIDC.h"
#include "platform/host/HXFont.h"
#include "platform/host/HXHandles.h"
#include "platform/host/HXPixmap.h"
#include "platform/host/HXRaster.h"
#include "platform/host/HXRegion.h"

struct HXWindow;

// HXSegment, one line of a segment list, is among the shared records (HXGeometry.h).

// What a drawable stands for.
#define DC_WINDOW 0
#define DC_PIXMAP 1

// A window or an offscreen pixmap. Both draw into pixmap: an offscreen pixmap's own
// pixels, or a window's contents, which the screen composites.
struct drawable {
    uint1 kind;
    uint4 handle;           // the checked handle scripts see (dtouint4)
    HXPixmap *pixmap;       // owned
    HXWindow *window;       // a window's record, kept by the window operations
};

// A 16 by 16 one-bit cursor: image, mask and hot spot.
struct Cursor {
    uint2 data[16];
    uint2 mask[16];
    int2 hotv;
    int2 hoth;
};

// The engine's numbered cursors: 0 is empty, 16-23 are the busy cursor's frames.
constexpr uint2 HX_NCURSORS = 26;
extern Cursor *HXcursors[HX_NCURSORS];

// A clip region handed out by createregion.
struct OpaqueRgnHandle {
    HXRegion region;
};

// The headless screen's size and depths.
constexpr uint2 HX_SCREEN_WIDTH = 1024;
constexpr uint2 HX_SCREEN_HEIGHT = 768;
// The depth from the environment variable HXSCREENDEPTH (8, 16 or 32), else 32.
uint2 HXS_screendepth();

class HXScreenDC : public HXUIDC {
public:
    // depth 0: HXS_screendepth().
    explicit HXScreenDC(uint2 depth = 0, uint2 width = HX_SCREEN_WIDTH,
                        uint2 height = HX_SCREEN_HEIGHT);
    ~HXScreenDC() override;

    // Drawing (HXScreenDCDraw.cpp).
    void setclip(const HXRectangle &rect) override;
    void clearclip() override;
    uint2 getdepth() override { return depth; }
    int4 textwidth(HXFontStruct *font, const char *text, uint2 length) override;
    void setfont(const char *, uint2, uint2, HXFontStruct *font) override;
    void setforeground(const HXColor &color) override;
    void setbackground(const HXColor &color) override;
    void setdashes(uint2, const char *, uint2) override {}
    void setfillstyle(uint2 style, drawable *pattern, int2 x, int2 y) override;
    void setlineatts(uint2 width, uint2 style, uint2 cap, uint2 join) override;
    void drawline(int2 x1, int2 y1, int2 x2, int2 y2) override;
    void drawlines(HXPoint *points, uint2 count) override;
    void drawsegments(HXSegment *segments, uint2 count) override;
    void drawtext(int2 x, int2 y, const char *text, uint2 length, HXFontStruct *font,
                  Boolean image) override;
    void drawrect(const HXRectangle &rect) override;
    void fillrect(const HXRectangle &rect) override;
    void fillrects(HXRectangle *rects, uint2 count) override;
    void fillpolygon(HXPoint *points, uint2 count) override;
    void drawroundrect(const HXRectangle &rect, uint2 radius) override;
    void fillroundrect(const HXRectangle &rect, uint2 radius) override;
    void drawarc(const HXRectangle &rect, uint2 start, uint2 angle) override;
    void fillarc(const HXRectangle &rect, uint2 start, uint2 angle) override;
    void drawimage(drawable *mask, drawable *image, int2 sx, int2 sy, uint2 width, uint2 height,
                   int2 dx, int2 dy, drawable *, uint4 ink) override;

    // A picture from its own size word on: the interface carries no other length, so the
    // caller's buffer must hold at least that many bytes (drawpicture takes the length).
    void drawpict(uint1 *data, const HXRectangle &frame, const HXRectangle &clip) override;
    // A picture of size bytes with its frame on frame, clipped also to clip; false when it
    // is malformed.
    bool drawpicture(const uint1 *data, size_t size, const HXRectangle &frame,
                     const HXRectangle &clip);

    void setstatus(const char *) override {}
    Boolean setdest(drawable *d, uint2 depthkind) override;
    void cleardest() override { setdest(nullptr, 0); }
    drawable *getdest() override { return dest; }
    void setfunction(uint4 ink) override;
    void setgraphicsexposures(Boolean on, HXStack *) override { exposures = on; }
    void copyarea(drawable *source, drawable *destination, int2 depth, int2 sx, int2 sy,
                  uint2 width, uint2 height, int2 dx, int2 dy, uint4 ink) override;
    void copyplane(drawable *source, drawable *destination, int2 sx, int2 sy, uint2 width,
                   uint2 height, int2 dx, int2 dy, uint4 ink, uint4 pixel) override;

    // Geometry and handles (HXScreenDC.cpp).
    Boolean open() override;
    Boolean close(Boolean force) override;
    uint2 getwidth() override { return width; }
    uint2 getheight() override { return height; }
    uint2 getmaxpoints() override { return 32767; }
    uint2 getvclass() override { return vclass; }
    uint2 getpad() override { return 32; }
    drawable *getroot() override { return root; }
    uint4 dtouint4(drawable *d) override;
    Boolean uint4topixmap(uint4 id, drawable *&d) override;
    Boolean uint4towindow(uint4 id, drawable *&d) override;

    // Colours (HXScreenDCColors.cpp).
    Boolean rawalloccolor(HXColor *color) override;
    void rawfreecolor(HXColor &) override {}
    void rawquerycolors(HXColor *colors, uint2 count) override;
    void rawquerycolor(HXColor &color) override;
    void rawcreatecmap() override {}
    void rawstorecolors() override;
    void getpaletteentry(uint4 index, HXColor &color) override;
    uint4 matchcolor(HXColor &color, Boolean exact) override;
    Boolean alloccolor(HXColor &color, Boolean layout) override;
    void freecolor(HXColor &color) override;
    void querycolor(HXColor &color, Boolean layout) override;
    void checklock() override;
    void fixcolors();
    // The palette of a screen of 8 bits or fewer (none on direct screens).
    const std::vector<HXRGB> *getpalette() const { return vclass == 3 ? &palette : nullptr; }
    // The use count of a palette entry.
    uint2 getusecount(uint4 index) const;

    // Pixmaps and image buffers (HXScreenDCPixmaps.cpp).
    drawable *createpixmap(uint2 width, uint2 height, uint2 depth, Boolean purge) override;
    void freepixmap(drawable *&d) override;
    void resizepixmaps(drawable *&image, drawable *&mask, uint2 width, uint2 height,
                       drawable *&savedmask, drawable *&savedimage, uint2 savedwidth,
                       uint2 savedheight, HXBitmap *&maskbuffer, HXBitmap *&alphabuffer,
                       HXBitmap *&savedalpha) override;
    Boolean getpixmapgeometry(drawable *d, uint2 &width, uint2 &height, uint2 &depth) override;
    HXBitmap *createimage(uint2 depth, uint2 width, uint2 height, Boolean set, uint1 value,
                          Boolean platform, Boolean) override;
    void destroyimage(HXBitmap *image) override;
    HXBitmap *copyimage(HXBitmap *source, Boolean invert) override;
    void putimage(HXBitmap *image, int2 sx, int2 sy, int2 dx, int2 dy, uint2 width,
                  uint2 height) override;
    HXBitmap *getimage(drawable *d, int2 x, int2 y, uint2 width, uint2 height,
                       Boolean platform) override;
    void flipimage(HXBitmap *, int2, int2) override {}

    // Cursors (HXScreenDCCursors.cpp).
    void resetcursors() override;
    void setcursor(drawable *window, Cursor *cursor) override;
    Cursor *createcursor(drawable *mask, drawable *image, uint2 width, uint2 height, int2 xhot,
                         int2 yhot, HXColor *colors, uint2 ncolors) override;
    void freecursor(Cursor *cursor) override;
    // The cursor shown now (none before the first setcursor).
    const Cursor *getshowncursor() const { return shown; }

    // Regions (HXScreenDCRegions.cpp).
    OpaqueRgnHandle *createregion() override;
    void destroyregion(OpaqueRgnHandle *r) override;
    void unionrectwithregion(HXRectangle &rect, OpaqueRgnHandle *source,
                             OpaqueRgnHandle *dest) override;
    void subtractregion(OpaqueRgnHandle *a, OpaqueRgnHandle *b, OpaqueRgnHandle *result) override;
    void setoffsetregion(OpaqueRgnHandle *r, int2 x, int2 y) override;
    void setregion(OpaqueRgnHandle *r) override;

    // Snapshots (HXScreenDCSnapshot.cpp).
    // Brings the screen image up to date: the windows' part draws the backdrop and the
    // windows into it; here the screen image is left as it is.
    virtual void composite() {}
    // The composited screen as a PNG file.
    bool writescreenpng(const char *path);
    // A pixmap's pixels as a PNG file; false for a drawable the screen does not hold.
    bool writepixmappng(drawable *d, const char *path);

    // The layer below, for the windows' part and for tests.
    HXPixmap *getscreenpixmap() { return screen; }
    HXPort &getport() { return port; }
    // The drawable behind a handle or pointer the screen holds, else none.
    drawable *checkdrawable(drawable *d) const;
    Cursor *checkcursor(Cursor *c) const;
    OpaqueRgnHandle *checkregion(OpaqueRgnHandle *r) const;
    uint4 getink() const { return ink; }

protected:
    uint2 width, height, depth;
    uint2 vclass = 5;
    HXPixmap *screen = nullptr;     // the composited screen image, owned
    drawable *root = nullptr;       // the whole screen as a drawable (getimage of none)
    drawable *hidden = nullptr;     // where drawing goes without a destination
    drawable *dest = nullptr;
    HXPort port;
    HXHandletable drawables;
    HXHandletable regions;
    HXHandletable cursors;

    // Drawing state.
    uint2 linewidth = 1;
    uint4 ink = 3;
    Boolean exposures = false;
    HXColor lastforeground = {};
    HXPixmap *tile = nullptr;       // the tile of the tiled fill, owned
    HXFontStruct *textfont = nullptr;

    // Colour state of a palette screen.
    std::vector<HXRGB> palette;
    Boolean directmap = false;
    Boolean fixedmap = false;
    Boolean fullmap = false;
    Boolean lockedmap = false;
    Boolean opened = false;

    // Regions.
    int2 regionx = 0, regiony = 0;

    const Cursor *shown = nullptr;
    uint4 busystep = 0;

    // Registers a new drawable over a pixmap it takes; none when the table is full.
    drawable *newdrawable(uint1 kind, HXPixmap *pixmap);
    void deletedrawable(drawable *d);
    // The pixmap that drawing goes to now.
    HXPixmap *destpixmap() { return dest != nullptr ? dest->pixmap : hidden->pixmap; }
    // The pen offset: half the line width.
    int2 penoffset() const { return (int2)(linewidth >> 1); }
    HXBox tobox(const HXRectangle &r) const;
    // The common copier: both drawables already checked.
    void copybits(drawable *source, drawable *destination, int2 sx, int2 sy, uint2 width,
                  uint2 height, int2 dx, int2 dy, uint2 mode, HXRGB fore, HXRGB back);
    // A window's area that another window covers, and the invalidation of part of a window
    // to be drawn again: the windows' part fills them in.
    virtual void coveredregion(drawable *, HXRegion &covered) { covered.clear(); }
    virtual void invalidate(drawable *, const HXRegion &) {}
    // The pixmap that a drawable's pixel values follow on this screen.
    std::vector<HXRGB> tablefordepth(uint2 depth) const;
    void freecolortable();
};

// The QuickDraw-style transfer mode of an ink (0-25), and of the pen (pattern modes).
uint2 HXS_inkmode(uint4 ink);
uint2 HXS_penmode(uint4 ink);
// The largest power of two not above n, at least 4.
uint2 HXS_powerof2(uint2 n);

#endif
