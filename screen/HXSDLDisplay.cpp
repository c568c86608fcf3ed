// The display connection behind an SDL window, for the event wait to poll on, what becomes
// of it when it goes, and the window's shape there.
#include "screen/HXSDLSource.h"

#if defined(HX_HAVE_SDL) && defined(HX_HAVE_X11)
#include <algorithm>
#include <type_traits>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "raster/HXRegion.h"
#include "screen/HXXErrors.h"
#include "system/HXDynlib.h"
#include "system/HXSDLLibrary.h"

namespace {

// The shape extension's calls (libXext.so.6), and from libX11.so.6 the flush that sends
// them and the size of the largest request.
struct Shapelibrary {
    decltype(&::XShapeQueryExtension) XShapeQueryExtension;
    decltype(&::XShapeCombineRectangles) XShapeCombineRectangles;
    decltype(&::XShapeCombineMask) XShapeCombineMask;
    decltype(&::XFlush) XFlush;
    decltype(&::XMaxRequestSize) XMaxRequestSize;
};

// The table, the libraries opened on the first call; nullptr when one of them is missing.
const Shapelibrary *shapelibrary()
{
    static Shapelibrary lib;
    static const bool loaded = [] {
        void *xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
        void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        bool ok = HXS_bindfn(xext, "XShapeQueryExtension", lib.XShapeQueryExtension)
                  && HXS_bindfn(xext, "XShapeCombineRectangles", lib.XShapeCombineRectangles)
                  && HXS_bindfn(xext, "XShapeCombineMask", lib.XShapeCombineMask)
                  && HXS_bindfn(x11, "XFlush", lib.XFlush)
                  && HXS_bindfn(x11, "XMaxRequestSize", lib.XMaxRequestSize);
        if (!ok) {
            if (xext != nullptr)
                dlclose(xext);
            if (x11 != nullptr)
                dlclose(x11);
        }
        return ok;
    }();
    return loaded ? &lib : nullptr;
}

} // namespace

// The two hand-written pointer types of the table, against the headers' declarations.
static_assert(std::is_same<decltype(HXSDLLibrary::SDL_GetWindowWMInfo),
                           decltype(&::SDL_GetWindowWMInfo)>::value);
static_assert(std::is_same<HXXConnectionNumber, decltype(&::XConnectionNumber)>::value);

namespace {

// The X side of an SDL window; false where it is not on X.
bool x11info(void *sdlwindow, SDL_SysWMinfo &info)
{
    const HXSDLLibrary *sdl = HXS_sdllibrary();
    if (sdl == nullptr)
        return false;
    SDL_VERSION(&info.version);
    return sdl->SDL_GetWindowWMInfo(static_cast<SDL_Window *>(sdlwindow), &info)
           && info.subsystem == SDL_SYSWM_X11;
}

// The header of a ShapeRectangles request and each rectangle, in 4-byte units.
const long SHAPE_HEADER_UNITS = 4;
const long RECTANGLE_UNITS = 2;

} // namespace

int HXS_sdldisplayfd(void *sdlwindow)
{
    SDL_SysWMinfo info;
    if (!x11info(sdlwindow, info))
        return -1;
    HXXConnectionNumber connectionnumber = HXS_xconnectionnumber();
    return connectionnumber != nullptr ? connectionnumber(info.info.x11.display) : -1;
}

void HXS_sdlguard(void *sdlwindow, bool *lost)
{
    SDL_SysWMinfo info;
    if (x11info(sdlwindow, info))
        HXS_xguard(info.info.x11.display, lost);
}

bool HXS_sdldestroyed(void *sdlwindow, const SDL_Event &event)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr
        || event.syswm.msg->subsystem != SDL_SYSWM_X11
        || event.syswm.msg->msg.x11.event.type != DestroyNotify)
        return false;
    SDL_SysWMinfo info;
    return x11info(sdlwindow, info)
           && event.syswm.msg->msg.x11.event.xdestroywindow.window == info.info.x11.window;
}

bool HXS_sdlsetshape(void *sdlwindow, const HXRegion *shape)
{
    const Shapelibrary *x = shapelibrary();
    SDL_SysWMinfo info;
    if (x == nullptr || !x11info(sdlwindow, info))
        return false;
    Display *display = info.info.x11.display;
    ::Window window = info.info.x11.window;
    int events, errors;
    if (!x->XShapeQueryExtension(display, &events, &errors))
        return false;
    if (shape == nullptr)
        x->XShapeCombineMask(display, window, ShapeBounding, 0, 0, None, ShapeSet);
    else {
        // The region's boxes come band by band, left to right: the order X calls YXBanded,
        // which every run of them keeps.
        std::vector<XRectangle> rects;
        for (const HXBox &b : shape->boxes())
            rects.push_back({(short)b.left, (short)b.top, (unsigned short)(b.right - b.left),
                             (unsigned short)(b.bottom - b.top)});
        // A mask with fine detail (a dithered or noisy alpha) has more boxes than one
        // request holds: the first request sets the shape, the others add theirs to it.
        size_t most = (size_t)((x->XMaxRequestSize(display) - SHAPE_HEADER_UNITS)
                               / RECTANGLE_UNITS);
        size_t at = 0;
        do {
            size_t n = std::min(rects.size() - at, most);
            x->XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, rects.data() + at,
                                       (int)n, at == 0 ? ShapeSet : ShapeUnion, YXBanded);
            at += n;
        } while (at < rects.size());
    }
    x->XFlush(display);
    return true;
}

#else

int HXS_sdldisplayfd(void *)
{
    return -1;
}

void HXS_sdlguard(void *, bool *) {}

bool HXS_sdldestroyed(void *, const SDL_Event &)
{
    return false;
}

bool HXS_sdlsetshape(void *, const HXRegion *)
{
    return false;
}

#endif
