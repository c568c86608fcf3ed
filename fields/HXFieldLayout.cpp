// Where the field's line layout plugs in: laying the paragraphs on show out, the page
// heights, the measures of ranges and the display-line breaks of formatted text.
//
// Line breaking and measuring belong to the layout of paragraphs into lines; until a
// paragraph has lines it is one unbroken line without measures: nothing is laid out,
// ranges have no measures, formatted text breaks only between paragraphs, and drawing
// shows the field's ground and border without its text.
#include "fields/HXField.h"
#include "fields/HXParagraph.h"
#include "foundation/HXDC.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"

void HXField::recompute()
{
    contentheight = 0;
    contentwidth = 0;
}

void HXField::getpageheights(HXExecPoint &ep)
{
    ep.clear();
}

Exec_stat HXField::getformattedatts(Properties, HXExecPoint &ep, int4, int4)
{
    ep.clear();
    return ES_NORMAL;
}

void HXField::getparagraphformatted(HXParagraph *pg, HXExecPoint &ep)
{
    ep.copysvalue(pg->gettext(), pg->gettextlength());
}

void HXField::draw(HXDC *dc, const HXRectangle &)
{
    if (opened == 0 || (!getflag(OF_VISIBLE) && !HXshowinvisibles))
        return;
    HXRectangle area = getfrect();
    if (getflag(OF_OPAQUE)) {
        setforeground(dc, DI_BACK, false);
        dc->fillrect(area);
    }
    if (getflag(OF_SHOW_BORDER)) {
        if (getflag(OF_3D))
            draw3d(dc, rect, ETCH_SUNKEN, borderwidth);
        else
            drawborder(dc, rect, borderwidth);
    }
}
