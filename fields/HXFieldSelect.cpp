// The selection of a field's text (removing it, selecting a range), going back to the
// top, and the places where the line layout of the field plugs in.
#include "fields/HXField.h"
#include "fields/HXFieldText.h"
#include "fields/HXParagraph.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"

void HXField::unselect(Boolean clearactive, Boolean)
{
    if (clearactive || (HXactivefield == this && !getstate(CS_KFOCUSED)))
        if (HXactivefield == this)
            HXactivefield = nullptr;
    if (opened == 0 || paragraphs == nullptr)
        return;
    if (selfirst != nullptr && selfirst != sellast && !getflag(F_LIST_BEHAVIOR)) {
        HXParagraph *pg = selfirst;
        while (true) {
            pg->clearselection();
            if (pg == sellast || pg->next() == paragraphs)
                break;
            pg = pg->next();
        }
        redrawme(rect, false);
    } else if (focusparagraph != nullptr && focusparagraph->isselection()
               && !getflag(F_LIST_BEHAVIOR)) {
        uint2 focus = focusparagraph->getfocusindex();
        focusparagraph->clearselection();
        focusparagraph->setfocusindex(focus);
        redrawme(rect, false);
    }
    selfirst = sellast = nullptr;
}

void HXField::seltext(int4 si, int4 ei, Boolean focus)
{
    if (opened == 0 || paragraphs == nullptr || !getflag(OF_TRAVERSAL_ON))
        return;
    if (HXactivefield != nullptr) {
        if (HXactivefield != this && focus && !getstate(CS_KFOCUSED))
            HXactivefield->kunfocus();
        if (HXactivefield != nullptr)
            HXactivefield->unselect(false, true);
        if (focusparagraph != nullptr)
            focusparagraph->clearselection();
    }
    HXactivefield = this;
    if (ei < si)
        ei = si;
    int4 s = si, e = ei;
    HXParagraph *pg = HXF_indextoparagraph(paragraphs, s, e);
    selfirst = pg;
    selfirsty = focusy;
    if (getflag(F_LIST_BEHAVIOR))
        restorehilites(nullptr, 0);
    bool first = true;
    HXParagraph *last = pg;
    while (e >= 0) {
        int4 size = pg->gettextsize();
        uint2 end = (uint2)(e < size - 1 ? e : size - 1);
        pg->setselectionindex((uint2)s, end);
        uint2 state = first ? 0 : PS_FRONT;
        if (e >= size)
            state |= PS_BACK;
        if (getflag(F_LIST_BEHAVIOR))
            state = PS_HILITED;
        pg->setstate(state);
        last = pg;
        first = false;
        s = 0;
        e -= size;
        if (e < 0 || pg->next() == paragraphs)
            break;
        pg = pg->next();
    }
    sellast = focusparagraph = last;
    redrawme(rect, false);
}

void HXField::resetparagraphs()
{
    int4 si = 0, ei = 0;
    bool remembered = false;
    if (HXactivefield == this && focusparagraph != nullptr) {
        remembered = selectedmark(false, si, ei, false) != 0;
        unselect(false, true);
    }
    topparagraph = focusparagraph = paragraphs;
    selfirst = sellast = nullptr;
    topy = focusy = topmargin;
    scrollx = scrolly = 0;
    if (getflag(F_LIST_BEHAVIOR))
        restorehilites(nullptr, 0);
    else if (remembered && ei != 0)
        seltext(si, ei, false);
}

HXRectangle HXField::getfrect() const
{
    HXRectangle r = HXU_reduce_rect(rect, (int2)(gettransient() + borderwidth));
    if (getflag(OF_SHADOW) && shadowoffset > 0 && shadowoffset < r.width
        && shadowoffset < r.height) {
        r.width -= shadowoffset;
        r.height -= shadowoffset;
    }
    if (hscrollbar != nullptr && hscrollbar->getrect().height < r.height)
        r.height -= hscrollbar->getrect().height - 1;
    if (vscrollbar != nullptr && vscrollbar->getrect().width < r.width)
        r.width -= vscrollbar->getrect().width - 1;
    return r;
}
