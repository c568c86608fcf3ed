// Groups: their children, their record, their geometry (content, inner rectangle, fitting,
// resizing) and their drawing.
#include "objects/HXGroup.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "foundation/HXDC.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"
#include "objects/HXCliplist.h"
#include "objects/HXWalk.h"
#include "system/HXSystem.h"
#include "stacks/HXStack.h"

namespace {


// The byte that opens a group's record. save writes it first, but load starts after it, because
// the reader has already taken it to choose the kind of control, as the loop in load does for a
// group inside a group.
const uint1 TAG_GROUP = 5;
// Closes the list of children. load stops here with success, so a group without children is still
// a complete record.
const uint1 TAG_GROUP_END = 6;
const uint1 TAG_SCROLLBAR = 15;
// The record tags of the kinds a group holds.
const uint1 childtags[] = {5, 8, 10, 14, 15, 16, 17, 18, 19, 23};

// Tells load whether the next byte starts a child or belongs to whatever follows the group. A tag
// that save can write for a child must be in the table, or load would end the group early at that
// child.
bool childtag(uint1 tag)
{
    for (uint1 t : childtags)
        if (t == tag)
            return true;
    return false;
}

bool sameRect(const HXRectangle &a, const HXRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

// The ring that takegroup draws from before it makes a new group. A group taken from it is
// unlinked first, so it then belongs to the taker.
HXGroup *HXungroupedgroups = nullptr;

// A new group stands alone: no children, no bars, no scroll offset. A layer of 65535 means that no
// place on a card has been worked out yet; getcontrols puts a real one there.
HXGroup::HXGroup()
    : controls(nullptr), kfocused(nullptr), savedkfocus(nullptr), keychild(nullptr),
      mfocusedchild(nullptr), vscrollbar(nullptr), hscrollbar(nullptr), hoffset(0), voffset(0),
      scrollbarwidth(HX_DEFAULT_SCROLLBAR_WIDTH), mousegrab(false), label(nullptr),
      minrect{0, 0, 0, 0}, layer(65535)
{
    flags |= GF_NOT_BACKGROUND | GF_RADIO_BEHAVIOR | OF_TRAVERSAL_ON;
    flags &= ~(uint4)(OF_SHOW_BORDER | OF_OPAQUE);
}

// Copies the children and the bars deeply, so the two groups share no control. The focus pointers,
// the mouse grab and the layer start afresh, since they describe the original's children and its
// place. The scroll offsets are kept, because the copied children lie where the scrolled originals
// do.
HXGroup::HXGroup(const HXGroup &gref)
    : HXControl(gref), controls(nullptr), kfocused(nullptr), savedkfocus(nullptr),
      keychild(nullptr), mfocusedchild(nullptr), vscrollbar(nullptr), hscrollbar(nullptr),
      hoffset(gref.hoffset), voffset(gref.voffset), scrollbarwidth(gref.scrollbarwidth),
      mousegrab(false), label(strclone(gref.label)), minrect(gref.minrect), layer(65535)
{
    if (gref.controls != nullptr) {
        for (HXControl *child : HXDL_ring(gref.controls)) {
            // The child is copied without being attached anywhere. It gets its parent and its
            // place in the ring here, and a copy that fails is left out while the rest go on.
            HXControl *copy = child->clone(false, OP_NONE);
            if (copy != nullptr) {
                copy->setparent(this);
                copy->appendto(controls);
            }
        }
    }
    // The address of the member, not only its value, is walked, so that the assignment at the end
    // of the loop can tell which of the two bars it is filling.
    for (HXControl *const *bar : {&gref.vscrollbar, &gref.hscrollbar}) {
        if (*bar == nullptr)
            continue;
        HXControl *copy = (*bar)->clone(false, OP_NONE);
        if (copy != nullptr) {
            copy->setparent(this);
            // A group's own bar is a part of the group and not a child with a script to call, so
            // its messages are turned off here just as load turns them off.
            copy->allowmessages(false);
        }
        (bar == &gref.vscrollbar ? vscrollbar : hscrollbar) = copy;
    }
    // The control part took the focus border out; a group keeps its rectangle.
    if (gref.getstate(CS_KFOCUSED) && HXlook == LF_MOTIF)
        rect = HXU_reduce_rect(rect, -HX_FOCUS_BORDER);
}

HXGroup::~HXGroup()
{
    // Closing comes before anything is freed, because close walks the children and the bars. It is
    // repeated because a group can be open more than once at a time.
    while (opened != 0)
        close();
    delete[] label;
    while (controls != nullptr) {
        HXControl *child = controls;
        // The head is unlinked before it is deleted; remove moves controls on to the next child,
        // and to null after the last, which ends the loop.
        child->remove(controls);
        delete child;
    }
    // The global menu bar pointers must not outlive the group. They are cleared before the screen
    // is told, so that updatemenubar does not find the dying group in them.
    if (HXmenubar == this || HXdefaultmenubar == this) {
        if (HXmenubar == this)
            HXmenubar = nullptr;
        if (HXdefaultmenubar == this)
            HXdefaultmenubar = nullptr;
        if (HXscreen != nullptr)
            HXscreen->updatemenubar(true);
    }
    delete vscrollbar;
    delete hscrollbar;
}

const char *HXGroup::gettypestring()
{
    return HXgroupstring;
}

// Children.

void HXGroup::setcontrols(HXControl *list)
{
    // The ring is taken over as it is, and the one held before is neither closed nor freed.
    // Passing null therefore lets go of the children without deleting them.
    controls = list;
    if (controls == nullptr)
        return;
    for (HXControl *child : HXDL_ring(controls))
        child->setparent(this);
}

// More than a plain getter: it also records the group's layer, which makegroup later hands to
// relayer. The count runs over the card's controls up to this group and includes it, so the lowest
// control has layer 1. When the card is missing or the count does not reach the group, the layer
// is 65535.
HXControl *HXGroup::getcontrols()
{
    uint4 n = 0;
    HXCard *card = getcard();
    if (card != nullptr && card->count(CT_CONTROL, CT_UNDEFINED, this, n, false))
        layer = n;
    else
        layer = 65535;
    return controls;
}

// The parent is set and the rectangle fitted before the child is opened, so an open child already
// has its group around it. The closing redraw covers a child that left the group's rectangle
// unchanged.
void HXGroup::appendcontrol(HXControl *control)
{
    control->setparent(this);
    control->appendto(controls);
    computeminrect();
    if (opened != 0) {
        control->open();
        redrawme(rect, true);
    }
}

// Unlinks the child without deleting it; the caller has it from here on. Pass true for cf when the
// group's focus pointers may still name the child, or they would go on pointing at it after it has
// left.
void HXGroup::removecontrol(HXControl *control, Boolean cf)
{
    control->remove(controls);
    if (opened != 0) {
        control->close();
        if (cf)
            clearfocus(control);
    }
    // The stack becomes the parent so that the loose control still leads to a stack. It is looked
    // up through the group, which stays where it is.
    control->setparent(getstack());
    computeminrect();
}

// Only forgets the pointers, without telling the control. The mouse grab goes together with the
// mouse focus, since a grab without a focused child would have no one to serve.
void HXGroup::clearfocus(HXControl *control)
{
    if (mfocusedchild == control) {
        mfocusedchild = nullptr;
        mousegrab = false;
    }
    if (kfocused == control)
        kfocused = nullptr;
    if (savedkfocus == control)
        savedkfocus = nullptr;
}

// Gives a group to fill, from the first source that has one: the ungrouped ring, then a copy of
// the template, then a plain new group. It still needs makegroup, which gives it children, a
// parent and a rectangle.
HXGroup *HXGroup::takegroup()
{
    HXGroup *g = HXungroupedgroups;
    if (g != nullptr)
        g->remove(HXungroupedgroups);
    else if (HXtemplategroup != nullptr)
        g = static_cast<HXGroup *>(HXtemplategroup->clone(false, OP_NONE));
    else
        g = new HXGroup;
    return g;
}

// Turns a ring of controls into this group's children and puts the group on its new parent. The
// order matters: both stacks are compared before parent is overwritten, the rectangle is fitted
// once the children are in, and relayer needs a group that is already attached.
void HXGroup::makegroup(HXControl *list, HXObject *newparent)
{
    HXStack *newstack = newparent == nullptr ? nullptr : newparent->getstack();
    HXStack *oldstack = parent == nullptr ? nullptr : parent->getstack();
    // An id belongs to one stack, so a group that comes from another stack, or from none, takes a
    // new one. Grouping again in the same stack keeps the old id.
    if (newstack != nullptr && newstack != oldstack)
        obj_id = newstack->newid();
    parent = newparent;
    setcontrols(list);
    computeminrect();
    Boolean oncard = newparent != nullptr && newparent->gettype() == CT_CARD;
    attach(OP_NONE);
    if (oncard)
        static_cast<HXCard *>(newparent)->relayer(this, layer);
}

HXControl *HXGroup::getchild(Chunk_term etype, const HXString &expression, Chunk_term otype,
                             Chunk_term)
{
    // Kinds ordered before CT_GROUP are not controls, so a group has none of them to give.
    if (otype < CT_GROUP || controls == nullptr)
        return nullptr;
    int4 index = -1;
    if (etype >= CT_FIRST && etype <= CT_TENTH)
        index = etype - CT_FIRST;
    else if (etype == CT_LAST || etype == CT_MIDDLE || etype == CT_ANY) {
        uint4 n = 0;
        for (HXControl *child : HXDL_ring(controls))
            child->count(otype, nullptr, n);
        if (n == 0)
            return nullptr;
        // The index counts from 0. With 4 matches, last is 3 and middle is 2, the third one; with
        // 5, middle is again 2, the exact centre.
        index = etype == CT_LAST ? n - 1 : etype == CT_MIDDLE ? n / 2 : HXU_any(n);
    } else if (etype == CT_ID) {
        uint4 id;
        if (!HXU_stoui4(expression, id))
            return nullptr;
        for (HXControl *child : HXDL_ring(controls)) {
            HXControl *found = child->findid(otype, id, true);
            if (found != nullptr)
                return found;
        }
        return nullptr;
    } else if (etype == CT_EXPRESSION) {
        uint2 n;
        // A number is tried before a name, so the expression 3 means the third match even if some
        // child is named 3. Numbers count from 1, hence 0 finds nothing and 3 becomes index 2.
        if (HXU_stoui2(expression, n)) {
            if (n == 0)
                return nullptr;
            index = n - 1;
        } else {
            for (HXControl *child : HXDL_ring(controls)) {
                HXControl *found = child->findname(otype, expression);
                if (found != nullptr)
                    return found;
            }
            return nullptr;
        }
    } else
        return nullptr;
    // One counter is shared by the whole walk. Each child lowers it by the matches it holds,
    // nested ones included, so the next child goes on where the last one stopped.
    uint2 left = (uint2)index;
    for (HXControl *child : HXDL_ring(controls)) {
        HXControl *found = child->findnum(otype, left);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// Counts n down through the group and then its children, depth first, the same order in which
// count counts up. Looking for CT_GROUP with n at 1, the outer group lowers it to 0 and the first
// group inside it is returned. On failure n keeps what is left, for the caller's next sibling.
HXControl *HXGroup::findnum(Chunk_term kind, uint2 &n)
{
    if (kind == CT_GROUP || kind == CT_CONTROL) {
        if (n == 0)
            return this;
        n--;
    }
    if (controls == nullptr)
        return nullptr;
    for (HXControl *child : HXDL_ring(controls)) {
        HXControl *found = child->findnum(kind, n);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// The group answers before its children, so of two nested groups with the same name the outer one
// is found.
HXControl *HXGroup::findname(Chunk_term kind, const HXString &cname)
{
    if ((kind == CT_GROUP || kind == CT_CONTROL) && HXU_matchname(cname, CT_GROUP, name))
        return this;
    if (controls == nullptr)
        return nullptr;
    for (HXControl *child : HXDL_ring(controls)) {
        HXControl *found = child->findname(kind, cname);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// With alt set, the alternative id matches too and the children are searched. Without it the
// search ends at this group, except for images, which are looked for inside it in either case.
HXControl *HXGroup::findid(Chunk_term kind, uint4 id, Boolean alt)
{
    if ((kind == CT_GROUP || kind == CT_CONTROL) && (id == obj_id || (alt && id == altid)))
        return this;
    if ((!alt && kind != CT_IMAGE) || controls == nullptr)
        return nullptr;
    for (HXControl *child : HXDL_ring(controls)) {
        HXControl *found = child->findid(kind, id, alt);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// Adds to n and returns true once stop has been reached, which ends the walk in the groups outside
// as well. The group counts itself before it compares itself with stop, so the total is stop's
// position counted from 1.
Boolean HXGroup::count(Chunk_term kind, HXObject *stop, uint4 &n)
{
    // Cards are not inside a group; these are the cards that have it as background. n is set here
    // rather than added to, and true keeps an outer walk from going on.
    if (kind == CT_CARD) {
        HXStack *stack = getstack();
        if (stack != nullptr) {
            HXCardfilter placing;
            placing.backgroundid = getid();
            n = stack->countcards(placing, stop);
        }
        return true;
    }
    if (kind == CT_GROUP || kind == CT_CONTROL)
        n++;
    if (stop == this)
        return true;
    if (controls == nullptr)
        return false;
    for (HXControl *child : HXDL_ring(controls)) {
        if (child->count(kind, stop, n))
            return true;
    }
    return false;
}

// Per-card content and fonts, passed to the children.

HXCdata *HXGroup::getdata(uint4 cardid, Boolean clone)
{
    HXCdata *list = nullptr;
    if (controls == nullptr)
        return nullptr;
    for (HXControl *child : HXDL_ring(controls)) {
        HXCdata *data = child->getdata(cardid, clone);
        if (data != nullptr)
            data->appendto(list);
    }
    return list;
}

// The list is passed by reference, so what one child changes in it is what the next one sees. The
// walk has the same order as the one in getdata.
void HXGroup::replacedata(HXCdata *&data, uint4 cardid)
{
    if (controls == nullptr)
        return;
    for (HXControl *child : HXDL_ring(controls))
        child->replacedata(data, cardid);
}

void HXGroup::compactdata()
{
    if (controls == nullptr)
        return;
    for (HXControl *child : HXDL_ring(controls))
        child->compactdata();
}

void HXGroup::installaccels(HXStack *stack)
{
    if (controls == nullptr)
        return;
    for (HXControl *child : HXDL_ring(controls))
        child->installaccels(stack);
}

void HXGroup::removeaccels(HXStack *stack)
{
    for (HXControl *child : HXDL_ring(controls))
        child->removeaccels(stack);
}

void HXGroup::resetfontindex(HXStack *oldstack)
{
    if (controls != nullptr) {
        for (HXControl *child : HXDL_ring(controls))
            child->resetfontindex(oldstack);
    }
    HXControl::resetfontindex(oldstack);
}

// Geometry.

void HXGroup::labelmetrics(int2 &ascent, int2 &descent)
{
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    getfontatts(fname, height, size, style, font);
    // Without font metrics: three quarters of the size above the baseline.
    ascent = (int2)((size * 3 + 3) / 4);
    descent = (int2)(size - ascent);
}

// The visible children's rectangle, or an empty one inside the margins.
static HXRectangle childrenrect(const HXRectangle &rect, int2 left, int2 top,
                                HXControl *controls)
{
    HXRectangle r;
    HXU_set_rect(r, (int2)(rect.x + left), (int2)(rect.y + top), 0, 0);
    if (controls == nullptr)
        return r;
    for (HXControl *child : HXDL_ring(controls)) {
        if (child->getflag(OF_VISIBLE)) {
            // A width of 0 means that nothing has been gathered yet. The first visible child
            // replaces the starting point instead of being joined to it, or the group's own corner
            // would stretch the result.
            if (r.width == 0)
                r = child->getrect();
            else
                r = HXU_union_rect(child->getrect(), r);
        }
    }
    return r;
}

// The bare content, without the margins and border that fitrect adds. load needs it in this form
// to compare it with the stored rectangle.
void HXGroup::computecrect()
{
    minrect = childrenrect(rect, leftmargin, topmargin, controls);
}

// Works outward from the content. Children at 50,60 measuring 100 by 40, with margins of 4, give
// 46,56 and 108 by 48; a border of 2 then widens that to 44,54 and 112 by 52.
HXRectangle HXGroup::fitrect() const
{
    HXRectangle r = childrenrect(rect, leftmargin, topmargin, controls);
    r.x = (int2)(r.x - leftmargin);
    r.y = (int2)(r.y - topmargin);
    r.width = (uint2)(r.width + leftmargin + rightmargin);
    r.height = (uint2)(r.height + topmargin + bottommargin);
    if (getflag(OF_SHOW_BORDER))
        r = HXU_reduce_rect(r, (int2)-borderwidth);
    return r;
}

// Fits the group to its children after they change, and returns true when the group's own
// rectangle changed. An unlocked group takes the new size; a locked one keeps its rectangle and
// adjusts the content and the bars instead.
Boolean HXGroup::computeminrect()
{
    HXRectangle oldrect = rect;
    HXRectangle oldmin = minrect;
    minrect = fitrect();
    Boolean bars = getflag(CF_HSCROLLBAR | CF_VSCROLLBAR);
    if (!getflag(OF_LOCK_LOCATION)) {
        rect = minrect;
        if (getflag(GF_SHOW_NAME)) {
            int2 ascent, descent;
            labelmetrics(ascent, descent);
            // The name's row takes the place of the top border, so the border's width is not added
            // twice. With 12 point text and a border of 2, the group grows upward by 10.
            int2 grow = (int2)(ascent + descent - borderwidth);
            rect.y = (int2)(rect.y - grow);
            rect.height = (uint2)(rect.height + grow);
        }
        if (getflag(CF_HSCROLLBAR))
            rect.height = (uint2)(rect.height + scrollbarwidth);
        if (getflag(CF_VSCROLLBAR))
            rect.width = (uint2)(rect.width + scrollbarwidth);
        // The rectangle now holds the whole content, so there is nothing left to scroll. The bars
        // are placed after this, from the final rectangle.
        hoffset = voffset = 0;
        setsbrects();
    } else {
        boundcontrols();
        resetscrollbars(false);
    }
    if (sameRect(oldrect, rect)) {
        // The outside is unchanged, but content that grew or shrank behind the bars still has to
        // be drawn again.
        if (bars && !sameRect(oldmin, minrect) && opened != 0)
            redrawme(rect, true);
        return false;
    }
    // The union covers the area the group left as well as the one it now fills. The group draws it
    // itself only when resizeparent returns false.
    HXRectangle area = HXU_union_rect(oldrect, rect);
    if (!resizeparent() && opened != 0)
        redrawme(area, true);
    moved();
    return true;
}

// Lets the stack follow a menu bar whose group changed place or size. While opened is 0 it does
// nothing.
void HXGroup::moved()
{
    HXStack *stack = opened != 0 ? getstack() : nullptr;
    if (stack != nullptr)
        stack->followmenubar();
}

// Closes a gap between the group's left or top edge and its content. With the group at 10 and the
// content starting at 30, the children move left by 20 and minrect with them. Content that starts
// before the edge is merely scrolled and is left alone.
void HXGroup::boundcontrols()
{
    if (!getflag(CF_HSCROLLBAR | CF_VSCROLLBAR) || controls == nullptr)
        return;
    int4 dx = minrect.x - rect.x > 0 ? minrect.x - rect.x : 0;
    int4 dy = minrect.y - rect.y > 0 ? minrect.y - rect.y : 0;
    if (dx == 0 && dy == 0)
        return;
    for (HXControl *child : HXDL_ring(controls)) {
        HXRectangle r = child->getrect();
        r.x = (int2)(r.x - dx);
        r.y = (int2)(r.y - dy);
        child->setrect(r);
    }
    minrect.x = (int2)(minrect.x - dx);
    minrect.y = (int2)(minrect.y - dy);
}

// The part of the rectangle in which children show: below the name, clear of the bars and inside
// the border. The sizes are unsigned, so they stop at 0; a height of 10 less a bar of 16 would
// otherwise become 65530.
HXRectangle HXGroup::getgrect()
{
    HXRectangle g = rect;
    if (getflag(GF_SHOW_NAME)) {
        int2 ascent, descent;
        labelmetrics(ascent, descent);
        g.y = (int2)(g.y + ascent);
        g.height = (uint2)(g.height > ascent ? g.height - ascent : 0);
    }
    if (getflag(CF_HSCROLLBAR))
        g.height = (uint2)(g.height > scrollbarwidth ? g.height - scrollbarwidth : 0);
    if (getflag(CF_VSCROLLBAR))
        g.width = (uint2)(g.width > scrollbarwidth ? g.width - scrollbarwidth : 0);
    if (getflag(OF_SHOW_BORDER))
        g = HXU_reduce_rect(g, (int2)borderwidth);
    return g;
}

// Handles two different changes. When the right or bottom edge moves outside a sizing drag, the
// children travel with the group. Otherwise they stay where they are on the card, and the scroll
// offsets take up the shift.
void HXGroup::setrect(const HXRectangle &nrect)
{
    if (controls == nullptr) {
        rect = nrect;
        setsbrects();
        moved();
        return;
    }
    Boolean edges = rect.x + rect.width != nrect.x + nrect.width
        || rect.y + rect.height != nrect.y + nrect.height;
    if (!getstate(CS_SIZE) && edges) {
        // The children move with the group, unscrolled, without redrawing.
        uint1 oldopened = opened;
        // With opened at 0 the group passes for closed, which keeps the steps below from drawing
        // half-finished states. The real value must be put back on the way out.
        opened = 0;
        int4 h = hoffset, v = voffset;
        // The offsets are taken out first and put back once the new rectangle is set, so the
        // scroll position is applied to the new size. resetscrollbars then adjusts the bars.
        hscroll(-hoffset);
        vscroll(-voffset, false);
        int2 dx = (int2)(nrect.x - rect.x), dy = (int2)(nrect.y - rect.y);
        for (HXControl *child : HXDL_ring(controls)) {
            HXRectangle r = child->getrect();
            r.x = (int2)(r.x + dx);
            r.y = (int2)(r.y + dy);
            child->setrect(r);
        }
        minrect.x = (int2)(minrect.x + dx);
        minrect.y = (int2)(minrect.y + dy);
        rect = nrect;
        setsbrects();
        hscroll(h);
        vscroll(v, false);
        resetscrollbars(false);
        // Restored before moved is called, because moved ignores a group whose opened is 0.
        opened = oldopened;
        moved();
        return;
    }
    // The children did not move, so the offset makes up the difference: a left edge dragged from
    // 100 to 90 adds 10 to hoffset. boundcontrols then removes any gap this opened at the left or
    // top.
    hoffset += rect.x - nrect.x;
    voffset += rect.y - nrect.y;
    rect = nrect;
    setsbrects();
    boundcontrols();
    moved();
}

// Opening and closing, copies and deletion.

void HXGroup::open()
{
    HXControl::open();
    for (HXControl *child : HXDL_ring(controls))
        child->open();
    if (hscrollbar != nullptr) {
        hscrollbar->open();
        // The bar's real thickness replaces the stored width before computeminrect below makes
        // room for it.
        scrollbarwidth = hscrollbar->getrect().height;
    }
    if (vscrollbar != nullptr) {
        vscrollbar->open();
        scrollbarwidth = vscrollbar->getrect().width;
    }
    // Done for the first opening alone; a further one must not disturb a focus or a scroll
    // position already in use.
    if (opened == 1) {
        mousegrab = false;
        mfocusedchild = kfocused = savedkfocus = keychild = nullptr;
        computeminrect();
        setsbrects();
    }
}

void HXGroup::close()
{
    if (opened == 0)
        return;
    // A child closing may send messages whose handlers delete children.
    if (controls != nullptr)
        for (HXControl *child : HXW_children(this))
            child->close();
    if (vscrollbar != nullptr)
        vscrollbar->close();
    if (hscrollbar != nullptr)
        hscrollbar->close();
    // The group's own part closes last, so the children and bars close while the group still
    // counts as open.
    HXControl::close();
}

HXControl *HXGroup::clone(Boolean attach, Object_pos where)
{
    HXGroup *copy = new HXGroup(*this);
    if (attach) {
        copy->attach(where);
        HXCard *card = getcard();
        if (card != nullptr)
            (void)card->message(HXnewbackgroundstring);
    }
    return copy;
}

// A group counts as running when a script runs in it or anywhere inside it, at any depth. del
// relies on this to refuse while a child's handler is still active.
Boolean HXGroup::running(const HXControl *control)
{
    return control->getscriptdepth() != 0
           || (control->gettype() == CT_GROUP
               && ringrunning(static_cast<const HXGroup *>(control)->controls));
}

Boolean HXGroup::ringrunning(HXControl *list)
{
    for (HXControl *c : HXDL_ring(list)) {
        if (running(c))
            return true;
    }
    return false;
}

// The levels a control adds: 0 for a plain control, 1 for a group without groups in it, 2 for a
// group that holds one. The value stops at 65535 so that it cannot wrap round to a small number
// and pass fits.
uint2 HXGroup::nesting(const HXControl *control)
{
    if (control->gettype() != CT_GROUP)
        return 0;
    uint4 inside = ringnesting(static_cast<const HXGroup *>(control)->controls);
    return (uint2)HXU_min((int4)inside + 1, 65535);
}

uint2 HXGroup::ringnesting(const HXControl *list)
{
    uint2 most = 0;
    for (const HXControl *c : HXDL_ring(list)) {
        uint2 n = nesting(c);
        if (n > most)
            most = n;
    }
    return most;
}

// Counts the groups a control placed in owner would be inside, owner included. From the card of a
// stack that is editing a group, the walk goes on into that group, since the children return there
// later.
uint2 HXGroup::depthof(const HXObject *owner)
{
    uint2 depth = 0;
    bool edited = false;
    const HXObject *o = owner;
    while (o != nullptr) {
        if (o->gettype() == CT_GROUP) {
            depth++;
            o = o->getparent();
            continue;
        }
        // While a group is edited its children stand on the stack's only card; the group
        // itself may stand on that card too, so it is gone into once.
        const HXObject *s = o->gettype() == CT_CARD ? o->getparent() : nullptr;
        const HXStack *stack = s != nullptr && s->gettype() == CT_STACK
                                   ? static_cast<const HXStack *>(s) : nullptr;
        if (edited || stack == nullptr || stack->getediting() == nullptr)
            break;
        edited = true;
        o = stack->getediting();
    }
    return depth;
}

// Adds the depth of the place to the levels of what goes in: a group holding one group, put two
// groups deep, makes 4. The sum is taken in 32 bits so that it cannot overflow.
bool HXGroup::fits(const HXObject *owner, uint2 levels)
{
    return (uint4)depthof(owner) + levels <= HX_MAX_GROUP_DEPTH;
}

Boolean HXGroup::del()
{
    if (getflag(GF_CANT_DELETE)) {
        HXeerror->add(EE_OBJECT_CANTDELETE, 0, 0);
        return false;
    }
    // Checked before anything is changed, so a refusal leaves the group and the clipboard as they
    // were.
    if (ringrunning(controls)) {
        HXeerror->add(EE_OBJECT_CANTDELETE, 0, 0);
        return false;
    }
    if (controls != nullptr) {
        for (HXControl *child : HXDL_ring(controls)) {
            if (child->gettype() == CT_FIELD && HXclipboard != nullptr)
                HXclipboard->clearmatch(child);
        }
    }
    // The group keeps its rectangle (a locked group could not recover it); the card it
    // leaves is redrawn whole.
    HXCard *card = getcard();
    // The card is fetched before this call because the group may not lead to it afterwards. The
    // group object itself outlives the call and is still asked for its stack.
    if (!HXControl::del())
        return false;
    HXStack *stack = getstack();
    if (stack != nullptr && card != nullptr) {
        stack->redraw(card->getrect());
        stack->followmenubar();
    }
    return true;
}

// The record.

IO_stat HXGroup::save(IO_header *stream)
{
    IO_stat stat;
    // Both flags are brought up to date before HXObject::save, because load decides by them
    // whether the label and the margins follow. The margins go out as left, right, top, bottom,
    // and load must read them in that order.
    setflag(label != nullptr, GF_HAS_LABEL);
    setflag(leftmargin != HX_DEFAULT_MARGIN || rightmargin != HX_DEFAULT_MARGIN
                || topmargin != HX_DEFAULT_MARGIN || bottommargin != HX_DEFAULT_MARGIN,
            GF_HAS_MARGINS);
    if ((stat = IO_write_uint1(TAG_GROUP, stream)) != IO_NORMAL
        || (stat = HXObject::save(stream)) != IO_NORMAL)
        return stat;
    if ((flags & GF_HAS_LABEL) && (stat = IO_write_string(label, stream, 2)) != IO_NORMAL)
        return stat;
    if (flags & GF_HAS_MARGINS) {
        if ((stat = IO_write_int2(leftmargin, stream)) != IO_NORMAL
            || (stat = IO_write_int2(rightmargin, stream)) != IO_NORMAL
            || (stat = IO_write_int2(topmargin, stream)) != IO_NORMAL
            || (stat = IO_write_int2(bottommargin, stream)) != IO_NORMAL)
            return stat;
    }
    if ((stat = savepsets(stream)) != IO_NORMAL)
        return stat;
    // The children are stored where they lie unscrolled.
    int4 h = hoffset, v = voffset;
    // The group is scrolled back for the time of writing and restored below even when a write
    // fails, so that an error does not leave the content moved.
    vscroll(-voffset, false);
    hscroll(-hoffset);
    // The vertical bar goes before the horizontal one, and both before the children. load tells
    // them apart by this order and the group's flags alone, as they share one tag.
    if (vscrollbar != nullptr)
        stat = vscrollbar->save(stream);
    if (stat == IO_NORMAL && hscrollbar != nullptr)
        stat = hscrollbar->save(stream);
    if (stat == IO_NORMAL) {
        for (HXControl *child : HXDL_ring(controls)) {
            stat = child->save(stream);
            if (stat != IO_NORMAL)
                break;
        }
    }
    vscroll(v, false);
    hscroll(h);
    if (stat != IO_NORMAL)
        return stat;
    return IO_write_uint1(TAG_GROUP_END, stream);
}

namespace {

// The groups being read, one inside the other.
uint2 loaddepth = 0;

// Counts the depth for as long as one load runs. The destructor lowers it on each way out, so a
// failed read does not leave the count too high for the next group.
struct Loadlevel {
    Loadlevel() { loaddepth++; }
    ~Loadlevel() { loaddepth--; }
    Loadlevel(const Loadlevel &) = delete;
    Loadlevel &operator=(const Loadlevel &) = delete;
};

} // namespace

IO_stat HXGroup::load(IO_header *stream, const char *version)
{
    Loadlevel level;
    // Tested before anything is read, so a file with groups nested too deeply ends in an error
    // instead of using up the call stack.
    if (!HX_group_depth_ok(loaddepth))
        return IO_ERROR;
    IO_stat stat = HXObject::load(stream, version);
    if (stat != IO_NORMAL)
        return stat;
    if (flags & GF_HAS_LABEL) {
        char *text = nullptr;
        if ((stat = IO_read_string(text, stream, 2)) != IO_NORMAL)
            return stat;
        delete[] label;
        label = text;
    }
    if (flags & GF_HAS_MARGINS) {
        if ((stat = IO_read_int2(&leftmargin, stream)) != IO_NORMAL
            || (stat = IO_read_int2(&rightmargin, stream)) != IO_NORMAL
            || (stat = IO_read_int2(&topmargin, stream)) != IO_NORMAL
            || (stat = IO_read_int2(&bottommargin, stream)) != IO_NORMAL)
            return stat;
        if (leftmargin == HX_DEFAULT_MARGIN && rightmargin == HX_DEFAULT_MARGIN
            && topmargin == HX_DEFAULT_MARGIN && bottommargin == HX_DEFAULT_MARGIN)
            flags &= ~(uint4)GF_HAS_MARGINS;
    }
    if ((stat = loadpsets(stream)) != IO_NORMAL)
        return stat;
    while (true) {
        uint1 tag;
        if ((stat = IO_read_uint1(&tag, stream)) != IO_NORMAL)
            return stat;
        if (tag == TAG_GROUP_END) {
            // In records of version 1.0, a group whose rectangle is exactly that of its content
            // has no room for a border, so the border and the fill are dropped.
            if (version != nullptr && strncmp(version, "1.0", 3) == 0) {
                computecrect();
                if (sameRect(rect, minrect))
                    flags &= ~(uint4)(OF_SHOW_BORDER | OF_OPAQUE);
            }
            return IO_NORMAL;
        }
        // The byte belongs to whatever comes after the group. Stepping back by one lets the next
        // reader find it, and the group ends here without an end tag.
        if (!childtag(tag))
            return HXS_seek_cur(stream, -1);
        HXControl *child = HXControl::newcontrol(tag);
        // A kind this build cannot read: the rest of the record cannot be found.
        if (child == nullptr)
            return IO_ERROR;
        child->setparent(this);
        if ((stat = child->load(stream, version)) != IO_NORMAL) {
            // The child is not in the ring yet, so nothing else would free it. Children read
            // earlier stay with the group.
            delete child;
            return stat;
        }
        // The first scrollbar record goes to the vertical bar if the group has one, the next to
        // the horizontal bar. Further scrollbars are ordinary children and join the ring.
        if (tag == TAG_SCROLLBAR && getflag(CF_VSCROLLBAR) && vscrollbar == nullptr) {
            vscrollbar = child;
            scrollbarwidth = child->getrect().width;
            child->allowmessages(false);
        } else if (tag == TAG_SCROLLBAR && getflag(CF_HSCROLLBAR) && hscrollbar == nullptr) {
            hscrollbar = child;
            child->allowmessages(false);
        } else
            child->appendto(controls);
    }
}

// Drawing and hit tests.

void HXGroup::draw(HXDC *dc, const HXRectangle &dirty)
{
    if (opened == 0 || (!getflag(OF_VISIBLE) && !HXshowinvisibles))
        return;
    if (getflag(OF_OPAQUE)) {
        setforeground(dc, DI_BACK, false);
        dc->fillrect(rect);
    }
    // Children are held to the inner rectangle, so scrolled content does not spill over the name,
    // the border or the bars.
    HXRectangle inner = HXU_intersect_rect(dirty, getgrect());
    if (inner.width != 0 && inner.height != 0) {
        for (HXControl *child : HXDL_ring(controls))
            child->redraw(dc, inner);
    }
    HXRectangle clip = HXU_intersect_rect(dirty, rect);
    if (clip.width != 0 && clip.height != 0) {
        for (HXControl *bar : {getflag(CF_HSCROLLBAR) ? hscrollbar : nullptr,
                               getflag(CF_VSCROLLBAR) ? vscrollbar : nullptr})
            if (bar != nullptr)
                bar->redraw(dc, clip);
        dc->setclip(clip);
    }
    // The border is drawn after the children and the bars, and so lies on top where they meet.
    drawbord(dc, dirty);
    dc->clearclip();
}

void HXGroup::drawbord(HXDC *dc, const HXRectangle &)
{
    const char *text = label != nullptr ? label : name;
    // With no name to show, the border is a closed frame. Otherwise it is drawn by hand below,
    // with a gap for the text.
    if (!getflag(GF_SHOW_NAME) || text == nullptr) {
        if (getflag(OF_SHOW_BORDER)) {
            if (getflag(OF_3D))
                draw3d(dc, rect, ETCH_SUNKEN, borderwidth);
            else
                drawborder(dc, rect, borderwidth);
        }
    } else {
        const char *fname;
        uint2 height, size, style;
        HXFontStruct *font;
        getfontatts(fname, height, size, style, font);
        dc->setfont(fname, size, style, font);
        uint2 length = (uint2)strlen(text);
        int4 textwidth = dc->textwidth(font, text, length);
        int2 ascent, descent;
        labelmetrics(ascent, descent);
        HXRectangle f = rect;
        // The frame starts half the ascent lower, so that its top line runs through the middle of
        // the text rather than above it.
        f.y = (int2)(f.y + ascent / 2);
        f.height = (uint2)(f.height > ascent / 2 ? f.height - ascent / 2 : 0);
        int4 b = borderwidth, n = b / 2;
        int4 L = f.x, T = f.y, R = L + f.width, B = T + f.height;
        int4 tx = rect.x + 6 + b;
        if (getflag(OF_SHOW_BORDER) && b > 1) {
            // Each pass draws one line of the border's outer half, and in 3D its highlight n
            // pixels further on. A border of 4 takes two passes. With a border of 2 and a right
            // edge R of 110, the dark line stands at 108 and the light one at 109.
            for (int4 i = 0; i < n; i++) {
                setforeground(dc, getflag(OF_3D) ? DI_BOTTOM : DI_BORDER, false);
                // One open line that starts left of the text, runs round the group and ends right
                // of it. The gap is the text's width plus 4, and the text starts 2 inside it.
                HXPoint p[6] = {{(int2)tx, (int2)(T + i)},
                                {(int2)(L + i), (int2)(T + i)},
                                {(int2)(L + i), (int2)(B - n - 1 - i)},
                                {(int2)(R - n - 1 - i), (int2)(B - n - 1 - i)},
                                {(int2)(R - n - 1 - i), (int2)(T + i)},
                                {(int2)(tx + textwidth + 4), (int2)(T + i)}};
                dc->drawlines(p, 6);
                if (getflag(OF_3D)) {
                    setforeground(dc, DI_TOP, false);
                    HXSegment s[5] = {
                        {(int2)tx, (int2)(T + n + i), (int2)(L + n + i), (int2)(T + n + i)},
                        {(int2)(L + n + i), (int2)(T + b + i), (int2)(L + n + i),
                         (int2)(B - b - 1 - i)},
                        {(int2)(L + i), (int2)(B - 1 - i), (int2)(R - 1 - i), (int2)(B - 1 - i)},
                        {(int2)(R - 1 - i), (int2)(B - n - 1 - i), (int2)(R - 1 - i),
                         (int2)(T + i)},
                        {(int2)(R - b - 1 - i), (int2)(T + n + i), (int2)(tx + textwidth + 4),
                         (int2)(T + n + i)}};
                    dc->drawsegments(s, 5);
                }
            }
        }
        setforeground(dc, DI_FORE, false);
        dc->drawtext((int2)(tx + 2), (int2)(rect.y + n + ascent - 2), text, length, font, false);
    }
    if (getstate(CS_SELECTED))
        drawselected(dc);
}

// Tells whether area, which belongs to target, is free of controls drawn over it. Children are
// drawn in ring order, so the ones after target lie above it. The parent is then asked the same
// about this group, up to the top.
Boolean HXGroup::clearabove(HXControl *target, const HXRectangle &area)
{
    if ((!getflag(OF_VISIBLE) && !HXshowinvisibles) || !HXU_rect_in_rect(area, getgrect()))
        return false;
    if (controls != nullptr) {
        bool above = false;
        for (HXControl *child : HXDL_ring(controls)) {
            if (above && child->isvisible()) {
                HXRectangle i = HXU_intersect_rect(child->getrect(), area);
                if (i.width != 0 && i.height != 0)
                    return false;
            }
            if (child == target)
                above = true;
        }
    }
    return parent == nullptr ? true : parent->clearabove(this, area);
}

// A group is hit only where one of its bars or children is, so a click on the empty space between
// them is not the group's. A group without children is hit anywhere in its own area, or it could
// not be picked at all.
Boolean HXGroup::maskrect(const HXRectangle &srect)
{
    if (!HXControl::maskrect(srect))
        return false;
    for (HXControl *bar : {getflag(CF_VSCROLLBAR) ? vscrollbar : nullptr,
                           getflag(CF_HSCROLLBAR) ? hscrollbar : nullptr})
        if (bar != nullptr) {
            HXRectangle i = HXU_intersect_rect(srect, bar->getrect());
            if (i.width != 0 && i.height != 0)
                return true;
        }
    if (controls == nullptr)
        return true;
    for (HXControl *child : HXDL_ring(controls)) {
        if (child->maskrect(srect))
            return true;
    }
    return false;
}
