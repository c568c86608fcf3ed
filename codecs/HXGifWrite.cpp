// The GIF writer: one image block, no interlace, the colour table of the image (plus a
// white transparent entry for the pixels outside the mask), LZW codes of up to 12 bits.
//
// The compressor hashes strings into 5003 slots; once all 4096 codes are given out no more
// strings are added and no clear code is sent, so the data go on with 12-bit codes, which
// every reader accepts. True-colour pixels are first reduced to the screen's first 255
// palette colours with error diffusion through a colour cube of this call's own.
#include <cstring>
#include <memory>

#include "codecs/HXCodec.h"
#include "codecs/HXColorCube.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"

namespace {

// Turns a bitmap into a complete GIF byte stream in one pass over the sink. The encoder first
// settles the colour table, which may rewrite the caller's bitmap and colours in place, then
// flattens the pixels to one byte each, writes the headers and hands the bytes to the compressor.
// That matches growing strings in a hash table, packs their codes into bits, and passes full bytes
// on as length-prefixed packets. The colour count must be final before the header, since it fixes
// both the table size and the first code width.
constexpr int4 HSIZE = 5003;
constexpr uint4 MAXMAXCODE = 4096;

// The LZW compressor's state for one file.
class GIFCompressor {
    HXImageSink &sink;
    // A slot holds the key (pixel << 12) + prefix code, or -1 when empty; codetab has the string's
    // code at the same index.
    int4 htab[HSIZE];
    uint2 codetab[HSIZE];
    uint4 nbits = 0, maxcode = 0, clearcode = 0, eofcode = 0, freeent = 0;
    uint4 accum = 0, accumbits = 0;
    uint1 packet[256];
    uint4 packetlength = 0;

    void char_out(uint1 c)
    {
        packet[packetlength++] = c;
        if (packetlength >= 254)
            flush_char();
    }
    // An empty packet is not written, because a zero length byte would end the image data early.
    void flush_char()
    {
        if (packetlength == 0)
            return;
        sink.put((uint1)packetlength);
        sink.write(packet, packetlength);
        packetlength = 0;
    }
    void output(uint4 code)
    {
        // Fewer than 8 bits are left over from the last call, so with a 12-bit code at most 19 are
        // in use. Codes go in low bits first.
        accum &= (1u << accumbits) - 1;
        accum |= code << accumbits;
        accumbits += nbits;
        while (accumbits >= 8) {
            char_out((uint1)accum);
            accum >>= 8;
            accumbits -= 8;
        }
        // The width grows only after the code is out, in step with a reader, whose table runs one
        // string behind. Starting from 3 bits, freeent reaches 8 after two strings, so the third
        // data code is still 3 bits and the next has 4. At 12 bits maxcode is 4096, which freeent
        // cannot pass, so growth stops.
        if (freeent > maxcode) {
            nbits++;
            maxcode = nbits == 12 ? MAXMAXCODE : (1u << nbits) - 1;
        }
        if (code == eofcode) {
            while (accumbits > 0) {
                char_out((uint1)accum);
                accum >>= 8;
                accumbits = accumbits > 8 ? accumbits - 8 : 0;
            }
            flush_char();
        }
    }

public:
    explicit GIFCompressor(HXImageSink &s) : sink(s) {}

    // Every pixel must be below clearcode, or it would be read as a control code.
    void compress(uint4 initbits, const std::vector<uint1> &pixels)
    {
        nbits = initbits;
        maxcode = (1u << nbits) - 1;
        clearcode = 1u << (initbits - 1);
        eofcode = clearcode + 1;
        freeent = clearcode + 2;
        accum = accumbits = 0;
        packetlength = 0;
        const int4 hshift = 4;
        for (int4 i = 0; i < HSIZE; i++)
            htab[i] = -1;
        output(clearcode);
        uint4 ent = pixels.empty() ? 0 : pixels[0];
        for (size_t k = 1; k < pixels.size(); k++) {
            uint4 c = pixels[k];
            int4 fcode = (int4)((c << 12) + ent);
            // With c at most 255 and ent below 4096 the exclusive-or stays below 4096, so the
            // first probe is inside the table.
            int4 i = (int4)((c << hshift) ^ ent);
            if (htab[i] == fcode) {
                ent = codetab[i];
                continue;
            }
            if (htab[i] >= 0) {
                // HSIZE is prime, so any such step visits every slot, and fewer than 4096 strings
                // are stored, so the search ends.
                int4 disp = i == 0 ? 1 : HSIZE - i;
                bool found = false;
                for (;;) {
                    i -= disp;
                    if (i < 0)
                        i += HSIZE;
                    if (htab[i] == fcode) {
                        ent = codetab[i];
                        found = true;
                        break;
                    }
                    if (htab[i] <= 0)
                        break;
                }
                if (found)
                    continue;
            }
            // ent + c is new: the known prefix goes out, and c starts the next string. i now
            // points at the slot where the search stopped.
            output(ent);
            ent = c;
            if (freeent < MAXMAXCODE) {
                codetab[i] = (uint2)freeent++;
                htab[i] = fcode;
            }
        }
        output(ent);
        output(eofcode);
    }
};

// The smallest depth from 1 to 8 whose table holds n entries: 4 gives 2, 5 gives 3.
uint4 colorstobpp(uint4 n)
{
    uint4 bpp = 1;
    while (bpp < 8 && (1u << bpp) < n)
        bpp++;
    return bpp;
}

void putword(HXImageSink &sink, uint2 w)
{
    uint1 b[2] = {(uint1)w, (uint1)(w >> 8)};
    sink.write(b, 2);
}

} // namespace

uint4 HXC_encodegif(HXPicture &picture, HXBitmap *bitmap, HXImageSink &sink,
                    HXCodecOptions &options)
{
    std::vector<HXColor> &colors = picture.colors;
    uint2 w = bitmap->width, h = bitmap->height;
    if (w == 0 || h == 0)
        return 0;
    // Stopping at 255 colours leaves index 255 for transparency, so a masked picture needs no
    // merging below.
    if (options.truecolor) {
        // The screen's first 255 palette colours (a colour cube where the screen has none).
        colors.assign(255, HXColor{});
        for (uint4 i = 0; i < 255; i++) {
            HXColor &c = colors[i];
            // Cells count in base 6: 37 is red 1, green 0, blue 1, with 51 * 257 per step. Entries
            // past 215 repeat white.
            uint4 cell = i < 216 ? i : 215;
            c.red = (uint2)(cell / 36 * 51 * 257);
            c.green = (uint2)(cell / 6 % 6 * 51 * 257);
            c.blue = (uint2)(cell % 6 * 51 * 257);
            if (HXscreen != nullptr) {
                HXscreen->getpaletteentry(i, c);
                HXscreen->querycolor(c, false);
            }
        }
        HXColorCube cube;
        bool dither = options.dither;
        for (uint2 y = 0; y < h; y++) {
            uint4 *row = HXI_row32(bitmap, y);
            // The carried error starts at zero on each row, and odd rows run right to left when
            // dithering.
            int2 re = 0, ge = 0, be = 0;
            bool backwards = dither && (y & 1) != 0;
            for (uint2 k = 0; k < w; k++) {
                uint2 x = backwards ? (uint2)(w - 1 - k) : k;
                row[x] = cube.remapcolor(HXscreen, row[x], re, ge, be, dither, &colors);
            }
        }
        // The rows now hold indexes into colors, so the options must stop calling them true
        // colour.
        options.truecolor = false;
    }
    uint4 ncolors = (uint4)colors.size();
    if (ncolors == 0)
        ncolors = 1;
    uint1 map[256][3];
    memset(map, 0, sizeof map);
    for (uint4 i = 0; i < colors.size() && i < 256; i++) {
        map[i][0] = (uint1)(colors[i].red >> 8);
        map[i][1] = (uint1)(colors[i].green >> 8);
        map[i][2] = (uint1)(colors[i].blue >> 8);
    }
    const HXBitmap *mask = picture.maskfor(bitmap);
    int4 transparent = -1;
    if (mask != nullptr) {
        if (ncolors >= 256) {
            // No index is left for the transparent pixels: the last colour joins its
            // nearest neighbour and its index becomes the transparent one.
            uint4 best = 0, bestd = 0xFFFFFFFF;
            for (uint4 i = 0; i < 255; i++) {
                int4 dr = map[i][0] - map[255][0], dg = map[i][1] - map[255][1],
                     db = map[i][2] - map[255][2];
                uint4 d = (uint4)(dr * dr + dg * dg + db * db);
                // Strictly less, so the lowest index wins a tie.
                if (d < bestd) {
                    bestd = d;
                    best = i;
                }
            }
            for (uint2 y = 0; y < h; y++) {
                uint4 *row = HXI_row32(bitmap, y);
                for (uint2 x = 0; x < w; x++)
                    if (row[x] == 255)
                        row[x] = best;
            }
            ncolors = 255;
        }
        transparent = (int4)ncolors;
        map[ncolors][0] = map[ncolors][1] = map[ncolors][2] = 255;
    }
    std::vector<uint1> pixels((size_t)w * h);
    for (uint2 y = 0; y < h; y++) {
        const uint4 *row = HXI_row32(bitmap, y);
        uint1 *out = &pixels[(size_t)y * w];
        for (uint2 x = 0; x < w; x++) {
            // An index outside the table becomes colour 0, which also keeps it below the
            // compressor's clear code.
            uint4 p = row[x] < ncolors ? row[x] : 0;
            if (mask != nullptr && !HXI_getbit(mask, x, y))
                p = (uint4)transparent;
            out[x] = (uint1)p;
        }
    }
    // Four colours and a mask make 5 entries, so bpp is 3 and the table has 8 entries, 24 bytes;
    // the spare ones stay black from the memset.
    uint4 bpp = colorstobpp(ncolors + (transparent >= 0 ? 1 : 0));
    uint4 start = sink.written();
    // The transparency block below belongs to the 89a format.
    sink.write(transparent >= 0 ? "GIF89a" : "GIF87a", 6);
    putword(sink, w);
    putword(sink, h);
    sink.put((uint1)(0x80 | ((bpp - 1) << 5) | (bpp - 1)));
    sink.put(0);
    sink.put(0);
    sink.write(map, 3u << bpp);
    if (transparent >= 0) {
        uint1 gce[8] = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, (uint1)transparent, 0x00};
        sink.write(gce, 8);
    }
    sink.put(0x2C);
    putword(sink, 0);
    putword(sink, 0);
    putword(sink, w);
    putword(sink, h);
    sink.put(0);
    // GIF needs a minimum code size of 2 even for a two-colour image.
    uint4 mincode = bpp < 2 ? 2 : bpp;
    sink.put((uint1)mincode);
    {
        // The tables take about 30 KB, kept on the heap rather than the stack.
        std::unique_ptr<GIFCompressor> lzw(new GIFCompressor(sink));
        lzw->compress(mincode + 1, pixels);
    }
    // The zero-length block ends the image data, and the semicolon ends the file.
    sink.put(0);
    sink.put(';');
    // Single writes are not checked; a failure shows here as 0, and bytes already in the sink
    // before the call are not counted.
    return sink.ok() ? sink.written() - start : 0;
}
