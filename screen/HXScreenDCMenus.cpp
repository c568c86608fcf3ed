// The screen's menu bar: shown at the top of the screen image while it holds menus, drawn
// with its open menus over the windows, tracked while a press in it lasts or a click left
// a menu open, and searched for the command keys of its items. What the menus hold comes
// from the event target.
#include <algorithm>
#include <cstdlib>

#include "foundation/HXGlobals.h"
#include "screen/HXEventSource.h"
#include "screen/HXEventTarget.h"
#include "raster/HXFont.h"
#include "screen/HXKeys.h"
#include "screen/HXScreenDC.h"
#include "system/HXSystem.h"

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

namespace {

// How long one look for input waits while the menus are open.
const real8 MENU_STEP = 0.05;

} // namespace

int2 HXScreenDC::titleat(int4 x, int4 y)
{
    if (y < 0 || y >= (int4)menubarheight)
        return 0;
    std::vector<HXBox> titles = HXMenubarview::titleboxes(menus, menufont(), width);
    for (size_t i = 0; i < titles.size(); i++)
        if (titles[i].contains(x, y))
            return menus.getbar()[i];
    return 0;
}

bool HXScreenDC::menuinput(EventRecord &e, bool &ended)
{
    ended = false;
    // A press replayed from the kept queue has what followed it kept there too.
    if (queue != nullptr) {
        HXEventnode *node = queue;
        e = node->getevent();
        node->remove(queue);
        delete node;
        return true;
    }
    if (!platform.empty()) {
        e = platform.front();
        platform.pop_front();
        return true;
    }
    if (HXquit || HXabortsignal || source == nullptr
        || (source->timeuntil(HXS_time()) < 0.0 && source->getfd() < 0)) {
        ended = true;
        return false;
    }
    pump(MENU_STEP);
    return false;
}

void HXScreenDC::menustep(int4 x, int4 y)
{
    menux = x;
    menuy = y;
    trackmenus(x, y);
    // A real window shows what the tracking draws at once.
    flush(nullptr);
}

Boolean HXScreenDC::menuselect(int4 x, int4 y, int2 &menuid, uint2 &item)
{
    menuid = 0;
    item = 0;
    if (menubarheight == 0 || !menushown)
        return false;
    barhilite = 0;
    openmenus.clear();
    menutracking = true;
    showpointer();
    menustep(x, y);
    // Held: the button of the press that opened a menu is down. Open: a click left the
    // menu open, and the next press decides. Closing: the menus closed while the button
    // is down, and its release ends the tracking.
    enum { HELD, OPEN, CLOSING } phase = HELD;
    int4 startx = x, starty = y;
    bool first = true;          // no release yet since a title was pressed
    bool done = false;
    Boolean chosen = false;
    auto close = [&] {
        barhilite = 0;
        openmenus.clear();
        composited = false;
        flush(nullptr);
    };
    auto release = [&](int4 rx, int4 ry) {
        menustep(rx, ry);
        // A click, let go where it went down, leaves the menu open.
        if (first && !openmenus.empty() && std::abs(rx - startx) < HXdoubledelta
            && std::abs(ry - starty) < HXdoubledelta) {
            first = false;
            phase = OPEN;
            return;
        }
        done = true;
        if (openmenus.empty())
            return;
        const Openmenu &o = openmenus.back();
        HXMenu *m = menus.getmenu(o.id);
        if (m != nullptr && o.hilited != 0 && o.box.contains(rx, ry) && m->enabled) {
            const HXMenuitem &it = m->items[o.hilited - 1];
            if (it.enabled() && it.submenu == 0) {
                menuid = o.id;
                item = o.hilited;
                chosen = true;
            }
        }
    };
    while (!done) {
        EventRecord e;
        bool ended = false;
        if (!menuinput(e, ended)) {
            if (ended && (HXquit || HXabortsignal || phase != HELD))
                break;
            // The button is up with no release to take, or nothing more will come: it
            // counts as let go where the pointer is.
            if (ended || (phase != OPEN && buttonsdown == 0)) {
                if (phase == HELD)
                    release(pointerx, pointery);
                else
                    done = true;
            } else if (pointerx != menux || pointery != menuy)
                menustep(pointerx, pointery);
            continue;
        }
        switch (e.what) {
        case EV_OS:
            if ((e.message & 0xFF000000) == OS_MOUSEMOVED) {
                if (phase != CLOSING)
                    menustep(e.whereh, e.wherev);
                break;
            }
            // Switched out: the menus close, and the main loop hears of it.
            platform.push_front(e);
            done = true;
            break;
        case EV_QUIT:
            platform.push_front(e);
            done = true;
            break;
        case EV_KEYDOWN:
        case EV_AUTOKEY:
            // Escape closes the menus without a choice; the menus take every other key.
            if (phase != CLOSING
                && HXS_eventkeysym((uint1)(e.message & 0xFF), (uint2)((e.message >> 8) & 0xFF),
                                   e.modifiers)
                       == XK_ESCAPE) {
                close();
                if (phase == HELD)
                    phase = CLOSING;
                else
                    done = true;
            }
            break;
        case EV_MOUSEDOWN: {
            if (phase != OPEN)
                break;
            int2 was = barhilite, title = titleat(e.whereh, e.wherev);
            bool inmenu = false;
            for (const Openmenu &o : openmenus)
                inmenu = inmenu || o.box.contains(e.whereh, e.wherev);
            if (title != 0 && title != was) {
                // Another title: its menu opens as at the first press.
                menustep(e.whereh, e.wherev);
                startx = e.whereh;
                starty = e.wherev;
                first = true;
                phase = HELD;
            } else if (inmenu && title == 0) {
                menustep(e.whereh, e.wherev);
                phase = HELD;
            } else {
                // The open menu's title again, or outside every menu: the press closes
                // them and goes nowhere else.
                close();
                phase = CLOSING;
            }
            break;
        }
        case EV_MOUSEUP:
            if (phase == HELD)
                release(e.whereh, e.wherev);
            else if (phase == CLOSING)
                done = true;
            break;
        default:
            break;
        }
    }
    menutracking = false;
    // The menus close and the title goes dark again.
    close();
    showpointer();
    return chosen;
}
