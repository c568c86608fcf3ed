// Button menus: the menu text and the menu stacks built from it, opening and closing them,
// every event while one is open, the pick reported as "menuPick" (with the path of a
// cascade joined by "|"), the menu history with the label that follows it, tabbed
// buttons and the combo box's entry field.
//
// A built menu is a stack per level: one item button a line, the items of a submenu in
// a stack of their own hanging from the cascade item that opens it. Levels never go
// deeper than HX_MAX_MENU_DEPTH, whatever the text: a deeper line stays at that depth.
#include "controls/HXButton.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fields/HXField.h"
#include "text/HXLine.h"
#include "foundation/HXDC.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "foundation/HXNames.h"
#include "foundation/HXSaveprops.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUIDC.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCdata.h"
#include "objects/HXCliplist.h"
#include "objects/HXGroup.h"
#include "raster/HXFont.h"
#include "screen/HXKeys.h"
#include "system/HXSystem.h"
#include "system/HXLimits.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXStatement.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"

namespace {


// Says whether a handler took the message. Any other status counts as taken, errors included, so
// callers send the substitute "mouseUp" only when nothing dealt with "menuPick".
bool used(Exec_stat stat)
{
    return stat != ES_NOT_HANDLED && stat != ES_PASS;
}

// One line of menu text, taken apart.
struct Menuline {
    // The number of tabs as written; buildmenu limits it to what the lines above allow.
    uint2 depth = 0;
    bool separator = false;
    bool disabled = false;
    char mark = 0;          // 0 none; 'c' or 'n' a check item (hilited or not); else radio
    uint2 mnemonic = 0;     // 1-based position in name
    char accel = 0;         // the character after the "/", as written
    std::string name;
};

// Splits a line by the menu text syntax; option menus have no mnemonics and only
// pulldown menus accelerators.
Menuline parseline(const char *s, uint4 length, bool option, bool pulldown)
{
    // The parts come off in a fixed order: tabs, "(", "!" with its letter, "&", and last "/". A
    // pulldown line "(!cCu&t/X" gives disabled, mark "c", mnemonic 3, accelerator "X" and the name
    // "Cut".
    Menuline m;
    std::string text(s, length);
    // The first run of tabs, wherever it stands, is the depth.
    size_t tab = text.find('\t');
    if (tab != std::string::npos) {
        size_t end = tab;
        while (end < text.size() && text[end] == '\t')
            end++;
        m.depth = (uint2)std::min<size_t>(end - tab, 65535);
        text.erase(tab, end - tab);
    }
    // Has to be tested before the "(" is removed, since "(-" is a separator too.
    m.separator = (!text.empty() && text[0] == '-') || text.compare(0, 2, "(-") == 0;
    if (!text.empty() && text[0] == '(') {
        m.disabled = true;
        text.erase(0, 1);
    }
    // A lone "!" has no letter after it and stays in the name.
    if (text.size() >= 2 && text[0] == '!') {
        m.mark = text[1];
        text.erase(0, 2);
    }
    if (!option)
        for (size_t i = 0; i < text.size(); i++)
            if (text[i] == '&') {
                // After the erase, i points at the character that followed the "&". In "A&&B&C"
                // the first pair leaves one "&" at 1, and the later single one marks "C", giving
                // "A&BC" with mnemonic 4. An "&" at the very end is dropped and marks nothing.
                text.erase(i, 1);
                if (i < text.size() && text[i] == '&')
                    continue;   // "&&" is one "&"; the search goes on after it
                if (i < text.size()) {
                    m.mnemonic = (uint2)std::min<size_t>(i + 1, 255);
                    break;
                }
            }
    if (pulldown)
        for (size_t i = 0; i + 1 < text.size(); i++)
            if (text[i] == '/') {
                // A doubled "/" leaves one in the name. One at the very end is not examined, as
                // there is no character after it, and so stays too.
                if (text[i + 1] == '/') {
                    text.erase(i, 1);
                    continue;
                }
                m.accel = text[i + 1];
                text.erase(i, 2);
                break;
            }
    m.name = text;
    return m;
}

// The lines of a text (a final line feed adds none).
std::vector<HXString> splitlines(const char *text)
{
    // Null and empty text both give no lines, while an empty line in the middle is kept: "a", two
    // line feeds and "b" give three lines.
    std::vector<HXString> lines;
    if (text == nullptr)
        return lines;
    const char *s = text;
    while (*s != '\0') {
        const char *eol = strchr(s, '\n');
        uint4 n = eol != nullptr ? (uint4)(eol - s) : (uint4)strlen(s);
        lines.push_back(HXString(s, n));
        if (eol == nullptr)
            break;
        s = eol + 1;
    }
    return lines;
}

// Whether any line begins with "!" or "(!" as written.
bool hasmarks(const char *text)
{
    for (const HXString &line : splitlines(text)) {
        const char *s = line.getstring();
        uint4 l = line.getlength();
        if ((l >= 1 && s[0] == '!') || (l >= 2 && s[0] == '(' && s[1] == '!'))
            return true;
    }
    return false;
}

// A null string measures 0, which covers items with an empty name, as these are stored with a null
// name. The length is held to what the uint2 count can carry.
int4 measure(HXFontStruct *font, const char *s)
{
    if (s == nullptr)
        return 0;
    size_t n = strlen(s);
    return HXF_textwidth(font, s, (uint2)std::min<size_t>(n, 65535));
}

} // namespace

// One level of a menu being built.
struct HXButton::Menulevel {
    HXButton *parent = nullptr;     // the button for level 0, else the cascade item
    HXButton *items = nullptr;      // ring
    // Goes up by one at each separator, so radio items between two separators form a group of
    // their own.
    uint2 family = 1;
    // The widest label in pixels, accelerator text included. Margins are added later by makemenu.
    int4 widest = 0;
};

// Building.

void HXButton::maketabs()
{
    // The old labels go first, so this can be called again whenever the text changes. If there is
    // no text the button is left with none. The array belongs to the button until freetabs deletes
    // it.
    freetabs();
    const char *text = menustring;
    if (text == nullptr)
        return;
    uint4 count;
    HXU_break_string(text, tabs, count);
    ntabs = (uint2)std::min<uint4>(count, 65535);
}

void HXButton::freetabs()
{
    // Clears the count along with the array, since loops elsewhere run to ntabs without testing
    // tabs.
    delete[] tabs;
    tabs = nullptr;
    ntabs = 0;
}

// Makes sure menu is set if it can be, and says whether there is one to open. A stack named by
// menuname is looked up; otherwise the menu text is built into a list or into item buttons, once,
// and kept until freemenu.
Boolean HXButton::findmenu()
{
    if (menuname != nullptr) {
        if (menu == nullptr) {
            HXStack *stack = getstack();
            // Raises the error lock for the lookup alone, because a missing stack is an ordinary
            // answer here. It is put back before anything else runs.
            HXScoped quiet(HXerrorlock, HXerrorlock + 1);
            HXStack *found = stack != nullptr ? stack->findstackname(HXString(menuname))
                                              : nullptr;
            quiet.restore();
            if (found != nullptr) {
                menu = found;
                // Registers this button as a user of the stack; freemenu undoes it with
                // removeneed.
                menu->addneed(this);
            }
        }
        return menu != nullptr;
    }
    // Nothing can be built here, but a menu may be attached already: cascade items have no text of
    // their own and get theirs from makemenu.
    if (getstyle() != BS_MENU || menustring == nullptr)
        return menu != nullptr;
    // Tabs have no menu to open, so the answer is false even though the labels are now ready.
    if (menumode == MM_TABBED) {
        if (tabs == nullptr)
            maketabs();
        return false;
    }
    if (menu != nullptr)
        return true;
    if (menumode == MM_COMBO || (menumode == MM_OPTION && HXlook == LF_WIN95))
        return buildlist();
    return buildmenu();
}

// Builds the menu as a stack holding one field with all the lines, in place of a button for each
// line. Used for the combo box and for option menus in the Windows 95 look.
Boolean HXButton::buildlist()
{
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    getfontatts(fname, height, size, style, font);
    uint4 lines = (uint4)splitlines(menustring).size();
    // With 12 lines, menulines at 5 and a line height of 16, five lines are shown, h is 5 * 16 + 4
    // = 84 and the list scrolls. menumdown later reads the state bit to know that there is a
    // scrollbar to press.
    Boolean scrolls = lines > menulines;
    uint4 shown = scrolls ? menulines : lines;
    setstate(scrolls, BS_LIST_SCROLLS);
    uint4 h = shown * height + 4;
    h = std::min<uint4>(h, 32767);
    HXField *list = HXtemplatefield != nullptr
                        ? static_cast<HXField *>(HXtemplatefield->clone(false, OP_NONE))
                        : new HXField;
    list->setupmenu(HXString(menustring), height, scrolls);
    HXRectangle r = {0, 0, rect.width, (uint2)h};
    // Sets the field inside the stack's edge, leaving room for the border of the look.
    r = HXU_reduce_rect(r, HXlook == LF_MOTIF ? 2 : 1);
    list->setrect(r);
    HXStack *s = new HXStack;
    s->setparent(this);
    s->createmenu(list, rect.width, (uint2)h);
    if (HXdispatcher != nullptr)
        HXdispatcher->appendpanel(s);
    menu = s;
    return true;
}

// Reads the text once from top to bottom. levels[0] to levels[level] hold the menus still being
// filled; when a line comes back to a smaller depth, makemenu turns the deeper ones into stacks.
Boolean HXButton::buildmenu()
{
    const char *fname;
    uint2 height, size, style;
    HXFontStruct *font;
    getfontatts(fname, height, size, style, font);
    bool marks = hasmarks(menustring);
    bool option = menumode == MM_OPTION;
    bool pulldown = menumode == MM_PULLDOWN;
    // The two values differ in a single bit, chosen by whether the whole button is disabled. A
    // line's own "(" sets OF_DISABLED further down.
    uint4 itemflags = getflag(OF_DISABLED) ? 0x20157947 : 0x20156947;
    // One marked line is enough to give every item the checkbox style. makemenu allows for the
    // wider left side by the same test.
    if (marks)
        itemflags = (itemflags & ~BF_STYLE) | BS_CHECKBOX;
    Menulevel levels[HX_MAX_MENU_DEPTH + 1];
    uint2 level = 0;
    levels[0].parent = this;
    for (const HXString &line : splitlines(menustring)) {
        Menuline m = parseline(line.getstring(), line.getlength(), option, pulldown);
        uint2 depth = std::min<uint2>(m.depth, HX_MAX_MENU_DEPTH);
        // One level deeper at most, and only under an item of the level.
        if (depth > level && levels[level].items != nullptr && level < HX_MAX_MENU_DEPTH) {
            // After a top-level item, a line with three tabs goes to level 1, not 3.
            level++;
            // The entry may still hold the family and width of an earlier submenu at this depth,
            // so it starts afresh.
            levels[level] = Menulevel();
            // In a ring, prev() of the first item is the last one, so the line just above becomes
            // the cascade item that opens this submenu.
            levels[level].parent = levels[level - 1].items->prev();
        }
        // makemenu lowers level itself through the reference, which is what ends this loop.
        while (depth < level)
            makemenu(levels, level, font);
        HXButton *item = new HXButton;
        item->setname(m.name.empty() ? nullptr : strclone(m.name.c_str()));
        item->rect.x = 0;
        item->rect.y = 0;
        if (m.separator) {
            // makemenu recognises a separator by exactly these flags together with the height of
            // 2; change them in both places.
            item->flags = 0x1927;
            item->rect.height = 2;
            levels[level].family++;
        } else {
            item->flags = itemflags;
            if (m.disabled)
                item->flags |= OF_DISABLED;
            item->rect.height = (uint2)(height + 4);
            if (m.mark == 'c' || m.mark == 'n')
                (void)item->sethilite(0, m.mark == 'c' ? CD_HILITE_ON : CD_HILITE_OFF);
            else if (m.mark != 0) {
                // Of the remaining marks, "r" is a hilited radio item and any other letter one
                // that is not hilited.
                item->family = levels[level].family;
                (void)item->sethilite(0, m.mark == 'r' ? CD_HILITE_ON : CD_HILITE_OFF);
            }
            item->mnemonic = (uint1)std::min<uint2>(m.mnemonic, 255);
            if (m.accel != 0) {
                // The key is kept in lower case for matching, while the text shown keeps the case
                // in which it was written.
                item->accelkey = (uint1)tolower((unsigned char)m.accel);
                // Control types the command key on this host, whatever the look.
                char text[16];
                snprintf(text, sizeof text, "Ctrl+%c", m.accel);
                item->acceltext = strclone(text);
                // Registered under this button rather than the item, so freemenu can remove the
                // accelerators of the whole menu with one call.
                if (HXstacks != nullptr)
                    HXstacks->addaccelerator(this, getstack(), item->accelkey, 2);
            }
        }
        item->appendto(levels[level].items);
        int4 w = measure(font, item->name);
        // Leaves 8 pixels between the name and the accelerator text.
        if (item->acceltext != nullptr)
            w += measure(font, item->acceltext) + 8;
        levels[level].widest = std::max(levels[level].widest, w);
    }
    if (levels[0].items == nullptr)
        return false;
    // Closes the submenus still open, deepest first, because each one adds to its parent's width.
    // The last call, at level 0, is the one that sets menu.
    while (level > 0)
        makemenu(levels, level, font);
    makemenu(levels, level, font);
    return menu != nullptr;
}

// Lays out the items of the current level, puts them into a new stack and hangs that on the button
// or the cascade item. Below the top it also takes level down by one, and buildmenu's loops depend
// on that.
void HXButton::makemenu(Menulevel *levels, uint2 &level, HXFontStruct *font)
{
    // Taken before level changes, so l goes on meaning the finished level after the decrement.
    Menulevel &l = levels[level];
    HXButton *cascade = level > 0 ? l.parent : nullptr;
    int4 cascadewidth = cascade != nullptr ? measure(font, cascade->name) + 16 : 0;
    uint2 thislevel = level;
    if (level > 0)
        level--;
    bool marks = hasmarks(menustring);
    int4 widest = l.widest + leftmargin + rightmargin;
    if (marks)
        widest += leftmargin + HX_CHECK_SIZE;
    // Makes a Macintosh option menu at least about as wide as the label part of the button: for a
    // button of 120 by 20, 120 - 20 - 12 = 88.
    if (HXlook == LF_MAC && menumode == MM_OPTION)
        widest = std::max<int4>(widest, (int4)rect.width - rect.height - 12);
    uint2 border = HXlook == LF_MAC ? 1 : 2;
    widest = std::min<int4>(std::max<int4>(widest, 1), 32000);
    int4 y = border;
    if (l.items == nullptr)
        return;
    for (HXButton *item : HXDL_ring(l.items)) {
        bool separator = (item->flags & 0x1927) == 0x1927 && item->rect.height == 2;
        // A separator gets 2 pixels above and 2 below: with y at 10 its line stands at 12 and the
        // next item at 16.
        if (separator)
            y += 2;
        item->rect.x = (int2)border;
        item->rect.y = (int2)std::min<int4>(y, 32767);
        item->rect.width = (uint2)widest;
        y += item->rect.height + (separator ? 2 : 0);
    }
    HXStack *s = new HXStack;
    // docascade climbs from a submenu to the item that opened it through this parent link.
    s->setparent(thislevel == 0 ? static_cast<HXObject *>(this) : cascade);
    s->createmenu(l.items, (uint2)(widest + 2 * border),
                  (uint2)std::min<int4>(y + border, 32767));
    if (HXdispatcher != nullptr)
        HXdispatcher->appendpanel(s);
    // The ring now belongs to the stack, and the level must not go on pointing at it.
    l.items = nullptr;
    if (thislevel == 0) {
        menu = s;
        return;
    }
    cascade->menu = s;
    cascade->menumode = MM_CASCADE;
    // The item becomes a menu button and so loses the checkbox style. When marks are in use its
    // left margin is widened instead, to keep its label in line with the others.
    cascade->flags = (cascade->flags & ~BF_STYLE) | BS_MENU;
    if (marks)
        cascade->leftmargin = (int2)(cascade->leftmargin + leftmargin + HX_CHECK_SIZE);
    // level is already the parent's here. The cascade item may be the widest of that menu once its
    // 16 pixels for the arrow are counted.
    levels[level].widest = std::max(levels[level].widest, cascadewidth);
}

// Lets go of the menu. A named stack is just released, while a built one is closed, taken from the
// dispatcher and deleted along with its submenus.
void HXButton::freemenu(Boolean force)
{
    if (menu == nullptr)
        return;
    // A menu on the screen is left alone; menumup calls again after closing it if the button
    // itself has been closed meanwhile.
    if (menu->getopened() != 0 && getstate(BS_MENU_OPEN))
        return;
    if (menuname != nullptr) {
        menu->removeaccels(getstack());
        menu->removeneed(this);
        menu = nullptr;
        return;
    }
    // A menu attached without text could not be built again from this button, so it is kept unless
    // the caller insists or this is a cascade item.
    if (menustring == nullptr && !force && menumode != MM_CASCADE)
        return;
    HXStack *s = menu;
    // Cleared before the close, so that anything the close sets off finds no menu here instead of
    // one about to be deleted.
    menu = nullptr;
    s->close();
    if (HXdispatcher != nullptr)
        HXdispatcher->removepanel(s);
    if (HXstacks != nullptr)
        HXstacks->deleteaccelerator(this, nullptr);
    // The stack's own items are its controls; a cascade item frees its submenu first.
    for (HXControl *c : HXDL_ring(s->getcontrols())) {
        // Forced, because the items have no menu text and each submenu stack must go before the
        // item that points to it.
        if (HXButton *item = dynamic_cast<HXButton *>(c))
            item->freemenu(true);
    }
    delete s;
}

// Opening and closing.

void HXButton::openmenu(Boolean grab)
{
    if (opened == 0 || menu == nullptr)
        return;
    HXStack *own = getstack();
    HXStack *under = HXmousestackptr != nullptr ? HXmousestackptr : own;
    HXStack *owning = menumode == MM_CASCADE ? own : under;
    if (owning != nullptr && owning->getmode() < WM_PULLDOWN && getflag(OF_TRAVERSAL_ON)
        && !getstate(CS_KFOCUSED)) {
        owning->kfocusset(this);
        // Setting the focus can change things, the menu and the button's open state among them, so
        // both are tested again from here on.
        if (menu == nullptr && !findmenu())
            return;
    }
    if (menu == nullptr || opened == 0)
        return;
    setstate(true, BS_MENU_OPEN | BS_ARMED);
    reseticon();
    if (HXmenuobjectptr == nullptr)
        HXmenuobjectptr = this;
    // nmenus counts the open menus and menudepth is this one's place among them. menumup compares
    // the two to see whether a deeper menu is open.
    nmenus++;
    menudepth = nmenus;
    HXStack *placer = menumode == MM_POPUP ? under : own;
    // An auto-arm cascade item sits in a menu that is already open and being served, so it takes
    // no grab and no dispatcher entry. closemenu makes the same test before giving them up, and
    // the two must stay alike.
    if (grab && !(menumode == MM_CASCADE && getflag(BF_AUTO_ARM))) {
        if (HXscreen != nullptr && placer != nullptr)
            HXscreen->grabpointer(placer->getwindow());
        if (HXraisemenus && placer != nullptr) {
            placer->raise();
            if (HXstacks != nullptr)
                HXstacks->bringtofront(placer);
        }
        if (HXdispatcher != nullptr)
            HXdispatcher->addmenu(this);
    }
    HXRectangle r = HXU_recttoroot(own, rect);
    if (menumode == MM_OPTION && HXlook != LF_WIN95) {
        if (HXlook == LF_MOTIF) {
            // The menu covers the label part, so the arrow part is taken off the width, but only
            // where enough is left for the unsigned subtraction.
            if (r.width > 2 * HX_OPTION_ARROW_WIDTH)
                r.width = (uint2)(r.width - 2 * HX_OPTION_ARROW_WIDTH);
        } else {
            if (r.width > r.height)
                r.width = (uint2)(r.width - r.height);
            r.x = (int2)(r.x + 2);
        }
        r.x = (int2)(r.x + labelwidth);
        r.width = r.width > labelwidth ? (uint2)(r.width - labelwidth) : 0;
        menu->menuset((uint2)std::max<int2>(menuhistory, 1), (uint2)(rect.height / 2));
    }
    HXStack *shown = menu;
    // Apart from MM_NONE, which opens as a pulldown, the menu mode is passed on as the window
    // mode, so the MM_ and WM_ values must agree.
    shown->openrect(r, menumode == MM_NONE ? (uint2)WM_PULLDOWN : (uint2)menumode);
    // Opening can run code that replaces or frees the menu. The old pointer is compared here and
    // not used again.
    if (menu != shown)
        return;
    // The mouse goes on into the menu; from the keyboard the first item takes the focus.
    int2 x = mx, y = my;
    if (placer != nullptr) {
        // Moves the mouse from the placing stack's coordinates to the menu's. With that stack at
        // 100,50, the menu at 110,80, no scrolling and the mouse at 20,40, the result is 10,10.
        x = (int2)(x + placer->getrect().x - menu->getrect().x);
        y = (int2)(y + placer->getrect().y - menu->getrect().y - placer->getorigin());
    }
    (void)menu->mfocus(x, y);
    if (!getstate(BS_PRESSED) && menu->getcurcard() != nullptr)
        (void)menu->getcurcard()->kfocusnext(true);
    redrawme(rect, false);
    // Where the mouse stood at opening; menumup uses it to tell a click that opens a popup from a
    // drag to an item.
    starx = HXmousex;
    stary = HXmousey;
}

// Undoes openmenu. disarm set to false leaves the button armed, as when the left arrow key goes
// back from a submenu to its item.
void HXButton::closemenu(Boolean kfocus, Boolean disarm)
{
    if (!getstate(BS_MENU_OPEN)) {
        // Read before the inherited call, so the test after it uses the state from before the
        // close.
        Boolean attached = getstate(BS_GENERIC);
        HXObject::closemenu(kfocus, disarm);
        // A stack menu that a press of this button opened takes the press with it.
        if (attached)
            endpress();
        return;
    }
    if (opened == 0)
        (void)findmenu();
    if (!(menumode == MM_CASCADE && getflag(BF_AUTO_ARM))) {
        if (HXscreen != nullptr)
            HXscreen->ungrabpointer();
        // The entry is removed only if it is still this button's; another menu may have taken its
        // place.
        if (HXdispatcher != nullptr && HXdispatcher->getmenu() == this)
            HXdispatcher->removemenu();
    }
    if (disarm) {
        setstate(false, BS_ARMED);
        reseticon();
    }
    redrawme(rect, false);
    HXStack *m = menu;
    if (m != nullptr) {
        if (kfocus && !getstate(BS_PRESSED)) {
            m->setstate(true, HX_STACK_S_KFOCUSED);
            m->kunfocus();
        }
        // A submenu open under the mouse is closed first, and closes its own in turn, so the
        // deepest goes before the menus it hangs from.
        HXControl *inner = m->getcurcard() != nullptr ? m->getcurcard()->getmfocused() : nullptr;
        HXButton *cascade = dynamic_cast<HXButton *>(inner);
        if (cascade != nullptr && cascade->menumode == MM_CASCADE)
            cascade->closemenu(kfocus, disarm);
        m->close();
    }
    if (HXscreen != nullptr)
        HXscreen->expose();
    // Cleared after the close because freemenu refuses to delete a menu that is open while this
    // bit is set.
    setstate(false, BS_MENU_OPEN | BS_PULLDOWN_ONCE);
    if (nmenus > 0)
        nmenus--;
    if (HXmenuobjectptr == this)
        HXmenuobjectptr = nullptr;
}

// Events while the menu is open.

Boolean HXButton::menumdown(uint2 which)
{
    // Other mouse buttons are swallowed while the menu is open; a menubutton of 0 accepts any of
    // them.
    if (menubutton != 0 && menubutton != which)
        return true;
    HXCard *card = menu != nullptr ? menu->getcurcard() : nullptr;
    if (getstate(BS_LIST_SCROLLS) && menu != nullptr
        && mx >= rect.x + rect.width - HX_DEFAULT_SCROLLBAR_WIDTH && mx < rect.x + rect.width + 1) {
        // The press is in the list's scrollbar. The bit makes menumup hand the release to the list
        // too, so letting go of the scrollbar does not count as a pick.
        setstate(true, BS_TO_ENTRY);
        return menu->mdown(which);
    }
    if (card != nullptr)
        card->kunfocus();
    return menumfocus(mx, my);
}

// Follows the mouse while the menu is open. The menu is offered the position first; outside it,
// the menu mode decides whether to switch to another menu, close a submenu or scroll a list.
Boolean HXButton::menumfocus(int2 x, int2 y)
{
    mx = x;
    my = y;
    if (menu == nullptr)
        return false;
    HXStack *own = getstack();
    HXStack *from = menumode == MM_CASCADE ? own
                    : HXmousestackptr != nullptr ? HXmousestackptr : own;
    int2 mxm = x, mym = y;
    if (from != nullptr) {
        mxm = (int2)(x + from->getrect().x - menu->getrect().x);
        mym = (int2)(y + from->getrect().y - menu->getrect().y - from->getorigin());
    }
    if (menu->mfocus(mxm, mym)) {
        (void)message(HXmousemovestring, x, y);
        return true;
    }
    // The same position relative to the root, which is what the menu's own rectangle is measured
    // in.
    int2 sx = (int2)(x + (from != nullptr ? from->getrect().x : 0));
    int2 sy = (int2)(y + (from != nullptr ? from->getrect().y - from->getorigin() : 0));
    switch (menumode) {
    case MM_PULLDOWN: {
        // Sliding along a row of menus. Nothing changes while the mouse is over the open menu,
        // outside the card or on this button.
        HXCard *card = getcard();
        if (card == nullptr || HXU_point_in_rect(menu->getrect(), sx, sy)
            || !HXU_point_in_rect(card->getrect(), x, y) || HXU_point_in_rect(rect, x, y))
            return true;
        uint4 n = 0;
        (void)card->count(CT_MENU, CT_UNDEFINED, nullptr, n, false);
        // Counts down, so where two menu buttons overlap the one with the higher number is found
        // first.
        for (uint2 i = n; i > 0; i--) {
            char number[8];
            snprintf(number, sizeof number, "%u", i);
            HXControl *c = card->getchild(CT_EXPRESSION, HXString(number), CT_MENU,
                                          CT_UNDEFINED);
            HXButton *other = dynamic_cast<HXButton *>(c);
            if (other == nullptr || other == this)
                continue;
            // The other button must answer to the same mouse button, lie in the same parent, and
            // be visible and enabled. findmenu stands last because it may build a menu, which is
            // wasted work if another test fails.
            if (other->menubutton == menubutton && other->parent == parent
                && other->getflag(OF_VISIBLE) && !other->getflag(OF_DISABLED)
                && HXU_point_in_rect(other->rect, x, y) && other->findmenu()) {
                movemenu(other, false);
                return true;
            }
        }
        (void)message(HXmousemovestring, x, y);
        return true;
    }
    case MM_CASCADE:
        if (HXU_point_in_rect(rect, x, y))
            return true;
        // The mouse has gone to another part of the menu that holds this item, so the submenu
        // closes and the answer is false: this button no longer takes the mouse.
        if (getflag(BF_AUTO_ARM) && own != nullptr
            && HXU_point_in_rect(HXRectangle{0, 0, own->getrect().width,
                                             own->getrect().height},
                                 x, y)) {
            closemenu(false, true);
            setstate(false, BS_ARMED | BS_PRESSED);
            reseticon();
            if (HXCard *card = getcard())
                card->ungrab();
            return false;
        }
        break;
    case MM_COMBO:
    case MM_OPTION:
        // Dragging outside the list scrolls it by one line for each move: back while the mouse is
        // above the button's bottom edge, forward below it. A line height of 0 is taken as 16.
        if ((menumode == MM_COMBO || HXlook == LF_WIN95) && getstate(BS_PRESSED)) {
            HXControl *list = menu->getcontrols();
            if (list != nullptr && list->gettype() == CT_FIELD) {
                uint2 lh = list->gettextheight() != 0 ? list->gettextheight() : 16;
                (void)list->vscroll(y < rect.y + rect.height ? -(int4)lh : (int4)lh, true);
                list->resetscrollbars(true);
            }
        }
        break;
    default:
        break;
    }
    (void)message(HXmousemovestring, x, y);
    return true;
}

// Closes this button's pulldown menu and opens the other's.
void HXButton::movemenu(HXButton *other, Boolean grab)
{
    // Does not go through closemenu, so the pointer grab stays in force while the dispatcher's
    // entry passes to the other button. That is why menumfocus can ask for no new grab.
    if (menu != nullptr) {
        setstate(false, BS_MENU_OPEN | BS_ARMED | BS_PRESSED);
        reseticon();
        redrawme(rect, false);
        menu->kunfocus();
        menu->close();
        if (nmenus > 0)
            nmenus--;
    }
    if (HXmenuobjectptr == this)
        HXmenuobjectptr = nullptr;
    if (HXdispatcher != nullptr)
        HXdispatcher->addmenu(other);
    // "mouseDown" goes out before the menu opens, so a handler can still change the menu. Whether
    // the button is open and has a menu is therefore tested afterwards.
    other->setstate(true, BS_PRESSED);
    (void)other->message(HXmousedownstring, (int4)other->menubutton);
    if (other->opened != 0 && other->findmenu())
        other->openmenu(grab);
}

// Finds the next usable menu on the card, going round at either end. Returns null if no other one
// is visible, enabled and opened by the same mouse button.
HXButton *HXButton::nextpulldown(Boolean forward)
{
    HXCard *card = getcard();
    if (card == nullptr)
        return nullptr;
    std::vector<HXButton *> menus;
    uint4 n = 0;
    (void)card->count(CT_MENU, CT_UNDEFINED, nullptr, n, false);
    for (uint2 i = 1; i <= n; i++) {
        char number[8];
        snprintf(number, sizeof number, "%u", i);
        HXControl *c = card->getchild(CT_EXPRESSION, HXString(number), CT_MENU, CT_UNDEFINED);
        if (HXButton *b = dynamic_cast<HXButton *>(c))
            menus.push_back(b);
    }
    size_t at = 0;
    for (size_t i = 0; i < menus.size(); i++)
        if (menus[i] == this)
            at = i;
    // Stops one short of a full round, so this button is not its own answer. Adding size() before
    // subtracting keeps the unsigned index from wrapping: going back from 0 among 4 gives 3.
    for (size_t step = 1; step < menus.size(); step++) {
        size_t i = forward ? (at + step) % menus.size()
                           : (at + menus.size() - step) % menus.size();
        HXButton *b = menus[i];
        if (b->menubutton == menubutton && b->getflag(OF_VISIBLE)
            && !b->getflag(OF_DISABLED))
            return b;
    }
    return nullptr;
}

// Decides what a release means: the end of a scrollbar drag, something for a deeper menu, a first
// click that leaves the menu open, or a pick. Only the last one goes on to the code that closes
// the menu and reports.
Boolean HXButton::menumup(uint2 which)
{
    if (HXbuttonstate == 0)
        setstate(false, BS_PRESSED);
    if (getstate(BS_TO_ENTRY)) {
        setstate(false, BS_TO_ENTRY);
        return menu != nullptr && menu->mup(which);
    }
    bool deeper = menudepth < nmenus;
    if (deeper && menu != nullptr) {
        (void)menu->mup(which);
        // The deeper menu is still open, so the release did not finish the choice. If it has
        // closed, this level goes on to close as well.
        if (menudepth < nmenus)
            return true;
    } else {
        // A release that follows the press by less than 250 is a click, not a drag, and leaves an
        // option or combo menu open.
        uint4 since = HXeventtime - clicktime;
        if ((menumode == MM_OPTION || menumode == MM_COMBO) && since < 250)
            return true;
        if (menumode == MM_PULLDOWN && HXU_point_in_rect(rect, mx, my)) {
            // The first release on the button itself leaves the menu open with the focus inside
            // it; the second closes it and is reported as "mouseUp".
            if (!getstate(BS_PULLDOWN_ONCE)) {
                setstate(true, BS_PULLDOWN_ONCE);
                if (menu != nullptr && menu->getcurcard() != nullptr)
                    (void)menu->getcurcard()->kfocusnext(true);
                return true;
            }
            closemenu(true, true);
            setstate(true, BS_VISITED);
            (void)message(HXmouseupstring, (int4)which);
            return true;
        }
        if (menumode == MM_POPUP && HXU_abs(HXmousex - starx) < HXdoubledelta
            && HXU_abs(HXmousey - stary) < HXdoubledelta)
            return true;
    }
    HXStack *m = menu;
    if (m == nullptr) {
        closemenu(true, true);
        return true;
    }
    // The item under the mouse is taken while the menu is still open: a list loses its
    // hilite when it closes.
    char *pick = nullptr;
    uint2 item = 0;
    (void)m->menumup(which, pick, item);
    closemenu(true, true);
    if (item != 0)
        menuhistory = (int2)item;
    // docascade sets this bit on the top button after queueing the full path, so the same pick is
    // not reported a second time from here.
    if (!getstate(BS_IGNORE_PICK)) {
        if (pick == nullptr)
            (void)message(HXmousereleasestring, (int4)which);
        else {
            if (menumode == MM_OPTION || menumode == MM_COMBO) {
                delete[] label;
                // Needs its own copy, because docascade takes pick over and deletes it. For the
                // same reason pick is cleared afterwards, before the delete[] below.
                label = strclone(pick);
                setflag(true, BF_HAS_LABEL);
                if (entry != nullptr)
                    (void)entry->settext(0, HXString(label), false);
            }
            docascade(pick);
            pick = nullptr;
        }
    }
    delete[] pick;
    setstate(false, BS_IGNORE_PICK);
    if (HXmenuobjectptr == this)
        HXmenuobjectptr = nullptr;
    redrawme(rect, false);
    // The button may have been closed while its menu was open, when freemenu had to leave the menu
    // alone, so it is freed now.
    if (opened == 0)
        freemenu(false);
    return true;
}

// Keys while the menu is open. Arrows and Tab move, Return, Enter and space pick, Escape closes,
// and a letter is looked up as a mnemonic. False means the key was not used.
Boolean HXButton::menukdown(const char *string, uint4 key)
{
    if (HXObject::kdown(string, key))
        return true;
    if (menu == nullptr)
        return false;
    switch (key) {
    case XK_ESCAPE:
        closemenu(true, true);
        return true;
    case XK_DOWN:
    case XK_UP:
        if (!menu->kdown(string, key) && menu->getcurcard() != nullptr) {
            if (key == XK_DOWN)
                (void)menu->getcurcard()->kfocusnext(false);
            else
                (void)menu->getcurcard()->kfocusprev(false);
        }
        return true;
    case XK_LEFT:
    case XK_RIGHT:
    case XK_TAB:
        if (menu->kdown(string, key))
            return true;
        if (menumode == MM_CASCADE) {
            // Left goes back to the item, which stays armed, and the key is used up. Right or Tab
            // closes this level and returns false, so the menu outside can act on the key.
            closemenu(false, key != XK_LEFT);
            return key == XK_LEFT;
        }
        if (menumode == MM_PULLDOWN) {
            HXButton *other = nextpulldown(key != XK_LEFT);
            if (other != nullptr)
                movemenu(other, true);
            return true;
        }
        return false;
    case ' ':
    case XK_RETURN:
    case XK_KP_ENTER: {
        // Unlike menumup, this closes the menu before asking it for the pick.
        HXStack *m = menu;
        closemenu(false, true);
        char *pick = nullptr;
        uint2 item = 0;
        (void)m->menukdown(string, key, pick, item);
        if (item != 0)
            menuhistory = (int2)item;
        if (pick == nullptr)
            (void)message(HXmousereleasestring, (int4)menubutton);
        else if (menumode == MM_OPTION || menumode == MM_COMBO) {
            delete[] label;
            // The label takes pick over here, so this branch must not delete it. In the next one
            // docascade does, and the last one deletes it itself.
            label = pick;
            setflag(true, BF_HAS_LABEL);
            if (entry != nullptr)
                (void)entry->settext(0, HXString(label), false);
            if (!used(message(HXmenupickstring, HXString(label))))
                (void)message(HXmouseupstring, (int4)menubutton);
            redrawme(rect, false);
        } else if (!getstate(BS_IGNORE_PICK))
            docascade(pick);
        else
            delete[] pick;
        setstate(false, BS_IGNORE_PICK);
        if (HXmenuobjectptr == this)
            HXmenuobjectptr = nullptr;
        return true;
    }
    default:
        break;
    }
    if (string == nullptr || string[0] == '\0')
        return false;
    char k = (char)tolower((unsigned char)string[0]);
    // With the Option modifier the letter belongs to another menu button: this menu closes and
    // that one opens.
    if ((HXmodifierstate & MS_OPTION) && HXstacks != nullptr) {
        HXButton *other = dynamic_cast<HXButton *>(HXstacks->findmnemonic(k));
        if (other != nullptr && other != this && other->getflag(OF_VISIBLE)
            && !other->getflag(OF_DISABLED)) {
            closemenu(true, true);
            (void)other->message(HXmousedownstring, (int4)other->menubutton);
            if (other->opened != 0 && other->findmenu())
                other->openmenu(true);
            return true;
        }
    }
    HXButton *c = menu->findmnemonic(k);
    if (c == nullptr)
        return false;
    HXStack *m = menu;
    closemenu(false, true);
    // In a menu built from text the item gets the focus and the key then picks it, so the pick is
    // reported by this button. A control in a named stack is activated itself.
    if (menuname == nullptr) {
        char *pick = nullptr;
        uint2 item = 0;
        if (m->getcurcard() != nullptr)
            m->getcurcard()->kfocusset(c);
        (void)m->menukdown(string, key, pick, item);
        if (item != 0)
            menuhistory = (int2)item;
        if (pick != nullptr) {
            if (!used(message(HXmenupickstring, HXString(pick))))
                (void)message(HXmouseupstring, (int4)menubutton);
            delete[] pick;
        }
    } else
        c->activate(true, (uint2)(unsigned char)k);
    if (HXmenuobjectptr == this)
        HXmenuobjectptr = nullptr;
    return true;
}

// Reporting a pick.

void HXButton::docascade(char *pick)
{
    // Climbs from a submenu to the button that owns the text, adding each cascade item's name in
    // front. Picking "Open" under "Recent" in a File menu gives "Recent|Open", and b ends as the
    // File button.
    HXButton *b = this;
    std::string path = pick;
    delete[] pick;
    while (b->menuname == nullptr && b->menustring == nullptr && b->menumode == MM_CASCADE) {
        HXStack *s = b->getstack();
        HXObject *owner = s != nullptr ? s->getparent() : nullptr;
        HXButton *up = dynamic_cast<HXButton *>(owner);
        if (up == nullptr)
            break;
        path = std::string(b->name != nullptr ? b->name : "") + "|" + path;
        b = up;
        b->setstate(true, BS_IGNORE_PICK);
    }
    if (b != this) {
        if (HXscreen != nullptr) {
            // The report is queued for the top button instead of being sent from within the
            // submenu. Both strings are new copies, as path goes away on return.
            HXParameter *p = new HXParameter;
            p->setbuffer(strclone(path.c_str()), (uint4)path.size());
            HXscreen->addmessage(b, strclone(HXmenupickstring), HXS_time(), p);
        }
        return;
    }
    if (!used(message(HXmenupickstring, HXString(path.c_str(), (uint4)path.size()))))
        (void)message(HXmouseupstring, (int4)menubutton);
}

// Menu history.

void HXButton::setmenuhistory(int2 n)
{
    std::vector<HXString> lines;
    // An open tabbed button uses the labels already split; otherwise the lines come from the menu
    // text.
    if (getstate(BS_MENU_OPEN) == 0 || menumode != MM_TABBED || tabs == nullptr)
        lines = splitlines(menustring);
    else
        for (uint2 i = 0; i < ntabs; i++)
            lines.push_back(tabs[i]);
    int2 count = (int2)std::min<size_t>(lines.size(), 32767);
    int2 old = menuhistory;
    if (count == 0)
        n = 1;
    else
        n = std::max<int2>(1, std::min<int2>(n, count));
    menuhistory = n;
    // The change is reported with the new and the old line, but not during a press, nor when the
    // line stays the same. menuhistory is set beforehand, so a handler already sees the new value.
    if (n != old && !getstate(BS_PRESSED) && count != 0) {
        HXString oldtext = old >= 1 && old <= count ? lines[old - 1] : HXString();
        std::string newt(lines[n - 1].getstring(), lines[n - 1].getlength());
        std::string oldt(oldtext.getstring() != nullptr ? oldtext.getstring() : "",
                         oldtext.getlength());
        (void)message(HXmenupickstring, HXString(newt.c_str(), (uint4)newt.size()),
                      HXString(oldt.c_str(), (uint4)oldt.size()));
    }
    (void)resetlabel();
    if (n != old && opened != 0)
        redrawme(rect, false);
}

// Brings the label and the entry field in line with the line at menuhistory. True means that the
// label changed; a tabbed button splits its labels again and answers false.
Boolean HXButton::resetlabel()
{
    if (menumode == MM_TABBED) {
        maketabs();
        return false;
    }
    if (menumode != MM_OPTION && menumode != MM_COMBO)
        return false;
    std::string text;
    if (menustring != nullptr) {
        std::vector<HXString> lines = splitlines(menustring);
        if (menuhistory >= 1 && menuhistory <= (int2)std::min<size_t>(lines.size(), 32767))
            text.assign(lines[menuhistory - 1].getstring(), lines[menuhistory - 1].getlength());
        // An empty line or a menuhistory beyond the text falls back to 1, and the label is
        // cleared.
        if (text.empty())
            menuhistory = 1;
    }
    const char *old = label != nullptr ? label : "";
    if (text == old)
        return false;
    delete[] label;
    label = text.empty() ? nullptr : strclone(text.c_str());
    setflag(label != nullptr, BF_HAS_LABEL);
    if (entry != nullptr)
        (void)entry->settext(0, HXString(label), false);
    return true;
}

// Gives the chosen line as a range inside menustring, end not included, which holds until that
// text changes. For "Cut", "Copy", "Paste" on three lines and menuhistory 2, the offsets are 4 and
// 8.
void HXButton::getmenuptrs(const char *&start, const char *&end)
{
    start = end = menustring;
    if (menustring == nullptr)
        return;
    const char *s = menustring;
    for (int2 line = 1; line < menuhistory; line++) {
        const char *eol = strchr(s, '\n');
        // Too few lines: both pointers go to the start, an empty range. As in splitlines, a final
        // line feed does not begin another line.
        if (eol == nullptr || eol[1] == '\0') {
            start = end = menustring;
            return;
        }
        s = eol + 1;
    }
    start = s;
    const char *eol = strchr(s, '\n');
    end = eol != nullptr ? eol : s + strlen(s);
}

void HXButton::selectedchunk(HXExecPoint &ep)
{
    const char *s, *e;
    getmenuptrs(s, e);
    HXExecPoint number(ep);
    uint4 n = 0;
    if (getprop(0, P_NUMBER, number, HXString(), false) == ES_NORMAL && number.ton())
        n = number.getuint4();
    char text[96];
    // Characters count from 1 and the last one is included, so offsets 4 and 8 read "char 5 to 8".
    // An empty range at the start reads "char 1 to 0". If the button's number cannot be had it is
    // given as 0.
    int l = snprintf(text, sizeof text, "char %d to %d of button %u",
                     (int)(s - (menustring != nullptr ? menustring : s)) + 1,
                     (int)(e - (menustring != nullptr ? menustring : e)), n);
    ep.copysvalue(text, (uint4)l);
}

void HXButton::selectedline(HXExecPoint &ep)
{
    HXExecPoint number(ep);
    uint4 n = 0;
    if (getprop(0, P_NUMBER, number, HXString(), false) == ES_NORMAL && number.ton())
        n = number.getuint4();
    char text[64];
    int l = snprintf(text, sizeof text, "line %d of button %u", menuhistory, n);
    ep.copysvalue(text, (uint4)l);
}

void HXButton::selectedtext(HXExecPoint &ep)
{
    // A combo box answers with its label text, since what is typed there need not be a line of the
    // menu.
    if (menumode == MM_COMBO) {
        const char *t = getlabeltext();
        ep.copysvalue(t != nullptr ? t : "", t != nullptr ? (uint4)strlen(t) : 0);
        return;
    }
    const char *s, *e;
    getmenuptrs(s, e);
    ep.copysvalue(s != nullptr ? s : "", s != nullptr ? (uint4)(e - s) : 0);
}

// Tabbed buttons.

void HXButton::tabpress()
{
    if (menustring == nullptr)
        return;
    if (tabs == nullptr)
        maketabs();
    HXFontStruct *font = getfont();
    int4 ascent = font != nullptr ? font->ascent : 12;
    std::vector<int4> widths;
    for (uint2 i = 0; i < ntabs; i++) {
        const char *t = tabs[i].getstring();
        uint4 l = tabs[i].getlength();
        if (l > 0 && t[0] == '(') {
            t++;
            l--;
        }
        int4 w = HXF_textwidth(font, t, (uint2)std::min<uint4>(l, 65535));
        // Must agree with the step in drawmactabs. An ascent of 12 and a 40 pixel label give 40 +
        // 9 + 13 = 62 in both.
        if (HXlook == LF_MAC || HXlook == LF_AM)
            w += 9 + 2 * (ascent + 8) / 3;
        else
            w += 13;
        widths.push_back(w);
    }
    int4 x = rect.x + 2;
    uint2 hit = 0;
    for (uint2 i = 0; i < ntabs; i++) {
        x += widths[i];
        // The first tab whose right end lies beyond the mouse is hit. With rect.x at 0 and two
        // tabs of 62 the ends are 64 and 126, so mx = 70 hits the second.
        if (x > mx) {
            hit = (uint2)(i + 1);
            break;
        }
    }
    if (hit == 0 || hit == menuhistory)
        return;
    if (tabs[hit - 1].getlength() > 0 && tabs[hit - 1].getstring()[0] == '(')
        return;
    int2 old = menuhistory;
    menuhistory = (int2)hit;
    std::string newt(tabs[hit - 1].getstring(), tabs[hit - 1].getlength());
    std::string oldt;
    if (old >= 1 && old <= ntabs)
        oldt.assign(tabs[old - 1].getstring(), tabs[old - 1].getlength());
    // Keeps the screen still while the handler changes the card; everything is redrawn together
    // afterwards.
    HXlockscreen++;
    (void)message(HXmenupickstring, HXString(newt.c_str(), (uint4)newt.size()),
                  HXString(oldt.c_str(), (uint4)oldt.size()));
    // The handler may have lowered the lock itself, so it is not taken below 0.
    if (HXlockscreen > 0)
        HXlockscreen--;
    redrawme(rect, false);
    if (HXstacks != nullptr)
        HXstacks->redrawall(false);
}

// The combo box's entry field.

void HXButton::createentry()
{
    if (entry != nullptr)
        return;
    HXField *f = HXtemplatefield != nullptr
                     ? static_cast<HXField *>(HXtemplatefield->clone(false, OP_NONE))
                     : new HXField;
    f->setupentry(this, HXString(label));
    entry = f;
    if (opened != 0)
        entry->open();
    // Sets the same rectangle again now that entry exists, so the layout can take the field into
    // account.
    setrect(rect);
}

void HXButton::deleteentry()
{
    if (entry == nullptr)
        return;
    // Saves what was typed as the label before the field goes.
    getentrytext();
    HXField *f = entry;
    // Cleared first, so nothing called during the close reaches a field that is about to be
    // deleted.
    entry = nullptr;
    // A field can be open more than once, so it is closed until its count is 0.
    while (f->getopened() != 0)
        f->close();
    if (HXclipboard != nullptr)
        HXclipboard->clearmatch(f);
    delete f;
}

void HXButton::getentrytext()
{
    if (entry == nullptr)
        return;
    HXExecPoint ep(this, nullptr, nullptr);
    if (!entry->gettext(0, ep))
        return;         // the label stays as it was
    delete[] label;
    // ep ends with this function, so the label takes a copy. Empty text is stored as null, yet the
    // button still counts as having a label.
    label = ep.getsvalue().getlength() == 0 ? nullptr : ep.getsvalue().clone();
    setflag(true, BF_HAS_LABEL);
}
