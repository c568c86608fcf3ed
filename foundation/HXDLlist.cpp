// The intrusive ring: splicing, removal and splitting.
//
// Every operation keeps n->next->prev == n and n->prev->next == n for all nodes; the
// splices work on whole rings, so a sub-ring built on its own attaches in one step.
#include "foundation/HXDLlist.h"

HXDLlist::~HXDLlist()
{
    nptr->pptr = pptr;
    pptr->nptr = nptr;
}

void HXDLlist::drawframe()
{
}

void HXDLlist::removelink(HXObject *)
{
}

void HXDLlist::appendto_head(HXDLlist *&head)
{
    if (head == nullptr) {
        head = this;
        return;
    }
    head->pptr->nptr = this;
    pptr->nptr = head;
    HXDLlist *t = head->pptr;
    head->pptr = pptr;
    pptr = t;
}

void HXDLlist::insertto_head(HXDLlist *&head)
{
    appendto_head(head);
    head = this;
}

void HXDLlist::append(HXDLlist *node)
{
    node->pptr->nptr = nptr;
    nptr->pptr = node->pptr;
    node->pptr = this;
    nptr = node;
}

void HXDLlist::remove_head(HXDLlist *&head)
{
    if (head == this)
        head = nptr == this ? nullptr : nptr;
    nptr->pptr = pptr;
    pptr->nptr = nptr;
    nptr = pptr = this;
}

void HXDLlist::totop_head(HXDLlist *&head)
{
    if (head == this)
        return;
    remove_head(head);
    insertto_head(head);
}

void HXDLlist::splitat(HXDLlist *node)
{
    pptr->nptr = node;
    node->pptr->nptr = this;
    HXDLlist *t = pptr;
    pptr = node->pptr;
    node->pptr = t;
}
