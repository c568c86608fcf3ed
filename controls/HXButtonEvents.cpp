// The button's mouse and keyboard while no menu of it is open: presses and releases with
// the hilite they give, arming, the keyboard focus, and activation from the keyboard.
// Events while the menu is open go to the menu code (controls/HXButtonMenus.cpp).
//
// A press records the hilite it gave in the shared press indicator, so that moving out of
// the button and back in undoes and redoes exactly that; the release then makes it final
// for the current card and turns the family off.
#include "controls/HXButton.h"

#include "fields/HXField.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"
#include "objects/HXGroup.h"
#include "screen/HXKeys.h"
#include "script/HXStatement.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

namespace {


Tool toolof(HXButton *b)
{
    HXStack *stack = b->getstack();
    return stack == nullptr ? T_BROWSE : stack->gettool();
}

} // namespace

// A check box or radio button drawn as a platform control: its hilite follows the release.
Boolean HXButton::platformcheck() const
{
    uint2 style = getstyle();
    return HXlook != LF_MOTIF && !getflag(BF_SHOW_ICON) && getflag(BF_AUTO_HILITE)
           && !getflag(BF_AUTO_ARM) && (style == BS_CHECKBOX || style == BS_RADIO);
}

Boolean HXButton::inentry() const
{
    return entry != nullptr && HXU_point_in_rect(entry->getrect(), mx, my);
}

Boolean HXButton::pressedinside() const
{
    return getstate(BS_PRESSED) && !getstate(CS_SELECTED) && HXU_point_in_rect(rect, mx, my);
}

// The press turns the hilite over (a hilited radio button stays on) and remembers it.
void HXButton::togglehilite()
{
    if (getstyle() == BS_RADIO && getstate(BS_HILITED)) {
        pressed = 0;
        return;
    }
    Boolean on = !getstate(BS_HILITED);
    pressed = on ? BS_HILITED : 0;
    (void)sethilite(0, on ? CD_HILITE_ON : CD_HILITE_OFF);
}

void HXButton::endpress()
{
    if (!getstate(BS_PRESSED) && pressed == 0)
        return;
    setstate(false, BS_PRESSED | BS_ARMED);
    if ((getflag(BF_AUTO_HILITE) || family != 0) && !platformcheck()
        && !(getstyle() == BS_RADIO && pressed == 0))
        (void)sethilite(0, pressed == BS_HILITED ? CD_HILITE_OFF : CD_HILITE_ON);
    pressed = 0;
    reseticon();
    redrawme(rect, false);
}

Boolean HXButton::mdown(uint2 which)
{
    if (getstate(BS_MENU_OPEN))
        return menumdown(which);
    if (getstate(BS_GENERIC))
        return HXObject::mdown(which);
    if (getstate(BS_PRESSED)) {
        reseticon();
        redrawme(rect, false);
        if (getflag(BF_AUTO_ARM))
            (void)message(HXmousedownstring, (int4)which);
        return false;
    }
    setstate(true, BS_PRESSED);
    Tool tool = toolof(this);
    bool browse = tool == T_BROWSE || tool == T_HELP;
    if ((menuname != nullptr || menu != nullptr || getstyle() == BS_MENU)
        && (menubutton == 0 || menubutton == which) && browse && !inentry()) {
        (void)message(HXmousedownstring, (int4)which);
        // The handler may have closed the button or changed its menu.
        if (opened == 0)
            return true;
        if (menumode == MM_TABBED)
            tabpress();
        else if (findmenu()) {
            openmenu(true);
            clicktime = HXeventtime;
        }
        return true;
    }
    if (which != 1) {
        (void)message(HXmousedownstring, (int4)which);
        return true;
    }
    switch (tool) {
    case T_BROWSE:
        if (inentry()) {
            setstate(true, BS_TO_ENTRY);
            (void)entry->mdown(which);
            return true;
        }
        if (getflag(BF_AUTO_HILITE) || family != 0) {
            if (!platformcheck())
                togglehilite();
            else
                pressed = 1;
            reseticon();
            redrawme(rect, false);
        }
        if ((HXlook != LF_MAC || entry != nullptr) && getflag(OF_TRAVERSAL_ON)
            && !getstate(CS_KFOCUSED))
            if (HXStack *stack = getstack())
                stack->kfocusset(this);
        (void)message(HXmousedownstring, HXString("1"));
        return true;
    case T_BUTTON:
    case T_POINTER:
        start(true);
        return true;
    case T_HELP:
        return true;
    default:
        setstate(false, BS_PRESSED);
        return false;
    }
}

Boolean HXButton::mfocus(int2 x, int2 y)
{
    if (getstate(BS_MENU_OPEN))
        return menumfocus(x, y);
    if (!getflag(OF_VISIBLE) && !HXshowinvisibles)
        return false;
    Tool tool = toolof(this);
    if (getflag(OF_DISABLED) && tool == T_BROWSE)
        return false;
    if (getstate(BS_GENERIC))
        return HXObject::mfocus(x, y);
    if (tool == T_BROWSE || tool == T_HELP) {
        mx = x;
        my = y;
        if (entry != nullptr && entry->mfocus(x, y))
            return true;
        HXCard *card = getcard();
        if (getflag(BF_AUTO_ARM)) {
            bool inside = HXU_point_in_rect(rect, x, y)
                          && (card == nullptr || HXU_point_in_rect(card->getrect(), x, y));
            if (inside) {
                if (!getstate(BS_ARMED)) {
                    // A cascade opens its submenu first: the press that opens it must
                    // not find one recorded.
                    if (menumode == MM_CASCADE && findmenu()) {
                        if (card != nullptr)
                            card->grab();
                        (void)mdown(menubutton);
                    }
                    setstate(true, BS_ARMED | BS_PRESSED);
                    if (card != nullptr)
                        card->kfocusset(this);
                    reseticon();
                    redrawme(rect, false);
                }
                (void)message(HXmousemovestring, x, y);
                return true;
            }
            if (getstate(BS_ARMED)) {
                HXRectangle old = rect;
                if (HXlook == LF_MOTIF && getstate(CS_KFOCUSED) && getflag(OF_SHOW_BORDER)
                    && !getextraflag(EF_NO_FOCUS_BORDER))
                    rect = HXU_reduce_rect(rect, HX_FOCUS_BORDER);
                setstate(false, BS_ARMED | BS_PRESSED | CS_KFOCUSED);
                reseticon();
                if (card != nullptr && card->getkfocused() == this)
                    card->kfocusset(nullptr);
                redrawme(old, true);
            }
            return false;
        }
        if ((HXbuttonstate & 1) && getflag(BF_AUTO_HILITE) && menumode != MM_TABBED
            && getstate(BS_PRESSED) && !getstate(CS_SELECTED)) {
            bool inside = HXU_point_in_rect(rect, x, y);
            if (!platformcheck()) {
                if (!(getstyle() == BS_RADIO && pressed == 0)) {
                    Boolean want = inside ? pressed != 0 : pressed == 0;
                    if (sethilite(0, want ? CD_HILITE_ON : CD_HILITE_OFF)) {
                        reseticon();
                        redrawme(rect, false);
                    }
                }
            } else if ((pressed != 0) != inside) {
                pressed = inside ? 1 : 0;
                redrawme(rect, false);
            }
        }
    }
    return HXControl::mfocus(x, y);
}

void HXButton::munfocus()
{
    if (entry != nullptr)
        entry->munfocus();
    if (getflag(BF_AUTO_ARM) && getstate(BS_ARMED) && !getstate(BS_MENU_OPEN)) {
        setstate(false, BS_ARMED);
        reseticon();
        redrawme(rect, false);
    }
    if (getstate(BS_PRESSED) && !getstate(BS_MENU_OPEN) && getflag(BF_AUTO_HILITE)
        && !platformcheck() && !(getstyle() == BS_RADIO && pressed == 0)) {
        // The press's hilite is taken back; the press stays, for mouseRelease.
        if (sethilite(0, pressed == 0 ? CD_HILITE_ON : CD_HILITE_OFF)) {
            reseticon();
            redrawme(rect, false);
        }
        pressed = 0;
    } else if (getstate(BS_PRESSED) && platformcheck()) {
        pressed = 0;
        redrawme(rect, false);
    }
    HXControl::munfocus();
}

void HXButton::becomevisited()
{
    setstate(true, BS_VISITED);
    HXImage *before = icons != nullptr ? icons->current : nullptr;
    reseticon();
    if (icons != nullptr && icons->current != before && opened != 0)
        redrawme(rect, false);
}

Boolean HXButton::mup(uint2 which)
{
    if (getstate(BS_MENU_OPEN) && (menubutton == 0 || menubutton == which))
        return menumup(which);
    if (getstate(BS_GENERIC))
        return HXObject::mup(which);
    Tool tool = toolof(this);
    if (!getstate(BS_PRESSED | BS_ARMED)) {
        reseticon();
        (void)message(HXmouseupstring, (int4)which);
        return false;
    }
    if (HXbuttonstate == 0)
        setstate(false, BS_PRESSED);
    if (getstate(BS_GRABBED)) {
        setstate(false, BS_GRABBED);
        (void)sethilite(0, pressed == 0 ? CD_HILITE_ON : CD_HILITE_OFF);
        ungrab(which);
        return true;
    }
    if (which == 1) {
        switch (tool) {
        case T_BROWSE: {
            if (getstate(BS_TO_ENTRY)) {
                setstate(false, BS_TO_ENTRY);
                (void)entry->mup(which);
                break;
            }
            bool inside = HXU_point_in_rect(rect, mx, my);
            if (!platformcheck()) {
                if ((getstate(BS_HILITED) && (getflag(BF_AUTO_HILITE) || family != 0))
                    || (getstate(BS_ARMED) && getflag(BF_AUTO_ARM))) {
                    uint2 style = getstyle();
                    Boolean on = false;
                    if (style == BS_CHECKBOX)
                        on = getflag(BF_AUTO_ARM) && getstate(BS_ARMED)
                                     && getflag(BF_AUTO_HILITE)
                                 ? !getstate(BS_HILITED)
                                 : getstate(BS_HILITED);
                    else if (style == BS_RADIO)
                        on = getflag(BF_AUTO_ARM) && getflag(BF_AUTO_HILITE)
                                 ? getstate(BS_ARMED)
                                 : getstate(BS_HILITED);
                    (void)sethilite(0, on ? CD_HILITE_ON : CD_HILITE_OFF);
                    setstate(false, BS_ARMED);
                    reseticon();
                    redrawme(rect, false);
                }
            } else if (inside) {
                Boolean on = getstyle() == BS_CHECKBOX ? !getstate(BS_HILITED) : true;
                (void)sethilite(0, on ? CD_HILITE_ON : CD_HILITE_OFF);
                redrawme(rect, false);
            } else
                redrawme(rect, false);
            pressed = 0;
            if (getstate(BS_HILITED))
                radio();
            if (inside) {
                becomevisited();
                (void)message(HXmouseupstring, HXString("1"));
            } else
                (void)message(HXmousereleasestring, HXString("1"));
            break;
        }
        case T_BUTTON:
        case T_POINTER:
            end();
            break;
        case T_HELP:
            help();
            break;
        default:
            break;
        }
    } else if (HXU_point_in_rect(rect, mx, my)) {
        becomevisited();
        (void)message(HXmouseupstring, (int4)which);
    } else
        (void)message(HXmousereleasestring, (int4)which);
    if (getstate(BS_ARMED) && opened != 0) {
        setstate(false, BS_ARMED);
        reseticon();
        redrawme(rect, false);
    }
    return tool == T_BROWSE || tool == T_BUTTON || tool == T_POINTER || tool == T_HELP;
}

Boolean HXButton::doubledown(uint2 which)
{
    if (toolof(this) == T_BROWSE && inentry()) {
        setstate(true, BS_TO_ENTRY);
        return entry->doubledown(which);
    }
    return HXControl::doubledown(which);
}

Boolean HXButton::doubleup(uint2 which)
{
    if (getstate(BS_TO_ENTRY)) {
        setstate(false, BS_TO_ENTRY);
        return entry->doubleup(which);
    }
    return HXControl::doubleup(which);
}

// The keyboard focus.

namespace {

// Under the Macintosh looks only default, armed and combo buttons take the focus.
bool takesfocus(const HXButton *b, Boolean ring, Boolean entry)
{
    if (HXlook != LF_MAC && HXlook != LF_AM)
        return true;
    return ring || b->getflag(BF_AUTO_ARM) || entry;
}

} // namespace

void HXButton::kfocus()
{
    if (!takesfocus(this, getstate(BS_DEFAULT_RING), entry != nullptr)
        || !getflag(OF_TRAVERSAL_ON) || getstate(CS_KFOCUSED))
        return;
    setstate(true, CS_KFOCUSED | BS_ARMED);
    reseticon();
    if (HXlook == LF_MOTIF && !getextraflag(EF_NO_FOCUS_BORDER)
        && (getflag(OF_SHOW_BORDER) || !getflag(BF_AUTO_ARM)) && menumode != MM_TABBED)
        rect = HXU_reduce_rect(rect, -HX_FOCUS_BORDER);
    if (entry != nullptr) {
        entry->kfocus();
        redrawme(rect, false);
    } else if (getstyle() == BS_STANDARD && getflag(OF_SHOW_BORDER)) {
        HXCard *card = getcard();
        if (card != nullptr) {
            card->setdefbutton(this);
            if (!getstate(BS_DEFAULT_RING) && card->getodefbutton() != nullptr)
                setdefault(true);
        }
        redrawme(rect, false);
    } else if (menumode != MM_TABBED)
        redrawme(rect, false);
    (void)message(HXfocusinstring);
}

void HXButton::kunfocus()
{
    if (menumode == MM_CASCADE && getstate(BS_MENU_OPEN))
        closemenu(false, true);
    if (!getstate(CS_KFOCUSED))
        return;
    HXRectangle old = rect;
    if (HXlook == LF_MOTIF && !getextraflag(EF_NO_FOCUS_BORDER)
        && (getflag(OF_SHOW_BORDER) || !getflag(BF_AUTO_ARM)) && menumode != MM_TABBED)
        rect = HXU_reduce_rect(rect, HX_FOCUS_BORDER);
    if (getflag(BF_AUTO_ARM) && getstate(BS_ARMED) && !getstate(BS_MENU_OPEN))
        setstate(false, BS_PRESSED);
    setstate(false, CS_KFOCUSED | BS_ARMED);
    reseticon();
    if (entry != nullptr) {
        entry->kfocus();
        entry->kunfocus();
        entry->unselect(false, true);
    }
    if (menumode != MM_TABBED) {
        if (!getflag(BF_DEFAULT) && getstate(BS_DEFAULT_RING))
            setdefault(false);
        redrawme(HXU_union_rect(old, rect), true);
    }
    (void)message(HXfocusoutstring);
}

Boolean HXButton::kfocusnext(Boolean)
{
    if (!takesfocus(this, getstate(BS_DEFAULT_RING), entry != nullptr))
        return false;
    return (getflag(OF_VISIBLE) || HXshowinvisibles) && getflag(OF_TRAVERSAL_ON)
           && !getstate(CS_KFOCUSED) && !getflag(OF_DISABLED);
}

Boolean HXButton::kfocusprev(Boolean bottom)
{
    return kfocusnext(bottom);
}

// Keys.

Boolean HXButton::kdown(const char *string, uint4 key)
{
    if (getstate(BS_MENU_OPEN))
        return menukdown(string, key);
    if (entry != nullptr)
        return entry->kdown(string, key);
    if (HXObject::kdown(string, key))
        return true;
    if (opened == 0)
        return false;
    if (getstate(CS_KFOCUSED) && getstyle() == BS_MENU) {
        bool opens = ((key == XK_RIGHT || key == XK_SPACE || key == XK_RETURN
                       || key == XK_KP_ENTER)
                      && (menumode == MM_OPTION || menumode == MM_CASCADE))
                     || (key == XK_DOWN && menumode != MM_CASCADE);
        if (opens) {
            if (findmenu())
                openmenu(true);
            return true;
        }
    }
    if ((key == XK_SPACE
         || ((key == XK_RETURN || key == XK_KP_ENTER)
             && (getstate(BS_DEFAULT_RING) || getstate(BS_ARMED))))
        && !(HXmodifierstate & MS_OPTION)) {
        activate(false, (uint2)(string != nullptr ? (unsigned char)string[0] : 0));
        return true;
    }
    return false;
}

Boolean HXButton::kup(const char *string, uint4 key)
{
    if (entry != nullptr)
        return entry->kup(string, key);
    if (HXObject::kup(string, key))
        return true;
    if (getstate(BS_MENU_OPEN) && menu != nullptr)
        return menu->kup(string, key);
    return false;
}

void HXButton::activate(Boolean groupradio, uint2 key)
{
    if (getflag(OF_DISABLED))
        return;
    if (findmenu()) {
        if (HXmodifierstate & MS_OPTION) {
            (void)message(HXmousedownstring, (int4)menubutton);
            if (opened != 0 && findmenu())
                openmenu(true);
        } else if ((HXmodifierstate & MS_COMMAND) && menu != nullptr) {
            char *pick = menu->findaccel(key);
            if (pick != nullptr) {
                (void)message(HXmenupickstring, HXString(pick));
                delete[] pick;
            }
        }
        return;
    }
    if (getflag(BF_AUTO_HILITE)) {
        uint2 style = getstyle();
        if (style == BS_RADIO) {
            (void)sethilite(0, CD_HILITE_ON);
            if (groupradio && parent != nullptr && parent->gettype() == CT_GROUP)
                static_cast<HXGroup *>(parent)->radio(0, this);
            reseticon();
            radio();
        } else if (style == BS_CHECKBOX) {
            (void)sethilite(0, getstate(BS_HILITED) ? CD_HILITE_OFF : CD_HILITE_ON);
            // Drawn as pressed while the screen shows it.
            HXScoped pressed(HXbuttonstate, HXbuttonstate | 1);
            redrawme(rect, false);
            if (HXscreen != nullptr)
                HXscreen->expose();
        } else {
            Boolean was = getstate(BS_HILITED);
            setstate(true, BS_HILITED);
            HXScoped pressed(HXbuttonstate, HXbuttonstate | 1);
            redrawme(rect, true);
            if (HXscreen != nullptr) {
                HXscreen->expose();
                // A short flash, so that the activation shows.
                (void)HXscreen->wait(0.2, false, false);
            }
            pressed.restore();
            setstate(was, BS_HILITED);
        }
    }
    setstate(true, BS_VISITED);
    reseticon();
    redrawme(rect, false);
    (void)message(HXmouseupstring, HXString("1"));
    if (HXdispatcher != nullptr)
        HXdispatcher->closemenus();
}
