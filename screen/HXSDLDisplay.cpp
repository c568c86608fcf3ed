// The display connection behind an SDL window, for the event wait to poll on.
#include "screen/HXSDLSource.h"

#if defined(HX_HAVE_SDL) && defined(HX_HAVE_X11)
#include <type_traits>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "system/HXSDLLibrary.h"

// The two hand-written pointer types of the table, against the headers' declarations.
static_assert(std::is_same<decltype(HXSDLLibrary::SDL_GetWindowWMInfo),
                           decltype(&::SDL_GetWindowWMInfo)>::value);
static_assert(std::is_same<HXXConnectionNumber, decltype(&::XConnectionNumber)>::value);

int HXS_sdldisplayfd(void *sdlwindow)
{
    const HXSDLLibrary *sdl = HXS_sdllibrary();
    if (sdl == nullptr)
        return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl->SDL_GetWindowWMInfo(static_cast<SDL_Window *>(sdlwindow), &info)
        || info.subsystem != SDL_SYSWM_X11)
        return -1;
    HXXConnectionNumber connectionnumber = HXS_xconnectionnumber();
    return connectionnumber != nullptr ? connectionnumber(info.info.x11.display) : -1;
}

#else

int HXS_sdldisplayfd(void *)
{
    return -1;
}

#endif
