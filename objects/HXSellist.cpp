// The selection and the editing operations on everything selected.
#include "objects/HXSellist.h"

#include <vector>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCliplist.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXUndolist.h"
#include "objects/HXWalk.h"
#include "script/HXVariable.h"
#include "stacks/HXStack.h"

namespace {
const char protectedstring[] = "can't cut object (stack is password protected)";
const char ownerstring[] = "controls don't have the same owner";

// Relies on the order of the type constants: CT_GROUP and everything above it counts as a control.
// Callers cast to HXControl on the strength of this test; null gives false.
bool iscontrol(HXObject *o)
{
    return o != nullptr && o->gettype() >= CT_GROUP;
}
} // namespace

// Selecting is tied to the entry's lifetime: making one selects the object, so optr must not be
// null.
HXSelnode::HXSelnode(HXObject *optr) : object(optr), xoffset(0), yoffset(0)
{
    object->select();
}

// A null object means that the entry was told to let go with setobject(nullptr); whoever did that
// has to deselect the object itself.
HXSelnode::~HXSelnode()
{
    if (object != nullptr)
        object->deselect();
}

HXSellist::HXSellist() : entries(nullptr), startx(0), starty(0), locked(false), dragcopy(false)
{
}

HXSellist::~HXSellist()
{
    // clear does nothing while the list is locked, so the lock is lifted first or the entries
    // would be left behind with their objects still selected.
    locked = false;
    clear(false);
}

HXSelnode *HXSellist::find(const HXObject *optr) const
{
    if (entries == nullptr)
        return nullptr;
    for (HXSelnode *node : HXDL_ring(entries)) {
        if (node->getobject() == optr)
            return node;
    }
    return nullptr;
}

// Unlinks the head and hands it to the caller, who must delete it or append it again. Gives null
// once the ring is empty, and entries then is null too, which ends the loops that drain the list.
HXSelnode *HXSellist::pophead()
{
    HXSelnode *node = entries;
    if (node != nullptr)
        node->remove(entries);
    return node;
}

HXObject *HXSellist::getfirst() const
{
    return entries == nullptr ? nullptr : entries->getobject();
}

void HXSellist::getids(HXExecPoint &ep)
{
    ep.clear();
    bool first = true;
    for (HXSelnode *node : HXDL_ring(entries)) {
        // Each id is fetched into its own copy, so that the list growing in ep is not overwritten.
        HXExecPoint id(ep);
        id.clear();
        if (node->getobject()->getprop(0, P_LONG_ID, id, HXString(), false) == ES_NORMAL) {
            ep.concat(id.getsvalue(), EC_RETURN, first);
            // Turned off only after a successful fetch, so an object that fails at the start does
            // not count as the first line.
            first = false;
        }
    }
}

void HXSellist::clear(Boolean send)
{
    if (locked)
        return;
    HXObject *last = nullptr;
    while (entries != nullptr) {
        HXSelnode *node = pophead();
        // The last object is remembered because the message goes out after every entry is gone; a
        // handler then finds the selection empty.
        last = node->getobject();
        delete node;
    }
    if (HXundos != nullptr)
        HXundos->freestate();
    if (send && last != nullptr)
        (void)last->message(HXselectedobjectchangedstring);
}

void HXSellist::add(HXObject *optr)
{
    // One entry per object: a second would be left behind by remove.
    if (optr == nullptr || find(optr) != nullptr)
        return;
    // Controls of one stack go together; a card or stack is selected alone.
    HXObject *first = getfirst();
    // With a card selected, adding a button fails the iscontrol test on the card, so the card is
    // dropped and the button ends up alone. The clearing is silent since the message below reports
    // the change.
    if (first != nullptr
        && (first->getstack() != optr->getstack() || !iscontrol(first) || !iscontrol(optr)))
        clear(false);
    // The field that holds the text selection gives it up with its focus once fields
    // exist.
    HXSelnode *node = new HXSelnode(optr);
    node->appendto(entries);
    (void)optr->message(HXselectedobjectchangedstring);
}

void HXSellist::remove(HXObject *optr)
{
    HXSelnode *node = find(optr);
    if (node == nullptr)
        return;
    // Unlinked before the message, so that a handler asking for the selection no longer finds the
    // object. Deleting the entry afterwards is what deselects it.
    node->remove(entries);
    (void)optr->message(HXselectedobjectchangedstring);
    delete node;
}

// Drops an object without calling its deselect and without any message: the entry is emptied first
// so that its destructor leaves the object alone, and only the state bit is cleared.
void HXSellist::forget(HXObject *optr)
{
    HXSelnode *node = find(optr);
    if (node == nullptr)
        return;
    node->remove(entries);
    node->setobject(nullptr);
    optr->setstate(false, CS_SELECTED);
    delete node;
}

void HXSellist::replace(HXObject *optr)
{
    // Silent, because add sends the message for the new selection.
    clear(false);
    add(optr);
}

// The head is the entry that getfirst returns and that a move is measured from, so this chooses
// the object that leads a drag.
void HXSellist::top(HXObject *optr)
{
    HXSelnode *node = find(optr);
    if (node != nullptr)
        node->totop(entries);
}

// Reorders the entries by the layer of their objects on the stack's current card, lowest first.
// The same entries are linked again, so drag offsets survive, but the head may be another one
// afterwards. Without a current card every layer counts as 0.
void HXSellist::sort()
{
    if (entries == nullptr || entries->next() == entries)
        return;
    HXObject *first = getfirst();
    HXStack *stack = first->getstack();
    HXCard *card = stack == nullptr ? nullptr : stack->getcurcard();
    uint4 n = 0;
    for ([[maybe_unused]] HXSelnode *node : HXDL_ring(entries))
        n++;
    HXSortnode *items = new HXSortnode[n];
    uint4 i = 0;
    while (entries != nullptr) {
        HXSelnode *e = pophead();
        uint4 layer = 0;
        if (card != nullptr)
            card->count(CT_CONTROL, CT_UNDEFINED, e->getobject(), layer, false);
        items[i].svalue = nullptr;
        items[i].nvalue = layer;
        items[i].data = e;
        i++;
    }
    HXU_sort(items, n, ST_ASCENDING, ST_NUMERIC);
    for (i = 0; i < n; i++)
        static_cast<HXSelnode *>(items[i].data)->appendto(entries);
    delete[] items;
}

// Replaces each selected control by its copy in the same entry, which keeps the drag offsets for a
// move in progress. Returns the copy of optr, or null when optr was not selected or not copied;
// objects that are not controls stay selected as they are.
HXObject *HXSellist::clone(HXObject *optr)
{
    sort();
    HXObject *result = nullptr;
    // Each copy sends its new-control message, whose handler may change the selection:
    // an entry is found again once its copy is made.
    for (HXObject *o : HXW_selected(this)) {
        HXControl *copy = iscontrol(o) ? static_cast<HXControl *>(o)->clone(true, OP_NONE)
                                       : nullptr;
        HXSelnode *node = find(o);
        if (copy == nullptr || node == nullptr)
            continue;
        // The entry selects and deselects only when made and deleted, so a swap of its object has
        // to do both by hand.
        o->deselect();
        copy->select();
        node->setobject(copy);
        if (o == optr)
            result = copy;
    }
    if (result != nullptr)
        (void)result->message(HXselectedobjectchangedstring);
    return result;
}

// False means only that the nesting would become too deep. An empty selection, one that is not of
// controls, or one with mixed owners returns true with nothing grouped; mixed owners also leave a
// message in the result.
bool HXSellist::group()
{
    if (HXresult != nullptr)
        HXresult->clear();
    HXObject *first = getfirst();
    if (first == nullptr || !iscontrol(first))
        return true;
    HXObject *owner = first->getparent();
    uint2 levels = 0;
    for (HXSelnode *node : HXDL_ring(entries)) {
        if (node->getobject()->getparent() != owner) {
            if (HXresult != nullptr)
                HXresult->sets(HXString(ownerstring));
            return true;
        }
        // The deepest selected control decides: if the largest nesting is 2, the new group around
        // it needs room for 3 levels. All checks come before the first control is moved, so a
        // refusal leaves the selection as it was.
        levels = (uint2)HXU_max(levels,
                                HXGroup::nesting(static_cast<HXControl *>(node->getobject())));
    }
    if (!HXGroup::fits(owner, (uint2)(levels + 1)))
        return false;
    // The ring is built in entry order, so sorting first keeps the controls' layering inside the
    // group.
    sort();
    HXControl *ring = nullptr;
    while (entries != nullptr) {
        HXSelnode *e = pophead();
        HXControl *c = static_cast<HXControl *>(e->getobject());
        // Deselects the control while it is still in its owner.
        delete e;
        // A control directly on a card is taken from both the card and the stack; one inside a
        // group is taken from that group only.
        if (owner != nullptr && owner->gettype() == CT_CARD) {
            static_cast<HXCard *>(owner)->removecontrol(c, false, true);
            HXStack *stack = owner->getstack();
            if (stack != nullptr)
                stack->removecontrol(c);
        } else if (owner != nullptr && owner->gettype() == CT_GROUP)
            static_cast<HXGroup *>(owner)->removecontrol(c, true);
        c->appendto(ring);
    }
    HXGroup *g = HXGroup::takegroup();
    g->makegroup(ring, owner);
    HXSelnode *gnode = new HXSelnode(g);
    gnode->appendto(entries);
    (void)g->message(HXselectedobjectchangedstring);
    return true;
}

// The clipboard is emptied even when nothing is selected. The first object of a stack that is not
// keyed stops the copying, with the objects before it already copied.
Boolean HXSellist::copy()
{
    if (HXclipboard != nullptr)
        HXclipboard->clear();
    if (entries == nullptr)
        return false;
    for (HXSelnode *node : HXDL_ring(entries)) {
        HXObject *o = node->getobject();
        HXStack *stack = o->getstack();
        if (stack != nullptr && !stack->iskeyed()) {
            if (HXresult != nullptr)
                HXresult->sets(HXString(protectedstring));
            return false;
        }
        o->copy(false);
    }
    return true;
}

Boolean HXSellist::cut()
{
    if (HXclipboard != nullptr)
        HXclipboard->clear();
    if (entries == nullptr)
        return false;
    HXObject *first = getfirst();
    // Taken before the loop, since the message at the end needs a receiver when the objects are
    // gone from the selection.
    HXStack *firststack = first->getstack();
    while (entries != nullptr) {
        HXSelnode *node = pophead();
        HXObject *o = node->getobject();
        HXStack *stack = o->getstack();
        if (stack != nullptr && !stack->iskeyed()) {
            if (HXresult != nullptr)
                HXresult->sets(HXString(protectedstring));
            // This object is deselected with its entry; those not yet reached stay selected, and
            // those before it are already cut.
            delete node;
            return false;
        }
        // The cut object may go to the clipboard, which parents it to its stack; the entry
        // lets go of it first.
        node->setobject(nullptr);
        o->deselect();
        delete node;
        o->cut(false);
    }
    if (firststack != nullptr)
        (void)firststack->message(HXselectedobjectchangedstring);
    return true;
}

Boolean HXSellist::del()
{
    if (HXundos != nullptr)
        HXundos->freestate();
    if (entries == nullptr)
        return false;
    HXStack *firststack = getfirst()->getstack();
    // Every layer is taken before anything goes, lowest first, so that undoing the records
    // in order puts each control back where it was.
    sort();
    // Runs parallel to objects and owners by index. With controls at layers 3 and 5, deleting the
    // first would make the second count as 4; taken beforehand it is recorded as 5, which is right
    // once the first is back.
    std::vector<uint4> layers;
    for (HXSelnode *node : HXDL_ring(entries)) {
        uint4 layer = 0;
        HXObject *o = node->getobject();
        HXCard *card = iscontrol(o) ? o->getcard() : nullptr;
        if (card != nullptr)
            card->count(CT_CONTROL, CT_UNDEFINED, o, layer, false);
        layers.push_back(layer);
    }
    // The selection is let go of before anything goes: the delete messages may change it.
    std::vector<HXObject *> objects, owners;
    while (entries != nullptr) {
        HXSelnode *e = pophead();
        HXObject *o = e->getobject();
        e->setobject(nullptr);
        delete e;
        objects.push_back(o);
        // The parent is kept to check later that the control still lies in it.
        owners.push_back(o->getparent());
        o->deselect();
    }
    for (size_t i = 0; i < objects.size(); i++) {
        HXObject *o = objects[i];
        // A handler of an earlier one may have deleted it already, or cut it.
        if (!iscontrol(o) || !HXW_holds(owners[i], static_cast<HXControl *>(o)) || !o->del())
            continue;
        // Only a deletion that succeeded gets a record. It is handed to the undo list, or freed
        // here when there is none.
        _Ustruct *us = new _Ustruct;
        us->type = UT_DELETE;
        us->ud.layer = layers[i];
        if (HXundos != nullptr)
            HXundos->savestate(o, us);
        else
            delete us;
    }
    if (firststack != nullptr)
        (void)firststack->message(HXselectedobjectchangedstring);
    return true;
}

// Each entry keeps the distance from its object's corner to the pointer, so continuemove can place
// it from the pointer alone. The head's corner is kept as well, for endmove to tell how far things
// went.
void HXSellist::startmove(int2 x, int2 y, Boolean copies)
{
    if (entries == nullptr)
        return;
    dragcopy = copies;
    const HXRectangle &r = getfirst()->getrect();
    startx = r.x;
    starty = r.y;
    for (HXSelnode *node : HXDL_ring(entries)) {
        const HXRectangle &o = node->getobject()->getrect();
        node->setoffset((int2)(x - o.x), (int2)(y - o.y));
    }
}

void HXSellist::continuemove(int2 x, int2 y)
{
    if (entries == nullptr)
        return;
    HXRectangle area = getfirst()->getrect();
    HXSelnode *node = entries;
    do {
        HXObject *o = node->getobject();
        HXRectangle r = o->getrect();
        r.x = (int2)(x - node->getxoffset());
        r.y = (int2)(y - node->getyoffset());
        // Only the head is snapped, and the pointer is corrected to match, so the others keep
        // their spacing. With offsets 30 and 10 and the pointer at 147, the head would go to 117;
        // if that snaps to 120, x becomes 150 and the other goes to 140.
        if (node == entries) {
            HXU_snap(r.x);
            HXU_snap(r.y);
            x = (int2)(r.x + node->getxoffset());
            y = (int2)(r.y + node->getyoffset());
            // The copy waits until the snapped position really differs, so a press without a drag
            // makes none.
            if (dragcopy && (r.x != o->getrect().x || r.y != o->getrect().y)) {
                // Cleared before the call below repeats the move, which would otherwise copy
                // again.
                dragcopy = false;
                HXObject *copy = clone(o);
                if (copy != nullptr) {
                    copy->setflag(false, OF_LOCK_LOCATION);
                    copy->mfocustake(static_cast<HXControl *>(copy));
                    o->setstate(false, CS_MOVING | CS_MFOCUSED);
                    copy->setstate(true, CS_MOVING | CS_MFOCUSED);
                }
                // The entries now hold the copies and may be in another order, so the walk starts
                // over instead of going on from this node.
                continuemove(x, y);
                return;
            }
        }
        if (iscontrol(o) && static_cast<HXControl *>(o)->moveable()) {
            // Both the old and the new rectangle are gathered, so one redraw after the loop erases
            // the former place and paints the new one.
            area = HXU_union_rect(area, o->getrect());
            o->setrect(r);
            o->resizeparent();
            area = HXU_union_rect(area, o->getrect());
        }
        node = node->next();
    } while (node != entries);
    HXStack *stack = getfirst()->getstack();
    if (stack != nullptr)
        stack->redraw(area);
}

Boolean HXSellist::endmove()
{
    if (entries == nullptr)
        return false;
    // A head back at its starting corner counts as no move, and the undo state is then left alone.
    const HXRectangle &r = getfirst()->getrect();
    if (r.x == startx && r.y == starty)
        return false;
    // One distance serves for all records: a head gone from 100 to 120 gives each a dx of 20.
    int2 dx = (int2)(r.x - startx), dy = (int2)(r.y - starty);
    if (HXundos != nullptr) {
        HXundos->freestate();
        // Each record sends undoChanged, whose handler may change the selection.
        for (HXObject *o : HXW_selected(this)) {
            _Ustruct *us = new _Ustruct;
            us->type = UT_MOVE;
            us->ud.deltas.x = dx;
            us->ud.deltas.y = dy;
            HXundos->savestate(o, us);
        }
    }
    return true;
}

// Repaints the whole current card, not just the selected objects; does nothing without a selection
// or a current card.
void HXSellist::redraw()
{
    HXObject *first = getfirst();
    if (first == nullptr)
        return;
    HXStack *stack = first->getstack();
    HXCard *card = stack == nullptr ? nullptr : stack->getcurcard();
    if (card != nullptr)
        stack->redraw(card->getrect());
}
