// The font list over the host's fonts (platform/host/HXFont.h).
#include "fields/HXFontlist.h"

#include <cstring>
#include <strings.h>

#include "fields/HXTextAtts.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXUtil.h"
#include "platform/host/HXFont.h"

// Requested names that are not installed, and the classic family drawn instead.
static const struct {
    const char *name;
    const char *replacement;
} fallbacks[] = {
    { "Charter", "Courier" },
    { "Clean", "Courier" },
    { "fixed", "Chicago" },
    { "Helvetica", "Geneva" },
    { "Lucida", "Courier" },
    { "LucidaBright", "Courier" },
    { "LucidaTypewriter", "Courier" },
    { "MS Sans Serif", "Geneva" },
    { "New Century Schoolbook", "Times" },
    { "System", "Charcoal" },
    { "terminal", "Courier" },
};

// The family number of a name, through the fallbacks when it is not installed.
static int2 fontnumber(const char *name)
{
    int2 fnum = HXS_getfnum(name);
    // Zero means the name is not installed, so an installed font wins over its row in the table. A
    // replacement is looked up directly and gets no fallback of its own; if it is missing too, the
    // result is 0, as for an unlisted name.
    if (fnum != 0)
        return fnum;
    for (const auto &row : fallbacks)
        if (strcasecmp(row.name, name) == 0)
            return HXS_getfnum(row.replacement);
    return 0;
}

// Weight and expand count only by their side of medium and normal, so the plain style 0x55 gives
// face 0. Box, underline, strikeout and link bits add nothing to the face.
uint2 HXF_styletoface(uint2 style)
{
    uint2 face = 0;
    if (style & (FA_ITALIC | FA_OBLIQUE))
        face |= HX_FACE_ITALIC;
    if (HXF_getweightint(style) > FA_WEIGHT_MEDIUM)
        face |= HX_FACE_BOLD;
    uint2 expand = HXF_getexpandint(style);
    if (expand > FA_EXPAND_NORMAL)
        face |= HX_FACE_EXTEND;
    else if (expand < FA_EXPAND_NORMAL)
        face |= HX_FACE_CONDENSE;
    return face;
}

// A size of 0 is replaced in the caller's variable as well, while reqsize keeps the 0 that was
// asked for, since it is copied before the body runs.
HXFontnode::HXFontnode(const HXString &name, uint2 &size, uint2 style)
    : reqname(name.clone()), reqsize(size), reqstyle(style), font(nullptr)
{
    if (size == 0)
        size = HX_FONT_REQUEST_DEFAULT_SIZE;
    font = HXS_newfont(fontnumber(reqname), size, HXF_styletoface(style));
}

HXFontnode::~HXFontnode()
{
    if (font != nullptr)
        HXS_freefont(font);
    delete[] reqname;
}

HXFontStruct *HXFontnode::getfont(const HXString &name, uint2 size, uint2 style) const
{
    if (!(name == HXString(reqname)))
        return nullptr;
    // Size 0 matches on the name alone and ignores the style: a node made for size 12 answers a
    // request for 0 but not one for 14.
    if (size != 0 && (size != reqsize || style != reqstyle))
        return nullptr;
    return font;
}

HXFontlist::~HXFontlist()
{
    while (fonts != nullptr) {
        HXFontnode *n = fonts;
        // Unlinking comes first because it needs the node's links and moves the head on. Deleting
        // the node frees its font, so fonts handed out by getfont last only as long as the list.
        n->remove(fonts);
        delete n;
    }
}

HXFontStruct *HXFontlist::getfont(const HXString &name, uint2 &size, uint2 style, Boolean)
{
    if (fonts != nullptr) {
        HXFontnode *n = fonts;
        do {
            HXFontStruct *f = n->getfont(name, size, style);
            if (f != nullptr)
                return f;
            n = n->next();
        } while (n != fonts);
    }
    HXFontnode *n = new HXFontnode(name, size, style);
    n->appendto(fonts);
    return n->getfont();
}

void HXFontlist::getfontnames(HXExecPoint &ep)
{
    std::string names = HXS_fontnames();
    ep.copysvalue(names.data(), (uint4)names.size());
}

void HXFontlist::getfontsizes(const char *name, HXExecPoint &ep)
{
    ep.clear();
    // Fallbacks are not consulted here: a missing Helvetica lists no sizes, although getfont would
    // request Geneva for it.
    if (name == nullptr || HXS_getfnum(name) == 0)
        return;
    // Outline fonts exist in every size.
    for (uint2 size = HX_FONT_LIST_MIN_SIZE; size <= HX_FONT_LIST_MAX_SIZE; size++)
        ep.concat(size, EC_RETURN, size == HX_FONT_LIST_MIN_SIZE);
}

void HXFontlist::getfontstyles(const char *, uint2, HXExecPoint &ep)
{
    ep.setsvalue("plain\nbold\nitalic\nbold-italic");
}
