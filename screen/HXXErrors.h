// What becomes of the engine's X connections when a request fails or the connection goes.
//
// Xlib's own answer to both is to end the process with status 1: a request that failed
// (the window manager's frame gone under a request that names it, a shape too big for the
// server) prints "X Error of failed request" and exits, and so does a connection the
// server closed. Here an error that a request of the engine's caused is the engine's: the
// callers look at what they asked for, and nothing ends. A lost connection is marked for
// its owner, who ends the engine in its own way.
#ifndef HX_XERRORS_H
#define HX_XERRORS_H

struct _XDisplay;

// Takes over the errors of connection d for the process (once, for every connection) and
// makes the loss of d set *lost where Xlib would exit. libX11 before 1.7 cannot go on after
// a loss: there it still exits, and only the errors are taken. Include only where
// HX_HAVE_X11 is defined.
void HXS_xguard(_XDisplay *d, bool *lost);

#endif
