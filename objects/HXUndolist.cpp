// The undo list.
#include "objects/HXUndolist.h"

#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "objects/HXControl.h"

HXUndonode::~HXUndonode()
{
    // Runs first, while both the object and its record still exist: the object may be deleted just
    // below.
    object->freeundo(state);
    // The type is read at this moment, since an undo that put the control back has changed the
    // record and so ended its ownership.
    if (state->type == UT_DELETE && !released) {
        // A handler may be running for the control, or for what lies in it: it is freed
        // with the controls scripts deleted, once the handlers are done.
        if (HXhandlerdepth != 0)
            object->appendto(HXtodelete);
        else
            delete object;
    }
    else if (state->type >= UT_DELETE_TEXT && state->type <= UT_MOVE_TEXT) {
        delete[] state->ud.text.data;
        HXDLlist *&ring = state->ud.text.moved;
        while (ring != nullptr)
            delete ring->remove(ring);
    }
    delete state;
}

void HXUndonode::undo()
{
    object->undo(state);
}

void HXUndolist::savestate(HXObject *optr, _Ustruct *us)
{
    HXUndonode *node = new HXUndonode(optr, us);
    // The record is listed before the message goes out. A handler may empty the list, so the node
    // is not touched afterwards.
    node->appendto(entries);
    (void)optr->message(HXundochangedstring);
}

void HXUndolist::freestate()
{
    if (undoing)
        return;
    // The head is read afresh each round, because deleting a control can call freeobject and take
    // out further records.
    while (entries != nullptr) {
        HXUndonode *node = entries;
        node->remove(entries);
        delete node;
    }
}

void HXUndolist::freeobject(HXObject *optr)
{
    for (HXUndonode *node : HXDL_ring(entries)) {
        if (node->getobject() == optr) {
            node->remove(entries);
            node->release();
            delete node;
            // The node the loop stands on is freed, so the walk cannot go on.
            return;
        }
    }
}

HXObject *HXUndolist::getobject() const
{
    return entries == nullptr ? nullptr : entries->getobject();
}

_Ustruct *HXUndolist::getstate() const
{
    return entries == nullptr ? nullptr : entries->getdata();
}

Boolean HXUndolist::undo()
{
    if (entries == nullptr)
        return false;
    undoing = true;
    // Oldest first in both directions: records saved as A, B are applied A, B by the undo and
    // again by its reversal.
    for (HXUndonode *node : HXDL_ring(entries))
        node->undo();
    undoing = false;
    return true;
}
