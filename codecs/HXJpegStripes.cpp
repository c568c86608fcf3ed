// A big picture written as a baseline JPEG in bands compressed side by side, joined into
// the bytes the library makes of the whole picture.
//
// Colour conversion, subsampling and the transform are local to a row of MCUs, so a band
// of whole MCU rows compresses to the whole picture's coefficients. What crosses a band's
// top edge is the entropy coder's state: the DC predictors (the last DC value of each
// component) and the bit position. A band below the first is compressed with the MCU row
// above it, so the library starts its first own MCU with the predictors the whole picture
// has there; the row above is then stepped over in the coded bits, and each band's bits
// from its own first MCU to its last are the whole picture's bits for those MCUs. Where they
// end, before the 1 bits that fill the last byte, is found from the band's last row (see
// `findend`), without stepping over the whole band. The join, again a thread a band, puts
// the bands' bits end to end with the 0xFF bytes stuffed again; then come the first band's
// headers (the height mended), the bytes, the final 1 bits to a whole byte and the end
// marker. Each band's file is the library's own, read here only to find those places:
// anything else in it ends the attempt, and the picture is compressed whole.
#include "codecs/HXJpeg.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <jerror.h>

#include "codecs/HXCodec.h"
#include "system/HXBands.h"

namespace {

constexpr size_t STRIPESTACK = 1u << 20;
// Zero bytes kept past the coded bits, so that the bit reader's look ahead stays inside.
constexpr size_t SLACK = 16;

// Bytes the library writes, grown by doubling, never cleared.
struct Buffer {
    uint1 *data = nullptr;
    size_t size = 0, capacity = 0;

    Buffer() = default;
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    ~Buffer() { free(data); }

    bool reserve(size_t n)
    {
        if (n <= capacity)
            return true;
        uint1 *d = (uint1 *)realloc(data, n);
        if (d == nullptr)
            return false;
        data = d;
        capacity = n;
        return true;
    }
};

struct Memory {
    jpeg_destination_mgr pub;
    Buffer *buffer;
};

void mem_init(j_compress_ptr c)
{
    Memory *m = (Memory *)c->dest;
    m->buffer->size = 0;
    m->pub.next_output_byte = m->buffer->data;
    m->pub.free_in_buffer = m->buffer->capacity;
}

boolean mem_empty(j_compress_ptr c)
{
    Memory *m = (Memory *)c->dest;
    size_t used = m->buffer->capacity;
    if (!m->buffer->reserve(used * 2)) {
        c->err->msg_code = JERR_OUT_OF_MEMORY;
        c->err->error_exit((j_common_ptr)c);
    }
    m->pub.next_output_byte = m->buffer->data + used;
    m->pub.free_in_buffer = m->buffer->capacity - used;
    return TRUE;
}

void mem_term(j_compress_ptr c)
{
    Memory *m = (Memory *)c->dest;
    m->buffer->size = m->buffer->capacity - m->pub.free_in_buffer;
}

// A Huffman table of a DHT segment, decoded 9 bits at a time where its codes are that
// short, a code length at a time past them. Only the bits a symbol takes are needed,
// with the value bits that follow it: `skip` holds the two together.
struct Huffman {
    uint1 fastlength[512];
    uint1 fastsymbol[512];
    uint1 fastskip[512];
    int4 maxcode[17];
    int4 offset[17];
    uint1 symbols[256];
    bool defined = false;

    bool make(const uint1 *counts, const uint1 *values, uint4 n)
    {
        memset(fastlength, 0, sizeof fastlength);
        memcpy(symbols, values, n);
        uint4 code = 0, k = 0;
        for (uint4 length = 1; length <= 16; length++) {
            uint4 count = counts[length - 1];
            offset[length] = (int4)k - (int4)code;
            maxcode[length] = count == 0 ? -1 : (int4)(code + count - 1);
            for (uint4 i = 0; i < count; i++, code++, k++) {
                if (code >= (1u << length))
                    return false;
                if (length <= 9) {
                    uint4 from = code << (9 - length), many = 1u << (9 - length);
                    for (uint4 j = 0; j < many; j++) {
                        fastlength[from + j] = (uint1)length;
                        fastsymbol[from + j] = values[k];
                        fastskip[from + j] = (uint1)(length + (values[k] & 15));
                    }
                }
            }
            code <<= 1;
        }
        defined = k == n;
        return defined;
    }
};

// Unstuffed coded bits, read from the top of a 64-bit word refilled eight bytes at a time.
struct Reader {
    const uint1 *base, *p, *limit;
    uint64_t word = 0;
    uint4 avail = 0;

    // At least 56 bits in the word; false once past the bits (and their slack).
    bool refill()
    {
        if (p > limit)
            return false;
        uint64_t v;
        memcpy(&v, p, 8);
        word |= __builtin_bswap64(v) >> avail;
        p += (63 - avail) >> 3;
        avail |= 56;
        return true;
    }
    void consume(uint4 n)
    {
        word <<= n;
        avail -= n;
    }
    uint64_t at() const { return (uint64_t)(p - base) * 8 - avail; }
};

// The symbol at the reader and the bits it and its value take; false for no code.
inline bool symbol(Reader &r, const Huffman &t, uint4 &value, uint4 &skip)
{
    if (!r.refill())
        return false;
    uint4 look = (uint4)(r.word >> 55);
    if (t.fastlength[look] != 0) {
        value = t.fastsymbol[look];
        skip = t.fastskip[look];
        return true;
    }
    uint4 look16 = (uint4)(r.word >> 48);
    for (uint4 length = 10; length <= 16; length++) {
        int4 code = (int4)(look16 >> (16 - length));
        if (code <= t.maxcode[length]) {
            value = t.symbols[code + t.offset[length]];
            skip = length + (value & 15);
            return true;
        }
    }
    return false;
}

// Steps over one coded block: its DC difference, its AC runs and values.
inline bool skipblock(Reader &r, const Huffman &dc, const Huffman &ac)
{
    uint4 s, skip;
    if (!symbol(r, dc, s, skip) || s > 11)
        return false;
    r.consume(skip);
    for (uint4 k = 1; k < 64;) {
        if (!symbol(r, ac, s, skip))
            return false;
        r.consume(skip);
        uint4 run = s >> 4;
        if ((s & 15) == 0) {
            if (run != 15)
                break;
            k += 16;
            continue;
        }
        k += run + 1;
        if (k > 64)
            return false;
    }
    return true;
}

struct Component {
    uint1 id, h, v, dc, ac;
};

struct Scan {
    Component comps[4];
    uint4 ncomps = 0;
    Huffman dc[4], ac[4];
};

bool skipmcus(Reader &r, uint64_t many, const Scan &scan)
{
    for (uint64_t m = 0; m < many; m++)
        for (uint4 k = 0; k < scan.ncomps; k++) {
            const Component &c = scan.comps[k];
            for (uint4 blocks = (uint4)c.h * c.v; blocks > 0; blocks--)
                if (!skipblock(r, scan.dc[c.dc], scan.ac[c.ac]))
                    return false;
        }
    return true;
}

// The library's file of some rows: its headers and its coded bits, unstuffed in place
// after them (with zero slack past them).
struct Coded {
    Buffer file;
    size_t headerlength = 0; // the headers, through the scan header
    size_t sofheight = 0;    // where the frame header's height is
    uint64_t bits = 0;
    const uint1 *data() const { return file.data + headerlength; }
};

bool compress(const HXBitmap *bitmap, uint2 quality, uint4 first, uint4 to, Buffer &file)
{
    if (!file.reserve((size_t)bitmap->width * (to - first) / 4 + 4096))
        return false;
    jpeg_compress_struct c;
    HXJpegError err;
    Memory m;
    m.buffer = &file;
    m.pub.init_destination = mem_init;
    m.pub.empty_output_buffer = mem_empty;
    m.pub.term_destination = mem_term;
    c.err = HXC_jpegerrors(err);
    if (setjmp(err.recovery)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    c.dest = &m.pub;
    HXC_jpegsettings(&c, bitmap->width, to - first, quality, true);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[16];
        JDIMENSION many = c.image_height - c.next_scanline < 16 ? c.image_height - c.next_scanline : 16;
        for (JDIMENSION k = 0; k < many; k++)
            rows[k] = (JSAMPROW)HXI_row32(bitmap, (uint2)(first + c.next_scanline + k));
        if (jpeg_write_scanlines(&c, rows, many) == 0)
            longjmp(err.recovery, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

uint2 be16(const uint1 *p) { return (uint2)(p[0] << 8 | p[1]); }

// Reads the headers of the file and unstuffs its coded bits where they are. The file is
// the library's: anything but one baseline interleaved scan of tables given in the file
// ends in false, and the picture is compressed whole.
bool parse(Coded &s, Scan &scan)
{
    uint1 *f = s.file.data;
    size_t n = s.file.size, at = 2;
    if (n < 4 || f[0] != 0xFF || f[1] != 0xD8)
        return false;
    while (true) {
        if (at + 4 > n || f[at] != 0xFF)
            return false;
        uint1 marker = f[at + 1];
        size_t length = be16(f + at + 2);
        if (length < 2 || at + 2 + length > n)
            return false;
        const uint1 *seg = f + at + 4, *segend = f + at + 2 + length;
        if (marker == 0xC0) {
            if (length < 8 || seg[0] != 8)
                return false;
            s.sofheight = at + 5;
            scan.ncomps = seg[5];
            if (scan.ncomps < 1 || scan.ncomps > 4 || length != 8 + 3 * (size_t)scan.ncomps)
                return false;
            for (uint4 k = 0; k < scan.ncomps; k++)
                scan.comps[k] = {seg[6 + 3 * k], (uint1)(seg[7 + 3 * k] >> 4), (uint1)(seg[7 + 3 * k] & 15), 0, 0};
        } else if (marker == 0xC4) {
            const uint1 *p = seg;
            while (p < segend) {
                if (segend - p < 17)
                    return false;
                uint1 tc = p[0] >> 4, th = p[0] & 15;
                uint4 total = 0;
                for (int k = 0; k < 16; k++)
                    total += p[1 + k];
                if (tc > 1 || th > 3 || total > 256 || (size_t)(segend - p) < 17 + total)
                    return false;
                if (!(tc == 0 ? scan.dc : scan.ac)[th].make(p + 1, p + 17, total))
                    return false;
                p += 17 + total;
            }
        } else if (marker == 0xDA) {
            if (scan.ncomps == 0 || length != 6 + 2 * (size_t)scan.ncomps || seg[0] != scan.ncomps)
                return false;
            for (uint4 k = 0; k < scan.ncomps; k++) {
                Component &c = scan.comps[k];
                if (seg[1 + 2 * k] != c.id)
                    return false;
                c.dc = seg[2 + 2 * k] >> 4;
                c.ac = seg[2 + 2 * k] & 15;
                if (c.dc > 3 || c.ac > 3 || !scan.dc[c.dc].defined || !scan.ac[c.ac].defined)
                    return false;
            }
            const uint1 *spectral = seg + 1 + 2 * scan.ncomps;
            if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0)
                return false;
            at += 2 + length;
            break;
        } else if (marker == 0xDD || (marker >= 0xC1 && marker <= 0xCF)) {
            return false; // restarts, or another kind of frame
        }
        at += 2 + length;
    }
    if (s.sofheight == 0)
        return false;
    s.headerlength = at;
    // The coded bits end at the end marker, the file's last two bytes.
    if (n < at + 2 || f[n - 2] != 0xFF || f[n - 1] != 0xD9 || !s.file.reserve(n + SLACK))
        return false;
    f = s.file.data;
    uint1 *o = f + at;
    const uint1 *p = f + at, *e = f + n - 2;
    while (p < e) {
        const uint1 *ff = (const uint1 *)memchr(p, 0xFF, (size_t)(e - p));
        size_t run = (size_t)((ff == nullptr ? e : ff) - p);
        memmove(o, p, run);
        o += run;
        if (ff == nullptr)
            break;
        if (ff + 1 >= e || ff[1] != 0x00)
            return false;
        *o++ = 0xFF;
        p = ff + 2;
    }
    s.bits = (uint64_t)(o - (f + at)) * 8;
    memset(o, 0, SLACK);
    return true;
}

Reader reader(const Coded &c)
{
    return Reader{c.data(), c.data(), c.data() + c.bits / 8 + 8};
}

// 64 bits of unstuffed bytes from bit at on (reading up to 9 bytes).
inline uint64_t peek64(const uint1 *b, uint64_t at)
{
    uint64_t v;
    memcpy(&v, b + (at >> 3), 8);
    v = __builtin_bswap64(v);
    uint4 shift = (uint4)(at & 7);
    return shift == 0 ? v : v << shift | (uint64_t)b[(at >> 3) + 8] >> (8 - shift);
}

bool samebits(const uint1 *a, uint64_t at, const uint1 *b, uint64_t bt, uint64_t length)
{
    for (; length >= 64; length -= 64, at += 64, bt += 64)
        if (peek64(a, at) != peek64(b, bt))
            return false;
    return length == 0 || peek64(a, at) >> (64 - length) == peek64(b, bt) >> (64 - length);
}

// Where the library's coded bits of some MCUs end, past which the last byte is 1 bits.
bool ends(const Coded &c, uint64_t end)
{
    if (end > c.bits || c.bits - end >= 8)
        return false;
    uint4 pad = (uint4)(c.bits - end);
    uint1 ones = (uint1)((1u << pad) - 1);
    return pad == 0 || (c.data()[c.bits / 8 - 1] & ones) == ones;
}

// One band of rows, compressed from `first` (the MCU row above `from` past the top band).
struct Stripe {
    const HXBitmap *bitmap;
    uint2 quality;
    uint4 first, from, to;
    Coded coded;
    uint64_t start = 0, end = 0; // the band's own MCUs among its bits
    bool ok = false;
    // The join: where the band's bits begin in the whole picture's, the bits of its first
    // byte there if that byte is shared with the band above, the stuffed whole bytes after
    // it and the bits left over for the byte below.
    uint64_t at = 0;
    uint1 head = 0;
    Buffer out;
    uint64_t tail = 0;
    uint4 tailbits = 0;
};

// The end of the band's bits, from its last MCU row compressed alone: past that row's
// first MCU (whose DC values it codes from 0) its bits are the band's last bits. Exactly
// one place, at most 7 bits from the band's end with 1 bits after it, must hold them;
// false where none or more than one does (a row of one MCU; a pattern that repeats), and
// the band's MCUs are then stepped over one by one.
bool findend(Stripe &s, const Scan &scan, uint64_t across, uint4 mcuh)
{
    uint4 last = s.from + (s.to - s.from - 1) / mcuh * mcuh;
    Coded row;
    Scan rowscan;
    if (!compress(s.bitmap, s.quality, last, s.to, row.file) || !parse(row, rowscan)
        || rowscan.ncomps != scan.ncomps)
        return false;
    Reader r = reader(row);
    if (!skipmcus(r, 1, rowscan))
        return false;
    uint64_t from = r.at();
    if (!skipmcus(r, across - 1, rowscan) || !ends(row, r.at()))
        return false;
    uint64_t length = r.at() - from;
    if (length < 64)
        return false;
    bool found = false;
    for (uint4 pad = 0; pad < 8; pad++) {
        if (s.coded.bits < pad + length || s.coded.bits - pad - length < s.start)
            break;
        uint64_t end = s.coded.bits - pad;
        if (ends(s.coded, end) && samebits(s.coded.data(), end - length, row.data(), from, length)) {
            if (found)
                return false;
            found = true;
            s.end = end;
        }
    }
    return found;
}

// Compresses the band and finds its own MCUs in the coded bits.
void *stripework(void *arg)
{
    Stripe &s = *(Stripe *)arg;
    Scan scan;
    if (!compress(s.bitmap, s.quality, s.first, s.to, s.coded.file) || !parse(s.coded, scan)
        || scan.ncomps < 2)
        return nullptr;
    uint4 maxh = 1, maxv = 1;
    for (uint4 k = 0; k < scan.ncomps; k++) {
        const Component &c = scan.comps[k];
        if (c.h < 1 || c.v < 1)
            return nullptr;
        maxh = c.h > maxh ? c.h : maxh;
        maxv = c.v > maxv ? c.v : maxv;
    }
    uint4 mcuw = 8 * maxh, mcuh = 8 * maxv;
    if (s.from % mcuh != 0 || s.first + (s.first < s.from ? mcuh : 0) != s.from)
        return nullptr;
    uint64_t across = (s.bitmap->width + mcuw - 1) / mcuw;
    Reader r = reader(s.coded);
    if (s.first < s.from && !skipmcus(r, across, scan))
        return nullptr;
    s.start = r.at();
    if (!findend(s, scan, across, mcuh)) {
        uint64_t down = (s.to - s.from + mcuh - 1) / mcuh;
        if (!skipmcus(r, across * down, scan))
            return nullptr;
        s.end = r.at();
    }
    s.ok = ends(s.coded, s.end);
    return nullptr;
}

// Bits appended into a buffer of room enough, each 0xFF byte followed by 0x00.
struct Writer {
    uint1 *out;
    size_t o = 0;
    uint64_t acc = 0;
    uint4 n = 0; // bits waiting in acc, fewer than 8 between calls

    void byte(uint1 b)
    {
        out[o++] = b;
        if (b == 0xFF)
            out[o++] = 0x00;
    }

    // count of 1..56 bits, right-aligned in v.
    void put(uint64_t v, uint4 count)
    {
        acc = acc << count | v;
        n += count;
        if (n >= 56) {
            uint64_t w = acc >> (n - 56) & 0x00FFFFFFFFFFFFFFull;
            uint64_t t = ~w & 0x00FFFFFFFFFFFFFFull;
            if (((t - 0x0001010101010101ull) & ~t & 0x0080808080808080ull) == 0) {
                uint64_t be = __builtin_bswap64(w << 8);
                memcpy(out + o, &be, 8);
                o += 7;
                n -= 56;
                return;
            }
        }
        while (n >= 8) {
            n -= 8;
            byte((uint1)(acc >> n));
        }
    }

    // Bits from..to of the unstuffed bytes b (with their slack).
    void append(const uint1 *b, uint64_t from, uint64_t to)
    {
        while (to - from >= 56) {
            put(peek64(b, from) >> 8, 56);
            from += 56;
        }
        if (to > from)
            put(peek64(b, from) >> (64 - (to - from)), (uint4)(to - from));
    }
};

// Shifts the band's bits to where they go in the whole picture's and stuffs them.
void *joinwork(void *arg)
{
    Stripe &s = *(Stripe *)arg;
    s.ok = false;
    uint64_t from = s.start;
    uint4 phase = (uint4)(s.at & 7);
    if (phase != 0) {
        uint4 first = 8 - phase;
        if (s.end - from < first)
            return nullptr;
        s.head = (uint1)(peek64(s.coded.data(), from) >> (64 - first));
        from += first;
    }
    if (!s.out.reserve((s.end - from) / 8 * 2 + SLACK))
        return nullptr;
    Writer w{s.out.data};
    w.append(s.coded.data(), from, s.end);
    s.out.size = w.o;
    s.tail = w.acc & ((1u << w.n) - 1);
    s.tailbits = w.n;
    s.ok = true;
    return nullptr;
}

void stuffed(HXImageSink &sink, uint1 b)
{
    const uint1 pair[2] = {b, 0x00};
    sink.write(pair, b == 0xFF ? 2 : 1);
}

} // namespace

bool HXC_jpegstripes(const HXBitmap *bitmap, uint2 quality, uint4 stripes, HXImageSink &sink)
{
    // Bands of whole rows of the tallest MCU the library makes of RGB input (16 rows); a
    // band checks that its file has them.
    const uint4 mcuh = 16;
    uint4 rows = (bitmap->height + mcuh - 1) / mcuh;
    if (stripes < 2 || rows < 2 * stripes)
        return false;
    std::vector<Stripe> s(stripes);
    std::vector<void *> run(stripes);
    for (uint4 k = 0; k < stripes; k++) {
        s[k].bitmap = bitmap;
        s[k].quality = quality;
        s[k].from = rows * k / stripes * mcuh;
        uint4 to = rows * (k + 1) / stripes * mcuh;
        s[k].to = to > bitmap->height ? bitmap->height : to;
        s[k].first = k == 0 ? 0 : s[k].from - mcuh;
        run[k] = &s[k];
    }
    HXS_runbands(stripework, run.data(), stripes, STRIPESTACK);
    uint64_t at = 0;
    for (Stripe &t : s) {
        if (!t.ok)
            return false;
        t.at = at;
        at += t.end - t.start;
    }
    HXS_runbands(joinwork, run.data(), stripes, STRIPESTACK);
    for (const Stripe &t : s)
        if (!t.ok)
            return false;
    // The top band's headers with the picture's height, then the bands' bytes, each byte
    // two bands share made of both.
    Coded &top = s[0].coded;
    top.file.data[top.sofheight] = (uint1)(bitmap->height >> 8);
    top.file.data[top.sofheight + 1] = (uint1)bitmap->height;
    sink.write(top.file.data, (uint4)top.headerlength);
    uint64_t carry = 0;
    uint4 carrybits = 0;
    for (const Stripe &t : s) {
        if (carrybits != 0)
            stuffed(sink, (uint1)(carry << (8 - carrybits) | t.head));
        sink.write(t.out.data, (uint4)t.out.size);
        carry = t.tail;
        carrybits = t.tailbits;
    }
    if (carrybits != 0)
        stuffed(sink, (uint1)(carry << (8 - carrybits) | ((1u << (8 - carrybits)) - 1)));
    const uint1 eoi[2] = {0xFF, 0xD9};
    sink.write(eoi, 2);
    return true;
}
