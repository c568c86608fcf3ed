// Walks that can run scripts: each walks a copy of its ring and passes over what a handler
// took away meanwhile, for the cards of a stack, the controls of a card, the children of a
// group, the selected objects and the lists of stacks.
#include "modeltest.h"

#include <algorithm>

#include "objects/HXWalk.h"
#include "stacks/HXStacklist.h"

using namespace modeltest;

namespace {

class Walks : public Model {
protected:
    std::vector<HXObject *> gone;   // deleted during a walk, freed by the test

    void TearDown() override
    {
        for (HXObject *o : gone)
            delete o;
        Model::TearDown();
    }
    std::string name(HXObject *o) { return recorder->names[o]; }
};

// What the walk's handler does on reaching an item: take away an item by its position in
// the ring as it was (-1 none), and say whether to add a new item.
struct Step {
    const char *what;
    int at;          // the position of the item reached when it acts
    int remove;      // the position of the item it takes away
    bool add;
    const char *visited;
};

const Step steps[] = {
    {"nothing happens", -1, -1, false, "0 1 2 3"},
    {"the next one goes", 1, 2, false, "0 1 3"},
    {"the current one goes", 1, 1, false, "0 1 2 3"},
    {"the last one goes", 0, 3, false, "0 1 2"},
    {"an earlier one goes", 2, 0, false, "0 1 2 3"},
    {"one is added", 0, -1, true, "0 1 2 3"},
};

// Walks a walk of the items of ring, with what the step says done on reaching its item by
// take (taking an item away) and add; answers the positions visited.
template <class W, class T, class Take, class Add>
std::string walked(const W &walk, const std::vector<T *> &ring, const Step &s, Take take, Add add)
{
    std::string visited;
    for (T *item : walk) {
        long at = std::find(ring.begin(), ring.end(), item) - ring.begin();
        visited += (visited.empty() ? "" : " ") + std::to_string(at);
        if (at == s.at && s.remove >= 0)
            take(ring[s.remove]);
        if (at == s.at && s.add)
            add();
    }
    return visited;
}

} // namespace

TEST_F(Walks, CardsOfAStack)
{
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        std::vector<HXCard *> cards = {stack->getcards()};
        for (int i = 1; i < 4; i++)
            cards.push_back(newcard());
        for (int i = 0; i < 4; i++)
            recorder->names[cards[i]] = std::to_string(i);
        // From the second card, around the ring: positions count from there.
        HXCardWalk walk = HXW_cards(stack, cards[1]);
        std::vector<HXCard *> ring = {cards[1], cards[2], cards[3], cards[0]};
        std::string visited = walked(
            walk, ring, s,
            [this](HXCard *c) {
                EXPECT_TRUE(c->del());
                gone.push_back(c);
            },
            [this] { newcard(); });
        EXPECT_EQ(visited, s.visited);
        if (s.remove >= 0) {
            EXPECT_FALSE(walk.holds(ring[s.remove]));
        }
        EXPECT_TRUE(walk.holds(ring[s.remove == 0 ? 1 : 0]));
        // Every card of this round goes, the current one last.
        while (stack->getcards()->next() != stack->getcards()) {
            HXCard *c = stack->getcards()->next();
            ASSERT_TRUE(c->del());
            gone.push_back(c);
        }
    }
}

TEST_F(Walks, ControlsOfACard)
{
    openstack();
    for (bool topfirst : {false, true})
        for (const Step &s : steps) {
            SCOPED_TRACE(std::string(s.what) + (topfirst ? ", top first" : ""));
            std::vector<HXControl *> ring;
            for (int i = 0; i < 4; i++)
                ring.push_back(button(card, std::to_string(i).c_str(), 0, 0));
            if (topfirst)
                std::reverse(ring.begin(), ring.end());
            HXCardControlWalk walk = HXW_controls(card, topfirst ? WO_DOWN : WO_UP);
            std::string visited = walked(
                walk, ring, s,
                [this](HXControl *c) {
                    EXPECT_TRUE(c->del());
                    gone.push_back(c);
                },
                [this] { button(card, "new", 0, 0); });
            EXPECT_EQ(visited, s.visited);
            if (s.remove >= 0) {
                EXPECT_FALSE(walk.holds(ring[s.remove]));
            }
            while (card->peekrefs() != nullptr) {
                HXControl *c = card->peekrefs()->getref();
                ASSERT_NE(c, nullptr);
                ASSERT_TRUE(c->del());
                gone.push_back(c);
            }
        }
}

// The selected objects, the selection's head first: an object the selection let go of is
// passed over.
TEST_F(Walks, SelectedObjects)
{
    openstack();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        std::vector<HXObject *> ring;
        for (int i = 0; i < 4; i++) {
            ring.push_back(button(card, std::to_string(i).c_str(), 0, 0));
            HXselected->add(ring.back());
        }
        HXSelectionWalk walk = HXW_selected(HXselected);
        std::string visited = walked(
            walk, ring, s, [](HXObject *o) { HXselected->remove(o); },
            [this] { HXselected->add(button(card, "new", 0, 0)); });
        EXPECT_EQ(visited, s.visited);
        if (s.remove >= 0) {
            EXPECT_FALSE(walk.holds(ring[s.remove]));
            EXPECT_TRUE(HXW_holds(card, static_cast<HXControl *>(ring[s.remove])));
        }
        HXselected->clear(false);
        while (card->peekrefs() != nullptr) {
            HXControl *c = card->peekrefs()->getref();
            ASSERT_NE(c, nullptr);
            ASSERT_TRUE(c->del());
            gone.push_back(c);
        }
    }
}

TEST_F(Walks, EachOrderFromAStart)
{
    Button *a = button(card, "A", 0, 0);
    Button *b = button(card, "B", 0, 0);
    Button *c = button(card, "C", 0, 0);
    HXGroup *g = group(card, "G");
    HXControl *x = child(g, "X", 0, 0);
    HXControl *y = child(g, "Y", 0, 0);
    HXControl *z = child(g, "Z", 0, 0);
    Button elsewhere;
    const struct {
        Walk_order order;
        HXControl *start;   // of the card; the group's is the one in the same place
        const char *card;
        const char *group;
    } cases[] = {
        {WO_UP, b, "B C G A", "Y Z X"},
        {WO_DOWN, b, "B A G C", "Y X Z"},
        {WO_UP_TO_LAST, b, "B C G", "Y Z"},
        {WO_DOWN_TO_FIRST, b, "B A", "Y X"},
        {WO_UP, nullptr, "A B C G", "X Y Z"},
        {WO_DOWN, nullptr, "G C B A", "Z Y X"},
        {WO_UP_TO_LAST, nullptr, "A B C G", "X Y Z"},
        {WO_DOWN_TO_FIRST, nullptr, "G C B A", "Z Y X"},
        // A start that is not in the ring walks from the order's own end.
        {WO_DOWN, &elsewhere, "G C B A", "Z Y X"},
        {WO_UP_TO_LAST, &elsewhere, "A B C G", "X Y Z"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.order) + " from " + (k.start == nullptr ? "none" : name(k.start)));
        std::string visited;
        for (HXControl *o : HXW_controls(card, k.order, k.start))
            visited += (visited.empty() ? "" : " ") + name(o);
        EXPECT_EQ(visited, k.card);
        HXControl *from = k.start == b ? y : k.start == nullptr ? nullptr : &elsewhere;
        visited.clear();
        for (HXControl *o : HXW_children(g, k.order, from))
            visited += (visited.empty() ? "" : " ") + name(o);
        EXPECT_EQ(visited, k.group);
    }
    std::string cards;
    HXCard *second = newcard();
    recorder->names[card] = "1";
    recorder->names[second] = "2";
    recorder->names[newcard()] = "3";
    for (HXCard *k : HXW_cards(stack, second))
        cards += (cards.empty() ? "" : " ") + name(k);
    EXPECT_EQ(cards, "2 3 1");
    (void)a;
    (void)c;
    (void)x;
    (void)z;
}

TEST_F(Walks, ChildrenOfAGroup)
{
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        HXGroup *g = group(card, "G");
        HXGroup *other = group(card, "O");
        std::vector<HXControl *> ring;
        for (int i = 0; i < 4; i++)
            ring.push_back(child(g, std::to_string(i).c_str(), 0, 0));
        HXChildWalk walk = HXW_children(g, WO_UP, ring[0]);
        // A child moved to another group is as gone from this one as a deleted one.
        std::string visited = walked(
            walk, ring, s,
            [g, other](HXControl *c) {
                g->removecontrol(c, true);
                other->appendcontrol(c);
            },
            [this, g] { child(g, "new", 0, 0); });
        EXPECT_EQ(visited, s.visited);
        if (s.remove >= 0) {
            EXPECT_FALSE(walk.holds(ring[s.remove]));
            EXPECT_TRUE(HXW_holds(other, ring[s.remove]));
        }
        ASSERT_TRUE(g->del());
        ASSERT_TRUE(other->del());
        gone.push_back(g);
        gone.push_back(other);
    }
}

// The open stacks, front first, and the stacks in use, the one put in use last first: a
// stack taken out of the list or no longer in use is passed over.
TEST_F(Walks, OpenStacksAndStacksInUse)
{
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        std::vector<HXStack *> ring, added;
        for (int i = 0; i < 4; i++) {
            ring.push_back(new Stack);
            ring.back()->setparent(root);
        }
        HXStacklist list;
        for (HXStack *st : ring)
            list.append(st);
        for (size_t i = ring.size(); i > 0; i--)
            HXStack::adduse(ring[i - 1]);
        auto another = [&] {
            added.push_back(new Stack);
            added.back()->setparent(root);
            return added.back();
        };
        HXStackWalk open = HXW_stacks(&list);
        EXPECT_EQ(walked(open, ring, s, [&](HXStack *st) { list.remove(st); },
                         [&] { list.add(another()); }),
                  s.visited);
        HXLibraryWalk used = HXW_libraries();
        EXPECT_EQ(walked(used, ring, s, [](HXStack *st) { (void)HXStack::removeuse(st); },
                         [&] { HXStack::adduse(another()); }),
                  s.visited);
        if (s.remove >= 0) {
            EXPECT_FALSE(open.holds(ring[s.remove]));
            EXPECT_FALSE(used.holds(ring[s.remove]));
        }
        for (std::vector<HXStack *> *v : {&ring, &added})
            for (HXStack *st : *v)
                delete st;
        EXPECT_EQ(0, HXStack::getnuse());
    }
}

// A ring longer than the part a walk keeps in itself: every control once, in order, and
// those taken away on either side of that part's end passed over.
TEST_F(Walks, ALongRing)
{
    openstack();
    std::vector<HXControl *> ring;
    for (int i = 0; i < 40; i++)
        ring.push_back(button(card, std::to_string(i).c_str(), 0, 0));
    HXCardControlWalk walk = HXW_controls(card);
    EXPECT_EQ(walk.size(), 40u);
    std::vector<int> visited;
    for (HXControl *c : walk) {
        int at = (int)(std::find(ring.begin(), ring.end(), c) - ring.begin());
        visited.push_back(at);
        if (at == 10)
            for (int gone : {15, 16, 30}) {
                EXPECT_TRUE(ring[gone]->del());
                this->gone.push_back(ring[gone]);
            }
    }
    std::vector<int> expected;
    for (int i = 0; i < 40; i++)
        if (i != 15 && i != 16 && i != 30)
            expected.push_back(i);
    EXPECT_EQ(visited, expected);
}

TEST_F(Walks, AnEmptyRingWalksNothing)
{
    HXGroup *g = group(card, "G");
    int n = 0;
    for (HXControl *c : HXW_children(g))
        n += c != nullptr;
    for (HXControl *c : HXW_controls(newcard()))
        n += c != nullptr;
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(HXW_holds(g, nullptr));
    EXPECT_FALSE(HXW_holds(card, nullptr));
    EXPECT_FALSE(HXW_holds(stack, nullptr));
}
