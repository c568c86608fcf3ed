// The recent cards and the pushed cards.
#include "modeltest.h"

using namespace modeltest;

namespace {

class Recent : public Model {
protected:
    std::vector<HXCard *> cards;
    void SetUp() override
    {
        Model::SetUp();
        cards.push_back(card);
        card->setname(strclone("c1"));
        for (int i = 2; i <= 4; i++) {
            HXCard *c = newcard();
            c->setname(strclone(("c" + std::to_string(i)).c_str()));
            cards.push_back(c);
        }
    }
    std::string names(HXCardlist &list, HXStack *s = nullptr)
    {
        HXExecPoint ep;
        list.getnames(s, ep);
        return text(ep);
    }
};

} // namespace

TEST_F(Recent, RecordsNewestFirstWithoutRepeats)
{
    HXCardlist list;
    list.addcard(cards[0]);
    list.addcard(cards[1]);
    list.addcard(cards[1]);
    list.addcard(cards[2]);
    EXPECT_EQ(names(list), "c3\nc2\nc1");
    EXPECT_EQ(list.getcount(), 3);
    HXlockrecent = true;
    list.addcard(cards[3]);
    HXlockrecent = false;
    EXPECT_EQ(names(list), "c3\nc2\nc1");
    // A card recorded twice is listed twice.
    list.addcard(cards[1]);
    EXPECT_EQ(names(list), "c2\nc3\nc2\nc1");
    // Only the entries of a stack, when one is named.
    Stack other;
    EXPECT_EQ(names(list, &other), "");
    EXPECT_EQ(names(list, stack), "c2\nc3\nc2\nc1");
}

TEST_F(Recent, KeepsThirtyTwoEntries)
{
    HXCardlist list;
    for (int i = 0; i < 33; i++)
        list.addcard(cards[i % 2]);
    EXPECT_EQ(list.getcount(), 33);
    list.addcard(cards[2]);
    EXPECT_EQ(list.getcount(), HX_MAX_RECENT);
    EXPECT_EQ(names(list).substr(0, 5), "c3\nc1");
}

TEST_F(Recent, GoingBackForthAndToTheEnds)
{
    HXCardlist list;
    for (HXCard *c : cards)
        list.addcard(c);
    list.gorel(-1);
    EXPECT_EQ(stack->getcurcard(), cards[2]);
    list.gorel(-2);
    EXPECT_EQ(stack->getcurcard(), cards[0]);
    EXPECT_EQ(list.getrel(1), cards[1]);
    EXPECT_EQ(stack->getcurcard(), cards[0]);
    list.gorel(1);
    EXPECT_EQ(stack->getcurcard(), cards[1]);
    list.godirect(true);
    EXPECT_EQ(stack->getcurcard(), cards[0]);
    list.godirect(false);
    EXPECT_EQ(stack->getcurcard(), cards[3]);
    EXPECT_EQ(HXdefaultstackptr, stack);
}

TEST_F(Recent, DeletedCardsAndStacksLeaveTheList)
{
    HXCardlist list;
    list.addcard(cards[0]);
    list.addcard(cards[1]);
    list.addcard(cards[0]);
    list.deletecard(cards[0]);
    EXPECT_EQ(names(list), "c2");
    EXPECT_EQ(list.getcount(), 1);
    list.godirect(true);
    EXPECT_EQ(stack->getcurcard(), cards[1]);
    // A stack that goes takes its cards out of the engine's lists.
    Stack *other = new Stack;
    other->setparent(root);
    HXCard *oc = new HXCard;
    HXlockmessages = true;
    other->appendcard(oc);
    HXlockmessages = false;
    // Opening the stack above in a top-level window recorded its cards too.
    HXrecent->deletestack(stack);
    HXrecent->addcard(oc);
    HXrecent->addcard(cards[0]);
    HXcstack->pushcard(oc);
    delete other;
    EXPECT_EQ(names(*HXrecent), "c1");
    EXPECT_EQ(HXcstack->popcard(), nullptr);
}

TEST_F(Recent, PushedCards)
{
    HXCardlist pushed;
    pushed.pushcard(nullptr);
    pushed.pushcard(cards[1]);
    pushed.pushcard(cards[2]);
    EXPECT_EQ(pushed.getcount(), 0);
    EXPECT_EQ(pushed.popcard(), cards[2]);
    EXPECT_EQ(pushed.popcard(), cards[1]);
    // Empty: the home stack's current card, and there is no home stack here.
    EXPECT_EQ(pushed.popcard(), nullptr);
}
