// Lists of stacks: the open-stacks list with its top stack, window layering, redraw pass
// and keyboard tables, and the destruction queue.
#include "stacks/HXStacklist.h"

#include <cctype>

#include "controls/HXButton.h"
#include "foundation/HXColors.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "objects/HXCard.h"
#include "objects/HXCliplist.h"
#include "objects/HXControl.h"
#include "objects/HXWalk.h"
#include "screen/HXScreenDC.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

// Keeps stacks in a ring of nodes, front-most first, and chooses the top stack from it. A change
// of window order runs through bringtofront: top moves the node to the front and picks HXtopstack,
// restack lifts palettes and dialogs ahead of it, and a last walk lifts the dialogs ahead of the
// palettes. Both walks copy the nodes into a vector first, because they move nodes as they go. In
// add and remove only the list that HXstacks points at affects HXtopstack; another list, such as a
// queue emptied by destroy, just holds its nodes. The key tables are plain vectors, searched stack
// by stack in ring order.
HXStack *HXtopstack = nullptr;
HXStack *HXfocusstackptr = nullptr;

namespace {

// Menu stacks of buttons and the tool tip's stack are not among the open stacks scripts
// see.
bool hidden(const HXStack *s)
{
    const HXObject *p = s->getparent();
    return (p != nullptr && p->gettype() == CT_BUTTON) || s->getrealmode() == WM_TOOLTIP;
}

bool visiblewindow(const HXStack *s)
{
    return s->getflag(OF_VISIBLE) && s->getwindow() != nullptr;
}

} // namespace

HXStacklist::HXStacklist() : stacks(nullptr) {}

HXStacklist::~HXStacklist()
{
    while (stacks != nullptr)
        delete static_cast<HXStacknode *>(stacks->remove(stacks));
}

HXStacknode *HXStacklist::find(const HXStack *stack) const
{
    for (HXStacknode *node : HXDL_ring(stacks)) {
        if (node->getstack() == stack)
            return node;
    }
    return nullptr;
}

bool HXStacklist::holds(const HXStack *stack) const
{
    return find(stack) != nullptr;
}

void HXStacklist::add(HXStack *stack)
{
    // A listed stack loses its old node first, so it is not in the ring twice. The new node goes
    // to the back; only on the open-stacks list does bringtofront then carry it to the front.
    HXStacknode *node = find(stack);
    if (node != nullptr)
        delete static_cast<HXStacknode *>(node->HXDLlist::remove(stacks));
    (new HXStacknode(stack))->appendto(stacks);
    if (this == HXstacks)
        bringtofront(stack);
}

// A stack that is queued already keeps its place, so destroy meets it once.
void HXStacklist::append(HXStack *stack)
{
    if (find(stack) == nullptr)
        (new HXStacknode(stack))->appendto(stacks);
}

void HXStacklist::remove(HXStack *stack)
{
    HXStacknode *node = find(stack);
    if (node == nullptr)
        return;
    delete static_cast<HXStacknode *>(node->HXDLlist::remove(stacks));
    if (this == HXstacks) {
        // Cleared here because top returns at once on an emptied list, which would leave
        // HXtopstack pointing at the removed stack.
        if (HXtopstack == stack)
            HXtopstack = nullptr;
        top(nullptr);
    }
}

void HXStacklist::top(HXStack *stack)
{
    if (stacks == nullptr || restacking)
        return;
    if (stack != nullptr) {
        HXStacknode *node = find(stack);
        if (node != nullptr && node != stacks) {
            node->HXDLlist::remove(stacks);
            node->insertto(stacks);
        }
    }
    HXtopstack = nullptr;
    // Mode counts before position: with modes 3, 2, 2 from the front, nothing matches 1, and the
    // first stack of mode 2 wins although the one of mode 3 lies ahead of it.
    for (uint2 m = WM_TOP_LEVEL; m <= WM_ICONIC; m++) {
        for (HXStacknode *node : HXDL_ring(stacks)) {
            if (node->getstack()->getmode() == m) {
                HXtopstack = node->getstack();
                return;
            }
        }
    }
}

void HXStacklist::bringtofront(HXStack *stack)
{
    top(stack);
    (void)restack(stack);
    if (stacks == nullptr || restacking)
        return;
    // Back to front, the front node too, so that the dialogs keep their order among
    // themselves.
    std::vector<HXStacknode *> order;
    for (HXStacknode *n = stacks->prev();; n = n->prev()) {
        order.push_back(n);
        if (n == stacks)
            break;
    }
    // restack keeps palettes and dialogs in their mutual order, so the dialogs are lifted once
    // more here. When S comes forward in P, M, S (P a visible palette, M a visible dialog), top
    // gives S, P, M, restack gives P, M, S and this walk gives M, P, S. It also runs when restack
    // returned early.
    for (HXStacknode *n : order)
        if (visiblewindow(n->getstack()) && n->getstack()->getrealmode() == WM_MODAL) {
            n->HXDLlist::remove(stacks);
            n->insertto(stacks);
        }
}

void HXStacklist::redrawall(Boolean force)
{
    if (stacks == nullptr)
        return;
    HXStacknode *node = stacks->prev();
    while (true) {
        HXStack *s = node->getstack();
        HXRectangle r;
        if (s->getredraw(r) || force) {
            if (s->getstate(HX_STACK_S_REOPEN)) {
                s->setgeom();
                s->setstate(false, HX_STACK_S_SCREEN_LOCKED);
                // The request is taken now: an open that returns at once (the stack is
                // opening or closing already) must not leave it for the pass below, which
                // would take it again without end.
                s->setstate(false, HX_STACK_S_REOPEN);
                HXScoped unlocked(HXlockscreen, 0);
                (void)s->openrect(s->getrect(), WM_STACK_STYLE);
                // The open may have reordered the list: start over from the back, unless
                // the open asked again for a reopen, which waits for the next pass.
                if (!s->getstate(HX_STACK_S_REOPEN))
                    redrawall(force);
                return;
            }
            HXCard *card = s->getcurcard();
            // With force, a stack that has no current card is still redrawn, but only in its
            // pending area r and only if it is marked for redraw.
            if (force && card != nullptr)
                s->redraw(card->getrect());
            else if (s->getstate(HX_STACK_S_REDRAW))
                s->redraw(r);
            s->redrawicon();
        }
        if (node == stacks)
            break;
        node = node->prev();
    }
}

void HXStacklist::closeall()
{
    // A close handler may close or delete any other stack, which is then passed over, or
    // open one, which the next pass closes.
    while (stacks != nullptr)
        for (HXStack *stack : HXW_stacks(this)) {
            // The node goes first: a stack's close takes it out of the list itself, and a
            // close that does not must not keep this loop going.
            delete static_cast<HXStacknode *>(find(stack)->HXDLlist::remove(stacks));
            stack->close();
        }
}

void HXStacklist::destroy()
{
    HXScoped locked(HXlockmessages, true);
    while (stacks != nullptr) {
        // The head is read anew each round, so stacks queued during a destruction are handled too.
        // The node goes before its stack does, so the list holds no pointer to a stack being
        // destroyed.
        HXStacknode *node = static_cast<HXStacknode *>(stacks->remove(stacks));
        HXStack *stack = node->getstack();
        delete node;
        if (HXclipboard != nullptr)
            HXclipboard->clearmatch(stack);
        HXdispatcher->destroystack(stack, true);
    }
}

HXStack *HXStacklist::getstack(uint2 n) const
{
    if (stacks == nullptr || n == 0)
        return nullptr;
    HXStacknode *node = stacks;
    // Coming round to the head means n is past the end: with three nodes, n = 4 reaches the head
    // at i = 3. Menu and tool-tip stacks count in the numbering, so a position held by one answers
    // null, not the next stack.
    for (uint2 i = 1; i < n; i++) {
        node = node->next();
        if (node == stacks)
            return nullptr;
    }
    return hidden(node->getstack()) ? nullptr : node->getstack();
}

void HXStacklist::stackprops(HXExecPoint &ep, Properties which)
{
    // Copied from ep before the clear; each property is read into it, so ep gathers just the
    // joined values. A stack whose getprop fails adds no line, so line n need not belong to stack
    // n.
    HXExecPoint item(ep);
    ep.clear();
    bool first = true;
    for (HXStacknode *node : HXDL_ring(stacks)) {
        HXStack *s = node->getstack();
        if (!hidden(s) && s->getprop(0, which, item, HXString(), false) == ES_NORMAL) {
            ep.concat(item.getsvalue(), EC_RETURN, first);
            first = false;
        }
    }
}

drawable *HXStacklist::restack(HXStack *stack)
{
    if (stacks == nullptr || !HXraisepalettes)
        return nullptr;
    // No stack counts as a top-level one. When a palette or dialog itself comes forward, the
    // others are not lifted over it here.
    uint2 m = stack != nullptr ? stack->getrealmode() : (uint2)WM_TOP_LEVEL;
    if (m == WM_PALETTE || m == WM_MODAL)
        return nullptr;
    HXStacknode *front = stacks;
    HXStack *remembered = nullptr;
    // Back to front, the front node aside: palettes and dialogs move to the front, so the
    // walk ends at the node that was second.
    std::vector<HXStacknode *> order;
    for (HXStacknode *n = front->prev(); n != front; n = n->prev())
        order.push_back(n);
    for (HXStacknode *n : order) {
        HXStack *s = n->getstack();
        if (visiblewindow(s) && (s->getrealmode() == WM_PALETTE || s->getrealmode() == WM_MODAL)) {
            n->HXDLlist::remove(stacks);
            n->insertto(stacks);
            // The first one moved ends up behind those moved later, so it is the back-most: S, P1,
            // M, P2 becomes P1, M, P2, S, and P2 is remembered.
            if (remembered == nullptr)
                remembered = s;
        }
    }
    HXStack *fs = front->getstack();
    if (visiblewindow(fs) && fs->getrealmode() == WM_PALETTE) {
        if (front != stacks) {
            front->HXDLlist::remove(stacks);
            front->insertto(stacks);
        }
        if (remembered == nullptr)
            remembered = fs;
    }
    return remembered != nullptr ? remembered->getwindow() : nullptr;
}

void HXStacklist::hidepalettes(Boolean hide)
{
    palettesshown = !hide;
    if (stacks == nullptr || !HXhidepalettes || HXscreen == nullptr)
        return;
    for (HXStacknode *node : HXDL_ring(stacks)) {
        HXStack *s = node->getstack();
        // Showing uses the same test as hiding, so a palette has to keep its visible flag and
        // window pointer while its window is closed.
        if (s->getrealmode() == WM_PALETTE && visiblewindow(s)) {
            if (hide)
                HXscreen->closewindow(s->getwindow());
            else
                HXscreen->openwindow(s->getwindow(), true);
        }
    }
}

void HXStacklist::restartidle()
{
    if (stacks == nullptr || HXscreen == nullptr)
        return;
    for (HXStacknode *node : HXDL_ring(stacks)) {
        HXStack *s = node->getstack();
        HXscreen->cancelmessageobject(s, HXidlestring);
        HXscreen->addtimer(s, HXidlestring, HXidlerate);
        if (HXCard *c = s->getcurcard()) {
            HXscreen->cancelmessageobject(c, HXidlestring);
            HXscreen->addtimer(c, HXidlestring, HXidlerate);
        }
    }
}

// The keyboard tables.

void HXStacklist::addaccelerator(HXControl *button, HXStack *stack, uint2 key, uint1 modifiers)
{
    // Duplicates are not checked for. findaccelerator lowers the letter it looks up but not the
    // stored key, so letters must be added in lower case.
    accelerators.push_back({key, modifiers, button, stack});
}

void HXStacklist::deleteaccelerator(HXControl *button, HXStack *stack)
{
    for (size_t i = 0; i < accelerators.size();) {
        if (accelerators[i].button == button
            && (stack == nullptr || accelerators[i].stack == stack)) {
            accelerators.erase(accelerators.begin() + (long)i);
            if (stack != nullptr)
                return;
        } else
            i++;
    }
}

void HXStacklist::changeaccelerator(HXControl *button, uint2 key, uint1 modifiers)
{
    for (HXAccelerator &a : accelerators)
        if (a.button == button) {
            a.key = key;
            a.modifiers = modifiers;
            return;
        }
    addaccelerator(button, button->getstack(), key, modifiers);
}

HXControl *HXStacklist::findaccelerator(uint2 key, uint1 modifiers) const
{
    if (accelerators.empty() || stacks == nullptr)
        return nullptr;
    if (key < 256 && isupper(key))
        key = (uint2)tolower(key);
    // Shift and caps lock are masked out on both sides: held modifiers 0x83 and stored modifiers 2
    // both give 2 and match.
    const uint1 ignored = 0x01 | 0x80;
    for (HXStacknode *node : HXDL_ring(stacks)) {
        HXStack *s = node->getstack();
        for (const HXAccelerator &a : accelerators)
            if (a.key == key && (a.modifiers & ~ignored) == (modifiers & ~ignored)
                && s->getstate(HX_STACK_S_KFOCUSED) && a.stack == s)
                return a.button;
    }
    return nullptr;
}

Boolean HXStacklist::doaccelerator(uint2 key)
{
    // The cast gives null both for no match and for a control that is not a button, so either
    // answers false.
    HXButton *button = dynamic_cast<HXButton *>(findaccelerator(key, (uint1)HXmodifierstate));
    if (button == nullptr)
        return false;
    button->activate(true, key);
    return true;
}

void HXStacklist::addmenu(HXControl *button, char key)
{
    // tolower is undefined for negative values other than EOF, and char may be signed, hence the
    // cast. findmnemonic folds its key the same way, so the two compare equal.
    mnemonics.push_back({(char)tolower((unsigned char)key), button});
}

void HXStacklist::deletemenu(HXControl *button)
{
    for (size_t i = 0; i < mnemonics.size(); i++)
        if (mnemonics[i].button == button) {
            mnemonics.erase(mnemonics.begin() + (long)i);
            return;
        }
}

HXControl *HXStacklist::findmnemonic(char key) const
{
    if (mnemonics.empty() || stacks == nullptr)
        return nullptr;
    char k = (char)tolower((unsigned char)key);
    // The stack loop is the outer one, so a nearer stack wins over an earlier table entry. Unlike
    // for accelerators, the stack need not have the keyboard focus.
    for (HXStacknode *node : HXDL_ring(stacks)) {
        for (const HXMnemonic &m : mnemonics)
            if (m.key == k && m.button->getstack() == node->getstack())
                return m.button;
    }
    return nullptr;
}
