// The screen: construction, opening and closing, and the checked handles of drawables.
#include "screen/HXScreenDC.h"
#include "screen/HXSysClipboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/HXGlobals.h"
#include "raster/HXBitmap.h"
#include "screen/HXEventScript.h"
#include "screen/HXEventTarget.h"
#include "screen/HXSDLSource.h"
#include "system/HXSystem.h"

// Builds the screen's pixmaps, colour state and tables of checked handles, and picks where its
// input comes from. The constructor settles depth and size first, since the colour table, the
// screen pixmap and the first two drawables all follow from them; open() then fills in the colour
// model and can run again after close(). Drawables are owned by one table, which turns ids into
// pointers and tells live pointers from stale ones, so creation and deletion go through
// newdrawable and deletedrawable. HXS_newscreen puts a screen together with a script, a window or
// no source, and the screen deletes its source at the end.
uint2 HXS_screendepth()
{
    const char *v = getenv("HXSCREENDEPTH");
    if (v != nullptr) {
        int d = atoi(v);
        // Text that is no number gives 0 from atoi, so it falls through to 32 just as 24 does.
        if (d == 8 || d == 16 || d == 32)
            return (uint2)d;
    }
    return 32;
}

HXScreenDC::HXScreenDC(uint2 d, uint2 w, uint2 h)
    : width(w == 0 ? 1 : w), height(h == 0 ? 1 : h), depth(d == 0 ? HXS_screendepth() : d)
{
    if (depth != 8 && depth != 16 && depth != 32)
        depth = 32;
    // Class 3 looks colours up in a palette, class 5 packs them into the pixel; at this point only
    // depth 8 gives class 3.
    vclass = depth <= 8 ? 3 : 5;
    if (vclass == 3) {
        palette.assign(HXS_standardcolors(), HXS_standardcolors() + 256);
        palette.resize((size_t)1 << depth);
    }
    std::vector<HXRGB> table = tablefordepth(depth);
    screen = HXPixmap::create(width, height, depth, table.empty() ? nullptr : &table);
    // When the full size cannot be had, width and height shrink with the pixmap so that they still
    // agree with it.
    if (screen == nullptr) {
        width = height = 1;
        screen = HXPixmap::create(1, 1, depth, table.empty() ? nullptr : &table);
    }
    // The root stands for the whole screen. What is drawn on it is the desk, which the
    // backdrop and the windows cover; what is read from it is the screen as it shows.
    root = newdrawable(DC_WINDOW, HXPixmap::create(screen->getwidth(), screen->getheight(),
                                                   depth, table.empty() ? nullptr : &table));
    if (root != nullptr)
        root->pixmap->fill(root->pixmap->rgbtopixel(HX_DESK_COLOR));
    hidden = newdrawable(DC_WINDOW, HXPixmap::create(64, 64, depth, table.empty() ? nullptr : &table));
    // The port starts on the hidden drawable's pixmap; uint4towindow refuses that drawable's id.
    port.setpixmap(hidden->pixmap);
    usable = {0, (int2)menubarheight, width, (uint2)(height - menubarheight)};
}

HXScreenDC::~HXScreenDC()
{
    while (queue != nullptr) {
        HXEventnode *node = queue;
        node->remove(queue);
        delete node;
    }
    delete source;
    delete ownclipboard;
    delete defaulttarget;
    if (titlefont != nullptr)
        HXS_freefont(titlefont);
    // The pending messages go first: nothing can deliver them after this.
    while (nmessages > 0)
        cancelmessageindex(0, true);
    for (void *c : cursors.objects())
        delete static_cast<Cursor *>(c);
    // The global cursor pointers would otherwise outlive the cursors just deleted.
    for (uint2 i = 0; i < HX_NCURSORS; i++)
        HXcursors[i] = nullptr;
    for (void *r : regions.objects())
        delete static_cast<OpaqueRgnHandle *>(r);
    // The port may still point at a drawable's pixmap, so it lets go before the loop frees them.
    dest = nullptr;
    port.setpixmap(nullptr);
    // The root and hidden drawables are in this table too and go here; the screen pixmap is not,
    // and is deleted by itself.
    for (void *p : drawables.objects()) {
        drawable *d = static_cast<drawable *>(p);
        delete d->pixmap;
        delete d->window;
        delete d;
    }
    delete tile;
    delete screen;
    freecolortable();
}

std::vector<HXRGB> HXScreenDC::tablefordepth(uint2 d) const
{
    // An empty table means direct colour, and callers then pass a null table to HXPixmap::create.
    if (d > 8)
        return {};
    if (d == 1)
        return {0xFFFFFF, 0x000000};
    if (vclass == 3)
        return palette;
    return std::vector<HXRGB>(HXS_standardcolors(), HXS_standardcolors() + 256);
}

// Takes over the pixmap, even on failure: it is deleted if the table gives no handle. A null
// pixmap gives null, so the result of create can be passed straight in.
drawable *HXScreenDC::newdrawable(uint1 kind, HXPixmap *pixmap)
{
    if (pixmap == nullptr)
        return nullptr;
    drawable *d = new drawable{kind, 0, pixmap, nullptr};
    d->handle = drawables.add(d);
    if (d->handle == 0) {
        delete pixmap;
        delete d;
        return nullptr;
    }
    return d;
}

void HXScreenDC::deletedrawable(drawable *d)
{
    // Drawing must move off the drawable before its pixmap is freed.
    if (d == dest)
        setdest(nullptr, 0);
    drawables.remove(d);
    delete d->pixmap;
    delete d->window;
    delete d;
}

drawable *HXScreenDC::checkdrawable(drawable *d) const
{
    return drawables.holds(d) ? d : nullptr;
}

drawable *HXScreenDC::checksource(drawable *d) const
{
    if (drawables.holds(d))
        return d;
    // A source may also belong to the main window screen, so a pointer unknown here is looked up
    // there; the test against this saves a second search of the same table.
    HXScreenDC *main = HXscreen != nullptr ? HXscreen->windowscreen() : nullptr;
    return main != nullptr && main != this ? main->checkdrawable(d) : nullptr;
}

uint4 HXScreenDC::dtouint4(drawable *d)
{
    return drawables.handleof(d);
}

Boolean HXScreenDC::uint4topixmap(uint4 id, drawable *&d)
{
    drawable *found = static_cast<drawable *>(drawables.find(id));
    if (found == nullptr || found->kind != DC_PIXMAP) {
        d = nullptr;
        return false;
    }
    d = found;
    return true;
}

Boolean HXScreenDC::uint4towindow(uint4 id, drawable *&d)
{
    drawable *found = static_cast<drawable *>(drawables.find(id));
    if (found == nullptr || found->kind != DC_WINDOW || found == hidden) {
        d = nullptr;
        return false;
    }
    d = found;
    return true;
}

// The names are freed by count, so ncolors is reset last. Nulling the pointers lets open() and the
// destructor both call this.
void HXScreenDC::freecolortable()
{
    if (colornames != nullptr)
        for (int2 i = 0; i < ncolors; i++)
            delete[] colornames[i];
    delete[] colors;
    delete[] colornames;
    delete[] allocs;
    colors = nullptr;
    colornames = nullptr;
    allocs = nullptr;
    ncolors = 0;
}

Boolean HXScreenDC::open()
{
    if (opened)
        return true;
    black = {0, 0, 0, 0, HX_DO_RGB, 0};
    white = {0, 0xFFFF, 0xFFFF, 0xFFFF, HX_DO_RGB, 0};
    // 34952 is 0x8888 and 56540 is 0xDCDC, an 8-bit level in both bytes: 136 * 257 = 34952.
    gray = {0, 34952, 34952, 34952, HX_DO_RGB, 0};
    background = {0, 56540, 56540, 56540, HX_DO_RGB, 0};
    // close() does not call this, so tables from an earlier opening go here before new ones are
    // made.
    freecolortable();
    if (vclass == 3) {
        ncolors = (int2)(1 << depth);
        colors = new HXColor[ncolors];
        colornames = new char *[ncolors];
        allocs = new uint2[ncolors];
        for (int2 i = 0; i < ncolors; i++) {
            colors[i] = {(uint4)i, 0, 0, 0, HX_DO_RGB, 0};
            colornames[i] = nullptr;
            allocs[i] = 0;
        }
        colors[ncolors - 1].red = colors[ncolors - 1].green = colors[ncolors - 1].blue = 0xFFFF;
        // Entry 0 is black and the last, 255 at depth 8, is white; both start with one allocation.
        allocs[0] = allocs[ncolors - 1] = 1;
        directmap = fixedmap = fullmap = lockedmap = false;
        fixcolors();
    } else {
        colorsqueried = true;
        directmap = true;
        if (depth == 16) {
            // Five bits each leave the top bit unused: full green is 31 << 5 = 992, full red 31 <<
            // 10 = 31744.
            redshift = 10, greenshift = 5, blueshift = 0;
            redbits = greenbits = bluebits = 5;
        } else {
            redshift = 16, greenshift = 8, blueshift = 0;
            redbits = greenbits = bluebits = 8;
        }
    }
    alloccolor(black, true);
    alloccolor(white, true);
    alloccolor(gray, true);
    alloccolor(background, true);
    resetcursors();
    opened = true;
    return true;
}

Boolean HXScreenDC::close(Boolean)
{
    setdest(nullptr, 0);
    showmenu();
    destroybackdrop();
    // Lets the next open() run in full instead of returning early.
    opened = false;
    return true;
}

HXUIDC *HXS_newscreen(bool windowless)
{
    const char *events = getenv("HXEVENTS");
    // A named script wins over windowless and over the display; only without one does windowless
    // give a plain HXUIDC.
    if (windowless && (events == nullptr || *events == '\0'))
        return new HXUIDC;
    HXScreenDC *screen = new HXScreenDC;
    if (events != nullptr && *events != '\0') {
        // Input that is not what its author wrote would make a run that tests nothing.
        HXEventScript *script = HXEventScript::fromfile(events);
        if (script == nullptr || script->geterrors() != 0) {
            delete script;
            delete screen;
            return nullptr;
        }
        screen->setsource(script);
    } else {
        // With neither script nor display the screen is returned without a source.
        const char *display = getenv("DISPLAY");
        if (display != nullptr && *display != '\0') {
            HXSDLSource *window = HXSDLSource::open(screen->getwidth(), screen->getheight());
            // Without it the windows would show nowhere and nothing would feed them.
            if (window == nullptr) {
                fprintf(stderr, "%s: Can't open display %s\n", HXcmd != nullptr ? HXcmd : "hx",
                        display);
                delete screen;
                return nullptr;
            }
            screen->setsource(window);
        }
    }
    return screen;
}
