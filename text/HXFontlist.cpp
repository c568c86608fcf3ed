// The font list over the host's fonts (raster/HXFont.h).
#include "text/HXFontlist.h"

#include <cstring>
#include <strings.h>

#include "text/HXTextAtts.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXUtil.h"
#include "raster/HXFont.h"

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
    if (fnum != 0)
        return fnum;
    // The fallback goes one step only: a replacement that is missing too gives 0, which getfont
    // still hands to HXS_newfont as the family.
    for (const auto &row : fallbacks)
        if (strcasecmp(row.name, name) == 0)
            return HXS_getfnum(row.replacement);
    return 0;
}

uint2 HXF_styletoface(uint2 style)
{
    uint2 face = 0;
    if (style & (FA_ITALIC | FA_OBLIQUE))
        face |= HX_FACE_ITALIC;
    if (HXF_getweightint(style) > FA_WEIGHT_MEDIUM)
        face |= HX_FACE_BOLD;
    // An expand below normal, 0 included, reads as condensed, so a style word needs its expand
    // nibble filled in before it comes here.
    uint2 expand = HXF_getexpandint(style);
    if (expand > FA_EXPAND_NORMAL)
        face |= HX_FACE_EXTEND;
    else if (expand < FA_EXPAND_NORMAL)
        face |= HX_FACE_CONDENSE;
    return face;
}

HXFontlist::~HXFontlist()
{
    // Only this map owns fonts; byrequest and byname hold the same pointers, and freeing through
    // them would free a font twice.
    for (auto &entry : loaded)
        if (entry.second != nullptr)
            HXS_freefont(entry.second);
}

// The lowered name, then the size and style bytes.
static std::string requestkey(const HXString &name, uint2 size, uint2 style)
{
    // The tail is always four bytes, so getfont can cut the name off by its length. Size 300 is
    // stored as bytes 1 and 44.
    std::string key(name.getlength() + 4, '\0');
    HXU_lower(&key[0], name);
    uint4 l = name.getlength();
    key[l] = (char)(size >> 8);
    key[l + 1] = (char)size;
    key[l + 2] = (char)(style >> 8);
    key[l + 3] = (char)style;
    return key;
}

HXFontStruct *HXFontlist::getfont(const HXString &name, uint2 &size, uint2 style, Boolean)
{
    std::string key = requestkey(name, size, style);
    std::string namekey = key.substr(0, name.getlength());
    // Without a size the style is ignored too: after a first request for Geneva 18 bold, Geneva at
    // size 0 gets that font, and size stays 0.
    if (size == 0) {
        auto found = byname.find(namekey);
        if (found != byname.end())
            return found->second;
    } else {
        auto found = byrequest.find(key);
        if (found != byrequest.end())
            return found->second;
    }
    // Kept under the size asked, 0 included.
    if (size == 0)
        size = HX_FONT_REQUEST_DEFAULT_SIZE;
    std::string cname(name.getstring(), name.getlength());
    int2 fnum = fontnumber(cname.c_str());
    uint2 face = HXF_styletoface(style);
    // Family 3, size 12, face 0 gives 0x3000C0000. The cast to uint2 keeps a negative family
    // number from spreading over the upper bits.
    uint64_t fontkey = (uint64_t)(uint2)fnum << 32 | (uint64_t)size << 16 | face;
    auto font = loaded.find(fontkey);
    // A failed load is kept as a null entry, so it is not tried again.
    if (font == loaded.end())
        font = loaded.emplace(fontkey, HXS_newfont(fnum, size, face)).first;
    byrequest.emplace(key, font->second);
    // emplace leaves an existing entry alone, which keeps the oldest font for the name.
    byname.emplace(namekey, font->second);
    return font->second;
}

void HXFontlist::getfontnames(HXExecPoint &ep)
{
    std::string names = HXS_fontnames();
    ep.copysvalue(names.data(), (uint4)names.size());
}

void HXFontlist::getfontsizes(const char *name, HXExecPoint &ep)
{
    ep.clear();
    // No fallback is tried here, so a name getfont would replace still lists nothing.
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
