// The base of every object: the dispatcher, stacks, cards, groups, controls and clips.
//
// An object has an identity (id, name, owner), a persistent flags word and a run-time state
// word, a rectangle, colour and pattern slots, a script with its parsed handler list and its
// custom property sets. It is a node of an intrusive ring, so owners hold their objects of
// one kind in rings. It owns its name, script, handler list, colours, pattern arrays,
// property sets and tooltip, and never its owner.
//
// Every message goes through message(): it may refuse delivery, offers the message to the
// front scripts, then to the target's handle(), which runs the target's handler and passes
// what it did not take to the owner. Cards, stacks and the dispatcher override handle() to
// continue that road. While any of an object's handlers runs (script depth > 0) its parsed
// script is neither replaced nor freed.
#ifndef HX_OBJECT_H
#define HX_OBJECT_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"

class HXExecPoint;
class HXHandler;
class HXHandlerlist;
class HXVariable;
class HXParameter;
class HXStack;
class HXCard;
class HXControl;
class HXObjectList;
class HXDC;
class IO_header;
struct _Ustruct;
struct drawable;
struct HXFontStruct;

// Placement relative to a reference rectangle (positionrel).
enum Object_pos {
    OP_NONE,
    OP_LEFT,            // left of it
    OP_ALIGN_LEFT,
    OP_CENTER,
    OP_ALIGN_RIGHT,
    OP_RIGHT,           // right of it
    OP_TOP,             // above it
    OP_ALIGN_TOP,
    OP_MIDDLE,
    OP_ALIGN_BOTTOM,
    OP_BOTTOM,          // below it
    OP_OFFSET           // a clone offset by the duplicate distance
};

// Flags word bits that every object uses; kinds use the other bits for their own settings.
#define OF_HAS_FONT 0x08            // font index and text height are valid and stored
#define OF_SCRIPT 0x10
#define OF_SHOW_BORDER 0x20
#define OF_OPAQUE 0x40
#define OF_SHADOW 0x80
#define OF_3D 0x100
#define OF_VISIBLE 0x800
#define OF_DISABLED 0x1000
#define OF_TRAVERSAL_ON 0x2000
#define OF_LOCK_LOCATION 0x08000000
#define OF_DEFAULT 0x960            // visible, threeD, opaque, showBorder

// State word bits: run-time only, never saved.
#define CS_NO_MESSAGES 0x01
#define CS_SELECTED 0x08
#define CS_KFOCUSED 0x10
#define CS_MFOCUSED 0x20            // the mouse went down here and is still down
#define CS_CUSTOM_PROPS 0x1000      // a getProp/setProp handler of this object runs
#define CS_MENU_ATTACHED 0x80000000

// Handler summary bits (gethashandlers).
#define HH_IDLE 0x01
#define HH_MOUSE_WITHIN 0x02
#define HH_MOUSE_STILL_DOWN 0x04
#define HH_BAD_SCRIPT 0x08          // the script failed to parse: no retry until it is set

// Extra flags.
#define EF_CANT_SELECT 0x01
#define EF_NO_FOCUS_BORDER 0x04

// The colour and pattern slots, in the order of their properties.
enum {
    DI_FORE,
    DI_BACK,
    DI_HILITE,
    DI_BORDER,
    DI_TOP,
    DI_BOTTOM,
    DI_SHADOW,
    DI_FOCUS,
    DI_NSLOTS
};

// Pattern ids below this are the built-in patterns, stored with it added.
#define HX_PATTERN_BASE 136
// Fill styles of the drawing context.
#define FS_SOLID 1
#define FS_TILED 2
#define FS_STIPPLED 3
#define FS_OPAQUE_STIPPLED 4       // the stipple in the foreground over the background

// The styles of three-dimensional borders; any other value draws as ETCH_RAISED.
enum Etch {
    ETCH_NONE,
    ETCH_RAISED_SMALL,      // raised with a quiet outer edge
    ETCH_SUNKEN,
    ETCH_SUNKEN_BUTTON,     // sunken with a black outer edge
    ETCH_RAISED
};

// The engine's default font and its line height rule.
extern const char HXdefaultfontname[];      // "helvetica"
constexpr uint2 HX_ENGINE_FONT_SIZE = 14;
constexpr uint2 HX_ENGINE_FONT_STYLE = 0x55;
constexpr uint2 HX_heightfromsize(uint2 size) { return (uint2)(size * 4 / 3); }

class HXObject : public HXDLlist {
    friend struct HXObjectProps;
    friend struct HXHcaccess;

protected:
    uint4 obj_id;
    HXObject *parent;
    char *name;                 // owned; none when unnamed
    uint4 flags;
    HXRectangle rect;
    HXColor *colors;            // the set colour slots, in slot order (see dflags)
    char **colornames;          // parallel to colors; entries may be none
    uint4 *pixmapids;
    drawable **pixmaps;         // parallel to pixmapids; filled while open
    char *script;
    HXHandlerlist *hlist;
    HXVariable *props;          // property sets, linked by their next pointers
    uint4 state;
    uint2 fontindex;
    uint2 fontheight;
    uint2 dflags;               // bit n: colour slot n set; bit 8 + n: pattern slot n set
    uint2 ncolors;
    uint2 npixmaps;
    uint2 altid;
    uint1 hashandlers;
    uint1 opened;
    uint4 scriptdepth;          // wide: deep recursion must not wrap it to "not running"
    uint1 borderwidth;
    int1 shadowoffset;
    uint1 ink;
    uint1 extraflags;
    char *tooltip;

    // One menu stack can be attached at a time, engine-wide.
    static HXStack *attachedmenu;
    static uint2 nmenus;
    static int2 menustartx;
    static int2 menustarty;

    // Prints "Object: ERROR tried to <what> <name>" for operations a kind must not reach.
    void printerror(const char *what) const;

    // Colour and pattern slots (HXObjectColors.cpp). The index of a set slot is the
    // number of set slots below it.
    Boolean getcindex(uint2 slot, uint2 &index) const;
    Boolean getpindex(uint2 slot, uint2 &index) const;
    // A new entry for an unset slot (colour black, pattern 0, no name or pixmap).
    uint2 createcindex(uint2 slot);
    uint2 createpindex(uint2 slot);
    void destroycindex(uint2 slot, uint2 index);
    void destroypindex(uint2 slot, uint2 index);
    // Allocation while open: the screen's colour cells and the pattern cache's pixmaps.
    void alloccolor(HXColor &color);
    void freecolor(HXColor &color);
    void allocpattern(uint2 index);
    void freepattern(uint2 index);
    void allocslots();
    void freeslots();

public:
    HXObject();
    // A copy for duplication: id 0, closed, no handler list, independent property sets.
    HXObject(const HXObject &oref);
    HXObject &operator=(const HXObject &) = delete;

    // Virtual interface, in slot order (drawframe and removelink come from HXDLlist).
    virtual ~HXObject();
    virtual Chunk_term gettype() const;
    virtual const char *gettypestring();
    virtual void open();
    virtual void close();
    virtual void kfocus();
    virtual Boolean kfocusnext(Boolean top);
    virtual Boolean kfocusprev(Boolean top);
    virtual void kunfocus();
    virtual Boolean kdown(const char *string, uint4 key);
    virtual Boolean kup(const char *string, uint4 key);
    virtual Boolean mfocus(int2 x, int2 y);
    virtual void mfocustake(HXControl *target);
    virtual void munfocus();
    virtual Boolean mdown(uint2 which);
    virtual Boolean mup(uint2 which);
    virtual Boolean doubledown(uint2 which);
    virtual Boolean doubleup(uint2 which);
    virtual Boolean clearabove(HXControl *target, const HXRectangle &area);
    virtual void redrawme(const HXRectangle &area, Boolean force);
    // Delivers a message from the pending-message queue (see deliver).
    virtual void timer(const char *mname, HXParameter *params);
    virtual uint2 gettransient() const;
    virtual void setrect(const HXRectangle &nrect);
    virtual Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep,
                              const HXString &index, Boolean effective);
    virtual Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep,
                              const HXString &pname, const HXString &index, Boolean effective);
    virtual void select();
    virtual void deselect();
    virtual Boolean cut(Boolean home);
    virtual Boolean copy(Boolean home);
    virtual Boolean del();
    virtual void paste(HXObject *&pasted);
    virtual void undo(_Ustruct *us);
    virtual void freeundo(_Ustruct *us);
    virtual HXStack *getstack();
    // Runs this object's handler of that kind and name; with passing, what it did not take
    // goes on to the owner. direct: the message was sent to a card or to a control placed
    // directly on one (cards use it).
    virtual Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params,
                             Boolean passing, Boolean direct);
    virtual void closemenu(Boolean kfocus, Boolean disarm);

    // Identity and state.
    uint4 getid() const { return obj_id; }
    void setid(uint4 newid) { obj_id = newid; }
    HXObject *getparent() const { return parent; }
    void setparent(HXObject *newparent) { parent = newparent; }
    const char *getname() const { return name; }
    // Takes ownership of newname (new[]); frees the old name.
    void setname(char *newname);
    Boolean getflag(uint4 bits) const { return (flags & bits) != 0; }
    void setflag(uint4 on, uint4 bits) {
        if (on)
            flags |= bits;
        else
            flags &= ~bits;
    }
    Boolean getstate(uint4 bits) const { return (state & bits) != 0; }
    void setstate(uint4 on, uint4 bits) {
        if (on)
            state |= bits;
        else
            state &= ~bits;
    }
    Boolean getextraflag(uint1 bits) const { return (extraflags & bits) != 0; }
    const HXRectangle &getrect() const { return rect; }
    uint2 getaltid() const { return altid; }
    uint1 gethashandlers() const { return hashandlers; }
    uint1 getopened() const { return opened; }
    uint4 getscriptdepth() const { return scriptdepth; }
    const char *getscript() const { return script; }
    HXHandlerlist *gethlist() const { return hlist; }
    HXVariable *getprops() const { return props; }
    Boolean isdisabled() const { return getflag(OF_DISABLED); }
    // Visible when this object and every group around it are visible.
    Boolean isvisible() const;

    // The window of the object's stack; none while it is not open.
    drawable *getw();
    // What the object draws into: the stack's buffer, else its window.
    drawable *getpm();
    // The current card of the object's stack for 0, else the card of that id.
    HXCard *getcard(uint4 cardid = 0);
    uint2 getfontindex() const { return fontindex; }
    uint2 gettextheight() const { return fontheight; }
    const char *gettooltip() const { return tooltip; }
    void setextraflag(uint1 on, uint1 bits) {
        if (on)
            extraflags |= bits;
        else
            extraflags &= (uint1)~bits;
    }

    // The common part of every stack-file record (HXObjectRecord.cpp). The kind writes
    // its tag before it and its own fields after it; version is the file's header text.
    IO_stat save(IO_header *stream);
    IO_stat load(IO_header *stream, const char *version);
    // The named custom property sets as tag-24 records; loading stops at the first other
    // tag, leaving the stream on it.
    IO_stat savepsets(IO_header *stream);
    IO_stat loadpsets(IO_header *stream);

    // Properties (HXObjectProps.cpp). The array of "properties", owned by ep.
    Exec_stat getproparray(HXExecPoint &ep);

    // Colours, patterns and fonts (HXObjectColors.cpp). The setters return false after
    // adding execution error 342, 343 or 358 with the text as token.
    Boolean setcolor(uint2 slot, const HXString &text);
    Boolean setcolors(const HXString &text);
    Boolean setpattern(uint2 slot, const HXString &text);
    Boolean setpatterns(const HXString &text);
    // What to draw a slot with: true with a colour in color, false with a pattern (pixmap
    // and its origin, pixmap none when there is none to draw).
    Boolean getforecolor(uint2 slot, Boolean reverse, Boolean hilite, HXColor &color,
                         drawable *&pixmap, int2 &x, int2 &y, HXDC *dc, HXObject *origin);
    void setforeground(HXDC *dc, uint2 slot, Boolean reverse, Boolean hilite = false);
    // The effective font: own, else the owner's, ending at the engine default.
    HXFontStruct *getfont();
    void getfontatts(const char *&fname, uint2 &height, uint2 &size, uint2 &style,
                     HXFontStruct *&font);
    static HXColor *getmaccolors();
    static drawable *getgraystipple();
    // The standard drawing colours allocated on the screen as it opens, with the gray
    // stipple made when there is none; both given back as it closes.
    static void alloccolors();
    static void freecolors();

    // Drawing helpers (HXObjectEvents.cpp).
    void draw3d(HXDC *dc, const HXRectangle &drect, Etch style, uint2 bwidth);
    void drawborder(HXDC *dc, const HXRectangle &drect, uint2 bwidth);
    void drawshadow(HXDC *dc, const HXRectangle &drect, int2 soffset);
    // Menus: one attached menu stack at a time, engine-wide; false when one is.
    Boolean attachmenu(HXStack *menu);
    static HXStack *getattachedmenu() { return attachedmenu; }
    // Sends "help", then goes back to the tool before the help tool.
    void help();
    // Sends "editScript" with the long id to the current card.
    void editscript();
    // An owner that is a group refits itself around its children: true when its
    // rectangle changed.
    Boolean resizeparent();

    // Sets one property from a text; returns setprop's status.
    Exec_stat setsprop(Properties which, const HXString &value);
    void positionrel(const HXRectangle &drect, Object_pos xpos, Object_pos ypos);
    // Marks this object's first live entry of a front- or back-scripts ring as removed.
    void removefrom(HXObjectList *list);
    // The name and id forms (properties name .. long id); false for any other code, or after
    // adding the execution error when memory cannot hold the form.
    Boolean names(Properties which, HXExecPoint &ep);

    // The message path.
    // Returns ES_NORMAL when handled, ES_PASS when passed and not taken further,
    // ES_NOT_HANDLED, or ES_ERROR. changedefault: the object's stack is the default stack
    // and the object the target while it runs. send: sent by a script (or a timed message):
    // errors stay in the execution-error list for the sender and the result is kept.
    Exec_stat message(const char *mname, HXParameter *params = nullptr,
                      Boolean changedefault = true, Boolean send = false);
    Exec_stat message(const char *mname, const HXString &p1);
    Exec_stat message(const char *mname, const HXString &p1, const HXString &p2);
    Exec_stat message(const char *mname, int4 n1);
    Exec_stat message(const char *mname, int4 n1, int4 n2);
    Exec_stat message(const char *mname, int4 n1, int4 n2, int4 n3, int4 n4);
    void allowmessages(Boolean allow) { setstate(!allow, CS_NO_MESSAGES); }
    // True when the object has a usable handler list, or no script. Inline where the
    // script was parsed before, as it is at every message but the first.
    Boolean parsescript(Boolean report)
    {
        if (hlist != nullptr && script != nullptr && parent != nullptr
            && (hashandlers & HH_BAD_SCRIPT) == 0)
            return true;
        return parsescriptnow(report);
    }
    // Reports the pending errors of a message the engine sent: queues "errorDialog" for
    // the next wait, or without a user interface prints one line on standard error. Both
    // error lists are empty afterwards. The queued message prints that line when it is
    // delivered and no handler takes it.
    void senderror();
    // The queue delivers every record through this. fromscript tells whether a script
    // supplied the parameters (the send command); only then may an unhandled message be
    // run as a command line with them appended.
    void deliver(const char *mname, HXParameter *params, Boolean fromscript);
    // Runs lines of script text in this object's context: ES_NORMAL or ES_ERROR.
    Exec_stat domess(const char *text);
    // Evaluates an expression text in this object's context; false with
    // "Error parsing expression\n" in ep when it does not parse or fails.
    Boolean eval(const char *text, HXExecPoint &ep);

    // Ring neighbours, typed; appendto and remove are HXDLlist's, for rings of any kind.
    HXObject *next() const { return static_cast<HXObject *>(HXDLlist::next()); }
    HXObject *prev() const { return static_cast<HXObject *>(HXDLlist::prev()); }

protected:
    // Custom properties (HXObjectProps.cpp).
    Exec_stat getcustom(uint4 parid, HXExecPoint &ep, const HXString &index, Boolean effective);
    Exec_stat setcustom(uint4 parid, HXExecPoint &ep, const HXString &pname,
                        const HXString &index, Boolean effective);
    // The property set of that name, or none; the default set for the empty name.
    HXVariable *findpset(const HXString &setname) const;
    // The set of that name, made when absent: a named set goes second in the chain (after
    // a default set that is made when the chain is empty).
    HXVariable *makepset(const HXString &setname);
    // Replaces the script (new[], owned from here): the handler list goes, the summary is
    // cleared, the flag follows.
    void replacescript(char *text);
    void freeprops();

private:
    // Set while a queued message whose parameters a script supplied is being delivered.
    static Boolean timerfromscript;
    // handle's run of a handler found while the debugger may trace it.
    Exec_stat exectraced(HXHandler *hptr, HXExecPoint &ep, HXParameter *params);
    // parsescript where the script is still to be parsed, or there is none.
    Boolean parsescriptnow(Boolean report);
};

// The message path's engine state.
extern HXObject *HXtargetptr;           // "target": the object a message was first sent to
extern Boolean HXdynamicpath;           // cleared for each message; stacks set it on their part
extern HXCard *HXdynamiccard;           // the card a message leaving a main stack visits once
extern HXObject *HXerrordialogptr;      // whose handler locked error dialogs, or none
extern Boolean HXreleaseonclose;        // parsed scripts are freed on the last close
extern uint2 HXidlerate;                // milliseconds between idle ticks
extern Boolean HXshowinvisibles;        // invisible objects take part as if visible

#endif
