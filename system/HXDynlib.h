// Functions of a library opened at run time (dlopen), bound into a table of pointers: the
// window, sound, clipboard and movie layers load theirs this way, so that the engine runs
// where a library is missing.
#ifndef HX_DYNLIB_H
#define HX_DYNLIB_H

#include <dlfcn.h>

// Points slot at the function name of handle; false when there is no handle or the
// library has no such function.
template <class Fn> bool HXS_bindfn(void *handle, const char *name, Fn &slot)
{
    void *p = handle != nullptr ? dlsym(handle, name) : nullptr;
    if (p == nullptr)
        return false;
    slot = reinterpret_cast<Fn>(p);
    return true;
}

#endif
