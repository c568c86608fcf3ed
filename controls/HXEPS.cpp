// The EPS object: the document, its structure comments, the fit of its scales, drawing,
// the mouse and the record (tag 19).
#include "controls/HXEPS.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "system/HXStream.h"
#include "stacks/HXStack.h"

// Holds an EPS document in memory, finds its bounding box and pages by scanning its structure
// comments, and hands the current page to the drawing context. Text comes in by import, by a
// script or from a record; the first two then scan it, while a record brings the results along
// with the text. Extents are in points and the rectangle in pixels, and the shared factors xf and
// yf convert between them. Either the rectangle follows the scales, as after an import, or the
// scales follow the rectangle, as after a resize. The object owns its text, prolog, page offsets
// and preview.
real8 HXEPS::xf = 1.0;
real8 HXEPS::yf = 1.0;

namespace {

// The only tag load accepts in front of the preview's record.
const uint1 IMAGE_TAG = 14;

// Doubles out of a document or a script, brought into the integer they are stored in.
int2 toint2(real8 v)
{
    // NaN needs its own test: clamp would let it through, and converting it to an integer is
    // undefined.
    if (std::isnan(v))
        return 0;
    // The fraction is cut towards zero before the clamp, so 40000.7 ends as 32767 and -2.9 as -2.
    return (int2)std::clamp(std::trunc(v), -32768.0, 32767.0);
}

uint2 touint2(real8 v, uint2 least = 0)
{
    // least is both the lower bound and the answer for NaN. Callers that later divide by the
    // result pass 1.
    if (std::isnan(v))
        return least;
    return (uint2)std::clamp(std::trunc(v), (real8)least, 65535.0);
}

int4 toint4(real8 v)
{
    if (std::isnan(v))
        return 0;
    return (int4)std::clamp(std::trunc(v), -2147483648.0, 2147483647.0);
}

// A scale as stored: in 65535ths, cut. A scale read from a record gives back its own number
// although the division and product round it just below.
int4 storedscale(real8 scale)
{
    // Only a value within a millionth of a whole number is rounded. A scale of 0.5 gives 32767.5,
    // which is not that close, and is stored as 32767.
    real8 v = scale * 65535.0, whole = std::round(v);
    return toint4(std::fabs(v - whole) < 1e-6 ? whole : v);
}

// The first place at or after from where needle stands, without regard to case; -1 for none.
int64_t findci(const char *text, uint4 size, uint4 from, const char *needle)
{
    // The search goes by size and not by a closing NUL, so NUL bytes inside the document do not
    // stop it. The result is 64 bits wide so that -1 cannot be confused with an offset.
    size_t n = strlen(needle);
    if (text == nullptr || n == 0 || size < n)
        return -1;
    for (uint4 i = from; i + n <= size; i++) {
        size_t k = 0;
        while (k < n && tolower((unsigned char)text[i + k]) == tolower((unsigned char)needle[k]))
            k++;
        if (k == n)
            return i;
    }
    return -1;
}

uint4 little4(const char *p)
{
    // The bytes are put together by hand, lowest first, so the result depends neither on the
    // host's byte order nor on alignment: 0, 1, 0, 0 gives 256. Reading them as unsigned keeps
    // bytes above 127 from extending a sign.
    const uint1 *b = reinterpret_cast<const uint1 *>(p);
    return (uint4)b[0] | (uint4)b[1] << 8 | (uint4)b[2] << 16 | (uint4)b[3] << 24;
}

int vcompare(const char *version, const char *fixed)
{
    // Only the first three characters count, so "1.3.2" equals "1.3". A null version compares as
    // an empty text, below any fixed one.
    return strncmp(version != nullptr ? version : "", fixed, 3);
}

} // namespace

void HXEPS::screenfactors()
{
    // The factors are static, so each new object sets them afresh for all. Both begin at 1 and
    // either may stay there when its measure is missing.
    xf = yf = 1.0;
    if (HXscreen == nullptr)
        return;
    uint2 w = HXscreen->getwidth(), h = HXscreen->getheight();
    uint2 wmm = HXscreen->getwidthmm(), hmm = HXscreen->getheightmm();
    // A screen that gives no size keeps one point a pixel.
    if (w != 0 && wmm != 0)
        xf = wmm * 72.0 / (w * 25.4);
    if (h != 0 && hmm != 0)
        yf = hmm * 72.0 / (h * 25.4);
}

HXEPS::HXEPS()
{
    flags |= EPS_RETAIN_POSTSCRIPT;
    // The factors must be set before fitrect divides by them.
    screenfactors();
    fitrect();
}

HXEPS::HXEPS(const HXEPS &source)
    : HXControl(source), size(source.size), xscale(source.xscale), yscale(source.yscale),
      angle(source.angle), xoffset(source.xoffset), yoffset(source.yoffset),
      xextent(source.xextent), yextent(source.yextent), curpage(source.curpage),
      pagecount(source.pagecount)
{
    if (source.postscript != nullptr) {
        // The sum is made in size_t, so the extra byte for the NUL cannot wrap. memcpy is used
        // because the document may hold NUL bytes of its own.
        postscript = new char[(size_t)size + 1];
        memcpy(postscript, source.postscript, size);
        postscript[size] = '\0';
    }
    prolog = strclone(source.prolog);
    if (source.pageoffsets != nullptr && pagecount != 0) {
        pageoffsets = new uint4[pagecount];
        memcpy(pageoffsets, source.pageoffsets, pagecount * sizeof(uint4));
    }
    if (source.image != nullptr) {
        // The copy is not attached anywhere. Each object deletes its own preview, so sharing the
        // pointer would free it twice.
        image = source.image->clone(false, OP_NONE);
        // The preview is data of this object, not a control of the stack: it keeps its id.
        image->setid(source.image->getid());
        image->setparent(this);
    }
    screenfactors();
}

HXEPS::~HXEPS()
{
    delete[] postscript;
    delete[] prolog;
    delete[] pageoffsets;
    delete image;
}

Chunk_term HXEPS::gettype() const
{
    return CT_EPS;
}

const char *HXEPS::gettypestring()
{
    return HXepsstring;
}

HXControl *HXEPS::clone(Boolean attach, Object_pos where)
{
    HXEPS *copy = new HXEPS(*this);
    if (attach)
        copy->attach(where);
    return copy;
}

HXRectangle HXEPS::inner() const
{
    // From the outside in come the focus border, the drawn border and then the content. fitrect
    // adds the same two widths, so the two must change together.
    HXRectangle r = rect;
    if (getflag(OF_TRAVERSAL_ON))
        r = HXU_reduce_rect(r, HX_FOCUS_BORDER);
    if (getflag(OF_SHOW_BORDER))
        r = HXU_reduce_rect(r, (int2)borderwidth);
    return r;
}

void HXEPS::fitrect()
{
    // Each border takes its width on both sides, hence the factor of two.
    int4 grow = (getflag(OF_TRAVERSAL_ON) ? 2 * HX_FOCUS_BORDER : 0)
        + (getflag(OF_SHOW_BORDER) ? 2 * borderwidth : 0);
    // Points become pixels: an extent of 612 at scale 0.5 with xf 0.75 takes 408 pixels, plus the
    // borders. The sum is made in floating point and capped, so it cannot wrap the 16-bit width.
    // rect is written directly, because going through setrect would refit the scales.
    rect.width = (uint2)std::min<real8>(touint2(xextent * xscale / xf) + (real8)grow, 65535.0);
    rect.height = (uint2)std::min<real8>(touint2(yextent * yscale / yf) + (real8)grow, 65535.0);
}

void HXEPS::setpostscript(char *text, uint4 length)
{
    // Takes over text, which must come from new[], and frees the old buffer. A caller that builds
    // the new text from the old one must therefore copy it first, as setextents does with its
    // section.
    delete[] postscript;
    postscript = text;
    size = length;
}

Boolean HXEPS::import(const char *path, IO_header *stream)
{
    int64_t length = HXS_fsize(stream);
    // The upper limit leaves room for the closing NUL in a 32-bit count. Failing here or in the
    // read keeps the previous document.
    if (length < 0 || length > 0xFFFFFFFE)
        return false;
    char *text = nullptr;
    if (IO_read_record(text, (uint4)length, stream) != IO_NORMAL)
        return false;
    text[length] = '\0';
    setpostscript(text, (uint4)length);
    // The name is the part after the last slash: "art/logo.eps" gives "logo.eps". A null path
    // gives an empty name.
    const char *slash = path != nullptr ? strrchr(path, '/') : nullptr;
    setname(strclone(slash != nullptr ? slash + 1 : path != nullptr ? path : ""));
    // The new extents must be known before fitrect uses them. The scales stay and the rectangle
    // changes, the reverse of what setting the text by a script does.
    setextents();
    fitrect();
    return true;
}

void HXEPS::setextents()
{
    // The defaults, a US Letter page in points, replace the old document's box first, so they hold
    // when no usable box is found.
    xoffset = yoffset = 0;
    xextent = 612;
    yextent = 792;
    // With no text the size must be zero: the searches and tests below rely on it to stay off the
    // null pointer.
    if (postscript == nullptr)
        size = 0;
    // The binary header of a document with a preview: where the PostScript section lies.
    // A section that does not lie inside the document leaves the document as it is.
    if (size >= 12 && (uint1)postscript[0] == 0xC5) {
        uint4 start = little4(postscript + 4), length = little4(postscript + 8);
        // Written as a subtraction so that start + length cannot wrap. With size 1020, start 30
        // and length 1000 the section is refused, since only 990 bytes remain.
        if (start <= size && length <= size - start) {
            char *section = new char[(size_t)length + 1];
            memcpy(section, postscript + start, length);
            section[length] = '\0';
            setpostscript(section, length);
        }
    }
    // A preview inside the PostScript goes.
    int64_t begin = findci(postscript, size, 0, "\n%%BeginPreview:");
    if (begin >= 0) {
        int64_t end = findci(postscript, size, (uint4)begin + 1, "\n%%EndPreview");
        if (end >= 0) {
            // 13 is the length of the end marker with its leading newline. The cut begins at the
            // newline before the preview and stops before whatever follows the marker's name:
            // begin 100 and end 500 remove 413 bytes.
            uint4 cut = (uint4)std::min<int64_t>(end + 13, size) - (uint4)begin;
            // The extra byte moves the closing NUL along with the rest, and memmove is needed
            // because the two ranges overlap.
            memmove(postscript + begin, postscript + begin + cut, size - (begin + cut) + 1);
            size -= cut;
        }
    }
    // The bounding box, perhaps at the end.
    int64_t box = findci(postscript, size, 0, "\n%%BoundingBox:");
    if (box >= 0) {
        // The marker is 15 characters long, so its colon is 14 past the newline. After the colon
        // and one space, "(atend)" puts the real box further on, and the search resumes behind it.
        // If none follows, the defaults stay.
        uint4 colon = (uint4)box + 14;
        if (colon + 9 <= size && strncmp(postscript + colon + 2, "(atend)", 7) == 0)
            box = findci(postscript, size, colon + 9, "\n%%BoundingBox:");
    }
    if (box >= 0) {
        const char *p = postscript + box + 15;
        real8 v[4];
        int n = 0;
        for (; n < 4; n++) {
            char *next = nullptr;
            v[n] = strtod(p, &next);
            if (next == p)
                break;
            p = next;
        }
        // Only a full set of four numbers is used. "10 20 110.5 220" gives the offsets 10 and 20
        // and the extents 100 and 200.
        if (n == 4) {
            xoffset = toint2(v[0]);
            yoffset = toint2(v[1]);
            // An empty or upside-down box has no size to scale by.
            xextent = touint2(v[2] - v[0], 1);
            yextent = touint2(v[3] - v[1], 1);
        }
    }
    // The pages.
    delete[] pageoffsets;
    pageoffsets = nullptr;
    pagecount = 0;
    // Each entry is the offset of the first percent sign, one past the newline, so a valid one is
    // never zero; pagetext relies on that. The loop stops at 65535 pages because pagecount has 16
    // bits.
    std::vector<uint4> pages;
    for (int64_t at = findci(postscript, size, 0, "\n%%Page:"); at >= 0 && pages.size() < 65535;
         at = findci(postscript, size, (uint4)at + 1, "\n%%Page:"))
        pages.push_back((uint4)at + 1);
    if (!pages.empty()) {
        pagecount = (uint2)pages.size();
        pageoffsets = new uint4[pagecount];
        std::copy(pages.begin(), pages.end(), pageoffsets);
    }
    // The current page is kept where the new document has it, and is 1 when there are no pages.
    curpage = std::min<uint2>(std::max<uint2>(curpage, 1), std::max<uint2>(pagecount, 1));
}

void HXEPS::resetscale()
{
    HXRectangle r = inner();
    // A box without a size leaves the scales as they are.
    if (xextent == 0 || yextent == 0)
        return;
    if (!getflag(EPS_SCALE_INDEPENDENTLY)) {
        // The products compare the two shapes without dividing, in floating point because they can
        // exceed an int. The tighter side sets both scales, so the whole box fits: with factors of
        // 1, a 100 by 100 box in 300 by 200 gets scale 2 from the height.
        if ((real8)r.width * yextent < (real8)r.height * xextent)
            xscale = r.width * xf / xextent;
        else
            xscale = r.height * xf / yextent;
        yscale = xscale;
    } else {
        xscale = r.width * xf / xextent;
        yscale = r.height * yf / yextent;
    }
}

void HXEPS::setrect(const HXRectangle &nrect)
{
    // The comparison must come before the base call replaces rect. A plain move keeps the scales,
    // including those a script has set.
    Boolean resized = nrect.width != rect.width || nrect.height != rect.height;
    HXControl::setrect(nrect);
    if (resized)
        resetscale();
}

bool HXEPS::pagetext(uint4 &start, uint4 &length, uint4 &header) const
{
    start = 0;
    length = postscript != nullptr ? (uint4)strlen(postscript) : 0;
    header = 0;
    // With one page or none, the whole text is drawn and there is no separate header.
    if (pagecount <= 1 || pageoffsets == nullptr)
        return true;
    uint2 page = std::clamp<uint2>(curpage, 1, pagecount);
    uint4 at = pageoffsets[page - 1];
    // A page ends where the next begins, and the last one at the end of the document.
    uint4 next = page < pagecount ? pageoffsets[page] : size;
    // Offsets come from the file: each must lie in the PostScript, after the one before.
    if (pageoffsets[0] == 0 || pageoffsets[0] > size || at == 0 || at > next || next > size)
        return false;
    // The text starts at the newline before the page comment. With offsets 101 and 501, page 1
    // starts at 100 and is 400 bytes long, and page 2 starts at 500. The header is the 101 bytes
    // ahead of the first page comment.
    start = at - 1;
    length = next - at;
    header = pageoffsets[0];
    return true;
}

Tool HXEPS::tool() const
{
    HXStack *stack = const_cast<HXEPS *>(this)->getstack();
    return stack == nullptr ? T_BROWSE : stack->gettool();
}

void HXEPS::draw(HXDC *dc, const HXRectangle &)
{
    HXRectangle r = inner();
    if (getflag(OF_OPAQUE)) {
        setforeground(dc, DI_BACK, false);
        dc->fillrect(r);
    }
    // While it is being moved or resized, the object shows two dashed diagonals instead of passing
    // on the document.
    if (getstate(CS_MOVING | CS_SIZE)) {
        dc->setforeground(dc->getblack());
        dc->setbackground(dc->getwhite());
        static const char dashes[] = {4, 4};
        dc->setdashes(0, dashes, 2);
        dc->setlineatts(0, 2, 0, 0);
        dc->drawline(rect.x, rect.y, (int2)(rect.x + rect.width - 1),
                     (int2)(rect.y + rect.height - 1));
        dc->drawline(rect.x, (int2)(rect.y + rect.height - 1), (int2)(rect.x + rect.width - 1),
                     rect.y);
        dc->setlineatts(0, 1, 0, 0);
        setforeground(dc, DI_BACK, false);
    } else {
        uint4 start, length, header;
        // Offsets out of order skip the document, but the border, focus and handles are still
        // drawn.
        if (postscript != nullptr && pagetext(start, length, header)) {
            const char *fname;
            uint2 height, fsize, style;
            HXFontStruct *font;
            getfontatts(fname, height, fsize, style, font);
            setforeground(dc, DI_FORE, false);
            // The origin is handed over in points, with y negated because PostScript measures
            // upwards and the screen downwards.
            dc->draweps(rect.x * xf, -(rect.y * yf), angle, xscale, yscale, xoffset, yoffset,
                        prolog, postscript, header, postscript + start, length, fname, fsize,
                        style, font, r);
        }
    }
    if (getflag(OF_SHOW_BORDER)) {
        // A negative reduction grows the content area back to the outer edge of the border, which
        // leaves the focus border outside it.
        HXRectangle b = HXU_reduce_rect(r, (int2)-borderwidth);
        if (getflag(OF_3D))
            draw3d(dc, b, ETCH_SUNKEN, borderwidth);
        else
            drawborder(dc, b, borderwidth);
    }
    if (getstate(CS_KFOCUSED))
        drawfocus(dc, rect, HX_FOCUS_BORDER);
    if (getstate(CS_SELECTED))
        drawselected(dc);
}

Boolean HXEPS::mdown(uint2 which)
{
    if (getstate(CS_MFOCUSED))
        return false;
    setstate(true, CS_MFOCUSED);
    if (which != 1) {
        (void)message(HXmousedownstring, (int4)which);
        return true;
    }
    switch (tool()) {
    case T_BROWSE:
        (void)message(HXmousedownstring, HXString("1"));
        return true;
    // The help tool claims the press, but acts at the release.
    case T_HELP:
        return true;
    case T_POINTER:
        start(true);
        return true;
    default:
        // Without this the refused press would leave the object focused and block the next one.
        setstate(false, CS_MFOCUSED);
        return false;
    }
}

Boolean HXEPS::mup(uint2 which)
{
    if (!getstate(CS_MFOCUSED))
        return false;
    setstate(false, CS_MFOCUSED);
    // The messages depend on the pointer still being inside, so dragging off before the release
    // cancels the click. The help and pointer tools finish their work either way.
    Boolean inside = HXU_point_in_rect(rect, mx, my);
    if (which != 1) {
        if (inside)
            (void)message(HXmouseupstring, (int4)which);
        return true;
    }
    switch (tool()) {
    case T_BROWSE:
        if (inside)
            (void)message(HXmouseupstring, HXString("1"));
        return true;
    case T_HELP:
        help();
        return true;
    case T_POINTER:
        end();
        return true;
    default:
        return false;
    }
}

// The record.

IO_stat HXEPS::save(IO_header *stream)
{
    IO_stat stat;
    // The order of the writes is the file format, and load must read in the same order.
    if ((stat = IO_write_uint1(HX_EPS_TAG, stream)) != IO_NORMAL
        || (stat = HXControl::save(stream)) != IO_NORMAL
        || (stat = IO_write_uint4(size, stream)) != IO_NORMAL)
        return stat;
    if (size != 0 && (stat = IO_write(postscript, 1, size, stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_string(prolog, stream, 2)) != IO_NORMAL
        || (stat = IO_write_int4(storedscale(xscale), stream)) != IO_NORMAL)
        return stat;
    // The second scale is present only with this flag. Without it load gives both scales the first
    // number.
    if (getflag(EPS_SCALE_INDEPENDENTLY)
        && (stat = IO_write_int4(storedscale(yscale), stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_int2(angle, stream)) != IO_NORMAL
        || (stat = IO_write_int2(xoffset, stream)) != IO_NORMAL
        || (stat = IO_write_int2(yoffset, stream)) != IO_NORMAL
        || (stat = IO_write_uint2(xextent, stream)) != IO_NORMAL
        || (stat = IO_write_uint2(yextent, stream)) != IO_NORMAL)
        return stat;
    if (getflag(EPS_RETAIN_IMAGE) && image != nullptr && (stat = image->save(stream)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_uint2(curpage, stream)) != IO_NORMAL
        || (stat = IO_write_uint2(pagecount, stream)) != IO_NORMAL)
        return stat;
    // A page count above zero goes with an offset array of that length; setextents and load both
    // keep this.
    for (uint2 i = 0; i < pagecount; i++)
        if ((stat = IO_write_uint4(pageoffsets[i], stream)) != IO_NORMAL)
            return stat;
    return savepsets(stream);
}

IO_stat HXEPS::load(IO_header *stream, const char *version)
{
    IO_stat stat;
    // The base record comes first because the flags tested below decide which fields follow.
    if ((stat = HXControl::load(stream, version)) != IO_NORMAL)
        return stat;
    uint4 length;
    if ((stat = IO_read_uint4(&length, stream)) != IO_NORMAL)
        return stat;
    char *text = nullptr;
    // An empty document has no bytes to read: the pointer stays null and the size zero.
    if (length != 0 && (stat = IO_read_record(text, length, stream)) != IO_NORMAL)
        return stat;
    if (text != nullptr)
        text[length] = '\0';
    setpostscript(text, length);
    delete[] prolog;
    // Cleared before the read, so that a failure cannot leave a freed pointer for the destructor.
    prolog = nullptr;
    int4 scale;
    if ((stat = IO_read_string(prolog, stream, 2)) != IO_NORMAL
        || (stat = IO_read_int4(&scale, stream)) != IO_NORMAL)
        return stat;
    xscale = yscale = scale / 65535.0;
    if (getflag(EPS_SCALE_INDEPENDENTLY)) {
        if ((stat = IO_read_int4(&scale, stream)) != IO_NORMAL)
            return stat;
        yscale = scale / 65535.0;
    }
    if ((stat = IO_read_int2(&angle, stream)) != IO_NORMAL
        || (stat = IO_read_int2(&xoffset, stream)) != IO_NORMAL
        || (stat = IO_read_int2(&yoffset, stream)) != IO_NORMAL
        || (stat = IO_read_uint2(&xextent, stream)) != IO_NORMAL
        || (stat = IO_read_uint2(&yextent, stream)) != IO_NORMAL)
        return stat;
    if (getflag(EPS_RETAIN_IMAGE)) {
        uint1 tag;
        if ((stat = IO_read_uint1(&tag, stream)) != IO_NORMAL)
            return stat;
        delete image;
        // The tag is consumed here, as a control's load begins after it. Any other tag ends the
        // load with an error.
        image = tag == IMAGE_TAG ? HXControl::newcontrol(tag) : nullptr;
        if (image == nullptr)
            return IO_ERROR;
        // The preview already belongs to this object when its own load runs, so the destructor
        // frees it if that load fails.
        image->setparent(this);
        if ((stat = image->load(stream, version)) != IO_NORMAL)
            return stat;
    }
    // Records up to version 1.3 carry no pages, so these values stand for them.
    delete[] pageoffsets;
    pageoffsets = nullptr;
    pagecount = 0;
    curpage = 1;
    if (vcompare(version, "1.3") > 0) {
        uint2 count;
        if ((stat = IO_read_uint2(&curpage, stream)) != IO_NORMAL
            || (stat = IO_read_uint2(&count, stream)) != IO_NORMAL)
            return stat;
        if (count != 0) {
            // The offsets gather in a local array and reach the object only when complete, so a
            // broken record cannot leave a count without its offsets.
            uint4 *offsets = new uint4[count];
            for (uint2 i = 0; i < count; i++)
                if ((stat = IO_read_uint4(&offsets[i], stream)) != IO_NORMAL) {
                    delete[] offsets;
                    return stat;
                }
            pageoffsets = offsets;
            pagecount = count;
        }
    }
    return loadpsets(stream);
}
