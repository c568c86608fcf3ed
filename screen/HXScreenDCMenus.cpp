// The screen's menu bar: shown at the top of the screen image while it holds menus, drawn
// with its open menus over the windows, tracked while a press in it lasts, and searched
// for the command keys of its items. What the menus hold comes from the event target.
#include <algorithm>

#include "screen/HXEventTarget.h"
#include "raster/HXFont.h"
#include "screen/HXScreenDC.h"

HXFontStruct *HXScreenDC::menufont()
{
    if (titlefont == nullptr)
        titlefont = HXS_newfont(0, 12, 0);
    return titlefont;
}

void HXScreenDC::updatemenubar(Boolean force)
{
    tg()->updatemenubar(menus, force);
    // The bar shows while it holds a menu of a group, or a Help menu with items.
    bool installed = false;
    for (int2 id : menus.getbar()) {
        HXMenu *m = menus.getmenu(id);
        if (m != nullptr && id != HX_APPLICATION_MENU_ID
            && (id != HX_HELP_MENU_ID || !m->items.empty()))
            installed = true;
    }
    uint2 height = installed ? (uint2)HXMenubarview::HEIGHT : 0;
    if (height != menubarheight) {
        menubarheight = height;
        usable = {0, (int2)menubarheight, width, (uint2)(this->height - menubarheight)};
        // A window that the bar would cover comes down from under it. Its stack is told of
        // the move, and a handler may close or destroy any window: the walk goes over a copy
        // and passes over the windows gone.
        const std::vector<drawable *> shown = windows;
        for (drawable *w : shown) {
            if (std::find(windows.begin(), windows.end(), w) == windows.end())
                continue;
            HXWindow &r = *w->window;
            int4 top = r.structure().top;
            if (r.visible && top < (int4)menubarheight) {
                movewindow(w, r.rect.x, (int2)(r.rect.y + menubarheight - top));
                tg()->configure(w);
            }
        }
    }
    composited = false;
}

void HXScreenDC::drawmenubar()
{
    if (!menushown || menubarheight == 0)
        return;
    HXPort p(screen);
    HXMenubarview::drawbar(p, menus, menufont(), width, barhilite);
    for (const Openmenu &o : openmenus) {
        HXMenu *m = menus.getmenu(o.id);
        if (m != nullptr)
            HXMenubarview::drawmenu(p, *m, menufont(), o.box, o.hilited);
    }
}

Boolean HXScreenDC::menukey(char key, int2 &menuid, uint2 &item)
{
    if (menubarheight == 0 || !menushown || key == '\0')
        return false;
    return menus.menukey(key, menuid, item);
}

HXBox HXScreenDC::menuroom() const
{
    return {0, (int4)menubarheight, (int4)width, (int4)height};
}

// Lights the title under the pointer and opens its menu; over an open menu, lights the
// item under the pointer and opens the submenu of a lit item (closing deeper ones).
void HXScreenDC::trackmenus(int4 x, int4 y)
{
    HXFontStruct *font = menufont();
    std::vector<HXBox> titles = HXMenubarview::titleboxes(menus, font, width);
    if (y >= 0 && y < (int4)menubarheight) {
        for (size_t i = 0; i < titles.size(); i++)
            if (titles[i].contains(x, y)) {
                int2 id = menus.getbar()[i];
                if (id != barhilite) {
                    barhilite = id;
                    openmenus.clear();
                    HXMenu *m = menus.getmenu(id);
                    if (m != nullptr && m->enabled && !m->items.empty()) {
                        HXBox box = HXMenubarview::menubox(*m, font, titles[i].left,
                                                           (int4)menubarheight);
                        openmenus.push_back({id, HXMenubarview::fit(box, menuroom(), nullptr), 0});
                    }
                }
                break;
            }
        for (Openmenu &o : openmenus)
            o.hilited = 0;
        composited = false;
        return;
    }
    // The deepest open menu under the pointer takes it.
    for (size_t n = openmenus.size(); n > 0; n--) {
        Openmenu &o = openmenus[n - 1];
        if (!o.box.contains(x, y))
            continue;
        HXMenu *m = menus.getmenu(o.id);
        if (m == nullptr)
            break;
        openmenus.resize(n);
        Openmenu &cur = openmenus[n - 1];
        cur.hilited = 0;
        for (uint2 i = 1; i <= m->items.size(); i++)
            if (HXMenubarview::itembox(*m, font, cur.box, i).contains(x, y)) {
                cur.hilited = i;
                const HXMenuitem &it = m->items[i - 1];
                HXMenu *sub = it.submenu != 0 ? menus.getmenu(it.submenu) : nullptr;
                if (sub != nullptr && it.enabled() && !sub->items.empty()
                    && openmenus.size() < HX_MAX_MENU_LEVELS) {
                    HXBox b = HXMenubarview::itembox(*m, font, cur.box, i);
                    HXBox box = HXMenubarview::fit(
                        HXMenubarview::menubox(*sub, font, cur.box.right - 2, b.top - 1),
                        menuroom(), &cur.box);
                    openmenus.push_back({it.submenu, box, 0});
                }
                break;
            }
        composited = false;
        return;
    }
    // Off every menu: the deepest one's item goes dark.
    if (!openmenus.empty() && openmenus.back().hilited != 0) {
        openmenus.back().hilited = 0;
        composited = false;
    }
}

void HXS_menustep(HXScreenDC &s, drawable *, int4 x, int4 y)
{
    s.trackmenus(x, y);
    // A real window shows what the tracking draws at once.
    s.flush(nullptr);
}

Boolean HXScreenDC::menuselect(int4 x, int4 y, int2 &menuid, uint2 &item)
{
    menuid = 0;
    item = 0;
    if (menubarheight == 0 || !menushown)
        return false;
    barhilite = 0;
    openmenus.clear();
    trackmenus(x, y);
    trackpointer(x, y, HXS_menustep, nullptr);
    Boolean chosen = false;
    if (!openmenus.empty()) {
        const Openmenu &o = openmenus.back();
        HXMenu *m = menus.getmenu(o.id);
        if (m != nullptr && o.hilited != 0 && o.box.contains(x, y) && m->enabled) {
            const HXMenuitem &it = m->items[o.hilited - 1];
            if (it.enabled() && it.submenu == 0) {
                menuid = o.id;
                item = o.hilited;
                chosen = true;
            }
        }
    }
    // The menus close and the title goes dark again.
    barhilite = 0;
    openmenus.clear();
    composited = false;
    flush(nullptr);
    return chosen;
}
