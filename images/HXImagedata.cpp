// The stored form of an image: its blocks, compression into them, decoding out of them, and
// import from and export to image files.
//
// Import recognises a file by its first 32 bytes: GIF, PNG, JPEG and PICT files are kept
// byte for byte as the single block; BMP, XBM, XPM and netpbm files are decoded and stored
// in the own run-length format. A file that fails leaves the name, the rectangle and the
// stored form as they were.
#include "images/HXImagedata.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "codecs/HXPict.h"
#include "raster/HXRaster.h"
#include "system/HXStream.h"
#include "system/HXLimits.h"

bool HXImageSink::write(const void *bytes, uint4 n)
{
    if (failed)
        return false;
    if (memory != nullptr) {
        if (n > HX_MAX_FILE - memory->size()) {
            failed = true;
            return false;
        }
        memory->insert(memory->end(), (const uint1 *)bytes, (const uint1 *)bytes + n);
    } else if (n != 0 && IO_write(bytes, 1, n, stream) != IO_NORMAL) {
        failed = true;
        return false;
    }
    count += n;
    return true;
}

HXImagedata::~HXImagedata() { freeworking(); }

void HXImagedata::freeworking()
{
    for (HXImageFrame &f : frames) {
        HXI_freebitmap(f.image);
        HXI_freebitmap(f.mask);
    }
    frames.clear();
    HXI_freebitmap(maskimage);
    HXI_freebitmap(alphaimage);
}

namespace {

HXBitmap *copybitmap(const HXBitmap *b)
{
    if (b == nullptr)
        return nullptr;
    HXBitmap *c = HXI_newbitmap(b->depth, b->width, b->height, false);
    if (c != nullptr)
        memcpy(c->data, b->data, (size_t)b->bytes_per_line * b->height);
    return c;
}

// Reads what is left of a stream; false on a read error or past the file limit. The size
// the stream tells is only the first guess (a byte more, so that a file of that size ends
// in the first read): a stream that cannot tell, or a file that grows, is read on in
// pieces.
template <class Bytes>
bool readrest(IO_header *stream, Bytes &out)
{
    out.clear();
    int64_t at = HXS_tell(stream);
    int64_t known = HXS_fsize(stream) - (at < 0 ? 0 : at);
    size_t want = known > 0 && (uint64_t)known < HX_MAX_FILE ? (size_t)known + 1 : 65536;
    for (;;) {
        size_t used = out.size();
        out.resize(used + want);
        uint4 n = (uint4)want;
        IO_stat stat = IO_read(out.data() + used, 1, n, stream);
        out.resize(used + (stat == IO_ERROR ? 0 : n));
        if (stat == IO_ERROR || out.size() > HX_MAX_FILE)
            return false;
        if (stat == IO_EOF || n == 0)
            return true;
        want = 65536;
    }
}

// An allocator whose resize leaves new bytes as they come: a file read whole is written
// over at once, and clearing tens of megabytes first costs as much as the read.
template <class T>
struct Unset : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = Unset<U>;
    };
    Unset() = default;
    template <class U>
    Unset(const Unset<U> &) {}
    template <class U>
    void construct(U *p) noexcept
    {
        ::new ((void *)p) U;
    }
    template <class U, class... A>
    void construct(U *p, A &&...a)
    {
        ::new ((void *)p) U(std::forward<A>(a)...);
    }
};
using FileBytes = std::vector<uint1, Unset<uint1>>;

bool startswith(const uint1 *b, const char *s) { return memcmp(b, s, strlen(s)) == 0; }

// The pixel size a kept file's header gives: the logical screen of a GIF, the IHDR of a
// PNG, the first frame header of a JPEG. False when the header is not there.
bool keptsize(const std::vector<uint1> &f, uint4 kind, uint2 &w, uint2 &h)
{
    size_t n = f.size();
    if (kind == HXI_GIF) {
        if (n < 10)
            return false;
        w = (uint2)(f[6] | f[7] << 8);
        h = (uint2)(f[8] | f[9] << 8);
        return true;
    }
    if (kind == HXI_PNG) {
        if (n < 24 || memcmp(&f[12], "IHDR", 4) != 0 || f[16] != 0 || f[17] != 0 || f[20] != 0
            || f[21] != 0)
            return false;
        w = (uint2)(f[18] << 8 | f[19]);
        h = (uint2)(f[22] << 8 | f[23]);
        return true;
    }
    // JPEG: segments after the start marker until a start of frame (C0-CF but C4, C8, CC).
    size_t at = 2;
    while (at + 4 <= n) {
        if (f[at] != 0xFF)
            return false;
        uint1 m = f[at + 1];
        if (m == 0xFF) {
            at++;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
            at += 2;
            continue;
        }
        size_t len = (size_t)f[at + 2] << 8 | f[at + 3];
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (at + 9 > n)
                return false;
            h = (uint2)(f[at + 5] << 8 | f[at + 6]);
            w = (uint2)(f[at + 7] << 8 | f[at + 8]);
            return true;
        }
        if (len < 2)
            return false;
        at += 2 + len;
    }
    return false;
}

// The row alignment the stored form records.
constexpr uint4 ROWPAD = 32 / 8 & HXI_PAD;

} // namespace

// Compression.

bool HXImagedata::ownform(uint1 paintcompression) const
{
    return paintcompression != HXI_PAINT_GIF && paintcompression != HXI_PAINT_JPEG
           && paintcompression != HXI_PAINT_PNG && alphaimage == nullptr;
}

void HXImagedata::describe(const HXBitmap *bitmap)
{
    tallycolors(bitmap, true);
    pixwidth = bitmap->width;
    pixheight = bitmap->height;
    blocks.clear();
    maskdata.clear();
    flags = (flags & ~(HXI_KIND | HXI_EXTRA_COLOR | HXI_PAD)) | ROWPAD;
}

bool HXImagedata::compress(HXBitmap *bitmap, uint1 paintcompression)
{
    uint4 pad = ROWPAD;
    pixwidth = bitmap->width;
    pixheight = bitmap->height;
    if (!ownform(paintcompression)) {
        std::vector<uint1> file;
        file.reserve((size_t)bitmap->height * bitmap->bytes_per_line / 8 + 64);
        HXImageSink sink(file);
        uint4 kind, n;
        if (alphaimage != nullptr || paintcompression == HXI_PAINT_PNG) {
            kind = HXI_PNG;
            n = encode_png(bitmap, sink, HXgamma);
        } else if (paintcompression == HXI_PAINT_JPEG) {
            kind = HXI_JPEG;
            n = encode_jpeg(bitmap, sink, HXjpegquality);
        } else {
            kind = HXI_GIF;
            n = encode_gif(bitmap, sink);
        }
        if (n == 0)
            return false;
        blocks.clear();
        blocks.push_back(std::move(file));
        maskdata.clear();
        flags = (flags & ~(HXI_KIND | HXI_EXTRA_COLOR | HXI_PAD)) | kind | pad;
        return true;
    }
    std::vector<std::vector<uint1>> made;
    uint4 w = bitmap->width, h = bitmap->height;
    if (flags & HXI_TRUE_COLOR) {
        made.emplace_back();
        // Rows of a 32-bit bitmap are exactly 4w bytes, so the words run on across rows.
        true_encode((const uint4 *)bitmap->data, w * h, made.back());
    } else if (colors.size() <= 8) {
        std::vector<HXBitmap *> planes = imagetoplanes(bitmap);
        if (planes.size() != colors.size())
            return false;
        for (HXBitmap *&p : planes) {
            made.emplace_back();
            encode_plane(p, made.back());
            HXI_freebitmap(p);
        }
    } else {
        bool nibbles = colors.size() <= 16;
        uint4 rowbytes = nibbles ? (w + 1) / 2 : w;
        std::vector<uint1> packed((size_t)rowbytes * h, 0);
        for (uint2 y = 0; y < h; y++) {
            const uint4 *row = HXI_row32(bitmap, y);
            uint1 *out = &packed[(size_t)y * rowbytes];
            for (uint4 x = 0; x < w; x++) {
                if (nibbles)
                    out[x / 2] |= (uint1)((row[x] & 0xF) << (x & 1 ? 4 : 0));
                else
                    out[x] = (uint1)row[x];
            }
        }
        made.emplace_back();
        run_encode(packed.data(), (uint4)packed.size(), made.back());
    }
    blocks = std::move(made);
    maskdata.clear();
    if (const HXBitmap *mask = maskfor(bitmap))
        encode_plane(mask, maskdata);
    flags = (flags & ~(HXI_KIND | HXI_EXTRA_COLOR | HXI_PAD)) | pad;
    return true;
}

void HXImagedata::setsingle(HXBitmap *image)
{
    HXImageFrame f;
    f.image = image;
    f.mask = copybitmap(maskimage);
    frames.push_back(f);
}

uint1 HXImagedata::storepixels(HXBitmap *image)
{
    if (keeppixels) {
        if (maskimage != nullptr && maskfor(image) == nullptr)
            HXI_freebitmap(maskimage);
        for (HXImageFrame &f : frames) {
            HXI_freebitmap(f.image);
            HXI_freebitmap(f.mask);
        }
        frames.clear();
        setsingle(image);
        return IO_NORMAL;
    }
    countcolors(image, true);
    bool stored = compress(image, HXpaintcompression);
    HXI_freebitmap(image);
    return stored ? IO_NORMAL : IO_ERROR;
}

bool HXImagedata::decompress()
{
    freeworking();
    uint4 kind = getcompression();
    if (kind == HXI_PICT || blocks.empty())
        return false;
    if (kind == HXI_GIF)
        return decode_gif();
    if (kind == HXI_PNG)
        return decode_png(HXgamma);
    if (kind == HXI_JPEG)
        return decode_jpeg();
    if ((uint64_t)pixwidth * pixheight > HXI_MAX_PIXELS || pixwidth == 0 || pixheight == 0)
        return false;
    HXBitmap *image = HXI_newbitmap(32, pixwidth, pixheight);
    if (image == nullptr)
        return false;
    uint4 w = pixwidth, h = pixheight;
    size_t ncolors = colors.size();
    if (flags & HXI_TRUE_COLOR) {
        true_decode(blocks[0].data(), (uint4)blocks[0].size(), (uint4 *)image->data, w * h);
        for (uint4 i = 0; i < w * h; i++)
            ((uint4 *)image->data)[i] &= 0xFFFFFF;
    } else if (ncolors <= 8) {
        HXBitmap *plane = HXI_newbitmap(1, pixwidth, pixheight);
        if (plane == nullptr) {
            HXI_freebitmap(image);
            return false;
        }
        for (size_t k = 0; k < ncolors && k < blocks.size(); k++) {
            memset(plane->data, 0, (size_t)plane->bytes_per_line * h);
            decode_plane(blocks[k].data(), (uint4)blocks[k].size(), plane);
            uint4 rgb = colorrgb((uint4)k);
            for (uint2 y = 0; y < h; y++) {
                uint4 *row = HXI_row32(image, y);
                for (uint2 x = 0; x < w; x++)
                    if (HXI_getbit(plane, x, y))
                        row[x] |= rgb;
            }
        }
        HXI_freebitmap(plane);
    } else {
        bool extra = (flags & HXI_EXTRA_COLOR) != 0;
        uint4 bits = ncolors < 16 || (ncolors == 16 && !extra)     ? 4
                     : ncolors < 256 || (ncolors == 256 && !extra) ? 8
                                                                   : 16;
        uint4 rowbytes = bits == 4 ? (w + 1) / 2 : w * bits / 8;
        std::vector<uint1> buffer((size_t)rowbytes * h, 0);
        run_decode(blocks[0].data(), (uint4)blocks[0].size(), buffer.data(), (uint4)buffer.size());
        for (uint2 y = 0; y < h; y++) {
            const uint1 *in = &buffer[(size_t)y * rowbytes];
            uint4 *row = HXI_row32(image, y);
            for (uint4 x = 0; x < w; x++) {
                uint4 index = bits == 4   ? (in[x / 2] >> (x & 1 ? 4 : 0)) & 0xF
                              : bits == 8 ? in[x]
                                          : (uint4)in[2 * x] << 8 | in[2 * x + 1];
                row[x] = colorrgb(index);
            }
        }
    }
    if (!maskdata.empty()) {
        maskimage = HXI_newbitmap(1, pixwidth, pixheight);
        if (maskimage != nullptr)
            decode_plane(maskdata.data(), (uint4)maskdata.size(), maskimage);
    }
    setsingle(image);
    return true;
}

// Import.

uint1 HXImagedata::read_file(IO_header *stream)
{
    std::vector<uint1> bytes;
    if (!readrest(stream, bytes))
        return IO_ERROR;
    blocks.clear();
    blocks.push_back(std::move(bytes));
    maskdata.clear();
    return IO_NORMAL;
}

uint1 HXImagedata::import(const char *path, IO_header *stream, IO_header *maskstream)
{
    uint1 head[32];
    uint4 n = sizeof head;
    if (IO_read(head, 1, n, stream) != IO_NORMAL || n != sizeof head
        || HXS_seek_set(stream, 0) != IO_NORMAL)
        return IO_ERROR;
    uint2 oldwidth = pixwidth, oldheight = pixheight;
    uint1 stat = IO_ERROR;
    uint4 kept = 0;
    if (startswith(head, "GIF")) {
        if (startswith(head + 3, "87a") || startswith(head + 3, "89a"))
            kept = HXI_GIF;
        else
            return IO_ERROR;
    } else if (head[0] == 0x89 && startswith(head + 1, "PNG"))
        kept = HXI_PNG;
    else if (head[0] == 0xFF && head[1] == 0xD8)
        kept = HXI_JPEG;
    if (kept != 0) {
        stat = read_file(stream);
        if (stat == IO_NORMAL) {
            flags = (flags & ~HXI_KIND) | kept;
            // The pixels are decoded when the image opens; the file's header gives their
            // size now, so that the rectangle takes it at once.
            freeworking();
            uint2 w, h;
            if (keptsize(blocks[0], kept, w, h)) {
                pixwidth = w;
                pixheight = h;
            }
        }
    } else if (startswith(head, "BM") || startswith(head, "#define")
               || startswith(head, "/* XPM */") || (head[0] == 'P' && head[1] >= '1' && head[1] <= '6')) {
        // The file is decoded from the stream's own memory image: a mapped file's pages
        // are the page cache's, where a copy of a photo's bytes would need fresh ones.
        FileBytes copy;
        const uint1 *bytes;
        uint4 size;
        if (HXS_readimage(stream, HXmmap)) {
            bytes = (const uint1 *)stream->buffer;
            size = stream->length;
        } else if (readrest(stream, copy)) {
            bytes = copy.data();
            size = (uint4)copy.size();
        } else
            return IO_ERROR;
        if (size > HX_MAX_FILE)
            return IO_ERROR;
        if (head[0] == 'B')
            stat = read_bmp(bytes, size);
        else if (head[0] == '#')
            stat = read_xbm(bytes, size);
        else if (head[0] == '/')
            stat = read_xpm(bytes, size);
        else {
            FileBytes mask;
            HXI_freebitmap(maskimage);
            stat = IO_NORMAL;
            if (maskstream != nullptr) {
                stat = readrest(maskstream, mask) ? read_pbm(mask.data(), (uint4)mask.size(), true)
                                                  : (uint1)IO_ERROR;
            }
            if (stat == IO_NORMAL)
                stat = read_pbm(bytes, size, false);
        }
    } else {
        // A picture, after a 512-byte file header when the first 8 bytes are zero.
        uint4 start = 0;
        if (memcmp(head, "\0\0\0\0\0\0\0\0", 8) == 0) {
            start = 512;
            n = sizeof head;
            if (HXS_seek_set(stream, 512) != IO_NORMAL || IO_read(head, 1, n, stream) != IO_NORMAL
                || n != sizeof head)
                return IO_ERROR;
        }
        if (head[10] == 0x00 && head[11] == 0x11 && head[12] == 0x02 && head[13] == 0xFF) {
            int2 top = (int2)(head[2] << 8 | head[3]), left = (int2)(head[4] << 8 | head[5]);
            int2 bottom = (int2)(head[6] << 8 | head[7]), right = (int2)(head[8] << 8 | head[9]);
            if (HXS_seek_set(stream, (int4)start) != IO_NORMAL)
                return IO_ERROR;
            stat = read_file(stream);
            if (stat == IO_NORMAL) {
                flags = (flags & ~HXI_KIND) | HXI_PICT;
                pixwidth = (uint2)(right - left);
                pixheight = (uint2)(bottom - top);
            }
        }
        // Anything else would be an XWD dump, which this engine does not read.
    }
    if (stat != IO_NORMAL) {
        pixwidth = oldwidth;
        pixheight = oldheight;
        return IO_ERROR;
    }
    if (!(flags & HXI_LOCK_LOC)) {
        rect.width = pixwidth;
        rect.height = pixheight;
    }
    if (name.empty() && path != nullptr) {
        const char *slash = strrchr(path, '/');
        name = slash != nullptr ? slash + 1 : path;
    }
    return IO_NORMAL;
}

void HXImagedata::paste_pict(std::vector<uint1> pict)
{
    HXBox frame;
    freeworking();
    if (HXS_pictureframe(pict.data(), pict.size(), frame)) {
        pixwidth = (uint2)(frame.right - frame.left);
        pixheight = (uint2)(frame.bottom - frame.top);
        rect.width = pixwidth;
        rect.height = pixheight;
    }
    blocks.clear();
    blocks.push_back(std::move(pict));
    maskdata.clear();
    flags = (flags & ~HXI_KIND) | HXI_PICT;
}

void HXImagedata::set_gif(const uint1 *gif, uint4 size)
{
    blocks.clear();
    blocks.emplace_back(gif, gif + size);
    maskdata.clear();
    flags = (flags & ~HXI_KIND) | HXI_GIF;
}

// Export.

uint1 HXImagedata::write_pbm_mask(HXImageSink &sink)
{
    char header[32];
    int len = snprintf(header, sizeof header, "P4\n%d %d\n", pixwidth, pixheight);
    sink.write(header, (uint4)len);
    uint4 rowbytes = ((uint4)pixwidth + 7) / 8;
    std::vector<uint1> row(rowbytes, 0xFF);
    const HXBitmap *mask = maskimage != nullptr && maskimage->width == pixwidth
                                   && maskimage->height == pixheight
                               ? maskimage
                               : nullptr;
    for (uint2 y = 0; y < pixheight; y++) {
        if (mask != nullptr)
            memcpy(row.data(), mask->data + (size_t)y * mask->bytes_per_line, rowbytes);
        sink.write(row.data(), rowbytes);
    }
    return sink.ok() ? IO_NORMAL : IO_ERROR;
}

uint1 HXImagedata::exportimage(IO_header *stream, IO_header *maskstream, HXExecPoint &ep,
                               uint1 format, const HXImageFrame *current)
{
    HXImagedata out;
    out.flags = flags & (HXI_DONT_DITHER);
    // The pixels are read where they are; a bitmap is made here only for a picture's
    // drawing, for colour indices and for the GIF writer, which rewrites what it is given.
    const HXBitmap *source = nullptr;
    HXBitmap *made = nullptr;
    HXImagedata scratch;
    if (current != nullptr && current->image != nullptr) {
        source = current->image;
        out.maskimage = copybitmap(current->mask);
    } else if (getcompression() == HXI_PICT) {
        // A picture has no working form of its own: it is drawn, on white, at its size.
        std::unique_ptr<HXPixmap> canvas(HXPixmap::create(pixwidth, pixheight, 32));
        if (canvas != nullptr && !blocks.empty()) {
            canvas->fill(0xFFFFFF);
            HXPort port(canvas.get());
            HXS_drawpicture(port, blocks[0].data(), blocks[0].size(),
                            {0, 0, (int4)pixwidth, (int4)pixheight});
            made = HXI_newbitmap(32, pixwidth, pixheight, false);
            if (made != nullptr)
                for (uint2 y = 0; y < pixheight; y++)
                    for (uint2 x = 0; x < pixwidth; x++)
                        HXI_row32(made, y)[x] = canvas->getrgb(x, y) & 0xFFFFFF;
            source = made;
        }
    } else {
        scratch.flags = flags;
        scratch.blocks = blocks;
        scratch.maskdata = maskdata;
        scratch.colors = colors;
        scratch.pixwidth = pixwidth;
        scratch.pixheight = pixheight;
        if (scratch.decompress()) {
            source = scratch.frames[0].image;
            out.maskimage = copybitmap(scratch.frames[0].mask);
        }
    }
    if (source == nullptr) {
        HXI_freebitmap(out.maskimage);
        return IO_ERROR;
    }
    out.pixwidth = source->width;
    out.pixheight = source->height;
    // JPEG and PPM files hold colours, not indices: without a mask (whose hidden pixels
    // become the first colour) the count would change no byte of them.
    if ((format == HXI_PAINT_GIF || format == HXI_PAINT_PNG) || out.maskfor(source) != nullptr)
        out.tallycolors(source, true);
    else
        out.flags |= HXI_TRUE_COLOR;
    const HXBitmap *pixels = source;
    if (!(out.flags & HXI_TRUE_COLOR) || format == HXI_PAINT_GIF) {
        HXBitmap *own = made != nullptr ? made : HXI_newbitmap(32, source->width, source->height, false);
        if (own == nullptr) {
            HXI_freebitmap(out.maskimage);
            return IO_ERROR;
        }
        if (!(out.flags & HXI_TRUE_COLOR))
            out.toindices(source, own);
        else if (own != source)
            for (uint2 y = 0; y < source->height; y++)
                memcpy(HXI_row32(own, y), HXI_row32(source, y), (size_t)source->width * 4);
        made = own;
        pixels = own;
    }
    std::vector<uint1> memory;
    std::unique_ptr<HXImageSink> sink(stream != nullptr ? new HXImageSink(stream)
                                                        : new HXImageSink(memory));
    uint4 n;
    switch (format) {
    case HXI_PAINT_GIF:
        n = out.encode_gif(made, *sink);
        break;
    case HXI_PAINT_JPEG:
        n = out.encode_jpeg(pixels, *sink, HXjpegquality);
        break;
    case HXI_PAINT_PNG:
        n = out.encode_png(pixels, *sink, HXgamma);
        break;
    default:
        n = out.encode_pbm(pixels, *sink);
        break;
    }
    HXI_freebitmap(made);
    bool ok = n != 0 && sink->ok();
    // What the C library still buffers fails only when it is written: a full disk must
    // fail the export, not the close after it.
    if (ok && stream != nullptr && stream->file != nullptr)
        ok = fflush(stream->file) == 0;
    if (ok && maskstream != nullptr) {
        HXImageSink masksink(maskstream);
        ok = out.write_pbm_mask(masksink) == IO_NORMAL
             && (maskstream->file == nullptr || fflush(maskstream->file) == 0);
    }
    if (ok && stream == nullptr)
        ok = ep.copysvalue((const char *)memory.data(), (uint4)memory.size());
    return ok ? IO_NORMAL : IO_ERROR;
}
