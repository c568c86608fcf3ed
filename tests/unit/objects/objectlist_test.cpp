// Front and back scripts: entries, removed marks and walks.
#include "objecttest.h"

using namespace objtest;

namespace {

typedef std::vector<std::string> Log;

// The live objects of a ring, from its head.
std::vector<HXObject *> live(HXObjectList *head)
{
    std::vector<HXObject *> objects;
    if (head == nullptr)
        return objects;
    HXObjectList *entry = head;
    // The ring has no null end: the walk is over when it comes back to head. The test stands at
    // the bottom because entry equals head at the start, too.
    do {
        if (!entry->getremoved())
            objects.push_back(entry->getobject());
        entry = entry->next();
    } while (entry != head);
    return objects;
}

// Counts marked entries as well, so that a difference from live() shows entries that are removed
// but still linked.
size_t entries(HXObjectList *head)
{
    size_t n = 0;
    if (head != nullptr) {
        HXObjectList *entry = head;
        do {
            n++;
            entry = entry->next();
        } while (entry != head);
    }
    return n;
}

// A new entry goes in at the head and the older entry of the same object is marked. The ring then
// holds button, card and the marked button: three entries, two of them live.
TEST_F(ObjectTest, AddingTheSameObjectTwiceKeepsOneLiveEntryAtTheHead)
{
    HXObjectList::add(HXbackscripts, button);
    HXObjectList::add(HXbackscripts, card);
    HXObjectList::add(HXbackscripts, button);
    EXPECT_EQ(entries(HXbackscripts), 3u);
    EXPECT_EQ(live(HXbackscripts), (std::vector<HXObject *>{button, card}));
    EXPECT_EQ(HXbackscripts->getobject(), button);
    EXPECT_FALSE(HXbackscripts->getremoved());
}

TEST_F(ObjectTest, RemovingMarksOnlyTheFirstLiveEntryOfTheObject)
{
    button->removefrom(HXfrontscripts);         // empty ring: nothing
    EXPECT_EQ(HXfrontscripts, nullptr);
    HXObjectList::add(HXfrontscripts, card);
    button->removefrom(HXfrontscripts);         // not in the ring: nothing
    EXPECT_EQ(live(HXfrontscripts), (std::vector<HXObject *>{card}));
    HXObjectList::add(HXfrontscripts, button);
    button->removefrom(HXfrontscripts);
    EXPECT_EQ(live(HXfrontscripts), (std::vector<HXObject *>{card}));
    EXPECT_EQ(entries(HXfrontscripts), 2u);     // marked, still linked
}

TEST_F(ObjectTest, WalkOverMarkedEntriesOffersToNobody)
{
    HXObjectList::add(HXbackscripts, button);
    HXObjectList::add(HXbackscripts, card);
    button->removefrom(HXbackscripts);
    card->removefrom(HXbackscripts);
    // The two marked entries are still linked, so the walk does pass over them; the empty log
    // shows that handle() was not called on either object.
    EXPECT_EQ(HXObjectList::offer(HXbackscripts, HT_MESSAGE, HXString("m"), nullptr),
              ES_NOT_HANDLED);
    EXPECT_TRUE(log.empty());
    HXObjectList *none = nullptr;
    EXPECT_EQ(HXObjectList::offer(none, HT_MESSAGE, HXString("m"), nullptr), ES_NOT_HANDLED);
}

TEST_F(ObjectTest, WalkStopsAtTheFirstAnswerThatIsNeitherPassNorNotHandled)
{
    // A fixed answer replaces the message path of the object, but the call is still logged, which
    // makes the order of the walk visible.
    card->fixed = true;
    card->fixedstat = ES_PASS;
    group->fixed = true;
    group->fixedstat = ES_NORMAL;
    // Each add goes to the head, so the walk runs in reverse order of these calls: card, group,
    // button.
    HXObjectList::add(HXbackscripts, button);
    HXObjectList::add(HXbackscripts, group);
    HXObjectList::add(HXbackscripts, card);
    EXPECT_EQ(HXObjectList::offer(HXbackscripts, HT_MESSAGE, HXString("m"), nullptr),
              ES_NORMAL);
    // Entries are offered without passing: none goes on to its owners.
    EXPECT_EQ(log, (Log{"card:m", "group:m"}));
    // The log grows over calls, so it is emptied before the second walk. With the group now
    // answering ES_NOT_HANDLED, the walk goes on to the button.
    log.clear();
    group->fixedstat = ES_NOT_HANDLED;
    EXPECT_EQ(HXObjectList::offer(HXbackscripts, HT_MESSAGE, HXString("m"), nullptr),
              ES_NOT_HANDLED);
    EXPECT_EQ(log, (Log{"card:m", "group:m", "button:m"}));
}

TEST_F(ObjectTest, HandlerThatChangesTheRingDuringTheWalk)
{
    // The first object's handler withdraws the second and inserts a third at the head:
    // the withdrawn one is skipped, the new one is not reached, the walk ends.
    struct Changer : Probe {
        Probe *withdraw;
        Probe *insert;
        Changer(Probe *w, Probe *i) : Probe(CT_BUTTON, "button", "changer"), withdraw(w),
                                      insert(i) {}
        // Replaces Probe's handle(), so the changer writes nothing to the log, and an empty log at
        // the end speaks for the card and the group.
        Exec_stat handle(Handler_type, const HXString &, HXParameter *, Boolean,
                         Boolean) override
        {
            withdraw->removefrom(HXfrontscripts);
            HXObjectList::add(HXfrontscripts, insert);
            // Lets the walk go on. An answer such as ES_NORMAL would end it before the withdrawn
            // entry was reached.
            return ES_NOT_HANDLED;
        }
    } changer(card, group);
    changer.setparent(card);
    // The changer is added last and so stands at the head, with the card behind it. During the
    // walk the group is put in front of the changer.
    HXObjectList::add(HXfrontscripts, card);
    HXObjectList::add(HXfrontscripts, &changer);
    EXPECT_EQ(HXObjectList::offer(HXfrontscripts, HT_MESSAGE, HXString("m"), nullptr),
              ES_NOT_HANDLED);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(live(HXfrontscripts), (std::vector<HXObject *>{group, &changer}));
    // The changer is a local object and is gone before TearDown frees the ring, so its entry is
    // marked while the object still exists.
    changer.removefrom(HXfrontscripts);
}

TEST_F(ObjectTest, AnEntryIsARingOfOneAndNeverOwnsItsObject)
{
    HXObjectList *entry = new HXObjectList(button);
    EXPECT_EQ(entry->next(), entry);
    EXPECT_FALSE(entry->getremoved());
    EXPECT_EQ(entry->getobject(), button);
    HXObjectList *head = nullptr;
    // Inserting into an empty ring makes the entry the head, and removing the last entry sets the
    // head back to null. remove() just unlinks: the entry is still there to be deleted by the
    // caller.
    entry->insertto(head);
    entry->remove(head);
    EXPECT_EQ(head, nullptr);
    delete entry;
    EXPECT_EQ(button->getid(), 7u);             // still alive
}

} // namespace
