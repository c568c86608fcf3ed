// The image control: a rectangle on a card that shows a picture, animates GIF frames,
// can be rotated, scaled, cropped and painted on, and is stored in stack files.
//
// The stored form (blocks, mask, colour table while decoding) is an HXImagedata; the
// colour table and the flags also live in the object part, which the record writes, and
// are handed to the stored form before every compress or decompress. The working pixels
// are 32-bit 0x00RRGGBB bitmaps, one per frame with its own mask; the pixels as shown
// (turned, scaled) are made when the image is drawn, and the screen pixmaps from them when
// a drawing needs them (a blend reads the pixels), both dropped when the pixels change.
//
// Sources: HXImage.cpp (life cycle, users, timer, mouse), HXImageRecord.cpp,
// HXImageProps.cpp, HXImageDraw.cpp (drawing and blending), HXImageRotate.cpp (turns and
// flips of bitmaps), HXImageEdit.cpp (the selection, crop, cut and paste, undo).
#ifndef HX_IMAGE_H
#define HX_IMAGE_H

#include <string>
#include <vector>

#include "foundation/HXNames.h"
#include "images/HXImagedata.h"
#include "objects/HXControl.h"
#include "raster/HXRaster.h"

constexpr uint1 HX_IMAGE_TAG = 14;
constexpr uint1 HX_BLEND_INK = 18;

// Image flags of the object's flags word beyond those of the stored form.
#define IF_PIXEL_SIZE 0x800000      // the stored pixel size differs from the rectangle
#define IF_ALWAYS_BUFFER 0x1000000
#define IF_ANGLE 0x4000000          // the angle is not 0 and is stored

// Run-time state bits of images.
#define IS_FILE_FAILED 0x2          // the referenced file could not be read
#define IS_FLOATING 0x2000          // the selection is lifted out of the picture
#define IS_MAGNIFY 0x4000           // magnify mode is on
#define IS_MAGDRAG 0x80000          // the magnify rectangle is being dragged
#define IS_POLYGON 0x10000          // a polygon is being drawn
#define IS_SELDRAG 0x8000           // the selection is being dragged
#define IS_STROKE 0x20000           // a paint stroke is in progress
#define IS_SELECTION 0x40000        // this image owns the paint selection
#define IS_GIVEN_MASK 0x100000      // maskpm came from "maskpixmapid" and is not owned
#define IS_GIVEN_IMAGE 0x200000     // imagepm came from "imagepixmapid" and is not owned
#define IS_CHANGED 0x400000         // the pixels changed since they were compressed
#define IS_BACKWARDS 0x1000000      // palindrome frames step backwards
#define IS_START_TIMER 0x2000000    // start the frame timer at the next draw

struct Cursor;
struct OpaqueRgnHandle;

// A brush shape: 1-bit rows, most significant bit first, and the point that follows the
// mouse.
struct HXbrushmask {
    std::vector<uint1> data;
    uint2 width = 0;
    uint2 height = 0;
    uint2 bytes_per_line = 0;
    int2 xhot = 1;
    int2 yhot = 1;
};

class HXImage : public HXControl {
    friend struct HXImageProps;

    HXImagedata stored;
    char *filename = nullptr;
    int2 xhot = 1;
    int2 yhot = 1;
    uint2 angle = 0;
    uint2 blendlevel = 50;
    uint2 pixwidth = 0;
    uint2 pixheight = 0;
    int2 currentframe = 0;
    int2 repeatcount = 0;
    int2 repeatsleft = 0;
    // Decoded: the frames are in stored.frames (the working pixels).
    bool decoded = false;
    // The pixmaps of the current frame; rebuilt when stale.
    drawable *imagepm = nullptr;
    drawable *maskpm = nullptr;
    bool pmstale = true;
    // The pixels as shown (scaled to the rectangle, rotated), which the pixmaps hold: the
    // frame's own bitmaps when it is shown as it is, else copies owned here.
    HXBitmap *dispimage = nullptr;
    HXBitmap *dispmask = nullptr;
    HXBitmap *dispalpha = nullptr;
    bool dispowned = false;
    std::vector<HXDLlist *> needs;
    // Painting draws into the pixmaps, which then hold newer pixels than the frame.
    bool pmtruth = false;
    // The pixels were set to wait for the own form, which their paint compression chose.
    bool ownlater = false;

    // The paint selection, one for the engine, in the owner's coordinates.
    struct Selection {
        HXImage *owner = nullptr;
        HXRectangle rect = {0, 0, 0, 0};
        bool floating = false;
        HXBitmap *workimage = nullptr;  // the floating pixels
        HXBitmap *workmask = nullptr;
        uint1 phase = 0;                // of the marching ants
        Tool oldtool = T_BROWSE;        // the tool before the select command
        bool hasoldtool = false;
    };
    static Selection sel;
    // The picture before the last edit, which undo swaps back.
    struct Undo {
        HXImage *owner = nullptr;
        HXBitmap *image = nullptr;
        HXBitmap *mask = nullptr;
    };
    static Undo undobuffer;
    // The stroke in progress, one for the engine.
    struct Paint {
        int2 startx = 0, starty = 0;        // card coordinates
        HXBox rubber = {0, 0, 0, 0};        // image coordinates
        HXBox changedbox = {0, 0, 0, 0};
        HXBitmap *workimage = nullptr;      // the picture before the shape
        HXBitmap *workmask = nullptr;
        HXBitmap *stamp = nullptr;          // what the brush has covered
        std::vector<HXIPoint> points;       // card coordinates
        bool secondary = false;             // button 3: the stroke clears
        uint2 polygonbutton = 1;
    };
    static Paint paint;
    // Magnify mode, one image at a time: the part of the picture the magnifier shows
    // (image coordinates) and the magnifier that shows it.
    static HXImage *magimage;
    static HXControl *magnifier;
    static HXRectangle magrect;
    static HXbrushmask brush;
    static HXbrushmask eraser;
    static HXbrushmask spray;
    bool canvasresize = false;

public:
    HXImage();
    HXImage(const HXImage &source);
    ~HXImage() override;
    HXImage &operator=(const HXImage &) = delete;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    void open() override;
    void close() override;
    Boolean mfocus(int2 x, int2 y) override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    void timer(const char *mname, HXParameter *params) override;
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

    // The objects that show this image (buttons, field text).
    void addneed(HXDLlist *user);
    void removeneed(HXDLlist *user);

    const char *getfilename() const { return filename; }
    int2 getxhot() const { return xhot; }
    int2 getyhot() const { return yhot; }
    uint4 getcompression() const { return flags & HXI_KIND; }

    // The working pixels. Decoded on demand from the stored form or the file; false when
    // there are none (an empty image, a picture, damaged data).
    bool decode();
    // The current frame's pixels, or none.
    HXImageFrame *frame();
    // The alpha plane, or none.
    HXBitmap *getalpha() { return decode() ? stored.alphaimage : nullptr; }
    // Takes bitmap (32-bit 0x00RRGGBB) and mask (1 bit or none) as the single frame of a
    // painted image. The engine's own form is compressed when it is next needed, a file
    // format at once; false, with nothing changed, when that fails.
    bool setpixels(HXBitmap *bitmap, HXBitmap *mask, HXBitmap *alpha);
    // Takes over a stored form made elsewhere (the HyperCard importer's pictures): its
    // blocks, mask, colours, kind, pixel size, hot spot, and the rectangle's size when it
    // has one.
    void takestored(HXImagedata &data);
    // The pixels changed in place: they are compressed again before the next save, copy or
    // clone, and the pixmaps rebuilt at the next draw.
    void changed();
    // Rebuilds the stored form from changed pixels.
    void recompress();
    // Drops the stored data, and with all the working pixels and the pixmaps too.
    void freeraw(bool all = true);
    // Reads the pixels again from the stored form (compressed first when they changed) or
    // the file.
    void reopen();

    // Import and export (HXImageImport.cpp), 0 on success, 2 on failure. import reads an
    // image file (and for netpbm files a PBM mask file) into the image, which takes the
    // file's name when it has none and the pixels' size unless its location is locked.
    // exportimage writes what the image shows as a file of the export format (GIF 4, JPEG
    // 5, PNG 7, any other PPM) to stream, or into ep without one, and the mask as a PBM to
    // maskstream when given.
    uint1 import(const char *path, IO_header *stream, IO_header *maskstream);
    uint1 exportimage(IO_header *stream, IO_header *maskstream, HXExecPoint &ep, uint1 format);
    // Goes to a frame, with the wrap-around and palindrome rules.
    void resetframe(int2 newframe);
    // New bitmaps of what the rectangle shows (the current frame or the given pixmap,
    // scaled to the rectangle): 32-bit pixels, the 1-bit mask, the 8-bit alpha plane; none
    // when there is nothing of the kind.
    HXBitmap *shownpixels();
    HXBitmap *shownmask();
    HXBitmap *shownalpha();
    // A copy of a 1, 8 or 32-bit bitmap scaled to a size, pixel by pixel as the screen
    // scales; none when memory runs out.
    static HXBitmap *scalebitmap(const HXBitmap *source, uint2 width, uint2 height);

    // Turns and flips (HXImageRotate.cpp), of 1, 8 and 32-bit bitmaps. Positive degrees
    // turn counter-clockwise as the screen shows. rotate_bitmap returns b itself when there
    // is nothing to turn, else a new bitmap, or none when the result cannot be made.
    static HXBitmap *rotate_bitmap(HXBitmap *b, real8 degrees, uint4 background);
    static HXBitmap *rotate_shear(HXBitmap *b, real8 degrees, uint4 background);
    static void rotate_hskew(const HXBitmap *src, HXBitmap *dst, uint2 row, int4 skew,
                             real8 fraction, uint4 background);
    static void rotate_vskew(const HXBitmap *src, HXBitmap *dst, uint2 column, int4 skew,
                             real8 fraction, uint4 background);
    // The size rotate_bitmap gives a bitmap of w by h; false when it passes what a bitmap
    // may hold.
    static bool rotatedsize(uint2 w, uint2 h, uint2 degrees, uint2 &nw, uint2 &nh);
    static HXBitmap *flip_bitmap(const HXBitmap *b, bool horizontal);
    // Shows the picture at its angle after the angle changed from previous: the rectangle
    // takes the turned size about its centre unless the location is locked. False, with
    // nothing changed, when the turned picture would be too large.
    bool rotate(uint2 previous);

    // Editing (HXImageEdit.cpp). The editable picture: the current frame alone at the
    // rectangle's size, unturned, with a mask; false for an image showing a given pixmap.
    bool initpms();
    void destroyalpha();
    // The pixmaps' pixels back into the frame after painting.
    void frompixmaps();
    // The paint undo: the picture now is what undo brings back.
    void saveundo();
    void undo(_Ustruct *us) override;
    void freeundo(_Ustruct *us) override;
    // The selection: the whole picture (the select command), lifted, stamped back, ended.
    void selimage();
    void getsel(bool cut);
    void cutoutsel();
    void stampsel();
    void endsel();
    static HXImage *getselowner();
    void flipsel(bool horizontal);
    bool rotatesel(int2 degrees);
    // To r (card coordinates), or without r the pixels cut or extended to the rectangle.
    void crop(const HXRectangle *r);
    void compute_gravity(HXRectangle &r, int2 &sx, int2 &sy);
    bool copyimage();
    void cutimage();
    void delimage();
    // Pastes a copy of from's pixels as a floating selection centred in this image.
    void pasteimage(HXImage *from);
    // Takes a picture of the screen area r (or with a window id, of that window's area r),
    // r clipped to what was taken, as the image's pixels at their size; false, with the
    // image unchanged, when the screen gives none.
    bool snapshot(HXRectangle &r, uint4 window, const char *display);

    // Bucket fill and brushes (HXImageFill.cpp). The region of b holding (x, y) whose
    // pixels all equal value, four-connected, is marked in the 1-bit fill of b's size.
    static void bucket_fill(const HXBitmap *b, uint4 value, HXBitmap *fill, int2 x, int2 y);
    static bool bucket_line(const HXBitmap *b, uint4 value, int2 x, int2 y, int2 &left,
                            int2 &right);
    // Sets the bits left to right of row y, kept to the bitmap.
    static void fill_line(HXBitmap *fill, int2 left, int2 right, int2 y);
    // ORs a shape into b with its hot spot at (x, y), within w by h.
    static void put_brush(HXBitmap *b, int2 x, int2 y, uint2 w, uint2 h,
                          const HXbrushmask &shape);
    // The brush, eraser or spray shape from this image's pixels.
    bool createbrush(Properties which);
    static void initshapes();
    static const HXbrushmask &shapeof(Tool t);

    // Magnify mode (HXImageMagnify.cpp). startmag centres the magnified part on (x, y)
    // (image coordinates) and opens the stack named "Magnify", which shows it; endmag
    // ends it, with close closing that stack too.
    static bool ispainttool(Tool t);
    static HXImage *getmagimage() { return magimage; }
    static HXControl *getmagnifier() { return magnifier; }
    static void setmagnifier(HXControl *m) { magnifier = m; }
    static constexpr int2 MAG_ZOOM = 8;
    void startmag(int2 x, int2 y);
    void endmag(Boolean close);
    // The striped frame around the magnified part.
    void drawmagrect(HXDC *dc);
    // Shows again the part of the magnifier over the card rectangle r.
    void magredrawdest(const HXRectangle &r);
    // Draws the enlarged pixels of the magnifier's area r (magnifier coordinates).
    void magredrawrect(HXDC *dc, const HXRectangle &r);
    // The magnifier's mouse (x, y in its coordinates); true when the event was taken.
    Boolean magmfocus(int2 x, int2 y);
    Boolean magmdown(uint2 which);
    Boolean magmup(uint2 which);
    Boolean magdoubledown(uint2 which);
    Boolean magdoubleup(uint2 which);
    // Whether a stroke or a drag of the magnified part is in progress.
    bool magbusy() const { return getstate(IS_STROKE | IS_SELDRAG | IS_POLYGON | IS_MAGDRAG); }

    // The paint tools (HXImagePaint.cpp).
    void startdraw(Tool t);
    void continuedraw();
    void enddraw();
    void drawsel(HXDC *dc);
    // The pixmaps of the current frame for drawing; none for an image without pixels.
    drawable *getimagepm();
    drawable *getmaskpm();

    // Drawing (HXImageDraw.cpp). The part (sx, sy, sw, sh) of the shown pixels at (dx, dy).
    void drawme(HXDC *dc, int2 sx, int2 sy, uint2 sw, uint2 sh, int2 dx, int2 dy);
    // A new cursor of the picture, which the screen keeps until it is freed, or none.
    Cursor *createcursor();
    // A cursor of the picture for the script's cursor or the default cursor (one of each
    // is kept), or none; the pattern pixmap of the picture, owned by the caller.
    Cursor *getcursor(bool forscript);
    drawable *createpat();
    // A new pixmap holding a bitmap's pixels, or none.
    static drawable *pixmapof(const HXBitmap *b);
    // The whole picture centred on (x, y), as a button's icon or a field's inline image.
    void drawcentered(HXDC *dc, int2 x, int2 y, Boolean hilite);
    // The region of the mask pixmap's set bits, at its own origin, for a shaped window;
    // none without a mask or a screen of windows. The screen owns it (destroyregion).
    OpaqueRgnHandle *makewindowregion();
    // The blend of two 0x00RRGGBB pixels at a level: each channel
    // (source * level + dest * (256 - level)) >> 8, the dest itself at 0 and the source
    // itself at 255.
    static uint4 blend(uint4 source, uint4 dest, uint1 level);
    // The level the ink and blend level give the whole image: 255 but for blend ink.
    uint1 blendweight() const;

private:
    // The colour table and flags between the object part and the stored form.
    void tostored();
    void fromstored();
    void freepms();
    // setpixels by the paint compression form; with deferown the own form waits.
    bool makestored(HXBitmap *bitmap, HXBitmap *mask, HXBitmap *alpha, uint1 form,
                    bool deferown);
    HXBitmap *showndisplay(int which);
    void freeundobuffer();
    void freedisplay();
    bool builddisplay();
    // The shown pixels, built again when stale, without pixmaps; false when there are none.
    bool currentdisplay();
    void setframetimer();
    void alphablend(HXUIDC *screen, drawable *target, int2 sx, int2 sy, uint2 sw, uint2 sh,
                    int2 dx, int2 dy, uint1 weight, const HXBitmap *alpha);
    Tool tool();
    HXBox paintbox();
    // Paints a shape with the brush's colour or pattern, or the pen's; or clears it.
    void paintregion(const HXRegion &shape, bool clear, bool brushside);
    void paintstamp(const HXBox &area, bool clear);
    void restorework(const HXBox &area);
    static void freework();
    void showchange(const HXBox &area);
    static uint4 maxpoints();
    HXRegion polyline(const std::vector<HXIPoint> &pts);
    void polygonclick(uint2 which);
    void drawpencil();
    void drawbrush(Tool t);
    void drawbucket(int4 x, int4 y);
    void startrub();
    HXBox continuerub(bool line, int4 &sx, int4 &sy, int4 &ex, int4 &ey);
    void drawshape(Tool t);
    HXRectangle magframe() const;
    void magtimer();
    bool startmagdrag();
    void continuemagdrag();
    void startselect();
    void startseldrag();
    void continueselect();
    void endselect();
};

#endif
