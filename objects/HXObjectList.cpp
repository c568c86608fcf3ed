// Front and back scripts.
#include "objects/HXObjectList.h"

#include "objects/HXObject.h"

HXObjectList *HXfrontscripts = nullptr;
HXObjectList *HXbackscripts = nullptr;

void HXObjectList::add(HXObjectList *&head, HXObject *optr)
{
    optr->removefrom(head);
    HXObjectList *entry = new HXObjectList(optr);
    entry->insertto(head);
}

Exec_stat HXObjectList::offer(HXObjectList *const &head, Handler_type htype,
                              const HXString &mname, HXParameter *params)
{
    Exec_stat stat = ES_NOT_HANDLED;
    if (head == nullptr)
        return stat;
    // Entries stay linked until the main loop cleans them, so the walk can keep its place
    // whatever the handlers do to the ring.
    HXObjectList *entry = head;
    do {
        if (!entry->getremoved()) {
            stat = entry->getobject()->handle(htype, mname, params, false, false);
            if (stat != ES_NOT_HANDLED && stat != ES_PASS)
                return stat;
        }
        entry = entry->next();
    } while (entry != head);
    return stat;
}
