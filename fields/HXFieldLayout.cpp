// Where the field's line layout plugs in: laying the paragraphs on show out, the page
// heights, the measures of ranges and the display-line breaks of formatted text.
//
// Line breaking and measuring belong to the layout of paragraphs into lines; until a
// paragraph has lines it is one unbroken line without measures: nothing is laid out,
// ranges have no measures, and formatted text breaks only between paragraphs.
#include "fields/HXField.h"
#include "fields/HXParagraph.h"
#include "foundation/HXExecPoint.h"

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
