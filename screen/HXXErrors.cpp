// The engine's X connections, kept from ending the process over a failed request or a lost
// connection.
#include "screen/HXXErrors.h"

#ifdef HX_HAVE_X11

#include <dlfcn.h>

#include <X11/Xlib.h>

#include "system/HXDynlib.h"

namespace {

// XSetIOErrorExitHandler came with libX11 1.7: the table binds without it.
using Exithandler = void (*)(Display *, void *);
using Setexithandler = void (*)(Display *, Exithandler, void *);

struct Xerrorlibrary {
    decltype(&::XSetErrorHandler) XSetErrorHandler = nullptr;
    decltype(&::XSetIOErrorHandler) XSetIOErrorHandler = nullptr;
    Setexithandler XSetIOErrorExitHandler = nullptr;
};

const Xerrorlibrary *xerrorlibrary()
{
    static Xerrorlibrary lib;
    static const bool loaded = [] {
        void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        bool ok = HXS_bindfn(x11, "XSetErrorHandler", lib.XSetErrorHandler)
                  && HXS_bindfn(x11, "XSetIOErrorHandler", lib.XSetIOErrorHandler);
        if (ok)
            (void)HXS_bindfn(x11, "XSetIOErrorExitHandler", lib.XSetIOErrorExitHandler);
        else if (x11 != nullptr)
            dlclose(x11);
        return ok;
    }();
    return loaded ? &lib : nullptr;
}

// The failed request is its caller's to notice; the connection goes on.
int dropped(Display *, XErrorEvent *)
{
    return 0;
}

// Xlib's line for a lost connection is not the engine's: its owner tells why it ends.
int quietloss(Display *)
{
    return 0;
}

void marklost(Display *, void *lost)
{
    *static_cast<bool *>(lost) = true;
}

} // namespace

void HXS_xguard(Display *d, bool *lost)
{
    const Xerrorlibrary *x = xerrorlibrary();
    if (x == nullptr || d == nullptr)
        return;
    x->XSetErrorHandler(dropped);
    if (x->XSetIOErrorExitHandler == nullptr)
        return;
    x->XSetIOErrorHandler(quietloss);
    x->XSetIOErrorExitHandler(d, marklost, lost);
}

#endif
