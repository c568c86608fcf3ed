// Resource forks and the registry on a host that keeps neither.
#include "system/HXS_resources.h"

#include <sys/stat.h>

#include "system/HXSysState.h"
#include "system/HXSystem.h"

namespace {

// Tells a missing path from one that is there, which picks the failure text for opening and
// loading. A path that does not resolve counts as missing, as does a link with no target; a folder
// counts as there.
bool somethingthere(const char *path, uint4 length)
{
    char *resolved = HXS_resolvetext(path, length);
    struct stat st;
    bool there = resolved != nullptr && stat(resolved, &st) == 0;
    delete[] resolved;
    return there;
}

} // namespace

const char *HXS_openResFile(const char *path, uint4 length, bool create)
{
    if (create)
        return "can't create resource fork";
    return somethingthere(path, length) ? "Can't open resource fork" : "file not found";
}

const char *HXS_loadresfile(const char *path, uint4 length)
{
    // Comes before the path is looked at, so the answer does not tell whether the file exists.
    if (HXnofiles)
        return "can't open file";
    return somethingthere(path, length) ? "can't open file" : "file not found";
}

const char *HXS_saveresfile(const char *path, uint4 length)
{
    return HXS_loadresfile(path, length);
}

const char *HXS_getresource()
{
    return "can't find specified resource";
}

const char *HXS_registry()
{
    return "not supported";
}
