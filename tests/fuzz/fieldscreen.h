// A screen that draws, for the targets whose fields must be drawn as on a display: stacks
// opened after openscreen get windows, so that every change a field makes is redrawn
// through its stack, and drawfield draws the whole field once more, selection and all.
// Headless, a field draws nothing, and what its lines hold goes unread.
#ifndef HX_FIELDSCREEN_H
#define HX_FIELDSCREEN_H

#include "fields/HXField.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCardlist.h"
#include "objects/HXCliplist.h"
#include "objects/HXGroup.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "screen/HXScreenDC.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"

namespace fuzz {

// The engine's headless screen in place of the window-less one, with its fonts; small, so
// that compositing a window costs little.
inline HXScreenDC *openscreen()
{
    delete HXscreen;
    HXScreenDC *screen = new HXScreenDC(32, 400, 300);
    screen->open();
    HXscreen = screen;
    return screen;
}

// A stack of 320 by 240 opened on that screen, with the lists that editing a field uses,
// and its one card, open, for the fields a target makes.
inline HXCard *opencard(HXStack *&stack)
{
    HXnoui = false;             // fields draw their caret and selection as with a screen
    openscreen();               // before the stack opens, so that it gets a window
    HXclipboard = new HXCliplist;
    HXundos = new HXUndolist;
    HXselected = new HXSellist;
    HXrecent = new HXCardlist;
    HXcstack = new HXCardlist;
    HXtemplatecard = new HXCard;
    HXtemplategroup = new HXGroup;
    HXdispatcher = new HXDispatch;
    HXcurtool = T_BROWSE;
    stack = new HXStack;
    stack->setname(strclone("fuzz"));
    stack->setrect({ 0, 0, 320, 240 });
    HXdefaultstackptr = stack;
    HXCard *card = new HXCard;
    card->setid(stack->newid());
    card->resize(320, 240);
    stack->appendcard(card);
    stack->open();
    card->open();
    return card;
}

// Draws the field into an offscreen pixmap as large as the field reaches.
inline void drawfield(HXField *f)
{
    static drawable *target = nullptr;
    static uint2 width = 0, height = 0;
    HXRectangle r = f->getrect();
    uint2 w = (uint2)(r.x + r.width + 8), h = (uint2)(r.y + r.height + 8);
    if (target == nullptr || w > width || h > height) {
        if (target != nullptr)
            HXscreen->freepixmap(target);
        width = w;
        height = h;
        target = HXscreen->createpixmap(width, height, 0, false);
        if (target == nullptr)
            return;
    }
    if (!HXscreen->setdest(target, 0))
        return;
    f->draw(HXscreen, { 0, 0, width, height });
    HXscreen->cleardest();
}

} // namespace fuzz

#endif
