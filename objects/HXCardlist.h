// A list of cards with a current position: the recent cards and the pushed cards.
//
// A ring of entries that point to cards without owning them. A new entry goes in just before
// head and becomes head, so next walks from newer to older entries and wraps from the
// oldest to the newest. The recent cards keep at most 32 entries (count is what addcard
// recorded; pushes do not count). A stack that deletes a card, or is destroyed, takes its
// cards out of both lists.
#ifndef HX_CARDLIST_H
#define HX_CARDLIST_H

#include "foundation/HXDLlist.h"
#include "system/HXDefs.h"
#include "script/HXEnums.h"

class HXCard;
class HXExecPoint;
class HXStack;

#define HX_MAX_RECENT 32

class HXCardnode : public HXDLlist {
    HXCard *card;

public:
    explicit HXCardnode(HXCard *c) : card(c) {}
    HXCard *getcard() const { return card; }
    HXCardnode *next() const { return static_cast<HXCardnode *>(HXDLlist::next()); }
    HXCardnode *prev() const { return static_cast<HXCardnode *>(HXDLlist::prev()); }
};

class HXCardlist {
    HXCardnode *head;           // the current position; none when empty
    HXCardnode *historystart;   // the entry recorded into the empty list
    uint2 count;

    // Unlinks and deletes one entry, moving head and historystart on.
    void removenode(HXCardnode *node);
    template <typename Match> void removeall(Match matches);
    // The entry n steps away from head (prev for n > 0, next otherwise).
    HXCardnode *stepfrom(int2 n) const;
    // Makes the card current in its stack and its stack the default stack.
    void gotocard(HXCard *card);

public:
    HXCardlist();
    // Deletes the entries, never the cards.
    ~HXCardlist();
    HXCardlist(const HXCardlist &) = delete;
    HXCardlist &operator=(const HXCardlist &) = delete;

    // Records a visited card: not a repeat of head, nothing while lockRecent is set.
    void addcard(HXCard *card);
    void trim();
    // One line per entry whose card is in stack (any stack when none), from head: the
    // card's property which.
    void getprop(Properties which, HXStack *stack, HXExecPoint &ep);
    void getnames(HXStack *stack, HXExecPoint &ep) { getprop(P_SHORT_NAME, stack, ep); }
    void getlongids(HXStack *stack, HXExecPoint &ep) { getprop(P_LONG_ID, stack, ep); }
    void deletecard(HXCard *card);
    void deletestack(HXStack *stack);
    void gorel(int2 n);
    void godirect(Boolean start);
    HXCard *getrel(int2 n) const;
    void pushcard(HXCard *card);
    // The last pushed card, or the home stack's current card when none is pushed.
    HXCard *popcard();
    uint2 getcount() const { return count; }
};

#endif
