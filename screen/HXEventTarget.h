// The receiver of the screen's window events: what the screen tells the engine about
// its windows.
//
// The screen turns platform input into these calls, each with the drawable of the window
// concerned; the dispatcher implements them by finding the stack that owns the window and
// passing the call on to it. Every body here does nothing, so a receiver overrides only
// what it serves (a test records them).
#ifndef HX_EVENTTARGET_H
#define HX_EVENTTARGET_H

#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"

struct Cursor;
struct drawable;
class HXMenulist;
class HXStack;

class HXEventTarget {
public:
    virtual ~HXEventTarget() {}

    // The stack that owns a window, none for a window of no stack.
    virtual HXStack *findstackd(drawable *) { return nullptr; }
    // The mouse moved to x, y (window coordinates) or left the window.
    virtual void wmfocus(drawable *, int2, int2) {}
    virtual void wmunfocus(drawable *) {}
    // A window without a stack under the mouse became the mouse window.
    virtual void enter(drawable *) {}
    // Presses and releases of button number 1-3.
    virtual void wmdown(drawable *, uint2) {}
    virtual void wmup(drawable *, uint2) {}
    virtual void wdoubledown(drawable *, uint2) {}
    virtual void wdoubleup(drawable *, uint2) {}
    // A key: its text and keysym. wkdown answers whether the key was used.
    virtual Boolean wkdown(drawable *, const char *, uint4) { return false; }
    virtual void wkup(drawable *, const char *, uint4) {}
    // Whether the menu bar's command keys reach the stack of the window that has a key.
    virtual Boolean menukeys(drawable *) { return true; }
    // The wheel over the control with the mouse focus of a stack: a key down of keysym
    // 0xFF1C (towards the user) or 0xFF1D, with no key up.
    virtual void wheel(HXStack *, uint4) {}
    virtual void wkfocus(drawable *) {}
    virtual void wkunfocus(drawable *) {}
    // The close box was clicked.
    virtual void wclose(drawable *) {}
    // The display's window was closed or the event script ends: the engine ends as the
    // quit command ends it, after "shutDown", without asking.
    virtual void wquit() {}
    // The window moved or changed size.
    virtual void configure(drawable *) {}
    // Part of a window (window coordinates) must be drawn again into its contents.
    virtual void redraw(drawable *, const HXRectangle &) {}
    // The user collapsed a stack's window to its title bar, or expanded it (a second quick
    // press on the title bar).
    virtual void iconify(HXStack *) {}
    virtual void uniconify(HXStack *) {}
    // A message to the current card of the default stack: "suspend", "resume",
    // "mouseDownInBackdrop" and "mouseUpInBackdrop" with the button number.
    virtual void cardmessage(const char *, const char *) {}
    // The window of the object the debugger is tracing, or none.
    virtual drawable *gettracewindow() { return nullptr; }
    // The default stack's cantAbort flag.
    virtual Boolean cantabort() { return false; }
    // A new cursor made from the image with that id in any stack, none without one.
    virtual Cursor *imagecursor(uint4) { return nullptr; }
    // The menu bar: fill the screen's menus from the menu bar group; deliver the choice of
    // item (from 1) of a menu.
    virtual void updatemenubar(HXMenulist &, Boolean) {}
    virtual void domenu(HXMenulist &, int2, uint2) {}
    // The smallest and largest size of a stack's window, as width and height of min and max.
    virtual void getminmax(HXStack *, HXRectangle &min, HXRectangle &max)
    {
        min = {0, 0, 32, 32};
        max = {0, 0, 32767, 32767};
    }
};

#endif
