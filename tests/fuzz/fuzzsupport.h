// What several fuzz targets share: the engine globals a reader of records needs, a host for
// field text with a small font table of its own, and the check that two writings of the
// same objects are the same bytes.
#ifndef HX_FUZZSUPPORT_H
#define HX_FUZZSUPPORT_H

#include <cstdio>
#include <cstring>
#include <string>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "images/HXImage.h"
#include "text/HXTextHost.h"
#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInit.h"
#include "foundation/HXUIDC.h"
#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace fuzz {

// The error lists, the result and a window-less screen, with no script of an input run.
inline void initengine()
{
    HXswapped = byte_swapped();
    HXperror = new HXError;
    HXeerror = new HXError;
    HXresult = new HXVariable(HXString("HXresult"));
    HXcmd = "hxfuzz";
    HXnoui = true;
    HXlockmessages = true;
    HXscreen = new HXUIDC;
}

// The templates that new stacks, and the objects an import builds, are copied from.
inline void inittemplates()
{
    HXtemplatestack = new HXStack;
    HXtemplatecard = new HXCard;
    HXtemplategroup = new HXGroup;
    HXtemplatefield = new HXField;
    HXtemplatebutton = new HXButton;
    HXtemplateimage = new HXImage;
}

// Up to 64 fonts, each a name, size and style; the 65th and later get index 0.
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

// The owner of field text: its font table, 12-point Helvetica as the field's font, and the
// layout a target sets (by default no wrap width, no indent and a tab every eight spaces).
class Host : public HXTextHost {
    Fonts fonts;

public:
    uint2 width = 0;
    int2 indent = 0;
    const uint2 *stops = nullptr;
    uint2 stopcount = 0;
    bool columns = false;
    uint2 getfwidth() const override { return width; }
    int2 getlayoutindent() const override { return indent; }
    void getlayouttabs(const uint2 *&s, uint2 &count, bool &col) override
    {
        s = stops;
        count = stopcount;
        col = columns;
    }
    HXFontTable *getfonttable() override { return &fonts; }
    void getfontatts(const char *&name, uint2 &size, uint2 &style, HXFontStruct *&font) override
    {
        name = "Helvetica";
        size = 12;
        style = 0x55;
        font = nullptr;
    }
};

// Stops the run, showing both in hexadecimal, when two writings differ.
inline void samewritings(const std::string &once, const std::string &twice)
{
    if (twice == once)
        return;
    for (const std::string *w : {&once, &twice}) {
        for (unsigned char c : *w)
            fprintf(stderr, "%02X ", c);
        fprintf(stderr, "\n");
    }
    __builtin_trap();
}

} // namespace fuzz

#endif
