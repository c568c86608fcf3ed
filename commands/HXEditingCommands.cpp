// The editing commands.
#include <algorithm>
#include <cmath>

#include "commands/HXEditingCommands.h"

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "fields/HXField.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUtil.h"
#include "images/HXImage.h"
#include "foundation/HXScoped.h"
#include "objects/HXCard.h"
#include "objects/HXCliplist.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXObject.h"
#include "objects/HXObjectList.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "script/HXChunk.h"
#include "script/HXKeywords.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "stacks/HXStack.h"

namespace {

// Whether the statement ends here; the script point is as it was.
bool atend(HXScriptPoint &sp)
{
    Symbol_type type;
    // Any answer other than PS_NORMAL counts as the end, so a token that cannot be read also ends
    // the statement here. The backup below is done only when a token was really taken.
    Parse_stat stat = sp.next(type);
    if (stat != PS_NORMAL)
        return true;
    sp.backup();
    return false;
}

// A range test, so it depends on the order of the Chunk_term codes: the control kinds must stay
// together, from CT_GROUP first to CT_FIELD last. HXCopyCmd::copyto and HXGrab::exec compare
// against the same order.
bool iscontrolkind(Chunk_term k)
{
    return k >= CT_GROUP && k <= CT_FIELD;
}

// Puts the long id of an object into "it".
Exec_stat putid(HXObject *optr, HXVarref *it, HXExecPoint &ep)
{
    // The id is built in an exec point of its own, so the value the caller has in ep is not
    // replaced.
    HXExecPoint id(ep);
    if (optr->getprop(0, P_LONG_ID, id, HXString(), false) != ES_NORMAL
        || it->set(id, false) != ES_NORMAL)
        return ES_ERROR;
    return ES_NORMAL;
}

} // namespace

HXPasteCmd::HXPasteCmd() : it(nullptr) {}

HXPasteCmd::~HXPasteCmd()
{
    delete it;
}

Parse_stat HXPasteCmd::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    return getit(sp, it);
}

Exec_stat HXPasteCmd::exec(HXExecPoint &ep)
{
    HXObject *last = nullptr;
    // paste() answers false both for an empty clipboard and for a refusal. The length of the error
    // text before the call is kept so that the two can be told apart: if the text has changed
    // length afterwards, an error was added and the command fails.
    uint4 before = HXeerror->getsvalue().getlength();
    if (HXclipboard == nullptr || !HXclipboard->paste(last)) {
        // Objects refused by a stack that cannot be modified (383) fail the command; an
        // empty clipboard only says so in the result.
        if (HXeerror->getsvalue().getlength() != before)
            return ES_ERROR;
        if (HXresult != nullptr)
            HXresult->sets(HXString("can't paste (empty clipboard or locked destination)"));
        return ES_NORMAL;
    }
    // A paste can succeed without giving back an object; "it" then keeps its old value.
    return last != nullptr ? putid(last, it, ep) : ES_NORMAL;
}

// copy

HXCopyCmd::HXCopyCmd() : targets(nullptr), dest(nullptr), it(nullptr) {}

HXCopyCmd::~HXCopyCmd()
{
    deletetargets(&targets);
    delete dest;
    delete it;
}

// Takes three forms: nothing, a list of targets, or targets followed by "to" and a destination.
// Whatever was built before a parse error stays in the members and is freed by the destructor.
Parse_stat HXCopyCmd::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // Bare "copy" leaves targets null, which exec reads as "copy the current selection". The "it"
    // reference is not set up in this form, and that path does not use it.
    if (atend(sp))
        return PS_NORMAL;
    if (gettargets(sp, &targets, false) != PS_NORMAL)
        return PS_ERROR;
    if (sp.skip_token(SP_FACTOR, TT_TO) == PS_NORMAL) {
        dest = new HXChunk(false);
        if (dest->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_COPY_BADDEST, sp);
            return PS_ERROR;
        }
    }
    return getit(sp, it);
}

// Finds the destination once, then copies the targets one by one in the order given. There is no
// rollback: when a later target fails, the copies already made stay. After several targets "it"
// holds the id of the last copy.
Exec_stat HXCopyCmd::copyto(HXExecPoint &ep)
{
    HXObject *to = HXChunk::objectof(dest, ep);
    if (to == nullptr) {
        HXeerror->add(EE_COPY_NODEST, line, pos);
        return ES_ERROR;
    }
    for (HXChunk *t = targets; t != nullptr; t = t->getnext()) {
        HXObject *source = HXChunk::objectof(t, ep);
        if (source == nullptr) {
            HXeerror->add(EE_COPY_BADSOURCE, line, pos);
            return ES_ERROR;
        }
        HXStack *sstack = source->getstack();
        // A protected source stack is reported in the result and not as an error, so the script
        // goes on. It also ends the loop, and the targets after this one are not copied.
        if (sstack != nullptr && !sstack->iskeyed()) {
            HXresult->sets(HXString("can't cut object (stack is password protected)"));
            return ES_NORMAL;
        }
        Chunk_term kind = source->gettype();
        HXObject *copy = nullptr;
        if (kind <= CT_CARD) {
            // Among the kinds up to CT_CARD just one pairing is accepted, a card copied to a
            // stack. A card aimed at anything else has a bad destination; any other kind is itself
            // the mistake, hence the two error codes.
            if (to->gettype() != CT_STACK || kind != CT_CARD) {
                HXeerror->add(kind == CT_CARD ? EE_COPY_BADDEST : EE_COPY_BADKIND, line, pos);
                return ES_ERROR;
            }
            HXStack *target = static_cast<HXStack *>(to);
            // The guard lasts until the end of this block, so it covers both the stopedit and the
            // clone.
            HXScoped defaultstack(HXdefaultstackptr, target);
            target->stopedit();
            copy = static_cast<HXCard *>(source)->clone(true, true);
        } else if (iscontrolkind(kind)) {
            HXObject *into = to;
            // A stack given as the destination of a control means its current card. If there is
            // none, the null is caught by the test below.
            if (into->gettype() == CT_STACK)
                into = static_cast<HXStack *>(into)->getcurcard();
            if (into == nullptr || (into->gettype() != CT_CARD && into->gettype() != CT_GROUP)) {
                HXeerror->add(EE_COPY_BADDEST, line, pos);
                return ES_ERROR;
            }
            // The source stands in the destination while it is copied, so that the copy
            // goes there.
            HXControl *control = static_cast<HXControl *>(source);
            // The depth is checked before the parent is changed, so a refusal leaves the source as
            // it was.
            if (!HXGroup::fits(into, HXGroup::nesting(control))) {
                HXeerror->add(EE_GROUP_TOODEEP, line, pos);
                return ES_ERROR;
            }
            HXObject *oldparent = control->getparent();
            // From here until the old parent is put back the source has the wrong parent. Do not
            // add a return in between, or the source would be left pointing at the destination
            // without being in it.
            control->setparent(into);
            // The lock count is raised around the clone, and the copy is redrawn further down,
            // once the source has its parent back. The two tests keep the count from going above
            // 0xFFFF or below 0.
            if (HXlockscreen != 0xFFFF)
                HXlockscreen++;
            HXControl *c = control->clone(true, OP_NONE);
            if (HXlockscreen != 0)
                HXlockscreen--;
            control->setparent(oldparent);
            if (c != nullptr) {
                // Only a copy that landed in another stack than its source needs its font index
                // reset; the source stack is passed along as the one the old index belongs to.
                if (c->getstack() != sstack)
                    c->resetfontindex(sstack);
                c->redrawme(c->getrect(), false);
            }
            copy = c;
        } else {
            HXeerror->add(EE_COPY_BADKIND, line, pos);
            return ES_ERROR;
        }
        // A failed clone from either branch ends up here, after a control's parent has been
        // restored.
        if (copy == nullptr) {
            HXeerror->add(EE_COPY_BADKIND, line, pos);
            return ES_ERROR;
        }
        if (putid(copy, it, ep) != ES_NORMAL)
            return ES_ERROR;
    }
    return ES_NORMAL;
}

Exec_stat HXCopyCmd::exec(HXExecPoint &ep)
{
    // Without targets the first of these that exists is copied: the active field's text, the image
    // selection, the selected objects. Having none of them is no error. HXCutCmd::exec uses the
    // same order.
    if (targets == nullptr) {
        if (HXactivefield != nullptr)
            HXactivefield->copytext();
        else if (HXImage::getselowner() != nullptr)
            (void)HXImage::getselowner()->copyimage();
        else if (HXselected != nullptr)
            (void)HXselected->copy();
        return ES_NORMAL;
    }
    if (dest != nullptr)
        return copyto(ep);
    // The flag is true for the first target alone, which marks where a new clipboard content
    // begins; the later targets are added to it.
    for (HXChunk *t = targets; t != nullptr; t = t->getnext())
        if (!t->copy(ep, t == targets)) {
            HXeerror->add(EE_COPY_BADSOURCE, line, pos);
            return ES_ERROR;
        }
    return ES_NORMAL;
}

// cut

HXCutCmd::~HXCutCmd()
{
    deletetargets(&targets);
}

Parse_stat HXCutCmd::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // As with copy, no targets means that exec works on the current selection.
    if (atend(sp))
        return PS_NORMAL;
    return gettargets(sp, &targets, false);
}

Exec_stat HXCutCmd::exec(HXExecPoint &ep)
{
    if (targets == nullptr) {
        if (HXactivefield != nullptr)
            HXactivefield->cuttext();
        else if (HXImage::getselowner() != nullptr)
            HXImage::getselowner()->cutimage();
        else if (HXselected != nullptr)
            (void)HXselected->cut();
        return ES_NORMAL;
    }
    // The clipboard is emptied by the first object taken, so a refused cut leaves it.
    for (HXChunk *t = targets; t != nullptr; t = t->getnext())
        if (!t->cut(ep, t == targets)) {
            // Targets taken before the one that failed stay cut.
            HXeerror->add(EE_CUT_CANTCUT, line, pos);
            return ES_ERROR;
        }
    return ES_NORMAL;
}

// select

HXSelect::~HXSelect()
{
    deletetargets(&targets);
}

// Accepts "empty", or a target with optional words before it: "the", a preposition, "text" and
// "of". In "select before text of field 1" the preposition goes to where, "text" sets the flag,
// "of" is skipped and "field 1" is left for the target parser.
Parse_stat HXSelect::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    sp.skip_optional(SP_FACTOR, TT_THE);
    Symbol_type type;
    if (sp.next(type) != PS_NORMAL) {
        HXperror->add(PE_SELECT_NOTARGET, sp);
        return PS_ERROR;
    }
    // Leaves targets null, which is how exec knows that everything is to be deselected.
    if (type == ST_ID && sp.gettoken() == HXString("empty"))
        return PS_NORMAL;
    const LT *te;
    if (type == ST_ID && sp.gettoken() == HXString("text"))
        text = true;
    else if (type == ST_ID && sp.lookup(SP_FACTOR, te) == PS_NORMAL && te->type == TT_PREP) {
        where = (Preposition_type)te->code;
        // After a preposition "text" is optional. Another word already belongs to the target and
        // is given back, otherwise the target parser would start one token too late.
        if (sp.next(type) == PS_NORMAL) {
            if (type == ST_ID && sp.gettoken() == HXString("text"))
                text = true;
            else
                sp.backup();
        }
    } else
        sp.backup();
    sp.skip_optional(SP_FACTOR, TT_OF);
    // The end is tested first so that a command stopping after its leading words, such as "select
    // the text of", gets the same error as a target that does not parse.
    if (atend(sp) || gettargets(sp, &targets, true) != PS_NORMAL) {
        HXperror->add(PE_SELECT_BADTARGET, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXSelect::exec(HXExecPoint &ep)
{
    // "select empty" clears both kinds of selection, the objects and the text of the active field,
    // and then takes the focus from that field's card.
    if (targets == nullptr) {
        if (HXselected != nullptr)
            HXselected->clear(true);
        if (HXactivefield != nullptr) {
            // The field is held in a local, so the steps after unselect do not depend on what the
            // global holds by then.
            HXField *f = HXactivefield;
            f->unselect(false, true);
            HXCard *card = f->getcard();
            if (card != nullptr)
                card->kunfocus();
        }
        return ES_NORMAL;
    }
    // Tells the first target from those that follow, so that a list of targets ends up selected
    // together.
    bool first = true;
    for (HXChunk *t = targets; t != nullptr; t = t->getnext()) {
        if (!t->select(ep, where, text, first)) {
            HXeerror->add(EE_SELECT_BADTARGET, line, pos);
            return ES_ERROR;
        }
        first = false;
    }
    return ES_NORMAL;
}

// undo and redo

Parse_stat HXUndoCmd::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    return PS_NORMAL;
}

Exec_stat HXUndoCmd::exec(HXExecPoint &)
{
    // With no undo list, or when undo() reports failure, the command still ends normally.
    if (HXundos != nullptr)
        (void)HXundos->undo();
    return ES_NORMAL;
}

Parse_stat HXRedo::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    return PS_NORMAL;
}

Exec_stat HXRedo::exec(HXExecPoint &)
{
    return ES_NORMAL;
}

// group and ungroup

HXMakeGroup::~HXMakeGroup()
{
    deletetargets(&targets);
}

Parse_stat HXMakeGroup::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (atend(sp))
        return PS_NORMAL;
    return gettargets(sp, &targets, false);
}

// Works in two passes. The first finds every target, keeps it in its chunk with setdestobj and
// measures the nesting; the second takes the controls out of their parents and strings them into a
// ring for the new group. Nothing moves in the first pass, so an error leaves the objects where
// they were.
Exec_stat HXMakeGroup::exec(HXExecPoint &ep)
{
    if (targets == nullptr) {
        if (HXselected != nullptr && !HXselected->group()) {
            HXeerror->add(EE_GROUP_TOODEEP, line, pos);
            return ES_ERROR;
        }
        return ES_NORMAL;
    }
    // Every target is found, and the depth checked, before anything moves.
    uint2 levels = 0;
    HXObject *last = nullptr;
    for (HXChunk *t = targets; t != nullptr; t = t->getnext()) {
        HXObject *optr = HXChunk::objectof(t, ep);
        if (optr == nullptr || !iscontrolkind(optr->gettype()) || optr->getparent() == nullptr) {
            // Clears the objects kept so far. The loop stops before t, whose own object has not
            // been stored yet.
            for (HXChunk *u = targets; u != t; u = u->getnext())
                u->setdestobj(nullptr);
            HXeerror->add(EE_GROUP_NOOBJ, line, pos);
            return ES_ERROR;
        }
        t->setdestobj(optr);
        levels = (uint2)HXU_max(levels, HXGroup::nesting(static_cast<HXControl *>(optr)));
        last = optr;
    }
    // The parent of the last target named decides where the group will stand. The group adds a
    // level of its own, so if the deepest target has a nesting of 2, room for 3 levels is asked
    // for.
    HXObject *into = last->getparent();
    if (!HXGroup::fits(into->gettype() == CT_GROUP ? into : static_cast<HXControl *>(last)->getcard(),
                       (uint2)(levels + 1))) {
        for (HXChunk *t = targets; t != nullptr; t = t->getnext())
            t->setdestobj(nullptr);
        HXeerror->add(EE_GROUP_TOODEEP, line, pos);
        return ES_ERROR;
    }
    HXControl *ring = nullptr;
    HXObject *owner = nullptr;
    for (HXChunk *t = targets; t != nullptr; t = t->getnext()) {
        HXControl *c = static_cast<HXControl *>(t->getdestobj());
        // The chunk lets go of its object as soon as it is read, so no pointer is left behind for
        // the next run of the command.
        t->setdestobj(nullptr);
        HXObject *parent = c->getparent();
        if (parent == nullptr)
            continue;               // named twice: already taken
        // Read while the control still has its parent. It is set again for each control taken, so
        // the last one decides, whatever parents the others came from.
        owner = parent->gettype() == CT_GROUP ? parent : c->getcard();
        // A control directly on a card is also in its stack's own list and must leave both; one
        // inside a group leaves just that group. The stack is fetched before the removal.
        if (parent->gettype() == CT_CARD) {
            HXStack *stack = c->getstack();
            static_cast<HXCard *>(parent)->removecontrol(c, false, true);
            if (stack != nullptr)
                stack->removecontrol(c);
        } else if (parent->gettype() == CT_GROUP)
            static_cast<HXGroup *>(parent)->removecontrol(c, true);
        // The null parent is also the mark that this control has been taken, which the test above
        // relies on when an object is named twice.
        c->setparent(nullptr);
        c->appendto(ring);
    }
    HXGroup *g = HXGroup::takegroup();
    g->makegroup(ring, owner);
    return ES_NORMAL;
}

HXUngroup::~HXUngroup()
{
    delete group;
}

Parse_stat HXUngroup::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // Without a reference, exec takes the first selected object.
    if (atend(sp))
        return PS_NORMAL;
    group = new HXChunk(false);
    return group->parse(sp, false);
}

Exec_stat HXUngroup::exec(HXExecPoint &ep)
{
    HXObject *optr;
    if (group != nullptr) {
        optr = HXChunk::objectof(group, ep);
        if (optr == nullptr) {
            HXeerror->add(EE_UNGROUP_NOGROUP, line, pos);
            return ES_ERROR;
        }
    } else
        optr = HXselected != nullptr ? HXselected->getfirst() : nullptr;
    // A null object gives a null stack, so one test below covers nothing selected, an object that
    // is not a group, and a group without a stack.
    HXStack *stack = optr != nullptr ? optr->getstack() : nullptr;
    if (optr == nullptr || optr->gettype() != CT_GROUP || stack == nullptr) {
        HXeerror->add(EE_UNGROUP_NOTAGROUP, line, pos);
        return ES_ERROR;
    }
    stack->ungroup(static_cast<HXGroup *>(optr));
    return ES_NORMAL;
}

// place and remove

HXPlace::~HXPlace()
{
    delete group;
    delete card;
}

Parse_stat HXPlace::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    group = new HXChunk(false);
    if (group->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_PLACE_BADGROUP, sp);
        return PS_ERROR;
    }
    // Swallows any run of prepositions and "to" between the two references, including none at all.
    while (sp.skip_token(SP_FACTOR, TT_PREP) == PS_NORMAL
           || sp.skip_token(SP_FACTOR, TT_TO) == PS_NORMAL)
        ;
    card = new HXChunk(false);
    if (card->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_PLACE_BADCARD, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

// The group is found and checked before the card, and each of the four failures has its own error.
// Nothing is changed until all the checks have passed.
Exec_stat HXPlace::exec(HXExecPoint &ep)
{
    HXObject *g = HXChunk::objectof(group, ep);
    if (g == nullptr) {
        HXeerror->add(EE_PLACE_NOGROUP, line, pos);
        return ES_ERROR;
    }
    if (g->gettype() != CT_GROUP) {
        HXeerror->add(EE_PLACE_NOTAGROUP, line, pos);
        return ES_ERROR;
    }
    HXObject *c = HXChunk::objectof(card, ep);
    if (c == nullptr) {
        HXeerror->add(EE_PLACE_NOCARD, line, pos);
        return ES_ERROR;
    }
    if (c->gettype() != CT_CARD) {
        HXeerror->add(EE_PLACE_NOTACARD, line, pos);
        return ES_ERROR;
    }
    HXCard *cptr = static_cast<HXCard *>(c);
    // A group of the card's own stack, not on this card already; a group inside another
    // is its group's to place.
    if (g->getstack() != c->getstack()
        || (g->getparent() != nullptr && g->getparent()->gettype() == CT_GROUP)
        || cptr->countme(g->getid(), false)) {
        HXeerror->add(EE_PLACE_ALREADY, line, pos);
        return ES_ERROR;
    }
    // A double negative: clearing the flag makes the group count as a background. HXRemove::exec
    // clears it as well.
    g->setflag(false, GF_NOT_BACKGROUND);
    cptr->newcontrol(static_cast<HXControl *>(g), true);
    static_cast<HXGroup *>(g)->moved();
    return ES_NORMAL;
}

HXRemove::~HXRemove()
{
    delete object;
    delete card;
}

// Three forms are told apart here. "remove the script of button 1 from back" sets script, "remove
// all scripts from front" sets all and needs no object, and anything else is read as a group and
// the card to take it from.
Parse_stat HXRemove::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    // Either word is enough to choose the script form. After "the", the word "script" is still
    // waiting and is skipped below; after a bare "script" that skip finds nothing more to do.
    if (sp.skip_token(SP_FACTOR, TT_THE) == PS_NORMAL
        || sp.skip_token(SP_FACTOR, TT_PROPERTY, P_SCRIPT) == PS_NORMAL) {
        sp.skip_optional(SP_FACTOR, TT_PROPERTY, P_SCRIPT);
        script = true;
    } else {
        Symbol_type type;
        if (sp.next(type) == PS_NORMAL) {
            if (type == ST_ID && sp.gettoken() == HXString("all")) {
                all = true;
                // The word after "all" names nothing that matters ("scripts").
                if (sp.next(type) != PS_NORMAL) {
                    HXperror->add(PE_REMOVE_BADOBJECT, sp);
                    return PS_ERROR;
                }
            } else
                sp.backup();
        }
    }
    if (!all) {
        sp.skip_optional(SP_FACTOR, TT_OF);
        object = new HXChunk(false);
        if (object->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_REMOVE_BADOBJECT, sp);
            return PS_ERROR;
        }
    }
    // Both script forms require "from" and a word of the SP_INSERT table. Its code is kept in
    // where, and exec takes 1 as the front scripts and any other value as the back scripts.
    if (script || all) {
        if (sp.skip_token(SP_FACTOR, TT_FROM) != PS_NORMAL) {
            HXperror->add(PE_REMOVE_NOFROM, sp);
            return PS_ERROR;
        }
        Symbol_type type;
        const LT *te;
        if (sp.next(type) != PS_NORMAL || sp.lookup(SP_INSERT, te) != PS_NORMAL) {
            HXperror->add(PE_REMOVE_NOPLACE, sp);
            return PS_ERROR;
        }
        where = (uint1)te->code;
        return PS_NORMAL;
    }
    // Unlike in the script forms, "from" may be missing or repeated here.
    while (sp.skip_token(SP_FACTOR, TT_FROM) == PS_NORMAL)
        ;
    card = new HXChunk(false);
    if (card->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_REMOVE_BADOBJECT, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXRemove::exec(HXExecPoint &ep)
{
    HXObjectList *list = where == 1 ? HXfrontscripts : HXbackscripts;
    if (all) {
        if (list != nullptr) {
            // The entries are marked as removed and not unlinked or freed here, so the ring stays
            // whole while it is walked.
            for (HXObjectList *entry : HXDL_ring(list))
                entry->setremoved(true);
        }
        return ES_NORMAL;
    }
    HXObject *optr = HXChunk::objectof(object, ep);
    if (optr == nullptr) {
        HXeerror->add(EE_REMOVE_NOOBJECT, line, pos);
        return ES_ERROR;
    }
    if (script) {
        optr->removefrom(list);
        return ES_NORMAL;
    }
    // From here on it is the group form; the list chosen at the top plays no part in it.
    if (optr->gettype() != CT_GROUP) {
        HXeerror->add(EE_REMOVE_NOTAGROUP, line, pos);
        return ES_ERROR;
    }
    HXObject *c = HXChunk::objectof(card, ep);
    if (c == nullptr) {
        HXeerror->add(EE_REMOVE_NOOBJECT, line, pos);
        return ES_ERROR;
    }
    if (c->gettype() != CT_CARD) {
        HXeerror->add(EE_REMOVE_NOTACARD, line, pos);
        return ES_ERROR;
    }
    optr->setflag(false, GF_NOT_BACKGROUND);
    (void)static_cast<HXCard *>(c)->removecontrol(static_cast<HXControl *>(optr), true, true);
    // Done after the removal, so that the stack looks at the card without the group.
    if (HXStack *stack = c->getstack())
        stack->followmenubar();
    return ES_NORMAL;
}

// enable, disable, hilite and unhilite

HXChangeProp::~HXChangeProp()
{
    deletetargets(&targets);
}

Parse_stat HXChangeProp::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (atend(sp) || gettargets(sp, &targets, false) != PS_NORMAL) {
        HXperror->add(PE_CHANGEPROP_NOTARGET, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXChangeProp::exec(HXExecPoint &ep)
{
    // The head of the target list is handed over together with the property and its new value. No
    // error is added here when this fails, unlike in the other commands.
    return targets->changeprop(ep, which, value) ? ES_NORMAL : ES_ERROR;
}

// grab

HXGrab::~HXGrab()
{
    delete control;
}

Parse_stat HXGrab::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    control = new HXChunk(false);
    if (atend(sp) || control->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_GRAB_NOTARGET, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXGrab::exec(HXExecPoint &ep)
{
    HXObject *optr = HXChunk::objectof(control, ep);
    // Relies on the order of the kinds again: stacks, cards and whatever else comes before
    // CT_GROUP cannot be grabbed.
    if (optr == nullptr || optr->gettype() < CT_GROUP) {
        HXeerror->add(EE_GRAB_BADCHUNK, line, pos);
        return ES_ERROR;
    }
    static_cast<HXControl *>(optr)->grab();
    return ES_NORMAL;
}

// flip, rotate and crop of images.

namespace {

// An optional "image <reference>" before the command's operand.
bool parseimage(HXScriptPoint &sp, HXChunk *&image)
{
    // No "image" word is not an error: image stays null and the command works without a named
    // image. False is returned only when the word is there but the reference after it does not
    // parse.
    if (sp.skip_token(SP_FACTOR, TT_CHUNK, CT_IMAGE) != PS_NORMAL)
        return true;
    // The word is part of the reference, so it is given back for the chunk parser to read.
    sp.backup();
    image = new HXChunk(false);
    return image->parse(sp, false) == PS_NORMAL;
}

// The image a reference names, or the error of the command: none found, or not an image
// that holds its own pixels.
HXImage *findimage(HXChunk *image, HXExecPoint &ep, Exec_errors nofound, Exec_errors notimage,
                   bool fileok, uint2 line, uint2 pos)
{
    HXObject *optr = HXChunk::objectof(image, ep);
    if (optr == nullptr) {
        HXeerror->add(nofound, line, pos);
        return nullptr;
    }
    // Flip passes fileok as true and so also accepts an image kept in a file; rotate and crop pass
    // false and refuse it.
    if (optr->gettype() != CT_IMAGE || (!fileok && optr->getflag(HXI_FROM_FILE))) {
        HXeerror->add(notimage, line, pos);
        return nullptr;
    }
    return static_cast<HXImage *>(optr);
}

} // namespace

HXFlip::~HXFlip()
{
    delete image;
}

Parse_stat HXFlip::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (!parseimage(sp, image)) {
        HXperror->add(PE_FLIP_BADIMAGE, sp);
        return PS_ERROR;
    }
    Symbol_type type;
    const LT *te;
    if (sp.next(type) != PS_NORMAL || sp.lookup(SP_FLIP, te) != PS_NORMAL) {
        HXperror->add(PE_FLIP_NODIRECTION, sp);
        return PS_ERROR;
    }
    direction = (uint1)te->code;
    return PS_NORMAL;
}

// A named image is first made the selected one, then the flip goes to whichever image owns the
// selection. Without a name the existing selection is used, and with no selection nothing happens.
Exec_stat HXFlip::exec(HXExecPoint &ep)
{
    if (image != nullptr) {
        HXImage *i = findimage(image, ep, EE_FLIP_NOIMAGE, EE_FLIP_NOTIMAGE, true, line, pos);
        if (i == nullptr)
            return ES_ERROR;
        i->selimage();
    }
    HXImage *edited = HXImage::getselowner();
    if (edited != nullptr)
        edited->flipsel(direction == 1);
    return ES_NORMAL;
}

HXRotate::~HXRotate()
{
    delete image;
    delete angle;
}

Parse_stat HXRotate::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (!parseimage(sp, image)) {
        HXperror->add(PE_ROTATE_BADIMAGE, sp);
        return PS_ERROR;
    }
    (void)sp.skip_token(SP_FACTOR, TT_PREP, PT_BY);
    // The "by" before the angle is optional, so "rotate image 1 by 90" and "rotate image 1 90"
    // read the same.
    if (sp.parseexp(false, true, &angle) != PS_NORMAL) {
        HXperror->add(PE_ROTATE_BADANGLE, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXRotate::exec(HXExecPoint &ep)
{
    if (image != nullptr) {
        HXImage *i = findimage(image, ep, EE_ROTATE_NOIMAGE, EE_ROTATE_NOTIMAGE, false, line, pos);
        if (i == nullptr)
            return ES_ERROR;
        // This happens before the angle is evaluated, so after a bad angle the named image stays
        // selected.
        i->selimage();
    }
    real8 degrees;
    // Infinity and NaN are refused because fmod would turn an infinite angle into NaN, and
    // converting NaN to an integer is undefined.
    if (angle->eval(ep) != ES_NORMAL || !HXU_stor8(ep.getsvalue(), degrees)
        || !std::isfinite(degrees)) {
        HXeerror->add(EE_ROTATE_BADANGLE, line, pos);
        return ES_ERROR;
    }
    // Drops the fraction towards zero, then reduces to one turn while still in floating point, so
    // that even a huge angle fits the integer. For -450.7 this gives -450, then -90, and the line
    // below makes it 270; 725.9 becomes 5.
    int4 a = (int4)std::fmod(std::trunc(degrees), 360.0);
    if (a < 0)
        a += 360;
    HXImage *edited = HXImage::getselowner();
    // Whole turns come out as 0 and leave the image alone. What remains is 1 to 359, which fits
    // the int2.
    if (a != 0 && edited != nullptr)
        (void)edited->rotatesel((int2)a);
    return ES_NORMAL;
}

HXCrop::~HXCrop()
{
    delete image;
    delete rectangle;
}

Parse_stat HXCrop::parse(HXScriptPoint &sp)
{
    initpoint(sp);
    if (!parseimage(sp, image)) {
        HXperror->add(PE_CROP_BADIMAGE, sp);
        return PS_ERROR;
    }
    (void)sp.skip_token(SP_FACTOR, TT_TO);
    if (sp.parseexp(false, true, &rectangle) != PS_NORMAL) {
        HXperror->add(PE_CROP_BADRECT, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXCrop::exec(HXExecPoint &ep)
{
    // Crop needs a named image and does not fall back on the selection; without one the rectangle
    // is not even evaluated.
    if (image == nullptr)
        return ES_NORMAL;
    HXImage *i = findimage(image, ep, EE_CROP_NOIMAGE, EE_CROP_NOTIMAGE, false, line, pos);
    if (i == nullptr)
        return ES_ERROR;
    if (rectangle->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_CROP_BADRECT, line, pos);
        return ES_ERROR;
    }
    int2 l, t, r, b;
    // The text must give four numbers, in the order left, top, right, bottom. The error carries
    // the text that failed.
    if (!HXU_stoi2x4(ep.getsvalue(), l, t, r, b)) {
        HXeerror->add(EE_CROP_NAR, line, pos, ep.getsvalue());
        return ES_ERROR;
    }
    // Turns the corners into a position and a size of at least 1 by 1. "10,20,110,70" gives 100 by
    // 50 at 10,20, while "50,50,40,60", with its right edge left of its left edge, gives 1 by 10.
    // The subtraction is done in int, so corners far apart do not overflow an int2.
    HXRectangle to = {l, t, (uint2)std::max(r - l, 1), (uint2)std::max(b - t, 1)};
    i->crop(&to);
    return ES_NORMAL;
}
