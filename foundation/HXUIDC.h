// The user-interface context: the engine's one interface to the display, the windows, the
// event stream, colours and images, with the queue of what is to happen later.
//
// The engine holds one instance, the screen (HXscreen). The platform screen derives from
// it; when the engine runs without a user interface (the "-u" option, or a file run as a
// plain script) the screen is this class itself, whose bodies keep every drawing, window
// and event call harmless: creators answer the placeholder handle 1 (never none), queries
// answer fixed small values, everything else does nothing.
//
// The queue holds messages a script sends "in" a time, messages the engine raises while
// busy (error dialogs, socket and movie callbacks, "moveStopped") and the internal timers
// ("idle" and the like, id 0, whose name is a names-table constant compared by pointer).
// Only the waits deliver them, through handlepending, each with the interface state saved,
// reset and restored around it; a record leaves the queue before its handler runs, so the
// handler may queue, cancel or list records and wait again. Ids start at 1 and are never
// given out twice. Every record goes to HXObject::deliver, which is told whether a script
// supplied its parameters (only the send command does).
#ifndef HX_UIDC_H
#define HX_UIDC_H

#include <vector>

#include "foundation/HXDC.h"
#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"
#include "screen/HXEvents.h"

class HXObject;
class HXParameter;
class HXExecPoint;
class HXStack;
class HXImage;
class HXScreenDC;
struct HXBitmap;
struct drawable;
struct Cursor;
struct OpaqueRgnHandle;

// How a stack window is shown; 13 is only answered, 14 only passed in.
enum Window_mode {
    WM_CLOSED,
    WM_TOP_LEVEL,
    WM_TOP_LEVEL_LOCKED,    // top level that cannot be modified
    WM_MODELESS,
    WM_PALETTE,
    WM_MODAL,
    WM_PULLDOWN,
    WM_POPUP,
    WM_OPTION,
    WM_CASCADE,
    WM_COMBO,
    WM_TOOLTIP,
    WM_CENTERED,            // centred, without a border
    WM_ICONIC,
    WM_STACK_STYLE          // the stack's own style
};

// One queued message or timer.
struct HXMessageList {
    HXObject *object;       // not owned
    const char *message;    // a timer's name is a names-table constant, compared by pointer
    real8 time;             // fire time, seconds on the HXS_time clock
    HXParameter *params;    // owned list
    uint4 id;               // 0 marks an internal timer
    char *ownedname;        // freed with the record: the name of a sent or delayed message
    Boolean fromscript;     // a script supplied the parameters (the send command)
};

// A platform event kept while a wait does not dispatch, or while the screen looks ahead
// for the abort key, to be replayed or dropped later.
class HXEventnode : public HXDLlist {
    EventRecord event;

public:
    explicit HXEventnode(const EventRecord &e);
    const EventRecord &getevent() const { return event; }
    HXEventnode *next() const { return static_cast<HXEventnode *>(HXDLlist::next()); }
};

// The waits in progress: every screen's wait raises it on entry and lowers it on each way
// out, so a handler that a wait delivers sees at least 1.
extern uint2 HXwaitdepth;

// Where an interrupt waits for the engine to dispatch: the handler depth of the innermost
// dispatching wait plus one, or HX_DISPATCH_OPENING while a modal stack opens; 0 outside
// them. A check for the abort key below it (a message the engine sends as it dispatches,
// with no handler of its own running yet; anything a modal stack does while it opens, so
// that it shows whole and can be answered) leaves an interrupt signal for the wait, which
// stops what it stops; a handler the wait runs takes it.
extern uint4 HXdispatchlevel;
constexpr uint4 HX_DISPATCH_OPENING = 0xFFFFFFFF;

// Counts one wait in HXwaitdepth for as long as it lives, whichever way the wait returns.
struct HXWaitcount {
    HXWaitcount() { HXwaitdepth++; }
    ~HXWaitcount() { HXwaitdepth--; }
    HXWaitcount(const HXWaitcount &) = delete;
    HXWaitcount &operator=(const HXWaitcount &) = delete;
};

// The placeholder handle of the window-less screen: never none, never dereferenced.
#define HX_PLACEHOLDER(type) (reinterpret_cast<type *>((uintptr_t)1))

class HXUIDC : public HXDC {
protected:
    // The queue, in order of arrival. Counts are 32-bit: a script may queue more records
    // than a 16-bit count holds.
    HXMessageList *messages;
    uint4 nmessages;
    uint4 maxmessages;
    uint4 messageid;        // the last id given out; ids only grow
    Boolean lockmods;       // the drag command replays given modifier keys

    // Appends a record (the array doubles when full, so queueing stays linear).
    void appendmessage(const HXMessageList &m);

public:
    HXUIDC();
    // Frees the records still queued: nobody can deliver or cancel them after this.
    ~HXUIDC() override;

    // Virtual interface after the drawing context's, in slot order.
    virtual void setstatus(const char *) {}
    // False when a pixmap's contents were lost.
    virtual Boolean setdest(drawable *, uint2) { return true; }
    virtual void cleardest() {}
    virtual drawable *getdest() { return HX_PLACEHOLDER(drawable); }
    virtual Boolean open() { return true; }
    virtual Boolean close(Boolean) { return true; }
    virtual const char *getdisplayname() { return ""; }
    virtual void resetcursors() {}
    virtual void setcursor(drawable *, Cursor *) {}
    virtual void grabpointer(drawable *) {}
    virtual void ungrabpointer() {}
    virtual uint2 getwidth() { return 1; }
    virtual uint2 getheight() { return 1; }
    virtual uint2 getwidthmm() { return 1; }
    virtual uint2 getheightmm() { return 1; }
    virtual uint2 getmaxpoints() { return 1; }
    virtual uint2 getvclass() { return 1; }
    virtual void openwindow(drawable *, Boolean) {}
    virtual void closewindow(drawable *) {}
    virtual void destroywindow(drawable *&) {}
    virtual void raisewindow(drawable *) {}
    virtual void iconifywindow(drawable *) {}
    virtual void uniconifywindow(drawable *) {}
    virtual void setname(drawable *, const char *) {}
    virtual void setcmap(HXStack *) {}
    virtual void sync(drawable *) {}
    // Pushes pending drawing of a window to the screen.
    virtual void flush(drawable *) {}
    // The system beep, at the default pitch and length.
    virtual void beep();
    virtual void setinputfocus(drawable *) {}
    virtual void freepixmap(drawable *&) {}
    virtual drawable *createpixmap(uint2, uint2, uint2, Boolean)
    {
        return HX_PLACEHOLDER(drawable);
    }
    virtual drawable *createstipple(uint2, uint2, uint4 *) { return HX_PLACEHOLDER(drawable); }
    virtual void resizepixmaps(drawable *&, drawable *&, uint2, uint2, drawable *&,
                               drawable *&, uint2, uint2, HXBitmap *&, HXBitmap *&,
                               HXBitmap *&) {}
    virtual Boolean getwindowgeometry(drawable *, HXRectangle &rect);
    virtual Boolean getpixmapgeometry(drawable *, uint2 &width, uint2 &height, uint2 &depth);
    virtual uint1 getselectiontype(Boolean) { return 3; }
    // A new heap string, the caller's.
    virtual char *gettextselection(drawable *, Boolean);
    virtual HXImage *getimageselection(drawable *, Boolean) { return nullptr; }
    virtual Boolean getownselection(Boolean) { return false; }
    // Takes data (new[]), which the window-less screen frees at once; false.
    virtual Boolean grabselection(drawable *, Boolean, char *data);
    virtual void ungrabselection(Boolean) {}
    virtual void setgraphicsexposures(Boolean, HXStack *) {}
    virtual void copyarea(drawable *, drawable *, int2, int2, int2, uint2, uint2, int2, int2,
                          uint4) {}
    virtual void copyplane(drawable *, drawable *, int2, int2, uint2, uint2, int2, int2, uint4,
                           uint4) {}
    // A new bitmap; with set every byte is value. The last two flags are the platform's.
    // The bitmaps of createimage, copyimage and getimage are none when their rows would pass
    // the pixmap limit or memory runs out.
    virtual HXBitmap *createimage(uint2 depth, uint2 width, uint2 height, Boolean set,
                                  uint1 value, Boolean, Boolean);
    virtual void fiximagecolors(HXBitmap *) {}
    virtual void destroyimage(HXBitmap *image);
    // A new bitmap holding the source's bytes, complemented with invert.
    virtual HXBitmap *copyimage(HXBitmap *source, Boolean invert);
    virtual void putimage(HXBitmap *, int2, int2, int2, int2, uint2, uint2) {}
    // A new bitmap of 8 bits per pixel, all zero: the window-less screen shows nothing.
    virtual HXBitmap *getimage(drawable *, int2, int2, uint2 width, uint2 height, Boolean);
    virtual Cursor *createcursor(drawable *, drawable *, uint2, uint2, int2, int2, HXColor *,
                                 uint2)
    {
        return HX_PLACEHOLDER(Cursor);
    }
    virtual void freecursor(Cursor *) {}
    virtual OpaqueRgnHandle *createregion() { return HX_PLACEHOLDER(OpaqueRgnHandle); }
    virtual void destroyregion(OpaqueRgnHandle *) {}
    virtual void unionrectwithregion(HXRectangle &, OpaqueRgnHandle *, OpaqueRgnHandle *) {}
    virtual void subtractregion(OpaqueRgnHandle *, OpaqueRgnHandle *, OpaqueRgnHandle *) {}
    virtual void setoffsetregion(OpaqueRgnHandle *, int2, int2) {}
    virtual void setregion(OpaqueRgnHandle *) {}
    virtual void setfunction(uint4) {}
    virtual uint4 dtouint4(drawable *) { return 1; }
    virtual Boolean uint4topixmap(uint4, drawable *&d)
    {
        d = HX_PLACEHOLDER(drawable);
        return true;
    }
    virtual Boolean uint4towindow(uint4, drawable *&d)
    {
        d = HX_PLACEHOLDER(drawable);
        return true;
    }
    virtual void getbeep(uint4, HXExecPoint &) {}
    virtual void setbeep(uint4, int4) {}
    virtual void getvendorstring(HXExecPoint &) {}
    virtual uint2 getpad() { return 32; }
    virtual drawable *getroot() { return HX_PLACEHOLDER(drawable); }
    virtual HXBitmap *snapshot(HXRectangle &, uint4, const char *, HXImage *) { return nullptr; }
    virtual void createbackdrop(const char *) {}
    virtual void destroybackdrop() {}
    virtual void hidemenu() {}
    virtual void showmenu() {}
    virtual void checklock() {}
    virtual Boolean rawalloccolor(HXColor *) { return true; }
    virtual void rawfreecolor(HXColor &) {}
    virtual void rawquerycolors(HXColor *, uint2) {}
    virtual void rawquerycolor(HXColor &) {}
    virtual void rawcreatecmap() {}
    virtual void rawstorecolors() {}
    virtual void getpaletteentry(uint4, HXColor &) {}
    virtual uint4 matchcolor(HXColor &, Boolean) { return 1; }
    virtual Boolean alloccolor(HXColor &, Boolean) { return true; }
    virtual void freecolor(HXColor &) {}
    virtual void querycolor(HXColor &, Boolean) {}
    // The system's accent colours, or none; without them the Appearance Manager look
    // becomes the Macintosh one.
    virtual HXColor *getaccentcolors();
    // Moves and shrinks a window rectangle onto a screen.
    virtual void boundrect(HXRectangle &, Boolean, Window_mode) {}
    // Draws every exposed window now.
    virtual void expose() {}
    // True when the user asked to interrupt; the base has no keys to ask. Each asks the
    // signals first, so that a script that never waits still ends on a termination signal,
    // and is true once that signal's "shutDown" is over (signalstops).
    virtual Boolean abortkey();
    virtual void waitconfigure(drawable *) {}
    virtual void waitreparent(drawable *) {}
    virtual void waitfocus() {}
    virtual void querymouse(int2 &, int2 &) {}
    virtual uint2 querymods() { return 0; }
    virtual void setmouse(int2, int2) {}
    virtual Boolean getmouse(uint2) { return false; }
    virtual Boolean getmouseclick(uint2) { return false; }
    // Queues name (owned) for object at an absolute time with params (owned), under the
    // next id, which becomes the result. fromscript: a script supplied the parameters.
    virtual void addmessage(HXObject *optr, char *name, real8 time, HXParameter *params,
                            Boolean fromscript = false);
    // Queues name (owned) for object now, with up to two parameters whose text it owns
    // (p2 only with p1). The result is left alone. Without an object nothing is queued.
    virtual void delaymessage(HXObject *optr, char *name, char *p1 = nullptr,
                              char *p2 = nullptr);
    // Queues name (owned) for object now with n parameters of any bytes: params[i] (new[],
    // taken) of lengths[i] bytes. Socket data may hold NUL bytes, which a C string cannot.
    virtual void delayparams(HXObject *optr, char *name, uint2 n, char **params,
                             const uint4 *lengths);
    // Waits up to seconds: delivers what falls due (sent and delayed messages only while
    // dispatching), and with anyevent returns after the first input or delivery. True when
    // the engine is quitting.
    virtual Boolean wait(real8 seconds, Boolean dispatching, Boolean anyevent);
    virtual void flushevents(uint2) {}
    // Without a window system there is no menu bar: the menu buttons of the menu bar group
    // only build their menus, which registers their accelerators.
    virtual void updatemenubar(Boolean force);
    virtual Boolean istripleclick() { return false; }
    virtual void getkeysdown(HXExecPoint &) {}
    // The screen with windows, or none for the window-less one: asked on every message, so
    // a virtual call rather than a cast.
    virtual HXScreenDC *windowscreen() { return nullptr; }

    // The queue.
    // An internal timer delay milliseconds from now; an object's pending timer of the same
    // name pointer only gets the new time and keeps its place.
    void addtimer(HXObject *optr, const char *name, uint2 delay);
    // Removes the record at index i; dodelete frees its parameters and name.
    void cancelmessageindex(uint4 i, Boolean dodelete);
    // The first record with that id, freed; nothing when none has it.
    void cancelmessageid(uint4 id);
    // Every record of the object, or with name only those of that name pointer.
    void cancelmessageobject(HXObject *optr, const char *name);
    // Whether a record's time has come by now, so the next pass delivers it.
    bool hasdue(real8 now) const;
    // Appends to names the name of every sent or delayed record queued, in queue order.
    void queuednames(std::vector<const char *> &names) const;
    // "the pendingMessages": one line per sent or delayed message in queue order,
    // "id,time,name,long id"; timers are not listed.
    void listmessages(HXExecPoint &ep);
    // Delivers the due records, earliest fire time first (of equal times the first
    // queued), and advances the moves. Without dispatching only timers fire, and an
    // "idle" timer is pushed on by the idle rate instead. curtime is the caller's clock,
    // refreshed after each delivery; eventtime is lowered to the next record's time, the
    // next move step or socket time-out. True when something was delivered.
    Boolean handlepending(real8 &curtime, real8 &eventtime, Boolean dispatching);
    // Does what the signals since the last call asked for: reaps ended children, ends the
    // engine on a termination signal, and sends the "signal" messages for the user signals
    // to the default stack's current card, every signal 1 before any signal 2. Inside a
    // quiet wait only the reaping.
    void siguser();
    // Waits as wait(seconds, false, true) does, but runs no script: the signals' messages
    // wait for a later wait, and a termination signal ends this one as an abort. For the
    // waits inside an operation on a stream or a process, which a script run meanwhile
    // could close under it. True when aborted.
    Boolean quietwait(real8 seconds);
    // The end of a wait, brought forward to the end of the time that a termination signal
    // gives "shutDown" while that runs.
    static real8 waitend(real8 end);
    // True once the termination signal's "shutDown" has had its time: the engine then
    // quits and every handler stops (HXquit, HXexitall), with no error. The waits and the
    // abort checks ask.
    static Boolean overtime();
    // True once the termination signal's "shutDown" has ended or had its time: the abort
    // checks then stop every call, loop turn and message, so that no script runs after
    // it. Asked once a termination signal came.
    static Boolean signalstops();
    // Whether a handler fails now because a termination signal stops it: from the signal
    // until its "shutDown" starts, and once that has ended or had its time. Such a failure
    // is no error of the script's, and nobody reports it.
    static Boolean stoppedbysignal();
    void setlockmods(Boolean on) { lockmods = on; }
    Boolean getlockmods() const { return lockmods; }

    // Colours, pixels and geometry strings.
    //
    // With the moves, the services that are the same on every platform: the colour cells of
    // an indexed display (the platform screen fills them when it opens one), the direct-colour
    // pixel layout it reports, and the ring of moving objects. Types are named with their
    // class keys so that this block needs no includes. Bodies: foundation/HXColors.cpp,
    // HXPixels.cpp and HXMovingList.cpp.
protected:
    class HXMovingList *moving = nullptr;   // one node per moving object; none when still
    struct HXColor *colors = nullptr;       // the cells
    char **colornames = nullptr;            // per cell: the colour name it was set from, or none
    uint2 *allocs = nullptr;                // per cell: use count
    int2 ncolors = 0;
    Boolean colorsqueried = false;          // the cells hold what the display holds
    uint2 redshift = 0, greenshift = 0, blueshift = 0;
    uint2 redbits = 0, greenbits = 0, bluebits = 0;

public:
    // A colour name (white space and case ignored) or a "#" form of 3, 6, 9 or 12 digits.
    Boolean lookupcolor(const class HXString &name, struct HXColor *color);
    // A name, a "#" form, "r,g,b" or a palette number 1-256. *name (when given) receives a
    // heap copy of the text when it was a name or "#" form, else none. Numbers leave the
    // flags to the caller.
    Boolean parsecolor(const class HXString &s, struct HXColor *color, char **name);
    // One colour per line into up to count cells; on failure the names filled so far are
    // freed and none.
    Boolean parsecolors(const class HXString &values, struct HXColor *cells, char **names,
                        uint2 count);
    void getcolornames(class HXExecPoint &ep);
    // The colour map: "fixed" on a display that is not indexed, which cannot be set.
    Boolean getcolors(class HXExecPoint &ep);
    Boolean setcolors(const class HXString &values);
    // The colour of a window's pixel into color; with none, it becomes the pen colour (the
    // brush colour while the command key is down).
    void dropper(drawable *w, int2 x, int2 y, struct HXColor *color);

    uint4 getpixel(struct HXBitmap *image, int2 x, int2 y);
    void setpixel(struct HXBitmap *image, int2 x, int2 y, uint4 pixel);
    void getfixed(uint2 &rs, uint2 &gs, uint2 &bs, uint2 &rb, uint2 &gb, uint2 &bb);
    // Applies a geometry text [=]WxH+X+Y to rect, changing only what the text gives; true
    // when the whole text was read.
    Boolean position(const char *geometry, struct HXRectangle &rect);
    // Fills dest (made with its own size and source's bits per pixel) with source scaled.
    void scaleimage(struct HXBitmap *source, struct HXBitmap *dest);

    // Starts a move of object's centre along npts points (at least 2; the array is taken
    // over). A duration of 0 means at the move speed and receives the time it will take.
    // waited: the caller waits for the move and ends it, so no "moveStopped" is sent.
    void addmove(HXObject *optr, struct HXPoint *pts, uint2 npts, real8 &duration,
                 Boolean waited);
    // The long ids of the moving objects, one per line.
    void listmoves(class HXExecPoint &ep);
    // Ends object's move, when it has one; with finish it is put on its last point first.
    void stopmove(HXObject *optr, Boolean finish);
    // One step of every move at curtime; lowers eventtime to the time of the next step.
    // Every pass of a wait calls it while moving is not none. It runs no handler: the
    // "moveStopped" of a finished move is queued for delivery.
    void handlemoves(real8 &curtime, real8 &eventtime);
    // End of colours, pixels and geometry strings.
};

#endif
