// Printing a stack's cards: each card to print becomes current without messages, is drawn
// on the printer, and the card the stack was on is current again afterwards. Messages are
// locked throughout, so no handler runs while the walk goes round the ring.
#include "foundation/HXGlobals.h"
#include "foundation/HXScoped.h"
#include "objects/HXCard.h"
#include "objects/HXWalk.h"
#include "screen/HXPrinterDC.h"
#include "stacks/HXStack.h"

IO_stat HXStack::print(Print_mode mode, uint2 count, HXCard *card, const HXRectangle *from,
                       const HXRectangle *into)
{
    if (HXprinter == nullptr || cards == nullptr)
        return IO_ERROR;
    bool marked = mode == PM_MARKED;
    auto counts = [&](HXCard *c) { return c->countme(0, marked); };
    HXCard *start = curcard != nullptr ? curcard : cards;
    uint4 n = count;
    switch (mode) {
    case PM_CARD:
        if (card != nullptr)
            start = card;
        break;
    case PM_COUNT:
        break;
    case PM_ALL:
    case PM_MARKED: {
        n = 0;
        for (HXCard *c : HXDL_ring(cards)) {
            if (counts(c))
                n++;
        }
        // Marked cards start at the first marked one from the current card.
        if (n > 0 && !counts(start)) {
            HXCard *c2 = start->next();
            while (c2 != start && !counts(c2))
                c2 = c2->next();
            start = c2;
        }
        break;
    }
    default:
        return IO_ERROR;
    }
    HXCard *remembered = curcard;
    HXScoped locked(HXlockmessages, true);
    IO_stat stat = IO_NORMAL;
    HXCard *c = start;
    for (uint4 i = 0; i < n && c != nullptr; i++) {
        if (!HXW_holds(this, c))
            break;
        if (c != curcard && setcard(c, false, false) != ES_NORMAL) {
            stat = IO_ERROR;
            break;
        }
        HXRectangle whole = c->getrect();
        uint2 scroll = getscroll();
        whole.y = (int2)(whole.y + scroll);
        whole.height = (uint2)(whole.height > scroll ? whole.height - scroll : 0);
        HXRectangle part = from != nullptr ? *from : whole;
        HXprinter->setsource(&part);
        if (into != nullptr)
            HXprinter->setrect(*into, part);
        c->draw(HXprinter, part);
        HXprinter->setsource(nullptr);
        if (HXprinter->error()) {
            stat = IO_ERROR;
            break;
        }
        // The next card that counts, around the ring (one card printed count times stays).
        if (mode != PM_CARD) {
            HXCard *next = c->next();
            while (next != c && !counts(next))
                next = next->next();
            c = next;
        }
    }
    if (remembered != nullptr && HXW_holds(this, remembered) && remembered != curcard)
        (void)setcard(remembered, false, false);
    return stat;
}
