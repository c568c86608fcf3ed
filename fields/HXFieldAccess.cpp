// Field text access: whole texts, ranges, attributes of ranges and htmlText, for the
// text properties and the chunk code.
#include <cstring>

#include "fields/HXField.h"
#include "text/HXFieldText.h"
#include "text/HXHtmlText.h"
#include "text/HXParagraph.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "objects/HXCdata.h"
#include "objects/HXUndolist.h"

// Has the shape of a plain callback, so settextindex can hand it to HXF_replacetext with this as
// the untyped argument. It leaves null pointers behind, and the caller has to choose a new top and
// focus before the text on show is used again.
void HXField::forget(HXParagraph *pg, void *field)
{
    HXField *f = static_cast<HXField *>(field);
    if (f->topparagraph == pg)
        f->topparagraph = nullptr;
    if (f->focusparagraph == pg)
        f->focusparagraph = nullptr;
    // Losing either end drops both, since a selection over several paragraphs needs its two ends.
    if (f->selfirst == pg || f->sellast == pg)
        f->selfirst = f->sellast = nullptr;
}

bool HXField::gettext(uint4 cardid, HXExecPoint &ep)
{
    // The text of a card not on show is read from its lines as they are, without making
    // paragraphs of them.
    if (!(opened != 0 && cardid == 0 && paragraphs != nullptr && isonshow(0))) {
        HXCdata *c = getcarddata(textcardid(cardid), true);
        uint4 size;
        // Null here means the record has no lines to read directly, and the text is then taken
        // from its paragraphs below.
        if (c->peeklines(size) != nullptr)
            return c->getlinestext(ep);
    }
    return HXF_gettext(textparagraphs(cardid), ep);
}

int4 HXField::gettextsize()
{
    return (int4)HXF_textsize(textparagraphs(0));
}

Boolean HXField::settext(uint4 cardid, const HXString &s, Boolean formatted)
{
    // The text no longer counts as changed by the user once a script or property replaces it.
    setstate(false, FS_CHANGED);
    if (opened != 0) {
        // An undo record of this field refers to positions in the text that is about to go; a
        // record that belongs to another object stays.
        if (HXundos != nullptr && HXundos->getobject() == this)
            HXundos->freestate();
        clearfound();
        // The record must hold the ring on show, as setparagraphs takes the old ring from the
        // record, and compares it with paragraphs, before deleting it.
        if (cardtexts != nullptr && paragraphs != nullptr)
            cardtexts->setparagraphs(paragraphs);
        unselect(false, true);
    }
    setparagraphs(HXParagraph::fromtext(this, s, formatted), cardid);
    return true;
}

// Takes ownership of list, which becomes the content of the card's record; the old ring is
// deleted. The order is detach, close, clear the members that point into the ring, delete, and
// then attach and open the new one.
void HXField::setparagraphs(HXParagraph *list, uint4 cardid)
{
    HXCdata *c = getcarddata(textcardid(cardid), true);
    bool onshow = opened != 0 && c == cardtexts && paragraphs != nullptr;
    // Text found in a closed stack has its place in the text that goes.
    if (opened == 0 && HXfoundfield == this)
        clearfound();
    HXParagraph *old = c->takeparagraphs();
    if (onshow)
        closeparagraphs(old);
    // Also done for a record that is not on show, so that no member keeps pointing at a deleted
    // paragraph.
    if (old == paragraphs) {
        paragraphs = nullptr;
        topparagraph = focusparagraph = selfirst = sellast = nullptr;
    }
    if (old == previousparagraphs)
        previousparagraphs = nullptr;
    while (old != nullptr) {
        HXParagraph *pg = old;
        // Unlinking moves old on to the next paragraph and makes it null after the last, which
        // ends the loop.
        pg->remove(old);
        delete pg;
    }
    // The paragraphs may have been made elsewhere; they must know this field before they are
    // opened, since they ask it for fonts and layout.
    for (HXParagraph *pg : HXDL_ring(list))
        pg->setparent(this);
    c->setparagraphs(list);
    if (onshow) {
        paragraphs = list;
        focusparagraph = nullptr;
        HXRingmarks marks = openparagraphs();
        recompute(&marks);
        redrawme(rect, false);
    }
}

// Replaces the characters [si, ei) with s; an empty s deletes them and si equal to ei inserts.
// With undoing the undo record is kept, because it is the one being carried out.
Boolean HXField::settextindex(uint4 cardid, int4 si, int4 ei, const HXString &s,
                              Boolean undoing)
{
    setstate(false, FS_CHANGED);
    if (!undoing && HXundos != nullptr)
        HXundos->freestate();
    HXCdata *c = getcarddata(textcardid(cardid), true);
    bool onshow = opened != 0 && c == cardtexts && paragraphs != nullptr;
    HXParagraph *list = onshow ? paragraphs : c->getparagraphs();
    if (onshow && focusparagraph != nullptr) {
        clearfound();
        unselect(false, true);
        focusparagraph->clearselection();
    } else if (opened == 0 && HXfoundfield == this) {
        clearfound();
    }
    int4 at = HXF_replacetext(list, si, ei, s, forget, this);
    // The replacement may change the head of the ring, so the new head goes both to the field and
    // to its record.
    if (onshow)
        paragraphs = list;
    c->setparagraphs(list);
    if (onshow) {
        int4 end = at;
        // Turns at from an index of the whole text into one within the paragraph found. With lines
        // "abc" and "de", index 5 becomes index 1 of the second, the line break counting as one
        // character.
        focusparagraph = HXF_indextoparagraph(paragraphs, at, end);
        if (getstate(CS_KFOCUSED))
            focusparagraph->setselectionindex((uint2)at, (uint2)at);
        // forget cleared the top when its paragraph was deleted; the layout starts again from the
        // first.
        if (topparagraph == nullptr)
            topparagraph = paragraphs;
        recompute();
        // Taken after the layout, since the heights above the focus may have changed.
        focusy = paragraphtoy(focusparagraph);
        redrawme(rect, false);
    }
    return true;
}

// Works on the laid out text, so a field that is not open gives an empty result. Paragraphs are
// parted by two line feeds: "ab" and "cd", each on one line, give "ab", an empty line and "cd".
void HXField::getformattedtext(HXExecPoint &ep)
{
    ep.clear();
    if (opened == 0 || paragraphs == nullptr)
        return;
    for (HXParagraph *pg : HXDL_ring(paragraphs)) {
        if (pg != paragraphs)
            ep.concat(HXString("\n\n", 2), EC_NONE, true);
        // A separate ExecPoint receives each paragraph, so the text gathered in ep is not
        // overwritten.
        HXExecPoint one(ep);
        one.clear();
        getparagraphformatted(pg, one);
        ep.concat(one.getsvalue(), EC_NONE, true);
    }
}

Exec_stat HXField::gettextatts(uint4 cardid, Properties which, HXExecPoint &ep,
                               Boolean effective, int4 si, int4 ei)
{
    HXParagraph *list = textparagraphs(cardid);
    switch (which) {
    case P_VISITED: {
        // Copies, because the lookup changes both indexes to fit the paragraph. Only the start of
        // the range decides the answer, here and for link text and image source.
        int4 s = si, e = ei;
        HXParagraph *pg = HXF_indextoparagraph(list, s, e);
        ep.setsvalue(HXU_btos(pg->getvisited((uint2)s)));
        return ES_NORMAL;
    }
    case P_LINK_TEXT:
    case P_IMAGE_SOURCE: {
        int4 s = si, e = ei;
        HXParagraph *pg = HXF_indextoparagraph(list, s, e);
        const char *t = which == P_LINK_TEXT ? pg->getlinktext((uint2)s)
                                             : pg->getimagesource((uint2)s);
        if (t == nullptr)
            ep.clear();
        else
            ep.copysvalue(t, (uint4)strlen(t));
        return ES_NORMAL;
    }
    case P_HTML_TEXT:
        HXF_gethtmlrange(this, list, si, ei, ep);
        return ES_NORMAL;
    case P_FORMATTED_LEFT:
    case P_FORMATTED_TOP:
    case P_FORMATTED_WIDTH:
    case P_FORMATTED_HEIGHT:
    case P_FORMATTED_RECT:
        return getformattedatts(which, ep, si, ei);
    default:
        break;
    }
    Exec_stat stat;
    // False with a normal stat means the range has no such attribute of its own: the field's
    // effective property answers if asked for, otherwise the result is empty.
    if (HXF_gettextatts(this, list, which, si, ei, ep, stat))
        return ES_NORMAL;
    if (stat != ES_NORMAL)
        return stat;
    if (effective)
        return getprop(cardid, which, ep, HXString(), true);
    ep.clear();
    return ES_NORMAL;
}

Exec_stat HXField::settextatts(uint4 cardid, Properties which, const HXString &value,
                               int4 si, int4 ei)
{
    if (which == P_HTML_TEXT) {
        bool focused = getstate(CS_KFOCUSED);
        if (focused)
            kunfocus();
        uint2 times = 0;
        // The field may be open more than once, so the closes are counted and matched by as many
        // opens below: opened at 2 gives times 2. Closing stores the paragraphs in the record,
        // where the HTML can be put in without a layout to keep up.
        while (opened != 0) {
            close();
            times++;
        }
        // The old range goes first, so the HTML is inserted at si into the remaining text.
        settextindex(cardid, si, ei, HXString(), false);
        HXCdata *c = getcarddata(textcardid(cardid), true);
        HXParagraph *list = c->takeparagraphs();
        // The insertion needs a paragraph to work in, so a record without any gets an empty one.
        if (list == nullptr)
            list = HXParagraph::fromtext(this, HXString(), false);
        char *title = nullptr;
        HXF_inserthtml(this, list, si, value, title);
        // The title comes back as an allocated string that the field now owns as its label;
        // without one the old label stays.
        if (title != nullptr) {
            delete[] label;
            label = title;
        }
        c->setparagraphs(list);
        while (times-- > 0)
            open();
        if (focused)
            kfocus();
        if (opened != 0 && c == cardtexts) {
            resetparagraphs();
            recompute();
            redrawme(rect, false);
        }
        return ES_NORMAL;
    }
    HXParagraph *list = textparagraphs(cardid);
    bool onshow = opened != 0 && list == paragraphs;
    bool reflow;
    if (onshow)
        unselect(false, true);
    Exec_stat stat = HXF_settextatts(this, list, which, value, si, ei, reflow);
    if (stat != ES_NORMAL)
        return stat;
    if (onshow) {
        if (reflow) {
            // The layout is made from the top with both offsets at 0. The scroll calls take
            // distances, so from 0 the old offset is the distance: scrolly 120 is restored by
            // scrolling 120.
            int4 oldx = scrollx, oldy = scrolly;
            focusparagraph = topparagraph = paragraphs;
            scrollx = scrolly = 0;
            recompute();
            hscroll(oldx);
            vscroll(oldy, false);
            resetscrollbars(true);
        } else
            recompute();
        redrawme(rect, false);
    }
    return ES_NORMAL;
}

Boolean HXField::sethtml(uint4 cardid, const HXString &html)
{
    char *title = nullptr;
    // The HTML is read into a ring of its own before the old text is touched; setparagraphs then
    // takes that ring over.
    HXParagraph *list = HXF_readhtml(this, html, title);
    if (title != nullptr) {
        delete[] label;
        label = title;
    }
    if (opened != 0) {
        clearfound();
        unselect(false, true);
    }
    setparagraphs(list, cardid);
    return true;
}

Boolean HXField::gethtml(uint4 cardid, HXExecPoint &ep)
{
    HXParagraph *list = textparagraphs(cardid);
    // The list is a ring, so the paragraph before its head is the last one and the range covers
    // the whole text.
    return getparagraphhtml(ep, list, list->prev());
}

Boolean HXField::getparagraphhtml(HXExecPoint &ep, HXParagraph *first, HXParagraph *last)
{
    HXF_writehtml(this, ep, first, last);
    return true;
}
