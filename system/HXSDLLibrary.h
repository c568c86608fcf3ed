// SDL and X11, opened at run time, and only when a real window is about to be made.
//
// Linked at build time they would bring some sixty shared libraries into every start of
// the engine, headless too, and triple its start-up. Their headers still give the types
// and constants; the functions come through these pointers only. A table is filled whole
// or not at all, and a library once opened stays loaded: SDL keeps threads and handlers
// of its own until the process ends.
//
// Include only where HX_HAVE_SDL is defined.
#ifndef HX_SDLLIBRARY_H
#define HX_SDLLIBRARY_H

#include <SDL.h>

struct SDL_SysWMinfo;
struct _XDisplay;

// The SDL functions the window uses, one row each.
#define HX_SDL_FUNCTIONS(F) \
    F(SDL_SetHint)           \
    F(SDL_Init)              \
    F(SDL_Quit)              \
    F(SDL_CreateWindow)      \
    F(SDL_DestroyWindow)     \
    F(SDL_CreateRenderer)    \
    F(SDL_DestroyRenderer)   \
    F(SDL_CreateTexture)     \
    F(SDL_DestroyTexture)    \
    F(SDL_UpdateTexture)     \
    F(SDL_RenderClear)       \
    F(SDL_RenderCopy)        \
    F(SDL_RenderPresent)     \
    F(SDL_PollEvent)         \
    F(SDL_EventState)        \
    F(SDL_PumpEvents)        \
    F(SDL_HasEvents)         \
    F(SDL_WarpMouseInWindow)  \
    F(SDL_CreateCursor)      \
    F(SDL_SetCursor)         \
    F(SDL_FreeCursor)        \
    F(SDL_QuitSubSystem)

struct HXSDLLibrary {
#define HX_SDL_SLOT(name) decltype(&::name) name;
    HX_SDL_FUNCTIONS(HX_SDL_SLOT)
#undef HX_SDL_SLOT
    // Declared in SDL_syswm.h, which brings the window system's names with it
    // (HXSDLDisplay.cpp checks that the two agree).
    SDL_bool(SDLCALL *SDL_GetWindowWMInfo)(SDL_Window *window, SDL_SysWMinfo *info);
};

// SDL's functions, libSDL2-2.0.so.0 opened on the first call; nullptr when the library or
// one of its functions cannot be had, and the engine then has no window.
const HXSDLLibrary *HXS_sdllibrary();

// The audio functions, a table of their own: a library without them still gives a window.
#define HX_SDL_AUDIO_FUNCTIONS(F) \
    F(SDL_InitSubSystem)          \
    F(SDL_QuitSubSystem)          \
    F(SDL_OpenAudioDevice)        \
    F(SDL_CloseAudioDevice)       \
    F(SDL_PauseAudioDevice)       \
    F(SDL_QueueAudio)             \
    F(SDL_DequeueAudio)           \
    F(SDL_GetQueuedAudioSize)     \
    F(SDL_ClearQueuedAudio)       \
    F(SDL_LogSetOutputFunction)

struct HXSDLAudioLibrary {
#define HX_SDL_SLOT(name) decltype(&::name) name;
    HX_SDL_AUDIO_FUNCTIONS(HX_SDL_SLOT)
#undef HX_SDL_SLOT
};

// SDL's audio functions, from the same library; nullptr when they cannot be had.
const HXSDLAudioLibrary *HXS_sdlaudiolibrary();

// The clipboard functions, a table of their own.
#define HX_SDL_CLIPBOARD_FUNCTIONS(F) \
    F(SDL_free)                       \
    F(SDL_GetClipboardText)           \
    F(SDL_HasClipboardText)           \
    F(SDL_SetClipboardText)

struct HXSDLClipboardLibrary {
#define HX_SDL_SLOT(name) decltype(&::name) name;
    HX_SDL_CLIPBOARD_FUNCTIONS(HX_SDL_SLOT)
#undef HX_SDL_SLOT
};

// SDL's clipboard functions, from the same library; nullptr when they cannot be had.
const HXSDLClipboardLibrary *HXS_sdlclipboardlibrary();

// XConnectionNumber of libX11.so.6, opened on the first call; nullptr when it cannot be
// had, and the window's events are then looked at on a timer.
using HXXConnectionNumber = int (*)(_XDisplay *display);
HXXConnectionNumber HXS_xconnectionnumber();

#endif
