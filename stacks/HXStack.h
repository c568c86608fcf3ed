// The stack: a window of cards, with its controls, clips and substacks.
//
// A stack is made by the default constructor (the template), by the stack-file reader
// (load) or as a copy. It owns its substacks, its cards, its top-level controls (groups own
// theirs) and clips, every string field, the font table and the stack-files table. Cards
// refer to the controls by id. The id field of the object part is the stack's id counter: a
// new object takes the counter plus one.
//
// The keyed state bit says that the stack has no password or that its password was given
// this session; the stored key (password) is only ever answered to a keyed stack.
#ifndef HX_STACK_H
#define HX_STACK_H

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/HXGeometryUtil.h"
#include "foundation/HXIdmap.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"

class IO_header;
struct HXExternalSet;

// Flags word bits of a stack (stored in the stack file).
#define HX_STACK_STYLE 0x07
#define HX_STACK_LINK_ATTS 0x20
#define HX_STACK_CANT_DELETE 0x4000
#define HX_STACK_ALWAYS_BUFFER 0x8000
#define HX_STACK_CANT_ABORT 0x10000
#define HX_STACK_MENU_BAR 0x20000
#define HX_STACK_CANT_MODIFY 0x40000
#define HX_STACK_DYNAMIC_PATHS 0x80000
#define HX_STACK_WM_PLACE 0x100000
#define HX_STACK_DECORATIONS 0x200000
#define HX_STACK_HC_ADDRESSING 0x400000
#define HX_STACK_HC_STACK 0x800000
#define HX_STACK_RESIZABLE 0x1000000
#define HX_STACK_TITLE 0x2000000
#define HX_STACK_STARTUP_ICONIC 0x4000000
#define HX_STACK_FORMAT_FOR_PRINTING 0x8000000
#define HX_STACK_DESTROY_WINDOW 0x10000000
#define HX_STACK_DESTROY_STACK 0x20000000
#define HX_STACK_SAVE_COMPRESSED 0x40000000
#define HX_STACK_STACK_FILES 0x80000000

// State word bits of a stack (run time only).
#define HX_STACK_S_KFOCUSED 0x10
#define HX_STACK_S_POSITION_SET 0x2000  // moved on purpose: an opening window stays put
#define HX_STACK_S_SCREEN_LOCKED 0x4000 // this stack's drawing is held back
#define HX_STACK_S_OPENING 0x8000       // the open messages are being sent
#define HX_STACK_S_SUSPENDED 0x10000    // lost the focus while open: "resumeStack" is due
#define HX_STACK_S_ICONIC 0x40000
#define HX_STACK_S_REDRAW 0x80000       // the pending rectangle is valid
#define HX_STACK_S_KEYED 0x100000
#define HX_STACK_S_FOREIGN 0x200000     // the window was adopted: never destroyed here
#define HX_STACK_S_CLOSING 0x400000
#define HX_STACK_S_REOPEN 0x800000      // the next redraw pass opens the stack again
#define HX_STACK_S_DELETING 0x1000000
#define HX_STACK_S_TITLE 0x4000000      // the window title is set when drawing resumes
#define HX_STACK_S_EDIT_MENUS 0x8000000
#define HX_STACK_S_ISO 0x10000000
#define HX_STACK_S_EFFECTS 0x20000000   // visual effects are playing

// Decorations word bits.
#define HX_DECOR_TITLE 0x1
#define HX_DECOR_MENU 0x2
#define HX_DECOR_MINIMIZE 0x4
#define HX_DECOR_MAXIMIZE 0x8
#define HX_DECOR_CLOSE 0x10
#define HX_DECOR_SHAPE 0x20
#define HX_DECOR_NUMERIC 0x8000

// The engine's default minimum window size.
#define HX_STACK_MIN_SIZE 32

// A colour of the link attributes, with its name (owned; none when unnamed).
struct HXLinkcolor {
    uint2 red, green, blue;
    char *name;
};

// The link colour, link hilite colour and visited colour, and whether links are underlined.
struct HXLinkatts {
    HXLinkcolor color;
    HXLinkcolor hilitecolor;
    HXLinkcolor visitedcolor;
    uint1 underline;
};

// A (stack name, file name) pair of the "stackfiles" property; both owned.
struct HXStackfile {
    char *stackname;
    char *filename;
};

// Which cards a card reference counts: only those that place the background of that id
// (0: any), only the marked ones. Passed to each lookup, never kept on the stack.
struct HXCardfilter {
    uint4 backgroundid = 0;
    bool marked = false;
};

// An entry of the stack's font table; objects and text runs store its index.
struct HXFontentry {
    char *name;     // owned
    uint2 size;
    uint2 style;    // the text-style word
};

class HXCard;
class HXChunk;
class HXControl;
class HXExpression;
class HXGroup;
class HXButton;
class HXAudioClip;
class HXVideoClip;
struct HXFontStruct;
struct HXBitmap;
struct Cursor;

class HXStack : public HXObject {
    friend struct HXHcaccess;
    friend struct HXStackProps;
    HXStack *substacks = nullptr;       // ring, in substack order
    HXAudioClip *aclips = nullptr;      // rings, in file order
    HXVideoClip *vclips = nullptr;
    drawable *window = nullptr;         // made by realize, kept while closed
    drawable *buffer = nullptr;         // the window, or a separate pixmap drawn first
    Cursor *cursor = nullptr;           // the cursor the window shows
    char *windowtitle = nullptr;        // the title the window shows now
    uint1 mode = 0;                     // the Window_mode it was opened in
    uint2 menuy = 0;                    // a menu stack's chosen item: its vertical middle
    int2 menuscroll = 0;                // a clipped menu: 0 or the (negative) scroll
    uint2 menuheight = 0;               // a clipped menu's full height; 0 when not clipped
    uint1 scrolldirection = 0;          // the menu arrow that is scrolling (3-6), 0 none
    real8 menusteptime = 0.0;           // when the arrow's steps are counted from, 0 none
    char *creator = nullptr;            // keys the password
    char *password = nullptr;           // the stored key; none without a password
    char *title = nullptr;              // "label"
    uint4 iconid = 0;
    uint4 windowshape = 0;
    OpaqueRgnHandle *windowshaperegion = nullptr;   // loadwindowshape's; the screen's handle
    HXFontentry *fonts = nullptr;
    uint2 nfonts = 0;
    uint4 fontroom = 0;                 // the entries fonts can hold
    // The first entry of each (name, size, style) among the first nfontslooked entries:
    // a lookup costs the same however many fonts the stack has.
    std::unordered_map<std::string, uint2> fontlookup;
    uint2 nfontslooked = 0;
    uint2 minwidth = HX_STACK_MIN_SIZE;
    uint2 minheight = HX_STACK_MIN_SIZE;
    uint2 maxwidth = 65535;
    uint2 maxheight = 65535;
    uint2 decorations = 0;
    HXStackfile *stackfiles = nullptr;
    uint2 nstackfiles = 0;
    HXLinkatts *linkatts = nullptr;     // none: the engine's defaults
    char *externals = nullptr;
    HXExternalSet *externalset = nullptr;   // the loaded externals; none when none loaded
    char *filename = nullptr;
    char *menubar = nullptr;
    // The buttons that use this stack as their menu (told when it goes), and the
    // mnemonics of the buttons on it: (lower-cased key, button) pairs in order.
    std::vector<HXButton *> needs;
    std::vector<std::pair<char, HXButton *>> mnemonictable;

    void freestackfiles();
    void freelinkatts();
    // Unloads the libraries without the rest of stop_externals: for the destructor.
    void unloadexternals();
    // The records of the stack's cards, controls and clips, until another tag.
    IO_stat loadobjects(IO_header *stream, const char *version);
    // The flag words and their bits read as booleans by getprop and setprop.
    Exec_stat setflagprop(uint4 bit, const HXString &value, bool state);
    Exec_stat setdecorbit(uint2 bit, const HXString &value);
    Exec_stat setdecorations(const HXString &value);
    Exec_stat setmainstack(const HXString &value);
    void getlinkcolor(const HXLinkcolor &color, HXExecPoint &ep);

public:
    HXStack();
    // The link colours and underlining the stack's text shows: its own, else the engine's.
    const HXLinkatts &getlinkatts() const;
    // A copy: the object part, the stack's settings, copies of its cards, controls and
    // clips with their ids; no substacks, no file name, closed.
    HXStack(const HXStack &source);
    ~HXStack() override;

    Chunk_term gettype() const override { return CT_STACK; }
    const char *gettypestring() override { return HXstackstring; }
    HXStack *getstack() override { return this; }
    // Opening in the stack's own mode (openrect). Closing sends "closeCard", the
    // "closeBackground" of each background and "closeStack" to the current card, closes
    // the card and leaves the list of open stacks; a close asked for by those messages
    // ends at once.
    void open() override;
    void close() override;

    // The properties of a stack; others go to the object part.
    Exec_stat getprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &key,
                      Boolean effective) override;
    // The value is ep's; pname and key name a custom property.
    Exec_stat setprop(uint4 parid, Properties which, HXExecPoint &ep, const HXString &pname,
                      const HXString &key, Boolean effective) override;

    // The stack's step of the message path: its own handler, then (when passing) the
    // dynamic-path card or the stacks in use when it passes the message on from its main
    // stack, then its owner, skipping a home stack that was not read from a file.
    Exec_stat handle(Handler_type htype, const HXString &mname, HXParameter *params,
                     Boolean passing, Boolean direct) override;

    // Whole stacks on the clipboard. del refuses (false) the home stack, a stack without
    // owner and one with a handler running in it; otherwise it sends "deleteStack" and
    // unlinks the stack, which the caller frees. cut is del and then the clipboard; a
    // refused cut leaves the clipboard as it was. paste makes the clipboard's stack a new
    // substack of the default stack's main stack and opens it.
    Boolean del() override;
    // What del does once it may: the stack leaves the clipboard, its window, the rings of
    // stacks, the stacks in use, the card lists and the top and default stack pointers,
    // after "deleteStack" to its current card. revert uses it on a stack whose handler may
    // be running, which it then queues to be freed after the handler.
    void detach();
    Boolean cut(Boolean home) override;
    Boolean copy(Boolean home) override;
    void paste(HXObject *&pasted) override;
    // Whether a handler of the stack, or of an object in it, is running.
    Boolean isrunning() const;

    // The stacks in use (libraries), the one added last at the end; each is in the list
    // once. A message leaving a main stack visits them from the last to the first.
    static void adduse(HXStack *stack);
    // Takes a stack out of the list; false when it was not in it.
    static Boolean removeuse(HXStack *stack);
    static uint2 getnuse();
    // Whether the stack is in use.
    static bool inuse(const HXStack *stack);
    static HXStack *getuse(uint2 index);
    // Makes text (new[], owned from here on) the stack's script and parses it. False after
    // a diagnostic on standard error when the script does not parse or has no handler.
    [[nodiscard]] bool setscript(char *text);

    // Records. load reads a stack record after its tag (3 or 22), then every card, control
    // and clip record that follows, each through its object's own load, leaving the first
    // other tag in the stream; the first card read is the current card. load_substacks
    // reads tag-3 and tag-22 records into substacks. save writes the tag, the record, its
    // cards, controls, clips and substacks. Each answers the IO status; a failed load
    // leaves the stack holding what it read, for the caller to delete.
    IO_stat load(IO_header *stream, const char *version, uint1 tag);
    IO_stat load_substacks(IO_header *stream, const char *version);
    IO_stat save(IO_header *stream);
    // For a stack with substacks: the object open that stays until destruction.
    void extraopen();

    // Structure.
    HXStack *next() const { return static_cast<HXStack *>(HXDLlist::next()); }
    HXStack *prev() const { return static_cast<HXStack *>(HXDLlist::prev()); }
    // Whether this stack is a substack: one of the substacks of the stack that owns it. A
    // main stack read after the home stack is owned by it too, but is none of its
    // substacks.
    bool issubstack() const;
    // The stack itself, or its substack by name or by position number.
    HXStack *findsubstackname(const HXString &sname);
    // The stack itself or a substack whose alternate id is id.
    HXStack *findsubstackid(uint4 id);
    // This stack or one of its substacks, else every main stack and its stack files.
    HXStack *findstackname(const HXString &sname);
    HXStack *findstackid(uint4 id);
    // A stack named in the "stackfiles" list, loaded from its file when not open.
    HXStack *findstackfile(const HXString &sname);
    // The file of the first stack-files entry named sname (any case), as a new[] string: a
    // relative file is taken from the folder of this stack's own file. None without one.
    char *getstackfile(const HXString &sname);
    void getstackfiles(HXExecPoint &ep);
    void setstackfiles(const HXString &text);
    // Counts the objects of a kind: substacks (39), audio (40) and video clips (41), cards
    // (43), backgrounds (42). Always true.
    bool count(Chunk_term kind, Chunk_term parentkind, HXObject *stop, uint4 &n);
    // Ends group editing, compacts the controls' per-card content, deletes the groups that
    // are not backgrounds and that no card places, and compacts the substacks.
    void compact();
    // Prints cards through the printer (stacks/HXStackPrint.cpp): one card (the given or
    // the current one, count times), all cards, the marked cards or count cards from the
    // current one, each from (card coordinates) or whole, into (page coordinates) or laid
    // out. IO_ERROR for a mode it does not print or a printer error.
    IO_stat print(Print_mode mode, uint2 count, HXCard *card, const HXRectangle *from,
                  const HXRectangle *into);
    // A new main stack copied from this one, owned by the home stack, centred on the
    // default stack and moved 32 pixels right and down (unless this is the template stack
    // with a position of its own), sent "newStack".
    HXStack *clone();

    // The file.
    const char *getfilename() const { return filename; }
    // Takes name (new[]) as the file name and normalises it.
    void setfilename(char *name);
    // Sends "saveStackRequest"; when not handled or passed, the main stack is written to
    // the file (empty: its own) by the dispatcher, which reports failures in the result.
    void saveas(const HXString &fname);

    // Fonts: the index of a (name, size, style) entry, appended when missing.
    uint2 loadfont(const char *fname, uint2 size, uint2 style);
    // Appends an entry (its name new[], taken); the table doubles, so loading many stays
    // linear. False when the table is full (the name is then freed).
    bool appendfont(const HXFontentry &entry);
    uint2 getnfonts() const { return nfonts; }
    // An entry's name, size and style; outside the table the default "helvetica", 14, plain.
    void getfontcache(uint2 index, const char *&fname, uint2 &size, uint2 &style) const;

    uint4 newid() { return ++obj_id; }
    Boolean hcaddress() const { return getflag(HX_STACK_HC_ADDRESSING); }
    Boolean hcstack() const { return getflag(HX_STACK_HC_STACK); }
    Boolean islocked() const { return getflag(HX_STACK_CANT_MODIFY); }
    Boolean cantabort() const { return getflag(HX_STACK_CANT_ABORT); }
    Boolean iskeyed() const { return getstate(HX_STACK_S_KEYED); }
    Boolean isiconic() const { return getstate(HX_STACK_S_ICONIC); }
    const char *gettitletext() const { return title != nullptr ? title : name; }
    uint1 getrealmode() const { return mode; }
    // The tool in effect here: the engine's tool in a stack open as an editable top-level
    // window, else browse; the help tool stays the help tool.
    Tool gettool() const;
    drawable *getwindow() const { return opened != 0 ? window : nullptr; }
    // What the cards draw into: the separate buffer, else the window.
    drawable *getpixmap() const { return opened != 0 ? buffer : nullptr; }
    uint2 userlevel() const { return (uint2)(flags & HX_STACK_STYLE); }
    // 0 when not open, 13 while iconified, else the mode it was opened in.
    uint2 getmode() const;
    Boolean getslocked() const { return getstate(HX_STACK_S_SCREEN_LOCKED); }
    // Brings the open window to the front and activates it.
    void raise();

    // ---- The stack window (stacks/HXStackWindow.cpp). ----
    // Opens the stack, or brings its open window forward, in a mode (14: its own style).
    // False when a "preOpen" or "open" message failed without changing the card.
    Boolean openrect(const HXRectangle &r, uint2 wmode);
    // Makes the platform window (none without a user interface).
    void realize();
    // Destroys and makes again the window of an open stack, keeping it open.
    void reopenwindow();
    // Destroys the window (of a closed stack, or one made again at once), which the next
    // open makes again: the rows its origin hid go back into the stack's height.
    void dropwindow();
    // The platform window definition for the mode and the decorations.
    uint2 getWinStyle() const;
    void sethints();
    // Applies the rectangle to the window.
    void setgeom();
    void setrect(const HXRectangle &r) override;
    // Takes the window's geometry after the user moved or sized it.
    void configure();
    void resize(uint2 oldwidth, uint2 oldheight);
    // Applies a geometry text ("-g"); sets the position-set bit when all of it was read.
    void position(const char *geometry);
    // The size limits: left, top the minimum width and height, right, bottom the maximum
    // plus 1, each at most 32767.
    HXRectangle getminmax() const;
    void getminmax(HXRectangle &min, HXRectangle &max) const;
    // How far the card is scrolled up to hide the menu-bar group above the window: the
    // group's bottom edge while it shows on the current card and editMenus is off, else 0.
    uint2 getscroll() const;
    // The scroll the window applies now (0 without a window): the rows of the card that
    // the stack's height leaves out. It is getscroll, but for a group that reaches the
    // card's bottom, and until showmenubar catches up with a change.
    uint2 getorigin() const;
    // The card's height: the stack's (the window's) and the rows the window hides.
    uint2 cardheight() const;
    // Gives the window the vertical origin getscroll answers, or as much of it as leaves
    // the window a row, the stack's height shrinking by the rows it hides and growing by
    // those it shows again: the card's height stays.
    void showmenubar();
    // After a change that may move the menu-bar scroll (the group's visibility, rectangle
    // or place on the card, the menu-bar name): the window, the card and the clicks follow
    // at once, or, while the stack opens, changes cards or resizes, when that step is done.
    void followmenubar();
    // Whether the window's origin differs from the one showmenubar would give it.
    Boolean scrollmoved() const;
    // Sets the vertical origin of the window; a separate buffer needs none.
    void scrollpm(drawable *d, int2 offset);
    void drawgrowicon(const HXRectangle &r);
    // The window-shape id's region (an image's mask) becomes the window's shape; the id
    // 0 leaves the region as it is.
    void loadwindowshape();
    OpaqueRgnHandle *getwindowshape() const { return windowshaperegion; }
    void destroywindowshape();
    // Externals (stacks/HXStackExternals.cpp): the libraries of the externals text, loaded
    // when the window is made (or would be, without a screen) and unloaded when it goes.
    void start_externals();
    void stop_externals();
    // The externals' command or function of that name, called with the parameters;
    // ES_NOT_HANDLED when no loaded external has it.
    Exec_stat call_external(Handler_type type, const HXString &name, HXParameter *params,
                            Boolean passing);
    Exec_stat executeHXExternal(Handler_type type, const HXString &name, HXParameter *params);
    // An idle function an external installs for this stack, owner's library holding it.
    void setidlefunc(void (*function)(void), HXStack *owner);
    Boolean hasidlefunc() const;
    void external_idle();
    // The names of the loaded packages (type 0), or of their entries of a type ('C' the
    // commands, 'F' the functions), one a line.
    void getexternallist(char type, HXExecPoint &ep) const;
    void iconify();
    void uniconify();
    // Takes over another stack's window; false when one of its close messages failed.
    Boolean takewindow(HXStack *other);
    // Adopts a window made elsewhere; false when its geometry cannot be read.
    Boolean setwindow(drawable *w);
    void setwindowname();
    const char *getwindowtitle() const { return windowtitle; }
    void updatemenubar();
    // This stack or a substack whose window is w, else none.
    HXStack *findstackd(drawable *w);
    uint2 getcursor() const;
    void setcursor(Cursor *c, Boolean force);
    void resetcursor(Boolean force);
    void hidecursor();
    void setibeam();
    void clearibeam();

    // ---- Events and focus (stacks/HXStackEvents.cpp). ----
    void kfocus() override;
    void kunfocus() override;
    Boolean kfocusnext(Boolean top) override;
    Boolean kfocusprev(Boolean bottom) override;
    Boolean kdown(const char *string, uint4 key) override;
    Boolean kup(const char *string, uint4 key) override;
    Boolean mfocus(int2 x, int2 y) override;
    void mfocustake(HXControl *target) override;
    void munfocus() override;
    Boolean mdown(uint2 which) override;
    Boolean mup(uint2 which) override;
    Boolean doubledown(uint2 which) override;
    Boolean doubleup(uint2 which) override;
    void timer(const char *mname, HXParameter *params) override;
    // After the window closed: queues the main stack for destruction when it asks for it.
    void checkdestroy();

    // ---- Drawing and menu scrolling (stacks/HXStackDraw.cpp). ----
    // Makes a separate buffer (drawn with draw); false after error 1 when it cannot be
    // made, and the window serves.
    Boolean createpixmap(Boolean draw);
    void freepixmap();
    void redrawpm(const HXRectangle &r);
    void redraww(const HXRectangle &r);
    void redrawicon() {}
    // Whether this is a menu stack clipped to the screen.
    Boolean isclippedmenu() const;
    void clipmenu(HXRectangle &r, Boolean draw);
    void scrollmenu(int2 delta, Boolean draw);
    void scrollintoview();
    // Starts the sound a visual effect names; false when there is none to play.
    bool playsound(const char *sound);
    // The arrow zones of a clipped menu at a mouse position; true when the mouse is in one.
    Boolean menuarrows(int2 &x, int2 &y);
    // One step of a scrolling menu (the "internal" timer).
    void menustep();

    // ---- Visual effects between cards (stacks/HXStackEffects.cpp). ----
    // Plays and empties the queue of effects over rect; abort is set when the user
    // interrupted.
    void effectrect(const HXRectangle &rect, Boolean &abort);
    // One step of a built-in effect at elapsed milliseconds out of duration; true when
    // it drew. Called first with elapsed 0 and last with elapsed equal to duration.
    Boolean ve_advance(uint4 span, uint4 elapsed, uint4 duration, uint4 &e, uint4 &last);
    Boolean ve_barn(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    Boolean ve_checkerboard(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    Boolean ve_dissolve(const HXRectangle &a, uint1 dir, HXBitmap *old, uint4 elapsed,
                        uint4 duration);
    Boolean ve_iris(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    Boolean ve_push(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    Boolean ve_reveal(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    Boolean ve_scroll(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    Boolean ve_shrink(const HXRectangle &a, uint1 dir, HXBitmap *old, uint4 elapsed,
                      uint4 duration);
    Boolean ve_stretch(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    Boolean ve_venetian(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    Boolean ve_wipe(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    Boolean ve_zoom(const HXRectangle &a, uint1 dir, uint4 elapsed, uint4 duration);
    // The milliseconds an effect of a kind lasts at a speed, from "effectrate".
    static uint4 effectduration(uint1 speed, uint1 type);
    // n 0: plays the pending effects over the card, else redraws what is pending (a
    // screen lock ended). Otherwise shows the next n cards in turn (with marked, the next
    // n marked ones); error 487 when the user aborts.
    Exec_stat flip(uint2 n, bool marked = false);

    // ---- Finding, marking and sorting cards (stacks/HXStackFind.cpp). ----
    // The words of a find text: for the modes normal, word and characters the runs between
    // spaces, else (or when there is none) the whole text. words becomes a new[] array of
    // views into text, which the caller frees.
    static void breakstring(const HXString &text, HXString **words, uint2 &count,
                            Find_mode mode);
    // Whether every word is found on the current card: in its fields (resume: from the
    // found text on), or in the field that the chunk names there. Only the first word
    // becomes found text.
    bool findone(HXExecPoint &ep, Find_mode mode, const HXString *words, uint2 count,
                 HXChunk *field, bool firstcard);
    // The find command: the next card from the current one (after its found text) on
    // which every word is found; goes there, or answers "not found" in the result.
    void find(HXExecPoint &ep, Find_mode mode, const HXString &text, HXChunk *field);
    // Marks (or unmarks) every card on which the find text is found.
    void markfind(HXExecPoint &ep, Find_mode mode, const HXString &text, HXChunk *field,
                  Boolean mark);
    // Marks (or unmarks) every card for which where is exactly "true", or every card.
    void mark(HXExpression *where, Boolean mark);
    // Reorders the cards by key evaluated on each, from the current card on (stable);
    // with markedonly unmarked cards get the lowest key. Goes to the new first card.
    // ES_ERROR without a key.
    Exec_stat sort(HXExecPoint &ep, Sort_type direction, Sort_type form, HXExpression *key,
                   Boolean markedonly);

    // ---- Menu stacks (stacks/HXStackMenus.cpp). ----
    // Sets the stack up as the menu of a button: the controls (a ring, taken) on one card.
    void createmenu(HXControl *ctls, uint2 width, uint2 height);
    void menuset(uint2 line, uint2 def);
    // The mouse was released or a key pressed in a menu stack: label (new[], or none) and
    // the number of the item chosen.
    Boolean menumup(uint2 which, char *&label, uint2 &item);
    Boolean menukdown(const char *string, uint4 key, char *&label, uint2 &item);
    // The path of the item whose accelerator is key among the stack's menu items ("item",
    // or "cascade|item" for an item of a submenu) as new[]; none when no enabled item has
    // it.
    char *findaccel(uint2 key);
    // The buttons whose menu this stack is.
    void addneed(HXButton *button);
    void removeneed(HXButton *button);
    // The mnemonics of the stack's buttons.
    void addmnemonic(HXButton *button, char key);
    void deletemnemonic(HXButton *button);
    HXButton *findmnemonic(char key) const;
    // The accelerators of the current card's buttons, for a target stack.
    void installaccels(HXStack *target);
    void removeaccels(HXStack *target);

    // ---- The cards and controls of the stack: what the object model needs of its stack
    // (stacks/HXStackObjects.cpp). ----
private:
    // handle's part past the stack's own handler, for a message that went unhandled or was
    // passed (stat): apart, so that a message the stack handles takes the short way.
    Exec_stat passon(Handler_type htype, const HXString &mname, HXParameter *params,
                     Boolean direct, Exec_stat stat);

    HXCard *cards = nullptr;                // ring in card order
    HXCard *curcard = nullptr;
    HXControl *controls = nullptr;          // the top-level controls in layer order
    HXGroup *editing = nullptr;             // the group edited on its own, or none
    // The stack's controls, cards and current card, set aside while a group is edited.
    HXControl *savecontrols = nullptr;
    HXCard *savecards = nullptr;
    HXCard *savecurcard = nullptr;
    // Where the card counted to last stands, and how many cards there are, so that the
    // number of the card after a go to the next costs a step from there instead of a walk
    // of the stack. Both hold while cardstamp stays: every change of the ring of cards
    // calls cardsmoved. Only counts of every card use them (no card filter).
    struct Cardplace {
        const HXCard *card = nullptr;
        uint4 number = 0;
        uint4 stamp = 0;
    } cardplace;
    uint4 cardtotal = 0;
    uint4 cardtotalstamp = 0;
    uint4 cardstamp = 1;
    void cardsmoved() { cardstamp++; }
    // The cards of the ring by id, so that a card by id costs no walk. Kept in step by
    // indexcard and unindexcard at every link and unlink of a card; a change of the whole
    // ring (a background edited on its own, the stack emptied) or of an alternate id marks
    // it stale, and the next lookup builds it again in one pass. Two cards of one id (a
    // damaged file) or a card with an alternate id make the lookups walk, which finds
    // the first in card order.
    struct Cardindex {
        HXIdmap<HXCard> map;
        bool stale = true;
        bool duplicates = false;
        uint4 alternates = 0;   // cards of the ring whose alternate id is set
    } cardindex;
    void unindexcard(HXCard *card);
    void reindexcards() { cardindex.stale = true; }
    // The index, built again first when it is stale.
    const Cardindex &indexedcards();
    // The number of stop among all the cards, or their count when stop is none or not one
    // of them.
    uint4 cardnumber(const HXObject *stop);
    // Card number n of all the cards, or none past the last; walked to from the first, the
    // last or the card counted last, whichever is nearest, so that reading the cards by
    // number in order costs a step each.
    HXCard *cardat(uint4 n);
    HXRectangle pendingrect = {0, 0, 0, 0};
    // Deletes the cards and the controls (the destructor).
    void deleteobjects();
    // The end of a card change: the old card closes, the new one gets its open messages,
    // the keyboard focus when the stack held it and the mouse.
    Exec_stat openedcard(HXCard *card, HXCard *old, Boolean hadfocus);

public:
    HXCard *getcards() const { return cards; }
    HXCard *getcurcard() const { return curcard; }
    HXControl *getcontrols() const { return controls; }
    // The current card, else the first; a stack without cards is given a blank one (a copy
    // of the template card) first.
    HXCard *getfirstcard();
    // Takes the card: after the current card (which it becomes, "newCard" sent), or as
    // the only card of an empty stack.
    void appendcard(HXCard *card);
    // Unlinks the card: goes to the next one first, keeps one blank card in a stack that
    // would be left without; drops the card from the recent and pushed cards.
    void removecard(HXCard *card);
    // Moves a card to a position; 0 or 1 puts it first, a number past the end last.
    void renumber(HXCard *card, uint4 number);
    void appendcontrol(HXControl *control);
    void removecontrol(HXControl *control);
    // Makes the card current with the close and open messages. ES_ERROR when a handler
    // failed while the old card is still current.
    Exec_stat setcard(HXCard *card, Boolean addtorecent, Boolean dynamic);
    // A card by ordinal, id or name or number (kind card; the current card for this), else
    // a control of the current card. None when nothing matches.
    HXObject *getchild(Chunk_term which, const HXString &value, Chunk_term kind);
    // A card by ordinal, id or name or number among those the filter lets count: the
    // current card for this, next and previous from it; None when nothing matches.
    HXCard *getcard(Chunk_term which, const HXString &value, const HXCardfilter &filter);
    // The cards the filter lets count, up to and with stop when it is one of them.
    uint4 countcards(const HXCardfilter &filter, const HXObject *stop = nullptr);
    // The card of the ring with that id (the first, in a stack that holds the id twice).
    HXCard *getcardid(uint4 id);
    // Indexes a card just linked into the ring.
    void indexcard(HXCard *card);
    // A card's alternate id changed.
    void cardaltidchanged() { reindexcards(); }
    // A control of that kind and id anywhere among the stack's controls.
    HXControl *getcontrolid(Chunk_term kind, uint4 id);
    // A group among the stack's controls by ordinal, id or name or number.
    HXGroup *getbackground(Chunk_term which, const HXString &value, Chunk_term kind);
    // An object of a kind by id: among this stack's controls, then those of its main stack
    // and its substacks, then of every main stack and its substacks. None for id 0.
    HXObject *getobjid(Chunk_term kind, uint4 id);
    // By a name that is a number, getobjid first; then by name in the same order. A clip
    // by id or name among this stack's, then its main stack's and their substacks'.
    HXObject *getobjname(Chunk_term kind, const HXString &value);
    // An audio clip (kind 40) or video clip (41) of this stack by ordinal, id or name or
    // number; none when nothing matches.
    HXObject *getAV(Chunk_term which, const HXString &value, Chunk_term kind);
    // The clip rings: append gives the clip a new id and the stack as its parent.
    void appendaclip(HXAudioClip *clip);
    void removeaclip(HXAudioClip *clip);
    void appendvclip(HXVideoClip *clip);
    void removevclip(HXVideoClip *clip);
    // The main stack of this stack (itself when it is one), then each of its substacks.
    HXObject *getsubstackobjid(Chunk_term kind, uint4 id);
    HXObject *getsubstackobjname(Chunk_term kind, const HXString &value);
    // Makes the substacks those a list of names gives, one a line: a substack of that
    // exact name stays, any other name is copied from the stack it finds; the substacks
    // left out go. Error 558 with the first name that gives no stack.
    Exec_stat resubstack(const HXString &names);
    Boolean isediting() const { return editing != nullptr; }
    HXGroup *getediting() const { return editing; }
    // Edit-group mode of an open stack: the group's controls are shown alone on a card of
    // their own while the stack's cards and controls are set aside. stopedit gives the
    // group the controls on that card, in their order, and puts the rest back.
    void startedit(HXGroup *group);
    void stopedit();
    // The deepest nesting of groups in the stack and its substacks, an edited group's
    // children counted where they belong.
    uint2 groupnesting() const;
    // Dissolves a group of the current card: its controls take its place on the card (on
    // top) and in the stack's layer order, selected; one whose id another control has gets
    // a new id, reported on standard error. The emptied group is kept among the ungrouped
    // groups, so that grouping again gives it back.
    void ungroup(HXGroup *group);
    // Whether the card of that id (the current card when none has it) places the control.
    bool checkid(uint4 cardid, uint4 controlid);
    // Moves the keyboard focus within an open stack (none clears it).
    void kfocusset(HXControl *target);
    // An entry of the font table with its loaded font (none until fonts are loaded here).
    void getfontcache(uint2 index, const char *&fname, uint2 &size, uint2 &style,
                      HXFontStruct *&font);
    HXFontStruct *getfontstruct(uint2 index);
    // Redrawing (stacks/HXStackDraw.cpp): while the screen is locked, or the stack holds
    // its drawing back, areas gather into the pending rectangle.
    void redraw(const HXRectangle &area);
    // A change of the stack's own looks draws its card again.
    void redrawme(const HXRectangle &area, Boolean force) override;
    void redrawcontrol(HXControl *control, const HXRectangle &area);
    void setredraw(const HXRectangle &area);
    Boolean getredraw(HXRectangle &area);
    void clearredraw() { setstate(false, HX_STACK_S_REDRAW); }
    // ---- end of the object model's part ----
};

#endif
