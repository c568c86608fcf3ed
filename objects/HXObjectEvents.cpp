// The base behaviour of every object for opening and closing, keys, menu tracking, and the
// border drawing that controls share.
//
// Key presses become the engine's key messages here ("rawKeyDown", then one message by
// key); the default actions of keys nobody handled follow. Key codes are X11 keysyms.
#include "objects/HXObject.h"

#include <cstdio>
#include <cstring>

#include "foundation/HXDC.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXColors.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "screen/HXKeys.h"
#include "script/HXHandlerlist.h"
#include "script/HXStatement.h"
#include "stacks/HXStack.h"

namespace {


// The keys with a message of their own; modifier picks a second message when held.
struct Keymessage {
    uint4 key;
    const char *message;
    // Zero means the key has one message whatever else is held. Otherwise kdown sends the modified
    // message while this modifier is down.
    uint2 modifier;
    const char *modified;       // none: no message without the modifier either
    const char *parameter;
};
// Insert has no row because kdown picks its message from Command and Shift by itself. The scan in
// kdown doesn't stop at a match, so a key listed twice would use its last row.
const Keymessage keymessages[] = {
    {XK_HELP, HXhelpstring, 0, nullptr, nullptr},
    {XK_TAB, HXtabkeystring, 0, nullptr, nullptr},
    {XK_RETURN, HXreturnkeystring, 0, nullptr, nullptr},
    {XK_KP_ENTER, HXenterkeystring, 0, nullptr, nullptr},
    {XK_ESCAPE, HXescapekeystring, 0, nullptr, nullptr},
    {XK_DELETE, HXdeletekeystring, MS_SHIFT, HXcutkeystring, nullptr},
    {XK_BACKSPACE, HXbackspacekeystring, MS_OPTION, HXundokeystring, nullptr},
    {XK_UNDO, HXundokeystring, 0, nullptr, nullptr},
    {XK_CUT, HXcutkeystring, 0, nullptr, nullptr},
    {XK_COPY, HXcopykeystring, 0, nullptr, nullptr},
    {XK_PASTE, HXpastekeystring, 0, nullptr, nullptr},
    {XK_LEFT, HXarrowkeystring, 0, nullptr, "left"},
    {XK_RIGHT, HXarrowkeystring, 0, nullptr, "right"},
    {XK_UP, HXarrowkeystring, 0, nullptr, "up"},
    {XK_DOWN, HXarrowkeystring, 0, nullptr, "down"},
};

// Command with C, V, X or Z turns into an editing message unless emacsKeyBindings.
struct Editkey {
    // Must be lower case: kdown folds A to Z before it compares, so an upper-case entry would
    // never match.
    char key;
    const char *message;
};
const Editkey editkeys[] = {{'c', HXcopykeystring},
                            {'v', HXpastekeystring},
                            {'x', HXcutkeystring},
                            {'z', HXundokeystring}};

} // namespace

// Opens nest. Every call raises the count, but the id and the slots are set up only on the step
// from 0 to 1. A second open just makes the count 2, and it then takes two closes to undo them.
void HXObject::open()
{
    if (opened++ != 0)
        return;
    // An id of 0 means none has been given yet. An object outside a stack keeps 0 and is tried
    // again the next time it opens from a count of 0.
    if (obj_id == 0) {
        HXStack *stackptr = getstack();
        if (stackptr != nullptr)
            obj_id = stackptr->newid();
    }
    // Paired with freeslots in close, which runs when the count is back at 0.
    allocslots();
}

// Undoes open on the step from 1 to 0. With the count already at 0 it returns before the
// decrement, so a surplus close can't wrap the count.
void HXObject::close()
{
    if (opened == 0 || --opened != 0)
        return;
    // The count is already 0 here, so closemenu skips its redraw of this object.
    closemenu(false, true);
    freeslots();
    // Keeps the selection from holding on to a closed object.
    if (getstate(CS_SELECTED) && HXselected != nullptr)
        HXselected->remove(this);
    // The parsed script goes with the last close, unless a handler of the object runs or
    // the script holds variables of its own that must survive.
    if (HXreleaseonclose && scriptdepth == 0 && hlist != nullptr && !hlist->hasvars()) {
        delete hlist;
        hlist = nullptr;
    }
}

// Keys.

Boolean HXObject::kdown(const char *string, uint4 key)
{
    // A key is offered in steps: rawKeyDown, then a message for its kind, then the default actions
    // at the end. A step that takes the key returns true at once, so later steps see only
    // unclaimed keys. A null string becomes empty because string[0] is read below.
    if (string == nullptr)
        string = "";
    char code[16];
    // Handlers get the keysym in decimal: Escape, 0xFF1B, arrives as "65307".
    snprintf(code, sizeof code, "%d", (int)key);
    if (message(HXrawkeydownstring, HXString(code)) == ES_NORMAL)
        return true;

    // Function keys are numbered from 1, so XK_F1 + 4 sends 5. F1 gets a second chance as a help
    // request. The branch returns either way, so function keys don't reach the default actions or
    // an attached menu.
    if (key >= XK_F1 && key <= XK_F35) {
        if (message(HXfunctionkeystring, (int4)(key - XK_F1 + 1)) == ES_NORMAL)
            return true;
        if (key == XK_F1)
            return message(HXhelpstring, HXString(string)) == ES_NORMAL;
        return false;
    }

    uint2 mods = HXmodifierstate;
    const Keymessage *row = nullptr;
    for (const Keymessage &k : keymessages)
        if (k.key == key)
            row = &k;
    // Command wins over Shift when both are held. Insert with neither sends no message and goes on
    // to the default actions.
    if (key == XK_INSERT) {
        const char *m = (mods & MS_COMMAND) ? HXcopykeystring
                        : (mods & MS_SHIFT) ? HXpastekeystring : nullptr;
        if (m != nullptr && message(m) == ES_NORMAL)
            return true;
    } else if (row != nullptr) {
        // Delete with Shift held sends the cut message, and without it the delete message;
        // Backspace does the same with Option and undo. A row whose modifier is 0 keeps its first
        // message.
        const char *m = row->modifier != 0 && (mods & row->modifier) ? row->modified
                                                                    : row->message;
        Exec_stat stat = row->parameter != nullptr ? message(m, HXString(row->parameter))
                                                   : message(m);
        if (stat == ES_NORMAL)
            return true;
        // A Tab no handler took moves the card's keyboard focus, backwards with Shift. It counts
        // as taken whether or not the focus found a new place; without a card it falls through.
        if (key == XK_TAB) {
            HXCard *card = getcard();
            if (card != nullptr) {
                if (mods & MS_SHIFT)
                    card->kfocusprev(false);
                else
                    card->kfocusnext(false);
                return true;
            }
        }
    } else if (mods & (MS_COMMAND | MS_OPTION | MS_CONTROL)) {
        // One message is sent even when several modifiers are held: Command comes before Option,
        // and Option before Control.
        const char *m = (mods & MS_COMMAND) ? HXcommandkeydownstring
                        : (mods & MS_OPTION) ? HXoptionkeydownstring : HXcontrolkeydownstring;
        char text[16];
        if (key > 255)
            snprintf(text, sizeof text, "%ld", (long)key);
        else if ((unsigned char)string[0] < 32 || (mods & MS_COMMAND)) {
            // With Control held the string may carry a control character, such as 1 for Control-A,
            // so the character comes from the key code instead. The key is at most 255 here and
            // fits one char.
            text[0] = (char)key;
            text[1] = '\0';
        } else {
            text[0] = string[0];
            text[1] = '\0';
        }
        // A key up to 255 that produced no text sends nothing, while a larger keysym is sent as
        // its decimal number even with an empty string.
        if (string[0] != '\0' || key > 255) {
            if (message(m, HXString(text, key > 255 ? (uint4)strlen(text) : 1)) == ES_NORMAL)
                return true;
            // The open stacks' menu accelerators come with the open-stacks list.
        }
    } else if (string[0] != '\0') {
        if (message(HXkeydownstring, HXString(string)) == ES_NORMAL)
            return true;
    }

    // The default actions of a key nobody took.
    if ((mods & MS_COMMAND) && !HXemacskeybindings && key < 256) {
        // Shift or Caps Lock must not hide the shortcut: 'C' is 67, and 67 - 65 + 97 gives 99,
        // 'c'. This point is reached only if the command-key message above was not taken.
        char lower = (char)(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
        for (const Editkey &e : editkeys)
            if (e.key == lower)
                return message(e.message) == ES_NORMAL;
    }
    if (getstate(CS_MENU_ATTACHED) && attachedmenu != nullptr) {
        if (key == XK_ESCAPE) {
            closemenu(true, true);
            return true;
        }
        if (key == XK_RETURN || key == XK_SPACE || key == XK_KP_ENTER) {
            // closemenu clears attachedmenu, so the menu is kept in a local to be given the key
            // afterwards. This object then gets a mouseUp for button 1, as if the choice had been
            // made with the mouse.
            HXStack *menu = attachedmenu;
            closemenu(false, true);
            menu->kdown(string, key);
            (void)message(HXmouseupstring, HXString("1"));
            return true;
        }
    }
    return false;
}

Boolean HXObject::kup(const char *string, uint4 key)
{
    if (string == nullptr)
        string = "";
    char code[16];
    snprintf(code, sizeof code, "%d", (int)key);
    if (message(HXrawkeyupstring, HXString(code)) == ES_NORMAL)
        return true;
    // Compared unsigned: accented characters (128-255) get their "keyUp" like any other.
    unsigned char first = (unsigned char)string[0];
    // Control characters, 127 and an empty string, whose first byte is 0, send no keyUp.
    if (first >= 32 && first != 127 && message(HXkeyupstring, HXString(string)) == ES_NORMAL)
        return true;
    return false;
}

// Menus.

Boolean HXObject::attachmenu(HXStack *menu)
{
    // An object has at most one menu attached, so a second one is refused until closemenu has run.
    if (attachedmenu != nullptr || menu == nullptr)
        return false;
    attachedmenu = menu;
    // Grabbed on this object's window while the menu is up; closemenu gives the pointer back.
    if (HXscreen != nullptr)
        HXscreen->grabpointer(getw());
    setstate(true, CS_MENU_ATTACHED);
    nmenus++;
    // mup compares the release with this point to tell a click that opens the menu from a drag to
    // an item.
    menustartx = HXmousex;
    menustarty = HXmousey;
    return true;
}

// The point of this object's stack in the menu stack's window coordinates.
static void tomenu(HXObject *optr, HXStack *menu, int2 &x, int2 &y)
{
    HXStack *stack = optr->getstack();
    if (stack == nullptr)
        return;
    // Adding this stack's corner and taking away the menu's changes the frame: x 180 in a stack at
    // 100 is 280 on the screen, and 30 in a menu at 250. The vertical step also takes off the
    // stack's origin.
    x = (int2)(x + stack->getrect().x - menu->getrect().x);
    y = (int2)(y + stack->getrect().y - menu->getrect().y - stack->getorigin());
}

Boolean HXObject::mfocus(int2 x, int2 y)
{
    if (!getstate(CS_MENU_ATTACHED) || attachedmenu == nullptr)
        return false;
    tomenu(this, attachedmenu, x, y);
    attachedmenu->mfocus(x, y);
    return true;
}

// A press inside the menu's card is passed on to the menu. A press elsewhere closes the menu and
// returns false, so the caller can still treat it as unclaimed.
Boolean HXObject::mdown(uint2 which)
{
    if (!getstate(CS_MENU_ATTACHED) || attachedmenu == nullptr)
        return false;
    int2 x = HXmousex, y = HXmousey;
    tomenu(this, attachedmenu, x, y);
    HXCard *card = attachedmenu->getcurcard();
    if (card != nullptr && HXU_point_in_rect(card->getrect(), (int2)(x - 1), (int2)(y - 1))) {
        setstate(true, CS_MFOCUSED);
        attachedmenu->mdown(which);
        return true;
    }
    closemenu(false, true);
    setstate(false, CS_MFOCUSED);
    return false;
}

// With a menu attached, a release close to where the menu was opened leaves it up, so it can be
// used with separate clicks. Both distances must be below HXdoubledelta; a release further off in
// either direction chooses or dismisses.
Boolean HXObject::mup(uint2 which)
{
    if (!getstate(CS_MENU_ATTACHED) || attachedmenu == nullptr)
        return false;
    if (HXU_abs(HXmousex - menustartx) < HXdoubledelta
        && HXU_abs(HXmousey - menustarty) < HXdoubledelta)
        return true;
    // Must come before closemenu(true, true), which takes the keyboard focus from the menu only
    // while this state is off.
    setstate(false, CS_MFOCUSED);
    HXStack *menu = attachedmenu;
    HXCard *card = menu->getcurcard();
    HXControl *chosen = card != nullptr ? card->getmfocused() : nullptr;
    // A cascade item handles the release itself while its menu is still open; the menu is closed
    // afterwards.
    if (chosen != nullptr && chosen->iscascade()) {
        (void)chosen->mup(which);
        closemenu(true, true);
        return true;
    }
    // The menu goes first, then the item under the mouse takes the release: a closed
    // menu's card no longer knows which control that was.
    closemenu(true, true);
    if (chosen != nullptr)
        (void)chosen->message(HXmouseupstring, (int4)which);
    return true;
}

// Detaches the menu first and closes it last. The state and the pointer are cleared before the
// redraw and menu->close(), so a nested call made from either one returns at the guard.
void HXObject::closemenu(Boolean kfocus, Boolean)
{
    if (!getstate(CS_MENU_ATTACHED) || attachedmenu == nullptr)
        return;
    if (HXscreen != nullptr)
        HXscreen->ungrabpointer();
    setstate(false, CS_MENU_ATTACHED);
    HXStack *menu = attachedmenu;
    attachedmenu = nullptr;
    if (opened != 0 && gettype() >= CT_GROUP)
        redrawme(rect, false);
    if (kfocus && !getstate(CS_MFOCUSED)) {
        // Set just before kunfocus so that the call finds the menu marked as focused.
        menu->setstate(true, CS_KFOCUSED);
        menu->kunfocus();
    }
    menu->close();
    if (nmenus > 0)
        nmenus--;
}

// Small services.

HXCard *HXObject::getcard(uint4 cardid)
{
    HXStack *stack = getstack();
    if (stack == nullptr)
        return nullptr;
    if (cardid == 0) {
        HXObject *card = stack->getchild(CT_THIS, HXString(), CT_CARD);
        return card == nullptr ? nullptr : static_cast<HXCard *>(card);
    }
    return stack->getcardid(cardid);
}

drawable *HXObject::getpm()
{
    HXStack *stack = getstack();
    return stack == nullptr ? nullptr : stack->getwindow();
}

// Refits the enclosing group. Property setters read true as a sign that the group has dealt with
// the display, and then skip their own redraw.
Boolean HXObject::resizeparent()
{
    if (parent == nullptr || parent->gettype() != CT_GROUP)
        return false;
    return static_cast<HXGroup *>(parent)->computeminrect();
}

void HXObject::help()
{
    (void)message(HXhelpstring);
    HXcurtool = HXoldtool;
    HXStack *stack = getstack();
    if (stack != nullptr)
        stack->resetcursor(true);
}

// Sends the editScript message to the card, not to this object, with the object's long id to say
// whose script is meant.
void HXObject::editscript()
{
    HXExecPoint ep(this, nullptr, nullptr);
    if (getprop(0, P_LONG_ID, ep, HXString(), false) != ES_NORMAL)
        return;
    char *id = ep.getsvalue().clone();
    HXCard *card = getcard();
    if (card != nullptr)
        (void)card->message(HXeditscriptstring, HXString(id));
    delete[] id;
}

// Borders and shadows.

void HXObject::drawborder(HXDC *dc, const HXRectangle &drect, uint2 bwidth)
{
    setforeground(dc, DI_BORDER, false);
    HXRectangle r = drect;
    // Each ring lies inside the last. The size test ends the loop early when the border is wider
    // than the object has room for.
    for (uint2 i = 0; i < bwidth && r.width > 0 && r.height > 0; i++) {
        dc->drawrect(r);
        r = HXU_reduce_rect(r, 1);
    }
}

// The shadow lies inside drect. For 100 by 50 at 0,0 an offset of 5 fills a band at 5,45 of 95 by
// 5 and one at 95,5 of 5 by 45. An offset of -5 fills the top and left instead, and 0 draws
// nothing.
void HXObject::drawshadow(HXDC *dc, const HXRectangle &drect, int2 soffset)
{
    setforeground(dc, DI_SHADOW, false);
    HXRectangle band;
    int4 x = drect.x, y = drect.y, w = drect.width, h = drect.height;
    auto fill = [dc, &band](int4 bx, int4 by, int4 bw, int4 bh) {
        // The sizes are signed up to here: an offset larger than the object gives a negative one,
        // which would become huge as a uint2.
        if (bw <= 0 || bh <= 0)
            return;
        HXU_set_rect(band, (int2)bx, (int2)by, (uint2)bw, (uint2)bh);
        dc->fillrect(band);
    };
    if (soffset > 0) {
        fill(x + soffset, y + h - soffset, w - soffset, soffset);
        fill(x + w - soffset, y + soffset, soffset, h - soffset);
    } else if (soffset < 0) {
        int4 d = -soffset;
        fill(x, y, w - d, d);
        fill(x, y + d, d, h - 2 * d);
    }
}

void HXObject::draw3d(HXDC *dc, const HXRectangle &drect, Etch style, uint2 bwidth)
{
    // Limited to half the height so the top and bottom edges don't cross: a height of 20 allows
    // 10, and a height of 1 draws nothing.
    uint2 bw = bwidth < drect.height / 2 ? bwidth : (uint2)(drect.height / 2);
    if (bw == 0)
        return;
    // These are the outermost pixels inside the object, so x 10 with width 5 has its right edge at
    // 14.
    int2 left = drect.x, top = drect.y;
    int2 right = (int2)(drect.x + drect.width - 1), bottom = (int2)(drect.y + drect.height - 1);
    Boolean reverse = style == ETCH_SUNKEN || style == ETCH_SUNKEN_BUTTON;
    Boolean rings = HXlook == LF_AM || HXlook == LF_MAC || HXlook == LF_WIN95;

    if (rings && bw == 2) {
        auto polyline = [dc](int2 x1, int2 y1, int2 x2, int2 y2, int2 x3, int2 y3) {
            HXPoint p[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
            dc->drawlines(p, 3);
        };
        // Outer top-left.
        if (style == ETCH_RAISED_SMALL) {
            if (getflag(OF_OPAQUE))
                dc->setforeground(dc->getgray());
            else
                setforeground(dc, DI_BACK, false);
        } else if (style == ETCH_SUNKEN_BUTTON)
            dc->setforeground(dc->getblack());
        else
            setforeground(dc, DI_TOP, reverse);
        // Stops one pixel short at both ends, because the outer bottom-right line, drawn last,
        // covers the bottom-left and top-right corners.
        polyline(left, (int2)(bottom - 1), left, top, (int2)(right - 1), top);
        // Inner top-left.
        if (style == ETCH_RAISED_SMALL || style == ETCH_SUNKEN_BUTTON)
            setforeground(dc, DI_TOP, reverse);
        else if (style == ETCH_SUNKEN)
            dc->setforeground(dc->getblack());
        else
            setforeground(dc, DI_BACK, false);
        polyline((int2)(left + 1), (int2)(bottom - 2), (int2)(left + 1), (int2)(top + 1),
                 (int2)(right - 2), (int2)(top + 1));
        // Inner bottom-right.
        if (style == ETCH_SUNKEN && (HXlook == LF_AM || HXlook == LF_MAC))
            dc->setforeground(dc->getblack());
        else if (reverse)
            setforeground(dc, DI_BACK, false);
        else
            setforeground(dc, DI_BOTTOM, false);
        polyline((int2)(left + 1), (int2)(bottom - 1), (int2)(right - 1), (int2)(bottom - 1),
                 (int2)(right - 1), (int2)(top + 1));
        // Outer bottom-right.
        if (reverse)
            setforeground(dc, DI_TOP, false);
        else
            dc->setforeground(dc->getblack());
        polyline(left, bottom, right, bottom, right, top);
        return;
    }
    // Motif takes the bevels at every width; the ring looks come here for widths other than 2.
    if (HXlook != LF_MOTIF && !rings)
        return;

    // Bevels: all dark segments first, then all light ones.
    HXSegment *dark = new HXSegment[2 * bw];
    HXSegment *light = new HXSegment[2 * bw];
    for (uint2 i = 0; i < bw; i++) {
        int2 l = (int2)(left + i), t = (int2)(top + i), r = (int2)(right - i),
             b = (int2)(bottom - i);
        // The light side keeps the corners that both sides share, so the dark segments start one
        // pixel in. For a 10 by 10 object at 0,0 light runs 0,9 to 0,0 to 9,0, and dark runs 1,9
        // to 9,9 to 9,1.
        light[2 * i] = {l, b, l, t};
        light[2 * i + 1] = {l, t, r, t};
        dark[2 * i] = {(int2)(l + 1), b, r, b};
        dark[2 * i + 1] = {r, b, r, (int2)(t + 1)};
    }
    setforeground(dc, DI_BOTTOM, reverse);
    dc->drawsegments(dark, (uint2)(2 * bw));
    setforeground(dc, DI_TOP, reverse);
    dc->drawsegments(light, (uint2)(2 * bw));
    delete[] dark;
    delete[] light;
}
