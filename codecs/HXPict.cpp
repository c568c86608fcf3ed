// Picture playback. Opcodes are read through one checked reader; each opcode's handler
// reads exactly its data, and opcodes the rasteriser does not draw are skipped by the
// lengths their ranges carry. State kept between opcodes (pen, colours, patterns, text,
// the last shape of each kind) lives in the Player, in the picture's own coordinates, and
// is mapped onto the destination only when something is drawn.
#include "codecs/HXPict.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "codecs/HXCodec.h"
#include "raster/HXFont.h"
#include "raster/HXPixmap.h"
#include "raster/HXRaster.h"
#include "system/HXLimits.h"

namespace {

// Failure is sticky: once a read runs past the end, ok stays false, numbers read as 0 and bytes
// gives null. A handler can therefore read several fields in a row and test ok once, before it
// acts on them.
struct Reader {
    const uint1 *data;
    size_t size;
    size_t pos = 0;
    bool ok = true;

    // The test subtracts instead of adding n to pos, so a huge n from the data cannot wrap round.
    // This relies on pos never passing size, which code that sets pos by hand must keep true.
    bool need(size_t n)
    {
        if (!ok || size - pos < n)
            ok = false;
        return ok;
    }
    uint1 u8() { return need(1) ? data[pos++] : 0; }
    uint2 u16()
    {
        if (!need(2))
            return 0;
        uint2 v = (uint2)(data[pos] << 8 | data[pos + 1]);
        pos += 2;
        return v;
    }
    int2 s16() { return (int2)u16(); }
    // The high half is read in a statement of its own because the operands of | have no fixed
    // order of evaluation.
    uint4 u32()
    {
        uint4 hi = u16();
        return hi << 16 | u16();
    }
    // The pointer leads into the picture's own data, not to a copy, so it lasts only as long as
    // that data does.
    const uint1 *bytes(size_t n)
    {
        if (!need(n))
            return nullptr;
        const uint1 *p = data + pos;
        pos += n;
        return p;
    }
    void skip(size_t n) { bytes(n); }
    // A rectangle as pictures hold it: top, left, bottom, right.
    HXBox rect()
    {
        // Declarators in one declaration are evaluated left to right, which keeps the reads in
        // file order; as arguments of one call they would have no such order.
        int4 t = s16(), l = s16(), b = s16(), r = s16();
        return {l, t, r, b};
    }
    HXIPoint point()
    {
        int4 v = s16(), h = s16();
        return {h, v};
    }
};

// The old eight-colour constants.
HXRGB oldcolour(uint4 c)
{
    switch (c) {
    case 30: return 0xFFFFFF;
    case 69: return 0xFFFF00;
    case 137: return 0xFF00FF;
    case 205: return 0xFF0000;
    case 273: return 0x00FFFF;
    case 341: return 0x00FF00;
    case 409: return 0x0000FF;
    default: return 0x000000;
    }
}

// The families of the classic font numbers.
const char *familyofnumber(int4 n)
{
    switch (n) {
    case 2: return "New York";
    case 3: return "Geneva";
    case 4: return "Monaco";
    case 20: return "Times";
    case 21: return "Helvetica";
    case 22: return "Courier";
    default: return nullptr;
    }
}

// The order is fixed by the data: opcode casts the low three bits of a shape opcode straight to a
// Verb, so 0x31 is PAINT on a rectangle.
enum Verb { FRAME, PAINT, ERASE, INVERT, FILL };

class Player {
public:
    Player(HXPort &p, const uint1 *data, size_t size, const HXBox &f) : port(p), r{data, size}, frame(f) {}
    ~Player() { HXS_freefont(font); }
    bool play();

private:
    HXPort &port;
    Reader r;
    HXBox frame;
    // The picture's own frame, the source side of the mapping. Its width and height are the
    // divisors in scale, so play turns an empty one away before anything is mapped.
    HXBox pframe = {};
    // When set, opcodes are two bytes wide and start at even positions.
    bool v2 = false;
    // The port's clip at the start and the clip in force. Unlike the other state, both are in
    // destination coordinates, and clip is cut to outerclip whenever the picture sets it.
    HXRegion outerclip;
    HXRegion clip;

    // Drawing state, in picture coordinates; the origin is a sum of any number of moves.
    int64_t ox = 0, oy = 0;
    HXIPoint pen = {0, 0};
    int4 penw = 1, penh = 1;
    uint2 penmode = HXM_PATCOPY;
    HXPattern penpat = HXS_blackpattern, fillpat = HXS_blackpattern, bkpat = HXS_whitepattern;
    HXRGB fore = 0x000000, back = 0xFFFFFF;
    HXIPoint ovalsize = {0, 0};
    int4 txfont = 0, txsize = 12;
    uint2 txface = 0, txmode = HXM_SRCOR;
    HXIPoint textpos = {0, 0};
    // Font numbers as this picture uses them, with the number the font system gave for each name.
    // For a number listed twice the later entry wins, as text scans the whole list.
    std::vector<std::pair<int4, int2>> fontnames;
    HXFontStruct *font = nullptr;
    // What the kept font was asked for; text makes a new font only when one of these changes. The
    // -1 matches no real request.
    int4 fontfnum = -1, fontsize = -1, fontface = -1;
    // Kept so that an opcode with the "same" bit can draw the last shape of its kind again without
    // carrying its data.
    HXBox lastrect = {}, lastrrect = {}, lastoval = {}, lastarcbox = {};
    int4 arcstart = 0, arcangle = 0;
    std::vector<HXIPoint> lastpoly;
    HXRegion lastrgn;

    // With an origin of 10, a picture frame from 0 to 200 and a destination from 100 to 500, h =
    // 60 gives (60 - 10 - 0) * 400 / 200 + 100 = 200. Working in double keeps the subtraction of a
    // large origin from overflowing.
    int4 mapx(int4 h) const { return scale((double)h - ox - pframe.left, frame.right - frame.left, pframe.right - pframe.left) + frame.left; }
    int4 mapy(int4 v) const { return scale((double)v - oy - pframe.top, frame.bottom - frame.top, pframe.bottom - pframe.top) + frame.top; }
    // A size takes no origin. A positive one never shrinks to nothing: a pen 1 wide at quarter
    // scale floors to 0 and is raised to 1, while 0 or less gives 0, which means no pen.
    int4 mapw(int4 w) const { return w <= 0 ? 0 : std::max((int4)1, scale(w, frame.right - frame.left, pframe.right - pframe.left)); }
    int4 maph(int4 h) const { return h <= 0 ? 0 : std::max((int4)1, scale(h, frame.bottom - frame.top, pframe.bottom - pframe.top)); }
    static int4 scale(double v, int4 num, int4 den)
    {
        // Floor rounds the same way on both sides of zero: -3 at half scale is -2, where a plain
        // cast would give -1. The clamp has to come before the cast, since casting a double out of
        // the integer's range is undefined.
        double d = std::floor(v * num / den);
        return (int4)std::max(-HX_MAX_PICTURE_COORD, std::min(HX_MAX_PICTURE_COORD, d));
    }
    // Each edge is mapped for itself, not as a start plus a scaled width, so boxes that touch in
    // the picture still touch when scaled.
    HXBox mapbox(const HXBox &b) const { return {mapx(b.left), mapy(b.top), mapx(b.right), mapy(b.bottom)}; }
    HXRegion mapregion(const HXRegion &rg) const;

    bool opcode(uint4 op);
    bool readregion(HXRegion &out);
    bool readpoly(std::vector<HXIPoint> &out);
    bool readpixpat(HXPattern &pattern);
    bool readbits(uint4 op);
    void shape(Verb verb, const HXRegion &area);
    void line(HXIPoint from, HXIPoint to);
    void text(const uint1 *bytes, uint1 count);
    void setupport(uint2 mode);
    // Skips the pad byte after data of odd length, such as a text string. Evenness is counted from
    // the start of the data given to the Player, and version 1 pictures have no padding.
    void align()
    {
        if (v2 && (r.pos & 1))
            r.skip(1);
    }
};

HXRegion Player::mapregion(const HXRegion &rg) const
{
    std::vector<HXRegion::Band> bands;
    // Rounding can close a band up: at half scale, with no offsets, top 2 and bottom 3 both map to
    // 1. Such bands and spans go on to frombands as they are.
    for (const HXRegion::Band &b : rg.getbands()) {
        HXRegion::Band m = {mapy(b.top), mapy(b.bottom), {}};
        for (int4 x : b.spans)
            m.spans.push_back(mapx(x));
        bands.push_back(m);
    }
    return HXRegion::frombands(bands);
}

// Opcodes change only the Player's fields, so this has to run before each drawing call to bring
// the port up to date. It also clears the pixel pattern, so that the plain one is in force.
void Player::setupport(uint2 mode)
{
    port.penmode = mode;
    port.penpattern = penpat;
    port.penpixpat = nullptr;
    port.backpattern = bkpat;
    port.fore = fore;
    port.back = back;
    port.penwidth = mapw(penw);
    port.penheight = maph(penh);
    port.setclip(clip);
}

// For FRAME the caller passes the rim, already worked out, so framing and painting are the same
// call here. A pen with no width or height frames nothing but does not stop a PAINT.
void Player::shape(Verb verb, const HXRegion &area)
{
    setupport(penmode);
    switch (verb) {
    case FRAME:
    case PAINT:
        if (verb == FRAME && (penw <= 0 || penh <= 0))
            return;
        port.paint(area);
        break;
    case ERASE:
        port.erase(area);
        break;
    case INVERT:
        port.invert(area);
        break;
    case FILL:
        port.fill(area, fillpat);
        break;
    }
}

void Player::line(HXIPoint from, HXIPoint to)
{
    // The pen moves even when nothing is drawn, so the next line from the pen starts in the right
    // place. Callers pass the pen itself as from, which works because it is taken by value and
    // this assignment leaves it alone.
    pen = to;
    if (penw <= 0 || penh <= 0)
        return;
    setupport(penmode);
    // A scaled line can be far longer than what shows: it is cut to the visible area,
    // widened by the pen, before it is stepped along.
    double x1 = mapx(from.x), y1 = mapy(from.y), x2 = mapx(to.x), y2 = mapy(to.y);
    HXBox lim = port.limit();
    // Needs setupport to have run, as it uses the mapped pen size. Ink reaches beyond the line's
    // own points, so a line just outside the limit may still show.
    double margin = 2.0 + std::max(port.penwidth, port.penheight);
    double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
    // A point at fraction t of the line is inside one edge where t * p <= q, for left, right, top
    // and bottom in turn. For x from -1000 to 1000, a left limit of 0 and a margin of 3, p is
    // -2000 and q is -997, so t is 0.4985 and the line starts at x = -3.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - (lim.left - margin), (lim.right + margin) - x1,
                         y1 - (lim.top - margin), (lim.bottom + margin) - y1};
    for (int i = 0; i < 4; i++) {
        // The line runs parallel to this edge, so there is nothing to divide by: it is either
        // wholly outside, or this edge does not cut it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return;
            continue;
        }
        double t = q[i] / p[i];
        // A negative p means the line comes in across this edge and the start moves up; a positive
        // one means it goes out and the end moves down.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    // The line would leave before it has entered, so it misses the area.
    if (t0 > t1)
        return;
    port.moveto((int4)std::lround(x1 + t0 * dx), (int4)std::lround(y1 + t0 * dy));
    port.lineto((int4)std::lround(x1 + t1 * dx), (int4)std::lround(y1 + t1 * dy));
}

// The text position is not advanced by the width drawn, so the offsets of the following text
// opcodes count from where this text began.
void Player::text(const uint1 *bytes, uint1 count)
{
    if (bytes == nullptr || count == 0)
        return;
    int4 fnum = 0;
    const char *family = familyofnumber(txfont);
    for (const auto &f : fontnames)
        if (f.first == txfont)
            fnum = f.second;
    // The table of classic numbers is only a fallback, for a number the picture did not name or
    // whose name gave 0.
    if (fnum == 0 && family != nullptr)
        fnum = HXS_getfnum(family);
    // Text follows the vertical scale: 12 at double height is 24. A size of 0 or less stands for
    // 12, and the cap keeps a strongly enlarged picture from asking for huge glyphs.
    int4 size = maph(txsize > 0 ? txsize : 12);
    size = std::min(size, (int4)HX_MAX_TEXT_SIZE);
    // The old font is freed before the new one is made. If making it gives null, the null test
    // makes the next text try again.
    if (font == nullptr || fnum != fontfnum || size != fontsize || txface != fontface) {
        HXS_freefont(font);
        font = HXS_newfont((int2)fnum, (uint2)size, txface);
        fontfnum = fnum;
        fontsize = size;
        fontface = txface;
    }
    setupport(penmode);
    // Bit 3 of the mode is cleared for the last argument, so modes 0 and 8 are treated alike.
    HXS_drawtext(port, font, mapx(textpos.x), mapy(textpos.y), (const char *)bytes, count,
                 txmode, (txmode & ~8u) == HXM_SRCCOPY);
}

// The size word counts itself and the bounds, so 10 is the least possible and means a plain
// rectangle. After success the reader stands at the end the size gives, whatever was left unread
// before it.
bool Player::readregion(HXRegion &out)
{
    size_t start = r.pos;
    uint2 size = r.u16();
    HXBox bounds = r.rect();
    if (!r.ok || size < 10)
        return false;
    if (size == 10) {
        out.setbox(bounds);
        return true;
    }
    // Inversion points: each line lists the x where inside and outside swap from that
    // line down.
    size_t end = start + size;
    if (end > r.size)
        return false;
    std::vector<HXRegion::Band> bands;
    std::vector<int4> edges, next, xs;
    // Every line stores a copy of all edges in force, so a short region can unfold into a great
    // many; the total is limited, not only the data read.
    size_t stored = 0;
    int4 lasty = 0;
    bool any = false;
    while (r.pos + 2 <= end) {
        int4 y = r.s16();
        // 0x7FFF closes both lists: in place of an x it ends the line, in place of a y the region.
        if (y == 0x7FFF)
            break;
        // Lines must come from top to bottom, since each band runs from the line before to this
        // one. An equal y is let through.
        if (any && y < lasty)
            return false;
        xs.clear();
        while (r.pos + 2 <= end) {
            int4 x = r.s16();
            if (x == 0x7FFF)
                break;
            xs.push_back(x);
        }
        // A point listed twice swaps back; the rest swap the edges so far.
        std::sort(xs.begin(), xs.end());
        size_t n = 0;
        // Sorted equal values cancel in pairs: 5, 5, 9 leaves 9 and 5, 5, 5 leaves one 5. Writing
        // into the same array works because n never passes i.
        for (size_t i = 0; i < xs.size(); i++) {
            if (n > 0 && xs[n - 1] == xs[i])
                n--;
            else
                xs[n++] = xs[i];
        }
        xs.resize(n);
        next.clear();
        // An x in both lists drops out and one in either stays: edges 10, 20 with points 20, 30
        // become 10, 30. Both inputs have to be sorted, and the result is sorted for the next
        // line.
        std::set_symmetric_difference(edges.begin(), edges.end(), xs.begin(), xs.end(),
                                      std::back_inserter(next));
        // The band above this line uses the edges from before its points are applied. With an odd
        // number of edges a span would have no right end, so that band is left out, though the
        // edges still carry on.
        if (any && (edges.size() & 1) == 0) {
            stored += edges.size();
            if (stored > HX_MAX_PICTURE_EDGES)
                return false;
            bands.push_back({lasty, y, edges});
        }
        edges.swap(next);
        lasty = y;
        any = true;
    }
    r.pos = end;
    out = HXRegion::frombands(bands);
    out.intersect(HXRegion(bounds));
    return r.ok;
}

// The size covers itself, an 8 byte box and 4 bytes a point, so 22 means three points. The box is
// read only to get past it.
bool Player::readpoly(std::vector<HXIPoint> &out)
{
    uint2 size = r.u16();
    r.rect();
    if (!r.ok || size < 10 || (size - 10) % 4 != 0)
        return false;
    out.clear();
    for (uint4 i = 0; i < (uint4)(size - 10) / 4 && r.ok; i++)
        out.push_back(r.point());
    return r.ok;
}

// A pixel pattern: its 8 by 8 one-bit form is what is drawn; the colour form is read past.
bool Player::readpixpat(HXPattern &pattern)
{
    uint2 type = r.u16();
    const uint1 *bits = r.bytes(8);
    if (bits == nullptr)
        return false;
    for (int i = 0; i < 8; i++)
        pattern.rows[i] = bits[i];
    // This type has just 6 more bytes of colour after the one-bit form; type 1 is followed by a
    // whole pixel map.
    if (type == 2) {
        r.skip(6);
        return r.ok;
    }
    if (type != 1)
        return false;
    // The top two bits are not part of the row length.
    uint2 rowbytes = r.u16() & 0x3FFF;
    HXBox bounds = r.rect();
    // These are the fields readbits takes one by one: 2 + 2 + 12 + 2 + 2 + 2 + 14 bytes, then 6 up
    // to the colour count.
    r.skip(36);
    r.skip(6);
    uint2 ctsize = r.u16();
    // The count is stored less one, at 8 bytes an entry: a stored 1 skips 16 bytes.
    r.skip(((size_t)ctsize + 1) * 8);
    int4 rows = bounds.bottom - bounds.top;
    if (!r.ok || rows < 0)
        return false;
    // Rows under 8 bytes are stored plain. Longer ones begin with their packed length, one byte
    // wide, or two when the row is over 250 bytes. Each length has to be read to find the next
    // row.
    for (int4 y = 0; y < rows && r.ok; y++) {
        if (rowbytes < 8)
            r.skip(rowbytes);
        else
            r.skip(rowbytes > 250 ? r.u16() : r.u8());
    }
    return r.ok;
}

// Unpacks one run-length row into out (units of 1 or 2 bytes); a row that runs past out
// is cut, one that comes up short leaves the rest 0.
void unpackbits(const uint1 *in, size_t n, std::vector<uint1> &out, int unit)
{
    // The same buffer serves row after row, so the last row's bytes must go first.
    std::fill(out.begin(), out.end(), 0);
    size_t o = 0, i = 0;
    while (i < n && o < out.size()) {
        // The control byte is signed: 0 to 127 copies c + 1 units, -1 to -127 repeats one unit 1 -
        // c times, and -128 does nothing. With unit 1, FE AA 01 05 06 gives AA AA AA 05 06.
        int c = (int1)in[i++];
        if (c >= 0) {
            size_t count = (size_t)(c + 1) * unit;
            for (size_t k = 0; k < count && i < n && o < out.size(); k++)
                out[o++] = in[i++];
        } else if (c != -128) {
            // A unit cut off by the end of the input is not repeated.
            if (i + unit > n)
                break;
            for (int k = 0; k < 1 - c && o < out.size(); k++)
                for (int u = 0; u < unit && o < out.size(); u++)
                    out[o++] = in[i + u];
            i += unit;
        }
    }
}

// Reads the header, an optional colour table, the two rectangles, the mode and an optional mask,
// then unpacks the rows into a pixmap and copies that to the port. An odd opcode carries a mask
// region, 0x90 and 0x91 are unpacked, and 0x9A and 0x9B hold direct colours.
bool Player::readbits(uint4 op)
{
    bool direct = op == 0x9A || op == 0x9B;
    bool withregion = op & 1;
    bool packed = op != 0x90 && op != 0x91;
    if (direct)
        r.skip(4);
    uint2 rowbytes = r.u16();
    // The top bit has to be taken before the mask on the next line removes it; without it the
    // header is that of a one-bit bitmap and has no pixel map fields.
    bool ispixmap = rowbytes & 0x8000;
    rowbytes &= 0x3FFF;
    HXBox bounds = r.rect();
    uint2 packtype = 0, pixelsize = 1, cmpcount = 1;
    std::vector<HXRGB> table;
    if (ispixmap) {
        r.u16();
        packtype = r.u16();
        r.skip(12);
        r.u16();
        pixelsize = r.u16();
        cmpcount = r.u16();
        r.skip(14);
        if (!direct) {
            r.skip(4);
            uint2 flags = r.u16();
            uint2 ctsize = r.u16();
            if (!r.ok || ctsize > 255)
                return false;
            // All 256 entries exist even if the file gives fewer, so any 8-bit pixel finds a
            // colour; those not given are black.
            table.assign(256, 0);
            for (uint4 i = 0; i <= ctsize; i++) {
                uint2 value = r.u16();
                uint2 red = r.u16(), green = r.u16(), blue = r.u16();
                // With the flag's top bit set, an entry's place in the list is its index;
                // otherwise the entry names its own, and one above 255 is dropped.
                uint4 index = (flags & 0x8000) ? i : value;
                if (index < 256)
                    table[index] = HXRGB_make(red >> 8, green >> 8, blue >> 8);
            }
        }
    } else if (direct)
        return false;
    HXBox src = r.rect();
    HXBox dst = r.rect();
    uint2 mode = r.u16();
    HXRegion mask;
    bool hasmask = false;
    if (withregion) {
        if (!readregion(mask))
            return false;
        hasmask = true;
    }
    // The corners are signed 16-bit values, so a width can come out negative or as large as 65535.
    // The limit makes both sizes fit the pixmap's 16-bit arguments.
    int4 w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    if (!r.ok || w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF)
        return false;
    bool indexed = !direct;
    if (indexed && pixelsize != 1 && pixelsize != 2 && pixelsize != 4 && pixelsize != 8)
        return false;
    if (direct && pixelsize != 16 && pixelsize != 32)
        return false;
    if (!ispixmap)
        table = {0xFFFFFF, 0x000000};
    // The bytes of one unpacked row, and whether the 32-bit rows come as component planes.
    bool rawrows = !packed || rowbytes < 8 || (direct && (packtype == 1 || packtype == 2));
    bool planar = direct && pixelsize == 32 && !rawrows && packtype != 1 && packtype != 2;
    // rowsize is how many bytes one unpacked row holds, needed how many the pixel loop will read.
    // For 10 one-bit pixels needed is (10 + 7) / 8 = 2.
    size_t rowsize = rowbytes, needed = ((size_t)w * pixelsize + 7) / 8;
    // This form stores three bytes a pixel with no fourth, so the row length in the header does
    // not apply.
    if (direct && pixelsize == 32 && packtype == 2)
        rowsize = needed = (size_t)w * 3;
    else if (planar) {
        if (cmpcount < 3 || cmpcount > 4)
            return false;
        // Planes hold one byte a pixel for each component, one plane after another.
        needed = (size_t)w * cmpcount;
        if (packtype == 4)
            rowsize = needed;
    }
    // The pixel loop below does no bounds checks of its own and depends on this one.
    if (rowsize < needed)
        return false;
    // Indexed pixels of any depth are widened to 8 bits with the table; direct ones become 32-bit.
    std::unique_ptr<HXPixmap> pix(HXPixmap::create((uint2)w, (uint2)h, direct ? 32 : 8, &table));
    if (pix == nullptr)
        return false;
    std::vector<uint1> row(rowsize);
    for (int4 y = 0; y < h; y++) {
        if (rawrows) {
            const uint1 *bytes = r.bytes(rowsize);
            if (bytes == nullptr)
                return false;
            std::copy(bytes, bytes + rowsize, row.begin());
        } else {
            size_t count = rowbytes > 250 ? r.u16() : r.u8();
            const uint1 *bytes = r.bytes(count);
            if (bytes == nullptr)
                return false;
            // 16-bit pixels are packed in units of two bytes, so a run repeats whole pixels.
            unpackbits(bytes, count, row, direct && pixelsize == 16 ? 2 : 1);
        }
        for (int4 x = 0; x < w; x++) {
            if (direct && pixelsize == 16) {
                uint4 v = (uint4)row[(size_t)x * 2] << 8 | row[(size_t)x * 2 + 1];
                // Five bits are widened by repeating the top ones below, so that 31 becomes 248 |
                // 7 = 255 and 0 stays 0.
                uint4 rr = v >> 10 & 31, gg = v >> 5 & 31, bb = v & 31;
                pix->setrgb(x, y, HXRGB_make(rr << 3 | rr >> 2, gg << 3 | gg >> 2, bb << 3 | bb >> 2));
            } else if (direct && packtype == 2) {
                pix->setrgb(x, y, HXRGB_make(row[(size_t)x * 3], row[(size_t)x * 3 + 1], row[(size_t)x * 3 + 2]));
            } else if (planar) {
                // With four components the first plane is passed over: for a width of 10, red
                // starts at byte 10, green at 20 and blue at 30.
                size_t first = cmpcount >= 4 ? (size_t)w : 0;
                pix->setrgb(x, y, HXRGB_make(row[first + x], row[first + w + x], row[first + 2 * (size_t)w + x]));
            } else if (direct) {
                pix->setrgb(x, y, HXRGB_make(row[(size_t)x * 4 + 1], row[(size_t)x * 4 + 2], row[(size_t)x * 4 + 3]));
            } else {
                uint4 bit = (uint4)x * pixelsize;
                // The leftmost pixel is in the high bits. At 2 bits a pixel, x = 5 starts at bit
                // 10: byte 1, shifted right by 8 - 2 - 2 = 4.
                uint4 value = row[bit >> 3] >> (8 - pixelsize - (bit & 7)) & ((1u << pixelsize) - 1);
                pix->setpixel(x, y, value);
            }
        }
    }
    // A copy, so the mask narrows this one drawing only. The mask is in picture coordinates and
    // must be mapped before it meets the clip.
    HXRegion area = clip;
    if (hasmask)
        area.intersect(mapregion(mask));
    // The source rectangle uses the coordinates of bounds, while the pixmap starts at 0, 0.
    HXBox from = {src.left - bounds.left, src.top - bounds.top, src.right - bounds.left,
                  src.bottom - bounds.top};
    uint2 copymode = mode & 0x3F;
    // Modes 8 to 31 fold onto 0 to 7, so 10 acts as 2; those from 32 up are kept.
    if (copymode >= 8 && copymode < 32)
        copymode &= 7;
    HXInk ink = {copymode, fore, back, 0x7FFF, 0x7FFF, 0x7FFF};
    HXS_copybits(*pix, *port.getpixmap(), from, mapbox(dst), ink, &area);
    return true;
}

// False ends the picture. A handler must consume its data exactly, even when it draws nothing,
// because the next opcode is read from wherever it stops.
bool Player::opcode(uint4 op)
{
    switch (op) {
    case 0x00: case 0x17: case 0x18: case 0x19: case 0x1C: case 0x1E:
        return true;
    case 0x01: {
        HXRegion rg;
        if (!readregion(rg))
            return false;
        // The new clip replaces the old one instead of narrowing it, so a picture can widen its
        // clip again, but not beyond the port's own.
        clip = mapregion(rg);
        clip.intersect(outerclip);
        return true;
    }
    case 0x02: case 0x09: case 0x0A: {
        const uint1 *b = r.bytes(8);
        if (b == nullptr)
            return false;
        HXPattern &p = op == 0x02 ? bkpat : op == 0x09 ? penpat : fillpat;
        for (int i = 0; i < 8; i++)
            p.rows[i] = b[i];
        return true;
    }
    case 0x03: txfont = r.s16(); return r.ok;
    case 0x04: txface = r.u8() & 0x7F; return r.ok;
    case 0x05: txmode = r.u16(); return r.ok;
    case 0x06: r.skip(4); return r.ok;
    case 0x07: penh = r.s16(); penw = r.s16(); return r.ok;
    case 0x08: {
        uint2 m = r.u16();
        // Modes below 8 are raised to the pattern modes 8 above them, as the pen draws with a
        // pattern: 0 becomes 8.
        penmode = m < 8 ? (uint2)(m + 8) : m;
        return r.ok;
    }
    case 0x0B: ovalsize = r.point(); return r.ok;
    case 0x0C: {
        // Horizontal comes first here, unlike in a point. The moves add up, and mapx and mapy
        // subtract the sum.
        int4 dh = r.s16(), dv = r.s16();
        ox += dh;
        oy += dv;
        return r.ok;
    }
    case 0x0D: txsize = r.s16(); return r.ok;
    case 0x0E: fore = oldcolour(r.u32()); return r.ok;
    case 0x0F: back = oldcolour(r.u32()); return r.ok;
    case 0x10: r.skip(8); return r.ok;
    case 0x11: r.skip(v2 ? 2 : 1); return r.ok;
    case 0x12: return readpixpat(bkpat);
    case 0x13: return readpixpat(penpat);
    case 0x14: return readpixpat(fillpat);
    case 0x15: case 0x16: r.skip(2); return r.ok;
    case 0x1A: case 0x1B: {
        uint2 red = r.u16(), green = r.u16(), blue = r.u16();
        (op == 0x1A ? fore : back) = HXRGB_make(red >> 8, green >> 8, blue >> 8);
        return r.ok;
    }
    case 0x1D: case 0x1F: r.skip(6); return r.ok;
    case 0x20: {
        HXIPoint from = r.point(), to = r.point();
        if (r.ok)
            line(from, to);
        return r.ok;
    }
    case 0x21: {
        HXIPoint to = r.point();
        if (r.ok)
            line(pen, to);
        return r.ok;
    }
    case 0x22: {
        HXIPoint from = r.point();
        // The offsets are signed bytes, so 0xFF is one to the left or up.
        int4 dh = (int1)r.u8(), dv = (int1)r.u8();
        if (r.ok)
            line(from, {from.x + dh, from.y + dv});
        return r.ok;
    }
    case 0x23: {
        int4 dh = (int1)r.u8(), dv = (int1)r.u8();
        if (r.ok)
            line(pen, {pen.x + dh, pen.y + dv});
        return r.ok;
    }
    case 0x28: case 0x29: case 0x2A: case 0x2B: {
        if (op == 0x28)
            textpos = r.point();
        // These offsets are unsigned and add to the start of the previous text. In 0x2B the
        // horizontal one comes first.
        if (op == 0x29 || op == 0x2B)
            textpos.x += r.u8();
        if (op == 0x2A || op == 0x2B)
            textpos.y += r.u8();
        uint1 count = r.u8();
        const uint1 *bytes = r.bytes(count);
        if (!r.ok)
            return false;
        text(bytes, count);
        return true;
    }
    case 0x2C: {
        uint2 length = r.u16();
        // The length covers the number, the name's length byte and the name. A name that overruns
        // it is refused, and bytes left after the name are passed over by jumping to the end.
        size_t end = r.pos + length;
        int4 id = r.s16();
        uint1 n = r.u8();
        const uint1 *name = r.bytes(n);
        if (!r.ok || r.pos > end || end > r.size)
            return false;
        fontnames.push_back({id, HXS_getfnum(std::string((const char *)name, n).c_str())});
        r.pos = end;
        return true;
    }
    case 0x90: case 0x91: case 0x98: case 0x99: case 0x9A: case 0x9B:
        return readbits(op);
    case 0xA0: r.skip(2); return r.ok;
    case 0xA1: {
        r.skip(2);
        r.skip(r.u16());
        return r.ok;
    }
    case 0x0C00: r.skip(24); return r.ok;
    default:
        break;
    }
    if (op >= 0x30 && op <= 0x8F) {
        // The high digit is the kind of shape, bit 3 says to use the last one again and the low
        // three bits are the verb: 0x3A erases the last rectangle once more.
        uint4 kind = (op >> 4) & 0xF;
        Verb verb = (Verb)(op & 7);
        bool same = op & 8;
        if ((op & 7) > 4) {
            // Reserved verbs carry a shape's data that is read past.
            static const size_t sizes[] = {8, 8, 8, 12, 0, 0};
            if (!same && kind < 9)
                r.skip(sizes[kind - 3]);
            if (same && kind == 6)
                r.skip(4);
            if (!same && (kind == 7 || kind == 8)) {
                // This size counts its own two bytes, which have been read already.
                uint2 size = r.u16();
                r.skip(size >= 2 ? size - 2u : 0);
            }
            return r.ok;
        }
        HXBox box;
        switch (kind) {
        case 3:
            if (!same)
                lastrect = r.rect();
            box = mapbox(lastrect);
            // The box is kept unmapped and mapped at each use, so a repeat after a change of
            // origin lands in the new place.
            shape(verb, verb == FRAME ? HXS_rectframe(box, mapw(penw), maph(penh)) : HXRegion(box));
            return r.ok;
        case 4:
            if (!same)
                lastrrect = r.rect();
            box = mapbox(lastrrect);
            shape(verb, verb == FRAME ? HXS_roundrectframe(box, mapw(ovalsize.x), maph(ovalsize.y), mapw(penw), maph(penh), port.limit())
                                      : HXS_roundrectshape(box, mapw(ovalsize.x), maph(ovalsize.y), port.limit()));
            return r.ok;
        case 5:
            if (!same)
                lastoval = r.rect();
            box = mapbox(lastoval);
            shape(verb, verb == FRAME ? HXS_ovalframe(box, mapw(penw), maph(penh), port.limit())
                                      : HXS_ovalshape(box, port.limit()));
            return r.ok;
        case 6:
            if (!same)
                lastarcbox = r.rect();
            // The angles are in the data even for a repeated arc; only the box is reused.
            arcstart = r.s16();
            arcangle = r.s16();
            box = mapbox(lastarcbox);
            shape(verb, verb == FRAME ? HXS_arcframe(box, arcstart, arcangle, mapw(penw), maph(penh), port.limit())
                                      : HXS_arcshape(box, arcstart, arcangle, port.limit()));
            return r.ok;
        case 7: {
            if (!same && !readpoly(lastpoly))
                return false;
            // A framed polygon is drawn as separate lines, so it moves the pen to its last point.
            // No line is added from the last point back to the first.
            if (verb == FRAME) {
                for (size_t i = 1; i < lastpoly.size(); i++)
                    line(lastpoly[i - 1], lastpoly[i]);
                return true;
            }
            std::vector<HXIPoint> mapped;
            for (const HXIPoint &p : lastpoly)
                mapped.push_back({mapx(p.x), mapy(p.y)});
            shape(verb, HXS_polyshape(mapped.data(), mapped.size(), port.limit()));
            return true;
        }
        case 8: {
            if (!same && !readregion(lastrgn))
                return false;
            HXRegion area = mapregion(lastrgn);
            if (verb == FRAME) {
                // The rim inside the region, one pen wide.
                HXRegion inner = area, moved;
                // What stays inside after a shift by the pen in all four directions is the
                // interior. A box from 0 to 10 with a pen of 1 leaves 1 to 9, and taking that away
                // leaves a rim 1 wide.
                for (int4 dy : {-1, 1}) {
                    moved = area;
                    moved.offset(0, dy * maph(penh));
                    inner.intersect(moved);
                }
                for (int4 dx : {-1, 1}) {
                    moved = area;
                    moved.offset(dx * mapw(penw), 0);
                    inner.intersect(moved);
                }
                area.subtract(inner);
            }
            shape(verb, area);
            return true;
        }
        default:
            return false;
        }
    }
    // Reserved opcodes, read past by the lengths of their ranges.
    if ((op >= 0x24 && op <= 0x27) || (op >= 0x2D && op <= 0x2F) || (op >= 0x92 && op <= 0x97) ||
        (op >= 0x9C && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF)) {
        r.skip(r.u16());
        return r.ok;
    }
    if (op >= 0xB0 && op <= 0xCF)
        return true;
    if (op >= 0xD0 && op <= 0xFE) {
        r.skip(r.u32());
        return r.ok;
    }
    if (op >= 0x100 && op <= 0x7FFF) {
        // The high byte gives the number of two-byte words: 0x0200 skips 4 bytes.
        r.skip((size_t)(op >> 8) * 2);
        return r.ok;
    }
    if (op >= 0x8000 && op <= 0x80FF)
        return true;
    if (op >= 0x8100) {
        r.skip(r.u32());
        return r.ok;
    }
    return false;
}

bool Player::play()
{
    // The first word is not used; the end comes from the size passed in and the end opcode.
    r.skip(2);
    pframe = r.rect();
    if (!r.ok || pframe.isempty() || frame.isempty())
        return false;
    // The lengths are tested first because these bytes are looked at directly, past the checked
    // reads. Version 2 has a two-byte opcode and 0x02FF, version 1 a single 0x11 and 0x01.
    if (r.size - r.pos >= 4 && r.data[r.pos] == 0x00 && r.data[r.pos + 1] == 0x11 &&
        r.data[r.pos + 2] == 0x02 && r.data[r.pos + 3] == 0xFF) {
        v2 = true;
        r.skip(4);
    } else if (r.size - r.pos >= 2 && r.data[r.pos] == 0x11 && r.data[r.pos + 1] == 0x01)
        r.skip(2);
    else
        return false;
    outerclip = port.getclip();
    clip = outerclip;
    // The port's own state comes back when the picture is done.
    HXPort saved = port;
    bool ended = false;
    while (r.ok) {
        uint4 op = v2 ? r.u16() : r.u8();
        if (!r.ok)
            break;
        // The end opcode has the same value in both versions. Only reaching it makes play succeed;
        // anything after it is ignored.
        if (op == 0xFF) {
            ended = true;
            break;
        }
        // Clearing ok both ends the loop and keeps align from moving the reader.
        if (!opcode(op))
            r.ok = false;
        align();
    }
    // The pixmap is fetched before the saved state overwrites the port, so the port keeps the one
    // it has at the end of the picture.
    HXPixmap *target = port.getpixmap();
    port = saved;
    port.setpixmap(target);
    port.setclip(outerclip);
    return ended;
}

} // namespace

bool HXS_pictureframe(const uint1 *data, size_t size, HXBox &frame)
{
    if (data == nullptr || size < 10)
        return false;
    Reader r{data, size};
    r.skip(2);
    frame = r.rect();
    return r.ok;
}

// False does not mean untouched: what was drawn before a picture broke off stays in the port.
bool HXS_drawpicture(HXPort &port, const uint1 *data, size_t size, const HXBox &frame)
{
    if (data == nullptr || port.getpixmap() == nullptr)
        return false;
    Player player(port, data, size, frame);
    return player.play();
}

// The version follows the size word and the frame, 2 + 8 bytes in, so 14 bytes are needed to tell.
bool HXS_pictversion2(const uint1 *head, size_t n)
{
    return n >= 14 && head[10] == 0x00 && head[11] == 0x11 && head[12] == 0x02 && head[13] == 0xFF;
}

namespace {

// A picture file may begin with a header of its own, which starts with 8 zero bytes.
HXCodecMatch recognise(const uint1 *head, size_t n)
{
    bool fileheader = n >= 8 && memcmp(head, "\0\0\0\0\0\0\0\0", 8) == 0;
    return fileheader || HXS_pictversion2(head, n) ? HXC_YES : HXC_NO;
}

// A picture has no pixels of its own: it is drawn, on white, at the size asked for.
bool decode(const uint1 *bytes, size_t size, HXPicture &picture, const HXCodecOptions &options)
{
    uint2 w = options.width, h = options.height;
    std::unique_ptr<HXPixmap> canvas(HXPixmap::create(w, h, 32));
    if (canvas == nullptr)
        return false;
    canvas->fill(0xFFFFFF);
    HXPort port(canvas.get());
    // The result is not looked at, so a picture that breaks off still decodes to what was drawn up
    // to there, on white.
    HXS_drawpicture(port, bytes, size, {0, 0, (int4)w, (int4)h});
    HXBitmap *made = HXI_newbitmap(32, w, h, false);
    if (made == nullptr)
        return false;
    for (uint2 y = 0; y < h; y++)
        for (uint2 x = 0; x < w; x++)
            HXI_row32(made, y)[x] = canvas->getrgb(x, y) & 0xFFFFFF;
    picture.pixwidth = w;
    picture.pixheight = h;
    // The canvas is freed on return; only the bitmap made from it goes on in the picture.
    picture.frames.push_back({made, nullptr, 1});
    return true;
}

} // namespace

const HXCodec HXC_pict = {"pict", HXC_PICTURE, 0, recognise, decode,
                          nullptr, nullptr, nullptr, nullptr};
