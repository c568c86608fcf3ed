// The control base: focus, mouse routing, the pointer tool's editing, deletion, the
// clipboard and undo of one control, and the kinds the engine can make.
#include "objects/HXControl.h"

#include "controls/HXButton.h"
#include "controls/HXColorPalette.h"
#include "controls/HXEPS.h"
#include "controls/HXGraphic.h"
#include "controls/HXMagnify.h"
#include "controls/HXPlayer.h"
#include "controls/HXScrollbar.h"
#include "fields/HXField.h"
#include "images/HXImage.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXColors.h"
#include "foundation/HXDC.h"
#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCliplist.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "screen/HXKeys.h"
#include "script/HXHandler.h"
#include "script/HXStatement.h"
#include "stacks/HXStack.h"
#include "stacks/HXTooltip.h"

namespace {



// The deletion messages of the kinds; fields first make the clipboard forget their text.
struct Deletemessage {
    Chunk_term kind;
    const char *first;
    // Null for kinds with a single message; del sends this one after the first, so a group gets
    // the group message and then the background one.
    const char *second;
};
// Kinds without a row, such as the magnifier and the color palette, are deleted without a message.
const Deletemessage deletemessages[] = {
    {CT_GROUP, HXdeletegroupstring, HXdeletebackgroundstring},
    {CT_BUTTON, HXdeletebuttonstring, nullptr},
    {CT_SCROLLBAR, HXdeletescrollbarstring, nullptr},
    {CT_PLAYER, HXdeleteplayerstring, nullptr},
    {CT_IMAGE, HXdeleteimagestring, nullptr},
    {CT_GRAPHIC, HXdeletegraphicstring, nullptr},
    {CT_EPS, HXdeleteepsstring, nullptr},
    {CT_FIELD, HXdeletefieldstring, nullptr},
};

// The kinds of controls: how a record introduces them, the tool that makes them and their
// template.
HXControl *makebutton()
{
    return new HXButton;
}
HXControl *buttontemplate()
{
    return HXtemplatebutton;
}
HXControl *makegroup()
{
    return new HXGroup;
}
HXControl *grouptemplate()
{
    return HXtemplategroup;
}
HXControl *makefield()
{
    return new HXField;
}
HXControl *fieldtemplate()
{
    return HXtemplatefield;
}
HXControl *makeimage()
{
    return new HXImage;
}
HXControl *imagetemplate()
{
    return HXtemplateimage;
}
HXControl *makemagnifier()
{
    return new HXMagnify;
}
// A magnifier is read from a stack, never made by create: it has no template.
HXControl *magnifiertemplate()
{
    return nullptr;
}
HXControl *makeplayer()
{
    return new HXPlayer;
}
HXControl *playertemplate()
{
    return HXtemplateplayer;
}
HXControl *makecolors()
{
    return new HXColors;
}
HXControl *makeeps()
{
    return new HXEPS;
}
HXControl *epstemplate()
{
    return HXtemplateeps;
}
HXControl *makegraphic()
{
    return new HXGraphic;
}
HXControl *graphictemplate()
{
    return HXtemplategraphic;
}
HXControl *makescrollbar()
{
    return new HXScrollbar;
}
HXControl *scrollbartemplate()
{
    return HXtemplatescrollbar;
}
struct Controlkind {
    uint1 tag;
    Chunk_term kind;
    Tool tool;
    HXControl *(*make)();
    HXControl *(*templ)();
};
// newcontrol and iscontroltag search the same rows, so a tag that iscontroltag accepts is one
// newcontrol can make. A null last column means the kind has no template.
const Controlkind controlkinds[] = {
    {5, CT_GROUP, T_UNDEFINED, makegroup, grouptemplate},
    {HX_BUTTON_TAG, CT_BUTTON, T_BUTTON, makebutton, buttontemplate},
    {HX_COLOR_PALETTE_TAG, CT_COLOR_PALETTE, T_UNDEFINED, makecolors, nullptr},
    {HX_EPS_TAG, CT_EPS, T_UNDEFINED, makeeps, epstemplate},
    {HX_FIELD_TAG, CT_FIELD, T_FIELD, makefield, fieldtemplate},
    {HX_GRAPHIC_TAG, CT_GRAPHIC, T_GRAPHIC, makegraphic, graphictemplate},
    {HX_IMAGE_TAG, CT_IMAGE, T_IMAGE, makeimage, imagetemplate},
    {HX_MAGNIFIER_TAG, CT_MAGNIFIER, T_UNDEFINED, makemagnifier, magnifiertemplate},
    {HX_PLAYER_TAG, CT_PLAYER, T_PLAYER, makeplayer, playertemplate},
    {HX_SCROLLBAR_TAG, CT_SCROLLBAR, T_SCROLLBAR, makescrollbar, scrollbartemplate},
};

// The creation tools and the kinds they make.
struct Toolkind {
    Tool tool;
    Chunk_term kind;
};
const Toolkind toolkinds[] = {
    {T_BUTTON, CT_BUTTON}, {T_FIELD, CT_FIELD},         {T_GRAPHIC, CT_GRAPHIC},
    {T_IMAGE, CT_IMAGE},   {T_SCROLLBAR, CT_SCROLLBAR}, {T_PLAYER, CT_PLAYER},
};

bool creationtool(Tool t)
{
    for (const Toolkind &k : toolkinds)
        if (k.tool == t)
            return true;
    return false;
}

// CT_CONTROL asks for a control of whatever kind; otherwise the kinds must be equal.
Boolean kindmatches(Chunk_term mine, Chunk_term asked)
{
    return asked == CT_CONTROL || asked == mine;
}

} // namespace

// The control the mouse is in: set at the end of enter, cleared by munfocus, close and the
// destructor so that it never outlives its control.
HXControl *HXControl::mfocused = nullptr;
// Shared by all controls, as one drag runs at a time. grab stores the pointer's distance from the
// top left corner here, sizehandles its distance from the edge being dragged; mfocus and
// continuesize read them back.
int2 HXControl::xoffset = 0;
int2 HXControl::yoffset = 0;


HXControl::HXControl()
    : leftmargin(HX_DEFAULT_MARGIN), rightmargin(HX_DEFAULT_MARGIN),
      topmargin(HX_DEFAULT_MARGIN), bottommargin(HX_DEFAULT_MARGIN)
{
    // No location yet.
    rect.x = -1;
    rect.y = -1;
    // A starting size; the location of -1, -1 above is what attach tests before it centers a
    // control on its card.
    rect.width = 16 * HX_SIZE_UNIT;
    rect.height = 4 * HX_SIZE_UNIT;
    // Outside the control until the mouse first moves.
    mx = (int2)(rect.x - 1);
    my = (int2)(rect.y - 1);
}

HXControl::HXControl(const HXControl &cref)
    : HXObject(cref), leftmargin(cref.leftmargin), rightmargin(cref.rightmargin),
      topmargin(cref.topmargin), bottommargin(cref.bottommargin)
{
    // While focused under Motif the source's rectangle is larger by the focus border (see kfocus).
    // The copy starts without focus, so it takes the border off again; otherwise it would stay too
    // large for good.
    if (cref.getstate(CS_KFOCUSED) && HXlook == LF_MOTIF
        && !getextraflag(EF_NO_FOCUS_BORDER)) {
        rect = HXU_reduce_rect(rect, HX_FOCUS_BORDER);
        setstate(false, CS_KFOCUSED);
    }
    mx = (int2)(rect.x - 1);
    my = (int2)(rect.y - 1);
}

HXControl::~HXControl()
{
    // Undoes each open still counted. In a destructor the call reaches HXControl::close, not the
    // override of a derived kind, whose part of the object is already gone.
    while (opened != 0)
        close();
    if (HXscreen != nullptr)
        HXscreen->stopmove(this, false);
    // A control that is not open skips the loop above, and enter sends a message through this
    // pointer, so it must be cleared here as well.
    if (mfocused == this)
        mfocused = nullptr;
}

// The kinds.

HXControl *HXControl::newcontrol(uint1 tag)
{
    // An unknown tag gives null, so a caller reading records has to test the result.
    for (const Controlkind &k : controlkinds)
        if (k.tag == tag)
            return k.make();
    return nullptr;
}

bool HXControl::iscontroltag(uint1 tag)
{
    for (const Controlkind &k : controlkinds)
        if (k.tag == tag)
            return true;
    return false;
}

HXControl *HXControl::gettemplate(Chunk_term kind)
{
    // Null has three sources: a kind without a template function, one whose function returns null
    // (the magnifier), and a kind that is not in the table.
    for (const Controlkind &k : controlkinds)
        if (k.kind == kind)
            return k.templ != nullptr ? k.templ() : nullptr;
    return nullptr;
}

Chunk_term HXControl::kindoftool(Tool tool)
{
    for (const Toolkind &k : toolkinds)
        if (k.tool == tool)
            return k.kind;
    // Tools that make nothing, such as T_BROWSE and T_POINTER, end here.
    return CT_UNDEFINED;
}

// Opening and closing.

void HXControl::open()
{
    // The first open drops leftovers of an earlier showing, such as focus, a drag or a grab, and
    // keeps the three bits named. Further opens leave the state alone, as the control may be in
    // use by then.
    if (opened == 0)
        state &= CS_NO_MESSAGES | CS_MESSAGES_KEPT | CS_SELECTED;
    HXObject::open();
}

void HXControl::close()
{
    // Unlike munfocus this sends no mouse leave message.
    if (mfocused == this)
        mfocused = nullptr;
    HXObject::close();
}

// Keyboard focus.

void HXControl::kfocus()
{
    if (!getflag(OF_TRAVERSAL_ON))
        return;
    setstate(true, CS_KFOCUSED);
    if (HXlook == LF_MOTIF && !getextraflag(EF_NO_FOCUS_BORDER)) {
        // A negative reduction enlarges: while focused, rect itself includes the border. kunfocus,
        // the copy constructor and gettransient rely on the same condition, so the four must
        // change together.
        rect = HXU_reduce_rect(rect, -HX_FOCUS_BORDER);
        redrawme(rect, false);
    }
    (void)message(HXfocusinstring);
}

void HXControl::kunfocus()
{
    // select and start call this whether or not the control has the focus; without this test each
    // such call would shrink rect by another border.
    if (!getstate(CS_KFOCUSED))
        return;
    setstate(false, CS_KFOCUSED);
    if (HXlook == LF_MOTIF && !getextraflag(EF_NO_FOCUS_BORDER)) {
        // The border lies outside the reduced rectangle, so the larger old one is redrawn, forced,
        // to erase it.
        HXRectangle old = rect;
        rect = HXU_reduce_rect(rect, HX_FOCUS_BORDER);
        redrawme(old, true);
    }
    (void)message(HXfocusoutstring);
}

Boolean HXControl::kdown(const char *string, uint4 key)
{
    if (HXObject::kdown(string, key))
        return true;
    // These keys act as a click with button 1, though only the mouse up message is sent, without a
    // mouse down before it.
    if (key == XK_RETURN || key == XK_KP_ENTER || key == XK_SPACE) {
        (void)message(HXmouseupstring, HXString("1"));
        return true;
    }
    return false;
}

// The mouse.

Boolean HXControl::mfocus(int2 x, int2 y)
{
    // Returns whether the control takes the mouse at x, y. A grab, a move or a resize in progress
    // comes first and takes it wherever the pointer is; after those, the tool and the control's
    // shape decide.
    HXStack *stack = getstack();
    Tool tool = stack == nullptr ? T_BROWSE : stack->gettool();
    if (!getflag(OF_VISIBLE) && !HXshowinvisibles)
        return false;
    // Disabled controls ignore the mouse under the browse tool alone, so the pointer tool can
    // still select and edit them.
    if (getflag(OF_DISABLED) && tool == T_BROWSE)
        return false;
    if (getextraflag(EF_CANT_SELECT) && tool == T_POINTER)
        return false;

    if (getstate(CS_GRAB)) {
        HXRectangle old = rect;
        HXRectangle moved = rect;
        // Keeps the pointer over the spot it grabbed: with an xoffset of 5, a pointer at 105 puts
        // the left edge at 100. Nothing is snapped here, unlike in continuesize.
        moved.x = (int2)(x - xoffset);
        moved.y = (int2)(y - yoffset);
        mx = x;
        my = y;
        if (moved.x != old.x || moved.y != old.y) {
            setrect(moved);
            redrawme(HXU_union_rect(old, rect), true);
        }
        (void)message(HXmousemovestring, x, y);
        return true;
    }
    if (getstate(CS_MOVING)) {
        mx = x;
        my = y;
        // The selection moves as a whole, so the selection list and not this control works out the
        // new places.
        if (HXselected != nullptr)
            HXselected->continuemove(x, y);
        (void)message(HXmousemovestring, x, y);
        return true;
    }
    if (getstate(CS_SIZE)) {
        continuesize(x, y);
        (void)message(HXmousemovestring, x, y);
        return true;
    }
    if (getstate(CS_MENU_ATTACHED))
        return HXObject::mfocus(x, y);

    // Must be stored before the test below, as sizehandles looks at mx and my rather than at
    // arguments.
    mx = x;
    my = y;
    HXRectangle point = {x, y, 1, 1};
    // The handles of a selected control count even where its mask is empty, so a shape with open
    // corners can still be resized by them. A hit also makes sizehandles store the offsets.
    Boolean inside = maskrect(point)
        || (getstate(CS_SELECTED) && HXU_point_in_rect(rect, x, y) && sizehandles() != 0);
    // A pressed control keeps the mouse until it is released, even when the pointer has left it.
    Boolean pressed = getstate(CS_MFOCUSED);
    if (inside || pressed)
        (void)message(HXmousemovestring, x, y);
    switch (tool) {
    case T_BROWSE:
    case T_HELP:
    case T_POINTER:
        return pressed || inside;
    default:
        // Under a creation tool an unselected control lets the mouse through, while a selected one
        // can still be resized.
        if (creationtool(tool))
            return pressed || (inside && getstate(CS_SELECTED));
        return false;
    }
}

void HXControl::munfocus()
{
    if (mfocused == this) {
        // The mouse is taken away while a button is down: the last position is handled once more,
        // then a mouse release is sent in place of a mouse up. The state is cleared before the
        // message, so a handler sees the control as no longer pressed.
        if (getstate(CS_MFOCUSED)) {
            mfocus(mx, my);
            setstate(false, CS_MFOCUSED);
            (void)message(HXmousereleasestring, HXString("1"));
        }
        mfocused = nullptr;
        (void)message(HXmouseleavestring);
    }
    // A point outside the control, so that timer stops sending mouse within and sizehandles finds
    // no handle.
    mx = (int2)(rect.x - 1);
    my = (int2)(rect.y - 1);
}

void HXControl::enter()
{
    if (mfocused != nullptr) {
        HXControl *old = mfocused;
        // Cleared before the message, so a handler that brings the mouse into another control does
        // not make the old one hear of the leave twice.
        mfocused = nullptr;
        (void)old->message(HXmouseleavestring);
    }
    (void)message(HXmouseenterstring);
    // With an idle handler, timer sends mouse within on the same ticks and keeps re-arming itself,
    // so no second timer is started for it.
    if ((hashandlers & HH_MOUSE_WITHIN) && !(hashandlers & HH_IDLE) && HXscreen != nullptr)
        HXscreen->addtimer(this, HXidlestring, HXidlerate);
    if (HXtooltip != nullptr) {
        HXStack *stack = getstack();
        if (stack == nullptr || stack->gettool() == T_BROWSE)
            HXtooltip->settip(tooltip);
    }
    mfocused = this;
}

Boolean HXControl::doubledown(uint2 which)
{
    HXStack *stack = getstack();
    Tool tool = stack == nullptr ? T_BROWSE : stack->gettool();
    if (which == 1) {
        // Tools that neither browse, point nor create refuse the click. Buttons 2 and 3 below are
        // reported under every tool, and other buttons are accepted without a message.
        if (tool != T_BROWSE && tool != T_POINTER && !creationtool(tool))
            return false;
        (void)message(HXmousedoubledownstring, HXString("1"));
        return true;
    }
    if (which == 2 || which == 3)
        (void)message(HXmousedoubledownstring, (int4)which);
    return true;
}

Boolean HXControl::doubleup(uint2 which)
{
    HXStack *stack = getstack();
    Tool tool = stack == nullptr ? T_BROWSE : stack->gettool();
    if (which == 1) {
        // The second release finishes a move, resize or creation like a first one. end sends its
        // own mouse up, so here the double up follows it.
        if (tool == T_POINTER || creationtool(tool))
            end();
        else if (tool != T_BROWSE)
            return false;
        (void)message(HXmousedoubleupstring, HXString("1"));
        return true;
    }
    if (which == 2 || which == 3)
        (void)message(HXmousedoubleupstring, (int4)which);
    return true;
}

void HXControl::timer(const char *mname, HXParameter *params)
{
    // Compares addresses, not text: the idle tick has to be queued with HXidlestring itself, as
    // enter and this method do. Another string with the same letters would go to HXObject.
    if (mname != HXidlestring) {
        HXObject::timer(mname, params);
        return;
    }
    HXStack *stack = getstack();
    // Returning here does not re-arm the timer, so the ticks end once the control is closed or the
    // tool changes.
    if (opened == 0 || stack == nullptr || stack->gettool() != T_BROWSE)
        return;
    // Set when at least one message ran without an error, and the timer is re-armed only then. A
    // control with just a mouse within handler therefore stops ticking when the mouse leaves, and
    // a handler that fails is not repeated at every tick.
    bool ran = false;
    HXRectangle point = {mx, my, 1, 1};
    auto send = [this, &ran](const char *m) {
        if (message(m, nullptr, true, true) == ES_ERROR)
            senderror();
        else
            ran = true;
    };
    if (maskrect(point) && (hashandlers & HH_MOUSE_WITHIN))
        send(HXmousewithinstring);
    if (getstate(CS_MFOCUSED) && (hashandlers & HH_MOUSE_STILL_DOWN))
        send(HXmousestilldownstring);
    if (hashandlers & HH_IDLE)
        send(HXidlestring);
    if (ran && HXscreen != nullptr)
        HXscreen->addtimer(this, HXidlestring, HXidlerate);
}

void HXControl::redrawme(const HXRectangle &area, Boolean force)
{
    // force skips this test and the shortcut below. Callers use it when area includes a place the
    // control has left, which the layers beneath must fill.
    if (!force && (opened == 0 || (!getflag(OF_VISIBLE) && !HXshowinvisibles)))
        return;
    HXStack *stack = getstack();
    if (stack == nullptr)
        return;
    // While the screen is locked the area is handed to the stack for later instead of being drawn.
    if (HXlockscreen != 0) {
        stack->setredraw(area);
        return;
    }
    // The control is drawn alone only if it is opaque and nothing above it touches the area;
    // otherwise the stack redraws all that shows there.
    if (!force && getflag(OF_OPAQUE) && !getstate(CS_NO_MESSAGES) && clearabove(this, area)
        && ink == 3)
        stack->redrawcontrol(this, area);
    else
        stack->redraw(area);
}

uint2 HXControl::gettransient() const
{
    // How much rect is larger than the real size on each side, under the same condition by which
    // kfocus enlarged it.
    if (getstate(CS_KFOCUSED) && HXlook == LF_MOTIF && !getextraflag(EF_NO_FOCUS_BORDER))
        return HX_FOCUS_BORDER;
    return 0;
}

// Selection.

void HXControl::select()
{
    setstate(true, CS_SELECTED);
    // Runs before the redraw, as it may shrink rect; the border's area is redrawn by kunfocus
    // itself.
    kunfocus();
    redrawme(rect, false);
}

void HXControl::deselect()
{
    if (!getstate(CS_SELECTED))
        return;
    // Leaving the selection also ends an unfinished move, resize or creation, so a later mouse
    // move does not carry it on.
    state &= ~(uint4)(CS_SELECTED | CS_CREATING | CS_MOVING | CS_SIZE);
    if (opened != 0)
        redrawme(rect, true);
}

// The pointer tool.

void HXControl::sizerects(HXRectangle rects[8]) const
{
    // Handles are numbered by rows: 0 to 2 along the top, 3 and 4 at the left and right, 5 to 7
    // along the bottom. sizehandles derives the edges from these numbers.
    uint2 size = HX_HANDLE_SIZE;
    uint2 smaller = rect.width < rect.height ? rect.width : rect.height;
    // Three handles have to fit along the shorter side, but none gets smaller than 3 pixels: a
    // side of 15 allows 5, a side of 6 would allow 2 and gets 3.
    if (smaller / 3 < size)
        size = (uint2)(smaller / 3 > 3 ? smaller / 3 : 3);
    // Left, middle and right positions: for x 10, width 100 and handles of 8 these are 10, 56 and
    // 102.
    int2 cols[3] = {rect.x, (int2)(rect.x + (rect.width - size) / 2),
                    (int2)(rect.x + rect.width - size)};
    int2 rows[3] = {rect.y, (int2)(rect.y + (rect.height - size) / 2),
                    (int2)(rect.y + rect.height - size)};
    // Pairs of column and row; the center, 1 and 1, is left out.
    static const uint1 places[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1},
                                       {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (int i = 0; i < 8; i++)
        HXU_set_rect(rects[i], cols[places[i][0]], rows[places[i][1]], size, size);
}

// Gives the CS_SIZE bits of the handle under mx, my, or 0 when there is none or the location is
// locked. A hit also stores the pointer's distance from the dragged edges in xoffset and yoffset,
// which continuesize needs.
uint2 HXControl::sizehandles()
{
    if (getflag(OF_LOCK_LOCATION))
        return 0;
    HXRectangle rects[8];
    sizerects(rects);
    // From the last to the first, so where the handles of a tiny control overlap, the bottom right
    // one wins. create depends on this.
    for (int i = 7; i >= 0; i--) {
        if (!HXU_point_in_rect(rects[i], mx, my))
            continue;
        uint2 bits = 0;
        if (i <= 2) {
            bits |= CS_SIZET;
            yoffset = (int2)(my - rect.y);
        } else if (i >= 5) {
            bits |= CS_SIZEB;
            yoffset = (int2)(rect.y + rect.height - my);
        }
        if (i == 0 || i == 3 || i == 5) {
            bits |= CS_SIZEL;
            xoffset = (int2)(mx - rect.x);
        } else if (i == 2 || i == 4 || i == 7) {
            bits |= CS_SIZER;
            // Keeps the edge from jumping to the pointer: with the right edge at 110 and a press
            // at 107 this is 3, and a pointer at 120 then asks for an edge at 123, before
            // snapping.
            xoffset = (int2)(rect.x + rect.width - mx);
        }
        return bits;
    }
    return 0;
}

// Begins a press with the pointer or a creation tool: message, focus, selection, then a move or a
// resize. mfocus carries the drag on and end finishes it. With drag false, as from create, neither
// a move nor an undo record is begun.
void HXControl::start(Boolean drag)
{
    Exec_stat stat = message(HXmousedownstring, HXString("1"));
    // A handler that took the mouse down and ended normally replaces the editing altogether.
    if (stat == ES_NORMAL && !HXexitall)
        return;
    HXexitall = false;
    HXStack *stack = getstack();
    if (stack != nullptr) {
        stack->kfocusset(nullptr);
        // Before sizehandles, because giving up the focus can shrink rect, and the handles are
        // placed from it.
        kunfocus();
        stack->createpixmap(true);
    }
    uint2 handles = sizehandles();
    state |= handles;
    Boolean shift = (HXmodifierstate & MS_SHIFT) != 0;
    if (HXselected != nullptr) {
        // A plain press on an unselected control makes it the whole selection, with Shift it
        // joins. On a selected one, Shift away from the handles takes it out and ends the press;
        // otherwise it is passed to top.
        if (!getstate(CS_SELECTED)) {
            if (shift)
                HXselected->add(this);
            else
                HXselected->replace(this);
        } else if (shift && handles == 0) {
            HXselected->remove(this);
            return;
        } else
            HXselected->top(this);
    }
    // The button may have been released while the messages above ran; without this the control
    // would stick to the pointer.
    if (HXbuttonstate == 0) {
        state &= ~(uint4)(CS_CREATING | CS_MOVING | CS_SIZE);
        return;
    }
    if (!drag)
        return;
    if (handles == 0) {
        state |= CS_MOVING;
        uint2 m = HXmodifierstate & (MS_SHIFT | MS_COMMAND | MS_OPTION);
        // An exact match: Option together with Shift moves the originals and does not copy them.
        Boolean copies = HXlook == LF_MAC || HXlook == LF_AM ? m == MS_OPTION : m == MS_COMMAND;
        if (HXselected != nullptr)
            HXselected->startmove(mx, my, copies);
        return;
    }
    if (HXundos != nullptr) {
        // One resize is one undo step: older records go, and the rectangle from before the drag is
        // kept for undo to swap back.
        HXundos->freestate();
        _Ustruct *us = new _Ustruct;
        us->type = UT_SIZE;
        us->ud.rect = rect;
        HXundos->savestate(this, us);
    }
}

// Works from the current rectangle on each mouse move: place the dragged edges, apply Shift, turn
// over if the pointer crossed the fixed edge, then set and redraw. The opposite edges stand still
// in the first step.
void HXControl::continuesize(int2 x, int2 y)
{
    const int4 u = HX_SIZE_UNIT;
    HXRectangle old = rect;
    int4 left = rect.x, top = rect.y, width = rect.width, height = rect.height;
    if (state & CS_SIZEL) {
        int4 right = left + width;
        int2 nl = (int2)(x - xoffset);
        HXU_snap(nl);
        // The right edge stays and the width never falls below one unit u: with the right edge at
        // 150, the left one stops at 150 - u.
        left = nl > right - u ? right - u : nl;
        width = right - left;
    } else if (state & CS_SIZER) {
        int2 nr = (int2)(x + xoffset);
        HXU_snap(nr);
        width = nr - left < u ? u : nr - left;
    }
    if (state & CS_SIZET) {
        int4 bottom = top + height;
        int2 nt = (int2)(y - yoffset);
        HXU_snap(nt);
        top = nt > bottom - u ? bottom - u : nt;
        height = bottom - top;
    } else if (state & CS_SIZEB) {
        int2 nb = (int2)(y + yoffset);
        HXU_snap(nb);
        height = nb - top < u ? u : nb - top;
    }
    // Shift makes a square of the shorter side. When the top or left edge is dragged, it moves to
    // keep the opposite edge in place: top 100, width 30 and height 50 become top 120 and height
    // 30, with the bottom still at 150.
    if (HXmodifierstate & MS_SHIFT) {
        if (width < height) {
            if (state & CS_SIZET)
                top += height - width;
            height = width;
        } else {
            if (state & CS_SIZEL)
                left += width - height;
            width = height;
        }
    }
    mx = x;
    my = y;
    // The pointer passed the edge that stood still, so the drag changes sides: a box from 100 to
    // 100 + u becomes one from 100 - u to 100, and the next moves drag its left edge. fliph lets
    // the kind mirror its content.
    if ((state & CS_SIZER) && x < left) {
        state = (state & ~(uint4)CS_SIZER) | CS_SIZEL;
        left -= u;
        fliph();
    } else if ((state & CS_SIZEL) && x > left + width) {
        state = (state & ~(uint4)CS_SIZEL) | CS_SIZER;
        left += u;
        fliph();
    }
    // Tested apart from the horizontal case, so a corner can turn over both ways in one move.
    if ((state & CS_SIZEB) && y < top) {
        state = (state & ~(uint4)CS_SIZEB) | CS_SIZET;
        top -= u;
        flipv();
    } else if ((state & CS_SIZET) && y > top + height) {
        state = (state & ~(uint4)CS_SIZET) | CS_SIZEB;
        top += u;
        flipv();
    }
    if (HXcentered) {
        // Symmetric: a side that stayed moves by the opposite of the other's change.
        if (left == old.x) {
            int4 dw = width - old.width;
            left -= dw;
            width += dw;
        }
        if (top == old.y) {
            int4 dh = height - old.height;
            top -= dh;
            height += dh;
        }
    }
    HXRectangle r;
    HXU_set_rect(r, (int2)left, (int2)top, (uint2)(width < 1 ? 1 : width),
                 (uint2)(height < 1 ? 1 : height));
    setrect(r);
    // The union covers the old place too, which has to be erased.
    redrawme(HXU_union_rect(old, rect), true);
}

void HXControl::end()
{
    if (getstate(CS_MOVING)) {
        // A press that endmove does not report as a move sends no move message.
        if (HXselected != nullptr && HXselected->endmove())
            (void)message(HXmovecontrolstring);
    } else if (getstate(CS_CREATING))
        newmessage();
    else if (getstate(CS_SIZE))
        (void)message(HXresizecontrolstring);
    // Cleared before the mouse up message, so its handler finds the control at rest.
    state &= ~(uint4)(CS_SIZE | CS_MOVING | CS_CREATING);
    redrawme(rect, false);
    (void)message(HXmouseupstring, HXString("1"));
}

void HXControl::create(int2 x, int2 y)
{
    HXU_snap(x);
    HXU_snap(y);
    // Starts as a box of one unit with the pointer on its last pixel. sizehandles then finds the
    // bottom right handle with offsets of 1, and the control grows from that corner as the mouse
    // moves. CS_CREATING makes end send the new message rather than the resize one.
    HXU_set_rect(rect, x, y, HX_SIZE_UNIT, HX_SIZE_UNIT);
    mx = (int2)(x + HX_SIZE_UNIT - 1);
    my = (int2)(y + HX_SIZE_UNIT - 1);
    state |= CS_MFOCUSED | CS_CREATING;
    start(false);
    mfocus(x, y);
}

// Called by end for a control that was drawn and by attach for one that was put in place; a group
// gets a second message as a background.
void HXControl::newmessage()
{
    char mname[64];
    snprintf(mname, sizeof mname, "new%s", gettypestring());
    (void)message(mname);
    if (gettype() == CT_GROUP)
        (void)message(HXnewbackgroundstring);
}

void HXControl::attach(Object_pos where)
{
    HXStack *stack = getstack();
    HXCard *card = getcard();
    // Centers only a control still at the constructor's -1, -1; one that has a place keeps it.
    if (where == OP_CENTER && rect.x == -1 && rect.y == -1 && card != nullptr)
        positionrel(card->getrect(), OP_CENTER, OP_MIDDLE);
    else if (where == OP_OFFSET) {
        // Shifts a duplicate so that it does not hide its original.
        rect.x = (int2)(rect.x + HX_DUPLICATE_OFFSET);
        rect.y = (int2)(rect.y + HX_DUPLICATE_OFFSET);
    }
    if (parent == nullptr || parent->gettype() == CT_CARD || parent->gettype() == CT_STACK) {
        if (stack != nullptr) {
            stack->appendcontrol(this);
            // An id that is already set is kept; paste relies on this to give a control its old id
            // back.
            if (obj_id == 0)
                obj_id = stack->newid();
        }
        if (card != nullptr)
            card->newcontrol(this, true);
        // A menu-bar group pasted onto the card moves the scroll.
        if (stack != nullptr && gettype() == CT_GROUP)
            stack->followmenubar();
    } else if (parent->gettype() == CT_GROUP) {
        // A control inside a group is handed to the group only, not to the card or the stack's
        // list.
        static_cast<HXGroup *>(parent)->appendcontrol(this);
        if (obj_id == 0 && stack != nullptr)
            obj_id = stack->newid();
    }
    newmessage();
}

// Deletion, the clipboard and undo.

Boolean HXControl::del()
{
    // Takes the control out of its owner without freeing it: after true it belongs to the caller,
    // as cut passes it to the clipboard and undo can put it back. It refuses while the control has
    // no parent, runs a script or sits in a locked stack.
    HXStack *stack = getstack();
    if (parent == nullptr || scriptdepth != 0 || (stack != nullptr && stack->islocked())) {
        HXeerror->add(EE_OBJECT_CANTDELETE, 0, 0);
        return false;
    }
    for (const Deletemessage &d : deletemessages)
        if (d.kind == gettype()) {
            // Before the message, and while the field still has its place.
            if (d.kind == CT_FIELD && HXclipboard != nullptr)
                HXclipboard->clearmatch(this);
            (void)message(d.first);
            if (d.second != nullptr)
                (void)message(d.second);
        }
    // The messages may have moved the control on.
    if (parent == nullptr)
        return false;
    // Kept for the redraw, which comes after the control has left its card.
    HXRectangle old = rect;
    switch (parent->gettype()) {
    case CT_CARD: {
        HXCard *card = static_cast<HXCard *>(parent);
        // The card can refuse; nothing has been taken out of the stack by then.
        if (!card->removecontrol(this, false, true))
            return false;
        if (stack != nullptr) {
            stack->removecontrol(this);
            stack->redraw(old);
        }
        break;
    }
    case CT_GROUP:
        static_cast<HXGroup *>(parent)->removecontrol(this, true);
        break;
    default:
        if (stack != nullptr)
            stack->removecontrol(this);
        break;
    }
    // Taken off a card that is closing, the control is still open and selected: it leaves
    // the selection now, while a handler may still hear of it, not as it is destroyed.
    if (getstate(CS_SELECTED) && HXselected != nullptr)
        HXselected->remove(this);
    return true;
}

// Puts the control itself on the clipboard, not a copy. For several controls the caller sets first
// for one of them, as it empties the clipboard, which frees what the earlier ones put there.
Boolean HXControl::cut(Boolean first)
{
    if (!del())
        return false;
    if (HXclipboard != nullptr) {
        if (first)
            HXclipboard->clear();
        HXclipboard->saveobject(this, getw());
    }
    return true;
}

Boolean HXControl::copy(Boolean first)
{
    // The clipboard takes over the clone; without a clipboard it is freed again.
    HXControl *copyptr = clone(false, OP_NONE);
    if (copyptr == nullptr)
        return false;
    if (HXclipboard != nullptr) {
        if (first)
            HXclipboard->clear();
        HXclipboard->saveobject(copyptr, getw());
    } else
        delete copyptr;
    return true;
}

void HXControl::paste(HXObject *&pasted)
{
    // Stays null on every early return. HXCliplist::paste takes null together with a new error as
    // a failure, and null alone as nothing to do.
    pasted = nullptr;
    HXStack *target = HXdefaultstackptr;
    if (target == nullptr || target->getmode() != WM_TOP_LEVEL)
        return;
    HXCard *card = target->getcurcard();
    if (card == nullptr)
        card = static_cast<HXCard *>(target->getchild(CT_THIS, HXString(), CT_CARD));
    if (card == nullptr)
        return;
    // Checked before cloning, so a refusal leaves nothing to clean up.
    if (!HXGroup::fits(card, HXGroup::nesting(this))) {
        HXeerror->add(EE_GROUP_TOODEEP, 0, 0);
        return;
    }
    HXStack *source = getstack();
    HXObject *oldparent = parent;
    // Lends the card as parent so that the clone is made there; restored at once, as this object
    // stays on the clipboard and can be pasted again.
    parent = card;
    HXControl *copyptr = clone(false, OP_NONE);
    parent = oldparent;
    if (copyptr == nullptr)
        return;
    // Within the stack it came from, the pasted control keeps its id.
    if (obj_id != 0 && copyptr->getstack() == source && !source->hcstack()) {
        // The first paste takes the id, and the 0 left here makes the next ones get a new id in
        // attach, so no two controls share one.
        copyptr->setid(obj_id);
        obj_id = 0;
    }
    copyptr->resetfontindex(source);
    const HXRectangle &crect = card->getrect();
    // Judged by the middle of the control: at x 600 with width 100 it is 650, off a card that ends
    // at 640, so the copy is centered on the card.
    if (!HXU_point_in_rect(crect, (int2)(rect.x + rect.width / 2),
                           (int2)(rect.y + rect.height / 2)))
        copyptr->setrect(HXU_center_rect(crect, copyptr->getrect()));
    copyptr->attach(OP_NONE);
    if (target->gettool() == T_POINTER && copyptr->getopened() != 0 && HXselected != nullptr) {
        HXselected->replace(copyptr);
        copyptr->redrawme(copyptr->getrect(), false);
    }
    pasted = copyptr;
}

// Each case leaves the record describing the opposite step, so undoing twice restores the change.
void HXControl::undo(_Ustruct *us)
{
    HXRectangle old = rect;
    HXRectangle newrect = rect;
    switch (us->type) {
    case UT_MOVE:
        if (getflag(OF_LOCK_LOCATION))
            return;
        // After a move by 10 from 100 to 110, this gives 100 and the delta becomes -10; the next
        // undo gives 110 again.
        newrect.x = (int2)(newrect.x - us->ud.deltas.x);
        newrect.y = (int2)(newrect.y - us->ud.deltas.y);
        us->ud.deltas.x = (int2)-us->ud.deltas.x;
        us->ud.deltas.y = (int2)-us->ud.deltas.y;
        break;
    case UT_SIZE:
        newrect = us->ud.rect;
        us->ud.rect = old;
        break;
    case UT_DELETE: {
        HXStack *stack = getstack();
        HXCard *card = getcard();
        if (stack == nullptr || card == nullptr)
            return;
        stack->appendcontrol(this);
        // newcontrol puts the control back on the card, and relayer then returns it to the layer
        // it was deleted from.
        card->newcontrol(this, false);
        {
            HXScoped grouped(HXrelayergrouped, true);
            card->relayer(this, us->ud.layer);
        }
        if (gettype() == CT_GROUP)
            stack->followmenubar();
        if (HXselected != nullptr) {
            // Adding sends no messages while locked; the change of selection is reported by the
            // delayed message below, after the undo.
            HXScoped locked(HXlockmessages, true);
            HXselected->add(this);
        }
        if (HXscreen != nullptr)
            HXscreen->delaymessage(this, strclone(HXselectedobjectchangedstring));
        us->type = UT_REPLACE;
        return;
    }
    case UT_REPLACE:
        del();
        us->type = UT_DELETE;
        return;
    default:
        printerror("undo");
        return;
    }
    setrect(newrect);
    redrawme(HXU_union_rect(old, rect), true);
}

// A font index counts in the table of one stack, so name, size and style are read from the old
// stack and loaded in the new one. Call it once after a change of stack: a second call would look
// up the new index in the old table.
void HXControl::resetfontindex(HXStack *oldstack)
{
    HXStack *stack = getstack();
    if (!(flags & OF_HAS_FONT) || oldstack == nullptr || oldstack == stack || stack == nullptr)
        return;
    const char *fname;
    uint2 size, style;
    HXFontStruct *font;
    oldstack->getfontcache(fontindex, fname, size, style, font);
    fontindex = stack->loadfont(fname, size, style);
}

void HXControl::grab()
{
    // A grab needs a pressed control, because the button's release is what should end it.
    if (!getstate(CS_MFOCUSED))
        return;
    setstate(true, CS_GRAB);
    xoffset = (int2)(mx - rect.x);
    yoffset = (int2)(my - rect.y);
}

void HXControl::ungrab(uint2 which)
{
    setstate(false, CS_GRAB);
    redrawme(rect, true);
    (void)message(HXmouseupstring, (int4)which);
}

// The slots a kind overrides.

void HXControl::draw(HXDC *, const HXRectangle &)
{
    // Reached only by a kind that does not override draw; it reports and draws nothing.
    fprintf(stderr, "Control: ERROR tried to draw control id %u\n", obj_id);
}

IO_stat HXControl::save(IO_header *stream)
{
    // The object record takes the transient border out of an open control's rectangle.
    return HXObject::save(stream);
}

IO_stat HXControl::load(IO_header *stream, const char *version)
{
    return HXObject::load(stream, version);
}

Boolean HXControl::kfocusset(HXControl *target)
{
    return target == this;
}

HXControl *HXControl::clone(Boolean, Object_pos)
{
    // copy and paste both accept the null given here and leave the clipboard and the card as they
    // were.
    fprintf(stderr, "Control: ERROR tried to clone control id %u\n", obj_id);
    return nullptr;
}

HXControl *HXControl::findnum(Chunk_term kind, uint2 &n)
{
    if (!kindmatches(gettype(), kind))
        return nullptr;
    // n counts from 0 and is shared over a walk of the controls: with 2, the first two matches
    // lower it to 0 and the third is returned.
    if (n == 0)
        return this;
    n--;
    return nullptr;
}

HXControl *HXControl::findname(Chunk_term kind, const HXString &cname)
{
    if (kindmatches(gettype(), kind) && HXU_matchname(cname, gettype(), name))
        return this;
    return nullptr;
}

HXControl *HXControl::findid(Chunk_term kind, uint4 id, Boolean alt)
{
    // The alternative id is considered only when alt is set.
    if (kindmatches(gettype(), kind) && (id == obj_id || (alt && id == altid)))
        return this;
    return nullptr;
}

Boolean HXControl::count(Chunk_term kind, HXObject *stop, uint4 &n)
{
    // Counts before comparing, so the control given as stop is included; true tells the caller to
    // end its walk.
    if (kindmatches(gettype(), kind))
        n++;
    return stop == this;
}

Boolean HXControl::maskrect(const HXRectangle &srect)
{
    if (!getflag(OF_VISIBLE) && !HXshowinvisibles)
        return false;
    // The base treats the whole rectangle as solid. Rectangles that merely touch share no area and
    // do not match.
    HXRectangle i = HXU_intersect_rect(srect, rect);
    return i.width != 0 && i.height != 0;
}

void HXControl::installaccels(HXStack *) {}

void HXControl::removeaccels(HXStack *) {}

HXCdata *HXControl::getdata(uint4, Boolean)
{
    // A plain control has no per-card record, so callers must expect null.
    return nullptr;
}

void HXControl::replacedata(HXCdata *&, uint4) {}

void HXControl::compactdata() {}

Boolean HXControl::hscroll(int4)
{
    return true;
}

Boolean HXControl::vscroll(int4, Boolean)
{
    return true;
}

void HXControl::readscrollbars() {}

void HXControl::setsbrects() {}

void HXControl::resetscrollbars(Boolean) {}

// Called by continuesize when a drag crosses the fixed edge; kinds with nothing to mirror leave it
// empty.
void HXControl::fliph() {}

void HXControl::flipv() {}

Boolean HXControl::gethilite(uint4)
{
    return false;
}

void HXControl::resethilite(uint4, Boolean) {}

uint2 HXControl::getfamily() const
{
    return 0;
}

void HXControl::setdefault(Boolean) {}

Boolean HXControl::iscascade() const
{
    return false;
}
