// The stack window: opening in a mode with its placement and open messages, making and
// re-making the platform window, its geometry, title, iconifying, adopting windows and
// the cursor.
//
// The window is made once (realize) and kept while the stack is closed, unless
// "destroywindow" is set or the mode changes. The buffer is the window itself or a
// separate pixmap of the stack's size (Parts of drawing: HXStackDraw.cpp).
#include "stacks/HXStack.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/HXDC.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXGroup.h"
#include "screen/HXScreenDC.h"
#include "script/HXHandler.h"
#include "stacks/HXStacklist.h"
#include "stacks/HXTooltip.h"
#include "system/HXSystem.h"

namespace {

// The screen with windows; none for the window-less one. A plain script run under an
// event script has windows too.
HXScreenDC *windowscreen()
{
    return HXscreen != nullptr ? HXscreen->windowscreen() : nullptr;
}

// Platform window definitions and the frame each draws. Definitions that may carry a
// close box get it only when the decorations allow one.
struct Windowdef {
    uint2 def;
    uint2 frame;
    bool closable;
};

const Windowdef windowdefs[] = {
    {0, HX_WF_TITLE | HX_WF_GROW | HX_WF_BORDER, true},                   // document
    {4, HX_WF_TITLE | HX_WF_BORDER, true},                                // no grow box
    {8, HX_WF_TITLE | HX_WF_ZOOM | HX_WF_GROW | HX_WF_BORDER, true},      // zoomable
    {1, HX_WF_BORDER, false},                                             // dialog box
    {2, HX_WF_BORDER, false},                                             // plain box
    {5, HX_WF_TITLE | HX_WF_BORDER, false},                               // movable modal
    {1042, HX_WF_BORDER, false},
    {1043, HX_WF_TITLE | HX_WF_BORDER, false},
    {1057, HX_WF_TITLE | HX_WF_BORDER, true},                             // floating
    {1071, HX_WF_TITLE | HX_WF_ZOOM | HX_WF_GROW | HX_WF_BORDER, true},
    {2049, HX_WF_TITLE | HX_WF_BORDER, true},
    {2065, 0, false},                                                     // borderless
};

// The cursor number of each tool; tools not listed show the plus (13).
struct Toolcursor {
    Tool tool;
    uint2 cursor;
};

const Toolcursor toolcursors[] = {
    {T_BRUSH, 2}, {T_BUCKET, 5}, {T_DROPPER, 12}, {T_ERASER, 4}, {T_HELP, 15},
    {T_PENCIL, 11}, {T_POINTER, 1}, {T_SPRAY, 3},
};

const uint2 CURSOR_HAND = 8;
const uint2 CURSOR_IBEAM = 9;
const uint2 CURSOR_PLUS = 13;
const uint2 CURSOR_BUSY = 16;

// The requests for the text cursor, engine-wide.
uint2 ibeams = 0;

// While a resize made for a change of the menu-bar scroll runs: a resizeStack handler that
// changes the group again leaves that to the next change, not to another resize.
bool following = false;

// A formatted text as new[].
char *newformat(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    char *text = new char[n < 0 ? 1 : n + 1];
    if (n < 0)
        text[0] = '\0';
    else
        vsnprintf(text, (size_t)n + 1, format, again);
    va_end(again);
    return text;
}

bool menumode(uint2 mode)
{
    return mode == WM_PULLDOWN || mode == WM_POPUP || mode == WM_CASCADE
           || (mode == WM_OPTION && HXlook != LF_WIN95);
}

} // namespace

uint2 HXStack::getmode() const
{
    if (opened == 0)
        return 0;
    return isiconic() ? (uint2)WM_ICONIC : (uint2)mode;
}

void HXStack::raise()
{
    drawable *w = getwindow();
    if (HXscreen == nullptr || w == nullptr)
        return;
    HXscreen->raisewindow(w);
    HXscreen->setinputfocus(w);
}

// Opening.

Boolean HXStack::openrect(const HXRectangle &r, uint2 wmode)
{
    if (getstate(HX_STACK_S_DELETING | HX_STACK_S_CLOSING | HX_STACK_S_OPENING))
        return true;
    if (wmode == WM_STACK_STYLE)
        wmode = opened != 0 ? (uint2)mode
                : userlevel() == 0 ? (uint2)WM_TOP_LEVEL : (uint2)(userlevel() + 2);
    if (wmode == WM_TOP_LEVEL && islocked())
        wmode = WM_TOP_LEVEL_LOCKED;

    if (opened != 0 && wmode == mode) {
        if (isiconic()) {
            if (HXscreen != nullptr && window != nullptr)
                HXscreen->uniconifywindow(window);
            setstate(false, HX_STACK_S_ICONIC);
            if (HXiconifiedstacks > 0)
                HXiconifiedstacks--;
        } else if (getslocked() || HXlockscreen != 0)
            setstate(true, HX_STACK_S_REOPEN);
        else {
            if (HXscreen != nullptr && window != nullptr)
                HXscreen->raisewindow(window);
            if (mode <= WM_MODELESS || mode == WM_MODAL)
                kfocusset(nullptr);
        }
        if (HXstacks != nullptr)
            HXstacks->bringtofront(this);
        if (getflag(HX_STACK_DYNAMIC_PATHS))
            HXdynamiccard = curcard;
        return true;
    }

    if (opened != 0) {
        // Reopening in another mode closes without messages; the lock goes back at once
        // so that the open messages below are delivered. The rows the window hides come
        // back with its end below; a window that stays keeps hiding them.
        HXScoped locked(HXlockmessages, true);
        close();
    }

    HXScreenDC *sc = windowscreen();
    if (getstate(HX_STACK_S_FOREIGN))
        mode = (uint1)wmode;
    // The window kept by a close is made again for another mode.
    if (wmode != mode && window != nullptr && HXscreen != nullptr)
        dropwindow();
    mode = (uint1)wmode;
    if (window == nullptr)
        realize();
    if (buffer == nullptr)
        buffer = window;
    if (getflag(HX_STACK_ALWAYS_BUFFER))
        (void)createpixmap(false);

    if (substacks != nullptr)
        opened++;
    else
        HXObject::open();

    // Placement by mode.
    switch (mode) {
    case WM_MODAL:
    case WM_CENTERED:
        positionrel(r, OP_CENTER, OP_MIDDLE);
        break;
    case WM_OPTION:
        if (HXlook != LF_WIN95) {
            positionrel(r, OP_CENTER, OP_NONE);
            rect.y = (int2)(r.y + r.height / 2 - menuy);
            break;
        }
        // Placed as a pulldown.
        [[fallthrough]];
    case WM_PULLDOWN:
    case WM_COMBO:
    case WM_TOOLTIP: {
        rect.x = r.x;
        int4 screenh = HXscreen != nullptr ? HXscreen->getheight() : 0;
        bool fitsbelow = screenh - 8 >= (int4)r.y + rect.height + r.height;
        if (!fitsbelow && (int4)r.y - rect.height > 8)
            positionrel(r, OP_NONE, OP_TOP);
        else
            positionrel(r, OP_NONE, OP_BOTTOM);
        break;
    }
    case WM_POPUP: {
        int2 mx, my;
        if (HXmousestackptr != nullptr) {
            mx = (int2)(HXmousex + HXmousestackptr->rect.x);
            my = (int2)(HXmousey + HXmousestackptr->rect.y - HXmousestackptr->getorigin());
        } else if (HXscreen != nullptr)
            HXscreen->querymouse(mx, my);
        else
            mx = my = 0;
        rect.x = mx;
        rect.y = my;
        break;
    }
    case WM_CASCADE:
        rect.x = (int2)(r.x + r.width - 4);
        rect.y = (int2)(r.y - 4);
        break;
    default:
        break;
    }

    if (cards == nullptr) {
        HXCard *blank = HXtemplatecard != nullptr ? new HXCard(*HXtemplatecard) : new HXCard;
        blank->setparent(this);
        blank->setid(newid());
        blank->appendto(cards);
        indexcard(blank);
        cardsmoved();
    }
    if (curcard == nullptr)
        curcard = cards;

    HXScoped screen(HXlockscreen, HXlockscreen + 1);
    sethints();
    if (HXstacks != nullptr)
        HXstacks->add(this);
    setstate(true, HX_STACK_S_SCREEN_LOCKED);
    curcard->open();
    if (HXscreen != nullptr && !HXlockcolormap)
        HXscreen->setcmap(this);
    curcard->resize(rect.width, cardheight());
    clearredraw();
    // The lock of the moment ends before the interface state is saved: the state restored
    // at the end must hold the caller's lock count, not this one on top of it.
    screen.restore();
    HXSaveprops saved;
    HXU_saveprops(saved);
    if (mode >= WM_MODELESS)
        HXU_resetprops(true);

    HXRectangle before = rect;
    if (!getflag(HX_STACK_FORMAT_FOR_PRINTING) && !getstate(HX_STACK_S_POSITION_SET)
        && windowscreen() != nullptr) {
        Boolean title = !getflag(HX_STACK_DECORATIONS) || (decorations & HX_DECOR_TITLE) != 0;
        HXscreen->boundrect(rect, title, (Window_mode)mode);
    }
    int2 leftafter = rect.x;

    // A modal stack shows whole before an interrupt is taken: what comes while it opens,
    // its own handlers running or not, is for its loop.
    HXScoped opening(HXdispatchlevel, mode == WM_MODAL ? HX_DISPATCH_OPENING : HXdispatchlevel);

    // The preOpen messages. A handler may change the card; opening then goes on.
    setstate(true, HX_STACK_S_OPENING);
    if (getflag(HX_STACK_DYNAMIC_PATHS))
        HXdynamiccard = curcard;
    HXCard *card = curcard;
    Boolean failed = curcard->message(HXpreopenstackstring) == ES_ERROR;
    if (!failed && curcard == card && opened != 0)
        failed = !curcard->groupmessage(HXpreopenbackgroundstring, nullptr);
    if (!failed && curcard == card && opened != 0)
        failed = curcard->message(HXpreopencardstring) == ES_ERROR;
    if (opened == 0) {
        // A handler closed the stack.
        setstate(false, HX_STACK_S_OPENING | HX_STACK_S_SCREEN_LOCKED);
        if (mode >= WM_MODELESS)
            HXU_restoreprops(saved);
        return true;
    }
    if (failed && curcard == card) {
        setgeom();
        setstate(false, HX_STACK_S_OPENING | HX_STACK_S_SCREEN_LOCKED | HX_STACK_S_KFOCUSED);
        if (buffer != window && buffer != nullptr)
            redrawpm(curcard->getrect());
        if (HXscreen != nullptr && window != nullptr && getflag(OF_VISIBLE))
            HXscreen->openwindow(window, mode > WM_MODAL);
        HXU_restoreprops(saved);
        return false;
    }

    if (menumode(mode)) {
        rect.x = leftafter;
        rect.y = before.y;
        rect.height = before.height;
        if (menuheight == 0)
            menuheight = before.height;
        int4 mbar = sc != nullptr ? sc->getmenubarheight() : 0;
        int4 screenh = HXscreen != nullptr ? HXscreen->getheight() : 0;
        int4 toplimit = mbar + 8, bottomlimit = screenh - 8;
        int2 oldtop = rect.y;
        if (rect.y < toplimit)
            rect.y = (int2)toplimit;
        if ((int4)rect.y + rect.height > bottomlimit) {
            if (mode == WM_PULLDOWN)
                rect.height = (uint2)std::max<int4>(bottomlimit - rect.y, 1);
            else if (rect.height > bottomlimit - toplimit) {
                rect.y = (int2)toplimit;
                rect.height = (uint2)std::max<int4>(screenh - mbar - 16, 1);
            } else
                rect.y = (int2)(bottomlimit - rect.height);
        }
        minheight = maxheight = rect.height;
        if (rect.y != oldtop)
            scrollmenu((int2)(oldtop - rect.y), false);
        if (mode == WM_CASCADE && leftafter != before.x)
            rect.x = (int2)(r.x + 4 - rect.width);
    }

    setgeom();
    setstate(false, HX_STACK_S_SCREEN_LOCKED);
    // A resizeStack handler of the open that moved the menu-bar group.
    if (scrollmoved())
        setgeom();
    if (curcard == card) {
        if ((mode == WM_TOP_LEVEL || mode == WM_TOP_LEVEL_LOCKED) && HXrecent != nullptr
            && !HXlockrecent)
            HXrecent->addcard(curcard);
        setwindowname();
        if (buffer != window && buffer != nullptr && HXlockscreen == 0)
            redrawpm(curcard->getrect());
    }
    if (mode == WM_TOP_LEVEL || mode == WM_TOP_LEVEL_LOCKED)
        HXtopstackptr = this;

    card = curcard;
    Boolean shown = getflag(OF_VISIBLE) && window != nullptr && HXscreen != nullptr;
    if (shown) {
        setredraw(curcard->getrect());
        HXscreen->openwindow(window, mode > WM_MODAL);
        if (getstate(HX_STACK_S_POSITION_SET))
            setgeom();
        if (mode >= WM_TOP_LEVEL && mode <= WM_MODAL) {
            HXscreen->waitconfigure(window);
            HXscreen->waitreparent(window);
            configure();
            HXscreen->expose();
        }
    }
    failed = curcard->message(HXopenstackstring) == ES_ERROR;
    if (!failed && curcard == card && opened != 0)
        failed = !curcard->groupmessage(HXopenbackgroundstring, nullptr);
    if (!failed && curcard == card && opened != 0)
        failed = curcard->message(HXopencardstring) == ES_ERROR;
    setstate(false, HX_STACK_S_OPENING);
    if (failed && curcard == card && opened != 0) {
        HXU_restoreprops(saved);
        return false;
    }
    if (shown && opened != 0 && HXmousestackptr == this)
        resetcursor(true);
    if (mode == WM_MODAL && shown) {
        // From here the loop dispatches: an interrupt its wait takes is for the handler that
        // opened the stack.
        HXdispatchlevel = HXhandlerdepth + 1;
        Boolean interrupted = false;
        while (opened != 0 && mode == WM_MODAL && !HXquit) {
            HXU_resetprops(true);
            HXscreen->siguser();
            if (HXscreen->wait(10.0, true, true))
                interrupted = true;
        }
        if (HXquit)
            HXinterrupt = false;
        else if (interrupted)
            HXabortsignal = 1;   // for the handler that waited on the stack, now it is closed
    }
    if (mode >= WM_MODELESS)
        HXU_restoreprops(saved);
    // The engine quits (its window closed meanwhile): the handler that opened the stack
    // ends with the rest, past the shutDown already sent.
    if (HXquit)
        HXexitall = true;
    return true;
}

void HXStack::realize()
{
    HXScreenDC *sc = windowscreen();
    if (sc == nullptr || window != nullptr) {
        // Without a screen of windows the externals still load.
        if (sc == nullptr)
            start_externals();
        return;
    }
    uint2 def = getWinStyle();
    uint2 frame = HX_WF_TITLE | HX_WF_BORDER;
    Boolean closable = false;
    for (const Windowdef &d : windowdefs)
        if (d.def == def) {
            frame = d.frame;
            closable = d.closable;
            break;
        }
    if (closable && (!getflag(HX_STACK_DECORATIONS) || (decorations & HX_DECOR_CLOSE) != 0))
        frame |= HX_WF_CLOSE;
    // A shaped window has no frame: only the shape shows and takes the mouse.
    loadwindowshape();
    if (windowshaperegion != nullptr)
        frame = 0;
    HXRectangle r = rect;
    if (r.width == 0)
        r.width = 1;
    if (r.height == 0)
        r.height = 1;
    window = sc->newwindow(r, name != nullptr ? gettitletext() : "", mode, frame);
    if (window != nullptr && windowshaperegion != nullptr)
        sc->setwindowshape(window, &windowshaperegion->region);
    if (buffer == nullptr)
        buffer = window;
    start_externals();
}

void HXStack::loadwindowshape()
{
    if (windowshape == 0)
        return;
    destroywindowshape();
    // A player's id, like an id that names nothing, gives no region: only a mask does.
    HXObject *o = getobjid(CT_IMAGE, windowshape);
    if (o == nullptr)
        return;
    HXImage *image = static_cast<HXImage *>(o);
    image->setflag(true, IF_ALWAYS_BUFFER);
    image->open();
    windowshaperegion = image->makewindowregion();
    image->close();
}

void HXStack::destroywindowshape()
{
    if (windowshaperegion != nullptr && HXscreen != nullptr)
        HXscreen->destroyregion(windowshaperegion);
    windowshaperegion = nullptr;
}

void HXStack::dropwindow()
{
    // freepixmap leaves the window as the buffer: the new window gets it.
    freepixmap();
    rect.height = cardheight();
    stop_externals();
    HXscreen->destroywindow(window);
    window = nullptr;
    buffer = nullptr;
    cursor = nullptr;
    delete[] windowtitle;
    windowtitle = nullptr;
}

void HXStack::reopenwindow()
{
    if (getstate(HX_STACK_S_FOREIGN) || opened == 0 || windowscreen() == nullptr)
        return;
    HXscreen->closewindow(window);
    dropwindow();
    if (userlevel() != 0)
        mode = (uint1)(userlevel() + 2);
    setstate(true, HX_STACK_S_SCREEN_LOCKED);
    realize();
    sethints();
    setgeom();
    setstate(false, HX_STACK_S_SCREEN_LOCKED);
    setwindowname();
    if (getflag(HX_STACK_ALWAYS_BUFFER))
        (void)createpixmap(true);
    if (window != nullptr && getflag(OF_VISIBLE)) {
        setredraw(curcard != nullptr ? curcard->getrect() : HXRectangle{0, 0, rect.width,
                                                                         rect.height});
        HXscreen->openwindow(window, mode > WM_MODAL);
    }
}

uint2 HXStack::getWinStyle() const
{
    if (getflag(HX_STACK_DECORATIONS)) {
        if (decorations & HX_DECOR_NUMERIC)
            return (uint2)(decorations & 0x7FFF);
        if (decorations == 0)
            return 2065;
    }
    Boolean defaults = !getflag(HX_STACK_DECORATIONS);
    Boolean title = defaults || (decorations & HX_DECOR_TITLE) != 0;
    Boolean resizable = getflag(HX_STACK_RESIZABLE);
    switch (mode) {
    case WM_PALETTE:
        // The system here is always of the newer kind.
        if (!title)
            return 2;
        return resizable ? 1071 : 1057;
    case WM_TOP_LEVEL:
    case WM_TOP_LEVEL_LOCKED:
    case WM_MODELESS:
        if (!resizable)
            return 4;
        return defaults || (decorations & HX_DECOR_MAXIMIZE) != 0 ? 8 : 0;
    case WM_MODAL:
        return title ? 1043 : 1042;
    default:
        return 2065;
    }
}

void HXStack::sethints()
{
    // A menu keeps its full height: opening fits it to the screen and scrolls the rest.
    if (opened == 0 || !getflag(HX_STACK_RESIZABLE) || windowscreen() == nullptr
        || menumode(mode))
        return;
    uint2 sw = HXscreen->getwidth(), sh = HXscreen->getheight();
    uint2 w = rect.width;
    w = std::max(w, minwidth);
    w = std::min(w, maxwidth);
    w = std::min(w, sw);
    // The rows a kept window hides under the menu-bar group count towards the minimum:
    // a window that the group leaves short is not made taller, nor its card with it.
    int4 h = rect.height;
    h = std::max<int4>(h, (int4)minheight - getorigin());
    h = std::min<int4>(h, maxheight);
    h = std::min<int4>(h, sh);
    rect.width = w;
    rect.height = (uint2)h;
}

void HXStack::setgeom()
{
    HXScreenDC *sc = windowscreen();
    if (sc == nullptr || window == nullptr)
        return;
    // The size before the menu-bar scroll moves: showmenubar gives the window its new
    // height with the origin, and the resize below is told of it.
    HXRectangle now;
    if (!sc->getwindowgeometry(window, now))
        return;
    HXWindow *w = sc->getwindowrecord(window);
    if (w == nullptr)
        return;
    showmenubar();
    if (!w->visible) {
        if (now.x != rect.x || now.y != rect.y)
            sc->movewindow(window, rect.x, rect.y);
        if (now.width != rect.width || now.height != rect.height) {
            sc->sizewindow(window, rect.width, rect.height);
            resize(now.width, now.height);
        }
        setstate(false, HX_STACK_S_REOPEN | HX_STACK_S_POSITION_SET);
        return;
    }
    if (now.x != rect.x || now.y != rect.y) {
        sc->movewindow(window, rect.x, rect.y);
        setstate(true, HX_STACK_S_POSITION_SET);
    }
    if (now.width != rect.width || now.height != rect.height) {
        sc->sizewindow(window, rect.width, rect.height);
        resize(now.width, (uint2)(now.height + getorigin()));
    }
    setstate(false, HX_STACK_S_REOPEN);
}

void HXStack::setrect(const HXRectangle &r)
{
    if (r.x != rect.x || r.y != rect.y)
        setstate(true, HX_STACK_S_POSITION_SET);
    uint2 oldy = (uint2)rect.y;
    int2 oldx = rect.x;
    rect = r;
    menuheight = 0;
    menuscroll = 0;
    if (opened == 0 || window == nullptr)
        return;
    if (mode == WM_PULLDOWN || mode == WM_OPTION) {
        rect.x = oldx;
        rect.y = (int2)oldy;
        minheight = maxheight = menuheight = rect.height;
    }
    if (HXlockscreen != 0 || getslocked())
        setstate(true, HX_STACK_S_REOPEN);
    else
        setgeom();
}

void HXStack::configure()
{
    if (HXlockscreen != 0 || opened == 0 || HXscreen == nullptr || window == nullptr)
        return;
    HXRectangle r;
    if (!HXscreen->getwindowgeometry(window, r))
        return;
    if (r.width != 0 && r.height != 0 && (r.width != rect.width || r.height != rect.height)) {
        uint2 ow = rect.width, oh = rect.height;
        rect.width = r.width;
        rect.height = r.height;
        resize(ow, oh);
    }
    if (!(r.x == -1 && r.y == -1) && (r.x != rect.x || r.y != rect.y)) {
        rect.x = r.x;
        rect.y = r.y;
        setstate(true, HX_STACK_S_POSITION_SET);
        if (curcard != nullptr)
            (void)curcard->message(HXmovestackstring, rect.x, rect.y);
    }
}

void HXStack::resize(uint2 oldwidth, uint2 oldheight)
{
    if (buffer != nullptr && buffer != window) {
        freepixmap();
        (void)createpixmap(false);
    }
    if (curcard == nullptr)
        return;
    Boolean waslocked = getslocked();
    setstate(true, HX_STACK_S_SCREEN_LOCKED);
    curcard->resize(rect.width, cardheight());
    (void)curcard->message(HXresizestackstring, rect.width, rect.height, oldwidth, oldheight);
    if (!waslocked) {
        setstate(false, HX_STACK_S_SCREEN_LOCKED);
        // A handler that moved the menu-bar group gets the window it asked for.
        if (!following && opened != 0 && curcard != nullptr && scrollmoved()) {
            HXScoped once(following, true);
            setgeom();
            return;
        }
        if (curcard != nullptr)
            redraw(curcard->getrect());
    }
}

void HXStack::position(const char *geometry)
{
    if (geometry == nullptr)
        return;
    // "WxH+X+Y" with every part optional; all of it read sets the position.
    int w = -1, h = -1, x = 0, y = 0, n = 0;
    bool whole = false;
    if (sscanf(geometry, "%dx%d%d%d%n", &w, &h, &x, &y, &n) == 4 && geometry[n] == '\0')
        whole = true;
    else if (sscanf(geometry, "%d%d%n", &x, &y, &n) == 2 && geometry[n] == '\0')
        whole = true, w = h = -1;
    else
        return;
    if (w > 0 && h > 0 && w < 32768 && h < 32768) {
        rect.width = (uint2)w;
        rect.height = (uint2)h;
    }
    rect.x = (int2)x;
    rect.y = (int2)y;
    if (whole)
        setstate(true, HX_STACK_S_POSITION_SET);
}

HXRectangle HXStack::getminmax() const
{
    auto cap = [](uint4 v) { return (uint2)std::min<uint4>(v, 32767); };
    return {(int2)cap(minwidth), (int2)cap(minheight), cap((uint4)maxwidth + 1),
            cap((uint4)maxheight + 1)};
}

void HXStack::getminmax(HXRectangle &min, HXRectangle &max) const
{
    min = {0, 0, minwidth, minheight};
    max = {0, 0, maxwidth, maxheight};
}

uint2 HXStack::getscroll() const
{
    if (getstate(HX_STACK_S_EDIT_MENUS) || menubar == nullptr || curcard == nullptr)
        return 0;
    HXControl *group = curcard->getchild(CT_EXPRESSION, HXString(menubar), CT_GROUP,
                                         CT_UNDEFINED);
    if (group == nullptr || group->getopened() == 0 || !group->getflag(OF_VISIBLE))
        return 0;
    // The origin is a row of the window's pixmap: a group above the card hides nothing.
    int4 bottom = (int4)group->getrect().y + group->getrect().height;
    return (uint2)std::clamp<int4>(bottom, 0, INT16_MAX);
}

uint2 HXStack::getorigin() const
{
    HXScreenDC *sc = windowscreen();
    HXWindow *w = sc != nullptr ? sc->getwindowrecord(window) : nullptr;
    return w != nullptr ? (uint2)w->origin : 0;
}

uint2 HXStack::cardheight() const
{
    return (uint2)std::min<int4>((int4)rect.height + getorigin(), UINT16_MAX);
}

namespace {

// The origin the menu-bar scroll asks of a stack's window: the scroll, but a row short of
// the card's height when the group reaches that far, so that the window keeps a row. A
// group edited on its own shows on a card of its own, which has no menu-bar group: the
// window keeps the origin of the card it goes back to.
int4 wantedorigin(const HXStack *s, int4 origin)
{
    if (s->isediting())
        return origin;
    return std::min<int4>(s->getscroll(), std::max<int4>(s->cardheight() - 1, 0));
}

} // namespace

Boolean HXStack::scrollmoved() const
{
    HXScreenDC *sc = windowscreen();
    HXWindow *w = sc != nullptr ? sc->getwindowrecord(window) : nullptr;
    return w != nullptr && w->origin != wantedorigin(this, w->origin);
}

void HXStack::showmenubar()
{
    HXScreenDC *sc = windowscreen();
    HXWindow *w = sc != nullptr ? sc->getwindowrecord(window) : nullptr;
    if (w == nullptr)
        return;
    int4 top = wantedorigin(this, w->origin);
    if (top == w->origin)
        return;
    // The window gives back the rows it hid and hides the new ones in one step, its
    // pixmap as tall as the card throughout.
    int4 height = (int4)cardheight() - top;
    sc->setwindoworigin(window, (int2)top, (uint2)height);
    if (w->origin != top)
        return;
    rect.height = (uint2)height;
    if (buffer != window && buffer != nullptr)
        scrollpm(buffer, (int2)top);
}

void HXStack::followmenubar()
{
    // A closing stack keeps its window's origin for the next open.
    if (opened == 0 || window == nullptr || getstate(HX_STACK_S_DELETING | HX_STACK_S_CLOSING)
        || !scrollmoved())
        return;
    // While the stack opens, changes cards or resizes, that step looks again when its
    // messages are sent (or the redraw pass after a screen lock does). A locked screen
    // holds back the drawing only.
    if (getslocked())
        setstate(true, HX_STACK_S_REOPEN);
    else
        setgeom();
}

void HXStack::scrollpm(drawable *d, int2 offset)
{
    // A separate buffer is card-sized and drawn in card coordinates already; only a window
    // shows part of its pixmap.
    HXScreenDC *sc = windowscreen();
    if (sc != nullptr && sc->getwindowrecord(d) != nullptr)
        sc->setwindoworigin(d, offset);
}

void HXStack::drawgrowicon(const HXRectangle &)
{
    // The screen's window frame draws the grow box over the content itself.
}

// Iconifying.

void HXStack::iconify()
{
    if (isiconic())
        return;
    if (HXtooltip != nullptr)
        HXtooltip->settip(nullptr);
    HXiconifiedstacks++;
    setstate(true, HX_STACK_S_ICONIC);
    if (HXstacks != nullptr)
        HXstacks->top(nullptr);
    freepixmap();
    if (curcard != nullptr)
        (void)curcard->message(HXiconifystackstring);
}

void HXStack::uniconify()
{
    if (!isiconic())
        return;
    if (HXiconifiedstacks > 0)
        HXiconifiedstacks--;
    setstate(false, HX_STACK_S_ICONIC);
    if (HXstacks != nullptr)
        HXstacks->bringtofront(this);
    if (getflag(HX_STACK_ALWAYS_BUFFER))
        (void)createpixmap(false);
    if (curcard != nullptr) {
        (void)curcard->message(HXuniconifystackstring);
        redraw(curcard->getrect());
    }
    resetcursor(true);
    setwindowname();
}

// Windows made elsewhere.

Boolean HXStack::takewindow(HXStack *other)
{
    if (other == nullptr || other == this)
        return false;
    HXCard *ocard = other->curcard;
    if (ocard != nullptr) {
        if (ocard->message(HXclosecardstring) == ES_ERROR
            || !ocard->groupmessage(HXclosebackgroundstring, nullptr)
            || ocard->message(HXclosestackstring) == ES_ERROR)
            return false;
    }
    if (window != nullptr) {
        freepixmap();
        stop_externals();
        if (HXscreen != nullptr)
            HXscreen->destroywindow(window);
        window = nullptr;
        cursor = nullptr;
        delete[] windowtitle;
        windowtitle = nullptr;
    }
    delete[] other->windowtitle;
    other->windowtitle = nullptr;
    // This stack takes the window with the rows its origin hides; the other, left without
    // a window, is as tall as its card again.
    HXRectangle shown = other->rect;
    other->rect.height = other->cardheight();
    window = other->window;
    buffer = other->buffer == other->window ? window : other->buffer;
    iconid = other->iconid;
    other->window = nullptr;
    other->buffer = nullptr;
    const uint4 notaken = HX_STACK_S_DELETING | HX_STACK_S_CLOSING | HX_STACK_S_OPENING;
    state = (state & notaken) | (other->state & ~notaken);
    const uint4 taken = HX_STACK_STYLE | HX_STACK_ALWAYS_BUFFER | HX_STACK_CANT_MODIFY
                        | HX_STACK_DECORATIONS | HX_STACK_RESIZABLE;
    flags = (flags & ~taken) | (other->flags & taken);
    decorations = other->decorations;
    rect = shown;
    minwidth = other->minwidth;
    minheight = other->minheight;
    maxwidth = other->maxwidth;
    maxheight = other->maxheight;
    mode = other->mode;
    if (HXmousestackptr == other)
        HXmousestackptr = this;
    return true;
}

Boolean HXStack::setwindow(drawable *w)
{
    // The geometry is the adopted window's own, not that of the window it replaces.
    HXRectangle r;
    if (w == nullptr || HXscreen == nullptr || !HXscreen->getwindowgeometry(w, r))
        return false;
    rect = r;
    window = w;
    if (buffer == nullptr)
        buffer = w;
    setstate(true, HX_STACK_S_FOREIGN);
    return true;
}

void HXStack::setwindowname()
{
    if (opened == 0 || name == nullptr || window == nullptr)
        return;
    if (HXlockscreen != 0 || getslocked()) {
        setstate(true, HX_STACK_S_TITLE);
        delete[] windowtitle;
        windowtitle = nullptr;
        return;
    }
    const char *t = title != nullptr ? title : name;
    char *text;
    if (editing != nullptr) {
        const char *g = editing->getname() != nullptr ? editing->getname() : "";
        text = newformat("%s (%s \"%s\")", t, HXbackgroundstring, g);
    } else {
        uint4 ncards = 0;
        (void)count(CT_CARD, CT_UNDEFINED, nullptr, ncards);
        uint4 number = 0;
        if (curcard != nullptr)
            (void)count(CT_CARD, CT_UNDEFINED, curcard, number);
        if (title == nullptr && mode == WM_TOP_LEVEL)
            text = ncards <= 1 ? newformat("%s *", t) : newformat("%s (%d) *", t, number);
        else if (title == nullptr && mode == WM_TOP_LEVEL_LOCKED && ncards > 1)
            text = newformat("%s (%d)", t, number);
        else
            text = strclone(t);
    }
    if (windowtitle == nullptr || strcmp(text, windowtitle) != 0) {
        delete[] windowtitle;
        windowtitle = text;
        if (HXscreen != nullptr)
            HXscreen->setname(window, windowtitle);
    } else
        delete[] text;
    setstate(false, HX_STACK_S_TITLE);
}

void HXStack::updatemenubar()
{
    if (opened == 0 || !getstate(HX_STACK_S_KFOCUSED) || HXlockmenus)
        return;
    Boolean editmenus = getstate(HX_STACK_S_EDIT_MENUS);
    if (menubar == nullptr
        || (editmenus && (mode <= WM_MODELESS || mode == WM_MODAL))
        || (gettool() != T_BROWSE && HXdefaultmenubar != nullptr))
        HXmenubar = nullptr;
    else
        HXmenubar = getbackground(CT_EXPRESSION, HXString(menubar), CT_GROUP);
    if (HXscreen != nullptr)
        HXscreen->updatemenubar(false);
}

HXStack *HXStack::findstackd(drawable *w)
{
    if (w == nullptr)
        return nullptr;
    if (window == w)
        return this;
    for (HXStack *s : HXDL_ring(substacks)) {
        if (s->window == w)
            return s;
    }
    return nullptr;
}

// The cursor.

uint2 HXStack::getcursor() const
{
    Tool tool = gettool();
    if (controls != nullptr && controls->gettype() == CT_MAGNIFIER)
        tool = HXcurtool;
    for (const Toolcursor &t : toolcursors)
        if (t.tool == tool)
            return t.cursor;
    if (tool != T_BROWSE && tool != T_UNDEFINED)
        return CURSOR_PLUS;
    if (ibeams != 0)
        return CURSOR_IBEAM;
    return CURSOR_HAND;
}

void HXStack::setcursor(Cursor *c, Boolean force)
{
    if (window == nullptr || HXscreen == nullptr)
        return;
    if (HXwatchcursor)
        c = HXcursors[CURSOR_BUSY];
    else if (HXcursor != nullptr)
        c = HXcursor;
    if (force || c != cursor) {
        cursor = c;
        HXscreen->setcursor(window, cursor);
    }
}

void HXStack::resetcursor(Boolean force)
{
    uint2 n = getcursor();
    Cursor *c = HXcursors[n];
    if (n == CURSOR_HAND && ibeams == 0 && gettool() == T_BROWSE && HXdefaultcursor != nullptr)
        c = HXdefaultcursor;
    setcursor(c, force);
}

void HXStack::hidecursor()
{
    if (HXmousestackptr == this && window != nullptr && HXscreen != nullptr) {
        // Recorded as the stack's, so that the next move re-applies the one it hid.
        cursor = HXcursors[0];
        HXscreen->setcursor(window, cursor);
    }
}

void HXStack::setibeam()
{
    if (opened == 0)
        return;
    ibeams++;
    resetcursor(false);
}

void HXStack::clearibeam()
{
    if (opened == 0 || ibeams == 0)
        return;
    ibeams--;
    resetcursor(false);
}

// The I-beam count is the engine's; leaving a window without a mouse grab resets it.
void HXS_resetibeams()
{
    ibeams = 0;
}
