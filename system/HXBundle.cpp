// Shared libraries loaded as a stack's externals, through the dynamic loader.
#include "system/HXBundle.h"

#include <dlfcn.h>
#include <sys/stat.h>

struct HXBundle {
    void *handle;
};

HXBundle *HXS_loadbundle(const char *path)
{
    if (path == nullptr || path[0] != '/')
        return nullptr;
    // A folder, a pipe or a device is no library, and opening one could block.
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    // Local: two stacks' externals may export the same names without meeting.
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    return new HXBundle{handle};
}

void *HXS_bundlefunction(HXBundle *bundle, const char *name)
{
    if (bundle == nullptr || name == nullptr)
        return nullptr;
    return dlsym(bundle->handle, name);
}

void HXS_unloadbundle(HXBundle *bundle)
{
    if (bundle == nullptr)
        return;
    dlclose(bundle->handle);
    delete bundle;
}
