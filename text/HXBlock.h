// A run of field text: one stretch of a paragraph with one set of attributes.
//
// A paragraph's runs form a ring that covers its text without gap or overlap; index and
// size are relative to the paragraph's text. The only stored font datum is the index into
// the stack's font table; name, size and style are fetched while the run is open (or when
// an attribute changes). Colours are allocated on the screen only while open. A run that
// shows an image keeps where the image was last drawn in fields of its own, never in the
// colour-name slots, so nothing read from a file is ever taken for a pointer.
#ifndef HX_BLOCK_H
#define HX_BLOCK_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"
#include "foundation/HXIO.h"
#include "script/HXEnums.h"

class HXParagraph;
class HXImage;
class HXDC;
class HXFontTable;
class HXTextHost;
struct HXFontStruct;

// Flag bits of a run.
#define BF_FONT 0x8                 // font index (name, size, style while open)
#define BF_HAS_COLOR 0x4000
#define BF_OPAQUE_DATA 0x8000       // no data of its own; kept through load and save
#define BF_HAS_SHIFT 0x10000
#define BF_HAS_BACKCOLOR 0x20000
#define BF_HAS_COLOR_NAME 0x40000
#define BF_HAS_TAB 0x80000          // the paragraph's text holds a tab
#define BF_HAS_BACKCOLOR_NAME 0x100000
#define BF_HAS_LINK 0x200000
#define BF_HAS_IMAGE 0x400000
#define BF_HILITED 0x8000000        // a link being pressed
#define BF_VISITED 0x10000000       // never written to a file
#define BF_ATT_MASK 0x77C008

// The tag of a run record in a stack file.
#define HX_BLOCK_TAG 13

struct Blockatts {
    HXColor *color;             // owned
    HXColor *backcolor;         // owned
    char *colorname;            // owned
    char *backcolorname;        // owned
    char *linktext;             // owned
    char *imagesource;          // owned
    HXImage *image;             // while open: the image found for the source
    const char *fontname;       // while open: the font table's name
    uint2 fontsize;
    uint2 fontindex;            // the only font datum stored
    uint2 fontstyle;
    int2 shift;                 // positive downwards
    int2 imagex;                // where an image run was last drawn: left
    int2 imagey;                // and baseline
};

class HXBlock : public HXDLlist {
    HXParagraph *parent;
    uint4 flags;
    int4 width;                 // cached; 32-bit, as a run may be wider than 16 bits reach
    HXFontStruct *font;
    Blockatts *atts;
    uint2 index;
    uint2 size;
    uint2 opened;
    // Whether the tab bit was found from the paragraph's text (setindex), which every
    // change of the text does again for each run, rather than read from a file or copied
    // from a run that may be another paragraph's.
    bool tabsknown;

    // The host's tab stops, read once for a walk along the paragraph's text from an index:
    // the advance of each tab the walk meets in turn, the columns counted as it goes, so
    // that a walk over many tabs stays linear (text/HXLine.cpp).
    struct Tabwalk {
        const uint2 *stops;
        uint2 count;
        bool columns;
        uint2 one;          // the stop every eight spaces when the host has none
        int4 interval;      // the last interval, which repeats past the last stop
        int4 column;        // columns: the number of tabs before the next one met
        Tabwalk(HXTextHost *host, const char *text, uint2 from);
        // The advance of the next tab from x.
        int4 advance(int4 x);
    };

    // getwidthupto's walk, with the host's stops when the paragraph holds a tab.
    int4 widthupto(HXFontStruct *f, const char *text, Tabwalk *tabs, int4 x, int4 most);
    void makeatts();
    HXTextHost *gethost() const;
    HXFontTable *getfonttable() const;
    // The font name, size and style of the font index, from table.
    void fetchfont(HXFontTable *table);
    void allocolors();
    void freecolors();

public:
    HXBlock();
    HXBlock(const HXBlock &bref);
    HXBlock &operator=(const HXBlock &) = delete;
    ~HXBlock() override;
    void drawframe() override;
    void removelink(HXObject *optr) override;

    void setparent(HXParagraph *p) { parent = p; }
    HXParagraph *getparent() const { return parent; }
    uint4 getflags() const { return flags; }
    Boolean getflag(uint4 bits) const { return (flags & bits) != 0; }
    HXFontStruct *getfont() const { return font; }
    void setfont(HXFontStruct *f) { font = f; }
    const Blockatts *getblockatts() const { return atts; }
    uint2 getopened() const { return opened; }

    // The record after its tag; version is the file's version string.
    IO_stat load(IO_header *stream, const char *version);
    // The record with its tag.
    IO_stat save(IO_header *stream);

    void open();
    void close();
    void resetfontindex(HXFontTable *oldtable);

    Boolean haveatts() const { return (flags & BF_ATT_MASK) != 0; }
    Boolean islink() const;
    Boolean getatts(const char *&fname, uint2 &fsize, uint2 &fstyle);
    // linktext, imagesource, textfont, textsize or textstyle.
    void setatts(Properties which, const char *value, uint2 fsize, uint2 fstyle);
    Boolean getshift(int2 &s) const;
    Boolean getcolor(const HXColor *&c) const;
    Boolean getbackcolor(const HXColor *&c) const;
    void setshift(int2 s);
    void setcolor(const HXColor *c, const char *cname);
    void setbackcolor(const HXColor *c, const char *cname);
    // Whether neighbouring runs may merge: attributes, link texts and anchor names equal.
    Boolean sameatts(const HXBlock *other) const;
    void freeatts();
    void freerefs();
    // Only the image source: a run split from an image run keeps its link.
    void freeimage();
    void openimage();
    void closeimage();
    const char *getlinktext() const;
    const char *getimagesource() const;
    HXImage *getimage() const { return atts != nullptr ? atts->image : nullptr; }

    void sethilite(Boolean on) { on ? flags |= BF_HILITED : flags &= ~BF_HILITED; }
    Boolean gethilite() const { return getflag(BF_HILITED); }
    void setvisited() { flags |= BF_VISITED; }
    void clearvisited() { flags &= ~BF_VISITED; }
    Boolean getvisited() const { return getflag(BF_VISITED); }

    void setindex(const char *text, uint2 i, uint2 s);
    // setindex where the tab bit is known: a run split in two keeps its paragraph's text.
    void setindex(uint2 i, uint2 s, bool tabs);
    void getindex(uint2 &i, uint2 &s) const {
        i = index;
        s = size;
    }
    uint2 getindex() const { return index; }
    bool gettabsknown() const { return tabsknown; }
    uint2 getsize() const { return size; }

    // Measuring (text/HXLine.cpp). x is where the run starts on its line (it matters
    // only for tabs); font is the field's, which a run without font attributes keeps.
    HXFontStruct *usefont(HXFontStruct *fieldfont);
    int4 getwidth(HXDC *dc, int4 x, HXFontStruct *fieldfont);
    // The run's width at x when it is at most most, as getwidth gives it; otherwise some
    // width above most, found without measuring the rest of the run.
    int4 getwidthupto(int4 x, int4 most, HXFontStruct *fieldfont);
    int4 getsubwidth(HXDC *dc, int4 x, uint2 from, uint2 length, HXFontStruct *fieldfont);
    int4 getcursorx(int4 x, uint2 at, HXFontStruct *fieldfont);
    uint2 getcursorindex(int4 x, int4 cx, bool chunk, bool last, HXFontStruct *fieldfont);
    int4 gettabwidth(int4 x, const char *text, uint2 tabindex);
    // Splits the run where the line must end (see the line layout); false when it has no
    // break point within maxwidth.
    bool breakat(int4 x, int4 maxwidth, bool linestart, HXFontStruct *fieldfont,
                 bool &broken);
    uint2 getascent(HXFontStruct *fieldfont);
    uint2 getdescent(HXFontStruct *fieldfont);
    void reset() { width = 0; }
    bool getimagesize(uint2 &w, uint2 &h) const;

    // Drawing (text/HXParagraphDraw.cpp): x on the surface, cx from the line's start,
    // y the baseline; si and ei bound the selection in the paragraph.
    void draw(HXDC *dc, int4 x, int4 cx, int2 y, uint2 si, uint2 ei, const char *text,
              const char *fontname, uint2 fsize, uint2 fstyle, HXFontStruct *fieldfont);
    void drawstring(HXDC *dc, int4 x, int4 cx, int2 y, const char *s, uint2 length,
                    HXFontStruct *f, bool opaque);

    HXBlock *next() const { return static_cast<HXBlock *>(HXDLlist::next()); }
    HXBlock *prev() const { return static_cast<HXBlock *>(HXDLlist::prev()); }
};

// True when b is none or the red, green or blue of a and b differ.
Boolean colordiff(const HXColor *a, const HXColor *b);

#endif
