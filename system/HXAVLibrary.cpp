// The run-time loading of FFmpeg for the movies.
#include "system/HXAVLibrary.h"

#include <dlfcn.h>

#include <string>

#include "system/HXDynlib.h"
#include "system/HXLimits.h"

namespace {

// The soname of each library, from the major version its header was built with.
#define HX_AV_SONAME(lib, major) ("lib" #lib ".so." + std::to_string(major))

struct Handles {
    void *avcodec = nullptr, *avformat = nullptr, *avutil = nullptr, *swresample = nullptr,
         *swscale = nullptr;
    void closeall()
    {
        for (void *h : {swscale, swresample, avformat, avcodec, avutil})
            if (h != nullptr)
                dlclose(h);
    }
};

// The table, or false with nothing kept open when a library or a function is missing.
bool loadav(HXAVLibrary &lib)
{
    Handles h;
    auto open = [](const std::string &soname) {
        return dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    };
    h.avutil = open(HX_AV_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR));
    h.avcodec = open(HX_AV_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR));
    h.avformat = open(HX_AV_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR));
    h.swresample = open(HX_AV_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR));
    h.swscale = open(HX_AV_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR));
    bool ok = true;
#define HX_AV_BIND(libname, name) ok = ok && HXS_bindfn(h.libname, #name, lib.name);
    HX_AV_FUNCTIONS(HX_AV_BIND)
#undef HX_AV_BIND
    if (!ok) {
        h.closeall();
        return false;
    }
    // FFmpeg believes the sizes a file states and allocates them before reading: an
    // 86-byte WAV naming a 2 GB tag took 1.9 GB. No part of a movie the engine can show
    // needs more than the largest picture, so no allocation may pass it.
    lib.av_max_alloc(HX_AV_MAX_ALLOC);
    return true;
}

} // namespace

const HXAVLibrary *HXS_avlibrary()
{
    static HXAVLibrary lib;
    static const bool loaded = loadav(lib);
    return loaded ? &lib : nullptr;
}
