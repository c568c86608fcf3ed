// The engine's receiver of window events: finds the stack behind a window and passes the
// mouse, the keyboard, the close box and the window's drawing to its current card, which
// routes them to its controls. A stack without card objects (a plain script's) takes the
// messages its card would send itself.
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
    void wkfocus(drawable *w) override;
    void wkunfocus(drawable *w) override;
    void iconify(HXStack *s) override;
    void uniconify(HXStack *s) override;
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
    // Hides and frees a stack's window; the reference becomes none. The input state
    // forgets the stack as the one under the mouse and the one last clicked.
    static void closewindow(HXStack *stack, drawable *&window);

    // The engine's screen: window-less with windowless (and no event script), else with
    // windows whose events come here.
    static HXUIDC *makescreen(bool windowless);
};

#endif
