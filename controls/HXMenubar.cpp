// The menu bar built from a menu bar group's buttons, and its choices sent back to them.
#include "controls/HXMenubar.h"

#include <string>
#include <vector>

#include "controls/HXButton.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "objects/HXGroup.h"
#include "screen/HXMenus.h"
#include "system/HXLimits.h"

HXObject *HXMenubar::installed = nullptr;
uint2 HXMenubar::ninstalled = 0;

namespace {

// The id of the first top-level menu.
const int2 FIRST_MENU_ID = 2;

// The group the bar shows: the current menu bar, else the default one (which the
// current becomes when none is set yet).
HXGroup *menubargroup()
{
    if (HXdefaultmenubar == nullptr)
        HXdefaultmenubar = HXmenubar;
    HXObject *g = HXmenubar != nullptr ? HXmenubar : HXdefaultmenubar;
    return g != nullptr && g->gettype() == CT_GROUP ? static_cast<HXGroup *>(g) : nullptr;
}

// The buttons of the group in layer order; nothing here sends a message.
std::vector<HXButton *> buttonsof(HXGroup *group)
{
    std::vector<HXButton *> out;
    HXControl *ring = group->peekcontrols();
    for (HXControl *c : HXDL_ring(ring)) {
        if (HXButton *b = dynamic_cast<HXButton *>(c))
            out.push_back(b);
    }
    return out;
}

std::string menutext(HXButton *b)
{
    const char *s = b->getmenustring();
    return s != nullptr ? s : "";
}

} // namespace

void HXMenubar::update(HXMenulist &menus, Boolean force)
{
    HXGroup *group = menubargroup();
    if (group != nullptr && group == installed
        && !(force && group->getstate(HX_GROUP_MENUS_CHANGED)))
        return;
    for (uint2 i = 0; i < ninstalled; i++)
        menus.freemenuandid((int2)(FIRST_MENU_ID + i));
    ninstalled = 0;
    if (HXMenu *help = menus.getmenu(HX_HELP_MENU_ID))
        help->items.clear();
    // Without a group no menus stay: they would deliver to nothing.
    installed = group;
    if (group == nullptr)
        return;
    std::vector<HXButton *> buttons = buttonsof(group);
    size_t n = buttons.size();
    uint2 i = 0;
    for (; (size_t)i + 1 < n && i < HX_MAX_MENUS; i++) {
        HXButton *b = buttons[i];
        if (b->getname() == nullptr || !b->getflag(OF_VISIBLE))
            continue;
        int2 id = (int2)(FIRST_MENU_ID + i);
        HXMenu *menu = menus.newmenu(id, b->getname());
        (void)menus.addmenuitemsandsubmenu(id, menu, menutext(b), false, false);
        menus.appendtobar(id);
        if (b->getflag(OF_DISABLED))
            menu->enabled = false;
    }
    ninstalled = i;
    if (n > 0) {
        HXMenu *help = menus.getmenu(HX_HELP_MENU_ID);
        if (help != nullptr)
            (void)menus.addmenuitemsandsubmenu(HX_HELP_MENU_ID, help, menutext(buttons[n - 1]),
                                               true, false);
    }
    group->setstate(false, HX_GROUP_MENUS_CHANGED);
}

void HXMenubar::pick(HXMenulist &menus, int2 menuid, uint2 item)
{
    HXMenu *menu = menus.getmenu(menuid);
    HXGroup *group = menubargroup();
    if (menu == nullptr || group == nullptr || item == 0 || item > menu->items.size())
        return;
    std::string text = menu->items[item - 1].text;
    std::vector<HXButton *> buttons = buttonsof(group);
    if (buttons.empty())
        return;
    if (menuid == HX_APPLICATION_MENU_ID || menuid == HX_HELP_MENU_ID) {
        HXButton *last = buttons.back();
        last->setmenuhistorydirect((int2)item);
        (void)last->message(HXmenupickstring, HXString(text.data(), (uint4)text.size()));
        return;
    }
    int2 top = menuid;
    std::string picked = text;
    if (menuid >= HX_FIRST_SUBMENU_ID && !menu->title.empty()) {
        // A submenu's title holds its top-level menu and the path to it.
        top = (int2)(uint1)menu->title[0];
        picked = menu->title.substr(1) + text;
    }
    size_t index = (size_t)(top - FIRST_MENU_ID);
    if (top < FIRST_MENU_ID || index >= buttons.size())
        return;
    HXButton *b = buttons[index];
    b->setmenuhistorydirect((int2)item);
    (void)b->message(HXmenupickstring, HXString(picked.data(), (uint4)picked.size()));
}
