// Find in fields: searching the text a field holds for a card, and the found text that a
// match leaves.
//
// At most one field of the engine holds found text (HXfoundfield). Its range is over the
// text of the card where the match was made, which is the text on show once the find has
// gone to that card. A search never wraps around: it runs from the start of the text, or
// from the end of the field's found text, to the end.
#include <cctype>
#include <cstring>

#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXParagraph.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXUtil.h"
#include "objects/HXCdata.h"
#include "system/HXLimits.h"

namespace {

// Word boundaries: white space and punctuation of the C library's classes.
bool separator(char c)
{
    unsigned char u = (unsigned char)c;
    return u == '\0' || isspace(u) || ispunct(u);
}

} // namespace

namespace {

// Where target is first found in a paragraph's text from index on, in a mode: the offset
// and the length of the found text; 0 and false when it is not there. A mode that is none
// of these matches anything found, with length 0.
bool findinline(const char *text, uint4 length, uint4 index, const HXString &target,
                Find_mode mode, Boolean cs, uint4 &at, uint4 &found)
{
    uint4 tl = target.getlength();
    while (index < length) {
        uint4 p;
        if (!HXU_offset(target, HXString(text + index, length - index), p, cs))
            return false;
        p += index;
        index = p + 1;
        bool startsword = p == 0 || separator(text[p - 1]);
        found = tl;
        switch (mode) {
        case FM_CHARACTERS:
        case FM_STRING:
            break;
        case FM_NORMAL:
            if (!startsword)
                continue;
            // The match runs on to the end of the word it starts.
            while (p + found < length && !separator(text[p + found]))
                found++;
            break;
        case FM_WHOLE:
        case FM_WORD:
            if (!startsword || (p + tl < length && !separator(text[p + tl])))
                continue;
            break;
        default:
            found = 0;
            break;
        }
        at = p;
        return true;
    }
    return false;
}

} // namespace

Boolean HXField::find(HXExecPoint &ep, uint4 cardid, Find_mode mode, const HXString &target,
                      Boolean mark)
{
    if (cardtexts == nullptr || getflag(F_DONT_SEARCH) || target.getlength() == 0)
        return false;
    if (opened != 0 && paragraphs != nullptr)
        cardtexts->setparagraphs(paragraphs);
    HXCdata *record = getcarddata(cardid, false);
    if (record == nullptr)
        return false;
    Boolean cs = ep.getcasesensitive();
    bool known = mode == FM_CHARACTERS || mode == FM_STRING || mode == FM_NORMAL
        || mode == FM_WHOLE || mode == FM_WORD;
    auto record_found = [&](uint4 offset, uint4 found) {
        if (mark && known) {
            if (HXfoundfield != nullptr && HXfoundfield != this)
                HXfoundfield->clearfound();
            setfound((int4)offset,
                     (int2)(found < HX_MAX_FOUND_LENGTH ? found : HX_MAX_FOUND_LENGTH));
        }
        return true;
    };
    bool resume = mark && HXfoundfield == this && foundlength != 0;
    uint4 size;
    const char *lines = record->peeklines(size);
    if (lines != nullptr && !resume) {
        // Lines are searched where they lie: no paragraphs are made for the search.
        for (uint4 at = 0; at < size;) {
            uint4 length = (uint4)strlen(lines + at);
            uint4 p, found;
            if (findinline(lines + at, length, 0, target, (Find_mode)mode, cs, p, found))
                return record_found(at + p, found);
            at += length + 1;
        }
        return false;
    }
    HXParagraph *list = record->getparagraphs();
    HXParagraph *pg = list;
    uint4 pgstart = 0;      // the offset of pg's first character in the text
    uint4 index = 0;        // where the search goes on in pg
    if (resume) {
        int4 si = foundoffset + foundlength, ei = si;
        pg = HXF_indextoparagraph(list, si, ei);
        pgstart = HXF_paragraphstart(list, pg);
        index = (uint4)si;
    }
    while (true) {
        uint4 p, found;
        if (findinline(pg->gettext(), pg->gettextlength(), index, target, mode, cs, p, found))
            return record_found(pgstart + p, found);
        pgstart += pg->gettextsize();
        pg = pg->next();
        index = 0;
        if (pg == list)
            return false;
    }
}

void HXField::centerfound()
{
    if (opened == 0 || paragraphs == nullptr || foundlength == 0)
        return;
    removecursor();
    int4 middle = foundoffset + foundlength / 2, end = middle;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, middle, end);
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    HXObject::getfontatts(fname, height, size, style, font);
    int4 lx, ly;
    pg->indextoloc((uint2)middle, flags, fixedheight, lx, ly, font);
    // Field coordinates, as the cursor keys give them to setfocus.
    int4 t = (int4)gettransient() + borderwidth;
    int4 x = lx + t + getalignoffset() - scrollx - 2;
    int4 y = paragraphtoy(pg) + ly + t - 6;
    HXRectangle area = getfrect();
    int4 top = area.y - rect.y;
    int4 h = area.height;
    if (y < top || y > top + h) {
        // Out of view: scrolled to the middle, as far as the text goes.
        int4 before = scrolly;
        (void)vscroll(y - top - h / 2, false);
        resetscrollbars(true);
        y -= scrolly - before;
    }
    focusparagraph = selfirst = sellast = pg;
    focusy = selfirsty = paragraphtoy(pg);
    setfocus(x, y);
    redrawme(rect, false);
    replacecursor(true, true);
}
