// A paragraph of field text: one line as typed, its runs and (while laid out) its lines.
//
// The text is Mac Roman, NUL-terminated, and never holds a NUL or a line break; text size
// counts the NUL. A paragraph holds at most HX_PARAGRAPH_MAX characters, so that its
// buffer, grown to (size + 32) rounded down to 32, still fits 16 bits; every text that
// would go past it is split into further paragraphs, never cut. A text without runs (as
// read, or plain) gets its one run when a run is first looked up; from then on the runs
// cover the text without gap or overlap.
#ifndef HX_PARAGRAPH_H
#define HX_PARAGRAPH_H

#include <vector>

#include "text/HXBlock.h"
#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "system/HXLimits.h"
#include "system/HXMemory.h"
#include "foundation/HXIO.h"
#include "foundation/HXPool.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"

class HXTextHost;
class HXFontTable;
class HXLine;
class HXDC;
class HXExecPoint;
struct HXColor;

// The tag of a paragraph record in a stack file.
#define HX_PARAGRAPH_TAG 12
// No selection index.
#define HX_PG_NONE 0xFFFF

// Selection flags.
#define PS_FRONT 1      // the selection continues from before the paragraph's start
#define PS_BACK 2       // and past its end; both: the whole paragraph is hilited
#define PS_HILITED 3

// Marks of getatts.
#define PM_FONT 1
#define PM_SIZE 2
#define PM_STYLE 4
#define PM_COLOR 8
#define PM_SHIFT 0x10

// The texts of many paragraphs in one block (a record's lines as they were read): each
// paragraph's text is a stretch of it that the paragraph alone writes, and the last
// paragraph to let go frees it. A text that must grow past its stretch, or is replaced,
// moves to a buffer of its own. Before each stretch lie four bytes that say how far into
// the block the stretch starts, so that a paragraph finds its block from its text alone:
// a field holds a paragraph for every line, and this keeps each one pointer smaller.
class HXTextblock {
    struct Shared;
    uint4 refs = 0;
    uint4 size;                 // bytes after the header
    Shared *shared = nullptr;   // the mapping it was made in with others (Room), or none

    explicit HXTextblock(uint4 n) : size(n) {}

public:
    // The bytes a stretch takes besides its text.
    static constexpr uint4 PREFIX = 4;
    // A block of n bytes after its header, none of them written yet; its pages come in
    // now, unless the caller brings them in with others' (bytes).
    static HXTextblock *make(uint4 n, bool populate = true);
    // Blocks of the sizes given, for a big text's lots, made one after another in one
    // mapping: made one by one, each cost the loading thread a page fault or two. The
    // caller brings the mapping's pages in with others' (pages), then makes the blocks in
    // turn (make). A block of it that is let go gives its own pages back at once, and the
    // last the mapping. Not together (where the sanitizers watch each block), each block
    // is made alone and has no pages here.
    class Room {
    public:
        // Throws std::bad_alloc, as new does.
        Room(const std::vector<uint4> &sizes, bool together);
        ~Room();
        Room(const Room &) = delete;
        Room &operator=(const Room &) = delete;
        HXSpan pages() const;
        // The block of the next size.
        HXTextblock *make();

    private:
        std::vector<uint4> sizes;
        size_t made = 0;
        Shared *shared = nullptr;
        char *next = nullptr;
    };
    // The bytes after the header.
    HXSpan bytes() { return {this + 1, size}; }
    // Lays a text of size bytes (NUL included) from s at at, with its prefix; the text
    // starts at the result, and at moves past it.
    char *put(uint4 &at, const char *s, uint4 size);
    // The block that a stretch's text lies in.
    static HXTextblock *of(char *text);
    // A paragraph takes, or lets go of, its stretch: the last to let go frees the block.
    void take() { refs++; }
    void release();
};

// The measures of a text's width as a field keeps them: the widest line, how many
// paragraphs are that wide, the one that is when only one is, and the widest narrower.
struct HXWidths {
    int4 width = 0;
    uint4 widest = 0;
    const HXParagraph *one = nullptr;
    int4 next = 0;

    // Counts a paragraph pg (or times paragraphs of which none is known) of width w.
    void count(const HXParagraph *pg, int4 w, uint4 times = 1)
    {
        if (w > width) {
            next = width;
            width = w;
            widest = times;
            one = times == 1 ? pg : nullptr;
        } else if (w == width) {
            widest += times;
            one = nullptr;
        } else if (w > next)
            next = w;
    }
    // Counts what another count found.
    void count(const HXWidths &other)
    {
        if (other.next < other.width)
            count(nullptr, other.next);
        if (other.widest > 0)
            count(other.one, other.width, other.widest);
    }
};

// Where the insertion point of a paragraph lies: x from the paragraph's left, 32-bit as
// positions along a line are, y from its top, and the caret's size.
struct HXCursorrect {
    int4 x;
    int4 y;
    uint2 width;
    uint2 height;
};

// Where a ring of paragraphs is cut into bands (HXParagraph::openring): every so many
// paragraphs from the first past the ring's head that is walked on one thread, and how
// many follow it, as they stood while HXParagraph::changes was changes. No marks: the
// ring is no longer than that head.
struct HXRingmarks {
    const HXParagraph *ring = nullptr;
    uint4 changes = 0;
    std::vector<HXParagraph *> marks;
    size_t count = 0;
};

// What laying out a ring of paragraphs found (HXParagraph::layoutring).
struct HXRingMeasures {
    HXWidths widths;
    uint2 ascent = 0, descent = 0;
    int4 height = 0;
};

class HXParagraph : public HXDLlist {
    HXTextHost *parent;
    char *text;
    HXBlock *blocks;            // none until a run is needed: a plain text has one
    HXDLlist *lines;            // ring of display lines (layout), none when not laid out
    uint2 buffersize;
    uint2 textsize;
    uint2 focusedindex;
    uint2 startindex;
    uint2 endindex;
    uint2 originalindex;
    uint2 opened;
    uint1 state;
    uint1 shared = 0;           // text is a stretch of a block (HXTextblock::of)
    // The lines and height of the last layout, as the field counted them in its text's
    // height; edits drop the lines, so these say what a new layout replaces.
    uint2 flowlines = 0;
    uint2 flowheight = 0;
    // A paragraph that layout only measured (see layout) has no lines yet: these hold its
    // one line's measures, and measured how to make the line when it is asked for.
    uint2 flowwidth = 0;
    uint1 flowascent = 0;       // the descent is the rest of flowheight
    uint1 measured = 0;

    void keepflow();
    // Counts the paragraph as laid out into m, as layoutring does.
    void countinto(HXRingMeasures &m, uint2 fixedheight);
    // The places to cut ring at, from the paragraph from on (text/HXParagraphBands.cpp).
    static HXRingmarks marktail(HXParagraph *ring, HXParagraph *from);
    // Open, or measure, a band of a ring on a thread of its own.
    static void *openband(void *band);
    static void *measureband(void *band);
    // Measures a paragraph of one plain run without tabs that lays out as one line, as
    // flow (wrap, room the first line's width) or noflow would lay it out; false,
    // measuring nothing, for any other.
    bool measure(HXFontStruct *font, bool wrap, uint2 room);
    // The text changed (or may have).
    void touched()
    {
        changes++;
        if (this != steady)
            moves++;
    }

    // Room for needed bytes of text (NUL included), keeping the text.
    void grow(uint4 needed);
    // Lets go of the text: frees a buffer of its own, drops a shared one's reference.
    void releasetext();
    // Inserts bytes that hold no line feed at the focus, NUL as a space; they must fit.
    void insertbytes(const char *s, uint2 length);
    // Makes the runs cover the text after a read: a file's indexes are never trusted.
    void fixruns();

public:
    // Counts every paragraph made or deleted and every change of a paragraph's text, so
    // that a copy of a field's text made at one count still holds while the count stays.
    static uint4 changes;
    // Counts what can move where a paragraph starts in its ring: a paragraph made or
    // deleted, a change of the text of any paragraph but steady, a ring put in another
    // order (moved). The offset of steady found at one count holds while the count stays,
    // so typing into one paragraph keeps its offset known (text/HXFieldText.cpp); a
    // split or a join at steady counts nothing, as all it makes or deletes lies after it.
    static uint4 moves;
    static const HXParagraph *steady;
    // The paragraphs of a ring were put in another order without a change of their text.
    static void moved()
    {
        changes++;
        moves++;
    }

    HXParagraph();
    // A paragraph of host whose text is size bytes (NUL included) at t, a stretch of a
    // block (HXTextblock::put), without runs.
    HXParagraph(HXTextHost *host, char *t, uint2 size);
    // The same, made on a thread of a big text's load: with counted false it leaves the
    // counts (moved) to the thread that takes the paragraphs, which counts them once.
    HXParagraph(HXTextHost *host, char *t, uint2 size, bool counted);
    HXParagraph(const HXParagraph &pref);
    HXParagraph &operator=(const HXParagraph &) = delete;
    ~HXParagraph() override;
    // A field holds one for every line of its text, a big text hundreds of thousands: they
    // come from the pool, which hands them out without the general allocator's cost.
    static void *operator new(size_t size) { return HXPool::shared().allocate(size); }
    static void operator delete(void *block, size_t size) { HXPool::shared().release(block, size); }

    // Plain text cut into paragraphs at line feeds (formatted: at pairs of line feeds,
    // single ones becoming spaces); NUL bytes become spaces and a line longer than
    // HX_PARAGRAPH_MAX goes on in the next paragraph. Always at least one paragraph.
    static HXParagraph *fromtext(HXTextHost *host, const HXString &s, Boolean formatted);
    // Gives every paragraph of ring host as its parent and opens it (open); a big text's
    // paragraphs of plain text are opened in bands side by side. The places the ring was
    // cut at serve layoutring while no paragraph changes.
    static HXRingmarks openring(HXParagraph *ring, HXTextHost *host);
    // Lays out every paragraph of ring (layout) and counts their widths, their tallest
    // ascent and descent and their height at fixedheight (0: the lines' own). A big text's
    // paragraphs that lay out as one line are measured in bands side by side, cut where
    // known says when it still holds.
    static HXRingMeasures layoutring(HXParagraph *ring, HXFontStruct *font, bool wrap,
                                     uint2 room, uint2 fixedheight,
                                     const HXRingmarks *known = nullptr);

    void setparent(HXTextHost *p) { parent = p; }
    HXTextHost *getparent() const { return parent; }

    // The record after its tag.
    IO_stat load(IO_header *stream, const char *version);
    // The runs that follow a record's text, up to the next record's tag.
    IO_stat loadruns(IO_header *stream, const char *version);
    // The record with its tag; merges equal runs first.
    IO_stat save(IO_header *stream);

    void open();
    void close();
    uint2 getopened() const { return opened; }
    void inittext();
    const char *gettext();
    uint2 gettextsize();
    // Characters, without the NUL (no default run is made).
    uint2 gettextlength() const { return textsize > 0 ? textsize - 1 : 0; }
    // Takes buffer (new[], size bytes counting its NUL) as the text with one plain run.
    void settext(char *buffer, uint2 size);
    // Takes buffer (new[], size bytes counting its NUL) as the text of a record read
    // without runs: the run is made when one is first needed.
    void adopttext(char *buffer, uint2 size);
    // Whether the paragraph is what a record of text without runs reads back as: text,
    // and no run with attributes of its own.
    bool isplain();
    // Makes buffer the text, keeping the runs; the last run ends at the text's end. The
    // previous buffer is not freed: this serves a reader that hands over its work buffer
    // while it collects a paragraph and a final copy at the end.
    void resettext(char *buffer, uint2 size);
    void resetfontindex(HXFontTable *oldtable);
    Boolean hasatts();
    HXBlock *getblocks() { return blocks; }
    HXDLlist *getlines() const { return lines; }
    void deletelines();
    // Every run's tab flag and cached width, after the text changed.
    void retab();

    // Selection indexes (7.127 moves them; text access sets them).
    uint2 getfocusindex() const { return focusedindex; }
    void setfocusindex(uint2 i) { focusedindex = i; }
    uint2 getstartindex() const { return startindex; }
    uint2 getendindex() const { return endindex; }
    uint2 getstate() const { return state; }
    void setstate(uint2 s) { state = (uint1)s; }
    // The selection [si, ei) with the insertion point at ei.
    void setselectionindex(uint2 si, uint2 ei);
    void clearselection();
    // A selection: start and end differ, or it continues from before or past the end.
    Boolean isselection() const
    {
        return (state & PS_HILITED) != 0
               || (startindex != HX_PG_NONE && startindex != endindex);
    }
    // The selection, the whole text when hilited, else the focus twice.
    void getselectionindex(uint2 &si, uint2 &ei);
    // Start and anchor si, end ei (and the focus, unless none), the two flags; the lines
    // of the old and the new selection become dirty.
    void setselectionindex(uint2 si, uint2 ei, bool front, bool back);
    void reverseselection();
    void sethilite(bool on);
    bool gethilite() const { return (state & PS_HILITED) != 0; }

    // Line layout (text/HXParagraphLayout.cpp). Coordinates are relative to the
    // paragraph's top left in the text area; flags are the field's alignment bits;
    // fixedheight is the field's fixed line height or 0.
    void flow(HXFontStruct *font);
    void noflow(HXFontStruct *font);
    // Lays the paragraph out as flow (wrap) or noflow does, except that a paragraph that
    // measure can measure keeps no lines until getfirstline makes them: laying out a big
    // text then allocates nothing for the paragraphs never drawn. room is firstroom of the
    // paragraph's host, asked once for all of a text.
    void layout(HXFontStruct *font, bool wrap, uint2 room);
    // The width the first line of a paragraph of host wraps in: the wrap width less the
    // first-line indent, at least 1.
    static uint2 firstroom(HXTextHost *host);
    // Whether the measures below hold: laid out, or measured, since the last change.
    bool islaidout() const { return lines != nullptr || measured != 0; }
    // The first line, made from the host's font first when the paragraph was measured.
    HXLine *getfirstline();
    // The height of the last layout (0 before the first).
    uint2 getflowheight(uint2 fixedheight) const
    {
        uint4 h = fixedheight != 0 ? (uint4)flowlines * fixedheight : flowheight;
        return (uint2)(h > 0xFFFF ? 0xFFFF : h);
    }
    HXLine *indextoline(uint2 index);
    uint2 getheight(uint2 fixedheight);
    int4 getwidth();
    void getmaxline(int4 &width, uint2 &ascent, uint2 &descent);
    uint2 linecount();
    // A new[] copy of the text with a line feed for the last character of every display
    // line but the last.
    char *getformattedtext();
    // The x offset of a line by alignment, and of an index on a line. Positions along a
    // line are 32-bit (HXLine).
    int4 getlineoffset(HXLine *line, uint4 flags);
    int4 getx(uint2 index, HXLine *line, HXFontStruct *font, uint4 flags);
    void indextoloc(uint2 index, uint4 flags, uint2 fixedheight, int4 &x, int4 &y,
                    HXFontStruct *font);
    // The bottom of the line holding index, from the paragraph's top, plus one.
    int4 getyextent(int4 index, uint2 fixedheight);
    uint2 getxextents(int4 &si, int4 &ei, int4 &minx, int4 &maxx, HXFontStruct *font,
                      uint4 flags);
    HXCursorrect getcursorrect(int4 index, uint4 flags, uint2 fixedheight, HXFontStruct *font);
    HXRectangle getdirty(uint4 flags, uint2 fixedheight);
    void clean();
    void marklines(uint2 si, uint2 ei);
    bool pageheight(uint2 fixedheight, uint2 &remaining, HXLine *&line);

    // Clicks and keys (text/HXParagraphSelect.cpp).
    int2 setfocus(int4 x, int4 y, uint4 flags, uint2 fixedheight, bool extend, bool words,
                  bool lines, int2 direction, bool first, bool last, bool deselect,
                  HXFontStruct *font);
    uint2 fmovefocus(uint2 action);
    int2 fdelete(uint2 action, char *&deleted);
    bool getclickindex(int4 x, int4 y, uint4 flags, uint2 fixedheight, uint2 &si,
                       uint2 &ei, HXFontStruct *font, bool wholeword, bool chunk);
    bool extendup(HXBlock *run, uint2 &si);
    bool extenddown(HXBlock *run, uint2 &ei);

    // Drawing (text/HXParagraphDraw.cpp): x, y the top left on the surface; sx and
    // swidth the text area's left and width.
    void draw(HXDC *dc, int4 x, int2 y, uint4 flags, uint2 fixedascent, uint2 fixeddescent,
              uint2 foundstart, uint2 foundend, int2 sx, uint2 swidth, const char *fontname,
              uint2 size, uint2 style, HXFontStruct *font);
    void fillselect(HXDC *dc, HXLine *line, int4 x, int2 y, uint2 height, int2 sx,
                    uint2 swidth, HXFontStruct *font);
    void drawfound(HXDC *dc, HXLine *line, int4 x, int2 y, uint2 height, uint2 foundstart,
                   uint2 foundend, HXFontStruct *font);

    // Editing.
    // Inserts at the focus; true when the text held line feeds (or went past the length
    // limit) and the paragraph was split: the focus then lies at the end of the inserted
    // text, in the paragraph that goes on with the text after it unless that text fills a
    // paragraph alone, and the only selection among the paragraphs made is the focus.
    Boolean finsert(const HXString &s);
    void deletestring(uint2 si, uint2 ei);
    void deleteselection();
    char *getselectiontext();
    HXParagraph *copyselection();
    HXParagraph *cutline();
    void split();
    void join();
    // Joins the next paragraph after this one's text, the text from index from on being
    // what was put in before it: when the two do not fit one paragraph, the end of what
    // was put in goes on with the next one, as much as fits, and the rest stays (none of
    // it when the next one is full, which then stays a paragraph of its own). Answers the
    // paragraph of the junction, its focus there.
    HXParagraph *jointail(uint2 from);

    // Attributes over ranges.
    HXBlock *indextoblock(uint2 index, Boolean insertion);
    Boolean getatts(uint2 si, uint2 ei, const char *&fname, uint2 &fsize, uint2 &fstyle,
                    const HXColor *&color, const HXColor *&backcolor, int2 &shift,
                    uint2 &mixed);
    // Sets an attribute on [si, ei). The runs are joined first unless merge is false: a
    // caller that sets run after run at the end (the htmlText reader) joins them once when
    // done, and a range inside the last run is found without a walk.
    void setatts(uint2 si, uint2 ei, Properties which, const char *value, uint2 fsize,
                 uint2 fstyle, const HXColor *color, const char *colorname, int2 shift,
                 bool merge = true);
    void defrag();
    Boolean clearzeros();
    const char *getlinktext(uint2 index);
    const char *getimagesource(uint2 index);
    Boolean getvisited(uint2 index);
    void setvisited(uint2 si, uint2 ei, Boolean visited);

    HXParagraph *next() const { return static_cast<HXParagraph *>(HXDLlist::next()); }
    HXParagraph *prev() const { return static_cast<HXParagraph *>(HXDLlist::prev()); }
};

#endif
