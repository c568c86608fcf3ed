// The display connection behind an SDL window, for the event wait to poll on.
#include "platform/host/HXSDLSource.h"

#if defined(HX_HAVE_SDL) && defined(HX_HAVE_X11)
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

int HXS_sdldisplayfd(void *sdlwindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window *>(sdlwindow), &info)
        || info.subsystem != SDL_SYSWM_X11)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

#else

int HXS_sdldisplayfd(void *)
{
    return -1;
}

#endif
