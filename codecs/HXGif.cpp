// The GIF reader: every image block of a GIF 87a or 89a file becomes one frame, composited
// onto the running canvas of the logical screen.
//
// A frame shows the whole canvas after its block is drawn: pixels of the transparent index
// leave what the canvas held there, and the frame's mask is the canvas's opacity (none
// when every pixel is opaque). The block's disposal then prepares the canvas for the next
// one: 2 clears the block's rectangle to transparent, 3 puts back the canvas as it was
// before the block. A local colour table applies to its own block only. The graphic
// control's delay and disposal stay in force for later blocks until another one changes
// them; its transparency applies to the next block only.
//
// The LZW decoder takes codes of up to 12 bits; a full table keeps its codes until the
// next clear code. Data that ends without an end code ends the block with what came
// before; a code beyond the table fails the block, which ends the decoding, keeping the
// frames made before it.
#include <cstring>

#include "codecs/HXCodec.h"
#include "system/HXLimits.h"

namespace {

constexpr uint4 MAXCODES = 4096;

// A bounded reader over the block's bytes.
struct Input {
    const uint1 *p;
    const uint1 *end;

    bool get(uint1 *out, uint4 n)
    {
        if ((size_t)(end - p) < n)
            return false;
        memcpy(out, p, n);
        p += n;
        return true;
    }
    bool byte(uint1 &b) { return get(&b, 1); }
    // Skips data sub-blocks up to and including the empty one.
    void skipblocks()
    {
        uint1 n;
        while (byte(n) && n != 0) {
            if ((size_t)(end - p) < n) {
                p = end;
                return;
            }
            p += n;
        }
    }
};

inline uint2 le16(const uint1 *b) { return (uint2)(b[0] | b[1] << 8); }

// Decodes one block's LZW data into pixels (width * height indices; pixels past them
// are dropped). False when the data is damaged beyond a clean stop.
bool readimage(Input &in, uint1 *pixels, uint2 width, uint2 height, bool interlaced)
{
    uint1 mincode;
    if (!in.byte(mincode) || mincode < 1 || mincode > 11)
        return false;
    // Rows in the order the data gives them.
    std::vector<uint2> rows(height);
    if (interlaced) {
        static const uint2 start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        uint4 k = 0;
        for (int pass = 0; pass < 4; pass++)
            for (uint4 r = start[pass]; r < height; r += step[pass])
                rows[k++] = (uint2)r;
    } else
        for (uint2 r = 0; r < height; r++)
            rows[r] = r;

    const uint4 clear = 1u << mincode, endcode = clear + 1;
    static uint2 prefix[MAXCODES];
    static uint1 suffix[MAXCODES];
    static uint1 first[MAXCODES];
    static uint2 length[MAXCODES];
    static uint1 stack[MAXCODES + 1];
    for (uint4 i = 0; i < clear; i++) {
        prefix[i] = 0;
        suffix[i] = first[i] = (uint1)i;
        length[i] = 1;
    }
    uint4 codesize = mincode + 1u, next = clear + 2, prev = MAXCODES;
    uint4 bits = 0, nbits = 0, blockleft = 0;
    // A block without columns takes no pixels: its rows count as done.
    uint4 x = 0, rowi = width == 0 ? height : 0;
    uint1 *row = height > 0 ? pixels + (size_t)rows[0] * width : pixels;
    bool done = false;

    // Rows in their own order follow one another: a code's string goes straight into
    // place, last byte first, and the bytes past the block are walked over unwritten.
    const size_t total = interlaced ? 0 : (size_t)width * height;
    size_t pos = 0;
    auto emit = [&](uint4 code) {
        uint4 n = length[code];
        if (!interlaced) {
            if (pos + n > total) {
                if (pos >= total)
                    return;
                for (; n > total - pos; n--)
                    code = prefix[code];
            }
            uint1 *start = pixels + pos, *d = start + n;
            for (uint4 c = code;; c = prefix[c]) {
                *--d = suffix[c];
                if (d == start)
                    break;
            }
            pos += n;
            return;
        }
        uint1 *s = stack + n;
        for (uint4 c = code;; c = prefix[c]) {
            *--s = suffix[c];
            if (s == stack)
                break;
        }
        for (uint4 i = 0; i < n && rowi < height; i++) {
            row[x] = stack[i];
            if (++x == width) {
                x = 0;
                if (++rowi < height)
                    row = pixels + (size_t)rows[rowi] * width;
            }
        }
    };

    while (!done) {
        // The next code, least significant bits first, across sub-blocks.
        while (nbits < codesize) {
            if (blockleft == 0) {
                uint1 n;
                if (!in.byte(n) || n == 0)
                    return true;   // the data ends: the block is what came so far
                blockleft = n;
            }
            uint1 b;
            if (!in.byte(b))
                return true;
            blockleft--;
            bits |= (uint4)b << nbits;
            nbits += 8;
        }
        uint4 code = bits & ((1u << codesize) - 1);
        bits >>= codesize;
        nbits -= codesize;
        if (code == clear) {
            codesize = mincode + 1;
            next = clear + 2;
            prev = MAXCODES;
            continue;
        }
        if (code == endcode)
            break;
        if (prev == MAXCODES) {
            if (code >= clear)
                return false;
            emit(code);
            prev = code;
            continue;
        }
        if (code > next || (code == next && next >= MAXCODES))
            return false;
        if (next < MAXCODES) {
            // code == next: the string of prev and its own first byte.
            prefix[next] = (uint2)prev;
            first[next] = first[prev];
            suffix[next] = code == next ? first[prev] : first[code];
            length[next] = (uint2)(length[prev] + 1);
            next++;
            if (next == (1u << codesize) && codesize < 12)
                codesize++;
        }
        emit(code);
        prev = code;
    }
    // The rest of the data sub-blocks.
    if (blockleft > 0) {
        if ((size_t)(in.end - in.p) < blockleft)
            in.p = in.end;
        else
            in.p += blockleft;
    }
    in.skipblocks();
    return true;
}

void readtable(const uint1 *rgb, uint4 count, std::vector<uint4> &table)
{
    table.resize(count);
    for (uint4 i = 0; i < count; i++)
        table[i] = (uint4)rgb[3 * i] << 16 | (uint4)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
}

// A block drawn whose frame is not taken yet: its disposal, delay and rectangle.
struct Shown {
    bool on = false;
    uint1 disposal = 0;
    uint2 delay = 0;
    uint2 left = 0, top = 0, width = 0, height = 0;
};

// The running picture of the logical screen: its pixels, in a bitmap that the last frame
// takes over, and which of them some block has drawn.
struct Canvas {
    HXBitmap *image = nullptr;
    std::vector<uint1> opaque;
    uint2 w = 0, h = 0;

    ~Canvas() { HXI_freebitmap(image); }
    uint4 *pixels() { return (uint4 *)image->data; }

    // The frame the canvas shows now, with its delay: a copy, or with last the canvas
    // itself. False when memory runs out.
    bool frame(uint2 delay, bool last, HXImageFrame &f)
    {
        size_t n = (size_t)w * h;
        f.delay = delay > 0 ? delay : 1;
        bool allopaque = memchr(opaque.data(), 0, n) == nullptr;
        f.image = last ? image : HXI_newbitmap(32, w, h, false);
        f.mask = allopaque ? nullptr : HXI_newbitmap(1, w, h);
        if (f.image == nullptr || (!allopaque && f.mask == nullptr)) {
            if (!last)
                HXI_freebitmap(f.image);
            HXI_freebitmap(f.mask);
            f.image = nullptr;
            return false;
        }
        if (last)
            image = nullptr;
        else
            memcpy(f.image->data, pixels(), n * 4);
        if (f.mask != nullptr)
            for (uint2 y = 0; y < h; y++) {
                uint1 *m = HXI_row(f.mask, y);
                uint4 *row = HXI_row32(f.image, y);
                const uint1 *o = &opaque[(size_t)y * w];
                for (uint2 x = 0; x < w; x++)
                    if (o[x])
                        m[x >> 3] |= (uint1)(0x80 >> (x & 7));
                    else
                        row[x] = 0;
            }
        return true;
    }

    // Takes the frame of the block shown, then does its disposal: 2 clears its rectangle
    // to transparent, 3 puts back the canvas saved before it was drawn. False when memory
    // runs out.
    bool dispose(Shown &shown, std::vector<HXImageFrame> &frames, const std::vector<uint4> &saved,
                 std::vector<uint1> &savedopaque)
    {
        HXImageFrame f;
        if (!frame(shown.delay, false, f))
            return false;
        frames.push_back(f);
        shown.on = false;
        uint4 *cv = pixels();
        if (shown.disposal == 0x08) {
            for (uint2 y = 0; y < shown.height; y++) {
                size_t at = (size_t)(shown.top + y) * w + shown.left;
                memset(&cv[at], 0, (size_t)shown.width * 4);
                memset(&opaque[at], 0, shown.width);
            }
        } else if (shown.disposal == 0x0C) {
            memcpy(cv, saved.data(), (size_t)w * h * 4);
            opaque.swap(savedopaque);
        }
        return true;
    }
};

// A GIF of another version than these two is not read.
HXCodecMatch recognise(const uint1 *head, size_t n)
{
    if (n < 3 || memcmp(head, "GIF", 3) != 0)
        return HXC_NO;
    return n >= 6 && (memcmp(head + 3, "87a", 3) == 0 || memcmp(head + 3, "89a", 3) == 0)
               ? HXC_YES
               : HXC_REFUSED;
}

bool decode(const uint1 *bytes, size_t size, HXPicture &picture, const HXCodecOptions &options)
{
    std::vector<HXImageFrame> &frames = picture.frames;
    std::vector<HXColor> &colors = picture.colors;
    Input in = {bytes, bytes + size};
    uint1 header[13];
    if (!in.get(header, 13))
        return false;
    uint2 w = le16(header + 6), h = le16(header + 8);
    uint1 packed = header[10];
    if (w == 0 || h == 0 || (uint64_t)w * h > HXI_MAX_PIXELS)
        return false;
    picture.pixwidth = w;
    picture.pixheight = h;
    uint4 count = 2u << (packed & 7);
    std::vector<uint4> global;
    if (packed & 0x80) {
        std::vector<uint1> rgb(count * 3);
        if (!in.get(rgb.data(), count * 3))
            return false;
        readtable(rgb.data(), count, global);
    } else {
        // No global table: a grey ramp from black to white.
        global.resize(count);
        for (uint4 i = 0; i < count; i++) {
            uint4 v = count > 1 ? i * 255 / (count - 1) : 0;
            global[i] = v << 16 | v << 8 | v;
        }
    }
    colors.clear();
    for (uint4 p : global) {
        HXColor c = {};
        c.pixel = p;
        c.red = (uint2)((p >> 16) * 257);
        c.green = (uint2)((p >> 8 & 255) * 257);
        c.blue = (uint2)((p & 255) * 257);
        colors.push_back(c);
    }

    size_t npixels = (size_t)w * h;
    Canvas canvas;
    canvas.w = w;
    canvas.h = h;
    canvas.image = HXI_newbitmap(32, w, h);
    if (canvas.image == nullptr)
        return false;
    canvas.opaque.assign(npixels, 0);
    std::vector<uint4> saved;
    std::vector<uint1> savedopaque;
    std::vector<uint1> pixels;
    // A block's frame is taken when the next block begins, and its disposal done then,
    // so that the last frame can take the canvas itself instead of a copy.
    Shown pending;
    uint64_t made = 0;
    bool transparent = false;
    uint1 transindex = 0, disposal = 0;
    uint2 delay = 0;
    uint1 b;
    while (in.byte(b)) {
        if (b == ';')
            break;
        if (b == '!') {
            uint1 label, n;
            if (!in.byte(label) || !in.byte(n))
                break;
            if (label == 0xF9 && n == 4) {
                uint1 gce[4];
                if (!in.get(gce, 4))
                    break;
                if (gce[0] & 1) {
                    transparent = true;
                    transindex = gce[3];
                }
                disposal = gce[0] & 0x1C;
                delay = le16(gce + 1);
            } else if ((size_t)(in.end - in.p) < n)
                break;
            else
                in.p += n;
            in.skipblocks();
            continue;
        }
        if (b != ',')
            continue;
        uint1 desc[9];
        if (!in.get(desc, 9))
            break;
        uint2 left = le16(desc), top = le16(desc + 2), bw = le16(desc + 4), bh = le16(desc + 6);
        if ((left & 0x8000) || (top & 0x8000) || left + bw > w || top + bh > h)
            break;
        std::vector<uint4> local;
        const std::vector<uint4> *table = &global;
        if (desc[8] & 0x80) {
            uint4 n = 1u << ((desc[8] & 7) + 1);
            std::vector<uint1> rgb(n * 3);
            if (!in.get(rgb.data(), n * 3))
                break;
            readtable(rgb.data(), n, local);
            table = &local;
        }
        made += npixels;
        if (made > HXI_MAX_PIXELS)
            break;
        pixels.assign((size_t)bw * bh, 0);
        if (!readimage(in, pixels.data(), bw, bh, (desc[8] & 0x40) != 0))
            break;
        if (pending.on && !canvas.dispose(pending, frames, saved, savedopaque))
            break;
        uint4 *cv = canvas.pixels();
        std::vector<uint1> &opaque = canvas.opaque;
        if (disposal == 0x0C) {
            saved.assign(cv, cv + npixels);
            savedopaque = opaque;
        }
        for (uint2 y = 0; y < bh; y++)
            for (uint2 x = 0; x < bw; x++) {
                uint1 i = pixels[(size_t)y * bw + x];
                if (transparent && i == transindex)
                    continue;
                size_t at = (size_t)(top + y) * w + left + x;
                // Indices past the table show black.
                cv[at] = i < table->size() ? (*table)[i] : 0;
                opaque[at] = 1;
            }
        if (frames.empty() && !options.repeatset)
            picture.repeatcount = -1;
        pending = {true, disposal, delay, left, top, bw, bh};
        transparent = false;
    }
    if (pending.on) {
        HXImageFrame f;
        if (canvas.frame(pending.delay, true, f))
            frames.push_back(f);
    }
    // A graphic control after the last block takes its transparent colour out of the table.
    if (transparent && transindex < colors.size())
        colors.erase(colors.begin() + transindex);
    if (frames.empty())
        return false;
    HXBitmap *&maskimage = picture.maskimage;
    maskimage = nullptr;
    if (frames[0].mask != nullptr) {
        maskimage = HXI_newbitmap(1, w, h);
        if (maskimage != nullptr)
            memcpy(maskimage->data, frames[0].mask->data,
                   (size_t)maskimage->bytes_per_line * h);
    }
    return true;
}

// The logical screen.
bool size(const uint1 *f, size_t n, uint2 &w, uint2 &h)
{
    if (n < 10)
        return false;
    w = (uint2)(f[6] | f[7] << 8);
    h = (uint2)(f[8] | f[9] << 8);
    return true;
}

} // namespace

// The writer is in HXGifWrite.cpp.
uint4 HXC_encodegif(HXPicture &picture, HXBitmap *bitmap, HXImageSink &sink,
                    HXCodecOptions &options);

const HXCodec HXC_gif = {"gif", HXC_PICTURE, HXC_PAINT_GIF, recognise, decode,
                         HXC_encodegif, nullptr, nullptr, size};
