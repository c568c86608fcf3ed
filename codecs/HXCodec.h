// The codecs of outside picture and sound bytes behind one shape: a row per format with its
// name, a check of the first bytes, a decoder and, where the engine writes the format, an
// encoder. Import asks the table which row the first bytes of a file name; export and the
// recorder ask it for the row of the format code they were given.
//
// Picture decoders fill an HXPicture: frames of 32-bit 0x00RRGGBB bitmaps (a netpbm or XBM
// black-and-white map gives one 1-bit bitmap, set = black), a mask, an alpha plane, a
// colour table. Sound decoders find where a file's samples lie (HXSoundLayout). Every
// decoder works on bytes it has in memory and checks each length against what is there.
#ifndef HX_CODEC_H
#define HX_CODEC_H

#include <string>
#include <vector>

#include "codecs/HXSoundFile.h"
#include "foundation/HXGeometry.h"
#include "raster/HXBitmap.h"
#include "system/HXDefs.h"

class IO_header;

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

// The lines of a text picture file (XBM, XPM) as its readers take them: a line longer
// than longest bytes comes in pieces of that length.
struct HXCodecLines {
    const uint1 *p;
    const uint1 *end;
    size_t longest;

    bool next(std::string &line)
    {
        if (p >= end)
            return false;
        line.clear();
        while (p < end && *p != '\n' && line.size() < longest)
            line.push_back((char)*p++);
        if (p < end && *p == '\n')
            p++;
        return true;
    }
};

// One frame of decoded pixels.
struct HXImageFrame {
    HXBitmap *image = nullptr;      // 32-bit 0x00RRGGBB
    HXBitmap *mask = nullptr;       // 1 bit, set = opaque; none: every pixel opaque
    uint2 delay = 1;                // hundredths of a second, at least 1
};

// A picture as the codecs read and write it. The bitmaps are its own.
struct HXPicture {
    std::vector<HXColor> colors;               // index i of the pixel data is entry i
    uint2 pixwidth = 0;
    uint2 pixheight = 0;
    int2 xhot = 0;
    int2 yhot = 0;
    int2 repeatcount = -1;                     // -1 forever
    std::string name;                          // an image's own name, or one its file gives
    HXBitmap *maskimage = nullptr;             // 1 bit, set = opaque
    HXBitmap *alphaimage = nullptr;            // 8 bits, 0 transparent .. 255 opaque
    std::vector<HXImageFrame> frames;

    HXPicture() = default;
    ~HXPicture();
    HXPicture(const HXPicture &) = delete;
    HXPicture &operator=(const HXPicture &) = delete;

    // Frees the frames, mask and alpha plane.
    void freeworking();
    // A frame of one decoded bitmap (taken over), with a copy of maskimage.
    void setsingle(HXBitmap *image);
    // The pixel of colour-table entry i as 0x00RRGGBB (black past the table's end).
    uint4 colorrgb(uint4 index) const;
    // maskimage when it has bitmap's size, else none.
    const HXBitmap *maskfor(const HXBitmap *bitmap) const
    {
        return maskimage != nullptr && maskimage->width == bitmap->width
                       && maskimage->height == bitmap->height
                   ? maskimage
                   : nullptr;
    }
};

// What a decoder or encoder is told besides the bytes or pixels.
struct HXCodecOptions {
    bool truecolor = false;     // the bitmap holds pixels, not indices into colors; the GIF
                                // writer clears it when it has reduced them to a palette
    bool dither = true;         // error diffusion where true colour is reduced
    bool repeatset = false;     // the repeat count is the image's own, not the file's
    bool ismask = false;        // a netpbm map read or written as the mask
    real8 gamma = 2.2;          // the screen's
    uint2 quality = 100;        // JPEG
    uint2 width = 0;            // the size a picture is drawn at
    uint2 height = 0;
};

// What the first bytes say.
enum HXCodecMatch : uint1 {
    HXC_NO = 0,         // not this format
    HXC_YES = 1,        // this format
    HXC_REFUSED = 2     // this format's mark on a form the engine does not read
};

enum HXCodecKind : uint1 { HXC_PICTURE = 0, HXC_SOUND = 1 };

// The codes that ask for a format: "paintcompression" and the export formats, and the
// "recordformat" codes (Sound_filekind).
enum { HXC_PAINT_GIF = 4, HXC_PAINT_JPEG = 5, HXC_EXPORT_PPM = 6, HXC_PAINT_PNG = 7 };

struct HXCodec {
    const char *name;
    HXCodecKind kind;
    uint1 code;     // the code that writes this format; 0: none
    // Of a file's first n bytes (a picture's first 32, a sound's all).
    HXCodecMatch (*recognise)(const uint1 *head, size_t n);
    // Pictures: false when nothing could be decoded.
    bool (*decode)(const uint1 *bytes, size_t n, HXPicture &picture, const HXCodecOptions &options);
    // Pictures: bitmap (of 32-bit elements) with picture's colours and mask, the bytes
    // written, 0 on failure. The GIF writer may overwrite the bitmap's elements and the
    // colour table. None where the engine does not write the format.
    uint4 (*encode)(HXPicture &picture, HXBitmap *bitmap, HXImageSink &sink,
                    HXCodecOptions &options);
    // Sounds: false for a damaged or compressed file.
    bool (*decodesound)(const uint1 *bytes, uint4 n, HXSoundLayout &layout);
    // Sounds: samples (signed 16-bit most significant first when samplesize is 2, signed
    // 8-bit when 1) at rate hertz as a file of the format.
    std::string (*encodesound)(const uint1 *samples, uint4 nbytes, uint2 channels,
                               uint2 samplesize, real8 rate);
    // Pictures kept as they came: the pixel size the file's header gives, without decoding
    // it; false when the header is not there. None where the size needs the decoding.
    bool (*size)(const uint1 *bytes, size_t n, uint2 &width, uint2 &height);
};

// The first row of kind whose check claims the first bytes (match tells how), or none.
const HXCodec *HXC_recognise(HXCodecKind kind, const uint1 *head, size_t n,
                             HXCodecMatch *match = nullptr);
// The row of kind that writes the format code, or none.
const HXCodec *HXC_writer(HXCodecKind kind, uint1 code);
// The row of the name, or none.
const HXCodec *HXC_find(const char *name);

// The rows, each defined beside its codec.
extern const HXCodec HXC_gif, HXC_png, HXC_jpeg, HXC_bmp, HXC_xbm, HXC_xpm, HXC_pnm, HXC_pict,
    HXC_au, HXC_aiff, HXC_wav;

#endif
