// The base of every control on a card: buttons, fields, scrollbars, images, graphics,
// players, EPS objects, palettes, magnifiers and groups.
//
// A control adds to the object its last mouse position and four margins, the focus and
// mouse behaviour all controls share, and the pointer tool's editing protocol: a press
// selects, then moves the selection or resizes by a handle, and the release sends exactly
// one of "moveControl", the creation message or "resizeControl", then "mouseUp". While a
// control has the keyboard focus under the Motif look its rectangle in memory includes the
// focus border (gettransient); saving, copying and the geometry properties take it out.
//
// The kinds override the virtual operations after HXObject's. Per-card hilites, default
// buttons and families belong to buttons: the base answers as a control without them.
#ifndef HX_CONTROL_H
#define HX_CONTROL_H

#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "objects/HXObject.h"

class HXCdata;
class HXGroup;

// Run-time state bits of controls (with those of HXObject).
#define CS_MESSAGES_KEPT 0x02       // kept at the first open (fields and images set it)
#define CS_CREATING 0x04
#define CS_MOVING 0x80
#define CS_SIZEL 0x100
#define CS_SIZER 0x200
#define CS_SIZET 0x400
#define CS_SIZEB 0x800
#define CS_SIZE 0xF00
#define CS_HSCROLL 0x4000           // the horizontal scrollbar holds the mouse
#define CS_VSCROLL 0x8000
#define CS_GRAB 0x40000000

// Flags of the kinds that have built-in scrollbars (fields and groups).
#define CF_HSCROLLBAR 0x400000
#define CF_VSCROLLBAR 0x800000

// Sizes in pixels.
#define HX_SIZE_UNIT 8              // a new control is 16 by 4 of these
#define HX_DEFAULT_MARGIN 4
#define HX_FOCUS_BORDER 2
#define HX_HANDLE_SIZE 8
#define HX_DUPLICATE_OFFSET 32
#define HX_DEFAULT_SCROLLBAR_WIDTH 20

// The arrows of scrollbars and menus.
enum Arrow_direction {
    AD_UP,
    AD_DOWN,
    AD_LEFT,
    AD_RIGHT
};

// The undo record a control makes and applies (the field adds its own kinds).
enum Undo_type {
    UT_MOVE,
    UT_SIZE,
    UT_DELETE,
    UT_REPLACE,         // a deletion undone
    UT_DELETE_TEXT,
    UT_REPLACE_TEXT,
    UT_TYPE_TEXT,
    UT_MOVE_TEXT,       // dragged text moved: undo moves it back, and again forth
    UT_PAINT
};

struct _Ustruct {
    uint1 type;             // Undo_type
    union {
        struct {
            int2 x;
            int2 y;
        } deltas;           // UT_MOVE
        HXRectangle rect;   // UT_SIZE
        uint2 layer;        // UT_DELETE, UT_REPLACE
        struct {
            int4 index;
            int4 old;
            char *data;     // owned
            int4 newchars;
            Boolean pasted; // a paste: typing after it is a step of its own
            // UT_MOVE_TEXT: the old characters of the text at index go to from, an index
            // of the text without them; newchars of them were selected. moved holds a copy
            // of them as the field's paragraphs, styles and all (owned).
            int4 from;
            HXDLlist *moved;
        } text;             // the field's kinds
    } ud;
};

class HXControl : public HXObject {
    friend struct HXControlProps;

protected:
    int2 mx;
    int2 my;
    int2 leftmargin;
    int2 rightmargin;
    int2 topmargin;
    int2 bottommargin;

    // The control that last got "mouseEnter", engine-wide.
    static HXControl *mfocused;
    // The grab and handle offsets, one pair engine-wide.
    static int2 xoffset;
    static int2 yoffset;

public:
    HXControl();
    HXControl(const HXControl &cref);
    ~HXControl() override;

    void open() override;
    void close() override;
    void kfocus() override;
    void kunfocus() override;
    Boolean kdown(const char *string, uint4 key) override;
    Boolean mfocus(int2 x, int2 y) override;
    void munfocus() override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    void redrawme(const HXRectangle &area, Boolean force) override;
    void timer(const char *mname, HXParameter *params) override;
    uint2 gettransient() const override;
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &index,
                      Boolean effective) override;
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &index, Boolean effective) override;
    void select() override;
    void deselect() override;
    Boolean cut(Boolean first) override;
    Boolean copy(Boolean first) override;
    Boolean del() override;
    void paste(HXObject *&pasted) override;
    void undo(_Ustruct *us) override;

    // The control slots, in order.
    virtual void draw(HXDC *dc, const HXRectangle &dirty);
    // The kind writes its whole record, tag first; the base writes the object record with
    // the transient border taken out of the rectangle.
    virtual IO_stat save(IO_header *stream);
    // The kind reads its record after the tag the caller read (groups read their children
    // this way); the base reads the object record.
    virtual IO_stat load(IO_header *stream, const char *version);
    virtual Boolean kfocusset(HXControl *target);
    virtual HXControl *clone(Boolean attach, Object_pos where);
    // Counts down n over controls of the kind; the control at 0 answers.
    virtual HXControl *findnum(Chunk_term kind, uint2 &n);
    virtual HXControl *findname(Chunk_term kind, const HXString &cname);
    virtual HXControl *findid(Chunk_term kind, uint4 id, Boolean alt);
    // Adds itself to n when of the kind; true when it is stop.
    virtual Boolean count(Chunk_term kind, HXObject *stop, uint4 &n);
    virtual Boolean maskrect(const HXRectangle &srect);
    virtual void installaccels(HXStack *stack);
    virtual void removeaccels(HXStack *stack);
    // The control's per-card content for a card: detached from it, or copied with clone.
    virtual HXCdata *getdata(uint4 cardid, Boolean clone);
    virtual void replacedata(HXCdata *&data, uint4 cardid);
    virtual void compactdata();
    virtual void resetfontindex(HXStack *oldstack);
    virtual Boolean hscroll(int4 offset);
    virtual Boolean vscroll(int4 offset, Boolean doredraw);
    virtual void readscrollbars();
    virtual void setsbrects();
    virtual void resetscrollbars(Boolean move);
    virtual void fliph();
    virtual void flipv();

    // What buttons carry and other kinds lack: the hilite on a card (0: the current one),
    // the family, being the default button, a cascade.
    virtual Boolean gethilite(uint4 parid);
    virtual void resethilite(uint4 parid, Boolean on);
    virtual uint2 getfamily() const;
    virtual void setdefault(Boolean on);
    // A menu item that opens a submenu of its own.
    virtual Boolean iscascade() const;

    // Placement and the pointer tool.
    void attach(Object_pos where);
    void create(int2 x, int2 y);
    void start(Boolean drag);
    void end();
    void continuesize(int2 x, int2 y);
    uint2 sizehandles();
    void sizerects(HXRectangle rects[8]) const;
    void drawselected(HXDC *dc);
    Boolean moveable() const { return !getflag(OF_LOCK_LOCATION); }
    void newmessage();
    void enter();
    void grab();
    void ungrab(uint2 which);
    uint2 getstyle() const { return (uint2)(flags & 7); }
    int2 getleftmargin() const { return leftmargin; }
    void getmargins(int2 &l, int2 &t, int2 &r, int2 &b) const
    {
        l = leftmargin;
        t = topmargin;
        r = rightmargin;
        b = bottommargin;
    }
    int2 getmousex() const { return mx; }
    static HXControl *getmfocused() { return mfocused; }

    // Drawing and built-in scrollbars (HXControlDraw.cpp).
    void redraw(HXDC *dc, const HXRectangle &dirty);
    void drawfocus(HXDC *dc, const HXRectangle &drect, uint2 width);
    void drawarrow(HXDC *dc, int2 x, int2 y, uint2 size, Arrow_direction dir, Boolean box,
                   Boolean pressed);
    void hblt(HXRectangle &area, int4 offset);
    void vblt(HXRectangle &area, int4 offset);
    Boolean sbfocus(int2 x, int2 y, HXControl *h, HXControl *v);
    Boolean sbdown(uint2 which, HXControl *h, HXControl *v);
    Boolean sbup(uint2 which, HXControl *h, HXControl *v);
    Boolean sbdoubledown(uint2 which, HXControl *h, HXControl *v);
    Boolean sbdoubleup(uint2 which, HXControl *h, HXControl *v);
    // The scrolling properties of fields and groups; dirty is set when the control is to
    // be redrawn. False after an error (351, 202) or for a scroll that is not a number.
    // Shows or drops the scrollbar of a side as value says ("true" or "false", else error
    // 351), making it from the template the first time; dirty when it changed.
    Boolean showscrollbar(Boolean horizontal, const HXString &value, uint2 &sbwidth,
                          HXControl *&bar, Boolean &dirty);
    Boolean setsbprop(Properties which, const HXString &value, int4 textx, int4 texty,
                      uint2 &sbwidth, HXControl *&h, HXControl *&v, Boolean &dirty);

    // The kinds of controls the engine makes: by record tag (stacks and groups read their
    // controls through it; a tag of no kind gives none) and the template a kind is copied
    // from (none for a kind without one).
    static HXControl *newcontrol(uint1 tag);
    // Whether a record tag introduces a control.
    static bool iscontroltag(uint1 tag);
    static HXControl *gettemplate(Chunk_term kind);
    static Chunk_term kindoftool(Tool tool);

    HXControl *next() const { return static_cast<HXControl *>(HXDLlist::next()); }
    HXControl *prev() const { return static_cast<HXControl *>(HXDLlist::prev()); }

    // Scrollbars of fields and groups are driven through their thumb properties.
    static real8 getthumb(HXControl *sb);
    static void setthumb(HXControl *sb, real8 position, real8 size, real8 lineinc,
                         real8 endvalue);
    static void movethumb(HXControl *sb, real8 position);
};


#endif
