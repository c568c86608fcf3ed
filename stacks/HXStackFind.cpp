// Finding, marking and sorting the cards of a stack.
//
// Each operation walks the card ring making every card current directly, without the close
// and open messages of a card change, and goes to a card through setcard only at the end;
// whatever the walk leaves, the card that was current is current again before that. Key
// expressions and find fields are evaluated card by card with the error lock raised: a
// failure gives that card a substitute key or counts as not found, and is never reported.
#include <cstring>
#include <vector>

#include "fields/HXField.h"
#include "foundation/HXDate.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "objects/HXWalk.h"
#include "system/HXS_text.h"
#include "script/HXChunk.h"
#include "script/HXExpression.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {

const char NOT_FOUND[] = "not found";

// Whether a control is in a ring of controls or in one of its groups, at any depth.
bool holds(HXControl *ring, const HXControl *control)
{
    for (HXControl *c : HXDL_ring(ring)) {
        if (c == control)
            return true;
        if (c->gettype() == CT_GROUP && holds(static_cast<HXGroup *>(c)->peekcontrols(),
                                               control))
            return true;
    }
    return false;
}


// Whether a card of the stack whose controls are given shows a control: on the card itself
// or in a group the card holds. Ids are the stack's own: a control of another stack is never
// shown.
bool shows(HXCard *card, HXControl *controls, const HXControl *control)
{
    if (!holds(controls, control))
        return false;
    if (card->checkid(control->getid()))
        return true;
    for (HXControl *c : HXDL_ring(controls)) {
        if (c->gettype() == CT_GROUP && card->checkid(c->getid())
            && holds(static_cast<HXGroup *>(c)->peekcontrols(), control))
            return true;
    }
    return false;
}

// Whether a value is "true" as written: a mark condition takes no other case.
bool isexactlytrue(const HXString &value)
{
    return value.getlength() == 4 && memcmp(value.getstring(), "true", 4) == 0;
}

} // namespace

void HXStack::breakstring(const HXString &text, HXString **words, uint2 &count,
                          Find_mode mode)
{
    count = 0;
    *words = nullptr;
    const char *s = text.getstring();
    uint4 l = text.getlength();
    if (mode == FM_NORMAL || mode == FM_WORD || mode == FM_CHARACTERS) {
        uint4 n = 0;
        for (uint4 i = 0; i < l; i++)
            if (s[i] != ' ' && (i == 0 || s[i - 1] == ' '))
                n++;
        // A count that a word list cannot hold searches the text as one word.
        if (n > 0 && n <= 0xFFFF) {
            *words = new HXString[n];
            uint4 i = 0;
            while (i < l) {
                while (i < l && s[i] == ' ')
                    i++;
                if (i == l)
                    break;
                uint4 start = i;
                while (i < l && s[i] != ' ')
                    i++;
                (*words)[count++] = HXString(s + start, i - start);
            }
            return;
        }
    }
    *words = new HXString[1];
    (*words)[0] = text;
    count = 1;
}

bool HXStack::findone(HXExecPoint &ep, Find_mode mode, const HXString *words, uint2 count,
                      HXChunk *field, bool firstcard)
{
    if (field != nullptr) {
        HXObject *object;
        uint4 part;
        bool resolved;
        {
            HXScoped quiet(HXerrorlock, HXerrorlock + 1);
            resolved = field->getobj(ep, object, part, true);
        }
        HXField *f = resolved && object->gettype() == CT_FIELD ? dynamic_cast<HXField *>(object)
                                                               : nullptr;
        if (f == nullptr)
            return false;
        for (uint2 i = 0; i < count; i++)
            if (!f->find(ep, curcard->getid(), mode, words[i], i == 0))
                return false;
        return true;
    }
    for (uint2 i = 0; i < count; i++)
        if (!curcard->find(ep, mode, words[i], firstcard, i == 0))
            return false;
    return true;
}

void HXStack::find(HXExecPoint &ep, Find_mode mode, const HXString &text, HXChunk *field)
{
    HXString *words;
    uint2 count;
    breakstring(text, &words, count, mode);
    HXCard *start = getfirstcard();
    HXField *startfound = HXfoundfield;
    // Found text in a field the start card does not show (another stack's, another card's)
    // gives no place to go on from there: the start card is searched from its beginning.
    bool resume = startfound != nullptr && shows(start, controls, startfound);
    // A handler run by a find field can delete cards while the walk goes on. The walk does
    // not come back to the start card's text before its found text: a find that found the
    // last match says so ("not found", the found text cleared), and the next one starts
    // again from the beginning.
    HXCardWalk ring = HXW_cards(this, start);
    bool first = true;
    for (HXCard *card : ring) {
        curcard = card;
        bool fromfound = first && card == start && resume;
        first = false;
        if (findone(ep, mode, words, count, field, fromfound)) {
            delete[] words;
            if (card != start) {
                // The card change opens and closes the found field, which would forget the
                // found text while it is the found field.
                HXField *found = HXfoundfield;
                int4 si = 0, ei = 0;
                HXExecPoint was(ep);
                bool had = found != nullptr && found->foundmark(false, si, ei)
                           && found->returntext(was, si, ei);
                curcard = ring.holds(start) ? start : card;
                HXfoundfield = nullptr;
                (void)setcard(card, true, false);
                // A handler of the card change may have deleted the field or found
                // something else; the found text holds only on the card it was found on.
                bool exists = found != nullptr && holds(controls, found);
                if (exists && HXfoundfield == nullptr && curcard == card) {
                    // The keyboard focus the card gives its first field as it opens clears
                    // the field's found text: it is given back while the text is still
                    // there as it was found.
                    HXExecPoint now(ep);
                    const HXString &a = was.getsvalue();
                    if (had && found->returntext(now, si, ei)
                        && now.getsvalue().getlength() == a.getlength()
                        && memcmp(now.getsvalue().getstring(), a.getstring(), a.getlength()) == 0)
                        found->setfound(si, (int2)(ei - si));
                    else
                        HXfoundfield = found;
                } else if (exists) {
                    found->clearfound();
                }
            }
            if (opened != 0 && HXfoundfield != nullptr)
                HXfoundfield->centerfound();
            HXresult->clear();
            return;
        }
        if (HXfoundfield != nullptr)
            HXfoundfield->clearfound();
        if (startfound != nullptr) {
            startfound->clearfound();
            startfound = nullptr;
        }
    }
    curcard = ring.holds(start) ? start : cards;
    redraw(curcard->getrect());
    delete[] words;
    HXresult->sets(HXString(NOT_FOUND));
}

void HXStack::markfind(HXExecPoint &ep, Find_mode mode, const HXString &text, HXChunk *field,
                       Boolean mark)
{
    if (HXfoundfield != nullptr)
        HXfoundfield->clearfound();
    HXString *words;
    uint2 count;
    breakstring(text, &words, count, mode);
    HXCard *start = getfirstcard();
    HXCardWalk ring = HXW_cards(this, start);
    for (HXCard *card : ring) {
        curcard = card;
        if (findone(ep, mode, words, count, field, false)) {
            if (HXfoundfield != nullptr)
                HXfoundfield->clearfound();
            card->setmark(mark);
        }
    }
    curcard = ring.holds(start) ? start : cards;
    delete[] words;
    if (HXfoundfield != nullptr)
        HXfoundfield->clearfound();
}

void HXStack::mark(HXExpression *where, Boolean mark)
{
    HXCard *saved = getfirstcard();
    if (where == nullptr) {
        for (HXCard *card : HXDL_ring(cards))
            card->setmark(mark);
        return;
    }
    HXScoped errors(HXerrorlock, HXerrorlock + 1);
    HXCardWalk ring = HXW_cards(this, cards);
    for (HXCard *card : ring) {
        curcard = card;
        HXExecPoint ep(this, nullptr, nullptr);
        if (where->eval(ep) == ES_NORMAL && ep.tos() && isexactlytrue(ep.getsvalue()))
            card->setmark(mark);
    }
    curcard = ring.holds(saved) ? saved : cards;
}

Exec_stat HXStack::sort(HXExecPoint &ep, Sort_type direction, Sort_type form,
                        HXExpression *key, Boolean markedonly)
{
    if (key == nullptr)
        return ES_ERROR;
    if (editing != nullptr)
        stopedit();
    HXScoped defaultstack(HXdefaultstackptr, this);
    bool textual = form == ST_TEXT || form == ST_INTERNATIONAL;
    HXCard *start = getfirstcard();
    HXCardWalk ring = HXW_cards(this, start);
    HXSortnode *nodes = new HXSortnode[ring.size()];
    HXScoped errors(HXerrorlock, HXerrorlock + 1);
    uint4 count = 0;
    for (HXCard *card : ring) {
        curcard = card;
        HXSortnode &node = nodes[count++];
        node.data = card;
        node.svalue = nullptr;
        node.nvalue = HX_SORT_NOT_A_NUMBER;
        HXExecPoint value(ep);      // owns the buffer of the key's value
        bool evaluated = (!markedonly || card->getmark()) && key->eval(value) == ES_NORMAL
                         && value.tos();
        if (textual) {
            HXString k = evaluated ? value.getsvalue() : HXString();
            uint4 l = k.getlength();
            node.svalue = new char[l + 1];
            HXU_copybytes(node.svalue, k.getstring(), l);
            node.svalue[l] = '\0';
            if (!ep.getcasesensitive() && form == ST_INTERNATIONAL)
                HXS_lowercasetext(node.svalue, l);
            else if (!ep.getcasesensitive())
                HXU_lower(node.svalue, HXString(node.svalue, l));
        } else if (evaluated) {
            if (form == ST_DATETIME
                && !HXD_convert(value, CF_UNDEFINED, CF_UNDEFINED, CF_SECONDS, CF_UNDEFINED))
                evaluated = false;
            // A number as it was computed, else the text read as one; empty is none.
            real8 n;
            if (evaluated && value.getformat() != VF_STRING)
                node.nvalue = value.getnvalue();
            else if (evaluated && HXU_stor8(value.getsvalue(), n, ep.getconvertoctals()))
                node.nvalue = n;
        }
    }
    errors.restore();
    curcard = ring.holds(start) ? start : cards;
    HXU_sort(nodes, count, direction, form);
    // The ring in node order. Cards a key deleted are left out; cards it made, which have
    // no key, go last in their order.
    HXCard *sorted = nullptr;
    for (uint4 i = 0; i < count; i++) {
        HXCard *c = static_cast<HXCard *>(nodes[i].data);
        delete[] nodes[i].svalue;
        if (!ring.holds(c))
            continue;
        c->remove(cards);
        c->appendto(sorted);
    }
    while (cards != nullptr) {
        HXCard *c = cards;
        c->remove(cards);
        c->appendto(sorted);
    }
    cards = sorted;
    cardsmoved();
    delete[] nodes;
    (void)setcard(cards, true, false);
    setwindowname();
    return ES_NORMAL;
}
