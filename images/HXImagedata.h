// The pixels of an image: the stored form a stack file holds, and the codecs between it,
// image files and bitmaps.
//
// The stored form is either the engine's own run-length format (planes for 1 to 8 colours,
// packed indices for more, 32-bit words for true colour, a 1-bit mask plane) or the bytes
// of a GIF, JPEG, PNG or PICT file kept exactly as they came. Decoding gives the working
// pixels as 32-bit 0x00RRGGBB bitmaps, one per animation frame, each with its own 1-bit
// mask (set = opaque) or none; the image object turns them into screen pixmaps. Every
// reader works on bytes it has in memory and checks each length against what is there, so
// no file can make a reader look past its end.
//
// Sources: HXImagedata.cpp (blocks, compress, decompress, import and export),
// HXImageRLE.cpp (the run-length codes and planes), HXImageColors.cpp (colour counting,
// the colour cube and the translators to screen depths), HXImageGIF.cpp and
// HXImageGIFWrite.cpp, HXImageBMP.cpp, HXImagePBM.cpp (netpbm files read and written),
// HXImageXBM.cpp, HXImageXPM.cpp, HXImageJPEG.cpp and HXImagePNG.cpp.
#ifndef HX_IMAGEDATA_H
#define HX_IMAGEDATA_H

#include <string>
#include <vector>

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
enum { HXI_PAINT_GIF = 4, HXI_PAINT_JPEG = 5, HXI_PAINT_RLE = 6, HXI_PAINT_PNG = 7 };
// The export code of the PPM writer (every code but the three above writes PPM).
constexpr uint1 HXI_EXPORT_PPM = 6;

// A bitmap in the screen's layout (rows padded to 32 bits), freed with HXI_freebitmap or
// the screen's destroyimage. None when the size passes the pixmap limit. Cleared to 0
// unless clear is false (for a decoder that writes every row).
HXBitmap *HXI_newbitmap(uint1 depth, uint2 width, uint2 height, bool clear = true);
void HXI_freebitmap(HXBitmap *&bitmap);
inline uint4 *HXI_row32(HXBitmap *b, uint2 y) { return (uint4 *)(b->data + (size_t)y * b->bytes_per_line); }
inline uint1 *HXI_row(HXBitmap *b, uint2 y) { return (uint1 *)b->data + (size_t)y * b->bytes_per_line; }
inline const uint4 *HXI_row32(const HXBitmap *b, uint2 y)
{
    return (const uint4 *)(b->data + (size_t)y * b->bytes_per_line);
}
inline const uint1 *HXI_row(const HXBitmap *b, uint2 y)
{
    return (const uint1 *)b->data + (size_t)y * b->bytes_per_line;
}
inline bool HXI_getbit(const HXBitmap *b, uint2 x, uint2 y)
{
    return ((uint1)b->data[(size_t)y * b->bytes_per_line + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}
inline void HXI_setbit(HXBitmap *b, uint2 x, uint2 y, bool on)
{
    uint1 &c = ((uint1 *)b->data)[(size_t)y * b->bytes_per_line + (x >> 3)];
    c = on ? (uint1)(c | 0x80 >> (x & 7)) : (uint1)(c & ~(0x80 >> (x & 7)));
}

// Where an encoder's bytes go: a memory buffer that grows, or a stream. A write failure
// is kept, so an encoder checks once at its end.
class HXImageSink {
    std::vector<uint1> *memory;
    IO_header *stream;
    uint4 count = 0;
    bool failed = false;

public:
    explicit HXImageSink(std::vector<uint1> &m) : memory(&m), stream(nullptr) {}
    explicit HXImageSink(IO_header *s) : memory(nullptr), stream(s) {}
    bool write(const void *bytes, uint4 n);
    bool put(uint1 byte) { return write(&byte, 1); }
    uint4 written() const { return count; }
    bool ok() const { return !failed; }
};

// One frame of the working form.
struct HXImageFrame {
    HXBitmap *image = nullptr;      // 32-bit 0x00RRGGBB
    HXBitmap *mask = nullptr;       // 1 bit, set = opaque; none: every pixel opaque
    uint2 delay = 1;                // hundredths of a second, at least 1
};

class HXImagedata {
public:
    // The stored form. Fields of the object that the image shares (the flags word, the
    // colour table, the name and the rectangle) live here while the image holds them.
    uint4 flags = 0;
    std::vector<std::vector<uint1>> blocks;    // data and sizes
    std::vector<uint1> maskdata;               // empty: no mask
    std::vector<HXColor> colors;               // index i of the pixel data is entry i
    uint2 colorslots = 0;                      // bit n: colour slot n is set
    uint2 pixwidth = 0;
    uint2 pixheight = 0;
    int2 xhot = 0;
    int2 yhot = 0;
    int2 repeatcount = -1;                     // -1 forever; stored with HXI_REPEAT_SET
    std::string name;                          // the object's name; empty: none yet
    HXRectangle rect = {0, 0, 0, 0};

    // The working form, once decoded (decompress) or while a reader builds it.
    HXBitmap *maskimage = nullptr;             // 1 bit, set = opaque
    HXBitmap *alphaimage = nullptr;            // 8 bits, 0 transparent .. 255 opaque
    std::vector<HXImageFrame> frames;

    HXImagedata() = default;
    ~HXImagedata();
    HXImagedata(const HXImagedata &) = delete;
    HXImagedata &operator=(const HXImagedata &) = delete;

    uint4 getcompression() const { return flags & HXI_KIND; }
    // Frees the frames, mask and alpha plane.
    void freeworking();

    // The own run-length code (HXImageRLE.cpp). Encoders append to out; decoders fill the
    // destination in order, never past its end, and return the units written.
    static void run_encode(const uint1 *bytes, uint4 length, std::vector<uint1> &out);
    static uint4 run_decode(const uint1 *bytes, uint4 length, uint1 *dest, uint4 destlength);
    static void true_encode(const uint4 *words, uint4 count, std::vector<uint1> &out);
    static uint4 true_decode(const uint1 *bytes, uint4 length, uint4 *dest, uint4 destcount);
    // A 1-bit bitmap as a stream over all its rows at the stored row length
    // 4 * ceil(w / 32), pad bytes 0.
    static void encode_plane(const HXBitmap *plane, std::vector<uint1> &out);
    static void decode_plane(const uint1 *bytes, uint4 length, HXBitmap *plane);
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

    // The readers (0 or 2). Each is given the whole file.
    uint1 read_bmp(const uint1 *file, uint4 length);
    uint1 read_pbm(const uint1 *file, uint4 length, bool ismask);
    uint1 read_xbm(const uint1 *file, uint4 length);
    uint1 read_xpm(const uint1 *file, uint4 length);
    // The decoders of kept files, into frames; false when nothing could be decoded.
    bool decode_gif();
    bool decode_jpeg();
    bool decode_png(real8 screengamma);

    // The writers: the bytes written, 0 on failure. bitmap holds 32-bit indices into
    // colors, or pixels with HXI_TRUE_COLOR; the GIF and PNG writers carry maskimage,
    // the PNG writer alphaimage. The GIF writer may overwrite the bitmap's elements.
    uint4 encode_gif(HXBitmap *bitmap, HXImageSink &sink);
    uint4 encode_jpeg(const HXBitmap *bitmap, HXImageSink &sink, uint2 quality);
    uint4 encode_png(const HXBitmap *bitmap, HXImageSink &sink, real8 gamma);
    uint4 encode_pbm(const HXBitmap *bitmap, HXImageSink &sink);
    uint1 write_pbm_mask(HXImageSink &sink);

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
    // The pixel of colour-table entry i as 0x00RRGGBB (black past the table's end).
    uint4 colorrgb(uint4 index) const;
    // A bitmap of 0x00RRGGBB pixels from one of indices; none when memory runs out.
    HXBitmap *indicestorgb(const HXBitmap *indices) const;
    // Gives the pixels outside mask (of pixels' size) the colour export writes there:
    // index 0 of the table the visible pixels make (black when none is visible). Beyond
    // 256 colours no table is made, and they stay as they are.
    static void hidemasked(HXBitmap *pixels, const HXBitmap *mask);

    // maskimage when it has bitmap's size, else none.
    const HXBitmap *maskfor(const HXBitmap *bitmap) const
    {
        return maskimage != nullptr && maskimage->width == bitmap->width
                       && maskimage->height == bitmap->height
                   ? maskimage
                   : nullptr;
    }

    // Set before import: a file the engine stores in its own form (BMP, XPM, grey and
    // colour netpbm maps) is left decoded, as the first frame of 0x00RRGGBB pixels with
    // maskimage, and no stored form is made, so that a caller makes it only when it is
    // needed.
    bool keeppixels = false;

private:
    // Frames and mask made from one decoded bitmap.
    void setsingle(HXBitmap *image);
    // A reader's decoded 0x00RRGGBB pixels (taken over) stored, or with keeppixels kept
    // as the working form: 0, or 2 when they cannot be stored.
    uint1 storepixels(HXBitmap *image);
    bool storeplanes(HXBitmap *black);
};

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
