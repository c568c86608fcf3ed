// Sort of field text: the lines or the items of the text a field holds for a card.
//
// Lines are sorted by moving the paragraphs themselves, so each keeps its attributes; an
// empty last line stays last. Items are cut from a copy of the plain text and the sorted
// text replaces the old one plain. The merge sort is stable: equal keys keep their order.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXParagraph.h"
#include "foundation/HXDate.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "objects/HXCdata.h"
#include "objects/HXUndolist.h"
#include "system/HXS_text.h"
#include "script/HXExpression.h"
#include "script/HXVariable.h"

namespace {


// The number a numeric sort reads at the start of a key: its leading digits, signs and
// points.
real8 numberkey(const HXString &key)
{
    const char *s = key.getstring();
    uint4 n = 0;
    while (n < key.getlength()
           && (isdigit((unsigned char)s[n]) || s[n] == '+' || s[n] == '-' || s[n] == '.'))
        n++;
    real8 d;
    return HXU_stor8(HXString(s, n), d) ? d : HX_SORT_NOT_A_NUMBER;
}

// The seconds of a date or time, read as any date the convert command takes.
real8 datekey(HXExecPoint &ep, const HXString &key)
{
    HXExecPoint date(ep);
    date.setsvalue(key);
    if (!HXD_convert(date, CF_UNDEFINED, CF_UNDEFINED, CF_SECONDS, CF_UNDEFINED)
        || !date.ton())
        return HX_SORT_NOT_A_NUMBER;
    return date.getnvalue();
}

} // namespace

// Appends the node of one line or item, text (NUL-terminated where it lies), to nodes.
// With a key expression the key is its value with "each" holding the text (empty when it
// fails; errors are locked out); text keys are copies unless the text itself serves.
uint4 HXField::additem(HXExecPoint &ep, HXSortnode *&nodes, uint4 &count, Sort_type form,
                       const HXString &text, HXExpression *key)
{
    HXU_growarray(nodes, count);
    HXSortnode &node = nodes[count];
    node.svalue = nullptr;
    node.nvalue = 0.0;
    node.data = nullptr;
    HXExecPoint value(ep);      // owns the buffer of an evaluated key
    HXString keytext = text;
    if (key != nullptr) {
        HXScoped quiet(HXerrorlock, HXerrorlock + 1);
        if (HXeachvar != nullptr)
            (void)HXeachvar->copysvalue(text);
        value.setsvalue(text);
        if (key->eval(value) == ES_NORMAL && value.tos())
            keytext = value.getsvalue();
        else
            keytext = HXString();
    }
    switch (form) {
    case ST_NUMERIC:
        node.nvalue = numberkey(keytext);
        break;
    case ST_DATETIME:
        node.nvalue = datekey(ep, keytext);
        break;
    default:
        if (ep.getcasesensitive() && key == nullptr)
            node.svalue = const_cast<char *>(text.getstring());
        else {
            uint4 l = keytext.getlength();
            node.svalue = new char[l + 1];
            HXU_copybytes(node.svalue, keytext.getstring(), l);
            node.svalue[l] = '\0';
            if (!ep.getcasesensitive()) {
                if (form == ST_INTERNATIONAL)
                    HXS_lowercasetext(node.svalue, l);
                else
                    HXU_lower(node.svalue, HXString(node.svalue, l));
            }
        }
        break;
    }
    return count++;
}

char *HXField::sorttext(HXExecPoint &ep, const HXString &text, char delimiter,
                        Boolean keeplast, Sort_type direction, Sort_type form,
                        HXExpression *key)
{
    uint4 length = text.getlength();
    // The pieces cut apart by NULs, so that a text key can be one where it lies; their
    // lengths are kept, for a text that holds NULs of its own.
    char *pieces = new char[length + 1];
    HXU_copybytes(pieces, text.getstring(), length);
    pieces[length] = '\0';
    bool emptylast = keeplast && length != 0 && pieces[length - 1] == delimiter;
    uint4 end = emptylast ? length - 1 : length;
    HXString *views = nullptr;
    uint4 nviews = 0;
    HXSortnode *nodes = nullptr;
    uint4 count = 0;
    uint4 start = 0;
    for (uint4 i = 0; i <= end; i++)
        if (i == end || pieces[i] == delimiter) {
            pieces[i] = '\0';
            HXU_growarray(views, nviews);
            views[nviews] = HXString(pieces + start, i - start);
            uint4 n = additem(ep, nodes, count, form, views[nviews], key);
            nodes[n].data = reinterpret_cast<void *>((uintptr_t)nviews);
            nviews++;
            start = i + 1;
        }
    HXU_sort(nodes, count, direction, form);
    char *sorted = new char[length + 1];
    uint4 l = 0;
    for (uint4 i = 0; i < count; i++) {
        if (i != 0)
            sorted[l++] = delimiter;
        const HXString &piece = views[reinterpret_cast<uintptr_t>(nodes[i].data)];
        HXU_copybytes(sorted + l, piece.getstring(), piece.getlength());
        l += piece.getlength();
    }
    if (emptylast)
        sorted[l++] = delimiter;
    sorted[l] = '\0';
    freenodes(ep, nodes, count, form, key);
    delete[] views;
    delete[] pieces;
    return sorted;
}

void HXField::freenodes(HXExecPoint &ep, HXSortnode *nodes, uint4 count, Sort_type form,
                        HXExpression *key)
{
    if ((form == ST_TEXT || form == ST_INTERNATIONAL) && (!ep.getcasesensitive() || key != nullptr))
        for (uint4 i = 0; i < count; i++)
            delete[] nodes[i].svalue;
    delete[] nodes;
}

std::vector<HXParagraph *> HXField::sortlines(uint4 cardid)
{
    bool onshow = isonshow(cardid);
    HXParagraph *list = onshow ? paragraphs
                               : getcarddata(textcardid(cardid), true)->getparagraphs();
    std::vector<HXParagraph *> lines;
    if (list == nullptr)
        return lines;
    for (HXParagraph *pg : HXDL_ring(list))
        lines.push_back(pg);
    // An empty last line stays last.
    if (!lines.empty() && lines.back()->gettextlength() == 0)
        lines.pop_back();
    return lines;
}

Boolean HXField::sort(HXExecPoint &ep, uint4 cardid, Chunk_term unit, Sort_type direction,
                      Sort_type form, HXExpression *key)
{
    if (getflag(F_SHARED_TEXT))
        cardid = 0;
    if (unit == CT_ITEM) {
        char delimiter = ep.getitemdel();
        if (delimiter == '\0')
            return true;
        HXExecPoint text(ep);
        if (!gettext(cardid, text))
            return false;
        uint4 length = text.getsvalue().getlength();
        char *sorted = sorttext(ep, text.getsvalue(), delimiter, false, direction, form, key);
        (void)settext(cardid, HXString(sorted, length), false);
        delete[] sorted;
        return true;
    }
    // A key's handler may change or replace the text while the keys are made: they are made
    // from copies of the lines, and the lines are taken again afterwards. When their number
    // has changed the sort has nothing to go by and the text stays as the handler left it.
    std::vector<HXParagraph *> lines = sortlines(cardid);
    std::vector<std::string> copies;
    if (key != nullptr)
        for (HXParagraph *pg : lines)
            copies.emplace_back(pg->gettext(), pg->gettextlength());
    HXSortnode *nodes = nullptr;
    uint4 count = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        HXString text = key != nullptr
                            ? HXString(copies[i].c_str(), (uint4)copies[i].size())
                            : HXString(lines[i]->gettext(), lines[i]->gettextlength());
        uint4 n = additem(ep, nodes, count, form, text, key);
        nodes[n].data = reinterpret_cast<void *>((uintptr_t)i);
    }
    if (key != nullptr) {
        lines = sortlines(cardid);
        if (lines.size() != count) {
            freenodes(ep, nodes, count, form, key);
            return true;
        }
    }
    bool onshow = isonshow(cardid);
    HXCdata *record = onshow ? cardtexts : getcarddata(textcardid(cardid), true);
    HXParagraph *list = onshow ? paragraphs : record->getparagraphs();
    if (onshow) {
        if (HXundos != nullptr && HXundos->getobject() == this)
            HXundos->freestate();
        unselect(false, true);
    }
    if (HXfoundfield == this)
        clearfound();
    for (uint4 i = 0; i < count; i++)
        nodes[i].data = lines[reinterpret_cast<uintptr_t>(nodes[i].data)];
    HXU_sort(nodes, count, direction, form);
    HXParagraph *sorted = nullptr;
    for (uint4 i = 0; i < count; i++) {
        HXParagraph *moved = static_cast<HXParagraph *>(nodes[i].data);
        moved->remove(list);
        moved->appendto(sorted);
    }
    if (list != nullptr)
        list->appendto(sorted);
    // No text changed, but every line may stand elsewhere: copies of the text and offsets
    // found before are stale.
    HXParagraph::moved();
    record->setparagraphs(sorted);
    if (onshow) {
        paragraphs = sorted;
        resetparagraphs();
        recompute();
        redrawme(rect, false);
    }
    freenodes(ep, nodes, count, form, key);
    return true;
}
