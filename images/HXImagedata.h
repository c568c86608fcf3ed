// The pixels of an image: the stored form a stack file holds, and its import from and
// export to image files through the codecs.
//
// The stored form is either the engine's own run-length format (planes for 1 to 8 colours,
// packed indices for more, 32-bit words for true colour, a 1-bit mask plane) or the bytes
// of a GIF, JPEG, PNG or PICT file kept exactly as they came. Decoding gives the working
// pixels as 32-bit 0x00RRGGBB bitmaps, one per animation frame, each with its own 1-bit
// mask (set = opaque) or none; the image object turns them into screen pixmaps.
//
// Sources: HXImagedata.cpp (blocks, compress, decompress, import and export) and
// HXImageColors.cpp (colour counting); the file formats and the run-length code are in
// codecs/.
#ifndef HX_IMAGEDATA_H
#define HX_IMAGEDATA_H

#include <string>
#include <vector>

#include "codecs/HXCodec.h"
#include "codecs/HXColorCube.h"
#include "system/HXDefs.h"
#include "system/HXLimits.h"
#include "foundation/HXGeometry.h"
#include "raster/HXBitmap.h"

class HXExecPoint;
class HXUIDC;
class IO_header;

// Bits of the image's flags word (saved with the object record).
enum {
    HXI_KIND = 0x460000,            // the compression kind
    HXI_RLE = 0,
    HXI_GIF = 0x20000,
    HXI_JPEG = 0x40000,
    HXI_PNG = 0x60000,
    HXI_PICT = 0x400000,
    HXI_DONT_DITHER = 0x4000,
    HXI_TRUE_COLOR = 0x8000,        // the own format holds 32-bit pixels
    HXI_FROM_FILE = 0x10000,        // the pixels come from the file named by filename
    HXI_EXTRA_COLOR = 0x80000,      // one more colour than the count: indices one size wider
    HXI_REPEAT_SET = 0x100000,      // the repeat count is stored
    HXI_PALINDROME = 0x200000,
    HXI_CONSTANT_MASK = 0x2000000,
    HXI_LOCK_LOC = 0x8000000,
    HXI_PAD = 0x7                   // the screen's row alignment in bytes, set by compress
};

// "paintcompression" values.
enum {
    HXI_PAINT_GIF = HXC_PAINT_GIF,
    HXI_PAINT_JPEG = HXC_PAINT_JPEG,
    HXI_PAINT_RLE = 6,
    HXI_PAINT_PNG = HXC_PAINT_PNG
};
// The export code of the PPM writer (every code but the three above writes PPM).
constexpr uint1 HXI_EXPORT_PPM = HXC_EXPORT_PPM;

// The picture's fields (colours, size, hot spot, repeat count, name) and its working form
// are the image's own: the colour table, name and size are saved with the object record.
class HXImagedata : public HXPicture {
public:
    // The stored form. Fields of the object that the image shares (the flags word, the
    // colour table, the name and the rectangle) live here while the image holds them.
    uint4 flags = 0;
    std::vector<std::vector<uint1>> blocks;    // data and sizes
    std::vector<uint1> maskdata;               // empty: no mask
    uint2 colorslots = 0;                      // bit n: colour slot n is set
    HXRectangle rect = {0, 0, 0, 0};

    HXImagedata() = default;
    HXImagedata(const HXImagedata &) = delete;
    HXImagedata &operator=(const HXImagedata &) = delete;

    uint4 getcompression() const { return flags & HXI_KIND; }

    // One 1-bit bitmap per colour from a bitmap of 32-bit indices and maskimage; sets the
    // colour-slot mask. Empty when memory runs out.
    std::vector<HXBitmap *> imagetoplanes(const HXBitmap *bitmap);

    // Builds the stored form from a bitmap of 32-bit elements (indices into colors, or
    // 0x00RRGGBB pixels with HXI_TRUE_COLOR) and maskimage, by paintcompression (4, 5, 7
    // file formats, anything else the own format; an alpha plane always makes a PNG).
    // The bitmap may be overwritten. False when an encoder fails: the stored form is then
    // unchanged.
    bool compress(HXBitmap *bitmap, uint1 paintcompression);
    // Whether compress makes the engine's own planes (which it fails to make only when
    // memory runs out) rather than a file format.
    bool ownform(uint1 paintcompression) const;
    // What compress sets for the own form from a bitmap of 0x00RRGGBB pixels, but the
    // blocks and mask data, which are emptied: the colour table, flags and size. The
    // bitmap is left as it is.
    void describe(const HXBitmap *bitmap);
    // Decodes the stored form into frames (at least one on success) and maskimage (the
    // first frame's mask); false, with no frames, for a PICT, an image without blocks or
    // data that cannot be decoded at all. Damaged data decodes to what came before the
    // damage.
    bool decompress();

    // Import and export (HXImagedata.cpp).
    // Fills the image from an image file (and, for netpbm files, an optional PBM mask
    // file): 0 on success, 2 on failure, with the name and rectangle left alone.
    uint1 import(const char *path, IO_header *stream, IO_header *maskstream);
    // One block of the stream's remaining bytes: 0, or 2 when the read fails.
    uint1 read_file(IO_header *stream);
    // The whole of a file the engine stores in its own form (BMP, XBM, XPM, netpbm),
    // decoded by its codec and stored: 0, or 2 when it cannot be read. With ismask a PBM
    // becomes maskimage, for the image read after it.
    uint1 readpixels(const HXCodec &codec, const uint1 *file, uint4 length, bool ismask = false);
    // A picture's bytes, taken over as the stored form (kind PICT).
    void paste_pict(std::vector<uint1> pict);
    // A GIF's bytes as the single block (kind GIF): the built-in button icons.
    void set_gif(const uint1 *gif, uint4 size);
    // Writes the image as a file of the export format (4 GIF, 5 JPEG, 7 PNG, any other PPM)
    // to stream, or into ep's value when stream is none, and its mask as a PBM to
    // maskstream when given. current is the pixels shown now (the image's current frame);
    // none: the stored form decoded. 0 on success, 2 on failure.
    uint1 exportimage(IO_header *stream, IO_header *maskstream, HXExecPoint &ep, uint1 format,
                      const HXImageFrame *current = nullptr);
    // Writes bitmap (32-bit indices into colors, or pixels with HXI_TRUE_COLOR) with
    // maskimage and alphaimage through the codec: the bytes written, 0 on failure. The
    // GIF writer may overwrite the bitmap's elements; it leaves the image indexed.
    uint4 encode(const HXCodec &codec, HXBitmap *bitmap, HXImageSink &sink);

    // Colours (HXImageColors.cpp).
    // Turns a bitmap of 0x00RRGGBB pixels into indices of a new colour table in order of
    // first appearance (with setflags the colour-slot mask too), or, beyond 256 colours,
    // leaves the pixels and sets HXI_TRUE_COLOR. Pixels outside maskimage are not counted;
    // when none is left the table holds black alone.
    void countcolors(HXBitmap *bitmap, bool setflags);
    // countcolors without changing the pixels: the table and flags alone.
    void tallycolors(const HXBitmap *bitmap, bool setflags);
    // After tallycolors found at most 256 colours: the index of each pixel of bitmap in
    // the table written to dest (of bitmap's size, may be bitmap), 0 outside maskimage.
    void toindices(const HXBitmap *bitmap, HXBitmap *dest) const;
    // A bitmap of 0x00RRGGBB pixels from one of indices; none when memory runs out.
    HXBitmap *indicestorgb(const HXBitmap *indices) const;
    // Gives the pixels outside mask (of pixels' size) the colour export writes there:
    // index 0 of the table the visible pixels make (black when none is visible). Beyond
    // 256 colours no table is made, and they stay as they are: black, as decoding leaves
    // them.
    static void hidemasked(HXBitmap *pixels, const HXBitmap *mask);
    // Makes the pixels outside mask (of pixels' size) 0, as decoding leaves them: without
    // a colour table (past 256 colours) that is what they show.
    static void clearhidden(HXBitmap *pixels, const HXBitmap *mask);

    // Set before import: a file the engine stores in its own form (BMP, XPM, grey and
    // colour netpbm maps) is left decoded, as the first frame of 0x00RRGGBB pixels with
    // maskimage, and no stored form is made, so that a caller makes it only when it is
    // needed.
    bool keeppixels = false;

private:
    // A reader's decoded 0x00RRGGBB pixels (taken over) stored, or with keeppixels kept
    // as the working form: 0, or 2 when they cannot be stored.
    uint1 storepixels(HXBitmap *image);
    // A 1-bit bitmap (set = black) stored as the planes of black and white.
    bool storeplanes(HXBitmap *black);
    // What the codecs are told of this image.
    HXCodecOptions options() const;
};

#endif
