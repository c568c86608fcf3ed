// Line layout: measuring runs (widths, tab advances, break points, cursor positions) and
// putting them on display lines.
#include "text/HXLine.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "text/HXBlock.h"
#include "text/HXParagraph.h"
#include "text/HXTextHost.h"
#include "foundation/HXDC.h"
#include "raster/HXFont.h"

// Without a font each byte counts as one unit, so layout still works, in characters instead of
// pixels.
int4 HXF_textwidth(HXFontStruct *font, const char *text, uint2 length)
{
    if (length == 0)
        return 0;
    if (font == nullptr)
        return length;
    return HXS_textwidth(font, text, length);
}

// The ascent is what remains of the height HXF_heightfromsize gives once the descent is taken off,
// so ascent plus descent add up to that height, also with the defaults of 11 and 2.
int4 HXF_fontascent(HXFontStruct *font)
{
    int4 fa = font != nullptr ? font->ascent : 11;
    int4 fd = font != nullptr ? font->descent : 2;
    return HXF_heightfromsize((uint2)fa) - fd;
}

int4 HXF_fontdescent(HXFontStruct *font)
{
    return font != nullptr ? font->descent : 2;
}

namespace {

bool iswhite(char c)
{
    // The cast matters: isspace is undefined for negative values, which bytes above 127 become
    // where char is signed. Tabs and newlines count as white too.
    return isspace((unsigned char)c) != 0;
}

} // namespace

// Runs: measures.

HXBlock::Tabwalk::Tabwalk(HXTextHost *host, const char *text, uint2 from)
    : stops(nullptr), count(0), columns(false), one(0), interval(1), column(0)
{
    if (host != nullptr)
        host->getlayouttabs(stops, count, columns);
    // With no stops from the host, a tab goes to multiples of eight blanks. stops then points at
    // this object's own one, so the array lives just as long as the walk.
    if (count == 0 || stops == nullptr) {
        const char *name;
        uint2 size, style;
        HXFontStruct *font = nullptr;
        if (host != nullptr)
            host->getfontatts(name, size, style, font);
        int4 space = HXF_textwidth(font, " ", 1);
        one = (uint2)(8 * (space > 0 ? space : 1));
        stops = &one;
        count = 1;
    }
    // Past the last stop the spacing goes on as between the last two: stops 50 and 120 give 70, so
    // 190 comes next. A single stop repeats itself. The minimum of 1 keeps advance from dividing
    // by zero.
    interval = count == 1 ? stops[0] : stops[count - 1] - stops[count - 2];
    if (interval < 1)
        interval = 1;
    // As columns, the tabs before from decide which stop comes next, so a walk that starts in mid
    // paragraph has to count them first.
    if (columns && text != nullptr)
        column = (int4)std::count(text, text + from, '\t');
}

// Gives the distance from x to the next stop. As columns, the k-th tab belongs to the k-th stop
// wherever x is, so the result can be negative; each call uses up one column, so tabs must be
// passed in text order.
int4 HXBlock::Tabwalk::advance(int4 x)
{
    const uint2 *s = stops;
    uint2 n = count;
    int4 d = interval;
    int4 stop;
    if (columns) {
        int4 k = column++;
        // With stops 50 and 120, the fourth tab has k = 3 and lands at 120 + 70 * 2 = 260.
        stop = k < n ? s[k] : s[n - 1] + d * (k - n + 1);
    } else if (x >= s[n - 1])
        stop = s[n - 1] + d * ((x - s[n - 1]) / d + 1);
    else {
        // The branch above has taken every x from the last stop on, so this loop ends inside the
        // array. An x exactly on a stop moves to the next one.
        uint2 j = 0;
        while (s[j] <= x)
            j++;
        stop = s[j];
    }
    int4 advance = stop - x;
    return advance == 0 ? 1 : advance;
}

HXFontStruct *HXBlock::usefont(HXFontStruct *fieldfont)
{
    // A run without BF_FONT takes the field's font anew at each call, and font keeps it. The
    // cached width is not touched here.
    if (!(flags & BF_FONT) || font == nullptr)
        font = fieldfont;
    return font;
}

bool HXBlock::getimagesize(uint2 &w, uint2 &h) const
{
    // The sizes are zeroed first, so they are defined when the result is false; callers then
    // measure the run as text.
    w = h = 0;
    if (!(flags & BF_HAS_IMAGE) || atts == nullptr || atts->image == nullptr)
        return false;
    HXTextHost *host = gethost();
    return host != nullptr && host->getimagesize(atts->image, w, h);
}

int4 HXBlock::gettabwidth(int4 x, const char *text, uint2 tabindex)
{
    return Tabwalk(gethost(), text, tabindex).advance(x);
}

// from counts in the paragraph's text, not in the run. An image is one unit: any length but zero
// gives its full width.
int4 HXBlock::getsubwidth(HXDC *, int4 x, uint2 from, uint2 length, HXFontStruct *fieldfont)
{
    if (length == 0)
        return 0;
    uint2 w, h;
    if (getimagesize(w, h))
        return w;
    HXFontStruct *f = usefont(fieldfont);
    const char *text = parent != nullptr ? parent->gettext() : nullptr;
    if (text == nullptr)
        return 0;
    if (!(flags & BF_HAS_TAB))
        return HXF_textwidth(f, text + from, length);
    Tabwalk tabs(gethost(), text, from);
    int4 sum = 0;
    uint2 start = from;
    uint2 end = (uint2)(from + length);
    // Text between tabs is measured in pieces, and each tab from its place on the line, x + sum.
    // With no font and a stop every 8, "ab", a tab and "c" take 2 + 6 + 1 = 9 from x = 0, but 2 +
    // 3 + 1 = 6 from x = 3.
    while (const char *tab = (const char *)memchr(text + start, '\t', end - start)) {
        uint2 i = (uint2)(tab - text);
        sum += HXF_textwidth(f, text + start, (uint2)(i - start));
        sum += tabs.advance(x + sum);
        start = (uint2)(i + 1);
    }
    sum += HXF_textwidth(f, text + start, (uint2)(end - start));
    return sum;
}

int4 HXBlock::getwidth(HXDC *dc, int4 x, HXFontStruct *fieldfont)
{
    uint2 w, h;
    if (getimagesize(w, h))
        return w;
    // Zero means not measured yet. A run with tabs is measured at each call, since its width
    // depends on x.
    if (width == 0 || (flags & BF_HAS_TAB))
        width = getsubwidth(dc, x, index, size, fieldfont);
    return width;
}

// Text widths only add up, and so does an ordinary tab, whose advance is at least one: once
// the sum passes most, nothing after it can bring it back. The run is measured in pieces
// that double in length from a short first one, so that a line takes what it needs of a
// long run and little more. Tabs as columns can go back, so they are measured whole.
int4 HXBlock::getwidthupto(int4 x, int4 most, HXFontStruct *fieldfont)
{
    uint2 w, h;
    if (getimagesize(w, h))
        return w;
    if (width != 0 && !(flags & BF_HAS_TAB))
        return width;
    if (size == 0)
        return width = 0;
    HXFontStruct *f = usefont(fieldfont);
    const char *text = parent != nullptr ? parent->gettext() : nullptr;
    if (text == nullptr)
        return width = 0;
    if (!(flags & BF_HAS_TAB))
        return widthupto(f, text, nullptr, x, most);
    // This walk gets no text, so its column count stays 0. That is enough here: it is used only
    // when the stops are not columns.
    Tabwalk tabs(gethost(), nullptr, 0);
    if (tabs.columns)
        return getwidth(nullptr, x, fieldfont);
    return widthupto(f, text, &tabs, x, most);
}

// Returns either the full width, which is then cached, or a partial sum that already exceeds most,
// which is not.
int4 HXBlock::widthupto(HXFontStruct *f, const char *text, Tabwalk *tabs, int4 x, int4 most)
{
    int4 sum = 0;
    uint2 at = index;
    uint2 end = (uint2)(index + size);
    uint2 piece = 32;
    while (at < end) {
        uint2 n = (uint2)(end - at < piece ? end - at : piece);
        // The limit keeps the doubling within uint2. Unlimited, piece would wrap to 0 and the loop
        // would stop advancing.
        if (piece < 0x4000)
            piece = (uint2)(piece * 2);
        const char *tab = tabs != nullptr ? (const char *)memchr(text + at, '\t', n) : nullptr;
        uint2 upto = tab != nullptr ? (uint2)(tab - text) : (uint2)(at + n);
        sum += HXF_textwidth(f, text + at, (uint2)(upto - at));
        if (tab != nullptr) {
            sum += tabs->advance(x + sum);
            upto++;
        }
        if (sum > most)
            return sum;
        at = upto;
    }
    return width = sum;
}

// The result is relative to the run's left edge; x only places the tabs. An index outside the run
// is clamped to its nearer end.
int4 HXBlock::getcursorx(int4 x, uint2 at, HXFontStruct *fieldfont)
{
    if (at < index)
        at = index;
    if (at > index + size)
        at = (uint2)(index + size);
    return getsubwidth(nullptr, x, index, (uint2)(at - index), fieldfont);
}

// cx is relative to the run's left edge. With chunk the character under cx is chosen, otherwise
// the nearest gap between characters: with characters 10 wide and cx = 17, chunk gives index + 1
// and no chunk gives index + 2.
uint2 HXBlock::getcursorindex(int4 x, int4 cx, bool chunk, bool last, HXFontStruct *fieldfont)
{
    uint2 w, h;
    if (getimagesize(w, h))
        return chunk || cx < w / 2 ? index : (uint2)(index + 1);
    HXFontStruct *f = usefont(fieldfont);
    const char *text = parent->gettext();
    Tabwalk tabs(gethost(), text, index);
    uint2 i = index;
    uint2 end = (uint2)(index + size);
    while (i < end) {
        int4 cw = text[i] == '\t' ? tabs.advance(x) : HXF_textwidth(f, text + i, 1);
        if (chunk ? cx < cw : cx < cw / 2)
            return i;
        cx -= cw;
        x += cw;
        i++;
    }
    // Where the text goes on after the line's last run, end is already the next line's first
    // index, so a point past the right edge gets the index before it.
    if (last && text[end] != '\0' && end > 0)
        return (uint2)(end - 1);
    return end;
}

// Returns true if the line can end with this run. If broken is set too, the run was cut and its
// rest follows it in the list; if not, the run is to be taken whole, even if it is wider than
// maxwidth. False leaves the run as it was.
bool HXBlock::breakat(int4 x, int4 maxwidth, bool linestart, HXFontStruct *fieldfont,
                      bool &broken)
{
    broken = false;
    if (size == 0)
        return false;
    uint2 w, h;
    if (getimagesize(w, h))
        return linestart;
    HXFontStruct *f = usefont(fieldfont);
    const char *text = parent->gettext();
    Tabwalk tabs(gethost(), text, index);
    uint2 end = (uint2)(index + size);
    uint2 p = index;
    int4 sum = 0;
    while (true) {
        int4 cw = text[p] == '\t' ? tabs.advance(x + sum) : HXF_textwidth(f, text + p, 1);
        sum += cw;
        // p stops at the character that reaches maxwidth, or at the run's last one, so text[p] is
        // always inside the run.
        if (sum >= maxwidth || p + 1 >= end)
            break;
        p++;
    }
    // Blanks at the limit stay on this line, even beyond maxwidth, so that the next line does not
    // begin with them.
    if (iswhite(text[p])) {
        while (p < end && iswhite(text[p]))
            p++;
    } else {
        // Goes back to the start of the word. In "hello world foo" with unit widths and maxwidth
        // 8, p stops at 7 and returns to 6, which leaves "hello " here and "world foo" for the
        // tail.
        while (p > index && !iswhite(text[p - 1]))
            p--;
        // A first word that is too long is taken whole with its blanks; otherwise the line could
        // take nothing and layout would not advance.
        if (p == index && linestart) {
            while (p < end && !iswhite(text[p]))
                p++;
            while (p < end && iswhite(text[p]))
                p++;
        }
    }
    if (p == index && !linestart)
        return false;
    if (p > index && p < end) {
        // Both parts keep the run's tab bit when it holds for the text as it is: looking
        // for a tab through the whole paragraph at every break made a long paragraph
        // without tabs quadratic to lay out.
        if (!tabsknown)
            setindex(text, index, size);
        bool tabs = (flags & BF_HAS_TAB) != 0;
        // The tail is copied while this run still has its full extent; only then are both cut to
        // their parts.
        HXBlock *tail = new HXBlock(*this);
        tail->setindex(p, (uint2)(end - p), tabs);
        if (opened)
            tail->open();
        append(tail);
        setindex(index, (uint2)(p - index), tabs);
        broken = true;
    }
    return true;
}

// A positive shift lowers the run: it moves height from ascent to descent. An image 20 high with
// shift 4 has ascent 16 and descent 4. Negative results become 0, as they would wrap in uint2.
uint2 HXBlock::getascent(HXFontStruct *fieldfont)
{
    int4 shift = 0;
    if ((flags & BF_HAS_SHIFT) && atts != nullptr)
        shift = atts->shift;
    uint2 w, h;
    int4 a;
    if (getimagesize(w, h))
        a = h - shift;
    else
        a = HXF_fontascent(usefont(fieldfont)) - shift;
    return (uint2)(a > 0 ? a : 0);
}

uint2 HXBlock::getdescent(HXFontStruct *fieldfont)
{
    int4 shift = 0;
    if ((flags & BF_HAS_SHIFT) && atts != nullptr)
        shift = atts->shift;
    uint2 w, h;
    int4 d;
    if (getimagesize(w, h))
        d = shift;
    else
        d = HXF_fontdescent(usefont(fieldfont)) + shift;
    return (uint2)(d > 0 ? d : 0);
}

// Lines.

HXLine::HXLine(HXParagraph *p)
    : parent(p), firstblock(nullptr), lastblock(nullptr), width(0), ascent(0), descent(0),
      dirtywidth(0), unbroken(nullptr), unbrokenend(0)
{
}

HXLine::~HXLine() {}

void HXLine::setscents(HXBlock *b, HXFontStruct *font)
{
    uint2 a = b->getascent(font);
    uint2 d = b->getdescent(font);
    if (a > ascent)
        ascent = a;
    if (d > descent)
        descent = d;
}

// The width so far is the run's x, which its tabs need. Runs must come in list order without gaps,
// because other methods walk from firstblock to lastblock by next().
void HXLine::appendrun(HXBlock *b, HXFontStruct *font)
{
    if (firstblock == nullptr)
        firstblock = b;
    lastblock = b;
    width += b->getwidth(nullptr, width, font);
    setscents(b, font);
    dirtywidth = width;
}

// True means that run is now on the line; if broken is set, its rest is run->next(). False means
// that the line has ended before run, and run is set to where the caller goes on: the run that was
// cut if broken, otherwise the first one for the next line.
bool HXLine::appendblock(HXBlock *&run, uint2 maxwidth, HXFontStruct *font, bool &broken)
{
    // Whether the run fits needs its width only up to the room left.
    int4 w = run->getwidthupto(width, maxwidth - width, font);
    if (width + w <= maxwidth
        || (width < maxwidth
            && run->breakat(width, maxwidth - width, firstblock == nullptr,
                            font, broken))) {
        appendrun(run, font);
        return true;
    }
    if (firstblock != nullptr) {
        // The run has no break point: end the line at an earlier run that has one, among
        // those after the runs an earlier search went over. The width before each run is
        // measured once, so a line of many runs is searched in linear time.
        std::vector<int4> before;
        int4 sum = unbroken != nullptr ? unbrokenend : 0;
        for (HXBlock *b = unbroken != nullptr ? unbroken->next() : firstblock;;
             b = b->next()) {
            // Collects the left edge of each run, as tabs must be measured from there: runs 30, 20
            // and 10 wide give 0, 30 and 50.
            before.push_back(sum);
            if (b == lastblock)
                break;
            sum += b->getwidth(nullptr, sum, font);
        }
        HXBlock *r = lastblock;
        size_t k = before.size() - 1;
        while (true) {
            int4 e = before[k];
            int4 rw = r->getwidth(nullptr, e, font);
            bool rbroken = false;
            // A run that ends in white space is a break point at its end, as the same
            // text in one run breaks after the blank: the line ends with it.
            uint2 ri = r->getindex(), rs = r->getsize();
            uint2 tw, th;
            bool endswhite = rs > 0 && !r->getimagesize(tw, th)
                             && iswhite(r->getparent()->gettext()[ri + rs - 1]);
            // One less than the run's own width makes breakat look for a break inside it. Passing
            // false for linestart keeps it from forcing one after an overlong word.
            if (endswhite
                || (rw > 0 && r->breakat(e, rw - 1, false, font, rbroken))) {
                int4 nw = e + r->getwidth(nullptr, e, font);
                // If the break is just where the line ends already, run is still the right one to
                // go on with and nothing changes.
                if (nw != width || rbroken) {
                    width = nw;
                    lastblock = r;
                    run = r->next();
                    dirtywidth = width;
                }
                if (rbroken) {
                    run = r;
                    broken = true;
                }
                return false;
            }
            if (k == 0)
                break;
            r = r->prev();
            k--;
        }
        // No run up to here has a break point, so the next search starts after this one. The run
        // itself is then appended although it is too wide.
        unbroken = lastblock;
        unbrokenend = width;
    }
    appendrun(run, font);
    return true;
}

void HXLine::appendall(HXBlock *first, HXFontStruct *font)
{
    for (HXBlock *b : HXDL_ring(first))
        appendrun(b, font);
}

void HXLine::takebreaks(HXLine *other)
{
    // Compared before the fields are overwritten: on a change, dirtywidth covers the wider of the
    // old and new extents.
    if (other->firstblock != firstblock || other->lastblock != lastblock
        || other->width != width)
        dirtywidth = width > other->width ? width : other->width;
    firstblock = other->firstblock;
    lastblock = other->lastblock;
    width = other->width;
    ascent = other->ascent;
    descent = other->descent;
    unbroken = nullptr;
    other->firstblock = other->lastblock = other->unbroken = nullptr;
    other->width = other->ascent = other->descent = other->dirtywidth = 0;
}

void HXLine::getindex(uint2 &index, uint2 &size) const
{
    if (firstblock == nullptr) {
        index = size = 0;
        return;
    }
    index = firstblock->getindex();
    // Relies on the runs being adjacent in the text: runs at 5 and 8 with sizes 3 and 4 give index
    // 5 and size 8 + 4 - 5 = 7.
    size = (uint2)(lastblock->getindex() + lastblock->getsize() - index);
}

int4 HXLine::getcursorx(uint2 index, HXFontStruct *font) const
{
    if (firstblock == nullptr)
        return 0;
    int4 x = 0;
    HXBlock *b = firstblock;
    // An index on the border of two runs stays with the earlier one, at its right end.
    while (index > b->getindex() + b->getsize() && b != lastblock) {
        x += b->getwidth(nullptr, x, font);
        b = b->next();
    }
    return x + b->getcursorx(x, index, font);
}

uint2 HXLine::getcursorindex(int4 cx, bool chunk, HXFontStruct *font) const
{
    if (firstblock == nullptr)
        return 0;
    int4 x = 0;
    HXBlock *b = firstblock;
    while (true) {
        int4 w = b->getwidth(nullptr, x, font);
        if (w >= cx || b == lastblock)
            break;
        cx -= w;
        x += w;
        b = b->next();
    }
    // Only the line's final run is told that it is last, so only there is the index held back from
    // the next line.
    return b->getcursorindex(x, cx, chunk, b == lastblock, font);
}
