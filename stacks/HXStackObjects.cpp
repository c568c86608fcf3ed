// What the object model needs of a stack: its cards, its controls, lookups of its children,
// card changes with their messages, its font table and its pending redraw.
//
// The stack owns its cards and its top-level controls (groups own theirs); cards refer to
// controls by id. A card "counts" for ordinals and numbers when it places the background
// that restricts counting and, in marked mode, when it is marked.
#include "stacks/HXStack.h"

#include "controls/HXAudioClip.h"
#include "controls/HXVideoClip.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "controls/HXVisualEffect.h"
#include "fields/HXField.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXObjptr.h"
#include "objects/HXSellist.h"
#include "objects/HXWalk.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStacklist.h"

namespace {

// The index an ordinal asks for among c candidates, or -1.
int4 ordinalindex(Chunk_term which, uint4 c)
{
    // First to tenth are not checked against c: the tenth of 3 gives 9, and the caller's own walk
    // then finds nothing. The subtraction relies on these terms being consecutive.
    if (which >= CT_FIRST && which <= CT_TENTH)
        return which - CT_FIRST;
    if (c == 0)
        return -1;
    switch (which) {
    case CT_LAST:
        return (int4)c - 1;
    case CT_MIDDLE:
        // Rounds towards the end: of 5 candidates index 2, the third, and of 4 also index 2.
        return (int4)(c / 2);
    case CT_ANY:
        return HXU_any((int4)c);
    default:
        return -1;
    }
}

// The script of the card that shows an edited group's controls.
const char editingscript[] = "This is not the card script, and all changes to this script\n"
                          "will be discarded when you stop editing this background.";

} // namespace

// Empties the stack for its destruction. The recent lists let go of it first, then edit mode is
// undone without messages or drawing, then cards and finally controls are freed.
void HXStack::deleteobjects()
{
    if (HXrecent != nullptr)
        HXrecent->deletestack(this);
    if (HXcstack != nullptr)
        HXcstack->deletestack(this);
    if (editing != nullptr) {
        // The edited group takes its controls back; the card that showed them goes.
        editing->setcontrols(controls);
        // In edit mode controls and cards hold the group's controls and the temporary card, so the
        // stack's own rings must be put back before the loops below, or they would never be freed.
        controls = savecontrols;
        while (cards != nullptr) {
            HXCard *card = cards;
            card->remove(cards);
            delete card;
        }
        cards = savecards;
        savecontrols = nullptr;
        savecards = savecurcard = nullptr;
        editing = nullptr;
    }
    cardsmoved();
    reindexcards();
    // Cards first: their references must not outlive the controls they name.
    while (cards != nullptr) {
        HXCard *card = cards;
        card->remove(cards);
        delete card;
    }
    // The id index holds card pointers, so it is reset again now that the cards it could name are
    // gone.
    reindexcards();
    curcard = nullptr;
    while (controls != nullptr) {
        HXControl *control = controls;
        control->remove(controls);
        delete control;
    }
}

// Cards.

HXCard *HXStack::getfirstcard()
{
    // A stack without cards gets a blank one here, so the result is never null. getcard relies on
    // this before it walks the ring.
    if (cards == nullptr) {
        HXCard *blank = HXtemplatecard != nullptr ? new HXCard(*HXtemplatecard) : new HXCard;
        blank->setparent(this);
        blank->setid(newid());
        blank->appendto(cards);
        indexcard(blank);
        curcard = blank;
        cardsmoved();
    }
    return curcard != nullptr ? curcard : cards;
}

// Puts the card after the current one and goes to it without a recent entry. The card needs its id
// beforehand, since indexcard files it by id. A refused change does not undo the insertion, and
// newCard is sent either way.
void HXStack::appendcard(HXCard *card)
{
    cardsmoved();
    card->setparent(this);
    if (cards == nullptr || curcard == nullptr) {
        card->appendto(cards);
        indexcard(card);
        curcard = card;
    } else {
        curcard->append(card);
        indexcard(card);
        (void)setcard(card, true, false);
    }
    (void)card->message(HXnewcardstring);
}

// Takes the card out of the ring and the index but does not delete it. Both branches leave at
// least one card in the stack, making a blank one when the last goes.
void HXStack::removecard(HXCard *card)
{
    if (getstate(HX_STACK_S_CLOSING)) {
        // The close messages are going to the current card: no change is sent.
        if (card == curcard)
            curcard = card->next() != card ? card->next() : nullptr;
        card->remove(cards);
        unindexcard(card);
        cardsmoved();
        if (cards == nullptr) {
            HXCard *blank = HXtemplatecard != nullptr ? new HXCard(*HXtemplatecard) : new HXCard;
            blank->setparent(this);
            blank->setid(newid());
            blank->appendto(cards);
            indexcard(blank);
            curcard = blank;
        }
    } else {
        // The handlers of the card change may delete the card gone to; its removal must not
        // go back to a card on its way out (one that owns its controls), or the stack would
        // be left on a card that is freed.
        if (card == curcard) {
            // Steps over cards that own their controls; coming back round to card means there is
            // nowhere to go.
            HXCard *next = card->next();
            while (next != card && next->getstate(CS_OWN_CONTROLS))
                next = next->next();
            if (next != card)
                (void)setcard(next, true, false);
        }
        if (curcard == card) {
            // The only card, or the change was refused: a blank card takes its place.
            HXCard *blank = HXtemplatecard != nullptr ? new HXCard(*HXtemplatecard) : new HXCard;
            blank->setid(newid());
            appendcard(blank);
            // appendcard has already tried to go to the blank card through setcard. If the stack
            // is still on the old card, the switch is made directly, moving the open state over so
            // that curcard never names a removed card.
            if (curcard == card) {
                if (opened != 0) {
                    card->close();
                    blank->open();
                }
                curcard = blank;
            }
        }
        card->remove(cards);
        unindexcard(card);
        cardsmoved();
        setwindowname();
    }
    // Closed while its stack is still there: the main loop frees it later.
    while (card->getopened() != 0)
        card->close();
    // The recent lists hold cards too and must drop this one before it is freed.
    if (HXrecent != nullptr)
        HXrecent->deletecard(card);
    if (HXcstack != nullptr)
        HXcstack->deletecard(card);
}

// The number is the 1-based place the card has afterwards. In A B C D, moving A to 3 leaves B C D,
// steps from B to C and gives B C A D. A number past the end makes it the last card, and 0 or 1
// the first.
void HXStack::renumber(HXCard *card, uint4 number)
{
    cardsmoved();
    card->remove(cards);
    if (cards == nullptr || number <= 1) {
        card->insertto(cards);
        return;
    }
    HXCard *after = cards;
    for (uint4 i = 2; i < number && after->next() != cards; i++)
        after = after->next();
    after->append(card);
}

// Goes to a card in a fixed order: close messages to the old card, open the new one, preOpen
// messages, drawing, then openedcard. Handlers can move or close the stack at each message, so
// curcard and opened are checked after each. ES_ERROR is returned only while the stack is still
// open on the card that was dealing with the message; if a handler took it elsewhere, the result
// is ES_NORMAL.
Exec_stat HXStack::setcard(HXCard *card, Boolean addtorecent, Boolean dynamic)
{
    // A closing stack stays on its card: its close messages are going to it.
    if (card == nullptr || getstate(HX_STACK_S_CLOSING))
        return ES_NORMAL;
    if (editing != nullptr && card != curcard)
        stopedit();
    HXCard *old = curcard;
    // Without an open window no messages are sent and nothing is drawn; an open stack still closes
    // one card and opens the other, so their open counts stay paired.
    if (opened == 0 || window == nullptr) {
        if (opened != 0 && old != card) {
            if (old != nullptr)
                old->close();
            curcard = card;
            card->open();
        } else
            curcard = card;
        return ES_NORMAL;
    }
    if (HXeffects != nullptr)
        (void)createpixmap(false);

    // Remembers the message lock, which is set further down while drawing. Every early return puts
    // it back through the destructor.
    HXScoped messages(HXlockmessages);
    Boolean hadfocus = false;
    if (card != old) {
        if (HXfoundfield != nullptr)
            HXfoundfield->clearfound();
        if (HXactivefield != nullptr)
            HXactivefield->unselect(true, true);
        if (HXmousestackptr == this && old != nullptr)
            old->munfocus();
        // The keyboard focus is lifted from the old card before its close messages and remembered,
        // so that openedcard can give it to the new card.
        if (getstate(HX_STACK_S_KFOCUSED)) {
            hadfocus = true;
            if (old != nullptr)
                old->kunfocus();
        }
        if (old != nullptr) {
            uint4 stamp = cardstamp;
            // The tests run left to right, so the background message goes out only if closeCard
            // did not fail. A failure with the stack still open on the old card refuses the
            // change, and nothing has been switched yet.
            if (old->message(HXclosecardstring) == ES_ERROR
                || !old->groupmessage(HXclosebackgroundstring, card) || curcard != old
                || opened == 0)
                return curcard == old && opened != 0 ? ES_ERROR : ES_NORMAL;
            // The close handlers deleted the card to go to: the stack stays where it is.
            // Only a change of the cards can have taken it.
            if (cardstamp != stamp && !HXW_holds(this, card))
                return ES_NORMAL;
        }
        if (dynamic && getflag(HX_STACK_DYNAMIC_PATHS))
            HXdynamiccard = card;
        // Holds back drawing while the new card opens and its preOpen handlers rearrange it. Both
        // ways out of this part clear the state again.
        setstate(true, HX_STACK_S_SCREEN_LOCKED);
        if (HXscreen != nullptr && old != nullptr)
            HXscreen->cancelmessageobject(old, HXidlestring);
        // Opening the card can change the scroll, so the old value is kept to tell whether the
        // window geometry and menu bar must follow.
        uint2 oldscroll = getscroll();
        curcard = card;
        card->open();
        if (getscroll() != oldscroll || scrollmoved()) {
            setgeom();
            updatemenubar();
        }
        card->resize(rect.width, cardheight());
        Boolean failed = !card->groupmessage(HXpreopenbackgroundstring, old);
        if (!failed && curcard == card && opened != 0)
            failed = card->message(HXpreopencardstring) == ES_ERROR;
        // From here the change is not undone: a failed preOpen handler still leaves the stack on
        // the new card, drawn, with the old one closed, and only the result reports the error. If
        // a handler moved the stack on, that later change has done its own drawing.
        if (failed || curcard != card || opened == 0) {
            setstate(false, HX_STACK_S_SCREEN_LOCKED);
            if (old != nullptr)
                old->close();
            if (curcard != card || opened == 0)
                return ES_NORMAL;
            setwindowname();
            redraw(card->getrect());
            return failed ? ES_ERROR : ES_NORMAL;
        }
        // Messages stay locked until the new card is drawn.
        HXlockmessages = true;
        setstate(false, HX_STACK_S_SCREEN_LOCKED);
        // A preOpen handler that moved the menu-bar group.
        if (scrollmoved())
            setgeom();
        // Only top-level stacks enter the recent list, and only when the caller asks for it.
        if (mode == WM_TOP_LEVEL || mode == WM_TOP_LEVEL_LOCKED) {
            setwindowname();
            if (addtorecent && HXrecent != nullptr)
                HXrecent->addcard(card);
        }
    }

    // The queued effects play only over a buffered window while nothing holds the
    // drawing back; otherwise they are thrown away.
    if (HXlockscreen != 0 || getslocked() || buffer == window || buffer == nullptr) {
        // A locked screen only notes the area for a later redraw. An unlocked window without a
        // separate buffer is drawn at once, after which the pending area is cleared so it is not
        // drawn twice.
        if (HXlockscreen != 0 || getslocked())
            setredraw(card->getrect());
        else {
            redrawpm(card->getrect());
            clearredraw();
            if (HXscreen != nullptr)
                HXscreen->sync(window);
            drawgrowicon(card->getrect());
        }
        HXE_freeeffects(HXeffects);
        if (getstate(HX_STACK_S_TITLE))
            setwindowname();
        if (card != old) {
            // The lock has to come off before openedcard, or its open messages would be held back.
            messages.restore();
            return openedcard(card, old, hadfocus);
        }
        return ES_NORMAL;
    }
    Boolean abort = false;
    if (HXeffects != nullptr)
        effectrect(card->getrect(), abort);
    else
        redraw(card->getrect());
    messages.restore();
    if (old != nullptr && old != card) {
        if (HXscreen != nullptr)
            HXscreen->sync(window);
        // An aborted effect ends the change early: the old card is closed, but the open messages
        // and the return of the focus are skipped.
        if (abort) {
            old->close();
            return curcard == card && opened != 0 ? ES_ERROR : ES_NORMAL;
        }
        return openedcard(card, old, hadfocus);
    }
    return ES_NORMAL;
}

// Last part of setcard, run once the new card is drawn. The old card is closed only here, then
// openBackground goes out before openCard. The focus comes back after both, and only if no handler
// failed or left the card.
Exec_stat HXStack::openedcard(HXCard *card, HXCard *old, Boolean hadfocus)
{
    if (old != nullptr)
        old->close();
    if (!card->groupmessage(HXopenbackgroundstring, old)
        || card->message(HXopencardstring) == ES_ERROR || curcard != card || opened == 0)
        return curcard == card && opened != 0 ? ES_ERROR : ES_NORMAL;
    if (hadfocus)
        card->kfocus();
    // The pointer may already be over the new card. If mfocus reports false, the card itself gets
    // mouseEnter.
    if (HXmousestackptr == this && !mfocus(HXmousex, HXmousey))
        (void)card->message(HXmouseenterstring);
    return ES_NORMAL;
}

// Any kind but a card is looked up on the current card, so a control that this card does not place
// is not found this way.
HXObject *HXStack::getchild(Chunk_term which, const HXString &value, Chunk_term kind)
{
    if (kind != CT_CARD) {
        HXCard *card = getcard(CT_THIS, HXString(), HXCardfilter());
        return card == nullptr ? nullptr : card->getchild(which, value, kind, CT_UNDEFINED);
    }
    return getcard(which, value, HXCardfilter());
}

HXCard *HXStack::getcard(Chunk_term which, const HXString &value, const HXCardfilter &filter)
{
    (void)getfirstcard();
    auto counts = [&filter](HXCard *c) { return c->countme(filter.backgroundid, filter.marked); };
    // The word window stands for the current card, so it is never taken as a card's name.
    if (which == CT_EXPRESSION && value == HXString("window"))
        which = CT_THIS;
    switch (which) {
    case CT_THIS:
        return curcard != nullptr ? curcard : cards;
    case CT_NEXT:
    case CT_PREV: {
        HXCard *start = curcard != nullptr ? curcard : cards;
        HXCard *card = start;
        // Goes round the ring and tests the starting card last. When no card counts, the starting
        // card is returned, so next and previous never give null.
        do {
            card = which == CT_NEXT ? card->next() : card->prev();
            if (counts(card))
                return card;
        } while (card != start);
        return start;
    }
    case CT_ID: {
        // Id 0 names no card, though every card's alternate id is 0 until one is set.
        uint4 id;
        if (!HXU_stoui4(value, id) || id == 0)
            return nullptr;
        // The current card is preferred when it answers to the id, even where another card shares
        // it, and the filter is not applied to it.
        if (curcard != nullptr && curcard->findid(CT_CARD, id, true) != nullptr)
            return curcard;
        const Cardindex &x = indexedcards();
        // The index maps a card's main id to one card. Duplicates or alternate ids make it
        // incomplete for this lookup, so the ring is walked instead.
        if (!x.duplicates && x.alternates == 0) {
            HXCard *card = x.map.find(id);
            return card != nullptr && counts(card) ? card : nullptr;
        }
        for (HXCard *card : HXDL_ring(cards)) {
            if (card->findid(CT_CARD, id, true) != nullptr && counts(card))
                return card;
        }
        return nullptr;
    }
    default:
        break;
    }
    int4 index;
    if (which == CT_EXPRESSION) {
        uint4 number;
        // Text that is not a number is a card name; the first counting card of that name in ring
        // order wins.
        if (!HXU_stoui4(value, number)) {
            for (HXCard *card : HXDL_ring(cards)) {
                if (counts(card) && card->findname(CT_CARD, value) != nullptr)
                    return card;
            }
            return nullptr;
        }
        if (number == 0)
            return nullptr;
        index = number - 1;
    } else {
        index = ordinalindex(which, countcards(filter));
        if (index < 0)
            return nullptr;
    }
    // With no filter every card counts, so the place can be asked for directly: the third has
    // index 2 and becomes cardat(3).
    if (filter.backgroundid == 0 && !filter.marked)
        return cardat((uint4)index + 1);
    for (HXCard *card : HXDL_ring(cards)) {
        // The index goes down only on cards that count. With B and D marked among A B C D, index 1
        // passes B, drops to 0 and returns D.
        if (counts(card) && index-- == 0)
            return card;
    }
    return nullptr;
}

// Adds one card to the index without a rebuild. A stale index is left alone, since the next lookup
// rebuilds it from the ring. The id must not change between this and unindexcard without the index
// being rebuilt.
void HXStack::indexcard(HXCard *card)
{
    Cardindex &x = cardindex;
    if (x.stale)
        return;
    // A second card of an id: the build decides how lookups go.
    if (x.duplicates || x.map.find(card->getid()) != nullptr) {
        x.stale = true;
        return;
    }
    x.map.set(card->getid(), card);
    if (card->getaltid() != 0)
        x.alternates++;
}

void HXStack::unindexcard(HXCard *card)
{
    Cardindex &x = cardindex;
    if (x.stale)
        return;
    // With duplicates, another card may have to take over the id, and a map that does not name
    // this card no longer fits its id. Neither can be patched by one erase, so the index is
    // rebuilt at the next lookup.
    if (x.duplicates || x.map.find(card->getid()) != card) {
        x.stale = true;
        return;
    }
    x.map.erase(card->getid());
    if (card->getaltid() != 0)
        x.alternates--;
}

// Rebuilds the index only when a lookup needs it, so a run of changes costs one walk. Of cards
// sharing an id the first in the ring is kept in the map, and the flag tells callers not to rely
// on it alone.
const HXStack::Cardindex &HXStack::indexedcards()
{
    Cardindex &x = cardindex;
    if (!x.stale)
        return x;
    x.map.clear();
    x.duplicates = false;
    x.alternates = 0;
    for (HXCard *card : HXDL_ring(cards)) {
        if (x.map.find(card->getid()) != nullptr)
            x.duplicates = true;
        else
            x.map.set(card->getid(), card);
        if (card->getaltid() != 0)
            x.alternates++;
    }
    x.stale = false;
    return x;
}

// Matches main ids only, unlike the id lookup in getcard, which also accepts alternates. With
// duplicates the first card in present ring order is returned.
HXCard *HXStack::getcardid(uint4 id)
{
    const Cardindex &x = indexedcards();
    if (!x.duplicates)
        return x.map.find(id);
    for (HXCard *card : HXDL_ring(cards)) {
        if (card->getid() == id)
            return card;
    }
    return nullptr;
}

HXControl *HXStack::getcontrolid(Chunk_term kind, uint4 id)
{
    // In edit mode controls holds the edited group's controls and savecontrols the stack's own.
    // Both are searched, the group's first, so ids of the whole stack stay reachable.
    for (HXControl *list : {controls, editing != nullptr ? savecontrols : nullptr}) {
        if (list == nullptr)
            continue;
        for (HXControl *control : HXDL_ring(list)) {
            HXControl *found = control->findid(kind, id, false);
            if (found != nullptr)
                return found;
        }
    }
    return nullptr;
}

HXGroup *HXStack::getbackground(Chunk_term which, const HXString &value, Chunk_term kind)
{
    if (kind != CT_GROUP && kind != CT_BACKGROUND)
        return nullptr;
    // In edit mode the backgrounds stand in the saved ring; controls then holds the inside of one
    // group.
    HXControl *list = editing != nullptr ? savecontrols : controls;
    if (which == CT_THIS) {
        // While a group is edited it is itself this background; otherwise it is the first group
        // found on the current card.
        if (editing != nullptr)
            return editing;
        HXCard *card = curcard;
        HXControl *c = card == nullptr ? nullptr
                                       : card->getchild(CT_FIRST, HXString(), CT_GROUP,
                                                        CT_BACKGROUND);
        return static_cast<HXGroup *>(c);
    }
    if (list == nullptr)
        return nullptr;
    if (which == CT_ID) {
        uint4 id;
        if (!HXU_stoui4(value, id))
            return nullptr;
        for (HXControl *control : HXDL_ring(list)) {
            HXControl *found = control->findid(CT_GROUP, id, true);
            if (found != nullptr)
                return static_cast<HXGroup *>(found);
        }
        return nullptr;
    }
    uint2 index;
    if (which == CT_EXPRESSION) {
        if (!HXU_stoui2(value, index)) {
            for (HXControl *control : HXDL_ring(list)) {
                HXControl *found = control->gettype() == CT_GROUP
                    ? control->findname(CT_GROUP, value) : nullptr;
                if (found != nullptr)
                    return static_cast<HXGroup *>(found);
            }
            return nullptr;
        }
        if (index == 0)
            return nullptr;
        index--;
    } else {
        uint4 c;
        count(CT_BACKGROUND, CT_UNDEFINED, nullptr, c);
        int4 i = ordinalindex(which, c);
        if (i < 0)
            return nullptr;
        index = (uint2)i;
    }
    for (HXControl *control : HXDL_ring(list)) {
        // Only groups use up the index: among a button, group A and group B, number 2 becomes
        // index 1, passes A and returns B.
        if (control->gettype() == CT_GROUP && index-- == 0)
            return static_cast<HXGroup *>(control);
    }
    return nullptr;
}

namespace {

// A control of a kind by name among one stack's controls.
HXControl *findcontrolname(HXStack *stack, Chunk_term kind, const HXString &value)
{
    HXControl *list = stack->getcontrols();
    if (list == nullptr)
        return nullptr;
    for (HXControl *control : HXDL_ring(list)) {
        HXControl *found = control->findname(kind, value);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

bool isclip(Chunk_term kind)
{
    return kind == CT_AUDIO_CLIP || kind == CT_VIDEO_CLIP;
}

} // namespace


// Searches the whole family: the main stack first, then its substacks in order, whichever member
// is asked. Clips are not controls and are turned away here.
HXObject *HXStack::getsubstackobjid(Chunk_term kind, uint4 id)
{
    if (isclip(kind))
        return nullptr;
    HXStack *main = issubstack() ? static_cast<HXStack *>(parent) : this;
    HXObject *found = main->getcontrolid(kind, id);
    for (HXStack *s : HXDL_ring(main->substacks)) {
        if (found != nullptr)
            break;
        found = s->getcontrolid(kind, id);
    }
    return found;
}

HXObject *HXStack::getsubstackobjname(Chunk_term kind, const HXString &value)
{
    if (isclip(kind))
        return nullptr;
    HXStack *main = issubstack() ? static_cast<HXStack *>(parent) : this;
    HXObject *found = findcontrolname(main, kind, value);
    for (HXStack *s : HXDL_ring(main->substacks)) {
        if (found != nullptr)
            break;
        found = findcontrolname(s, kind, value);
    }
    return found;
}

// Widens the search step by step: this stack, its family, then the dispatcher. Id 0 names nothing.
HXObject *HXStack::getobjid(Chunk_term kind, uint4 id)
{
    if (id == 0 || isclip(kind))
        return nullptr;
    HXObject *found = getcontrolid(kind, id);
    if (found == nullptr)
        found = getsubstackobjid(kind, id);
    if (found != nullptr || HXdispatcher == nullptr)
        return found;
    return HXdispatcher->getobjid(kind, id);
}

namespace {

// A clip of a ring by id, else by name; none when neither matches.
HXObject *findclip(HXObject *ring, const HXString &value, bool byid)
{
    uint4 id;
    // A numeric value with byid compares ids only; any other text falls back to names even with
    // byid set. The id is read only when the conversion worked.
    bool number = byid && HXU_stoui4(value, id);
    for (HXObject *c : HXDL_ring(ring)) {
        if (number ? c->getid() == id
                   : c->getname() != nullptr && value == HXString(c->getname()))
            return c;
    }
    return nullptr;
}

} // namespace

HXObject *HXStack::getAV(Chunk_term which, const HXString &value, Chunk_term kind)
{
    HXObject *ring = kind == CT_AUDIO_CLIP ? static_cast<HXObject *>(aclips) : vclips;
    if (ring == nullptr)
        return nullptr;
    if (which == CT_ID)
        return findclip(ring, value, true);
    int4 index;
    if (which == CT_EXPRESSION) {
        uint2 number;
        // A number here is a place in the ring, not an id: 2 gives index 1, the second clip. Other
        // text is a name.
        if (!HXU_stoui2(value, number))
            return findclip(ring, value, false);
        if (number == 0)
            return nullptr;
        index = number - 1;
    } else {
        uint4 c;
        count(kind, CT_UNDEFINED, nullptr, c);
        index = ordinalindex(which, c);
        if (index < 0)
            return nullptr;
    }
    for (HXObject *c : HXDL_ring(ring)) {
        if (index-- == 0)
            return c;
    }
    return nullptr;
}

void HXStack::appendaclip(HXAudioClip *clip)
{
    // The clip gets a fresh id from this stack, replacing any it had.
    clip->setid(newid());
    clip->setparent(this);
    clip->appendto(aclips);
}

void HXStack::removeaclip(HXAudioClip *clip)
{
    clip->remove(aclips);
}

void HXStack::appendvclip(HXVideoClip *clip)
{
    clip->setid(newid());
    clip->setparent(this);
    clip->appendto(vclips);
}

void HXStack::removevclip(HXVideoClip *clip)
{
    clip->remove(vclips);
}

// Finds an object by text that may be an id or a name, nearest first. Empty text finds nothing.
HXObject *HXStack::getobjname(Chunk_term kind, const HXString &value)
{
    if (value.getlength() == 0)
        return nullptr;
    if (isclip(kind)) {
        HXStack *main = parent != nullptr && parent->gettype() == CT_STACK
                            ? static_cast<HXStack *>(parent) : this;
        HXObject *found = nullptr;
        // Clips are sought in this stack, then the main stack, then its substacks. In each ring an
        // id match is tried before a name, so 12 finds the clip with id 12 ahead of one named 12.
        for (HXStack *s : {this, main}) {
            HXObject *ring = kind == CT_AUDIO_CLIP ? static_cast<HXObject *>(s->aclips)
                                                   : s->vclips;
            if ((found = findclip(ring, value, true)) != nullptr
                || (found = findclip(ring, value, false)) != nullptr)
                return found;
        }
        for (HXStack *sub : HXDL_ring(main->substacks)) {
            HXObject *ring = kind == CT_AUDIO_CLIP ? static_cast<HXObject *>(sub->aclips)
                                                   : sub->vclips;
            if ((found = findclip(ring, value, true)) != nullptr
                || (found = findclip(ring, value, false)) != nullptr)
                return found;
        }
        return nullptr;
    }
    uint4 id;
    // For controls a number is tried as an id everywhere getobjid looks before any name is
    // compared, so an id match in another stack beats a local control whose name is that number.
    HXObject *found = HXU_stoui4(value, id) ? getobjid(kind, id) : nullptr;
    if (found == nullptr)
        found = findcontrolname(this, kind, value);
    if (found == nullptr)
        found = getsubstackobjname(kind, value);
    if (found != nullptr || HXdispatcher == nullptr || HXdispatcher->gethome() == nullptr)
        return found;
    // The last resort is every main stack in the ring that starts at the home stack, each with its
    // substacks.
    for (HXStack *main : HXDL_ring(HXdispatcher->gethome())) {
        found = main->getsubstackobjname(kind, value);
        if (found != nullptr)
            break;
    }
    return found;
}

// Makes the substacks match a list of names, one per line and in that order. Present substacks are
// moved over, others are copied from stacks the dispatcher finds, and those left aside are closed.
// Empty lines are skipped.
Exec_stat HXStack::resubstack(const HXString &names)
{
    HXStack *aside = substacks;
    substacks = nullptr;
    char *missing = nullptr;
    const char *p = names.getstring();
    const char *end = p + names.getlength();
    while (p < end) {
        // The last line needs no newline: the end of the text closes it, and the loop then stops.
        const char *eol = (const char *)memchr(p, '\n', (size_t)(end - p));
        if (eol == nullptr)
            eol = end;
        HXString line(p, (uint4)(eol - p));
        p = eol + 1;
        if (line.getlength() == 0)
            continue;
        HXStack *stack = nullptr;
        for (HXStack *s : HXDL_ring(aside)) {
            const char *sname = s->getname();
            if (sname != nullptr && strlen(sname) == line.getlength()
                && memcmp(sname, line.getstring(), line.getlength()) == 0) {
                stack = s;
                // Taking the stack out of the ring set aside means each one is used once; a name
                // listed again goes on to the dispatcher.
                s->remove(aside);
                break;
            }
        }
        if (stack == nullptr && HXdispatcher != nullptr) {
            HXStack *found = HXdispatcher->findstackname(line);
            if (found != nullptr)
                stack = new HXStack(*found);
        }
        if (stack == nullptr) {
            // Only the first missing name is kept for the error. The other lines are still carried
            // out, so ES_ERROR does not mean the old substacks are back.
            if (missing == nullptr)
                missing = line.clone();
            continue;
        }
        stack->appendto(substacks);
        stack->setparent(this);
        (void)stack->message(HXmainstackchangedstring);
    }
    // A substack left out goes once no handler of it can be running.
    while (aside != nullptr) {
        HXStack *s = aside;
        s->remove(aside);
        s->close();
        if (HXstacks != nullptr)
            HXstacks->remove(s);
        s->appendto(HXtodelete);
    }
    if (HXstacks != nullptr)
        HXstacks->redrawall(true);
    if (missing != nullptr) {
        HXeerror->add(EE_STACK_BADSUBSTACK, 0, 0, HXString(missing));
        delete[] missing;
        return ES_ERROR;
    }
    return ES_NORMAL;
}

// Controls.

void HXStack::appendcontrol(HXControl *control)
{
    // In edit mode controls is the edited group's ring, so a new control joins the group rather
    // than the stack.
    control->setparent(this);
    control->appendto(controls);
}

void HXStack::removecontrol(HXControl *control)
{
    // In edit mode the control may stand in either ring. It must be removed through the head of
    // the ring that holds it, so the saved one is checked first.
    if (editing != nullptr) {
        for (HXControl *c : HXDL_ring(savecontrols)) {
            if (c == control) {
                control->remove(savecontrols);
                return;
            }
        }
    }
    control->remove(controls);
}

// Edit-group mode.

void HXStack::startedit(HXGroup *group)
{
    if (opened == 0 || group == nullptr)
        return;
    if (editing == nullptr) {
        if (HXselected != nullptr)
            HXselected->clear(false);
        kunfocus();
    } else
        stopedit();
    HXCard *card = getfirstcard();
    // The real card is closed while the stack still has its own rings, and its pending messages
    // are cancelled before the temporary card replaces it.
    card->close();
    if (HXscreen != nullptr)
        HXscreen->cancelmessageobject(card, nullptr);
    editing = group;
    savecontrols = controls;
    savecurcard = card;
    savecards = cards;
    controls = group->getcontrols();
    // The ring now belongs to the stack, so the group gives it up; otherwise two owners would hold
    // the same controls.
    group->setcontrols(nullptr);
    HXCard *temporary = new HXCard;
    temporary->setparent(this);
    // The temporary card takes the id of the card it stands in for. The index must then be
    // rebuilt, since that id now names another card.
    temporary->setid(card->getid());
    (void)temporary->setsprop(P_SCRIPT, HXString(editingscript));
    cards = nullptr;
    temporary->appendto(cards);
    cardsmoved();
    reindexcards();
    curcard = temporary;
    for (HXControl *control : HXDL_ring(controls))
        temporary->newcontrol(control, false);
    temporary->open();
    temporary->resize(rect.width, cardheight());
    redraw(temporary->getrect());
}

uint2 HXStack::groupnesting() const
{
    uint2 most = HXGroup::ringnesting(editing != nullptr ? savecontrols : controls);
    // The edited group is detached from its controls, so the walk above misses them. Their nesting
    // is added to the group's own depth: depth 2 with 1 level inside gives 3.
    if (editing != nullptr)
        most = (uint2)HXU_max(most, HXGroup::depthof(editing) + HXGroup::ringnesting(controls));
    for (const HXStack *s : HXDL_ring(substacks))
        most = (uint2)HXU_max(most, s->groupnesting());
    return most;
}

// Undoes startedit and gives the controls back to the group. It takes curcard to be the temporary
// card, which is why setcard calls it before moving to another card.
void HXStack::stopedit()
{
    if (editing == nullptr)
        return;
    if (HXselected != nullptr)
        HXselected->clear(false);
    HXCard *temporary = curcard;
    temporary->close();
    // The group's controls in the order the card shows them; a control the card does not
    // place stays in the group after them.
    HXControl *list = nullptr;
    // Rebuilds the ring from the card's references. If the group held a, b, c and the card shows
    // c, a, the list becomes c, a and the second loop adds b.
    for (HXObjptr *ref : HXDL_ring(temporary->getrefs())) {
        HXControl *control = ref->getref();
        if (HXW_inring(controls, control)) {
            control->remove(controls);
            control->appendto(list);
        }
    }
    while (controls != nullptr) {
        HXControl *control = controls;
        control->remove(controls);
        control->appendto(list);
    }
    HXGroup *group = editing;
    group->setcontrols(list);
    (void)group->computeminrect();
    // The card that showed the controls goes once no handler of it can be running.
    temporary->remove(cards);
    // All the saved values go back before the real card opens, so its handlers already see the
    // stack in its normal state.
    controls = savecontrols;
    cards = savecards;
    cardsmoved();
    reindexcards();
    curcard = savecurcard;
    savecontrols = nullptr;
    savecards = savecurcard = nullptr;
    editing = nullptr;
    if (opened != 0) {
        curcard->open();
        curcard->resize(rect.width, cardheight());
        redraw(curcard->getrect());
    }
    // A stack being deleted runs no handler any more.
    if (getstate(HX_STACK_S_DELETING))
        delete temporary;
    else
        temporary->appendto(HXtodelete);
    if (opened != 0)
        kfocus();
    // With the pointer tool the edited group ends up selected.
    if (HXcurtool == T_POINTER && HXselected != nullptr)
        HXselected->add(group);
}

// Puts a group's controls in its place on the current card and in the stack's ring. If the card
// will not give up the group, only the selection has changed.
void HXStack::ungroup(HXGroup *group)
{
    if (HXselected != nullptr)
        HXselected->clear(false);
    HXCard *card = curcard;
    HXControl *list = group->getcontrols();
    if (card == nullptr || !card->removecontrol(group, false, true))
        return;
    // Detaching the ring first also matters for the id check below: a match found in the stack is
    // then another control, not the one being moved.
    group->setcontrols(nullptr);
    // The controls are selected once they all stand on the card and the group is gone:
    // each sends selectedObjectChanged, whose handler may delete any of them.
    HXCardControlWalk placed(card);
    if (list != nullptr) {
        for (HXControl *c : HXDL_ring(list)) {
            if (getcontrolid(CT_CONTROL, c->getid()) != nullptr) {
                fprintf(stderr, "ERROR: found duplicate id %d\n", (int)c->getid());
                // The new id must be set before newcontrol, because cards refer to controls by id.
                c->setid(newid());
            }
            c->setparent(this);
            card->newcontrol(c, false);
            placed.add(c);
        }
        // Splices the whole ring in behind the group, so the controls take its place in the
        // stack's order once the group is removed.
        group->append(list);
    }
    group->remove(controls);
    group->setparent(this);
    // The group is kept in a separate ring instead of being deleted here, with this stack still as
    // its parent.
    group->insertto(HXungroupedgroups);
    // The area is copied before the selection runs handlers, so the redraw does not depend on what
    // they do to the card.
    HXRectangle area = card->getrect();
    if (HXselected != nullptr)
        for (HXControl *control : placed)
            HXselected->add(control);
    redraw(area);
    // The menu-bar group, ungrouped, no longer scrolls the card.
    followmenubar();
}

// An unknown card id falls back to the current card.
bool HXStack::checkid(uint4 cardid, uint4 controlid)
{
    HXCard *card = getcardid(cardid);
    if (card == nullptr)
        card = curcard;
    return card != nullptr && card->checkid(controlid);
}

void HXStack::kfocusset(HXControl *target)
{
    if (opened == 0 || curcard == nullptr)
        return;
    const uint4 busy = HX_STACK_S_CLOSING | HX_STACK_S_ICONIC | HX_STACK_S_OPENING
                       | HX_STACK_S_SCREEN_LOCKED | HX_STACK_S_KFOCUSED;
    // The window asks for the system's input focus only when it is visible and in none of the busy
    // states, which include already having the focus. It then waits for the focus before a control
    // is given it.
    if (getflag(OF_VISIBLE) && !getstate(busy) && window != nullptr && HXscreen != nullptr) {
        HXscreen->setinputfocus(window);
        HXscreen->waitfocus();
    }
    // A null target is passed on only when the stack is locked; otherwise the card's focus stays
    // as it is.
    if (target != nullptr || islocked())
        curcard->kfocusset(target);
}

// Fonts.

void HXStack::getfontcache(uint2 index, const char *&fname, uint2 &size, uint2 &style,
                           HXFontStruct *&font)
{
    getfontcache(index, fname, size, style);
    font = getfontstruct(index);
}

HXFontStruct *HXStack::getfontstruct(uint2 index)
{
    // The font list keeps every loaded font for the engine's life, so the pointer holds.
    if (HXdispatcher == nullptr)
        return nullptr;
    const char *fname;
    uint2 size, style;
    getfontcache(index, fname, size, style);
    return HXdispatcher->loadfont(HXString(fname), size, style, false);
}

// Only a plain top-level stack follows the chosen tool. Every other mode browses, except that the
// help tool works everywhere: with the pointer tool chosen, a locked top-level stack still gives
// T_BROWSE.
Tool HXStack::gettool() const
{
    if (getmode() == WM_TOP_LEVEL)
        return HXcurtool;
    return HXcurtool == T_HELP ? T_HELP : T_BROWSE;
}
