// The selection of a field's text (removing it, selecting a range), going back to the
// top, and the places where the line layout of the field plugs in.
#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXParagraph.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"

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
    if (hashscrollbar() && scrollbarwidth < r.height)
        r.height = (uint2)(r.height - (scrollbarwidth - 1));
    if (hasvscrollbar() && scrollbarwidth < r.width)
        r.width = (uint2)(r.width - (scrollbarwidth - 1));
    return r;
}
