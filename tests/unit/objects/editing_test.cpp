// The selection, the internal clipboard and undo, in the sequences that editing makes.
#include "modeltest.h"

using namespace modeltest;

namespace {

// Drives the global selection, clipboard and undo list through short editing sequences and checks
// what a step in one of them does to the others. The tests start from one card with the buttons A,
// B and C, created in that order and so at layers 1 to 3, in an open stack with the pointer tool.
// Commands act on whatever HXselected holds; copies go through HXclipboard, and deletions leave
// records in HXundos. Grid, mouse button and message lock are globals as well, so a test that
// changes one sets it back before it ends.
class Editing : public Model {
protected:
    Button *a = nullptr;
    Button *b = nullptr;
    Button *c = nullptr;
    void SetUp() override
    {
        Model::SetUp();
        a = button(card, "A", 10, 10);
        b = button(card, "B", 60, 10);
        c = button(card, "C", 110, 10);
        openstack();
        HXcurtool = T_POINTER;
    }
    std::string ids()
    {
        HXExecPoint ep;
        HXselected->getids(ep);
        return text(ep);
    }
    // A refused command leaves its reason as text in HXresult, so this is read right after the
    // refusal, before another command can replace it.
    std::string result()
    {
        HXExecPoint ep;
        HXresult->eval(ep, false);
        return text(ep);
    }
};

} // namespace

TEST_F(Editing, SelectingNeverAddsTwice)
{
    EXPECT_EQ(ids(), "");
    HXselected->add(a);
    HXselected->add(a);
    HXselected->add(b);
    // Ids follow the order of creation: the card has 1002, A 1003 and B 1004. A appears once
    // although it was added twice.
    EXPECT_EQ(ids(), "button id 1003 of card id 1002 of stack \"S\"\n"
                     "button id 1004 of card id 1002 of stack \"S\"");
    // Removing the object once takes it out altogether.
    HXselected->remove(a);
    EXPECT_FALSE(HXselected->isselected(a));
    EXPECT_FALSE(a->getstate(CS_SELECTED));
    EXPECT_EQ(HXselected->getfirst(), b);
    // Three messages for four calls: the second add of A changes nothing and so sends nothing.
    EXPECT_EQ(recorder->only({"selectedObjectChanged"}),
              (Log{"A:selectedObjectChanged", "B:selectedObjectChanged",
                   "A:selectedObjectChanged"}));
}

TEST_F(Editing, SelectionStaysInOneStackAndAmongControls)
{
    HXselected->add(a);
    HXselected->add(b);
    // A card replaces the controls; a control replaces the card.
    HXselected->add(card);
    EXPECT_EQ(HXselected->getfirst(), card);
    EXPECT_FALSE(a->getstate(CS_SELECTED));
    HXselected->add(a);
    EXPECT_FALSE(card->getstate(CS_SELECTED));
    // A control of another stack replaces the selection.
    Stack other;
    other.setparent(root);
    HXCard *oc = new HXCard;
    // Messages are locked only while the card is put into the second stack, which keeps that setup
    // out of the log.
    HXlockmessages = true;
    other.appendcard(oc);
    HXlockmessages = false;
    Button *foreign = new Button;
    other.appendcontrol(foreign);
    oc->newcontrol(foreign, false);
    HXselected->add(foreign);
    EXPECT_EQ(HXselected->getfirst(), foreign);
    EXPECT_FALSE(a->getstate(CS_SELECTED));
    // The selection still points at a control of the local stack, so it must let go before that
    // stack is destroyed at the end of the test.
    HXselected->clear(false);
}

TEST_F(Editing, LockedSelectionKeepsItsObjects)
{
    HXselected->add(a);
    // The lock holds against clear(true) as well; the same call works again once the lock is
    // released.
    HXselected->lockclear();
    HXselected->clear(true);
    EXPECT_TRUE(a->getstate(CS_SELECTED));
    HXselected->unlockclear();
    HXselected->clear(true);
    EXPECT_FALSE(a->getstate(CS_SELECTED));
}

TEST_F(Editing, CopyAndPasteSelectedControls)
{
    HXselected->add(a);
    HXselected->add(b);
    ASSERT_TRUE(HXselected->copy());
    EXPECT_EQ(HXclipboard->gettype(), CM_OBJECT);
    HXObject *last = nullptr;
    ASSERT_TRUE(HXclipboard->paste(last));
    uint4 n;
    card->count(CT_BUTTON, CT_UNDEFINED, nullptr, n, false);
    // Three originals and two copies make 5; the second paste below brings it to 7.
    EXPECT_EQ(n, 5);
    // Both copies are selected, the originals not.
    EXPECT_FALSE(a->getstate(CS_SELECTED));
    // C took id 1005, so the first copy gets 1006: pasted controls receive new ids rather than
    // keeping those of their originals.
    EXPECT_EQ(HXselected->getfirst()->getid(), 1006u);
    EXPECT_TRUE(last->getstate(CS_SELECTED));
    // The clipboard keeps its content: another paste gives two more.
    ASSERT_TRUE(HXclipboard->paste(last));
    card->count(CT_BUTTON, CT_UNDEFINED, nullptr, n, false);
    EXPECT_EQ(n, 7);
}

TEST_F(Editing, CutIsRefusedInAProtectedStack)
{
    HXselected->add(a);
    // Taking the keyed state away makes the stack count as protected. Copying is refused too, with
    // the same message that speaks of cutting.
    stack->setstate(false, HX_STACK_S_KEYED);
    EXPECT_FALSE(HXselected->copy());
    EXPECT_EQ(result(), "can't cut object (stack is password protected)");
    EXPECT_FALSE(HXselected->cut());
    // A refused cut must leave the control on its card.
    EXPECT_TRUE(card->checkid(a->getid()));
    stack->setstate(true, HX_STACK_S_KEYED);
    HXselected->add(a);
    ASSERT_TRUE(HXselected->cut());
    EXPECT_FALSE(card->checkid(a->getid()));
    EXPECT_EQ(HXselected->getfirst(), nullptr);
    // With nothing left selected there is no control to tell, so the last message goes to the
    // stack.
    EXPECT_EQ(recorder->only({"selectedObjectChanged"}).back(), "stack:selectedObjectChanged");
}

TEST_F(Editing, DeleteAndUndoPutBackAtTheLayers)
{
    // Selected top first: the layers are still restored in order.
    HXselected->add(c);
    HXselected->add(a);
    recorder->log.clear();
    ASSERT_TRUE(HXselected->del());
    // The records are made in layer order, A before C, although C was selected first.
    EXPECT_EQ(recorder->only({"undoChanged"}), (Log{"A:undoChanged", "C:undoChanged"}));
    uint4 n;
    card->count(CT_CONTROL, CT_UNDEFINED, nullptr, n, false);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(get(b, P_LAYER), "1");
    ASSERT_TRUE(HXundos->undo());
    // With only B left at layer 1, A returning to 1 moves B up to 2, and C fits in again at 3.
    EXPECT_EQ(get(a, P_LAYER), "1");
    EXPECT_EQ(get(b, P_LAYER), "2");
    EXPECT_EQ(get(c, P_LAYER), "3");
    EXPECT_TRUE(a->getstate(CS_SELECTED));
    EXPECT_TRUE(c->getstate(CS_SELECTED));
}

TEST_F(Editing, ClearingTheSelectionEndsTheDeletedControls)
{
    HXselected->add(b);
    uint4 id = b->getid();
    ASSERT_TRUE(HXselected->del());
    EXPECT_EQ(stack->getcontrolid(CT_BUTTON, id), nullptr);
    // Until here the undo record keeps the deleted control alive. After this call b dangles and
    // must not be used, which is why only the undo list is asked below.
    HXselected->clear(false);
    EXPECT_FALSE(HXundos->undo());      // the record, and the control, are gone
    EXPECT_EQ(HXundos->getobject(), nullptr);
}

TEST_F(Editing, UndoWithNothingToUndo)
{
    EXPECT_FALSE(HXundos->undo());
    EXPECT_EQ(HXundos->getstate(), nullptr);
}

TEST_F(Editing, GroupingKeepsRelativeLayers)
{
    HXselected->add(c);
    HXselected->add(a);
    recorder->log.clear();
    HXselected->group();
    HXObject *g = HXselected->getfirst();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->gettype(), CT_GROUP);
    recorder->names[g] = "G";
    EXPECT_EQ(a->getparent(), g);
    EXPECT_EQ(c->getparent(), g);
    EXPECT_FALSE(a->getstate(CS_SELECTED));
    // The first child is A, the lower of the two, although C was selected first.
    EXPECT_EQ(static_cast<HXGroup *>(g)->peekcontrols(), a);
    // Children count in the card's layers right after their group: B is 1, G 2, A 3 and C 4.
    EXPECT_EQ(get(a, P_LAYER), "3");
    EXPECT_EQ(get(c, P_LAYER), "4");
    EXPECT_EQ(get(b, P_LAYER), "1");
    EXPECT_EQ(ids(), "group id " + std::to_string(g->getid()) + " of card id 1002 of stack \"S\"");
    // Controls of different owners are not grouped.
    HXselected->clear(false);
    HXselected->add(a);
    HXselected->add(b);
    HXselected->group();
    // A now belongs to G and B to the card. The refusal shows only in the result, and A stays
    // where it was.
    EXPECT_EQ(result(), "controls don't have the same owner");
    EXPECT_EQ(a->getparent(), g);
}

TEST_F(Editing, RegroupingReusesTheDissolvedGroup)
{
    HXGroup *kept = new HXGroup;
    kept->setname(strclone("kept"));
    kept->setid(stack->newid());
    // A and B lie below C, so the stored layer is what puts the group back above it: C ends at 1
    // and the group at 2.
    kept->setlayer(2);
    kept->appendto(HXungroupedgroups);
    HXselected->add(a);
    HXselected->add(b);
    HXselected->group();
    EXPECT_EQ(HXselected->getfirst(), kept);
    // The group has to leave this list when it is reused, since the card owns it from then on.
    EXPECT_EQ(HXungroupedgroups, nullptr);
    EXPECT_EQ(get(kept, P_LAYER), "2");
    EXPECT_EQ(get(c, P_LAYER), "1");
}

TEST_F(Editing, DraggingCopies)
{
    // The drag is simulated with the button held down; the state is reset at the end.
    HXbuttonstate = 1;
    HXselected->add(a);
    HXselected->add(b);
    HXselected->startmove(15, 15, true);
    // No distance: nothing is copied.
    HXselected->continuemove(15, 15);
    uint4 n;
    card->count(CT_BUTTON, CT_UNDEFINED, nullptr, n, false);
    EXPECT_EQ(n, 3);
    // The first real move copies the selection and moves the copies.
    HXselected->continuemove(25, 35);
    card->count(CT_BUTTON, CT_UNDEFINED, nullptr, n, false);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(get(a, P_TOP_LEFT), "10,10");
    EXPECT_EQ(get(b, P_TOP_LEFT), "60,10");
    HXObject *first = HXselected->getfirst();
    EXPECT_NE(first, a);
    // The pointer went from 15,15 to 25,35, a distance of 10,20, so the copy of A lands at 10+10,
    // 10+20.
    EXPECT_EQ(get(first, P_TOP_LEFT), "20,30");
    HXbuttonstate = 0;
}

TEST_F(Editing, SnappingMovesTheFirstOntoTheGrid)
{
    HXgrid = true;
    HXgridsize = 8;
    HXselected->add(a);
    HXselected->add(b);
    HXselected->startmove(10, 10, false);
    HXselected->continuemove(13, 13);
    // A would move by 3 to 13,13 and snaps to 16,16, a real distance of 6. B moves by the same 6
    // to 66,16 and so stays off the grid: the spacing between the controls is kept.
    EXPECT_EQ(get(a, P_TOP_LEFT), "16,16");
    EXPECT_EQ(get(b, P_TOP_LEFT), "66,16");
    HXgrid = false;
    HXgridsize = 4;
}

TEST_F(Editing, ClipboardEmptiesWithItsOwnerAndTheUndoList)
{
    HXselected->add(a);
    ASSERT_TRUE(HXselected->copy());
    // A move record for B gives the undo list something to lose; undo failing at the end shows
    // that clearing for the stack dropped it.
    _Ustruct *us = new _Ustruct;
    us->type = UT_MOVE;
    us->ud.deltas.x = us->ud.deltas.y = 1;
    HXundos->savestate(b, us);
    // The copy hangs in the stack, whose going away empties the clipboard.
    HXObject *held = HXclipboard->getentries()->getobject();
    EXPECT_EQ(held->getparent(), stack);
    // The card is not the owner of the copy, although the original lies on it, so the clipboard
    // keeps its content.
    HXclipboard->clearmatch(card);
    EXPECT_FALSE(HXclipboard->isempty());
    HXclipboard->clearmatch(stack);
    EXPECT_TRUE(HXclipboard->isempty());
    EXPECT_FALSE(HXundos->undo());
}
