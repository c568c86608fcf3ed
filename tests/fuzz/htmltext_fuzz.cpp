// The htmlText reader on arbitrary bytes: it must never fail, overread or leak, and what it
// makes must write out and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fields/HXHtmlText.h"
#include "fields/HXParagraph.h"
#include "fields/HXTextHost.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"

namespace {

class Fonts : public HXFontTable {
    struct Entry {
        char name[64];
        uint2 size, style;
    } entries[64];
    uint2 count = 0;

public:
    uint2 loadfont(const char *name, uint2 size, uint2 style) override
    {
        for (uint2 i = 0; i < count; i++)
            if (strncmp(entries[i].name, name, 63) == 0 && entries[i].size == size
                && entries[i].style == style)
                return i;
        if (count == 64)
            return 0;
        snprintf(entries[count].name, sizeof entries[count].name, "%s", name);
        entries[count].size = size;
        entries[count].style = style;
        return count++;
    }
    void getfontcache(uint2 index, const char *&name, uint2 &size, uint2 &style,
                      HXFontStruct *&font) override
    {
        font = nullptr;
        if (index >= count) {
            name = "helvetica";
            size = 14;
            style = 0x55;
            return;
        }
        name = entries[index].name;
        size = entries[index].size;
        style = entries[index].style;
    }
};

class Host : public HXTextHost {
    Fonts fonts;

public:
    HXFontTable *getfonttable() override { return &fonts; }
    void getfontatts(const char *&name, uint2 &size, uint2 &style, HXFontStruct *&font) override
    {
        name = "Helvetica";
        size = 12;
        style = 0x55;
        font = nullptr;
    }
};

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
    Host host;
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
