// The image control: a rectangle on a card that shows a picture, animates GIF frames,
// can be rotated, scaled, cropped and painted on, and is stored in stack files.
//
// The stored form (blocks, mask, colour table while decoding) is an HXImagedata; the
// colour table and the flags also live in the object part, which the record writes, and
// are handed to the stored form before every compress or decompress. The working pixels
// are 32-bit 0x00RRGGBB bitmaps, one per frame with its own mask, and the screen pixmaps
// drawn from them are made when the image is drawn and dropped when the pixels change.
//
// Sources: HXImage.cpp (life cycle, users, timer, mouse), HXImageRecord.cpp,
// HXImageProps.cpp.
#ifndef HX_IMAGE_H
#define HX_IMAGE_H

#include <string>
#include <vector>

#include "images/HXImagedata.h"
#include "objects/HXControl.h"

constexpr uint1 HX_IMAGE_TAG = 14;
constexpr uint1 HX_BLEND_INK = 18;

// Image flags of the object's flags word beyond those of the stored form.
#define IF_PIXEL_SIZE 0x800000      // the stored pixel size differs from the rectangle
#define IF_ALWAYS_BUFFER 0x1000000
#define IF_ANGLE 0x4000000          // the angle is not 0 and is stored

// Run-time state bits of images.
#define IS_FILE_FAILED 0x2          // the referenced file could not be read
#define IS_GIVEN_MASK 0x100000      // maskpm came from "maskpixmapid" and is not owned
#define IS_GIVEN_IMAGE 0x200000     // imagepm came from "imagepixmapid" and is not owned
#define IS_CHANGED 0x400000         // the pixels changed since they were compressed
#define IS_BACKWARDS 0x1000000      // palindrome frames step backwards
#define IS_START_TIMER 0x2000000    // start the frame timer at the next draw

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

public:
    HXImage();
    HXImage(const HXImage &source);
    ~HXImage() override;
    HXImage &operator=(const HXImage &) = delete;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    void open() override;
    void close() override;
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
    uint2 getpixwidth() const { return pixwidth; }
    uint2 getpixheight() const { return pixheight; }
    int2 getxhot() const { return xhot; }
    int2 getyhot() const { return yhot; }
    uint2 getangle() const { return angle; }
    uint2 getblendlevel() const { return blendlevel; }
    uint2 getframecount() const { return (uint2)stored.frames.size(); }
    uint4 getcompression() const { return flags & HXI_KIND; }

    // The working pixels. Decoded on demand from the stored form or the file; false when
    // there are none (an empty image, a picture, damaged data).
    bool decode();
    // The current frame's pixels, or none.
    HXImageFrame *frame();
    // The alpha plane, or none.
    HXBitmap *getalpha() { return decode() ? stored.alphaimage : nullptr; }
    // Takes bitmap (32-bit 0x00RRGGBB) and mask (1 bit or none) as the single frame of a
    // painted image, compressed again at once; false, with nothing changed, when the stored
    // form cannot be made.
    bool setpixels(HXBitmap *bitmap, HXBitmap *mask, HXBitmap *alpha);
    // The pixels changed in place: they are compressed again before the next save, copy or
    // clone, and the pixmaps rebuilt at the next draw.
    void changed();
    // Rebuilds the stored form from changed pixels.
    void recompress();
    // Drops the stored data, the working pixels and the pixmaps.
    void freeraw();
    // Reads the pixels again from the stored form or the file.
    void reopen();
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
    // The pixmaps of the current frame for drawing; none for an image without pixels.
    drawable *getimagepm();
    drawable *getmaskpm();
    const HXBitmap *displayedimage() { return getimagepm() != nullptr ? dispimage : nullptr; }
    const HXBitmap *displayedmask() { return getimagepm() != nullptr ? dispmask : nullptr; }
    const HXBitmap *displayedalpha() { return getimagepm() != nullptr ? dispalpha : nullptr; }

    // Drawing (HXImageDraw.cpp). The part (sx, sy, sw, sh) of the shown pixels at (dx, dy).
    void drawme(HXDC *dc, int2 sx, int2 sy, uint2 sw, uint2 sh, int2 dx, int2 dy);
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
    void freedisplay();
    bool builddisplay();
    void setframetimer();
    void alphablend(HXUIDC *screen, drawable *target, int2 sx, int2 sy, uint2 sw, uint2 sh,
                    int2 dx, int2 dy, uint1 weight, const HXBitmap *alpha);
};

#endif
