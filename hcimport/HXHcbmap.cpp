// The BMAP decoder and the picture, icon and cursor records.
//
// The decoder writes its output in order, each byte once, so everything from the output
// position on is still white; only the row deltas go back over a row just completed. Rows
// above the first read as white wherever an opcode or a delta refers to them.
#include "hcimport/HXHcbmap.h"

#include <cstring>

#include "codecs/HXRunLength.h"
#include "foundation/HXUtil.h"
#include "hcimport/HXHcimport.h"
#include "foundation/HXGlobals.h"
#include "images/HXImage.h"
#include "images/HXImagedata.h"

namespace {

const uint1 firstpatterns[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
// Opcode 0x83 stores into it; it carries from one picture to the next within an import.
uint1 patterns[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// The spare rows below a plane that an opcode may write into before the loop sees the end.
const uint4 SPARE_ROWS = 64;

// The bit-wise running XOR of one byte, from its leftmost pixel on: in t1 each bit is the
// XOR of the bits from the byte's top down to it, in t2 of every second bit.
struct Runningxor {
    uint1 t1[256];
    uint1 t2[256];
    Runningxor()
    {
        for (int x = 0; x < 256; x++) {
            int r1 = x & 0x80;
            for (int k = 6; k >= 0; k--)
                r1 |= (((x >> k) ^ (r1 >> (k + 1))) & 1) << k;
            int r2 = x & 0xC0;
            for (int k = 5; k >= 0; k--)
                r2 |= (((x >> k) ^ (r2 >> (k + 2))) & 1) << k;
            t1[x] = (uint1)r1;
            t2[x] = (uint1)r2;
        }
    }
};

const Runningxor &runningxor()
{
    static const Runningxor tables;
    return tables;
}

class Decoder {
    HXHcbytes in;
    uint4 ip = 0;                   // the next input byte
    std::vector<uint1> &out;
    size_t rb;
    size_t op = 0;                  // the output position; may pass the room's end
    size_t end;                     // the end of the plane's rows
    size_t room;                    // the end of the spare rows: nothing is written past it

public:
    bool ranout = false;

    Decoder(HXHcbytes data, std::vector<uint1> &bits, size_t rowbytes, size_t height)
        : in(data), out(bits), rb(rowbytes), end(rowbytes * height), room(bits.size()) {}

    uint4 inpos() const { return ip; }
    size_t outpos() const { return op; }
    size_t row() const { return rb != 0 ? op / rb : 0; }
    bool done() const { return op >= end; }

    bool next(uint1 &b)
    {
        if (ip >= in.size) {
            ranout = true;
            return false;
        }
        b = in.data[ip++];
        return true;
    }
    // The byte at a position of the output; white above the first row and past the room.
    uint1 at(size_t pos, size_t back) const
    {
        return pos >= back && pos - back < room ? out[pos - back] : 0;
    }
    void skip(size_t n) { op += n; }
    // n bytes of the input; false when the input ended first.
    bool copy(size_t n)
    {
        size_t available = in.size - ip;
        size_t take = n < available ? n : available;
        if (op < room && take > 0)
            memcpy(out.data() + op, in.data + ip, take < room - op ? take : room - op);
        ip += (uint4)take;
        op += take;
        if (take < n) {
            ranout = true;
            return false;
        }
        return true;
    }
    // count rows, each a copy of the row back rows above the output.
    void copyrows(uint4 count, size_t back)
    {
        size_t distance = back * rb;
        for (uint4 r = 0; r < count; r++) {
            if (op >= distance && op + rb <= room)
                memcpy(out.data() + op, out.data() + op - distance, rb);
            else
                for (size_t i = 0; i < rb; i++)
                    if (op + i < room)
                        out[op + i] = at(op + i, distance);
            op += rb;
        }
    }
    void fillrows(uint4 count, uint1 value)
    {
        size_t n = (size_t)count * rb;
        if (op < room)
            memset(out.data() + op, value, n < room - op ? n : room - op);
        op += n;
    }

    // The delta of the row the output has just completed.
    void delta(uint1 mode)
    {
        if (op == 0 || op % rb != 0 || op > room)
            return;
        size_t y = op / rb - 1;
        uint1 *r = out.data() + y * rb;
        const Runningxor &t = runningxor();
        switch (mode) {
        case 0x88:
            if (y >= 1)
                for (size_t i = 2; i < rb; i++)
                    r[i] ^= r[i - 2];
            break;
        case 0x8A:
        case 0x8B:
            vertical(y, mode == 0x8A ? 1 : 2);
            break;
        case 0x8C:
        case 0x8D: {
            uint1 c = 0;
            for (size_t i = 0; i < rb; i++) {
                r[i] = t.t1[r[i] ^ c];
                c = (uint1)((r[i] & 1) << 7);
            }
            if (mode == 0x8D)
                vertical(y, 1);
            break;
        }
        case 0x8E: {
            uint1 c = 0;
            for (size_t i = 0; i < rb; i++) {
                r[i] = t.t2[r[i] ^ c];
                c = (uint1)((r[i] & 3) << 6);
            }
            vertical(y, 2);
            break;
        }
        case 0x8F:
            if (y >= 1)
                for (size_t i = 1; i < rb; i++)
                    r[i] ^= r[i - 1];
            break;
        default:
            break;
        }
    }

private:
    // XORs row y with the row back rows above it; rows above the first are white.
    void vertical(size_t y, size_t back)
    {
        if (y < back)
            return;
        uint1 *r = out.data() + y * rb;
        const uint1 *above = r - back * rb;
        for (size_t i = 0; i < rb; i++)
            r[i] ^= above[i];
    }
};

// A rectangle from a BMAP block: top, left, bottom, right at offset. The left edge goes
// down to a multiple of 32 and the width up to one; an empty or inside-out rectangle, or
// one too large for any card, has no size.
HXRectangle bmaprect(HXHcbytes block, uint4 offset, uint4 id)
{
    int4 top = block.s16(offset);
    int4 left = block.s16(offset + 2);
    int4 bottom = block.s16(offset + 4);
    int4 right = block.s16(offset + 6);
    left -= ((left % 32) + 32) % 32;
    int4 width = right - left + 31 > 0 ? (right - left + 31) & ~31 : 0;
    int4 height = bottom - top > 0 ? bottom - top : 0;
    if (width > HX_HC_MAX_PLANE || height > HX_HC_MAX_PLANE) {
        hc_log("Error: picture %u is too large (%d by %d)", id, width, height);
        width = height = 0;
    }
    HXRectangle r = {(int2)left, (int2)top, (uint2)width, (uint2)height};
    return r;
}

// Takes the room for a plane of the rectangle's size, with its spare rows, from what the
// import's pictures may still take; false, with a log line, when there is not enough.
bool room(const HXRectangle &r, uint4 id)
{
    uint64_t bytes = ((uint64_t)r.width + 7) / 8 * ((uint64_t)r.height + SPARE_ROWS);
    if (bytes > HXhcstate.picturebytes) {
        hc_log("Error: picture %u is left out: the pictures take too much room", id);
        return false;
    }
    HXhcstate.picturebytes -= bytes;
    return true;
}

// A plane as the stored form's encoder takes it: a 1-bit bitmap in the screen's layout.
HXBitmap *tobitmap(const HXHcplane &plane)
{
    HXBitmap *b = HXI_newbitmap(1, plane.width, plane.height);
    if (b == nullptr)
        return nullptr;
    uint4 n = plane.rowbytes < b->bytes_per_line ? plane.rowbytes : b->bytes_per_line;
    for (uint2 y = 0; y < plane.height; y++)
        memcpy(HXI_row(b, y), plane.bits.data() + (size_t)y * plane.rowbytes, n);
    return b;
}

// Appends a plane in the stored form to out; false when memory runs out.
bool encode(const HXHcplane &plane, std::vector<uint1> &out)
{
    HXBitmap *b = tobitmap(plane);
    if (b == nullptr)
        return false;
    HXC_encodeplane(b, out);
    HXI_freebitmap(b);
    return true;
}

// Copies a plane into a larger one at the place its rectangle has within the larger one's.
void place(const HXHcplane &from, const HXRectangle &fromrect, HXHcplane &to,
           const HXRectangle &torect)
{
    size_t dx = (size_t)(fromrect.x - torect.x) / 8;
    size_t dy = (size_t)(fromrect.y - torect.y);
    size_t n = from.rowbytes < to.rowbytes - dx ? from.rowbytes : to.rowbytes - dx;
    for (size_t i = 0; i < from.height && dy + i < to.height; i++)
        memcpy(to.bits.data() + (dy + i) * to.rowbytes + dx, from.bits.data() + i * from.rowbytes,
               n);
}

// Fills a plane from the start with the bytes a resource holds; a short or empty resource
// leaves the rest white (an empty one has no bytes to copy from at all).
void copybits(HXHcplane &plane, HXHcbytes bytes)
{
    if (bytes.size != 0)
        memcpy(plane.bits.data(), bytes.data, std::min<size_t>(bytes.size, plane.bits.size()));
}

} // namespace

HXHcplane::HXHcplane(uint2 w, uint2 h, uint4 rb)
    : width(w), height(h), rowbytes(rb != 0 ? rb : ((uint4)w + 31) / 32 * 4),
      bits((size_t)rowbytes * h, 0)
{
}

void hc_resetpatterns()
{
    memcpy(patterns, firstpatterns, sizeof patterns);
}

HXHcplane convert_bitmap(HXHcbytes data, uint2 width, uint2 height)
{
    if (width == 0 || height == 0)
        return HXHcplane();
    HXHcplane plane(width, height, ((uint4)width + 7) / 8);
    // The spare rows hold what the last opcode writes past the plane's end.
    plane.bits.resize((size_t)plane.rowbytes * (height + SPARE_ROWS), 0);
    Decoder d(data, plane.bits, plane.rowbytes, height);
    uint4 repeat = 1;
    uint1 deltamode = 0x89;
    uint1 patternindex = 0;
    while (!d.done()) {
        uint1 opcode;
        if (!d.next(opcode) || (opcode == 0 && !d.next(opcode)))
            break;
        bool rowdelta = false;
        size_t before = d.outpos();
        switch (opcode >> 4) {
        case 0x8:
            switch (opcode) {
            case 0x80:
                d.copy(plane.rowbytes);
                break;
            case 0x81:
                d.fillrows(repeat, 0x00);
                break;
            case 0x82:
                d.fillrows(repeat, 0xFF);
                break;
            case 0x83:
            case 0x84: {
                uint1 b;
                if (opcode == 0x83) {
                    if (!d.next(b))
                        break;
                    patterns[patternindex] = b;
                }
                for (uint4 i = 0; i < repeat; i++) {
                    d.fillrows(1, patterns[patternindex]);
                    patternindex = (uint1)((patternindex + 1) % 8);
                }
                break;
            }
            case 0x85:
            case 0x86:
                d.copyrows(repeat, opcode == 0x85 ? 1 : 2);
                break;
            case 0x87:
                hc_log("Unknown BMAP opcode %x at offset %u, line %zu", opcode, d.inpos(), d.row());
                plane.bits.resize((size_t)plane.rowbytes * height);
                return plane;
            default:
                deltamode = opcode;
                break;
            }
            repeat = 1;
            break;
        case 0x9:
            hc_log("Unknown BMAP opcode %x at offset %u, line %zu", opcode, d.inpos(), d.row());
            plane.bits.resize((size_t)plane.rowbytes * height);
            return plane;
        case 0xA:
        case 0xB:
            repeat = opcode & 0x1F;
            break;
        case 0xC:
        case 0xD:
            rowdelta = true;
            d.copy((size_t)(opcode & 0x1F) * 8);
            break;
        case 0xE:
        case 0xF:
            rowdelta = true;
            d.skip((size_t)(opcode & 0x1F) * 16);
            break;
        default:
            rowdelta = true;
            d.skip(opcode & 0x0F);
            d.copy(opcode >> 4);
            break;
        }
        if (d.ranout)
            break;
        // Only a row this opcode completed gets the delta, once.
        if (rowdelta && d.outpos() != before)
            d.delta(deltamode);
    }
    if (d.ranout)
        hc_log("Error: ran out of data at offset %u line %zu", d.inpos(), d.row());
    else if (d.outpos() > (size_t)plane.rowbytes * height)
        hc_log("Error: ran off end of image at offset %u line %zu", d.inpos(), d.row());
    plane.bits.resize((size_t)plane.rowbytes * height);
    return plane;
}

HXHcbmap::~HXHcbmap()
{
    delete[] name;
}

IO_stat HXHcbmap::parse(HXHcbytes block)
{
    bool v1 = HXhcstate.version == 1;
    id = block.u32(8);
    hc_raiseid(id);
    maskrect = bmaprect(block, v1 ? 28 : 32, id);
    imagerect = bmaprect(block, v1 ? 36 : 40, id);
    uint4 masksize = block.u32(v1 ? 52 : 56);
    HXHcbytes data = block.sub(v1 ? 60 : 64, block.size);
    if (masksize != 0 && maskrect.width != 0 && maskrect.height != 0 && room(maskrect, id))
        mask.reset(new HXHcplane(
            convert_bitmap(data.sub(0, masksize), maskrect.width, maskrect.height)));
    if (imagerect.width != 0 && imagerect.height != 0 && room(imagerect, id))
        image.reset(new HXHcplane(
            convert_bitmap(data.sub(masksize, data.size), imagerect.width, imagerect.height)));
    return IO_NORMAL;
}

void HXHcbmap::icon(uint4 rid, char *rname, HXHcbytes data)
{
    id = rid;
    delete[] name;
    name = rname;
    imagerect = {(int2)HXhcstate.iconx, (int2)HXhcstate.icony, 32, 32};
    HXhcstate.iconx = (uint2)(HXhcstate.iconx + 32);
    if (HXhcstate.iconx >= 512) {
        HXhcstate.iconx = 0;
        HXhcstate.icony = (uint2)(HXhcstate.icony + 32);
    }
    image.reset(new HXHcplane(32, 32, 4));
    copybits(*image, data.sub(0, 128));
}

void HXHcbmap::cursor(uint4 rid, char *rname, HXHcbytes data)
{
    id = rid;
    delete[] name;
    name = rname;
    imagerect = {(int2)HXhcstate.cursorx, (int2)HXhcstate.cursory, 16, 16};
    maskrect = imagerect;
    HXhcstate.cursorx = (uint2)(HXhcstate.cursorx + 16);
    if (HXhcstate.cursorx >= 512) {
        HXhcstate.cursorx = 0;
        HXhcstate.cursory = (uint2)(HXhcstate.cursory + 16);
    }
    image.reset(new HXHcplane(16, 16, 2));
    mask.reset(new HXHcplane(16, 16, 2));
    copybits(*image, data.sub(0, 32));
    copybits(*mask, data.sub(32, 32));
    hotx = data.s16(66);
    hoty = data.s16(64);
}

uint2 HXHcbmap::compose(HXHcplane &black, HXHcplane &opaque, HXHcplane &white,
                        HXRectangle &rect) const
{
    if (image == nullptr)
        return 0;
    int4 left = imagerect.x, top = imagerect.y;
    int4 right = left + imagerect.width, bottom = top + imagerect.height;
    if (mask != nullptr) {
        if (maskrect.x < left)
            left = maskrect.x;
        if (maskrect.y < top)
            top = maskrect.y;
        if (maskrect.x + maskrect.width > right)
            right = maskrect.x + maskrect.width;
        if (maskrect.y + maskrect.height > bottom)
            bottom = maskrect.y + maskrect.height;
    }
    if (mask == nullptr || right - left > HX_HC_MAX_PLANE || bottom - top > HX_HC_MAX_PLANE) {
        black = *image;
        opaque = *image;
        rect = imagerect;
        return 1;
    }
    rect = {(int2)left, (int2)top, (uint2)(right - left), (uint2)(bottom - top)};
    black = HXHcplane(rect.width, rect.height);
    opaque = HXHcplane(rect.width, rect.height);
    place(*image, imagerect, black, rect);
    place(*mask, maskrect, opaque, rect);
    white = HXHcplane(rect.width, rect.height);
    for (size_t i = 0; i < black.bits.size(); i++) {
        opaque.bits[i] |= black.bits[i];
        white.bits[i] = opaque.bits[i] ^ black.bits[i];
    }
    return 2;
}

bool HXHcbmap::store(HXImagedata &data) const
{
    HXHcplane black, opaque, white;
    HXRectangle r;
    uint2 ncolors = compose(black, opaque, white, r);
    if (ncolors == 0)
        return false;
    std::vector<std::vector<uint1>> blocks(ncolors);
    std::vector<uint1> maskdata;
    if (!encode(black, blocks[0]) || (ncolors == 2 && !encode(white, blocks[1]))
        || !encode(opaque, maskdata))
        return false;
    data.blocks = std::move(blocks);
    data.maskdata = std::move(maskdata);
    HXColor blackcolor = {0, 0, 0, 0, HX_DO_RGB, 0};
    HXColor whitecolor = {0, 65535, 65535, 65535, HX_DO_RGB, 0};
    data.colors.assign(1, blackcolor);
    if (ncolors == 2)
        data.colors.push_back(whitecolor);
    data.colorslots = ncolors == 2 ? 0x3 : 0x1;
    data.pixwidth = r.width;
    data.pixheight = r.height;
    data.rect = r;
    // The own format, its rows aligned as the stored planes are.
    data.flags = (data.flags & ~(HXI_KIND | HXI_EXTRA_COLOR | HXI_PAD)) | ((32 / 8) & HXI_PAD);
    data.name = name != nullptr ? name : "";
    data.xhot = hotx;
    data.yhot = hoty;
    return true;
}

HXImage *HXHcbmap::build() const
{
    HXImagedata data;
    if (!store(data))
        return nullptr;
    HXImage *image = static_cast<HXImage *>(HXtemplateimage->clone(false, OP_NONE));
    image->setid(id);
    if (!data.name.empty())
        image->setname(strclone(data.name.c_str()));
    image->takestored(data);
    if (!visible)
        image->setflag(false, OF_VISIBLE);
    return image;
}
