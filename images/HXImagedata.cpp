// The stored form of an image: its blocks, compression into them, decoding out of them, and
// import from and export to image files.
//
// Import asks the codecs which format a file's first 32 bytes name: GIF, PNG, JPEG and PICT
// files are kept byte for byte as the single block; BMP, XBM, XPM and netpbm files are
// decoded and stored in the own run-length format. A file that fails leaves the name, the
// rectangle and the stored form as they were.
#include "images/HXImagedata.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "codecs/HXPict.h"
#include "codecs/HXRunLength.h"
#include "system/HXStream.h"
#include "system/HXSystem.h"
#include "system/HXLimits.h"

namespace {

// Reads what is left of a stream; false on a read error, past the file limit, or once a
// termination signal came during the read. A file whose size says it is past the limit is
// refused before anything is read. The size the stream tells is only the first guess (a
// byte more, so that a file of that size ends in the first read): a stream that cannot
// tell, or a file that grows, is read on in pieces. No read takes more than a piece
// (HXS_PIECE), so that a termination signal is looked for between them.
template <class Bytes>
bool readrest(IO_header *stream, Bytes &out)
{
    out.clear();
    int64_t at = HXS_tell(stream);
    int64_t known = HXS_fsize(stream) - (at < 0 ? 0 : at);
    if (known > (int64_t)HX_MAX_FILE)
        return false;
    size_t want = known > 0 ? (size_t)known + 1 : 65536;
    // Room for the whole file at once: grown piece by piece, the bytes would be copied
    // as the vector doubles, two copies of a big file at a time.
    out.reserve(want);
    bool stop = !HXterminating;
    for (;;) {
        if (stop && HXterminating) {
            out.clear();
            return false;
        }
        size_t used = out.size();
        size_t piece = want < HXS_PIECE ? want : HXS_PIECE;
        out.resize(used + piece);
        uint4 n = (uint4)piece;
        IO_stat stat = IO_read(out.data() + used, 1, n, stream);
        out.resize(used + (stat == IO_ERROR ? 0 : n));
        if (stat == IO_ERROR || out.size() > HX_MAX_FILE)
            return false;
        if (stat == IO_EOF || n == 0)
            return true;
        want = want > piece ? want - piece : 65536;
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

// The row alignment the stored form records.
constexpr uint4 ROWPAD = 32 / 8 & HXI_PAD;

// The formats whose files the stored form keeps as they came, by their kinds.
const struct {
    uint4 kind;
    const HXCodec *codec;
} keptformats[] = {
    {HXI_GIF, &HXC_gif}, {HXI_JPEG, &HXC_jpeg}, {HXI_PNG, &HXC_png}, {HXI_PICT, &HXC_pict}};

// The kind of a kept format's codec; 0 for one the own form stores.
uint4 keptkind(const HXCodec *codec)
{
    for (const auto &k : keptformats)
        if (k.codec == codec)
            return k.kind;
    return 0;
}

const HXCodec *keptcodec(uint4 kind)
{
    for (const auto &k : keptformats)
        if (k.kind == kind)
            return k.codec;
    return nullptr;
}

} // namespace

HXCodecOptions HXImagedata::options() const
{
    HXCodecOptions o;
    o.truecolor = (flags & HXI_TRUE_COLOR) != 0;
    o.dither = !(flags & HXI_DONT_DITHER);
    o.repeatset = (flags & HXI_REPEAT_SET) != 0;
    o.gamma = HXgamma;
    o.quality = HXjpegquality;
    o.width = pixwidth;
    o.height = pixheight;
    return o;
}

uint4 HXImagedata::encode(const HXCodec &codec, HXBitmap *bitmap, HXImageSink &sink)
{
    HXCodecOptions o = options();
    uint4 n = codec.encode(*this, bitmap, sink, o);
    // The GIF writer has reduced true colour to its palette.
    if (!o.truecolor)
        flags &= ~HXI_TRUE_COLOR;
    return n;
}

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
        uint1 code = alphaimage != nullptr ? (uint1)HXI_PAINT_PNG : paintcompression;
        const HXCodec *codec = HXC_writer(HXC_PICTURE, code);
        uint4 kind = keptkind(codec);
        if (encode(*codec, bitmap, sink) == 0)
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
        HXC_trueencode((const uint4 *)bitmap->data, w * h, made.back());
    } else if (colors.size() <= 8) {
        std::vector<HXBitmap *> planes = imagetoplanes(bitmap);
        if (planes.size() != colors.size())
            return false;
        for (HXBitmap *&p : planes) {
            made.emplace_back();
            HXC_encodeplane(p, made.back());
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
        HXC_runencode(packed.data(), (uint4)packed.size(), made.back());
    }
    blocks = std::move(made);
    maskdata.clear();
    if (const HXBitmap *mask = maskfor(bitmap))
        HXC_encodeplane(mask, maskdata);
    flags = (flags & ~(HXI_KIND | HXI_EXTRA_COLOR | HXI_PAD)) | pad;
    return true;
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
    if (const HXCodec *codec = keptcodec(kind)) {
        if (!codec->decode(blocks[0].data(), blocks[0].size(), *this, options()))
            return false;
        // A file's colours under its transparent pixels are not the picture's.
        for (HXImageFrame &f : frames)
            clearhidden(f.image, f.mask);
        return true;
    }
    if ((uint64_t)pixwidth * pixheight > HXI_MAX_PIXELS || pixwidth == 0 || pixheight == 0)
        return false;
    HXBitmap *image = HXI_newbitmap(32, pixwidth, pixheight);
    if (image == nullptr)
        return false;
    uint4 w = pixwidth, h = pixheight;
    size_t ncolors = colors.size();
    if (flags & HXI_TRUE_COLOR) {
        HXC_truedecode(blocks[0].data(), (uint4)blocks[0].size(), (uint4 *)image->data, w * h);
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
            HXC_decodeplane(blocks[k].data(), (uint4)blocks[k].size(), plane);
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
        HXC_rundecode(blocks[0].data(), (uint4)blocks[0].size(), buffer.data(), (uint4)buffer.size());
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
            HXC_decodeplane(maskdata.data(), (uint4)maskdata.size(), maskimage);
    }
    setsingle(image);
    clearhidden(image, frames[0].mask);
    return true;
}

std::vector<HXBitmap *> HXImagedata::imagetoplanes(const HXBitmap *bitmap)
{
    std::vector<HXBitmap *> planes;
    uint2 n = (uint2)colors.size();
    for (uint2 k = 0; k < n; k++) {
        HXBitmap *p = HXI_newbitmap(1, bitmap->width, bitmap->height);
        if (p == nullptr) {
            for (HXBitmap *&q : planes)
                HXI_freebitmap(q);
            planes.clear();
            return planes;
        }
        planes.push_back(p);
    }
    const HXBitmap *mask = maskfor(bitmap);
    for (uint2 y = 0; y < bitmap->height; y++) {
        const uint4 *row = (const uint4 *)(bitmap->data + (size_t)y * bitmap->bytes_per_line);
        for (uint2 x = 0; x < bitmap->width; x++) {
            if (mask != nullptr && !HXI_getbit(mask, x, y))
                continue;
            if (row[x] < n)
                HXI_setbit(planes[row[x]], x, y, true);
        }
    }
    colorslots = (uint2)((1u << (n < 7 ? n : 7)) - 1);
    return planes;
}

bool HXImagedata::storeplanes(HXBitmap *black)
{
    uint4 size = black->bytes_per_line * black->height;
    std::vector<uint1> b0, b1;
    HXC_runencode((const uint1 *)black->data, size, b0);
    for (uint4 i = 0; i < size; i++)
        black->data[i] = (char)~black->data[i];
    HXC_runencode((const uint1 *)black->data, size, b1);
    blocks.clear();
    blocks.push_back(std::move(b0));
    blocks.push_back(std::move(b1));
    colors.assign(2, HXColor{});
    colors[1].red = colors[1].green = colors[1].blue = 0xFFFF;
    colors[1].pixel = 0xFFFFFF;
    colorslots = 3;
    flags &= ~(HXI_KIND | HXI_TRUE_COLOR | HXI_EXTRA_COLOR);
    maskdata.clear();
    if (maskfor(black) != nullptr)
        HXC_encodeplane(maskimage, maskdata);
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

uint1 HXImagedata::readpixels(const HXCodec &codec, const uint1 *file, uint4 length, bool ismask)
{
    HXCodecOptions o = options();
    o.ismask = ismask;
    if (!codec.decode(file, length, *this, o))
        return IO_ERROR;
    if (ismask)
        return IO_NORMAL;
    HXBitmap *image = frames.back().image;
    frames.pop_back();
    // A black-and-white map is stored as its two planes whatever keeppixels says.
    if (image->depth == 1) {
        storeplanes(image);
        HXI_freebitmap(image);
        return IO_NORMAL;
    }
    return storepixels(image);
}

uint1 HXImagedata::import(const char *path, IO_header *stream, IO_header *maskstream)
{
    uint1 head[32];
    uint4 n = sizeof head;
    if (IO_read(head, 1, n, stream) != IO_NORMAL || n != sizeof head
        || HXS_seek_set(stream, 0) != IO_NORMAL)
        return IO_ERROR;
    HXCodecMatch match;
    const HXCodec *codec = HXC_recognise(HXC_PICTURE, head, sizeof head, &match);
    // Anything else would be an XWD dump, which this engine does not read.
    if (codec == nullptr || match == HXC_REFUSED)
        return IO_ERROR;
    uint2 oldwidth = pixwidth, oldheight = pixheight;
    uint1 stat = IO_ERROR;
    uint4 kept = keptkind(codec);
    if (kept == HXI_PICT) {
        // A picture, after a file header when the first 8 bytes are zero.
        uint4 start = 0;
        if (memcmp(head, "\0\0\0\0\0\0\0\0", 8) == 0) {
            start = HXS_PICTFILEHEADER;
            n = sizeof head;
            if (HXS_seek_set(stream, (int4)start) != IO_NORMAL || IO_read(head, 1, n, stream) != IO_NORMAL
                || n != sizeof head)
                return IO_ERROR;
            if (!HXS_pictversion2(head, sizeof head))
                return IO_ERROR;
        }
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
    } else if (kept != 0) {
        stat = read_file(stream);
        if (stat == IO_NORMAL) {
            flags = (flags & ~HXI_KIND) | kept;
            // The pixels are decoded when the image opens; the file's header gives their
            // size now, so that the rectangle takes it at once.
            freeworking();
            uint2 w, h;
            if (codec->size != nullptr && codec->size(blocks[0].data(), blocks[0].size(), w, h)) {
                pixwidth = w;
                pixheight = h;
            }
        }
    } else {
        // The file is decoded from the stream's own memory image, read in one go.
        FileBytes copy;
        const uint1 *bytes;
        uint4 size;
        // An image that a termination signal stopped is not read again from the stream:
        // begun after the signal, that read would not stop.
        bool stop = !HXterminating;
        if (HXS_readimage(stream)) {
            bytes = (const uint1 *)stream->buffer;
            size = stream->length;
        } else if (!(stop && HXterminating) && readrest(stream, copy)) {
            bytes = copy.data();
            size = (uint4)copy.size();
        } else
            return IO_ERROR;
        if (size > HX_MAX_FILE)
            return IO_ERROR;
        stat = IO_NORMAL;
        if (codec == &HXC_pnm) {
            // A netpbm image may come with a PBM mask file.
            FileBytes mask;
            HXI_freebitmap(maskimage);
            if (maskstream != nullptr) {
                stat = readrest(maskstream, mask) ? readpixels(*codec, mask.data(), (uint4)mask.size(), true)
                                                  : (uint1)IO_ERROR;
            }
        }
        if (stat == IO_NORMAL)
            stat = readpixels(*codec, bytes, size);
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

uint1 HXImagedata::exportimage(IO_header *stream, IO_header *maskstream, HXExecPoint &ep,
                               uint1 format, const HXImageFrame *current)
{
    HXImagedata out;
    out.flags = flags & (HXI_DONT_DITHER);
    // The pixels are read where they are; a bitmap is made here only for a picture's
    // drawing, for colour indices and for the GIF writer, which rewrites what it is given.
    HXBitmap *source = nullptr;
    HXBitmap *made = nullptr;
    HXImagedata scratch;
    if (current != nullptr && current->image != nullptr) {
        source = current->image;
        out.maskimage = HXI_copybitmap(current->mask);
    } else if (getcompression() == HXI_PICT) {
        // A picture has no working form of its own: it is drawn, on white, at its size.
        HXPicture drawn;
        if (!blocks.empty() && HXC_pict.decode(blocks[0].data(), blocks[0].size(), drawn, options())) {
            made = drawn.frames[0].image;
            drawn.frames[0].image = nullptr;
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
            out.maskimage = HXI_copybitmap(scratch.frames[0].mask);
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
    HXBitmap *pixels = source;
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
    // Every code that names no other format writes PPM.
    const HXCodec *writer = HXC_writer(HXC_PICTURE, format);
    uint4 n = out.encode(writer != nullptr ? *writer : HXC_pnm, pixels, *sink);
    HXI_freebitmap(made);
    bool ok = n != 0 && sink->ok();
    // What the C library still buffers fails only when it is written: a full disk must
    // fail the export, not the close after it.
    if (ok && stream != nullptr && stream->file != nullptr)
        ok = fflush(stream->file) == 0;
    if (ok && maskstream != nullptr) {
        HXImageSink masksink(maskstream);
        HXCodecOptions o = out.options();
        o.ismask = true;
        ok = HXC_pnm.encode(out, nullptr, masksink, o) != 0
             && (maskstream->file == nullptr || fflush(maskstream->file) == 0);
    }
    if (ok && stream == nullptr)
        ok = ep.copysvalue((const char *)memory.data(), (uint4)memory.size());
    return ok ? IO_NORMAL : IO_ERROR;
}
