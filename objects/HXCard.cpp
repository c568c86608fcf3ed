// Cards: the references to their controls, layers, finding and counting controls, adding
// and removing them, copying, cutting, deleting and pasting whole cards, and the record.
//
// References are resolved lazily through the stack. A closed card keeps no resolved control
// (clean before a walk, clear after it), so a deletion elsewhere never leaves it holding a
// stale pointer; a card that owns its controls keeps them bound instead.
#include "objects/HXCard.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "controls/HXPlayer.h"
#include "fields/HXField.h"
#include "objects/HXCdata.h"
#include "objects/HXCliplist.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXObjptr.h"
#include "objects/HXUndolist.h"
#include "system/HXSystem.h"
#include "stacks/HXStack.h"

namespace {


// Keeps a card as a ring of references in layer order, which name by id controls that the stack
// holds, and does layering, lookup, copying and deletion through them. A closed card binds its
// references for an operation (clean) and mostly lets go after it (clear). Deleting a card, or
// cloning it unattached, makes it an owner: CS_OWN_CONTROLS is set, its controls stay bound, and
// their per-card data lies in savedata until an attached clone gives it back. The focus fields and
// lastref point at reference objects, so they must be reset before one is deleted.
const uint1 TAG_CARD = 4;
// Marks each reference in the card's record; load goes on reading references until it meets
// another tag.
const uint1 TAG_OBJECT_REFERENCE = 7;

// Binds the references of a card that are not bound yet in one pass over the stack's
// controls, which stops once each is found: a lookup of its own for each reference passes
// over every control before it, quadratic in a card of many controls (a long menu).
void bindrefs(HXObjptr *refs, HXStack *stack)
{
    // While a group is edited the stack's controls are kept aside: the lookups of the
    // references themselves know where.
    if (refs == nullptr || stack == nullptr || stack->getediting() != nullptr)
        return;
    // Keyed by id, so references with the same id share one entry and left counts distinct ids.
    std::unordered_map<uint4, HXControl *> wanted;
    for (HXObjptr *ref : HXDL_ring(refs)) {
        if (ref->peekref() == nullptr)
            wanted.emplace(ref->getid(), nullptr);
    }
    // With a single unbound id the reference's own lookup costs no more than this pass.
    if (wanted.size() < 2)
        return;
    size_t left = wanted.size();
    for (HXControl *c : HXDL_ring(stack->getcontrols())) {
        auto it = wanted.find(c->getid());
        // The first control in the stack's order wins when two have the same id, and left goes
        // down once per id.
        if (it != wanted.end() && it->second == nullptr) {
            it->second = c;
            if (--left == 0)
                break;
        }
    }
    for (HXObjptr *ref : HXDL_ring(refs)) {
        if (ref->peekref() == nullptr) {
            // An id the pass did not find leaves its reference unbound; a later getref tries its
            // own lookup.
            HXControl *c = wanted[ref->getid()];
            if (c != nullptr)
                ref->setref(c);
        }
    }
}


} // namespace

// A group counts as a background unless GF_NOT_BACKGROUND is set. Cards can share such a group, so
// copying and deleting a card treat it apart from the controls that are the card's own.
bool HXCard::isbackground(const HXControl *c)
{
    return c != nullptr && c->gettype() == CT_GROUP && !c->getflag(GF_NOT_BACKGROUND);
}

HXCard::HXCard()
    : objptrs(nullptr), kfocused(nullptr), oldkfocused(nullptr), mfocused(nullptr),
      defbutton(nullptr), odefbutton(nullptr), mgrab(false), savedata(nullptr)
{
    flags &= ~(uint4)OF_SHOW_BORDER;
}

// Copies the references as ids only, in the same order, so the new card is bound to nothing yet.
// The focus, the grab and savedata start empty; clone fills savedata through clonedata.
HXCard::HXCard(const HXCard &cref)
    : HXObject(cref), objptrs(nullptr), kfocused(nullptr), oldkfocused(nullptr),
      mfocused(nullptr), defbutton(nullptr), odefbutton(nullptr), mgrab(false),
      savedata(nullptr)
{
    // These states belong to the original alone. A copied CS_OWN_CONTROLS, for one, would make
    // clean and clear skip the new card and its destructor delete the controls it resolves.
    state &= ~(uint4)(CS_OWN_CONTROLS | CS_INSIDE | CS_SELECTING | CS_DELETING);
    if (cref.objptrs == nullptr)
        return;
    for (HXObjptr *ref : HXDL_ring(cref.objptrs)) {
        HXObjptr *copy = new HXObjptr;
        copy->setid(ref->getid());
        copy->setparent(this);
        copy->appendto(objptrs);
    }
}

HXCard::~HXCard()
{
    HXPlayer::cardgone(this);
    // Closing comes first, while the references and their controls still exist.
    while (opened != 0)
        close();
    lastref = nullptr;
    while (objptrs != nullptr) {
        HXObjptr *ref = objptrs;
        ref->remove(objptrs);
        // peekref gives only what is already bound and starts no lookup. The controls of a card
        // that does not own them are left to the stack, and a background group is left even by an
        // owner, since other cards may place it.
        HXControl *control = ref->peekref();
        if (getstate(CS_OWN_CONTROLS) && control != nullptr && !isbackground(control))
            delete control;
        delete ref;
    }
    while (savedata != nullptr) {
        HXCdata *data = savedata;
        data->remove(savedata);
        delete data;
    }
}

const char *HXCard::gettypestring()
{
    return HXcardstring;
}

// The record.

IO_stat HXCard::load(IO_header *stream, const char *version)
{
    IO_stat stat = HXObject::load(stream, version);
    if (stat != IO_NORMAL)
        return stat;
    rect.y = 0;
    if ((stat = loadpsets(stream)) != IO_NORMAL)
        return stat;
    while (true) {
        uint1 tag;
        if ((stat = IO_read_uint1(&tag, stream)) != IO_NORMAL)
            return stat;
        // The tag read here belongs to whatever follows the card, so the stream is put back one
        // byte for the next reader.
        if (tag != TAG_OBJECT_REFERENCE)
            return HXS_seek_cur(stream, -1);
        HXObjptr *ref = new HXObjptr;
        if ((stat = ref->load(stream)) != IO_NORMAL) {
            // Not yet in the ring, so the destructor would not find it.
            delete ref;
            return stat;
        }
        ref->setparent(this);
        ref->appendto(objptrs);
    }
}

IO_stat HXCard::save(IO_header *stream)
{
    IO_stat stat;
    if ((stat = IO_write_uint1(TAG_CARD, stream)) != IO_NORMAL
        || (stat = HXObject::save(stream)) != IO_NORMAL
        || (stat = savepsets(stream)) != IO_NORMAL)
        return stat;
    if (objptrs == nullptr)
        return IO_NORMAL;
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        // Ring order is layer order, and load appends in the order read, so the layers survive a
        // save and a load.
        if ((stat = ref->save(stream)) != IO_NORMAL)
            return stat;
    }
    return IO_NORMAL;
}

// References.

HXObjptr *HXCard::findref(const HXControl *control) const
{
    if (objptrs == nullptr || control == nullptr)
        return nullptr;
    // A walk asks whether the card still places each control, in layer order up or down:
    // the one found last and its neighbours come first, where a search from the bottom
    // each time would make the walk quadratic.
    if (lastref != nullptr)
        for (HXObjptr *near : {lastref, lastref->next(), lastref->prev()})
            if (near->peekref() == control)
                return lastref = near;
    // Unlike the check above, which only peeks, this search resolves each reference it passes with
    // getref.
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        if (ref->getref() == control)
            return lastref = ref;
    }
    return nullptr;
}

// An owner is left alone because its controls may no longer be in the stack, and an unbound
// reference could then not find its control again.
void HXCard::clear()
{
    if (objptrs == nullptr || getstate(CS_OWN_CONTROLS))
        return;
    for (HXObjptr *ref : HXDL_ring(objptrs))
        ref->clearref();
}

// Binds the references afresh and deletes those whose control cannot be found, so afterwards a
// card that is not an owner has a control behind each reference. The ring may end up empty, with
// objptrs null.
void HXCard::clean()
{
    if (objptrs == nullptr || getstate(CS_OWN_CONTROLS))
        return;
    clear();
    bindrefs(objptrs, getstack());
    HXObjptr *ref = objptrs;
    while (ref != nullptr) {
        HXObjptr *nextref = ref->next();
        // Worked out before any removal, since removing the first reference moves objptrs. With A,
        // B, C and A dead, B becomes the head and the walk still ends at C, whose next is then B.
        bool last = nextref == objptrs;
        if (ref->getref() == nullptr) {
            // Focus fields naming this reference, and lastref, would dangle once it is deleted.
            clearfocus(ref, nullptr);
            lastref = nullptr;
            ref->remove(objptrs);
            delete ref;
            if (objptrs == nullptr)
                break;
        }
        ref = last ? nullptr : nextref;
    }
}

// Binds as clean does but keeps references that find no control, so a caller must expect getref to
// give null. The card is left bound, even when it is closed.
HXObjptr *HXCard::getrefs()
{
    clear();
    if (objptrs != nullptr && !getstate(CS_OWN_CONTROLS))
        bindrefs(objptrs, getstack());
    if (objptrs != nullptr) {
        for (HXObjptr *ref : HXDL_ring(objptrs))
            ref->getref();
    }
    return objptrs;
}

// Compares stored ids without resolving them, so it works on a closed card at no lookup cost. A
// control inside a group is not seen.
Boolean HXCard::checkid(uint4 id)
{
    if (objptrs == nullptr)
        return false;
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        if (ref->getid() == id)
            return true;
    }
    return false;
}

void HXCard::resetid(uint4 oldid, uint4 newid)
{
    if (objptrs == nullptr)
        return;
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        // Only the first reference with the old id is changed.
        if (ref->getid() == oldid) {
            ref->setid(newid);
            return;
        }
    }
}

// Follows the focus down through nested groups. With a field focused in a group the field is
// returned; a group with nothing focused inside is returned itself.
HXControl *HXCard::getkfocused()
{
    if (kfocused == nullptr)
        return nullptr;
    HXControl *c = kfocused->getref();
    while (c != nullptr && c->gettype() == CT_GROUP) {
        HXControl *inner = static_cast<HXGroup *>(c)->getkfocused();
        if (inner == nullptr)
            break;
        c = inner;
    }
    return c;
}

HXControl *HXCard::getmfocused()
{
    if (mfocused == nullptr)
        return nullptr;
    HXControl *c = mfocused->getref();
    while (c != nullptr && c->gettype() == CT_GROUP) {
        HXControl *inner = static_cast<HXGroup *>(c)->getmfocused();
        if (inner == nullptr)
            break;
        c = inner;
    }
    return c;
}

// Adding, removing and relayering controls.

HXObjptr *HXCard::newcontrol(HXControl *control, Boolean redraw)
{
    // On a closed card the control is neither opened nor given this parent here.
    if (opened != 0) {
        control->setparent(this);
        control->open();
    }
    HXObjptr *ref = new HXObjptr;
    ref->setref(control);
    ref->setparent(this);
    ref->appendto(objptrs);
    if (redraw)
        redrawme(rect, true);
    return ref;
}

// Takes away the card's reference only: the control stays in the stack's list, and a caller that
// wants it gone from there removes it too, as relayer does.
Boolean HXCard::removecontrol(HXControl *control, Boolean redraw, Boolean cf)
{
    HXObjptr *ref = findref(control);
    if (ref == nullptr)
        return false;
    // Without focus clearing the caller (relayer) hands the focus on itself.
    clearfocus(ref, nullptr);
    (void)cf;
    lastref = nullptr;
    ref->remove(objptrs);
    delete ref;
    if (opened != 0) {
        control->close();
        // The stack still holds the control, so it becomes the parent again once the card no
        // longer places it.
        control->setparent(getstack());
    }
    if (redraw)
        redrawme(rect, true);
    return true;
}

// Replaces oldptr by newptr wherever the card has it as focus. With newptr null the focus is
// dropped, and the mouse grab with it, since a grab needs a control to go to.
void HXCard::clearfocus(HXObjptr *oldptr, HXObjptr *newptr)
{
    if (kfocused == oldptr)
        kfocused = newptr;
    if (oldkfocused == oldptr)
        oldkfocused = newptr;
    if (mfocused == oldptr) {
        mfocused = newptr;
        if (newptr == nullptr)
            mgrab = false;
    }
}

// Moves a control to a 1-based layer by taking it out of its place and putting it above the
// control one layer below. Returns false, with nothing changed, on a closed card, for a control
// the card does not place, or for a grouped one while HXrelayergrouped is off.
Boolean HXCard::relayer(HXControl *control, uint2 layer)
{
    if (opened == 0)
        return false;
    HXObject *oldparent = control->getparent();
    Boolean ingroup = oldparent != nullptr && oldparent->gettype() == CT_GROUP;
    if (ingroup && !HXrelayergrouped)
        return false;
    HXStack *stack = getstack();
    if (stack == nullptr)
        return false;

    // Which focus references name the control, to hand them to its new reference.
    HXObjptr *oldref = ingroup ? nullptr : findref(control);
    if (!ingroup && oldref == nullptr)
        return false;
    // Noted now because removecontrol below clears the focus and the grab and deletes oldref.
    bool hadk = oldref != nullptr && kfocused == oldref;
    bool hadoldk = oldref != nullptr && oldkfocused == oldref;
    bool hadm = oldref != nullptr && mfocused == oldref;
    Boolean grabbed = mgrab;

    {
        HXScoped screen(HXlockscreen, HXlockscreen + 1);
        // This extra open balances the close in the card's removecontrol, so the control stays
        // open throughout the move, and the new reference needs no open of its own.
        control->open();
        if (!ingroup) {
            removecontrol(control, false, false);
            stack->removecontrol(control);
        } else
            static_cast<HXGroup *>(oldparent)->removecontrol(control, false);
    }

    HXControl *anchor = nullptr;
    HXObjptr *anchorref = nullptr;
    if (layer > 1 && objptrs != nullptr) {
        // The anchor's 0-based number, counted with the control already taken out: layer 3 gives n
        // = 1, the second control, and the moved one goes right above it. Layers 0 and 1 have no
        // anchor and mean the bottom.
        uint2 n = (uint2)(layer - 2);
        for (HXObjptr *ref : HXDL_ring(objptrs)) {
            HXControl *c = ref->getref();
            if (c != nullptr && (anchor = c->findnum(CT_CONTROL, n)) != nullptr) {
                anchorref = ref;
                break;
            }
        }
    }

    HXObjptr *newref = nullptr;
    HXObject *anchorparent = anchor == nullptr ? nullptr : anchor->getparent();
    bool anchoringroup = anchorparent != nullptr && anchorparent->gettype() == CT_GROUP;
    if (HXrelayergrouped && anchor != nullptr
        && (anchor->gettype() == CT_GROUP || anchoringroup)) {
        HXGroup *group;
        if (anchor->gettype() == CT_GROUP) {
            group = static_cast<HXGroup *>(anchor);
            // With the group itself as anchor the next layer is that of its first child, so the
            // control goes to the front of the group's list. The insertion changes the head, which
            // must be handed back with setcontrols.
            HXControl *first = group->peekcontrols();
            control->setparent(group);
            HXControl *list = first;
            control->insertto(list);
            group->setcontrols(list);
        } else {
            group = static_cast<HXGroup *>(anchorparent);
            anchor->append(control);
            control->setparent(group);
        }
        group->computeminrect();
    } else {
        // Only a control placed on the card itself gets a reference. One put into a group is
        // reached through the group's, and newref stays null.
        newref = new HXObjptr;
        newref->setref(control);
        newref->setparent(this);
        control->setparent(this);
        stack->appendcontrol(control);
        control->setparent(this);
        // No anchor with a layer above 1 means the layer lies past the top, so the control goes
        // last.
        if (anchor == nullptr) {
            if (layer <= 1 || objptrs == nullptr)
                newref->insertto(objptrs);
            else
                newref->appendto(objptrs);
        } else if (anchoringroup) {
            // The card-level group that holds the anchor.
            HXObjptr *groupref = anchorref;
            uint4 after = 0;
            bool beyond = false;
            // next() of the last reference wraps round to the first, which is no neighbour above
            // the group.
            if (groupref->next() != objptrs) {
                HXControl *nextc = groupref->next()->getref();
                count(CT_CONTROL, CT_UNDEFINED, nextc, after, false);
                beyond = layer >= after;
            }
            // The control may not enter the group here, so it goes directly above it or directly
            // below. Below the first reference there is no predecessor, as prev() would wrap to
            // the top; insertto makes it the new head instead.
            if (beyond)
                groupref->append(newref);
            else if (groupref == objptrs)
                newref->insertto(objptrs);
            else
                groupref->prev()->append(newref);
        } else
            anchorref->append(newref);
    }

    // Gives the focus to the new reference. When the control went into a group newref is null, so
    // the card's focus stays empty and the grab is off.
    if (!ingroup) {
        if (hadk)
            kfocused = newref;
        if (hadoldk)
            oldkfocused = newref;
        if (hadm) {
            mfocused = newref;
            mgrab = newref != nullptr && grabbed;
        }
    } else if (control->getparent() != oldparent)
        static_cast<HXGroup *>(oldparent)->clearfocus(control);
    return true;
}

// Finding and counting.

Boolean HXCard::candidate(HXControl *control, Chunk_term kind, Chunk_term part)
{
    if (control == nullptr)
        return false;
    if (part == CT_UNDEFINED)
        return true;
    if (control->gettype() != CT_GROUP)
        return part == CT_CARD;
    if (kind == CT_GROUP)
        return true;
    Boolean background = !control->getflag(GF_NOT_BACKGROUND);
    return part == CT_BACKGROUND ? background : !background;
}

// Adds up the matching controls in layer order into n, stopping with true when stop is reached.
// With stop null it gives the total. n is set to 0 even when the card has no references.
Boolean HXCard::count(Chunk_term kind, Chunk_term part, HXObject *stop, uint4 &n, Boolean hyper)
{
    HXStack *stack = getstack();
    // When hcaddress holds, a field named without a part means a background field, and a control
    // of another kind a card one.
    if (hyper && kind != CT_CONTROL && kind != CT_MENU && part == CT_UNDEFINED
        && stack != nullptr && stack->hcaddress())
        part = kind == CT_FIELD ? CT_BACKGROUND : CT_CARD;
    n = 0;
    if (objptrs == nullptr)
        return false;
    if (opened == 0)
        clean();
    Boolean reached = false;
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        HXControl *c = ref->getref();
        if (candidate(c, kind, part) && c->count(kind, stop, n)) {
            reached = true;
            break;
        }
    }
    if (opened == 0)
        clear();
    return reached;
}

// Finds a control by ordinal, id, number or name. Ordinals and numbers are turned into a 0-based
// position first; the loop then asks the card's controls in layer order and the first hit wins.
HXControl *HXCard::getchild(Chunk_term how, const HXString &what, Chunk_term kind,
                            Chunk_term part)
{
    if (kind <= CT_CARD || objptrs == nullptr)
        return nullptr;
    if (opened == 0)
        clean();
    // clean may have removed the last reference.
    if (objptrs == nullptr)
        return nullptr;
    HXStack *stack = getstack();
    if (kind != CT_CONTROL && kind != CT_MENU && part == CT_UNDEFINED && stack != nullptr
        && stack->hcaddress())
        part = kind == CT_FIELD ? CT_BACKGROUND : CT_CARD;

    int4 position = -1;
    uint4 id = 0;
    bool byid = false, byname = false;
    if (how >= CT_FIRST && how <= CT_TENTH)
        position = how - CT_FIRST;
    else if (how == CT_LAST || how == CT_MIDDLE || how == CT_ANY) {
        uint4 c;
        // The part is already settled above, hence no hyper. On a closed card count lets go of the
        // controls again, and the loop below resolves them anew through getref.
        count(kind, part, nullptr, c, false);
        if (c == 0)
            return nullptr;
        // Middle rounds up: of 5 controls position 2, the third, and of 4 also position 2.
        position = how == CT_LAST ? c - 1 : how == CT_MIDDLE ? c / 2 : HXU_any(c);
    } else if (how == CT_ID) {
        if (!HXU_stoui4(what, id))
            return nullptr;
        byid = true;
    } else if (how == CT_EXPRESSION) {
        uint2 n;
        // A number counts from 1, so "3" becomes position 2 and "0" finds nothing. Text that is no
        // number is taken as a name.
        if (HXU_stoui2(what, n)) {
            if (n == 0)
                return nullptr;
            position = n - 1;
        } else
            byname = true;
    } else
        return nullptr;

    HXControl *found = nullptr;
    uint2 left = position < 0 ? 0 : (uint2)position;
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        HXControl *c = ref->getref();
        if (candidate(c, kind, part)) {
            // A background group shared by several cards has one parent. While it is not open, it
            // is pointed at the card now searching, so that what is found in it leads back to this
            // card.
            if (c->getopened() == 0)
                c->setparent(this);
            if (byid)
                found = c->findid(kind, id, true);
            else if (byname)
                found = c->findname(kind, what);
            else
                found = c->findnum(kind, left);
            if (found != nullptr)
                break;
        }
    }
    // A control whose parent is still the stack is given this card, through which it was found.
    if (found != nullptr && found->getparent() != nullptr
        && found->getparent()->gettype() == CT_STACK)
        found->setparent(this);
    return found;
}

// A groupid of 0 stands for no group condition; otherwise the card must place that group directly.
Boolean HXCard::countme(uint4 groupid, Boolean marked)
{
    if (marked && !getmark())
        return false;
    return groupid == 0 || checkid(groupid);
}

HXCard *HXCard::findname(Chunk_term kind, const HXString &cname)
{
    return kind == CT_CARD && HXU_matchname(cname, CT_CARD, name) ? this : nullptr;
}

HXCard *HXCard::findid(Chunk_term kind, uint4 id, Boolean alt)
{
    return kind == CT_CARD && (id == obj_id || (alt && id == altid)) ? this : nullptr;
}

// Copies.

void HXCard::clonedata(HXCard *from)
{
    if (from->savedata != nullptr) {
        for (HXCdata *data : HXDL_ring(from->savedata)) {
            HXCdata *copy = new HXCdata(*data);
            copy->appendto(savedata);
        }
        return;
    }
    if (from->objptrs == nullptr)
        return;
    for (HXObjptr *ref : HXDL_ring(from->objptrs)) {
        HXControl *c = ref->getref();
        HXCdata *data = c == nullptr ? nullptr : c->getdata(from->obj_id, true);
        if (data != nullptr)
            data->appendto(savedata);
    }
}

// Hands savedata back to the controls under this card's id, so obj_id must be final before the
// call. With a stack given, the controls' font indexes are redone from it, which a move between
// stacks needs.
void HXCard::replacedata(HXStack *stack)
{
    if (objptrs == nullptr)
        return;
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        HXControl *c = ref->getref();
        if (c != nullptr) {
            c->replacedata(savedata, obj_id);
            if (stack != nullptr)
                c->resetfontindex(stack);
        }
    }
}

// Copies the card for the default stack, or its own when there is none. With attach the copy joins
// that stack; without it the copy, if controls are wanted, owns its cloned controls, and the
// caller must keep or delete it.
HXCard *HXCard::clone(Boolean attach, Boolean controls)
{
    // Dead references go before the copy is made, because the loop below walks both rings side by
    // side.
    clean();
    HXStack *source = getstack();
    HXStack *target = HXdefaultstackptr != nullptr ? HXdefaultstackptr : source;
    HXCard *copy = new HXCard(*this);
    copy->parent = target;
    // A font index has meaning only in its own stack's table, so the font is looked up there by
    // name, size and style and loaded into the target.
    if (target != source && (flags & OF_HAS_FONT) && source != nullptr && target != nullptr) {
        const char *fname;
        uint2 size, style;
        HXFontStruct *font;
        source->getfontcache(fontindex, fname, size, style, font);
        copy->fontindex = target->loadfont(fname, size, style);
    }
    Boolean owned = getstate(CS_OWN_CONTROLS);

    if (!controls) {
        if (attach && target != nullptr) {
            HXCard *current = target->getcurcard();
            if (current != nullptr && current->objptrs != nullptr) {
                for (HXObjptr *ref : HXDL_ring(current->objptrs)) {
                    HXControl *c = ref->getref();
                    // The new card shares the background groups of the target's current card: it
                    // gets references with the same ids, and no group is copied.
                    if (isbackground(c)) {
                        HXObjptr *shared = new HXObjptr;
                        shared->setid(c->getid());
                        shared->setparent(copy);
                        shared->appendto(copy->objptrs);
                    }
                }
                if (current->opened == 0)
                    current->clear();
            }
            copy->obj_id = target->newid();
            target->appendcard(copy);
        }
        if (objptrs != nullptr && opened == 0)
            clear();
        return copy;
    }

    if (!attach)
        copy->setstate(true, CS_OWN_CONTROLS);
    copy->clonedata(this);
    if (objptrs != nullptr) {
        HXObjptr *ref = objptrs;
        // cref stays at the counterpart of ref, as the copy constructor made one reference for
        // each of the original's, in order.
        HXObjptr *cref = copy->objptrs;
        do {
            HXControl *c = ref->getref();
            if (c == nullptr) {
                // A reference without a control (only on an owning card): it is dropped.
                HXObjptr *dead = cref;
                // Step on before the removal; null ends the loop when the dropped reference was
                // the last.
                cref = cref->next() == copy->objptrs ? nullptr : cref->next();
                copy->lastref = nullptr;
                dead->remove(copy->objptrs);
                delete dead;
            } else if (isbackground(c)) {
                // Within one stack the copied id already names the shared group. In another stack
                // it would not, so the group is cloned there under a new id.
                if (target != source) {
                    HXControl *gcopy = c->clone(false, OP_NONE);
                    if (gcopy != nullptr) {
                        gcopy->setid(target->newid());
                        target->appendcontrol(gcopy);
                        gcopy->setparent(copy);
                        cref->setid(gcopy->getid());
                    }
                }
                cref = cref->next();
            } else {
                HXControl *ccopy = c->clone(false, OP_NONE);
                if (ccopy != nullptr) {
                    if (target != source)
                        ccopy->setparent(copy);
                    if (attach) {
                        // The first copy attached from an owning card in its own stack takes over
                        // the old ids, and the originals are zeroed so no id is given twice. A cut
                        // button 1005 comes back as 1005 on the first paste and gets a new id on
                        // the second.
                        if (owned && c->getid() != 0 && target == source) {
                            ccopy->setid(c->getid());
                            c->setid(0);
                        } else
                            ccopy->setid(target->newid());
                        target->appendcontrol(ccopy);
                        ccopy->setparent(copy);
                    }
                    // Bound directly: an unattached clone is in no stack's list, so it could not
                    // be found by id.
                    cref->setref(ccopy);
                }
                cref = cref->next();
            }
            ref = ref->next();
        } while (ref != objptrs && cref != nullptr);
    }
    if (attach) {
        // The card's own id passes on in the same way, so references to a cut card hold again
        // after its first paste.
        if (owned && obj_id != 0 && target == source) {
            copy->obj_id = obj_id;
            obj_id = 0;
        } else
            copy->obj_id = target->newid();
        target->appendcard(copy);
        copy->setstate(false, CS_OWN_CONTROLS);
        if (target != source) {
            // The old stack is passed because the cloned controls still carry its font indexes.
            copy->replacedata(source);
            copy->redrawme(copy->rect, true);
        } else
            copy->replacedata(nullptr);
    }
    if (objptrs != nullptr && opened == 0)
        clear();
    return copy;
}

// Makes an image the size of the card from the template, on top of the other controls, and gives
// it the mouse focus. None when there is no template or stack.
HXControl *HXCard::createimage()
{
    HXControl *templ = HXControl::gettemplate(CT_IMAGE);
    HXStack *stack = getstack();
    if (templ == nullptr || stack == nullptr)
        return nullptr;
    HXControl *image = templ->clone(false, OP_NONE);
    if (image == nullptr)
        return nullptr;
    image->setrect(rect);
    stack->appendcontrol(image);
    // The id is set before newcontrol binds a reference to the image.
    image->setid(stack->newid());
    mfocused = newcontrol(image, false);
    return image;
}

// Deleting, cutting, copying and pasting whole cards.

Boolean HXCard::del()
{
    HXStack *stack = getstack();
    if (parent == nullptr || scriptdepth != 0 || getstate(CS_DELETING) || stack == nullptr
        || stack->islocked() || stack->isediting() || getflag(CDF_CANT_DELETE)) {
        HXeerror->add(EE_OBJECT_CANTDELETE, 0, 0);
        return false;
    }
    clean();
    // Checked for all controls before any message is sent, so a refusal leaves the card in place.
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        HXControl *c = ref->getref();
        if (c != nullptr && HXGroup::running(c)) {
            HXeerror->add(EE_OBJECT_CANTDELETE, 0, 0);
            return false;
        }
    }
    // A stack or background handler of these messages that deletes this card again would
    // send them again, round and round until the recursion limit, and then remove the card
    // once for every level.
    setstate(true, CS_DELETING);
    (void)message(HXclosecardstring);
    (void)message(HXdeletecardstring);
    if (HXundos != nullptr)
        HXundos->freestate();
    // The card now holds its controls itself, bound, so resolving needs no stack.
    if (objptrs != nullptr) {
        for (HXObjptr *ref : HXDL_ring(objptrs))
            ref->getref();
    }
    setstate(true, CS_OWN_CONTROLS);
    // The close and delete messages have gone out above, so the removal itself is kept from
    // sending any.
    allowmessages(false);
    stack->removecard(this);
    allowmessages(true);
    HXPlayer::cardgone(this);
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        HXControl *c = ref->peekref();
        if (c != nullptr) {
            // Background groups stay in the stack for its other cards. The rest leave its list and
            // from now on belong to this card alone.
            if (isbackground(c)) {
                if (c->getopened() == 0)
                    c->setparent(stack);
            } else {
                if (c->gettype() == CT_FIELD && HXclipboard != nullptr)
                    HXclipboard->clearmatch(c);
                stack->removecontrol(c);
            }
            // The data this card had in each control, shared groups included, moves with the card,
            // where clonedata finds it on a paste.
            HXCdata *data = c->getdata(obj_id, false);
            if (data != nullptr)
                data->appendto(savedata);
        }
    }
    setstate(false, CS_DELETING);
    return true;
}

Boolean HXCard::cut(Boolean)
{
    if (!del())
        return false;
    if (HXclipboard != nullptr) {
        HXclipboard->clear();
        // The clipboard gets this very card, which del has just made an owner; copy gives it an
        // unattached clone.
        HXclipboard->saveobject(this, getw());
    }
    return true;
}

Boolean HXCard::copy(Boolean)
{
    if (HXclipboard == nullptr)
        return false;
    HXclipboard->clear();
    HXclipboard->saveobject(clone(false, true), getw());
    return true;
}

void HXCard::paste(HXObject *&pasted)
{
    pasted = nullptr;
    if (HXdefaultstackptr == nullptr || HXdefaultstackptr->islocked())
        return;
    // The clipboard's card is cloned rather than placed itself, so it can be pasted again.
    pasted = clone(true, true);
}

// Small operations.

// Runs one accelerator operation over the card's controls; a card not open lets go of
// the controls it resolved for it.
void HXCard::foraccels(void (HXControl::*op)(HXStack *), HXStack *stack)
{
    clean();
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        HXControl *c = ref->getref();
        if (c != nullptr)
            (c->*op)(stack);
    }
    if (opened == 0)
        clear();
}

void HXCard::installaccels(HXStack *stack)
{
    foraccels(&HXControl::installaccels, stack);
}

void HXCard::removeaccels(HXStack *stack)
{
    foraccels(&HXControl::removeaccels, stack);
}

namespace {

// Searches the fields under a control in layer order, groups with dontSearch left out;
// with skipping set the fields before the found field are passed over (the flag clears
// when it is reached).
bool findin(HXControl *control, HXExecPoint &ep, uint4 cardid, Find_mode mode,
            const HXString &what, Boolean mark, bool &skipping)
{
    if (control->gettype() == CT_GROUP) {
        if (control->getflag(GF_DONT_SEARCH))
            return false;
        HXControl *children = static_cast<HXGroup *>(control)->peekcontrols();
        for (HXControl *child : HXDL_ring(children)) {
            if (findin(child, ep, cardid, mode, what, mark, skipping))
                return true;
        }
        return false;
    }
    HXField *field = control->gettype() == CT_FIELD ? dynamic_cast<HXField *>(control)
                                                    : nullptr;
    if (field == nullptr)
        return false;
    if (skipping) {
        // The found field itself is searched, not passed over. The flag is shared by reference
        // across groups, so the fields after it are searched too.
        if (field != HXfoundfield)
            return false;
        skipping = false;
    }
    return field->find(ep, cardid, mode, what, mark);
}

} // namespace

Boolean HXCard::find(HXExecPoint &ep, Find_mode mode, const HXString &what, Boolean resume,
                     Boolean mark)
{
    if (objptrs == nullptr || getflag(CDF_DONT_SEARCH))
        return false;
    clean();
    // When the found field is not on this card, or lies in a group left out of searching, skipping
    // never clears and the card reports nothing found.
    bool skipping = resume && HXfoundfield != nullptr;
    bool found = false;
    for (HXObjptr *ref : HXDL_ring(objptrs)) {
        HXControl *control = ref->getref();
        if (control != nullptr && findin(control, ep, obj_id, mode, what, mark, skipping)) {
            found = true;
            break;
        }
    }
    if (opened == 0)
        clear();
    return found;
}

// Puts the first highlighted button of the family into ep as text such as "card button 2", or
// leaves ep empty. Buttons are fetched by number from 1 until getchild finds none; should n ever
// wrap to 0, getchild gives none as well.
void HXCard::selectedbutton(uint2 family, Boolean background, HXExecPoint &ep)
{
    ep.clear();
    Chunk_term part = background ? CT_BACKGROUND : CT_CARD;
    for (uint2 n = 1;; n++) {
        char number[8];
        snprintf(number, sizeof number, "%u", n);
        HXControl *b = getchild(CT_EXPRESSION, HXString(number), CT_BUTTON, part);
        if (b == nullptr)
            return;
        if (b->getfamily() == family && b->gethilite(obj_id)) {
            char text[32];
            int l = snprintf(text, sizeof text, "%s button %u", background ? "bkgnd" : "card", n);
            ep.copysvalue(text, (uint4)l);
            return;
        }
    }
}

void HXCard::resize(uint2 width, uint2 height)
{
    rect.x = 0;
    rect.y = 0;
    rect.width = width;
    rect.height = height;
}

// These two point straight at controls, not at references, so clearfocus does not cover them.
void HXCard::freedefbutton(HXControl *button)
{
    if (defbutton == button)
        defbutton = nullptr;
    if (odefbutton == button)
        odefbutton = nullptr;
}
