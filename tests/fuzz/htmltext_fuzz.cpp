// The htmlText reader on arbitrary bytes: it must never fail, overread or leak, and what it
// makes must write out and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/HXHtmlText.h"
#include "text/HXParagraph.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void freeall(HXParagraph *&list)
{
    while (list != nullptr) {
        HXParagraph *pg = list;
        pg->remove(list);
        delete pg;
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (HXscreen == nullptr)
        HXscreen = new HXUIDC;
    fuzz::Host host;
    char *title = nullptr;
    HXParagraph *list = HXF_readhtml(&host, HXString((const char *)data, (uint4)size), title);
    delete[] title;
    if (list != nullptr) {
        HXExecPoint ep;
        HXF_writehtml(&host, ep, list, list->prev());
        HXParagraph *again = HXF_readhtml(&host, ep.getsvalue(), title);
        delete[] title;
        freeall(again);
    }
    freeall(list);
    return 0;
}
