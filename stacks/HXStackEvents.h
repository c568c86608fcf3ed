// The engine's receiver of window events: finds the stack behind a window and gives it
// the messages a card sends for the mouse, the keyboard and the window's close box.
//
// The messages go to the stack's current card and along its message path; routing them
// to the control under the mouse or with the focus comes with the stack window.
#ifndef HX_STACKEVENTS_H
#define HX_STACKEVENTS_H

#include "platform/host/HXEventTarget.h"

class HXUIDC;

class HXStackEvents : public HXEventTarget {
    drawable *lastwindow = nullptr;     // where the last mouseMove went
    int2 lastx = -32768, lasty = -32768;

public:
    HXStack *findstackd(drawable *w) override;
    void wmfocus(drawable *w, int2 x, int2 y) override;
    void wmunfocus(drawable *w) override;
    void wmdown(drawable *w, uint2 button) override;
    void wmup(drawable *w, uint2 button) override;
    void wdoubledown(drawable *w, uint2 button) override;
    void wdoubleup(drawable *w, uint2 button) override;
    Boolean wkdown(drawable *w, const char *key, uint4 keysym) override;
    void wkup(drawable *w, const char *key, uint4 keysym) override;
    void wheel(HXStack *s, uint4 keysym) override;
    void wclose(drawable *w) override;
    void configure(drawable *w) override;
    void redraw(drawable *w, const HXRectangle &rect) override;
    void cardmessage(const char *message, const char *param) override;
    Boolean cantabort() override;
    drawable *gettracewindow() override;

    // A shown window for a stack opening in a mode, at the stack's rectangle kept on the
    // screen; none on a screen without windows. The stack window proper, with its
    // decorations and placement rules, takes this over.
    static drawable *openwindow(HXStack *stack, uint2 mode);
    // Hides and frees a stack's window; the reference becomes none.
    static void closewindow(drawable *&window);

    // The engine's screen: window-less with windowless (and no event script), else with
    // windows whose events come here.
    static HXUIDC *makescreen(bool windowless);
};

#endif
