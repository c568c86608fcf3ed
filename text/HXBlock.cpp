// Runs of field text: attributes, their stack-file record and their open life.
#include "text/HXBlock.h"

#include <cstring>

#include "text/HXParagraph.h"
#include "text/HXTextAtts.h"
#include "text/HXTextHost.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"

// Version gates of the run record: the first three characters of the file's version.
static bool version_at_most(const char *version, const char *limit)
{
    // Only three characters count, so "1.3.1" is still at most "1.3". A null version fails this
    // test and the next one, and so reads as the newest layout.
    return version != nullptr && strncmp(version, limit, 3) <= 0;
}

static bool version_before(const char *version, const char *limit)
{
    return version != nullptr && strncmp(version, limit, 3) < 0;
}

// Each run deletes its own colours, so a copy needs its own object.
static HXColor *copycolor(const HXColor *c)
{
    return c != nullptr ? new HXColor(*c) : nullptr;
}

// A run starts without an attribute record. The bits in flags say which attributes are set, and a
// set attribute bit means that atts exists; save and sameatts follow atts on the strength of the
// bits alone.
HXBlock::HXBlock()
    : parent(nullptr), flags(0), width(0), font(nullptr), atts(nullptr), index(0), size(0),
      opened(0), tabsknown(false)
{
}

// The copy starts closed whatever the state of the source, with no cached width and its tab bit
// not yet confirmed from the text. It must be opened on its own account.
HXBlock::HXBlock(const HXBlock &bref)
    : HXDLlist(bref), parent(bref.parent), flags(bref.flags), width(0), font(bref.font),
      atts(nullptr), index(bref.index), size(bref.size), opened(0), tabsknown(false)
{
    if ((flags & BF_ATT_MASK) != 0 && bref.atts != nullptr) {
        makeatts();
        atts->color = copycolor(bref.atts->color);
        atts->backcolor = copycolor(bref.atts->backcolor);
        // Strings are cloned only where their bit is set. The others stay null from makeatts, so
        // freeatts can delete them all without looking at the bits.
        if (flags & BF_HAS_COLOR_NAME)
            atts->colorname = strclone(bref.atts->colorname);
        if (flags & BF_HAS_BACKCOLOR_NAME)
            atts->backcolorname = strclone(bref.atts->backcolorname);
        if (flags & BF_HAS_LINK)
            atts->linktext = strclone(bref.atts->linktext);
        if (flags & BF_HAS_IMAGE)
            atts->imagesource = strclone(bref.atts->imagesource);
        // The font name is shared, not cloned, because the font table owns it; freeatts does not
        // delete it. The image pointer is not copied either: the copy gets its own image when it
        // is opened.
        atts->fontname = bref.atts->fontname;
        atts->fontsize = bref.atts->fontsize;
        atts->fontindex = bref.atts->fontindex;
        atts->fontstyle = bref.atts->fontstyle;
        atts->shift = bref.atts->shift;
        atts->imagex = bref.atts->imagex;
        atts->imagey = bref.atts->imagey;
    }
}

HXBlock::~HXBlock()
{
    // Every outstanding open is undone first, so that colours and image are given back while the
    // attributes still exist. An open image is returned through the parent's host, so the parent
    // must outlive its runs.
    while (opened)
        close();
    freeatts();
}

void HXBlock::makeatts()
{
    if (atts == nullptr) {
        atts = new Blockatts;
        // Zeroing makes every pointer null, which the deletes and the test for an open image in
        // openimage depend on.
        memset(atts, 0, sizeof(Blockatts));
    }
}

// A run reaches its host, and through it the font table, only by way of its paragraph. A run
// without a parent gets null, and the callers then skip that work.
HXTextHost *HXBlock::gethost() const
{
    return parent != nullptr ? parent->getparent() : nullptr;
}

HXFontTable *HXBlock::getfonttable() const
{
    HXTextHost *host = gethost();
    return host != nullptr ? host->getfonttable() : nullptr;
}

// The font index is what the run stores; name, size, style and font structure are looked up from
// it here. Without a table or attributes the old values stay.
void HXBlock::fetchfont(HXFontTable *table)
{
    if (table == nullptr || atts == nullptr)
        return;
    HXFontStruct *f = nullptr;
    table->getfontcache(atts->fontindex, atts->fontname, atts->fontsize, atts->fontstyle, f);
    font = f;
}

// Reads the record after its tag, which the caller must already have consumed. The flags come
// first and decide which fields follow, so the order here must match save. On an error the run
// keeps what was read so far, and the destructor frees it.
IO_stat HXBlock::load(IO_header *stream, const char *version)
{
    IO_stat stat;
    if ((stat = IO_read_uint4(&flags, stream)) != IO_NORMAL)
        return stat;
    // The visited state is never stored; a file that sets it is not taken at its word.
    flags &= ~BF_VISITED;
    // The tab bit is kept as stored, so that the run is written back the same.
    tabsknown = false;
    // Made even for a run with no attributes, as the fields below are read straight into it. After
    // a load, a non-null atts therefore does not mean that an attribute is set.
    makeatts();
    if (flags & BF_FONT) {
        // Up to version 1.3 the font is stored as name, size and style. These are turned into an
        // index of the host's table, so the parent must be set before such a load; with no table
        // the index is 0. Later versions store the index itself.
        if (version_at_most(version, "1.3")) {
            char *fname = nullptr;
            uint2 fsize, fstyle;
            if ((stat = IO_read_string(fname, stream, 2)) != IO_NORMAL)
                return stat;
            if ((stat = IO_read_uint2(&fsize, stream)) != IO_NORMAL
                || (stat = IO_read_uint2(&fstyle, stream)) != IO_NORMAL) {
                delete[] fname;
                return stat;
            }
            HXFontTable *table = getfonttable();
            atts->fontindex = table != nullptr
                ? table->loadfont(fname != nullptr ? fname : "", fsize, fstyle) : 0;
            delete[] fname;
        } else if ((stat = IO_read_uint2(&atts->fontindex, stream)) != IO_NORMAL)
            return stat;
    }
    if (flags & BF_HAS_COLOR) {
        atts->color = new HXColor;
        // The record holds only red, green and blue, so the rest of the colour must start at zero.
        memset(atts->color, 0, sizeof(HXColor));
        if ((stat = IO_read_uint2(&atts->color->red, stream)) != IO_NORMAL
            || (stat = IO_read_uint2(&atts->color->green, stream)) != IO_NORMAL
            || (stat = IO_read_uint2(&atts->color->blue, stream)) != IO_NORMAL)
            return stat;
        if ((flags & BF_HAS_COLOR_NAME)
            && (stat = IO_read_string(atts->colorname, stream, 2)) != IO_NORMAL)
            return stat;
    }
    if (flags & BF_HAS_BACKCOLOR) {
        atts->backcolor = new HXColor;
        memset(atts->backcolor, 0, sizeof(HXColor));
        if ((stat = IO_read_uint2(&atts->backcolor->red, stream)) != IO_NORMAL
            || (stat = IO_read_uint2(&atts->backcolor->green, stream)) != IO_NORMAL
            || (stat = IO_read_uint2(&atts->backcolor->blue, stream)) != IO_NORMAL)
            return stat;
        // Before version 2.0 a name follows every background colour, whether or not its bit is
        // set. It has to be read to stay in step with the stream, and the bit is then set if there
        // was a name, so that save writes it.
        bool old = version_before(version, "2.0");
        if ((flags & BF_HAS_BACKCOLOR_NAME) || old) {
            if ((stat = IO_read_string(atts->backcolorname, stream, 2)) != IO_NORMAL)
                return stat;
            if (old && atts->backcolorname != nullptr)
                flags |= BF_HAS_BACKCOLOR_NAME;
        }
    }
    if ((flags & BF_HAS_SHIFT) && (stat = IO_read_int2(&atts->shift, stream)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_LINK)
        && (stat = IO_read_string(atts->linktext, stream, 2)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_IMAGE)
        && (stat = IO_read_string(atts->imagesource, stream, 2)) != IO_NORMAL)
        return stat;
    if ((stat = IO_read_uint2(&index, stream)) != IO_NORMAL)
        return stat;
    // Index and size end every record. A run with no attributes is thus 8 bytes after the tag: 4
    // of flags, 2 of index and 2 of size.
    return IO_read_uint2(&size, stream);
}

// Writes the newest layout only, whatever version the run came from: the font goes out as an
// index, and the background colour name only under its bit.
IO_stat HXBlock::save(IO_header *stream)
{
    IO_stat stat;
    if ((stat = IO_write_uint1(HX_BLOCK_TAG, stream)) != IO_NORMAL)
        return stat;
    // Masked here as in load, so a visited link goes back to unvisited in the file.
    if ((stat = IO_write_uint4(flags & ~BF_VISITED, stream)) != IO_NORMAL)
        return stat;
    if (flags & BF_FONT)
        if ((stat = IO_write_uint2(atts->fontindex, stream)) != IO_NORMAL)
            return stat;
    if (flags & BF_HAS_COLOR) {
        if ((stat = IO_write_uint2(atts->color->red, stream)) != IO_NORMAL
            || (stat = IO_write_uint2(atts->color->green, stream)) != IO_NORMAL
            || (stat = IO_write_uint2(atts->color->blue, stream)) != IO_NORMAL)
            return stat;
        if ((flags & BF_HAS_COLOR_NAME)
            && (stat = IO_write_string(atts->colorname, stream, 2)) != IO_NORMAL)
            return stat;
    }
    if (flags & BF_HAS_BACKCOLOR) {
        if ((stat = IO_write_uint2(atts->backcolor->red, stream)) != IO_NORMAL
            || (stat = IO_write_uint2(atts->backcolor->green, stream)) != IO_NORMAL
            || (stat = IO_write_uint2(atts->backcolor->blue, stream)) != IO_NORMAL)
            return stat;
        if ((flags & BF_HAS_BACKCOLOR_NAME)
            && (stat = IO_write_string(atts->backcolorname, stream, 2)) != IO_NORMAL)
            return stat;
    }
    if ((flags & BF_HAS_SHIFT) && (stat = IO_write_int2(atts->shift, stream)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_LINK)
        && (stat = IO_write_string(atts->linktext, stream, 2)) != IO_NORMAL)
        return stat;
    if ((flags & BF_HAS_IMAGE)
        && (stat = IO_write_string(atts->imagesource, stream, 2)) != IO_NORMAL)
        return stat;
    if ((stat = IO_write_uint2(index, stream)) != IO_NORMAL)
        return stat;
    return IO_write_uint2(size, stream);
}

void HXBlock::allocolors()
{
    // Without a screen there is nothing to allocate from, and the run can still be opened.
    if (HXscreen == nullptr || atts == nullptr)
        return;
    if (atts->color != nullptr)
        HXscreen->alloccolor(*atts->color, false);
    if (atts->backcolor != nullptr)
        HXscreen->alloccolor(*atts->backcolor, false);
}

void HXBlock::freecolors()
{
    if (HXscreen == nullptr || atts == nullptr)
        return;
    if (atts->color != nullptr)
        HXscreen->freecolor(*atts->color);
    if (atts->backcolor != nullptr)
        HXscreen->freecolor(*atts->backcolor);
}

// Opens are counted: the first one fetches the font, colours and image, and later ones only add to
// the count. Each needs its own close.
void HXBlock::open()
{
    if (opened++ != 0)
        return;
    if (flags & BF_FONT)
        fetchfont(getfonttable());
    allocolors();
    openimage();
    // The font may differ from the one last measured with, so the cached width is dropped.
    width = 0;
}

void HXBlock::close()
{
    // A close too many is ignored, and the count cannot fall below zero. Only the close that
    // brings it to zero releases anything.
    if (opened == 0 || --opened != 0)
        return;
    freecolors();
    closeimage();
}

// Moves the run's font from one table to another: the old index is turned into name, size and
// style, and these are loaded into the table the host has now. The host must already have its new
// table, and the old one must still exist during the call.
void HXBlock::resetfontindex(HXFontTable *oldtable)
{
    if ((flags & BF_FONT) && atts != nullptr && oldtable != nullptr) {
        const char *fname;
        uint2 fsize, fstyle;
        HXFontStruct *f;
        oldtable->getfontcache(atts->fontindex, fname, fsize, fstyle, f);
        HXFontTable *table = getfonttable();
        if (table != nullptr) {
            atts->fontindex = table->loadfont(fname, fsize, fstyle);
            if (opened)
                fetchfont(table);
        }
    }
    width = 0;
}

Boolean HXBlock::islink() const
{
    if (!(flags & BF_FONT) || atts == nullptr)
        return false;
    // An open run has its style at hand from fetchfont. A closed one may not, so the table is
    // asked, into locals, which leaves the run unchanged.
    if (opened)
        return (atts->fontstyle & FA_LINK) != 0;
    const char *fname;
    uint2 fsize, fstyle;
    HXFontStruct *f;
    HXFontTable *table = getfonttable();
    if (table == nullptr)
        return false;
    table->getfontcache(atts->fontindex, fname, fsize, fstyle, f);
    return (fstyle & FA_LINK) != 0;
}

// False means that the run has no font of its own, and the three results are then left untouched.
// The name belongs to the font table, so the caller must not free it.
Boolean HXBlock::getatts(const char *&fname, uint2 &fsize, uint2 &fstyle)
{
    if (!(flags & BF_FONT) || atts == nullptr)
        return false;
    if (!opened)
        fetchfont(getfonttable());
    fname = atts->fontname;
    fsize = atts->fontsize;
    fstyle = atts->fontstyle;
    return true;
}

// Link and image are plain strings, set or cleared on their own. Font, size and style share one
// table entry, so changing one means loading a new combination of all three.
void HXBlock::setatts(Properties which, const char *value, uint2 fsize, uint2 fstyle)
{
    if (which == P_LINK_TEXT || which == P_IMAGE_SOURCE) {
        bool image = which == P_IMAGE_SOURCE;
        uint4 bit = image ? BF_HAS_IMAGE : BF_HAS_LINK;
        if (atts != nullptr) {
            if (image) {
                // The image is closed before its source goes, and a new one is opened only after
                // the bit is set, since openimage does nothing without it.
                if (opened)
                    closeimage();
                delete[] atts->imagesource;
                atts->imagesource = nullptr;
            } else {
                delete[] atts->linktext;
                atts->linktext = nullptr;
            }
        }
        flags &= ~bit;
        if (value != nullptr && *value != '\0') {
            makeatts();
            (image ? atts->imagesource : atts->linktext) = strclone(value);
            flags |= bit;
            if (image && opened)
                openimage();
        }
        return;
    }
    // One bit covers font, size and style, so an empty font name gives up all three.
    if (which == P_TEXT_FONT && (value == nullptr || *value == '\0')) {
        flags &= ~BF_FONT;
        return;
    }
    makeatts();
    HXTextHost *host = gethost();
    HXFontTable *table = getfonttable();
    const char *hname = "";
    uint2 hsize = 0, hstyle = FA_DEFAULT_STYLE;
    HXFontStruct *hfont = nullptr;
    if (host != nullptr)
        host->getfontatts(hname, hsize, hstyle, hfont);
    // The host's values are the starting point, and the run's own replace them if it has any. For
    // a run without a font under a host at size 12, setting size 14 loads the host's name and
    // style at 14.
    font = hfont;
    const char *fname = hname;
    uint2 cursize = hsize, curstyle = hstyle;
    if (flags & BF_FONT) {
        if (!opened)
            fetchfont(table);
        if (atts->fontname != nullptr)
            fname = atts->fontname;
        cursize = atts->fontsize;
        curstyle = atts->fontstyle;
    } else
        flags |= BF_FONT;
    switch (which) {
    case P_TEXT_FONT:
        fname = value;
        break;
    case P_TEXT_SIZE:
        // A zero size or style means the host's value, not the one the run had before.
        cursize = fsize != 0 ? fsize : hsize;
        break;
    case P_TEXT_STYLE:
        curstyle = fstyle != 0 ? fstyle : hstyle;
        break;
    default:
        break;
    }
    if (table != nullptr) {
        atts->fontindex = table->loadfont(fname != nullptr ? fname : "", cursize, curstyle);
        // Always fetched back: the table owns the name, a caller's value may not live on.
        fetchfont(table);
        // A closed run holds the host's font structure; open fetches its own.
        if (!opened)
            font = hfont;
    }
    width = 0;
}

Boolean HXBlock::getshift(int2 &s) const
{
    if (!(flags & BF_HAS_SHIFT))
        return false;
    s = atts->shift;
    return true;
}

Boolean HXBlock::getcolor(const HXColor *&c) const
{
    if (!(flags & BF_HAS_COLOR))
        return false;
    c = atts->color;
    return true;
}

Boolean HXBlock::getbackcolor(const HXColor *&c) const
{
    if (!(flags & BF_HAS_BACKCOLOR))
        return false;
    c = atts->backcolor;
    return true;
}

void HXBlock::setshift(int2 s)
{
    if (s != 0) {
        makeatts();
        atts->shift = s;
        flags |= BF_HAS_SHIFT;
    } else
        flags &= ~BF_HAS_SHIFT;
}

// One routine for both colours: the slot, its name and their bits.
static void setonecolor(Blockatts *atts, uint4 &flags, HXColor *&slot, char *&nameslot,
                        uint4 colorbit, uint4 namebit, const HXColor *c, const char *cname)
{
    // Setting reuses an existing colour object, and a new colour without a name drops the old
    // name, which would no longer match it.
    if (c != nullptr) {
        if (slot == nullptr)
            slot = new HXColor;
        *slot = *c;
        flags |= colorbit;
        delete[] nameslot;
        nameslot = nullptr;
        // An image run keeps no colour name: its text is never drawn in a colour by name.
        if (cname == nullptr || *cname == '\0' || (flags & BF_HAS_IMAGE))
            flags &= ~namebit;
        else {
            nameslot = strclone(cname);
            flags |= namebit;
        }
    } else if (atts != nullptr) {
        delete slot;
        slot = nullptr;
        delete[] nameslot;
        nameslot = nullptr;
        flags &= ~(colorbit | namebit);
    }
}

void HXBlock::setcolor(const HXColor *c, const char *cname)
{
    // Clearing a colour never creates a record: with no atts there is nothing to clear.
    if (c != nullptr)
        makeatts();
    if (atts == nullptr)
        return;
    setonecolor(atts, flags, atts->color, atts->colorname, BF_HAS_COLOR, BF_HAS_COLOR_NAME, c,
                cname);
}

void HXBlock::setbackcolor(const HXColor *c, const char *cname)
{
    if (c != nullptr)
        makeatts();
    if (atts == nullptr)
        return;
    setonecolor(atts, flags, atts->backcolor, atts->backcolorname, BF_HAS_BACKCOLOR,
                BF_HAS_BACKCOLOR_NAME, c, cname);
}

static bool samecolor(const HXColor *a, const HXColor *b)
{
    return a->red == b->red && a->green == b->green && a->blue == b->blue;
}

// Both none, or both set to the same text.
static bool samestring(const char *a, const char *b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return strcmp(a, b) == 0;
}

// Tells whether the other run can be merged into this one. The test is not symmetric: an empty
// other run matches whatever its attributes are, but this run being empty gives it no such pass.
// Image runs never match.
Boolean HXBlock::sameatts(const HXBlock *other) const
{
    if ((flags & BF_HAS_IMAGE) || (other->flags & BF_HAS_IMAGE))
        return false;
    if (other->size == 0)
        return true;
    // All bits are compared, the tab and visited ones included. Equal flags also mean that both
    // runs have the colours and strings that the tests below follow.
    if (flags != other->flags)
        return false;
    if ((flags & BF_ATT_MASK) == 0)
        return true;
    if (atts->fontindex != other->atts->fontindex)
        return false;
    if ((flags & BF_HAS_COLOR) && !samecolor(atts->color, other->atts->color))
        return false;
    if ((flags & BF_HAS_BACKCOLOR) && !samecolor(atts->backcolor, other->atts->backcolor))
        return false;
    if ((flags & BF_HAS_SHIFT) && atts->shift != other->atts->shift)
        return false;
    // Merging would lose one of two link targets (or anchor names) or colour names.
    if ((flags & BF_HAS_LINK) && !samestring(atts->linktext, other->atts->linktext))
        return false;
    if ((flags & BF_HAS_COLOR_NAME) && !samestring(atts->colorname, other->atts->colorname))
        return false;
    if ((flags & BF_HAS_BACKCOLOR_NAME)
        && !samestring(atts->backcolorname, other->atts->backcolorname))
        return false;
    return true;
}

// Drops link and image but keeps font, colours and shift. An open image is closed while its source
// string still exists.
void HXBlock::freerefs()
{
    if (atts != nullptr) {
        delete[] atts->linktext;
        atts->linktext = nullptr;
        if (atts->imagesource != nullptr) {
            if (opened)
                closeimage();
            delete[] atts->imagesource;
            atts->imagesource = nullptr;
        }
    }
    flags &= ~(BF_HAS_LINK | BF_HAS_IMAGE);
}

void HXBlock::freeimage()
{
    if (atts != nullptr && atts->imagesource != nullptr) {
        if (opened)
            closeimage();
        delete[] atts->imagesource;
        atts->imagesource = nullptr;
    }
    flags &= ~BF_HAS_IMAGE;
}

void HXBlock::freeatts()
{
    freerefs();
    if (atts != nullptr) {
        // Colours are given back to the screen before their objects are deleted.
        if (opened)
            freecolors();
        delete atts->color;
        delete atts->backcolor;
        delete[] atts->colorname;
        delete[] atts->backcolorname;
        delete atts;
        atts = nullptr;
    }
    // The bits must go with the record, or save would follow a null atts.
    flags &= ~BF_ATT_MASK;
}

void HXBlock::openimage()
{
    // An image that is already open is kept, so the host is asked for one only once until it is
    // closed.
    if (!(flags & BF_HAS_IMAGE) || atts == nullptr || atts->image != nullptr)
        return;
    HXTextHost *host = gethost();
    if (host != nullptr)
        atts->image = host->openimage(atts->imagesource, this);
}

void HXBlock::closeimage()
{
    if (atts == nullptr || atts->image == nullptr)
        return;
    HXTextHost *host = gethost();
    if (host != nullptr)
        host->closeimage(atts->image, this);
    atts->image = nullptr;
}

// Forgets the image without telling the host, so that a later closeimage finds nothing to return.
void HXBlock::removelink(HXObject *)
{
    if (atts != nullptr)
        atts->image = nullptr;
}

void HXBlock::drawframe()
{
    HXTextHost *host = gethost();
    if (host == nullptr || atts == nullptr || atts->image == nullptr)
        return;
    uint2 w, h;
    if (!host->getimagesize(atts->image, w, h))
        return;
    // imagey is the image's bottom edge: at 50 with a height of 20, the rectangle starts at 30.
    HXRectangle r = { atts->imagex, (int2)(atts->imagey - h), w, h };
    host->redrawtext(r);
}

const char *HXBlock::getlinktext() const
{
    // The string stays the run's own, and a later setatts or freerefs deletes it.
    return (flags & BF_HAS_LINK) ? atts->linktext : nullptr;
}

const char *HXBlock::getimagesource() const
{
    return (flags & BF_HAS_IMAGE) ? atts->imagesource : nullptr;
}

static bool hastab(const char *text, uint2 limit)
{
    return text != nullptr && memchr(text, '\t', limit) != nullptr;
}

// The text must be the paragraph's from its start, as the search covers its whole length and not
// just this run. In "a\tb" a run over the "b" alone gets the bit too. Runs set from the same text
// therefore agree on it, and it does not keep them apart in sameatts.
void HXBlock::setindex(const char *text, uint2 i, uint2 s)
{
    uint2 length = parent != nullptr ? parent->gettextlength() : (uint2)(i + s);
    setindex(i, s, hastab(text, length));
}

void HXBlock::setindex(uint2 i, uint2 s, bool tabs)
{
    index = i;
    size = s;
    width = 0;
    if (tabs)
        flags |= BF_HAS_TAB;
    else
        flags &= ~BF_HAS_TAB;
    tabsknown = true;
    // An image run left without text loses all its attributes, font and colours included, and
    // becomes a plain run that sameatts can match again.
    if ((flags & BF_HAS_IMAGE) && size == 0)
        freeatts();
}

Boolean colordiff(const HXColor *a, const HXColor *b)
{
    // A null second colour counts as different, but the first must not be null.
    return b == nullptr || a->red != b->red || a->green != b->green || a->blue != b->blue;
}
