// Menu stacks: the small stack a button builds for a menu shown as a panel, with the
// menu's items as controls on its one card, and the report of the item chosen.
//
// Messages are locked on the menu stack, its card and its items: the owning button
// reports the choice.
#include "stacks/HXStack.h"

#include <cctype>
#include <string>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "foundation/HXDC.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"

namespace {

// The "label" of a menu item (its name when it has none), as new[].
char *itemlabel(HXControl *control)
{
    // The error lock is raised only for the property read and put back before the result is
    // judged, so a failed or empty label falls through to the name. The caller owns the copy and
    // frees it with delete[].
    HXExecPoint ep(control, nullptr, nullptr);
    HXScoped errors(HXerrorlock, HXerrorlock + 1);
    Exec_stat stat = control->getprop(0, P_LABEL, ep, HXString(), false);
    errors.restore();
    if (stat == ES_NORMAL && ep.getsvalue().getlength() != 0)
        return ep.getsvalue().clone();
    return strclone(control->getname() != nullptr ? control->getname() : "");
}

} // namespace

// The stack takes over the ring ctls as its own controls, so deleteobjects frees them later. Equal
// minimum and maximum sizes pin the menu to the size given.
void HXStack::createmenu(HXControl *ctls, uint2 width, uint2 height)
{
    allowmessages(false);
    setflag(false, HX_STACK_RESIZABLE);
    minwidth = maxwidth = rect.width = width;
    minheight = maxheight = rect.height = height;
    controls = ctls;
    HXCard *card = HXtemplatecard != nullptr ? new HXCard(*HXtemplatecard) : new HXCard;
    card->setparent(this);
    // The id must be set before indexcard, which files the card under it.
    card->setid(newid());
    card->appendto(cards);
    indexcard(card);
    cardsmoved();
    curcard = card;
    card->allowmessages(false);
    (void)card->setsprop(P_SHOW_BORDER, HXtruestring);
    // Mac looks give every menu a flat border of width 1; elsewhere only a menu whose first
    // control is a field gets one, and not under Motif.
    Boolean field = ctls != nullptr && ctls->gettype() == CT_FIELD;
    Boolean maclook = HXlook == LF_MAC || HXlook == LF_AM;
    if ((field && HXlook != LF_MOTIF) || maclook) {
        (void)card->setsprop(P_BORDER_WIDTH, HXString("1"));
        if (maclook || field)
            (void)card->setsprop(P_THREED, HXfalsestring);
    }
    card->resize(width, (uint2)(height + getscroll()));
    for (HXControl *c : HXDL_ring(ctls)) {
        c->setparent(this);
        c->setid(newid());
        c->allowmessages(false);
        (void)card->newcontrol(c, false);
    }
}

// The line is the button's number on the card, and menuy becomes its vertical middle: a button at
// y 40 with height 21 gives 40 + 10 = 50. With no card or no such button, def stands.
void HXStack::menuset(uint2 line, uint2 def)
{
    menuy = def;
    if (curcard == nullptr)
        return;
    HXControl *c = curcard->getchild(CT_EXPRESSION, HXString(std::to_string(line).c_str()),
                                     CT_BUTTON, CT_UNDEFINED);
    if (c != nullptr)
        menuy = (uint2)(c->getrect().y + c->getrect().height / 2);
}

// The item under the mouse wins over the one with keyboard focus. Both outputs are taken before
// mup handles the release, so they describe the focus as it was. A null label means nothing was
// chosen; otherwise the caller frees it.
Boolean HXStack::menumup(uint2 which, char *&label, uint2 &item)
{
    label = nullptr;
    item = 0;
    if (curcard == nullptr)
        return false;
    HXControl *chosen = curcard->getmfocused();
    if (chosen == nullptr)
        chosen = curcard->getkfocused();
    // A cascade item opens its own menu and chooses nothing here.
    if (chosen != nullptr && chosen->gettype() == CT_FIELD) {
        label = itemlabel(chosen);
        // A field reports its highlighted line, and a negative line becomes 0 before the unsigned
        // cast.
        item = (uint2)std::max<int4>(static_cast<HXField *>(chosen)->hilitedline(), 0);
    } else if (chosen != nullptr
               && (dynamic_cast<HXButton *>(chosen) == nullptr
                   || dynamic_cast<HXButton *>(chosen)->getmenumode() != MM_CASCADE)) {
        label = itemlabel(chosen);
        uint4 layer = 0;
        (void)curcard->count(CT_CONTROL, CT_UNDEFINED, chosen, layer, true);
        item = (uint2)layer;
    }
    return curcard->mup(which);
}

// The focused item is recorded first because kunfocus below drops the focus. The label is filled
// for any key, so the caller must look at the returned Boolean as well.
Boolean HXStack::menukdown(const char *string, uint4 key, char *&label, uint2 &item)
{
    label = nullptr;
    item = 0;
    if (curcard == nullptr)
        return false;
    HXControl *focused = curcard->getkfocused();
    if (focused != nullptr) {
        label = itemlabel(focused);
        uint4 layer = 0;
        (void)curcard->count(CT_CONTROL, CT_UNDEFINED, focused, layer, true);
        item = (uint2)layer;
    }
    Boolean done = curcard->kdown(string, key);
    curcard->kunfocus();
    return done;
}

// Returns the path to the button with this key, joined by bars: a button Save inside the cascade
// File gives "File|Save". A disabled cascade hides everything below it, and key 0 matches nothing.
// The caller frees the result with delete[].
char *HXStack::findaccel(uint2 key)
{
    for (HXControl *c : HXDL_ring(controls)) {
        HXButton *b = dynamic_cast<HXButton *>(c);
        if (b != nullptr && !b->getflag(OF_DISABLED)) {
            if (b->getaccelkey() == key && key != 0)
                return strclone(b->getname() != nullptr ? b->getname() : "");
            if (b->getmenumode() == MM_CASCADE && b->getmenu() != nullptr) {
                char *inner = b->getmenu()->findaccel(key);
                if (inner != nullptr) {
                    std::string path = std::string(b->getname() != nullptr ? b->getname() : "")
                                       + "|" + inner;
                    delete[] inner;
                    return strclone(path.c_str());
                }
            }
        }
    }
    return nullptr;
}

void HXStack::addneed(HXButton *button)
{
    needs.push_back(button);
}

// Only the first entry goes, so a button added twice has to be removed twice.
void HXStack::removeneed(HXButton *button)
{
    for (size_t i = 0; i < needs.size(); i++)
        if (needs[i] == button) {
            needs.erase(needs.begin() + (long)i);
            return;
        }
}

void HXStack::addmnemonic(HXButton *button, char key)
{
    // Keys are stored in lower case, as findmnemonic compares them. The cast to unsigned char is
    // needed because tolower is undefined for other negative values.
    mnemonictable.push_back({(char)tolower((unsigned char)key), button});
}

void HXStack::deletemnemonic(HXButton *button)
{
    for (size_t i = 0; i < mnemonictable.size(); i++)
        if (mnemonictable[i].second == button) {
            mnemonictable.erase(mnemonictable.begin() + (long)i);
            return;
        }
}

// When two buttons share a key, the one added first is found.
HXButton *HXStack::findmnemonic(char key) const
{
    char k = (char)tolower((unsigned char)key);
    for (const auto &m : mnemonictable)
        if (m.first == k)
            return m.second;
    return nullptr;
}

void HXStack::installaccels(HXStack *target)
{
    if (curcard != nullptr)
        curcard->installaccels(target);
}

void HXStack::removeaccels(HXStack *target)
{
    if (curcard != nullptr)
        curcard->removeaccels(target);
}
