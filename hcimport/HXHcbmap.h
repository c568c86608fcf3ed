// HyperCard pictures: the BMAP decoder and the records of card pictures, icons and cursors.
//
// A BMAP block holds a card's or a background's picture as two 1-bit planes, a mask and an
// image, each compressed with HyperCard's byte-oriented opcodes; 'ICON' and 'CURS'
// resources are plain 1-bit bitmaps. A decoded plane never reads past its compressed data
// nor writes past its rows and their 64 rows of spare room: the decoder stops at either
// limit and logs it, keeping what it decoded. In every plane a set bit is black (image) or
// opaque (mask), the most significant bit of a byte its leftmost pixel.
#ifndef HX_HCBMAP_H
#define HX_HCBMAP_H

#include <memory>
#include <vector>

#include "foundation/HXDLlist.h"
#include "foundation/HXGeometry.h"
#include "hcimport/HXHcbytes.h"
#include "system/HXLimits.h"

class HXImage;
class HXImagedata;

// One 1-bit plane, rows of rowbytes bytes.
struct HXHcplane {
    uint2 width = 0;
    uint2 height = 0;
    uint4 rowbytes = 0;
    std::vector<uint1> bits;

    HXHcplane() = default;
    // A white plane; rowbytes 0 takes the width rounded up to 32 bits.
    HXHcplane(uint2 w, uint2 h, uint4 rb = 0);
    bool pixel(uint4 x, uint4 y) const
    {
        return x < width && y < height && (bits[y * rowbytes + x / 8] & (0x80 >> (x % 8))) != 0;
    }
};

// Decodes one plane of width (a multiple of 32) by height pixels from data. The plane is
// as far as the decoding got: it stops at an unknown opcode, at the end of the data or of
// the plane's room, adding a log line.
HXHcplane convert_bitmap(HXHcbytes data, uint2 width, uint2 height);
// Puts the decoder's pattern table back to its first contents, for a new import.
void hc_resetpatterns();

class HXHcbmap : public HXDLlist {
public:
    uint4 id = 0;
    HXRectangle imagerect = {0, 0, 0, 0};   // where the picture lies on its card
    HXRectangle maskrect = {0, 0, 0, 0};
    uint1 visible = true;
    std::unique_ptr<HXHcplane> mask;        // none without a mask plane
    std::unique_ptr<HXHcplane> image;       // none without an image plane
    char *name = nullptr;                   // resource name (icons and cursors), owned
    int2 hotx = 1;                          // cursor hot spot
    int2 hoty = 1;

    HXHcbmap() = default;
    HXHcbmap(const HXHcbmap &) = delete;
    HXHcbmap &operator=(const HXHcbmap &) = delete;
    ~HXHcbmap() override;

    // Reads a BMAP block and decodes its planes; always IO_NORMAL.
    IO_stat parse(HXHcbytes block);
    // Fill the record from an 'ICON' or 'CURS' resource, placed after the previous one
    // of its kind; the record takes name (new[], or none).
    void icon(uint4 rid, char *rname, HXHcbytes data);
    void cursor(uint4 rid, char *rname, HXHcbytes data);
    void setvisible(uint1 v) { visible = v; }

    // The planes an image is made of: without a mask plane, one colour (black) with the
    // image plane as its own mask, so white pixels are transparent; with one, both planes
    // laid into the union of their rectangles, the mask widened to every black pixel, and
    // a second colour (white) for the opaque white pixels. Returns the number of colours:
    // 0 without an image plane, else 1 or 2 (white is then filled). The record keeps its
    // planes.
    uint2 compose(HXHcplane &black, HXHcplane &opaque, HXHcplane &white,
                  HXRectangle &rect) const;
    // The stored form of the image the record becomes: the composed planes in the
    // engine's own format (a plane for black, one for white when there is a mask, and
    // the mask), its colours, rectangle, size, name and hot spot. False without an image
    // plane. The record keeps what it has.
    bool store(HXImagedata &data) const;
    // A new image of the template's kind holding the stored form, with the record's id,
    // name, rectangle, hot spot and visibility; none without an image plane. The record
    // keeps what it has.
    HXImage *build() const;

    HXHcbmap *next() const { return static_cast<HXHcbmap *>(HXDLlist::next()); }
};

#endif
