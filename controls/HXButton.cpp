// The button object: its life, its hilite per card and its family, the default ring, the
// icon it would show, mnemonics and accelerators, and the card-data operations cards call
// when they are copied, pasted, deleted and compacted.
#include "controls/HXButton.h"
#include "images/HXImage.h"

#include <cassert>

#include <cstdio>
#include <cstring>
#include <vector>

#include "fields/HXField.h"
#include "foundation/HXDC.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"
#include "objects/HXCliplist.h"
#include "objects/HXGroup.h"
#include "objects/HXUndolist.h"
#include "raster/HXFont.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

namespace {

// The width of the default ring on each side.
uint2 ringwidth()
{
    // The ring is 1 pixel wide in the Windows 95 look and 4 otherwise. Growing and shrinking the
    // rectangle both take the width from here, so they cancel out as long as the look does not
    // change in between.
    return HXlook == LF_WIN95 ? 1 : 4;
}

const char newbuttonname[] = "New Button";

} // namespace

uint1 HXButton::pressed = 0;
uint4 HXButton::clicktime = 0;
int2 HXButton::starx = 0;
int2 HXButton::stary = 0;
uint1 HXButton::nmenus = 0;

HXButton::HXButton()
    : hilitedata(nullptr), icons(nullptr), label(nullptr), menuname(nullptr),
      menustring(nullptr), entry(nullptr), menu(nullptr), acceltext(nullptr), tabs(nullptr),
      ntabs(0), menuhistory(1), menulines(5), accelkey(0), labelwidth(0), family(0),
      menuid(0), menudepth(0), menubutton(1), menumode(MM_NONE), accelmods(0), mnemonic(0)
{
    flags |= BF_DEFAULTS;
}

// The strings are cloned, since each button deletes its own. The built menu, the entry field and
// the tabs stay with the source; the copy starts without them and makes its own when it needs
// them.
HXButton::HXButton(const HXButton &bref)
    : HXControl(bref), hilitedata(nullptr), icons(nullptr), label(strclone(bref.label)),
      menuname(strclone(bref.menuname)), menustring(strclone(bref.menustring)),
      entry(nullptr), menu(nullptr), acceltext(strclone(bref.acceltext)), tabs(nullptr),
      ntabs(0), menuhistory(bref.menuhistory), menulines(bref.menulines),
      accelkey(bref.accelkey), labelwidth(bref.labelwidth), family(bref.family), menuid(0),
      menudepth(0), menubutton(bref.menubutton), menumode(bref.menumode),
      accelmods(bref.accelmods), mnemonic(bref.mnemonic)
{
    // Just the ids are taken over. The current image stays null, because the copy has not
    // registered with that image through addneed.
    if (bref.icons != nullptr) {
        icons = new HXButtonIcons;
        memcpy(icons->ids, bref.icons->ids, sizeof icons->ids);
    }
    for (HXCdata *d : HXDL_ring(bref.hilitedata))
        hiliteindex.link(hilitedata, new HXCdata(*d), false);
    if (&bref == HXtemplatebutton && name == nullptr)
        name = strclone(newbuttonname);
    // The rectangle of an open source includes its transient border, while the copy starts closed
    // and must hold the plain one. With a 4 pixel ring, 108 by 28 becomes 100 by 20.
    if (bref.opened != 0)
        rect = HXU_reduce_rect(rect, (int2)bref.gettransient());
    // These bits belong to the source's open life. The hilite bits come back from the copied
    // records when the copy is opened.
    state &= ~(BS_HILITED | BS_ARMED | BS_MENU_OPEN | BS_DEFAULT_RING | BS_TO_ENTRY
               | BS_LIST_SCROLLS | BS_IGNORE_PICK | BS_MIXED | BS_PULLDOWN_ONCE | BS_GRABBED
               | BS_PRESSED | CS_KFOCUSED);
}

HXButton::~HXButton()
{
    // Opens are counted, so one close may not be enough. The last one takes back the border, the
    // menu and the accelerator while the members deleted below still exist.
    while (opened != 0)
        close();
    delete icons;
    freemenu(true);
    delete entry;
    delete[] label;
    delete[] menuname;
    delete[] menustring;
    delete[] acceltext;
    freetabs();
    // installaccels can register the accelerator of a button that is closed, which the loop above
    // does not undo, so it is removed here as well.
    if (HXstacks != nullptr) {
        if (accelkey != 0)
            HXstacks->deleteaccelerator(this, nullptr);
        HXstacks->deletemenu(this);
    }
    if (HXmenuobjectptr == this)
        HXmenuobjectptr = nullptr;
    // The index is emptied before the records are deleted, so that it holds no pointer to a record
    // that is gone.
    hiliteindex.clear();
    while (hilitedata != nullptr) {
        HXCdata *d = hilitedata;
        d->remove(hilitedata);
        delete d;
    }
}

const char *HXButton::gettypestring()
{
    return HXbuttonstring;
}

// Drops a borrowed pointer to the given object without calling the object: unlike close, it makes
// no removeneed call for the image.
void HXButton::removelink(HXObject *object)
{
    if (object == menu)
        menu = nullptr;
    if (icons != nullptr && object == reinterpret_cast<HXObject *>(icons->current))
        icons->current = nullptr;
}

// Opening and closing.

void HXButton::open()
{
    HXControl::open();
    uint1 h = gethilitevalue(0);
    setstate(h == CD_HILITE_ON, BS_HILITED);
    setstate(h == CD_HILITE_MIXED, BS_MIXED);
    // A further open refreshes just the hilite bits. The steps below must run once, because close
    // undoes them once: a rectangle grown twice would stay too large.
    if (opened != 1)
        return;
    // Needs the hilite bits set above, since they take part in choosing the icon, and an open
    // button, since a closed one is skipped.
    reseticon();
    if (getflag(BF_DEFAULT)) {
        if (HXCard *card = getcard())
            card->setdefbutton(this);
        // The bit and the growth of the rectangle go together: close, gettransient and setdefault
        // read the bit to learn whether the ring is part of the rectangle.
        setstate(true, BS_DEFAULT_RING);
        rect = HXU_reduce_rect(rect, (int2)-ringwidth());
    } else
        rect = HXU_reduce_rect(rect, (int2)-gettransient());
    setupmnemonic();
    // Tabs and the combo box entry are made at once because drawing uses them. In the other modes
    // the menu is found or built here, but its accelerators are installed only when it is named by
    // menuName.
    if (getstyle() == BS_MENU) {
        if (menumode == MM_TABBED)
            maketabs();
        else if (menumode == MM_COMBO)
            createentry();
        else if (findmenu() && menuname != nullptr && menu != nullptr)
            menu->installaccels(getstack());
    }
    if (accelkey != 0 && HXstacks != nullptr)
        HXstacks->addaccelerator(this, getstack(), accelkey, accelmods);
}

// Only the last close takes back what the first open set up; an earlier one goes straight to the
// base. The base close comes last, so the steps before it still find the button open.
void HXButton::close()
{
    if (opened == 0)
        return;
    if (opened == 1) {
        if (getstate(BS_MENU_OPEN))
            closemenu(false, true);
        if (icons != nullptr && icons->current != nullptr) {
            icons->current->removeneed(this);
            icons->current = nullptr;
        }
        // The focus border comes off first and its bit is cleared, so that gettransient does not
        // count it a second time in the branch without a ring.
        if (HXlook == LF_MOTIF && getstate(CS_KFOCUSED) && !getextraflag(EF_NO_FOCUS_BORDER)
            && (getflag(OF_SHOW_BORDER) || !getflag(BF_AUTO_ARM)) && menumode != MM_TABBED) {
            rect = HXU_reduce_rect(rect, HX_FOCUS_BORDER);
            setstate(false, CS_KFOCUSED);
        }
        if (getstate(BS_DEFAULT_RING)) {
            rect = HXU_reduce_rect(rect, (int2)ringwidth());
            setstate(false, BS_DEFAULT_RING);
            if (HXCard *card = getcard())
                card->freedefbutton(this);
        } else
            rect = HXU_reduce_rect(rect, (int2)gettransient());
        clearmnemonic();
        freetabs();
        freemenu(false);
        if (entry != nullptr) {
            if (HXundos != nullptr)
                HXundos->freestate();
            deleteentry();
        }
        if (accelkey != 0 && HXstacks != nullptr)
            HXstacks->deleteaccelerator(this, nullptr);
    }
    HXControl::close();
}

// The width by which the rectangle is grown on each side at this moment. The focus test is the
// same as in close and paintfocus; if one of them changes, the others must follow or the rectangle
// drifts.
uint2 HXButton::gettransient() const
{
    uint2 width = 0;
    if (getstate(BS_DEFAULT_RING))
        width = (uint2)(width + ringwidth());
    if (HXlook == LF_MOTIF && getstate(CS_KFOCUSED) && !getextraflag(EF_NO_FOCUS_BORDER)
        && (getflag(OF_SHOW_BORDER) || !getflag(BF_AUTO_ARM)) && menumode != MM_TABBED)
        width = (uint2)(width + HX_FOCUS_BORDER);
    return width;
}

void HXButton::setrect(const HXRectangle &nrect)
{
    rect = nrect;
    if (entry != nullptr) {
        HXRectangle r = HXU_reduce_rect(rect, borderwidth);
        // The entry leaves room for the arrow part at the right. A button of 100 by 20 with a
        // border of 2 has 96 inside: the Windows 95 look cuts 20 and leaves 76, the Macintosh look
        // cuts 25 and leaves 71. The width stops at 0 because it is unsigned.
        uint2 cut = HXlook == LF_AM ? 24 : (uint2)(rect.height + (HXlook == LF_MAC ? 5 : 0));
        r.width = r.width > cut ? (uint2)(r.width - cut) : 0;
        entry->setrect(r);
    }
}

Boolean HXButton::clearabove(HXControl *, const HXRectangle &area)
{
    return parent != nullptr && parent->clearabove(this, area);
}

Boolean HXButton::maskrect(const HXRectangle &srect)
{
    if (!getflag(OF_VISIBLE) && !HXshowinvisibles)
        return false;
    HXRectangle area = rect;
    // A tabbed button answers for its row of tabs alone, so controls lying within the rest of its
    // rectangle can still be hit. With an ascent of 12 the row is 20 pixels high, or less if the
    // button is lower.
    if (getstyle() == BS_MENU && menumode == MM_TABBED) {
        HXFontStruct *font = getfont();
        uint2 ascent = font != nullptr ? (uint2)font->ascent : 12;
        area.height = std::min<uint2>(area.height, (uint2)(ascent + 8));
    }
    HXRectangle i = HXU_intersect_rect(srect, area);
    return i.width != 0 && i.height != 0;
}

HXControl *HXButton::clone(Boolean attach, Object_pos where)
{
    HXButton *copy = new HXButton(*this);
    // Without attach the copy is linked to no parent here, and the caller has to look after it.
    if (attach)
        copy->attach(where);
    return copy;
}

// Kinds: a button is a control and a button; a pulldown menu button is also a menu.

namespace {

Boolean answers(const HXButton *b, Chunk_term kind)
{
    return kind == CT_CONTROL || kind == CT_BUTTON
           || (kind == CT_MENU && b->getmenumode() == MM_PULLDOWN);
}

} // namespace

HXControl *HXButton::findnum(Chunk_term kind, uint2 &n)
{
    if (!answers(this, kind))
        return nullptr;
    // The count n is zero based and shared along the search: starting from 2, two matching
    // controls each take one off and the third returns itself.
    if (n == 0)
        return this;
    n--;
    return nullptr;
}

HXControl *HXButton::findname(Chunk_term kind, const HXString &cname)
{
    if (answers(this, kind) && HXU_matchname(cname, CT_BUTTON, name))
        return this;
    return nullptr;
}

Boolean HXButton::count(Chunk_term kind, HXObject *stop, uint4 &n)
{
    // The stop button is counted before it ends the count, so a count started at 0 gives its
    // position from 1.
    if (answers(this, kind))
        n++;
    return stop == this;
}

// Hilites per card.

uint1 HXButton::gethilitevalue(uint4 cardid)
{
    // Resolves the id to a record: 0 for the shared hilite, otherwise the given card or the
    // current one. When there is no card the id stays 0.
    if (getflag(BF_SHARED_HILITE))
        cardid = 0;
    else if (cardid == 0) {
        HXCard *card = getcard();
        cardid = card != nullptr ? card->getid() : 0;
    }
    HXCdata *d = getbptr(cardid);
    // The record used last becomes the head of the ring, and the head is the one that
    // resetfontindex keeps.
    d->totop(hilitedata);
    return d->gethilite();
}

Boolean HXButton::gethilite(uint4 cardid)
{
    return gethilitevalue(cardid);
}

HXCdata *HXButton::getbptr(uint4 cardid)
{
    HXCdata *d = hiliteindex.find(cardid);
    // A change to the ring that went past the index would show up here, when assertions are
    // compiled in.
    assert(hiliteindex.agrees(hilitedata, cardid));
    if (d != nullptr)
        return d;
    d = new HXCdata(cardid);
    d->sethilite(CD_HILITE_OFF);
    hiliteindex.link(hilitedata, d, false);
    return d;
}

Boolean HXButton::sethilite(uint4 cardid, uint1 value)
{
    HXCard *current = getcard();
    uint4 currentid = current != nullptr ? current->getid() : 0;
    uint4 id = cardid;
    if (getflag(BF_SHARED_HILITE))
        id = 0;
    else if (id == 0)
        id = currentid;
    HXCdata *d = getbptr(id);
    d->totop(hilitedata);
    d->sethilite(value);
    // The value is stored by now in either case; only the mirroring depends on the card. With card
    // 12 current and no sharing, setting card 15 returns false, while 0 or 12 goes on to the state
    // bits.
    if (opened == 0 || (cardid != 0 && cardid != currentid && !getflag(BF_SHARED_HILITE)))
        return false;
    uint4 old = state;
    setstate(value == CD_HILITE_ON, BS_HILITED);
    setstate(value == CD_HILITE_MIXED, BS_MIXED);
    return old != state;
}

void HXButton::resethilite(uint4 cardid, Boolean on)
{
    if (!sethilite(cardid, on ? CD_HILITE_ON : CD_HILITE_OFF))
        return;
    // The icon follows the hilite, so it is chosen again before the redraw.
    reseticon();
    redrawme(rect, false);
}

void HXButton::radio()
{
    if (family == 0)
        return;
    HXCard *card = getcard();
    if (card == nullptr)
        return;
    // Buttons in a group are numbered among the background parts and others among the card parts.
    // The count and the look-up by number must name the same part, or the numbers would not match.
    Chunk_term part = parent != nullptr && parent->gettype() == CT_GROUP ? CT_BACKGROUND
                                                                          : CT_CARD;
    uint4 n = 0;
    (void)card->count(CT_BUTTON, part, nullptr, n, false);
    // Last to first; nothing here sends a message, so the card's ring stays as it is.
    for (uint2 i = n; i > 0; i--) {
        char number[8];
        snprintf(number, sizeof number, "%u", i);
        HXControl *c = card->getchild(CT_EXPRESSION, HXString(number), CT_BUTTON, part);
        // The parent is compared too, so family 1 in one group leaves family 1 in another group
        // alone.
        if (c != nullptr && c != this && c->getparent() == parent && c->getfamily() == family)
            c->resethilite(card->getid(), false);
    }
}

// The caller owns the result in each case: a copy, the record itself taken out of the ring, or a
// new one with the hilite off that is not linked to this button.
HXCdata *HXButton::getdata(uint4 cardid, Boolean copy)
{
    if (getflag(BF_SHARED_HILITE))
        cardid = 0;
    HXCdata *d = hiliteindex.find(cardid);
    if (d != nullptr) {
        // The shared record is copied even when the caller asks to take it, because the other
        // cards still depend on it.
        if (copy || cardid == 0)
            return new HXCdata(*d);
        hiliteindex.unlink(hilitedata, d);
        return d;
    }
    d = new HXCdata(cardid);
    d->sethilite(CD_HILITE_OFF);
    return d;
}

void HXButton::replacedata(HXCdata *&data, uint4 cardid)
{
    if (data == nullptr)
        return;
    if (getflag(BF_SHARED_HILITE))
        cardid = 0;
    // A record already held for the card is removed first, so that a card keeps one record.
    HXCdata *d = hiliteindex.find(cardid);
    if (d != nullptr) {
        hiliteindex.unlink(hilitedata, d);
        delete d;
    }
    HXCdata *taken = data;
    // Taking the head off the caller's ring moves the caller's pointer on to the next record. The
    // id is set before linking, because the index finds records by it.
    taken->remove(data);
    taken->setid(cardid);
    hiliteindex.link(hilitedata, taken, false);
    if (opened != 0) {
        uint1 h = gethilitevalue(cardid);
        setstate(h == CD_HILITE_ON, BS_HILITED);
        setstate(h == CD_HILITE_MIXED, BS_MIXED);
        redrawme(rect, false);
    }
}

void HXButton::compactdata()
{
    HXStack *stack = getstack();
    // The control a card places: the outermost group around the button, or the button.
    HXObject *top = this;
    while (top->getparent() != nullptr && top->getparent()->gettype() == CT_GROUP)
        top = top->getparent();
    // The records to drop are collected first, since unlinking them during the walk would break
    // the ring being walked.
    std::vector<HXCdata *> gone;
    for (HXCdata *d : HXDL_ring(hilitedata)) {
        // Record 0 stays. With a shared hilite every card's record goes: of 0, 12 and 15 only 0 is
        // left. Without a stack to ask, the card records go too.
        if (d->getid() != 0
            && (getflag(BF_SHARED_HILITE) || stack == nullptr
                || !stack->checkid(d->getid(), top->getid())))
            gone.push_back(d);
    }
    for (HXCdata *g : gone) {
        hiliteindex.unlink(hilitedata, g);
        delete g;
    }
}

// Cuts the records down to the head and gives it to the card the button is on now. With the head
// for card 12 and another for 15, a button now on card 40 ends with one record, for 40.
void HXButton::resetfontindex(HXStack *oldstack)
{
    if (hilitedata != nullptr) {
        while (hilitedata->next() != hilitedata) {
            HXCdata *d = hilitedata->next();
            hiliteindex.unlink(hilitedata, d);
            delete d;
        }
        HXCdata *head = hilitedata;
        // The id changes while the record is outside the index, which would otherwise keep it
        // under its old id.
        hiliteindex.unlink(hilitedata, head);
        if (getflag(BF_SHARED_HILITE))
            head->setid(0);
        else {
            HXCard *card = getcard();
            head->setid(card != nullptr ? card->getid() : 0);
        }
        hiliteindex.link(hilitedata, head, true);
    }
    HXControl::resetfontindex(oldstack);
}

// The default button.

void HXButton::setdefault(Boolean on)
{
    // Without this test a repeated call would grow or shrink the rectangle again.
    if (on == getstate(BS_DEFAULT_RING))
        return;
    HXRectangle old = rect;
    setstate(on, BS_DEFAULT_RING);
    rect = HXU_reduce_rect(rect, on ? (int2)-ringwidth() : (int2)ringwidth());
    // The union covers the larger of the two rectangles, so a ring that was taken away is erased.
    if (opened != 0)
        redrawme(HXU_union_rect(old, rect), true);
}

// Icons. The icon shown is the image of the chosen id; until images are objects the id
// is only kept, and the button shows its label alone.

void HXButton::reseticon()
{
    if (opened == 0 || icons == nullptr)
        return;
    // The first state that applies wins: disabled, armed, hilited, visited, then plain. A state
    // without an id of its own falls back to the plain icon.
    Icon_slot slot;
    if (getflag(OF_DISABLED))
        slot = IS_DISABLED;
    else if (getstate(BS_ARMED))
        // An autoArm button is marked pressed as it arms: the mouse says whether it is.
        slot = HXbuttonstate != 0 ? IS_HILITED : IS_ARMED;
    else if (getstate(BS_HILITED))
        slot = IS_HILITED;
    else if (getstate(BS_VISITED))
        slot = IS_VISITED;
    else
        slot = IS_ICON;
    icons->shown = icons->ids[slot] != 0 ? icons->ids[slot] : icons->ids[IS_ICON];
    HXStack *stack = getstack();
    HXObject *found = stack != nullptr ? stack->getobjid(CT_IMAGE, icons->shown) : nullptr;
    HXImage *image = found != nullptr ? static_cast<HXImage *>(found) : nullptr;
    // addneed and removeneed must stay in pairs, so an unchanged image is left as it is.
    if (image != icons->current) {
        if (icons->current != nullptr)
            icons->current->removeneed(this);
        if (image != nullptr)
            image->addneed(this);
        icons->current = image;
    }
}

HXImage *HXButton::iconimage()
{
    if (icons == nullptr)
        return nullptr;
    // An open button answers with what reseticon chose, even if that is none. A closed one looks
    // up its plain icon without registering a need.
    if (icons->current != nullptr || opened != 0)
        return icons->current;
    HXStack *stack = getstack();
    HXObject *found = stack != nullptr && icons->ids[IS_ICON] != 0
                          ? stack->getobjid(CT_IMAGE, icons->ids[IS_ICON])
                          : nullptr;
    return found != nullptr ? static_cast<HXImage *>(found) : nullptr;
}

void HXButton::drawframe()
{
    if (opened != 0)
        redrawme(rect, false);
}

// Mnemonics and accelerators.

const char *HXButton::getlabeltext()
{
    if (entry != nullptr)
        getentrytext();
    return label != nullptr ? label : name;
}

void HXButton::setupmnemonic()
{
    if (opened == 0 || mnemonic == 0)
        return;
    const char *text = getlabeltext();
    // mnemonic counts characters from 1: 3 in "Save" gives v. A position past the end of the label
    // sets up nothing.
    if (text == nullptr || mnemonic > strlen(text))
        return;
    char key = text[mnemonic - 1];
    if (HXStack *stack = getstack())
        stack->addmnemonic(this, key);
    if ((menustring != nullptr || menuname != nullptr) && HXstacks != nullptr)
        HXstacks->addmenu(this, key);
}

// Removal names the button and not the key, so it does not depend on the label being the same as
// at setup.
void HXButton::clearmnemonic()
{
    if (mnemonic == 0)
        return;
    if (HXStack *stack = getstack())
        stack->deletemnemonic(this);
    if (HXstacks != nullptr)
        HXstacks->deletemenu(this);
}

// Registers for the stack given, which need not be the button's own, and does so for a closed
// button too.
void HXButton::installaccels(HXStack *stack)
{
    if (accelkey != 0 && HXstacks != nullptr)
        HXstacks->addaccelerator(this, stack, accelkey, accelmods);
}

void HXButton::removeaccels(HXStack *stack)
{
    if (accelkey != 0 && HXstacks != nullptr)
        HXstacks->deleteaccelerator(this, stack);
}

void HXButton::setupmenu()
{
    // An assignment, so the defaults from the constructor are replaced and not added to.
    flags = 0x20142947;
}
