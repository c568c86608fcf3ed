// The run-time loading of SDL and X11 for the real window.
#ifdef HX_HAVE_SDL

#include "system/HXSDLLibrary.h"

#include "system/HXDynlib.h"

namespace {

// The table, or false with nothing kept open when a library or a function is missing.
bool loadsdl(HXSDLLibrary &lib)
{
    void *handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return false;
    // Once one lookup fails, ok stays false and the remaining names are not looked up, so lib may
    // be left half filled. No caller sees it, since the accessor then answers nullptr.
    bool ok = true;
#define HX_SDL_BIND(name) ok = ok && HXS_bindfn(handle, #name, lib.name);
    HX_SDL_FUNCTIONS(HX_SDL_BIND)
#undef HX_SDL_BIND
    ok = ok && HXS_bindfn(handle, "SDL_GetWindowWMInfo", lib.SDL_GetWindowWMInfo);
    if (!ok)
        dlclose(handle);
    return ok;
}

} // namespace

const HXSDLLibrary *HXS_sdllibrary()
{
    static HXSDLLibrary lib;
    // Runs once, on the first call, and the result is kept: a failed load is not tried again. lib
    // is declared first because this initialiser fills it.
    static const bool loaded = loadsdl(lib);
    return loaded ? &lib : nullptr;
}

const HXSDLAudioLibrary *HXS_sdlaudiolibrary()
{
    static HXSDLAudioLibrary lib;
    // Opens the library again instead of borrowing the window table's handle. dlopen counts its
    // opens, so the dlclose on failure gives back only this one and leaves the other tables'
    // pointers valid.
    static const bool loaded = [] {
        void *handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        bool ok = true;
#define HX_SDL_BIND(name) ok = ok && HXS_bindfn(handle, #name, lib.name);
        HX_SDL_AUDIO_FUNCTIONS(HX_SDL_BIND)
#undef HX_SDL_BIND
        if (!ok)
            dlclose(handle);
        return ok;
    }();
    return loaded ? &lib : nullptr;
}

const HXSDLClipboardLibrary *HXS_sdlclipboardlibrary()
{
    static HXSDLClipboardLibrary lib;
    static const bool loaded = [] {
        void *handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        bool ok = true;
#define HX_SDL_BIND(name) ok = ok && HXS_bindfn(handle, #name, lib.name);
        HX_SDL_CLIPBOARD_FUNCTIONS(HX_SDL_BIND)
#undef HX_SDL_BIND
        if (!ok)
            dlclose(handle);
        return ok;
    }();
    return loaded ? &lib : nullptr;
}

HXXConnectionNumber HXS_xconnectionnumber()
{
    // On success the handle is left open without being stored, because the pointer is good only
    // while the library stays loaded.
    static const HXXConnectionNumber fn = [] {
        HXXConnectionNumber f = nullptr;
        void *handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr && !HXS_bindfn(handle, "XConnectionNumber", f))
            dlclose(handle);
        return f;
    }();
    return fn;
}

#endif
