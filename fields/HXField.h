// The text field: a control that holds, shows and edits styled text.
//
// A field's text belongs to cards: one content record (HXCdata) per card, or one record
// with card id 0 when the text is shared. While the field is open the record of the card
// on show is at the head of the ring and its paragraphs are the paragraphs on show; the
// records are the only owners of paragraphs, and every save, clone and close stores the
// paragraphs on show back first. The engine-wide field state (active, click and found
// field) is kept here. Layout, scrolling, drawing and editing (fields/HXFieldLayout.cpp
// and the files beside it) work on the same members.
#ifndef HX_FIELD_H
#define HX_FIELD_H

#include <vector>

#include "text/HXParagraph.h"
#include "text/HXTextHost.h"
#include "foundation/HXUtil.h"
#include "objects/HXCdata.h"
#include "objects/HXControl.h"

class HXExpression;
class HXParagraph;
struct HXRingmarks;
class HXStack;
struct HXSortnode;

// Field flags, with the common ones of HXObject.
#define F_VGRID 0x1
#define F_HGRID 0x2
#define F_AUTO_TAB 0x4000
#define F_DONT_SEARCH 0x8000
#define F_DONT_WRAP 0x10000
#define F_FIXED_HEIGHT 0x20000
#define F_LOCK_TEXT 0x40000
#define F_SHOW_LINES 0x80000
#define F_SHARED_TEXT 0x100000
#define F_LIST_BEHAVIOR 0x200000
#define F_HSCROLLBAR 0x400000
#define F_VSCROLLBAR 0x800000
#define F_MULTIPLE_HILITES 0x1000000
#define F_NONCONTIGUOUS_HILITES 0x2000000
#define F_TABS 0x4000000
#define F_NO_AUTO_HILITE 0x10000000
#define F_TOGGLE_HILITE 0x20000000
#define F_3D_HILITE 0x40000000
#define F_AUTO_ARM 0x80000000
#define F_DEFAULT_FLAGS 0x22000     // traversalOn and fixedLineHeight, over the control's

// Run-time state of a field, with the control's.
#define FS_MOUSE_SELECTING 0x2000    // a mouse selection is being made
#define FS_IBEAM 0x10000            // the field asked its stack for the text cursor
#define FS_CHANGED 0x20000
#define FS_CUTTING_LINES 0x40000     // a run of cuts to the end of the line
#define FS_LINE_CUT_TEXT 0x80000     // and the last of them cut text
#define FS_DRAGGING_TEXT 0x100000
#define FS_IN_SETPROP 0x20000000

// Margins.
#define HX_FIELD_MARGIN 8
#define HX_FIELD_WIDE_MARGIN 14
// The tag of a field record in a stack file.
#define HX_FIELD_TAG 10
#define HX_FIELD_TEXT_TAG 11
#define HX_SCROLLBAR_TAG 15

// The automatic scrolling of a selection or a drag repeats this often, milliseconds.
constexpr uint2 HX_FIELD_SYNC_RATE = 100;

class HXField;

// The engine-wide insertion caret: the field that shows it, where, and whether it is on;
// the goal column keeps the x of up and down moves.
struct HXFieldCaret {
    HXField *field = nullptr;
    HXRectangle rect = { 0, 0, 0, 0 };
    bool shown = false;
    int4 goalx = 0;
};
extern HXFieldCaret HXcaret;

// The selection modifiers of a mouse selection and the list hilite mode (true: clicks
// hilite lines, false: they unhilite), engine-wide like the active field.
struct HXFieldSelecting {
    bool extend = false;
    bool words = false;
    bool lines = false;
    bool hilitemode = true;
};
extern HXFieldSelecting HXfieldselecting;

// The link under a press in locked text: its runs and range.
struct HXFieldLink {
    HXField *field = nullptr;
    int4 si = 0;
    int4 ei = 0;
    HXRectangle rect = { 0, 0, 0, 0 };
};
extern HXFieldLink HXhoveredlink;

// A stack's font table as the field's text sees it, loaded fonts through the dispatcher.
class HXStackFonts : public HXFontTable {
    HXStack *stack;

public:
    explicit HXStackFonts(HXStack *s = nullptr) : stack(s) {}
    void setstack(HXStack *s) { stack = s; }
    uint2 loadfont(const char *name, uint2 size, uint2 style) override;
    void getfontcache(uint2 index, const char *&name, uint2 &size, uint2 &style,
                      HXFontStruct *&font) override;
};

class HXField : public HXControl, public HXTextHost {
    friend struct HXHcaccess;
    friend struct HXFieldProps;
    HXCdata *cardtexts;
    HXCdata *previouscardtext;
    // The records of cardtexts by card id; every change of the ring goes through
    // linkdata and unlinkdata.
    HXCdataindex cardindex;
    // Per-card vertical scroll offsets of a field with a vertical scrollbar; never saved.
    struct Cardscroll {
        uint4 cardid;
        int4 offset;
    } *cardscrolls;
    uint2 ncardscrolls;
    HXParagraph *paragraphs;
    HXParagraph *previousparagraphs;
    int4 scrollx;
    int4 scrolly;
    int4 contentheight;
    // The text's width as the last layout counted it: its widest line, how many
    // paragraphs are as wide (edits since may have made fewer so: a key that narrows one
    // of several need not lay the text out), the one when one alone is the widest and none
    // other was laid out since (compared, never followed), and the greatest width of the
    // others, so that narrowing it finds the new width without a walk of the text.
    HXWidths widths;
    int2 firstindent;
    uint2 maxascent;
    uint2 maxdescent;
    uint2 fixedheight;
    int2 foundlength;
    uint2 scrollbarwidth;
    uint2 ntabs;
    uint2 *tabstops;
    HXParagraph *topparagraph;
    int4 topy;
    // HXParagraph::changes when topparagraph and topy were last found: while it holds (or
    // an edit in the view carried it on, keeptop), a scroll finds the new top from them.
    uint4 topchanges = 0;
    HXParagraph *focusparagraph;
    int4 focusy;
    HXParagraph *selfirst;
    int4 selfirsty;
    HXParagraph *sellast;
    int4 foundoffset;
    HXControl *vscrollbar;
    HXControl *hscrollbar;
    char *label;
    HXStackFonts fonts;

    // The card id a text operation means: 0 for shared text, else the card (0: current).
    uint4 textcardid(uint4 cardid);
    // The record of a card (0: the shared text; with sharedText always that), made at the
    // end of the ring with create when missing.
    HXCdata *getcarddata(uint4 cardid, Boolean create);
    // Links a record into the ring, first or last, and indexes it; unlinks one.
    void linkdata(HXCdata *c, bool first);
    void unlinkdata(HXCdata *c);
    // The paragraphs a text operation on a card works on: those on show for the current
    // card of an open field, else the card's record (made when missing).
    HXParagraph *textparagraphs(uint4 cardid);
    Boolean isonshow(uint4 cardid);
    void storescroll();
    Boolean findscroll(uint4 cardid, int4 &offset) const;
    // Drops references of the field to a paragraph about to be deleted.
    static void forget(HXParagraph *pg, void *field);
    // After a property change: lays the text out again (and with reset goes back to the
    // top) and redraws the field.
    void refresh(Boolean reset);
    Exec_stat settabstops(const HXString &value);
    Exec_stat sethilitedlines(const HXString &value);
    void gethilitedlines(HXExecPoint &ep);
    // Remembers and puts back the hilited lines of a list field around a reset.
    uint4 *savehilites(uint4 &count);
    // The card texts and scrollbars of the record.
    IO_stat savetexts(IO_header *stream);
    // The sort node of one line or item (fields/HXFieldSort.cpp); its index.
    static uint4 additem(HXExecPoint &ep, HXSortnode *&nodes, uint4 &count, Sort_type form,
                         const HXString &text, HXExpression *key);
    // Frees the nodes and the keys that additem copied.
    static void freenodes(HXExecPoint &ep, HXSortnode *nodes, uint4 count, Sort_type form,
                          HXExpression *key);
    // The paragraphs a sort of lines moves for a card, an empty last one left out.
    std::vector<HXParagraph *> sortlines(uint4 cardid);
    // Hilites the paragraphs numbered (from 1) in lines, which it sorts, and no others.
    void restorehilites(uint4 *lines, uint4 count);
    // A list selects whole lines: the line breaks at the ends of a chunk's range (a whole
    // line takes one with it) reach no line beyond them.
    void chunkrange(int4 &si, int4 &ei);
    // Gives the lines of a list's first run of hilites their whole text as selection,
    // for the deletion of a cut.
    void selecthilites();

public:
    HXField();
    HXField(const HXField &fref);
    HXField &operator=(const HXField &) = delete;
    ~HXField() override;

    Chunk_term gettype() const override;
    const char *gettypestring() override;
    void open() override;
    void close() override;
    uint2 gettransient() const override;
    void setrect(const HXRectangle &nrect) override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    void select() override;
    void redrawme(const HXRectangle &area, Boolean force) override;
    void draw(HXDC *dc, const HXRectangle &dirty) override;
    IO_stat save(IO_header *stream) override;
    IO_stat load(IO_header *stream, const char *version) override;
    HXControl *clone(Boolean attach, Object_pos where) override;
    HXCdata *getdata(uint4 cardid, Boolean clone) override;
    void replacedata(HXCdata *&data, uint4 cardid) override;
    void compactdata() override;
    void resetfontindex(HXStack *oldstack) override;

    // What the field's text asks of it (HXTextHost).
    HXFontTable *getfonttable() override;
    void getfontatts(const char *&name, uint2 &size, uint2 &style, HXFontStruct *&font)
        override;
    using HXObject::getfontatts;

    // Opens the paragraphs on show; where the ring was cut serves the next recompute.
    HXRingmarks openparagraphs();
    void closeparagraphs(HXParagraph *list);
    HXParagraph *getparagraphs() const { return paragraphs; }
    int2 getindent() const { return firstindent; }
    int4 getscrollx() const { return scrollx; }
    int4 getscrolly() const { return scrolly; }

    // The list of a menu stack: a locked, auto-armed list of text, lines lineheight high,
    // with a vertical scrollbar when it scrolls.
    void setupmenu(const HXString &text, uint2 lineheight, Boolean scrolling);
    // The entry field of a combo box: the button's child with its id and name, holding text.
    void setupentry(HXControl *button, const HXString &text);

    // Text access.
    // False, after adding the execution error, when memory cannot hold the text.
    [[nodiscard]] bool gettext(uint4 cardid, HXExecPoint &ep);
    int4 gettextsize();
    Boolean settext(uint4 cardid, const HXString &s, Boolean formatted);
    void setparagraphs(HXParagraph *list, uint4 cardid);
    Boolean settextindex(uint4 cardid, int4 si, int4 ei, const HXString &s, Boolean undoing);
    void getformattedtext(HXExecPoint &ep);
    Exec_stat gettextatts(uint4 cardid, Properties which, HXExecPoint &ep, Boolean effective,
                          int4 si, int4 ei);
    Exec_stat settextatts(uint4 cardid, Properties which, const HXString &value, int4 si,
                          int4 ei);
    Boolean sethtml(uint4 cardid, const HXString &html);
    Boolean gethtml(uint4 cardid, HXExecPoint &ep);
    Boolean getparagraphhtml(HXExecPoint &ep, HXParagraph *first, HXParagraph *last);

    // Chunk locators: marks give a range [si, ei) of the text on show, returns format it.
    // The text the reports read: the paragraphs on show, else (a field not open, as in a
    // closed stack that find searched) the current card's record; none without one.
    HXParagraph *reporttext();
    Boolean foundmark(Boolean wholeline, int4 &si, int4 &ei);
    Boolean selectedmark(Boolean wholeline, int4 &si, int4 &ei, Boolean any);
    void returnchunk(HXExecPoint &ep, int4 si, int4 ei);
    void returnline(HXExecPoint &ep, int4 si, int4 ei);
    // The text readers answer false, after adding the execution error, when memory cannot
    // hold the text.
    [[nodiscard]] bool returntext(HXExecPoint &ep, int4 si, int4 ei);
    void foundchunk(HXExecPoint &ep);
    void foundline(HXExecPoint &ep);
    bool foundtext(HXExecPoint &ep);
    void selectedchunk(HXExecPoint &ep);
    void selectedline(HXExecPoint &ep);
    bool selectedtext(HXExecPoint &ep);
    // The found text: set by find, cleared by any change of the text.
    void setfound(int4 offset, int2 length);
    void clearfound();

    // Find and sort (fields/HXFieldFind.cpp, fields/HXFieldSort.cpp).
    // Whether the text for a card (its id; the shared text with sharedText) holds target
    // in a mode, case as ep's casesensitive. With mark a match becomes the found text and
    // the search starts after this field's found text; without it the search starts at
    // the start and only answers. Never wraps around, never makes a record.
    Boolean find(HXExecPoint &ep, uint4 cardid, Find_mode mode, const HXString &target,
                 Boolean mark);
    // Scrolls an open field's found text into the middle of the view and puts the
    // insertion point in it.
    void centerfound();
    // Sorts the lines (lines keep their attributes) or the items (unit CT_ITEM: the text
    // is replaced plain) of the text for a card (0: the current card) by a form and
    // direction, by key evaluated with "each" holding the line or item when given. Stable.
    // False, after adding the execution error, when memory cannot hold the text.
    Boolean sort(HXExecPoint &ep, uint4 cardid, Chunk_term unit, Sort_type direction,
                 Sort_type form, HXExpression *key);
    // The same sort of the pieces of a plain text between delimiters, as a new[] text of
    // the same length. With keeplast a text that ends with the delimiter keeps that empty
    // last piece last (as a field keeps an empty last line).
    static char *sorttext(HXExecPoint &ep, const HXString &text, char delimiter,
                          Boolean keeplast, Sort_type direction, Sort_type form,
                          HXExpression *key);
    // Removes the field's text selection; with clearactive the field stops being the
    // active field.
    void unselect(Boolean clearactive, Boolean release);
    // Selects [si, ei) of an open field with traversalOn (a list hilites the lines).
    void seltext(int4 si, int4 ei, Boolean focus);
    // Focus, top and selection back at the start; a list's hilites cleared.
    void resetparagraphs();
    // The text area: the rectangle less the focus border, the border, the shadow and the
    // scrollbars.
    HXRectangle getfrect() const;

    // The line layout (fields/HXFieldLayout.cpp): lays out the paragraphs on show, cut
    // into bands where openparagraphs cut them, when known.
    void recompute(const HXRingmarks *known = nullptr);
    // Finds the widths from the lines as laid out, without laying any out;
    // false when a paragraph has no lines yet.
    bool findwidest();
    // The new widths.width when pg, the one known widest, narrowed to w; false when pg is
    // not known to be the only widest.
    bool narrowed(const HXParagraph *pg, int4 w);
    // After widths.width changed from old: the scrollbars follow, and the whole text is
    // drawn again only where the width can show (text wider than the field, or lines
    // under the text, which reach as far as the widest line).
    void narrowedfrom(int4 old);
    void getpageheights(HXExecPoint &ep);
    Exec_stat getformattedatts(Properties which, HXExecPoint &ep, int4 si, int4 ei);
    void getparagraphformatted(HXParagraph *pg, HXExecPoint &ep);

    // What the line layout and the drawing of text ask (HXTextHost).
    uint2 getfwidth() const override;
    uint2 getmarginwidth() const override;
    int2 getlayoutindent() const override;
    void getlayouttabs(const uint2 *&stops, uint2 &count, bool &columns) override;
    void settextcolor(HXDC *dc, uint2 slot) override;
    uint4 gettextpixel(uint2 slot) override;
    void draw3dhilite(HXDC *dc, const HXRectangle &r) override;
    void draw3dbox(HXDC *dc, const HXRectangle &r) override;
    bool getlinkatts(HXColor &link, HXColor &hilite, HXColor &visited) override;
    int2 getleftmargin() const override;
    bool keepselectedcolor() override;
    // Images in the text (fields/HXFieldImages.cpp).
    HXImage *openimage(const char *source, HXBlock *user) override;
    void closeimage(HXImage *image, HXBlock *user) override;
    bool getimagesize(HXImage *image, uint2 &width, uint2 &height) override;
    void redrawtext(const HXRectangle &area) override;
    void drawimage(HXDC *dc, HXImage *image, int2 x, int2 y) override;

    // Measures, layout and scrolling.
    uint2 getfheight() const;
    int2 getalignoffset() const;
    bool hasvscrollbar() const { return getflag(F_VSCROLLBAR) || vscrollbar != nullptr; }
    bool hashscrollbar() const { return getflag(F_HSCROLLBAR) || hscrollbar != nullptr; }
    void flowparagraph(HXParagraph *pg);
    void updateparagraph(Boolean reflow, Boolean all);
    void joinparagraphs();
    // Joins the focus paragraph with the next, both already out of contentheight, and
    // lays out and counts the joined paragraph and any rest that did not fit in it.
    void joinfocus();
    // The paragraph at the top of the view for the vertical offset, with the focus and
    // selection paragraphs' y.
    void fixtop();
    // The same after the offset grew by delta: from the top paragraph as it was, when
    // nothing changed since it was found but edits in the view, so that a scroll costs the
    // paragraphs it passes; else as fixtop.
    void scrolltop(int4 delta);
    // From topparagraph at topy on to the top of the view, then the focus and selection.
    void findtop();
    // After an edit at the focus paragraph, made while the top was known (known): when the
    // focus lies in the view, nothing above the top moved, and the top stays known.
    void keeptop(bool known);
    int4 paragraphtoy(HXParagraph *pg);
    void centercursor(int4 offset);
    HXRectangle getview() const;
    void scrollview(const HXRectangle &view);
    Boolean hscroll(int4 delta) override;
    Boolean vscroll(int4 delta, Boolean doredraw) override;
    void readscrollbars() override;
    void resetscrollbars(Boolean move) override;
    void setsbrects() override;
    HXRectangle getsbrect(bool vertical) const;
    // The scrollbar objects the flags ask for and the field lacks, made from the template.
    void makescrollbars();
    HXControl *getvscrollbar() const { return vscrollbar; }
    void drawrect(HXDC *dc, const HXRectangle &dirty);
    void drawgrid(HXDC *dc, const HXRectangle &area, const HXRectangle &text);

    // The caret.
    bool showscaret() const;
    void drawcaret(HXDC *dc, const HXRectangle &area);
    HXRectangle positioncursor(Boolean scroll, Boolean remember, int4 y);
    void removecursor();
    void drawcursor(const HXRectangle &r);
    void replacecursor(Boolean scroll, Boolean remember);
    void timer(const char *mname, HXParameter *params) override;

    // Focus, the mouse and the selection (fields/HXFieldEvents.cpp).
    void kfocus() override;
    void kunfocus() override;
    Boolean mfocus(int2 x, int2 y) override;
    void munfocus() override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    void startselection(int2 x, int2 y, Boolean words);
    void extendselection(int2 x, int2 y);
    void endselection();
    void setfocus(int4 x, int4 y);
    void reverse();
    uint4 clearhilites();
    int4 hilitedline();
    void hiliteline(int2 x, int2 y);
    void dragtext();
    // Drops dragged text where the mouse is: moved, or copied with the copy modifier.
    void droptext();
    // A selection: in the focus paragraph, or over several paragraphs.
    Boolean hasselection() const;
    bool islinkrange(int4 si, int4 ei);
    void sethoveredlink(bool on);
    bool linkhilited();
    void markvisited(int4 si, int4 ei);
    HXParagraph *getfocusparagraph() const { return focusparagraph; }
    int4 getfocusy() const { return focusy; }
    int4 getcontentheight() const { return contentheight; }
    int4 getcontentwidth() const { return widths.width; }
    uint2 getfixedheight() const { return fixedheight; }

    // Locations of the text (fields/HXFieldEvents.cpp).
    Boolean locmark(Boolean wholeline, Boolean wholeword, Boolean useclick, Boolean inside,
                    int4 &si, int4 &ei);
    void returnloc(HXExecPoint &ep, int4 si);
    bool locchar(HXExecPoint &ep, Boolean useclick);
    void loccharchunk(HXExecPoint &ep, Boolean useclick);
    void locchunk(HXExecPoint &ep, Boolean useclick);
    void locline(HXExecPoint &ep, Boolean useclick);
    bool loctext(HXExecPoint &ep, Boolean useclick);
    void foundloc(HXExecPoint &ep);
    void selectedloc(HXExecPoint &ep);

    // Editing (fields/HXFieldEdit.cpp).
    Boolean kdown(const char *string, uint4 key) override;
    Boolean deleteselection(Boolean force);
    // Types s (owned) in at the insertion point, as a paste does: one step to undo, with
    // the selection the caller deleted just before when replaced is true.
    void typetext(char *s, Boolean replaced);
    void undo(_Ustruct *us) override;
    // Adds typed characters to the field's typing record, or starts one.
    void recordtyping(int4 start, int4 length);
    // Makes the record of a paste of length characters at start; replaced: the record
    // on the list is the deletion of the selection the paste replaced.
    void recordpaste(Boolean replaced, int4 start, int4 length);
    void finsert(const char *string);
    // Inserts s at the insertion point of the focus paragraph; when that split it, lays
    // the text out, moves the focus to where the insertion point went and sets grown to
    // how much the text grew, line breaks made included, and answers true.
    bool insertsplit(const HXString &s, int4 &grown);
    void clearzeros();
    void fdel(uint2 action);
    void fmove(uint2 action);
    void freturn();
    void ftab(const char *string);
    void fscroll(uint2 action);
    void fcenter();

    // The clipboard (fields/HXFieldEdit.cpp).
    HXParagraph *cloneselection();
    // Whether the selection holds a character, for copy and cut: one over several
    // paragraphs holds a line break at least, one in the focus paragraph may be empty.
    bool selectionhastext();
    void copytext();
    void cuttext();
    // A range of the text on the card cardid (0: the current one), selected and copied
    // or cut; on another card nothing happens.
    void copytextindex(uint4 cardid, int4 si, int4 ei);
    void cuttextindex(uint4 cardid, int4 si, int4 ei);
    void pastetext(HXParagraph *list, HXStack *from);
    // Puts copies of the paragraphs of list in at the insertion point, opened in this
    // field with its fonts: length characters from start. No undo record.
    void placetext(HXParagraph *list, int4 &start, int4 &length);
    // Moves the characters [from, from + length) of the text on show to to, an index of
    // the text without them; moved holds them as paragraphs, whose copies go in. No undo
    // record.
    void movetext(HXParagraph *moved, int4 from, int4 length, int4 to);
    // Makes the record of a move of dragged text, of which selected characters were
    // selected; the record takes moved.
    void recordmove(HXParagraph *moved, int4 from, int4 to, int4 length, int4 selected);
    void fcutline();
    void fpaste();
};

// The engine-wide field state.
extern HXField *HXactivefield;   // holds the text selection or the insertion point
extern HXField *HXclickfield;    // where the last mouse button went down
extern HXField *HXfoundfield;    // whose found text is marked

#endif
