// Chunk locators: where the found text and the selection lie, as chunk expressions, line
// expressions and text.
#include <cstdio>
#include <cstring>

#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXParagraph.h"
#include "objects/HXCdata.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXUtil.h"
#include "stacks/HXStack.h"

// Turns the found mark or the selection of a field into script text: a character chunk, a line
// expression or the text itself. Each report gets a range from foundmark or selectedmark, counted
// from zero with the end left out, and hands it to returnchunk, returnline or returntext; a list's
// selected text is joined directly. The mark is foundoffset and foundlength, where length 0 means
// none, and HXfoundfield points to the field marked last. Found reports go through reporttext and
// so can do without live paragraphs; selection reports cannot.
void HXField::setfound(int4 offset, int2 length)
{
    foundoffset = offset;
    foundlength = length;
    HXfoundfield = this;
    if (opened != 0)
        redrawme(rect, false);
}

void HXField::clearfound()
{
    // The box around the found text goes with it.
    if (foundlength != 0) {
        foundoffset = 0;
        foundlength = 0;
        if (opened != 0)
            redrawme(rect, false);
    }
    // Another field may hold the mark by now, so the global is cleared only while it still points
    // here.
    if (HXfoundfield == this)
        HXfoundfield = nullptr;
    if (HXhoveredlink.field == this && opened != 0 && paragraphs != nullptr) {
        sethoveredlink(false);
        HXhoveredlink = HXFieldLink();
    }
}

HXParagraph *HXField::reporttext()
{
    if (paragraphs != nullptr)
        return paragraphs;
    HXCdata *record = getcarddata(textcardid(0), false);
    return record != nullptr ? record->getparagraphs() : nullptr;
}

Boolean HXField::foundmark(Boolean wholeline, int4 &si, int4 &ei)
{
    HXParagraph *list = reporttext();
    if (foundlength == 0 || list == nullptr)
        return false;
    if (!wholeline) {
        si = foundoffset;
        ei = foundoffset + foundlength;
        return true;
    }
    // HXF_indextoparagraph rewrites the offsets it is given to count from the start of the
    // paragraph, as returntext relies on, so copies go in.
    int4 s = foundoffset, e = foundoffset;
    HXParagraph *pg = HXF_indextoparagraph(list, s, e);
    si = (int4)HXF_paragraphstart(list, pg);
    ei = si + pg->gettextsize();
    if (pg->next() == list)
        ei--;
    return true;
}

Boolean HXField::selectedmark(Boolean wholeline, int4 &si, int4 &ei, Boolean any)
{
    if (paragraphs == nullptr)
        return false;
    if (getflag(F_LIST_BEHAVIOR)) {
        HXParagraph *first = nullptr;
        int4 offset = 0;
        for (HXParagraph *pg : HXDL_ring(paragraphs)) {
            if ((pg->getstate() & PS_HILITED) == PS_HILITED) {
                first = pg;
                break;
            }
            offset += pg->gettextsize();
        }
        if (first == nullptr)
            return false;
        si = offset;
        ei = offset;
        // Only the first unbroken run of hilited lines makes the range. With lines ab, cd and ef
        // and the second one hilited, si is 3 and ei becomes 6, then 5 once the closing return is
        // dropped.
        for (HXParagraph *pg : HXDL_ring(first, paragraphs)) {
            if ((pg->getstate() & PS_HILITED) != PS_HILITED)
                break;
            ei += pg->gettextsize();
        }
        ei--;
        return true;
    }
    if (!any && HXactivefield != this)
        return false;
    if (focusparagraph == nullptr)
        focusparagraph = paragraphs;
    // Asking can change state: with no selection paragraph yet, the focus paragraph becomes both
    // ends, since the test below compares them.
    if (selfirst == nullptr) {
        selfirst = sellast = focusparagraph;
        selfirsty = focusy;
    }
    if (focusparagraph->isselection() || selfirst != sellast) {
        si = (int4)HXF_paragraphstart(paragraphs, selfirst);
        if (!wholeline && selfirst->getstartindex() != HX_PG_NONE)
            si += selfirst->getstartindex();
        ei = (int4)HXF_paragraphstart(paragraphs, sellast);
        if (!wholeline)
            ei += sellast->getendindex() != HX_PG_NONE ? sellast->getendindex() : 0;
        else
            ei += sellast->gettextsize() - (sellast->next() == paragraphs ? 1 : 0);
        return true;
    }
    int4 start = (int4)HXF_paragraphstart(paragraphs, focusparagraph);
    // A bare caret gives an empty range, si equal to ei; at offset 3 returnchunk writes it as char
    // 4 to 3.
    if (!wholeline)
        si = ei = start + focusparagraph->getfocusindex();
    else {
        si = start;
        ei = start + focusparagraph->gettextsize() - 1;
    }
    return true;
}

// "card field" for a field lying on the card in a stack with HyperCard-style addressing.
static const char *fieldword(HXField *field)
{
    HXStack *stack = field->getstack();
    HXObject *parent = field->getparent();
    bool oncard = parent == nullptr || parent->gettype() != CT_GROUP;
    return stack != nullptr && stack->hcaddress() && oncard ? "card field" : "field";
}

static uint4 fieldnumber(HXField *field)
{
    HXExecPoint ep;
    if (field->getprop(0, P_NUMBER, ep, HXString(), false) != ES_NORMAL || !ep.ton())
        return 0;
    return ep.getuint4();
}

void HXField::returnchunk(HXExecPoint &ep, int4 si, int4 ei)
{
    char buffer[96];
    // si counts from zero and ei lies just past the range, so adding 1 to si alone gives inclusive
    // positions from one: 0 and 5 become char 1 to 5. The longest result stays well under the
    // buffer size, so n is the true length.
    int n = snprintf(buffer, sizeof buffer, "char %d to %d of %s %u", si + 1, ei,
                     fieldword(this), fieldnumber(this));
    ep.copysvalue(buffer, (uint4)n);
}

void HXField::returnline(HXExecPoint &ep, int4 si, int4 ei)
{
    HXParagraph *list = reporttext();
    if (list == nullptr) {
        ep.clear();
        return;
    }
    int4 s = si, e = si;
    HXParagraph *first = HXF_indextoparagraph(list, s, e);
    uint4 from = HXF_paragraphnumber(list, first);
    // The last character of the range is at ei - 1; looking up ei would name one line too many
    // when the range ends with a return. An empty range uses si itself.
    s = ei > si ? ei - 1 : si;
    e = s;
    HXParagraph *last = HXF_indextoparagraph(list, s, e);
    uint4 to = HXF_paragraphnumber(list, last);
    char buffer[96];
    int n;
    if (to > from)
        n = snprintf(buffer, sizeof buffer, "line %u to %u of %s %u", from, to, fieldword(this),
                     fieldnumber(this));
    else
        n = snprintf(buffer, sizeof buffer, "line %u of %s %u", from, fieldword(this),
                     fieldnumber(this));
    ep.copysvalue(buffer, (uint4)n);
}

bool HXField::returntext(HXExecPoint &ep, int4 si, int4 ei)
{
    ep.clear();
    HXParagraph *list = reporttext();
    if (list == nullptr)
        return true;
    // Only the range is copied, straight from the paragraphs.
    int4 total = (int4)HXF_textsize(list) - 1;
    // Without the clamp, a range reaching past the text would send the loop below round the ring
    // of paragraphs again.
    si = HXU_max(si, 0);
    ei = HXU_min(ei, total);
    if (si >= ei)
        return true;
    uint4 want = (uint4)(ei - si);
    char *buffer = ep.getbuffer(want);
    if (buffer == nullptr)
        return false;
    int4 offset = si, e = ei;
    HXParagraph *pg = HXF_indextoparagraph(list, offset, e);
    uint4 length = 0;
    while (length < want) {
        // The paragraphs do not store their returns, so one is written between them while more is
        // wanted. For lines ab and cd and the range 1 to 4, want is 3: b, a return, then c.
        uint4 n = (uint4)HXU_min((int4)pg->gettextlength() - offset, (int4)(want - length));
        memcpy(buffer + length, pg->gettext() + offset, n);
        length += n;
        if (length < want)
            buffer[length++] = '\n';
        offset = 0;
        pg = pg->next();
    }
    ep.setlength(length);
    return true;
}

void HXField::foundchunk(HXExecPoint &ep)
{
    int4 si, ei;
    if (foundmark(false, si, ei))
        returnchunk(ep, si, ei);
    else
        ep.clear();
}

void HXField::foundline(HXExecPoint &ep)
{
    int4 si, ei;
    if (foundmark(false, si, ei))
        returnline(ep, si, ei);
    else
        ep.clear();
}

bool HXField::foundtext(HXExecPoint &ep)
{
    int4 si, ei;
    if (foundmark(false, si, ei))
        return returntext(ep, si, ei);
    ep.clear();
    return true;
}

void HXField::selectedchunk(HXExecPoint &ep)
{
    int4 si, ei;
    if (selectedmark(false, si, ei, false))
        returnchunk(ep, si, ei);
    else
        ep.clear();
}

void HXField::selectedline(HXExecPoint &ep)
{
    int4 si, ei;
    if (selectedmark(false, si, ei, false))
        returnline(ep, si, ei);
    else
        ep.clear();
}

// For a list, joins the hilited lines of all runs, and the field need not be active. Otherwise
// selectedmark decides, so a field that is not active gives empty text. False means the text could
// not be built.
bool HXField::selectedtext(HXExecPoint &ep)
{
    ep.clear();
    if (paragraphs == nullptr)
        return true;
    if (getflag(F_LIST_BEHAVIOR)) {
        Boolean first = true;
        for (HXParagraph *pg : HXDL_ring(paragraphs)) {
            if ((pg->getstate() & PS_HILITED) == PS_HILITED) {
                if (!ep.concat(HXString(pg->gettext(), pg->gettextlength()), EC_RETURN, first))
                    return false;
                first = false;
            }
        }
        return true;
    }
    int4 si, ei;
    if (selectedmark(false, si, ei, false))
        return returntext(ep, si, ei);
    return true;
}
