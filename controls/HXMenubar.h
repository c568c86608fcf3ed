// The menu bar from the buttons of a menu bar group: each button gives a menu titled with
// its name and its menu text gives the items, the last button gives the Help menu, and a
// choice reaches that button as "menuPick" with the item's text (with the path of the
// submenus it lies in, joined by "|").
//
// The group is the one the "menubar" property names, else the default menu bar; the one
// installed last is kept until another is named or its buttons change (its state bit
// HX_GROUP_MENUS_CHANGED, set by the buttons). It is only ever compared, never followed:
// a group that goes away rebuilds the bar as it goes.
#ifndef HX_MENUBAR_H
#define HX_MENUBAR_H

#include "system/HXDefs.h"

class HXMenulist;
class HXObject;

// Group state: the menus of its buttons changed since the menu bar was built from it.
#define HX_GROUP_MENUS_CHANGED 0x2000

class HXMenubar {
public:
    // Builds the menus from the group (none: the one last installed stays); with force a
    // group already installed is built again when its menus changed.
    static void update(HXMenulist &menus, Boolean force);
    // Sends "menuPick" for item (from 1) of a menu to its button.
    static void pick(HXMenulist &menus, int2 menuid, uint2 item);

private:
    static HXObject *installed;
    static uint2 ninstalled;
};

#endif
