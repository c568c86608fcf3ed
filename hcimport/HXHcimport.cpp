// The HyperCard importer's entry, its state and its log.
//
// The log gathers in a string of its own while the import runs (a damaged file can add a
// line per block, so appends must stay linear) and becomes "hcimportstat" when it ends.
#include "hcimport/HXHcimport.h"

#include <algorithm>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "hcimport/HXHcbmap.h"
#include "hcimport/HXHcstak.h"
#include "hcimport/HXHcwrap.h"
#include "system/HXSystem.h"
#include "stacks/HXStack.h"

HXHcstate HXhcstate;

void hc_keepid(uint4 id)
{
    std::vector<uint4> &kept = HXhcstate.kept;
    auto at = std::lower_bound(kept.begin(), kept.end(), id);
    if (at == kept.end() || *at != id)
        kept.insert(at, id);
}

uint4 hc_newid()
{
    const std::vector<uint4> &kept = HXhcstate.kept;
    do
        HXhcstate.highest++;
    while (std::binary_search(kept.begin(), kept.end(), HXhcstate.highest));
    return HXhcstate.highest;
}

namespace {

std::string importlog;
size_t firstline = 0;
// Set while an import runs: a file that a handler opens meanwhile (the new stack's
// "newStack", the status stack looked up by name) is not imported inside it.
bool importing = false;

} // namespace

void hc_begin(const char *path)
{
    HXhcstate = HXHcstate();
    HXhcstate.picturebytes = HX_HC_PICTURE_ROOM;
    hc_resetpatterns();
    importlog.clear();
    hc_log("Loading stack %s...", path != nullptr ? path : "");
    firstline = importlog.size();
    hc_end();
}

void hc_end()
{
    delete[] HXhcstat;
    HXhcstat = strclone(importlog.c_str());
}

void hc_log(const char *format, ...)
{
    char line[HX_HC_LOG_LINE];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (!importlog.empty())
        importlog.push_back('\n');
    importlog.append(line);
}

bool hc_logged()
{
    return importlog.size() > firstline;
}

bool hc_ishypercard(IO_header *stream)
{
    uint1 head[HX_HC_HEAD];
    uint4 n = sizeof head;
    IO_stat stat = IO_read(head, 1, n, stream);
    bool back = HXS_seek_set(stream, 0) == IO_NORMAL;
    return (stat == IO_NORMAL || stat == IO_EOF) && back
           && hc_container(head, n, true) != HC_NOT_HYPERCARD;
}

IO_stat hc_import(const char *path, IO_header *stream, HXStack *&stack)
{
    stack = nullptr;
    if (importing)
        return IO_ERROR;
    importing = true;
    hc_begin(path);
    IO_stat stat;
    {
        HXHcstak stak(strclone(path != nullptr ? path : ""));
        stat = stak.read(stream);
        if (stat == IO_NORMAL)
            stack = stak.build();
    }
    hc_end();
    // What could not be converted is shown in the status stack, when there is one.
    if (!HXlockerrors && hc_logged() && HXdefaultstackptr != nullptr) {
        HXStack *status = HXdefaultstackptr->findstackname(HXString("HyperCard Import Status"));
        if (status != nullptr) {
            if (stack != nullptr)
                stack->open();
            (void)status->openrect(HXdefaultstackptr->getrect(), WM_MODELESS);
        }
    }
    importing = false;
    return stat;
}
