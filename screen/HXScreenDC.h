// The screen: the drawing and user-interface context over the engine's own rasteriser.
//
// One instance stands for the display, headless by default (1024 by 768 at 32 bits; 8 and
// 16 bits may be chosen). Drawing goes to the current destination, a window or an
// offscreen pixmap, through one port (pen, pattern, transfer mode, colours, clip). Every
// pixmap, window, region and cursor handed out is registered in a handle table, and every
// one handed back is looked up there first: one the screen did not make, or has freed,
// is treated as none and never followed.
//
// The operations live in files by area: HXScreenDC.cpp (open, close, geometry, handles),
// HXScreenDCDraw.cpp (drawing and copying), HXScreenDCColors.cpp (colours and the
// palette), HXScreenDCPixmaps.cpp (pixmaps and image buffers), HXScreenDCCursors.cpp,
// HXScreenDCRegions.cpp and HXScreenDCSnapshot.cpp (the composited screen as PNG),
// HXScreenDCWindows.cpp (windows, frames, the backdrop and compositing),
// HXScreenDCEvents.cpp (the event wait and dispatch) and HXScreenDCInput.cpp (the input
// queries). Input comes from one event source (HXEventSource.h) and window events go to
// one receiver (HXEventTarget.h).
#ifndef HX_SCREENDC_H
#define HX_SCREENDC_H

#include <deque>
#include <vector>

#include "foundation/HXUIDC.h"
#include "raster/HXFont.h"
#include "screen/HXHandles.h"
#include "screen/HXMenus.h"
#include "raster/HXPixmap.h"
#include "raster/HXRaster.h"
#include "raster/HXRegion.h"
#include "screen/HXWindow.h"

class HXEventSource;
class HXEventTarget;
struct HXRawEvent;

// HXSegment, one line of a segment list, is among the shared records (HXGeometry.h).

// What a drawable stands for.
#define DC_WINDOW 0
#define DC_PIXMAP 1

// A window or an offscreen pixmap. Both draw into pixmap: an offscreen pixmap's own
// pixels, or a window's contents, which the screen composites.
struct drawable {
    uint1 kind;
    uint4 handle;           // the checked handle scripts see (dtouint4)
    HXPixmap *pixmap;       // owned
    HXWindow *window;       // a window's record, kept by the window operations
};

// A 16 by 16 one-bit cursor: image, mask and hot spot.
struct Cursor {
    uint2 data[16];
    uint2 mask[16];
    int2 hotv;
    int2 hoth;
};

// The engine's numbered cursors: 0 is empty, 16-23 are the busy cursor's frames.
constexpr uint2 HX_NCURSORS = 26;
extern Cursor *HXcursors[HX_NCURSORS];

// A clip region handed out by createregion.
struct OpaqueRgnHandle {
    HXRegion region;
};

// The colour of the desk until something is drawn on the root.
constexpr HXRGB HX_DESK_COLOR = 0x004870;

// The headless screen's size and depths.
constexpr uint2 HX_SCREEN_WIDTH = 1024;
constexpr uint2 HX_SCREEN_HEIGHT = 768;
// The depth from the environment variable HXSCREENDEPTH (8, 16 or 32), else 32.
uint2 HXS_screendepth();

class HXSysClipboard;

class HXScreenDC : public HXUIDC {
public:
    // depth 0: HXS_screendepth().
    explicit HXScreenDC(uint2 depth = 0, uint2 width = HX_SCREEN_WIDTH,
                        uint2 height = HX_SCREEN_HEIGHT);
    ~HXScreenDC() override;
    HXScreenDC *windowscreen() override { return this; }

    // Drawing (HXScreenDCDraw.cpp).
    void setclip(const HXRectangle &rect) override;
    void clearclip() override;
    uint2 getdepth() override { return depth; }
    int4 textwidth(HXFontStruct *font, const char *text, uint2 length) override;
    void setfont(const char *, uint2, uint2, HXFontStruct *font) override;
    void setforeground(const HXColor &color) override;
    void setbackground(const HXColor &color) override;
    void setdashes(uint2 offset, const char *lengths, uint2 count) override;
    void setfillstyle(uint2 style, drawable *pattern, int2 x, int2 y) override;
    void setlineatts(uint2 width, uint2 style, uint2 cap, uint2 join) override;
    void drawline(int2 x1, int2 y1, int2 x2, int2 y2) override;
    void drawlines(HXPoint *points, uint2 count) override;
    void drawsegments(HXSegment *segments, uint2 count) override;
    void drawtext(int2 x, int2 y, const char *text, uint2 length, HXFontStruct *font,
                  Boolean image) override;
    void drawrect(const HXRectangle &rect) override;
    void fillrect(const HXRectangle &rect) override;
    void fillrects(HXRectangle *rects, uint2 count) override;
    void fillpolygon(HXPoint *points, uint2 count) override;
    void drawroundrect(const HXRectangle &rect, uint2 radius) override;
    void fillroundrect(const HXRectangle &rect, uint2 radius) override;
    void drawarc(const HXRectangle &rect, uint2 start, uint2 angle) override;
    void fillarc(const HXRectangle &rect, uint2 start, uint2 angle) override;
    void drawimage(drawable *mask, drawable *image, int2 sx, int2 sy, uint2 width, uint2 height,
                   int2 dx, int2 dy, drawable *, uint4 ink) override;

    // A picture from its own size word on: the interface carries no other length, so the
    // caller's buffer must hold at least that many bytes (drawpicture takes the length).
    void drawpict(uint1 *data, const HXRectangle &frame, const HXRectangle &clip) override;
    // A picture of size bytes with its frame on frame, clipped also to clip; false when it
    // is malformed.
    bool drawpicture(const uint1 *data, size_t size, const HXRectangle &frame,
                     const HXRectangle &clip);

    void setstatus(const char *) override {}
    Boolean setdest(drawable *d, uint2 depthkind) override;
    void cleardest() override { setdest(nullptr, 0); }
    drawable *getdest() override { return dest; }
    void setfunction(uint4 ink) override;
    void setgraphicsexposures(Boolean on, HXStack *) override { exposures = on; }
    void copyarea(drawable *source, drawable *destination, int2 depth, int2 sx, int2 sy,
                  uint2 width, uint2 height, int2 dx, int2 dy, uint4 ink) override;
    void copyplane(drawable *source, drawable *destination, int2 sx, int2 sy, uint2 width,
                   uint2 height, int2 dx, int2 dy, uint4 ink, uint4 pixel) override;

    // Geometry and handles (HXScreenDC.cpp).
    Boolean open() override;
    Boolean close(Boolean force) override;
    uint2 getwidth() override { return width; }
    uint2 getheight() override { return height; }
    uint2 getmaxpoints() override { return 32767; }
    uint2 getvclass() override { return vclass; }
    uint2 getpad() override { return 32; }
    drawable *getroot() override { return root; }
    uint4 dtouint4(drawable *d) override;
    Boolean uint4topixmap(uint4 id, drawable *&d) override;
    Boolean uint4towindow(uint4 id, drawable *&d) override;

    // Colours (HXScreenDCColors.cpp).
    Boolean rawalloccolor(HXColor *color) override;
    void rawfreecolor(HXColor &) override {}
    void rawquerycolors(HXColor *colors, uint2 count) override;
    void rawquerycolor(HXColor &color) override;
    void rawcreatecmap() override {}
    void rawstorecolors() override;
    void getpaletteentry(uint4 index, HXColor &color) override;
    uint4 matchcolor(HXColor &color, Boolean exact) override;
    Boolean alloccolor(HXColor &color, Boolean layout) override;
    void freecolor(HXColor &color) override;
    void querycolor(HXColor &color, Boolean layout) override;
    void checklock() override;
    void fixcolors();
    // The palette of a screen of 8 bits or fewer (none on direct screens).
    const std::vector<HXRGB> *getpalette() const { return vclass == 3 ? &palette : nullptr; }
    // The use count of a palette entry.
    uint2 getusecount(uint4 index) const;

    // Pixmaps and image buffers (HXScreenDCPixmaps.cpp).
    drawable *createpixmap(uint2 width, uint2 height, uint2 depth, Boolean purge) override;
    // A 1-bit pixmap of the bits: a row of width bits, most significant first, in each
    // (width + 31) / 32 words; none without bits.
    drawable *createstipple(uint2 width, uint2 height, uint4 *bits) override;
    void freepixmap(drawable *&d) override;
    void resizepixmaps(drawable *&image, drawable *&mask, uint2 width, uint2 height,
                       drawable *&savedmask, drawable *&savedimage, uint2 savedwidth,
                       uint2 savedheight, HXBitmap *&maskbuffer, HXBitmap *&alphabuffer,
                       HXBitmap *&savedalpha) override;
    Boolean getpixmapgeometry(drawable *d, uint2 &width, uint2 &height, uint2 &depth) override;
    void putimage(HXBitmap *image, int2 sx, int2 sy, int2 dx, int2 dy, uint2 width,
                  uint2 height) override;
    HXBitmap *getimage(drawable *d, int2 x, int2 y, uint2 width, uint2 height,
                       Boolean platform) override;

    // Cursors (HXScreenDCCursors.cpp).
    void resetcursors() override;
    void setcursor(drawable *window, Cursor *cursor) override;
    Cursor *createcursor(drawable *mask, drawable *image, uint2 width, uint2 height, int2 xhot,
                         int2 yhot, HXColor *colors, uint2 ncolors) override;
    void freecursor(Cursor *cursor) override;
    // The cursor last given to a window (none before the first setcursor).
    const Cursor *getshowncursor() const { return shown; }
    // The cursor the pointer shows where it is now: over a window's content the one that
    // window was given, the arrow over the frames, the desk, the menu bar and open menus.
    const Cursor &pointercursor() const;
    // Hands that cursor to the source when it differs from the one it shows.
    void showpointer();

    // Regions (HXScreenDCRegions.cpp).
    OpaqueRgnHandle *createregion() override;
    void destroyregion(OpaqueRgnHandle *r) override;
    void unionrectwithregion(HXRectangle &rect, OpaqueRgnHandle *source,
                             OpaqueRgnHandle *dest) override;
    void subtractregion(OpaqueRgnHandle *a, OpaqueRgnHandle *b, OpaqueRgnHandle *result) override;
    void setoffsetregion(OpaqueRgnHandle *r, int2 x, int2 y) override;
    void setregion(OpaqueRgnHandle *r) override;

    // Snapshots (HXScreenDCSnapshot.cpp).
    // The composited screen as a PNG file.
    bool writescreenpng(const char *path);
    // A pixmap's pixels as a PNG file; false for a drawable the screen does not hold.
    bool writepixmappng(drawable *d, const char *path);

    // The layer below, for the windows' part and for tests.
    HXPixmap *getscreenpixmap() { return screen; }
    HXPort &getport() { return port; }
    // The drawable behind a handle or pointer the screen holds, else none.
    drawable *checkdrawable(drawable *d) const;
    // A drawable to copy from: this screen's own, or, for another screen (the printer),
    // one of the main screen's, whose pixmaps the cards' images keep.
    drawable *checksource(drawable *d) const;
    Cursor *checkcursor(Cursor *c) const;
    OpaqueRgnHandle *checkregion(OpaqueRgnHandle *r) const;

    // Windows (HXScreenDCWindows.cpp).
    // A new hidden window whose content covers rect (global coordinates), of a kind (the
    // Window_mode of its stack) and frame (HX_WF_ bits); none when the size is refused.
    drawable *newwindow(const HXRectangle &rect, const char *title, uint2 kind, uint2 frame);
    void openwindow(drawable *w, Boolean override) override;
    void closewindow(drawable *w) override;
    void destroywindow(drawable *&w) override;
    void raisewindow(drawable *w) override;
    void iconifywindow(drawable *w) override;
    void uniconifywindow(drawable *w) override;
    void setname(drawable *w, const char *title) override;
    void sync(drawable *w) override { flush(w); }
    void flush(drawable *w) override;
    void setinputfocus(drawable *w) override;
    Boolean getwindowgeometry(drawable *w, HXRectangle &rect) override;
    // Moves a window's content to x, y and gives it a new size (its contents are kept
    // where they fit).
    void movewindow(drawable *w, int2 x, int2 y);
    void sizewindow(drawable *w, uint2 width, uint2 height);
    // Gives a window the vertical origin top (0 or more): its content shows its own rows
    // from top down, and the rows above it are kept but hidden. With a height the content
    // takes that height too, in one step.
    void setwindoworigin(drawable *w, int2 top);
    void setwindoworigin(drawable *w, int2 top, uint2 height);
    // Gives a frameless window a shape (content coordinates): only its pixels show and
    // only they take the mouse. None makes it rectangular again.
    void setwindowshape(drawable *w, const HXRegion *shape);
    // The window record of a drawable the screen holds as a window, else none.
    HXWindow *getwindowrecord(drawable *w) const;
    // The part at a global point and the window there (none on the desk or menu bar).
    uint2 findwindow(int2 x, int2 y, drawable *&w) const;
    // Marks part of a window (content coordinates) to be drawn again.
    void invalwindow(drawable *w, const HXRectangle &rect);
    void boundrect(HXRectangle &rect, Boolean title, Window_mode mode) override;
    void dozoomwindow(drawable *w, uint2 part);
    // The visible windows front first (the backdrop not among them).
    const std::vector<drawable *> &getwindowlist() const { return windows; }
    drawable *getactivewindow() const { return activewindow; }
    uint2 getmenubarheight() const { return menubarheight; }
    void hidemenu() override;
    void showmenu() override;

    // The menu bar (HXScreenDCMenus.cpp): built by the event target from its menu bar group,
    // shown while it holds menus, tracked by a press in it and by command keys.
    void updatemenubar(Boolean force) override;
    // The menu and item (from 1) a press at a point of the bar chooses: the item under the
    // pointer where the press is let go, or, when it is let go where it went down (a click)
    // and leaves the menu open, where the next press in the menus is let go; false when
    // nothing was chosen: released off every item, a press outside the menus or on the
    // open menu's title, or Escape.
    Boolean menuselect(int4 x, int4 y, int2 &menuid, uint2 &item);
    // A command key's item in the menus; false when none has it.
    Boolean menukey(char key, int2 &menuid, uint2 &item);
    void beep() override;
    void getbeep(uint4 property, HXExecPoint &ep) override;
    void setbeep(uint4 property, int4 value) override;
    const char *getdisplayname() override;
    void getvendorstring(HXExecPoint &ep) override;
    void createbackdrop(const char *colour) override;
    void destroybackdrop() override;
    drawable *getbackdrop() const { return backdrop; }
    // A 64 by 64 pixmap in the background of a window kind.
    drawable *getbackpm(Window_mode mode, Boolean active);
    HXBitmap *snapshot(HXRectangle &rect, uint4 window, const char *display,
                       HXImage *image) override;
    // Brings the screen image up to date: the desk, the backdrop and the shown windows
    // with their frames, back to front.
    void composite();
    // While a shaped window shows and there is no backdrop, the part of the screen that
    // windows, the menu bar and open menus cover, and true: a display shows only that, so
    // that around a shape lies what lies behind the engine. False when all of it shows.
    bool shownarea(HXRegion &area) const;
    // Shows the windows on a source that shows them: at once when waiting is true (the
    // engine is about to sleep), else at most once a frame and for at most a quarter of the
    // time, so that drawing many times over does not hold input back.
    void show(bool waiting);
    void expose() override;

    // Events (HXScreenDCEvents.cpp).
    // Takes the source that input comes from (none: no input), and names the receiver of
    // window events.
    void setsource(HXEventSource *s);
    void settarget(HXEventTarget *t) { target = t; }
    HXEventTarget *gettarget() const { return target; }

    // The system clipboard (HXScreenDCClipboard.cpp): the display's, else the engine's own.
    HXSysClipboard *sysclipboard();
    // The display's primary selection; none without a display that has one.
    HXSysClipboard *primaryselection();
    // Empties the internal clipboard once another program has put something on the
    // display's: a paste then takes what it put there. With ask, the display is asked
    // who holds its clipboard now.
    void checkclipboard(bool ask);
    uint1 getselectiontype(Boolean clipboard) override;
    char *gettextselection(drawable *w, Boolean clipboard) override;
    Boolean grabselection(drawable *w, Boolean clipboard, char *data) override;
    HXImage *getimageselection(drawable *w, Boolean clipboard) override;
    void ungrabselection(Boolean clipboard) override;
    Boolean wait(real8 duration, Boolean dispatch, Boolean stoponevent) override;
    // One pass of input: true when something was handled.
    Boolean handle(real8 sleep, Boolean dispatch, Boolean stoponevent, Boolean &abort);
    Boolean dispatchevent(EventRecord &event, Boolean dispatch, Boolean &abort);
    // The mouse moved to a global point.
    void mfocus(EventRecord *event, int2 x, int2 y, Boolean dispatch);
    void activatewindow(drawable *w);
    void doredraw(EventRecord &update);
    void setmods(uint2 evmods);
    void clearmdown(uint2 button);
    void grabpointer(drawable *) override { grabbed = true; }
    void ungrabpointer() override { grabbed = false; }
    // Raw input from the source: updates the pointer, buttons and keys and posts the
    // platform event it makes. Sources and tests call it.
    void postraw(const HXRawEvent &e);
    // Nothing to do: only the main loop's dispatching wait runs, and no input waits.
    bool isidle() const;
    // Platform events posted and not yet taken.
    size_t countplatformevents() const { return platform.size(); }
    // The queue of events kept while not dispatching.
    uint4 countqueued() const;
    const EventRecord *getqueued(uint4 index) const;
    // Kinds of platform events.
    static constexpr uint2 EV_NULL = 0;
    static constexpr uint2 EV_MOUSEDOWN = 1;
    static constexpr uint2 EV_MOUSEUP = 2;
    static constexpr uint2 EV_KEYDOWN = 3;
    static constexpr uint2 EV_KEYUP = 4;
    static constexpr uint2 EV_AUTOKEY = 5;
    static constexpr uint2 EV_UPDATE = 6;
    static constexpr uint2 EV_OS = 15;
    static constexpr uint2 EV_HIGHLEVEL = 23;
    // The event kind the screen makes of its own beside the system's: the wheel (message:
    // the delta).
    static constexpr uint2 EV_WHEEL = 30;
    // The user closed the display's window, or an event script ends: after what came before.
    static constexpr uint2 EV_QUIT = 33;
    // Messages of operating-system events, in their top byte.
    static constexpr uint4 OS_MOUSEMOVED = 0xFA000000;
    static constexpr uint4 OS_SUSPENDRESUME = 0x01000000;
    // Where the source last put the pointer (global).
    void getpointer(int4 &x, int4 &y) const
    {
        x = pointerx;
        y = pointery;
    }

    // Input queries (HXScreenDCInput.cpp).
    Boolean abortkey() override;
    void querymouse(int2 &x, int2 &y) override;
    uint2 querymods() override;
    void setmouse(int2 x, int2 y) override;
    Boolean getmouse(uint2 button) override;
    Boolean getmouseclick(uint2 button) override;
    void flushevents(uint2 kind) override;
    Boolean istripleclick() override { return tripleclick; }
    void getkeysdown(HXExecPoint &ep) override;
    // Whether a key code is held, from the key map the source keeps up to date.
    bool iskeydown(uint2 code) const;

protected:
    uint2 width, height, depth;
    uint2 vclass = 5;
    HXPixmap *screen = nullptr;     // the composited screen image, owned
    drawable *root = nullptr;       // the whole screen as a drawable (getimage of none)
    drawable *hidden = nullptr;     // where drawing goes without a destination
    drawable *dest = nullptr;
    HXPort port;
    HXHandletable drawables;
    HXHandletable regions;
    HXHandletable cursors;

    // Drawing state.
    uint2 linewidth = 1;
    // Lines of style 2 (dashed) and 3 (double-dashed) take the dash list (all lengths 0:
    // solid); without one, the fixed dash pattern in place of the pen's pattern, which
    // comes back when they end.
    uint2 linestyle = 1;
    std::vector<uint1> dashlist;        // forgotten when the lines are solid again
    uint2 dashoffset = 0;
    bool patterndashed = false;
    HXPattern undashed = {};
    uint4 ink = 3;
    Boolean exposures = false;
    HXColor lastforeground = {};
    HXPixmap *tile = nullptr;       // the tile of the tiled fill, owned
    HXFontStruct *textfont = nullptr;

    // Colour state of a palette screen.
    std::vector<HXRGB> palette;
    Boolean directmap = false;
    Boolean fixedmap = false;
    Boolean fullmap = false;
    Boolean lockedmap = false;
    Boolean opened = false;

    // Regions.
    int2 regionx = 0, regiony = 0;

    const Cursor *shown = nullptr;
    uint4 busystep = 0;
    // What the source was last given to show: a copy, as cursors are freed.
    Cursor pointershape = {};
    bool pointershown = false;

    // Registers a new drawable over a pixmap it takes; none when the table is full.
    drawable *newdrawable(uint1 kind, HXPixmap *pixmap);
    void deletedrawable(drawable *d);
    // The pixmap that drawing goes to now.
    HXPixmap *destpixmap() { return dest != nullptr ? dest->pixmap : hidden->pixmap; }
    // The pen offset: half the line width.
    int2 penoffset() const { return (int2)(linewidth >> 1); }
    HXBox tobox(const HXRectangle &r) const;
    // The port's dashes and pattern from the line style and the dash list.
    void applydashes();
    // The common copier: both drawables already checked.
    void copybits(drawable *source, drawable *destination, int2 sx, int2 sy, uint2 width,
                  uint2 height, int2 dx, int2 dy, uint2 mode, HXRGB fore, HXRGB back);
    // The pixmap that a drawable's pixel values follow on this screen.
    std::vector<HXRGB> tablefordepth(uint2 depth) const;
    void freecolortable();

    // Windows.
    std::vector<drawable *> windows;    // every window made, front first, shown or not
    drawable *backdrop = nullptr;       // behind every window, or none
    HXColor backdropcolor = {};
    Boolean backdropallocated = false;
    drawable *backpm = nullptr;
    int2 backbrush = -1;
    uint2 menubarheight = 0;            // 0 while no menus are installed
    HXMenulist menus;
    // While a press tracks the bar: the title lit and the menus open, each with its box and
    // the item lit in it.
    int2 barhilite = 0;
    struct Openmenu {
        int2 id;
        HXBox box;
        uint2 hilited;
    };
    std::vector<Openmenu> openmenus;
    HXFontStruct *menufont();
    // Where the open menus may lie: the screen below the bar.
    HXBox menuroom() const;
    void drawmenubar();
    // Follows the pointer over the bar and its open menus.
    void trackmenus(int4 x, int4 y);
    // Tracks the pointer at a point and shows the menus as they are then.
    void menustep(int4 x, int4 y);
    // The id of the menu whose title lies at a point of the bar, else 0.
    int2 titleat(int4 x, int4 y);
    // The next input while the menus are open: what was kept while a script ran, then
    // what came since; false when none came in a short wait, with ended when none will.
    bool menuinput(EventRecord &e, bool &ended);
    // While menuselect runs, and the point its menus last followed.
    bool menutracking = false;
    int4 menux = 0, menuy = 0;
    Boolean menushown = true;
    HXRectangle usable = {0, 0, 0, 0};
    uint2 beeploudness = 100;           // the volume, 0-100
    uint2 beeppitch = 1440;
    uint2 beepduration = 500;
    uint4 beeps = 0;
    Boolean composited = false;         // the screen image matches the windows
    real8 lastflush = 0.0;              // when a flush last finished showing the screen
    real8 flushcost = 0.0;              // and how long that took
    HXFontStruct *titlefont = nullptr;  // owned: the window titles
    void drawframe(drawable *w);
    // Gives a window a new pixmap of nw by nh, keeping the pixels that fit at their places
    // and marking the rest to be drawn; false when the size is refused.
    bool repixmap(drawable *w, int4 nw, int4 nh);
    // Puts a window in front of the others of its layer, behind those of a higher one.
    void tofront(drawable *w);
    void drawdesk();
    void unlinkwindow(drawable *w);
    // The window of a drawable the screen holds, checked.
    drawable *checkwindow(drawable *w) const;
    // The frontmost visible window at a point.
    drawable *windowat(int4 x, int4 y) const;
    // A window's area that other windows cover, and part of a window to be drawn again,
    // in the window's own coordinates.
    virtual void coveredregion(drawable *w, HXRegion &covered);
    virtual void invalidate(drawable *w, const HXRegion &region);
    // Follows the pointer while a button is held, as a window is dragged, grown or a box
    // tracked; answers where it was released (global).
    void trackpointer(int4 &x, int4 &y, void (*step)(HXScreenDC &, drawable *, int4, int4),
                      drawable *w);
    // The window was closed while a handler runs (a close waits in the system's queue):
    // the engine then ends at once, the handler with it, where between handlers the close
    // waits its turn with the other input.
    bool closedinhandler() const;
    // Ends the engine for that close: "shutDown" goes out, every handler stops.
    void endclosed();

    // Events.
    HXEventSource *source = nullptr;    // owned
    HXSysClipboard *ownclipboard = nullptr;     // owned: the clipboard without a display
    HXEventTarget *target = nullptr;
    HXEventTarget *defaulttarget = nullptr;     // owned: does nothing
    std::deque<EventRecord> platform;   // the system's queue: posted, not yet taken
    HXEventnode *queue = nullptr;       // kept while not dispatching, oldest first
    Boolean waitdispatching = false;    // the innermost wait dispatches
    Boolean grabbed = false;
    Boolean pressed = false;
    Boolean doubleclick = false;
    Boolean tripleclick = false;
    drawable *activewindow = nullptr;
    drawable *mousewindow = nullptr;
    drawable *lastactive = nullptr;
    uint2 windowpart = 0;
    int4 mouseregionx = 0, mouseregiony = 0;    // the 1 by 1 mouse region
    uint4 lastuptime = 0;                       // ticks of the last mouse up
    int4 lastclickx = 0, lastclicky = 0;        // global: the last single click
    uint2 pressbutton = 1;
    drawable *lasttitlewindow = nullptr;        // the last press on a title bar, and when
    uint4 lasttitletime = 0;
    std::vector<drawable *> hiddenpalettes;     // hidden while the engine is switched out
    // The pointer and the keyboard as the source reported them.
    int4 pointerx = 0, pointery = 0;
    uint2 buttonsdown = 0;                      // bit n-1 for button n
    uint1 keymap[16] = {};
    uint2 transientmods = 0;                    // HX_EVM_ bits held for one scripted event
    // Input queries.
    uint4 nextabortcheck = 0;
    real8 lastgetmouse = 0.0;

    HXEventTarget *tg();
    // The window of the object the debugger traces, whose input is swallowed.
    drawable *tracedwindow();
    void enqueue(const EventRecord &e);
    // Takes the next platform event, waiting up to sleep seconds; false for none.
    bool nextplatformevent(real8 sleep, EventRecord &e);
    // Waits up to delay seconds for input, a wake-up or a socket, then takes what the
    // source has ready. True when a signal or a socket ended the wait.
    bool pump(real8 delay);
    void suspend(EventRecord &e);
    void resume();
    void mousedown(EventRecord &e, Boolean dispatch, Boolean &handled);
    Boolean mouseup(EventRecord &e, Boolean dispatch);
    void keydown(EventRecord &e, Boolean dispatch, Boolean &abort);
    uint2 heldmods() const;
};

// The tick count of the event clock: sixtieths of a second.
uint4 HXS_ticks();
// A new screen for the engine: window-less with windowless, else one with windows whose
// input is the event script named by HXEVENTS when set, else a real window when a display
// is there (DISPLAY set), else none (a headless screen that nobody feeds). None, with the
// reason on standard error, when the event script has lines that cannot be read or cannot
// be read at all, or when the display cannot be opened.
HXUIDC *HXS_newscreen(bool windowless);

// The QuickDraw-style transfer mode of an ink (0-25), and of the pen (pattern modes).
uint2 HXS_inkmode(uint4 ink);
uint2 HXS_penmode(uint4 ink);
// The largest power of two not above n, at least 4.
uint2 HXS_powerof2(uint2 n);

#endif
