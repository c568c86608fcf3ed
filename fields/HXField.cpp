// The field object: defaults, card texts, opening and closing, its record, copying.
#include "fields/HXField.h"

#include <cassert>
#include <cstring>

#include "text/HXFieldText.h"
#include "text/HXParagraph.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"
#include "objects/HXGroup.h"
#include "objects/HXUndolist.h"
#include "system/HXSystem.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

// Keeps a field's text per card and moves it between storage and the screen. The ring headed by
// cardtexts holds one entry per card id, or a single entry under id 0 when the text is shared, and
// cardindex finds entries by id. While the field is open, the entry on show stands at the head and
// paragraphs points at its live text. That live text has to go back through setparagraphs before
// the entries are copied or saved. Opening on a new card comes before closing on the old one, so
// two texts can be held at once.
HXField *HXactivefield = nullptr;
HXField *HXclickfield = nullptr;
HXField *HXfoundfield = nullptr;

uint2 HXStackFonts::loadfont(const char *name, uint2 size, uint2 style)
{
    // Without a stack there is no font table to enter the font in, so index 0 is the answer.
    return stack != nullptr ? stack->loadfont(name, size, style) : 0;
}

void HXStackFonts::getfontcache(uint2 index, const char *&name, uint2 &size, uint2 &style,
                                HXFontStruct *&font)
{
    font = nullptr;
    // A field outside any stack still gets a usable name, size and style, but font stays null; the
    // caller has to cope with that.
    if (stack == nullptr) {
        name = "helvetica";
        size = 14;
        style = 0x55;
        return;
    }
    stack->getfontcache(index, name, size, style, font);
    if (font == nullptr && HXdispatcher != nullptr) {
        // The stack knew the font's name but had no loaded font, so the dispatcher is asked for
        // one. The size goes in as a copy, which keeps the size handed to the caller as the stack
        // gave it.
        uint2 s = size;
        font = HXdispatcher->loadfont(HXString(name), s, style, false);
    }
}

HXField::HXField()
    : cardtexts(nullptr), previouscardtext(nullptr), cardscrolls(nullptr), ncardscrolls(0),
      paragraphs(nullptr), previousparagraphs(nullptr), scrollx(0), scrolly(0),
      contentheight(0), firstindent(0), maxascent(0), maxdescent(0),
      fixedheight(0), foundlength(0), scrollbarwidth(HX_DEFAULT_SCROLLBAR_WIDTH), ntabs(0),
      tabstops(nullptr), topparagraph(nullptr), topy(HX_FIELD_MARGIN),
      focusparagraph(nullptr), focusy(HX_FIELD_MARGIN), selfirst(nullptr),
      selfirsty(HX_FIELD_MARGIN), sellast(nullptr), foundoffset(0), vscrollbar(nullptr),
      hscrollbar(nullptr), label(nullptr)
{
    flags |= F_DEFAULT_FLAGS;
    leftmargin = rightmargin = topmargin = bottommargin = HX_FIELD_MARGIN;
}

HXField::HXField(const HXField &fref)
    : HXControl(fref), HXTextHost(fref), cardtexts(nullptr), previouscardtext(nullptr),
      cardscrolls(nullptr), ncardscrolls(0), paragraphs(nullptr), previousparagraphs(nullptr),
      scrollx(0), scrolly(0), contentheight(0), firstindent(fref.firstindent),
      maxascent(0), maxdescent(0), fixedheight(0), foundlength(0),
      scrollbarwidth(fref.scrollbarwidth), ntabs(fref.ntabs), tabstops(nullptr),
      topparagraph(nullptr), topy(topmargin), focusparagraph(nullptr), focusy(topmargin),
      selfirst(nullptr), selfirsty(topmargin), sellast(nullptr), foundoffset(0),
      vscrollbar(nullptr), hscrollbar(nullptr), label(strclone(fref.label))
{
    // Each field deletes its own tabstops, so the array is copied rather than shared.
    if (ntabs > 0) {
        tabstops = new uint2[ntabs];
        memcpy(tabstops, fref.tabstops, ntabs * sizeof(uint2));
    }
    if (fref.cardtexts != nullptr) {
        for (const HXCdata *c : HXDL_ring(fref.cardtexts))
            linkdata(new HXCdata(*c), false);
        // The copied paragraphs show in this field.
        for (HXCdata *c2 : HXDL_ring(cardtexts)) {
            // Without this the copied paragraphs would not have this field as their parent.
            for (HXParagraph *p : HXDL_ring(c2->peekparagraphs()))
                p->setparent(this);
        }
    }
    // The two arrays pair each source scrollbar with the member it fills, so one loop serves both.
    HXControl *bars[2] = { fref.vscrollbar, fref.hscrollbar };
    HXControl **mine[2] = { &vscrollbar, &hscrollbar };
    for (int i = 0; i < 2; i++)
        if (bars[i] != nullptr) {
            *mine[i] = bars[i]->clone(false, OP_NONE);
            // The copied bar belongs to this field alone: it takes this field as parent, sends no
            // messages and follows the field's 3D, opaque and disabled flags.
            if (*mine[i] != nullptr) {
                (*mine[i])->setparent(this);
                (*mine[i])->allowmessages(false);
                (*mine[i])->setflag(getflag(OF_3D), OF_3D);
                (*mine[i])->setflag(getflag(OF_OPAQUE), OF_OPAQUE);
                (*mine[i])->setflag(getflag(OF_DISABLED), OF_DISABLED);
            }
        }
}

HXField::~HXField()
{
    // The field may be open more than once during a card change. Closing until the count is 0
    // hands the live paragraphs back to their entry, which the loop over cardtexts below then
    // deletes.
    while (opened != 0)
        close();
    if (HXactivefield == this)
        HXactivefield = nullptr;
    if (HXclickfield == this)
        HXclickfield = nullptr;
    if (HXfoundfield == this)
        HXfoundfield = nullptr;
    if (HXcaret.field == this)
        HXcaret = HXFieldCaret();
    if (HXhoveredlink.field == this)
        HXhoveredlink = HXFieldLink();
    // The index is emptied before the entries go, because the loop takes them off the ring
    // directly and not through unlinkdata.
    cardindex.clear();
    while (cardtexts != nullptr) {
        HXCdata *c = cardtexts;
        c->remove(cardtexts);
        delete c;
    }
    delete[] cardscrolls;
    delete vscrollbar;
    delete hscrollbar;
    delete[] tabstops;
    delete[] label;
}

Chunk_term HXField::gettype() const
{
    return CT_FIELD;
}

const char *HXField::gettypestring()
{
    return "field";
}

HXFontTable *HXField::getfonttable()
{
    // The stack is set again at each call, so the table follows a field that has moved to another
    // stack. The table returned is a member and lives only as long as the field.
    fonts.setstack(getstack());
    return &fonts;
}

void HXField::getfontatts(const char *&name, uint2 &size, uint2 &style, HXFontStruct *&font)
{
    uint2 height;
    HXObject::getfontatts(name, height, size, style, font);
}

// Turns a card id into the id its text is kept under: 0 for shared text, the given id when there
// is one, otherwise the current card's id. Without a card the result is 0 as well.
uint4 HXField::textcardid(uint4 cardid)
{
    if (getflag(F_SHARED_TEXT))
        return 0;
    if (cardid != 0)
        return cardid;
    HXCard *card = getcard(0);
    return card != nullptr ? card->getid() : 0;
}

// Finds the entry for a card, whatever id was passed when the text is shared. With create it adds
// an empty entry instead of returning null. The entry stays owned by the field.
HXCdata *HXField::getcarddata(uint4 cardid, Boolean create)
{
    if (getflag(F_SHARED_TEXT))
        cardid = 0;
    HXCdata *found = cardindex.find(cardid);
    assert(cardindex.agrees(cardtexts, cardid));
    if (found != nullptr || !create)
        return found;
    HXCdata *c = new HXCdata(cardid);
    linkdata(c, false);
    return c;
}

// Entries go on and off the ring through this and unlinkdata so that cardindex stays in step with
// it; the assert in getcarddata checks that they agree. With first true the entry becomes the
// head, which replacedata relies on.
void HXField::linkdata(HXCdata *c, bool first)
{
    cardindex.link(cardtexts, c, first);
}

void HXField::unlinkdata(HXCdata *c)
{
    cardindex.unlink(cardtexts, c);
}

Boolean HXField::isonshow(uint4 cardid)
{
    return opened != 0 && cardtexts != nullptr && paragraphs != nullptr
        && cardtexts->getid() == textcardid(cardid);
}

HXParagraph *HXField::textparagraphs(uint4 cardid)
{
    // A walk over the cards (find, mark, sort) makes cards current without opening them:
    // the text on show serves only the card it is shown for.
    if (opened != 0 && cardid == 0 && paragraphs != nullptr && isonshow(0))
        return paragraphs;
    // Reading the text of a card that has none yet creates its entry, so even a plain look can add
    // to the ring. The paragraphs get this field as parent before they are handed out.
    HXCdata *c = getcarddata(textcardid(cardid), true);
    HXParagraph *list = c->getparagraphs();
    for (HXParagraph *pg : HXDL_ring(list))
        pg->setparent(this);
    return list;
}

// Remembers scrolly under the card id of the head entry. It has to run before totop puts another
// card's entry at the head, or the offset would be filed under the wrong card.
void HXField::storescroll()
{
    if (!getflag(F_VSCROLLBAR) || cardtexts == nullptr)
        return;
    uint4 id = cardtexts->getid();
    for (uint2 i = 0; i < ncardscrolls; i++)
        if (cardscrolls[i].cardid == id) {
            cardscrolls[i].offset = scrolly;
            return;
        }
    // An offset of 0 adds no entry, so the table grows only for cards whose text was scrolled. A
    // card already in the table has had its offset set back to 0 by the loop above.
    if (scrolly == 0)
        return;
    // The table grows by exactly one element, copied as raw bytes, so Cardscroll has to stay a
    // plain struct.
    Cardscroll *grown = new Cardscroll[ncardscrolls + 1];
    if (ncardscrolls > 0)
        memcpy(grown, cardscrolls, ncardscrolls * sizeof(Cardscroll));
    delete[] cardscrolls;
    cardscrolls = grown;
    cardscrolls[ncardscrolls].cardid = id;
    cardscrolls[ncardscrolls].offset = scrolly;
    ncardscrolls++;
}

// Leaves offset untouched when the card has no entry, so a caller may use it only after a true
// result.
Boolean HXField::findscroll(uint4 cardid, int4 &offset) const
{
    for (uint2 i = 0; i < ncardscrolls; i++)
        if (cardscrolls[i].cardid == cardid) {
            offset = cardscrolls[i].offset;
            return true;
        }
    return false;
}

HXRingmarks HXField::openparagraphs()
{
    if (paragraphs == nullptr)
        return HXRingmarks();
    // The field counts as closed while its paragraphs open, so a test of opened made meanwhile,
    // such as the one in isonshow, does not take the text as already on show. The real count is
    // put back straight after.
    uint1 saved = opened;
    opened = 0;
    HXRingmarks marks = HXParagraph::openring(paragraphs, this);
    opened = saved;
    // The focus and the selection were in the text of another card, if anywhere.
    focusparagraph = nullptr;
    // These pointers led into the previous text and must not outlive the switch. The marks
    // returned are for recompute, which open passes them to.
    selfirst = sellast = nullptr;
    topparagraph = paragraphs;
    return marks;
}

void HXField::closeparagraphs(HXParagraph *list)
{
    for (HXParagraph *pg : HXDL_ring(list))
        pg->close();
}

void HXField::open()
{
    HXControl::open();
    if (hscrollbar != nullptr)
        hscrollbar->open();
    if (vscrollbar != nullptr)
        vscrollbar->open();
    // HXControl::open has already raised the count. 1 means the field was not on show; 2 or more
    // means it is still open for the card being left, as when both cards carry it.
    if (opened < 2) {
        previousparagraphs = nullptr;
        // Placed now; their thumbs follow once the text is laid out.
        makescrollbars();
        if (vscrollbar != nullptr)
            vscrollbar->setrect(getsbrect(true));
        if (hscrollbar != nullptr)
            hscrollbar->setrect(getsbrect(false));
    } else {
        // The old text is set aside for the close that follows. Going from card 5 to card 8, this
        // open keeps card 5's paragraphs here, and the next close gives them back to card 5's
        // entry.
        previousparagraphs = paragraphs;
        previouscardtext = cardtexts;
        storescroll();
        if (HXfoundfield == this)
            clearfound();
    }
    uint4 id = textcardid(0);
    HXCdata *c = getcarddata(id, true);
    HXParagraph *list = c->getparagraphs();
    // The entry on show has to be the head: isonshow, storescroll and close all take cardtexts to
    // be the one that paragraphs came from.
    c->totop(cardtexts);
    // The same text serves both cards, as with shared text. Its layout is kept, and clearing
    // previousparagraphs stops the coming close from closing paragraphs still on show.
    if (list == previousparagraphs) {
        previousparagraphs = nullptr;
        return;
    }
    paragraphs = list;
    HXRingmarks marks = openparagraphs();
    int4 offset;
    if (getflag(F_VSCROLLBAR) && findscroll(id, offset)) {
        scrolly = offset;
        // The first line starts above the field by the scrolled amount: with a top margin of 6 and
        // an offset of 100, topy is -94.
        topy = focusy = topmargin - scrolly;
    }
    focusparagraph = paragraphs;
    // The layout comes last, once the scroll offset and the focus paragraph are in place.
    recompute(&marks);
}

void HXField::close()
{
    // The caret, click, link and active field are dropped at every close, even when the field
    // stays open for another card, since they may refer to the text that is going away.
    if (HXclickfield == this)
        HXclickfield = nullptr;
    if (HXcaret.field == this)
        HXcaret = HXFieldCaret();
    if (HXhoveredlink.field == this)
        HXhoveredlink = HXFieldLink();
    if (HXactivefield == this)
        HXactivefield = nullptr;
    HXControl::close();
    // Undo entries for this field are freed before the previous paragraphs are put away.
    if (previousparagraphs != nullptr && HXundos != nullptr)
        HXundos->freeobject(this);
    if (opened == 0) {
        if (HXfoundfield == this)
            clearfound();
        // The order matters: the paragraphs are closed, then handed back to their entry, and only
        // then compacted.
        if (paragraphs != nullptr && cardtexts != nullptr) {
            closeparagraphs(paragraphs);
            cardtexts->setparagraphs(paragraphs);
            // A card not on show keeps its text in its lightest form.
            cardtexts->compact();
        }
        // The head is still the entry that was on show, so the offset is stored for the right
        // card.
        storescroll();
        paragraphs = nullptr;
        focusparagraph = topparagraph = nullptr;
        selfirst = sellast = nullptr;
    } else if (previousparagraphs != nullptr) {
        // The field is still open for the new card, so only the text set aside by open is closed
        // and returned to its own entry; the paragraphs on show are left alone.
        closeparagraphs(previousparagraphs);
        if (previouscardtext != nullptr)
            previouscardtext->setparagraphs(previousparagraphs);
        previousparagraphs = nullptr;
        previouscardtext = nullptr;
    }
    // A scrollbar is closed only when it has been opened more often than the field now is. One at
    // 1 with the field at 0 closes; one at 1 with the field still at 1 stays open.
    if (hscrollbar != nullptr && hscrollbar->getopened() > opened)
        hscrollbar->close();
    if (vscrollbar != nullptr && vscrollbar->getopened() > opened)
        vscrollbar->close();
}

// Room for a focus border is reported only while the field has the keyboard focus, has a border of
// its own, is not a list and the look is not Windows 95.
uint2 HXField::gettransient() const
{
    if (getstate(CS_KFOCUSED) && HXlook != LF_WIN95 && !getflag(F_LIST_BEHAVIOR)
        && borderwidth != 0 && !getextraflag(EF_NO_FOCUS_BORDER))
        return HX_FOCUS_BORDER;
    return 0;
}

void HXField::setrect(const HXRectangle &nrect)
{
    // A new size is a new wrap width: the lines are laid out again.
    bool resized = nrect.width != rect.width || nrect.height != rect.height;
    rect = nrect;
    // The scrollbars follow the new rectangle before the text is laid out again. A plain move
    // skips the layout, as the wrap width is unchanged.
    setsbrects();
    if (resized && opened != 0 && paragraphs != nullptr)
        recompute();
}

void HXField::select()
{
    // A field being edited gives up its text focus first, then becomes selected as an object.
    if (HXactivefield == this)
        unselect(true, true);
    HXControl::select();
}

void HXField::redrawme(const HXRectangle &area, Boolean force)
{
    // Redraws are held back while a property is being set.
    if (getstate(FS_IN_SETPROP))
        return;
    HXControl::redrawme(area, force);
}

void HXField::setupmenu(const HXString &text, uint2 lineheight, Boolean scrolling)
{
    // The whole flags word is replaced, so the scrollbar property has to be set after it. The text
    // goes in last, when the line height and margins are known.
    flags = 0x80372960;
    if (scrolling)
        (void)setsprop(P_VSCROLLBAR, HXtruestring);
    fontheight = lineheight;
    topmargin = bottommargin = 6;
    borderwidth = 0;
    (void)settext(0, text, false);
}

void HXField::setupentry(HXControl *button, const HXString &text)
{
    parent = button;
    // The entry answers with the id and name of its button. The name is a separate copy, so the
    // two can be deleted independently.
    obj_id = button->getid();
    setname(strclone(button->getname()));
    borderwidth = 0;
    if (HXlook == LF_WIN95) {
        uint2 height, size, style;
        const char *fname;
        HXFontStruct *font;
        button->getfontatts(fname, height, size, style, font);
        // Smaller text gets a larger top margin: a button font of size 12 gives 5, one of size 10
        // gives 9.
        topmargin = size > 10 ? 5 : 9;
        leftmargin = 4;
    } else
        topmargin = 6;
    flags = 0x136960;
    (void)settext(0, text, false);
}

HXControl *HXField::clone(Boolean attach, Object_pos where)
{
    // The copy constructor reads only the card entries, so the text on show is handed to its entry
    // first; otherwise the copy could miss it.
    if (opened != 0 && cardtexts != nullptr && paragraphs != nullptr)
        cardtexts->setparagraphs(paragraphs);
    HXField *copy = new HXField(*this);
    if (attach)
        copy->attach(where);
    return copy;
}

// Returns an entry the caller owns. With clone it is a copy and the field keeps its text; without,
// the entry itself leaves the field. A card without text still yields an empty entry, so the
// result is never null.
HXCdata *HXField::getdata(uint4 cardid, Boolean clone)
{
    if (getflag(F_SHARED_TEXT))
        cardid = 0;
    if (opened != 0 && cardtexts != nullptr && paragraphs != nullptr)
        cardtexts->setparagraphs(paragraphs);
    if (clone) {
        HXCdata *c = getcarddata(cardid, false);
        return c != nullptr ? new HXCdata(*c) : new HXCdata(cardid);
    }
    // Shared text is not taken out of the field. An empty entry with id 0 stands in its place,
    // which replacedata recognises and throws away.
    if (cardid == 0)
        return new HXCdata(0);
    HXCdata *c = getcarddata(cardid, false);
    if (c == nullptr)
        return new HXCdata(cardid);
    // The entry about to leave is the one on show, so its paragraphs are closed and the pointers
    // to them cleared before the caller gets it.
    if (opened != 0 && c == cardtexts) {
        closeparagraphs(paragraphs);
        paragraphs = nullptr;
        topparagraph = focusparagraph = nullptr;
    }
    unlinkdata(c);
    return c;
}

void HXField::replacedata(HXCdata *&data, uint4 cardid)
{
    // The list holds one entry per field of the card, in their order: this field takes the
    // first and leaves the rest to the fields after it.
    if (data == nullptr)
        return;
    HXCdata *c = data;
    c->remove(data);
    // For a shared field, an entry with id 0 means the text never left, so it is dropped. An entry
    // with a real card id becomes the shared text under id 0.
    if (getflag(F_SHARED_TEXT)) {
        if (c->getid() == 0) {
            delete c;
            return;
        }
        cardid = 0;
    }
    // The text on show goes back to its entry before the ring changes, while cardtexts is still
    // the entry it came from.
    if (opened != 0 && paragraphs != nullptr) {
        closeparagraphs(paragraphs);
        if (cardtexts != nullptr)
            cardtexts->setparagraphs(paragraphs);
        paragraphs = nullptr;
        focusparagraph = topparagraph = nullptr;
    }
    // One id may have only one entry, so the old one is removed before the new one is linked.
    HXCdata *old = getcarddata(cardid, false);
    if (old != nullptr) {
        unlinkdata(old);
        delete old;
    }
    // The id is set before linking, because the index files the entry under it.
    c->setid(cardid);
    // Linked as the head, so that an open field picks up the new text from cardtexts just below.
    linkdata(c, true);
    if (opened != 0) {
        paragraphs = cardtexts->getparagraphs();
        openparagraphs();
        redrawme(rect, false);
    }
}

// Deletes the texts of cards that no longer carry this field. The entry with id 0 is kept; any
// other needs an unshared field, a stack that still has the card, and a card that places the field
// or its outermost group.
void HXField::compactdata()
{
    if (cardtexts == nullptr)
        return;
    HXStack *stack = getstack();
    // The outermost group around the field, or the field itself, is what cards place.
    HXObject *top = this;
    while (top->getparent() != nullptr && top->getparent()->gettype() == CT_GROUP)
        top = top->getparent();
    // The entries are counted beforehand because deleting moves or empties the head, which would
    // upset a walk that ends on reaching it again. For the same reason the next entry is read
    // before the current one can go.
    uint4 count = 0;
    for ([[maybe_unused]] HXCdata *c : HXDL_ring(cardtexts))
        count++;
    HXCdata *c = cardtexts;
    for (uint4 i = 0; i < count; i++) {
        HXCdata *n = c->next();
        uint4 id = c->getid();
        bool keep = id == 0;
        if (!keep && !getflag(F_SHARED_TEXT) && stack != nullptr) {
            HXCard *card = stack->getcardid(id);
            keep = card != nullptr && card->checkid(top->getid());
        }
        if (!keep) {
            // Clearing paragraphs keeps a later close from handing them back to an entry that has
            // been deleted.
            if (opened != 0 && c == cardtexts && paragraphs != nullptr) {
                closeparagraphs(paragraphs);
                paragraphs = nullptr;
                topparagraph = focusparagraph = nullptr;
            }
            unlinkdata(c);
            delete c;
        }
        c = n;
    }
}

// Moves the text from the fonts of oldstack to those of the present stack. Only the head entry
// survives; the texts kept for other cards are deleted.
void HXField::resetfontindex(HXStack *oldstack)
{
    if (opened != 0 && cardtexts != nullptr && paragraphs != nullptr)
        cardtexts->setparagraphs(paragraphs);
    if (cardtexts != nullptr) {
        // A font table over the old stack lets each paragraph look up what its stored font indexes
        // meant there.
        HXStackFonts old(oldstack);
        HXCdata *head = cardtexts;
        // In a ring, an entry that is its own next is the only one left.
        while (head->next() != head) {
            HXCdata *other = head->next();
            unlinkdata(other);
            delete other;
        }
        HXParagraph *list = head->getparagraphs();
        for (HXParagraph *pg : HXDL_ring(list)) {
            pg->setparent(this);
            pg->resetfontindex(&old);
        }
        if (!getflag(F_SHARED_TEXT)) {
            // The index is keyed by card id, so the entry is unlinked before its id changes and
            // linked again under the new one.
            unlinkdata(head);
            head->setid(textcardid(0));
            linkdata(head, true);
        }
    }
    HXControl::resetfontindex(oldstack);
}

// The record: tag 10 and the object part, margins, indent, tab stops, property sets,
// the card texts (tag 11) and the scrollbars (tag 15).
IO_stat HXField::save(IO_header *stream)
{
    IO_stat stat;
    // load reads back the same sequence but does not read this tag, so its caller has to have
    // consumed it. Any change of order here needs the same change there.
    if ((stat = IO_write_uint1(HX_FIELD_TAG, stream)) != IO_NORMAL)
        return stat;
    if ((stat = HXControl::save(stream)) != IO_NORMAL)
        return stat;
    const int2 values[5] = { leftmargin, rightmargin, topmargin, bottommargin, firstindent };
    for (int2 v : values)
        if ((stat = IO_write_int2(v, stream)) != IO_NORMAL)
            return stat;
    if (getflag(F_TABS)) {
        if ((stat = IO_write_uint2(ntabs, stream)) != IO_NORMAL)
            return stat;
        for (uint2 i = 0; i < ntabs; i++)
            if ((stat = IO_write_uint2(tabstops[i], stream)) != IO_NORMAL)
                return stat;
    }
    if ((stat = savepsets(stream)) != IO_NORMAL)
        return stat;
    // The paragraphs on show go back to their record, from the top; a list's hilited
    // lines are put back afterwards, so that saving never loses them.
    int4 oldx = scrollx, oldy = scrolly;
    uint4 nhilites = 0;
    uint4 *hilites = nullptr;
    bool shown = opened != 0 && cardtexts != nullptr && paragraphs != nullptr;
    if (shown) {
        // The hilited lines are noted before resetparagraphs.
        hilites = savehilites(nhilites);
        resetparagraphs();
        cardtexts->setparagraphs(paragraphs);
    }
    // A failed write is not returned at once: the view is restored and hilites freed first, so the
    // field on screen survives a failed save.
    stat = savetexts(stream);
    if (shown) {
        restorehilites(hilites, nhilites);
        recompute();
        // Back where it was without scrollbarDrag: a save runs no handler, which could
        // delete what the save goes on to write.
        HXScoped quiet(HXlockmessages, true);
        // The scroll calls take a distance, not a position. If the view stood at 120 and is now at
        // 0, vscroll gets 120.
        hscroll(oldx - scrollx);
        vscroll(oldy - scrolly, false);
        resetscrollbars(true);
        redrawme(rect, false);
    }
    delete[] hilites;
    return stat;
}

IO_stat HXField::savetexts(IO_header *stream)
{
    IO_stat stat;
    if (cardtexts != nullptr) {
        for (HXCdata *c : HXDL_ring(cardtexts)) {
            if ((stat = c->save(stream, HX_FIELD_TEXT_TAG)) != IO_NORMAL)
                return stat;
        }
    }
    // The vertical bar goes first, because load gives the first scrollbar record to the vertical
    // bar when the field has both.
    if (vscrollbar != nullptr && (stat = vscrollbar->save(stream)) != IO_NORMAL)
        return stat;
    if (hscrollbar != nullptr && (stat = hscrollbar->save(stream)) != IO_NORMAL)
        return stat;
    return IO_NORMAL;
}

// Compares only the first three characters: against "2.0", a version "2.0.1" passes and "2.1" does
// not. A null version never passes.
static bool version_at_most(const char *version, const char *limit)
{
    return version != nullptr && strncmp(version, limit, 3) <= 0;
}

IO_stat HXField::load(IO_header *stream, const char *version)
{
    IO_stat stat;
    if ((stat = HXControl::load(stream, version)) != IO_NORMAL)
        return stat;
    int2 *values[5] = { &leftmargin, &rightmargin, &topmargin, &bottommargin, &firstindent };
    for (int2 *v : values)
        if ((stat = IO_read_int2(v, stream)) != IO_NORMAL)
            return stat;
    if (getflag(F_TABS)) {
        if ((stat = IO_read_uint2(&ntabs, stream)) != IO_NORMAL)
            return stat;
        if (ntabs > 0) {
            tabstops = new uint2[ntabs];
            for (uint2 i = 0; i < ntabs; i++)
                if ((stat = IO_read_uint2(&tabstops[i], stream)) != IO_NORMAL)
                    return stat;
        }
    }
    // Records up to version 2.0 have the rectangle reduced by the focus border, and their list
    // fields are made reachable by keyboard traversal.
    if (version_at_most(version, "2.0")) {
        rect = HXU_reduce_rect(rect, HX_FOCUS_BORDER);
        if (getflag(F_LIST_BEHAVIOR))
            flags |= OF_TRAVERSAL_ON;
    }
    // A field with a vertical grid never wraps its lines, whatever the record says.
    if (getflag(F_VGRID))
        flags |= F_DONT_WRAP;
    if ((stat = loadpsets(stream)) != IO_NORMAL)
        return stat;
    // No count of texts or scrollbars is stored, so tags are read until one turns up that does not
    // belong to this field.
    while (true) {
        uint1 tag;
        if ((stat = IO_read_uint1(&tag, stream)) != IO_NORMAL)
            return stat;   // a record ends at the next record's tag
        if (tag == HX_FIELD_TEXT_TAG) {
            HXCdata *c = new HXCdata;
            if ((stat = c->load(stream, this, version, this)) != IO_NORMAL) {
                delete c;
                return stat;
            }
            // Linked only after loading, when the entry's card id is known and the index can file
            // it.
            linkdata(c, false);
            continue;
        }
        // With both scrollbar flags set, the first scrollbar tag fills the vertical bar and the
        // second the horizontal one; a third is left for the next record.
        int which = -1;
        if (tag == HX_SCROLLBAR_TAG) {
            if (getflag(F_VSCROLLBAR) && vscrollbar == nullptr)
                which = 0;
            else if (getflag(F_HSCROLLBAR) && hscrollbar == nullptr)
                which = 1;
        }
        // The tag belongs to whatever follows, so the stream steps back one byte for the caller to
        // read it again.
        if (which < 0)
            return HXS_seek_cur(stream, -1);
        // One of the field's own scrollbars, read as a control.
        HXControl *sb = HXControl::newcontrol(tag);
        if (sb == nullptr)
            return IO_ERROR;
        sb->setparent(this);
        if ((stat = sb->load(stream, version)) != IO_NORMAL) {
            delete sb;
            return stat;
        }
        sb->setparent(this);
        sb->allowmessages(false);
        (which == 0 ? vscrollbar : hscrollbar) = sb;
        // The thickness comes from the loaded bar: the width of the vertical one if there is one,
        // otherwise the height of the horizontal one.
        scrollbarwidth = vscrollbar != nullptr ? vscrollbar->getrect().width
                                               : hscrollbar->getrect().height;
    }
}
