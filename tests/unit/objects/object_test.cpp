// The object base: identity and name forms, copies, visibility, placement, focus tests.
#include <string>

#include "objecttest.h"
#include "../testutil.h"

using namespace objtest;

namespace {

// One row of the name table: the object picked by what, the two settings applied to it, the
// property read and the text it must give. The rows share no state, because the fixture builds a
// new tree for each one.
struct NameCase {
    const char *what;
    // Switches the stack's HX_STACK_HC_ADDRESSING flag. With it on, the button in the group reads
    // "bkgnd button id 7" and the one directly on the card "card button id 8"; with it off, both
    // start with plain "button".
    bool hcaddressing;
    // When true the object is named "OK" before the read. Without a name the name forms fall back
    // to the id, so P_NAME gives "button id 7".
    bool named;
    Properties which;
    const char *expected;
};

// The button is 7 in group 3 on card 2; the card button is 8 directly on card 2.
const NameCase namecases[] = {
    {"group button", false, false, P_ABBREVIATED_ID, "button id 7"},
    {"group button", true, false, P_ABBREVIATED_ID, "bkgnd button id 7"},
    {"card button", true, false, P_ABBREVIATED_ID, "card button id 8"},
    {"card button", false, false, P_ABBREVIATED_ID, "button id 8"},
    {"group button", false, false, P_ID, "7"},
    {"group button", false, false, P_SHORT_ID, "7"},
    {"group button", false, false, P_NAME, "button id 7"},
    {"group button", false, false, P_SHORT_NAME, "button id 7"},
    {"group button", false, false, P_LONG_NAME,
     "button id 7 of group id 3 of card id 2 of stack \"S\""},
    {"group button", false, false, P_LONG_ID,
     "button id 7 of group id 3 of card id 2 of stack \"S\""},
    {"group button", true, false, P_LONG_ID,
     "bkgnd button id 7 of group id 3 of card id 2 of stack \"S\""},
    {"group button", false, true, P_NAME, "button \"OK\""},
    {"group button", false, true, P_ABBREVIATED_NAME, "button \"OK\""},
    {"group button", true, true, P_NAME, "bkgnd button \"OK\""},
    {"group button", false, true, P_SHORT_NAME, "OK"},
    {"group button", false, true, P_LONG_NAME,
     "button \"OK\" of group id 3 of card id 2 of stack \"S\""},
    {"group button", false, true, P_LONG_ID,
     "button id 7 of group id 3 of card id 2 of stack \"S\""},
    {"card", true, false, P_ABBREVIATED_ID, "card id 2"},   // cards take no prefix
    {"card", false, true, P_LONG_NAME, "card \"OK\" of stack \"S\""},
};

class NameForms : public ObjectTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameForms, Read)
{
    const NameCase &c = GetParam();
    // Text other than "card" and "card button" selects the button in the group, so a misspelt row
    // would test that button without complaint.
    HXObject *optr = strcmp(c.what, "card") == 0       ? (HXObject *)card
                     : strcmp(c.what, "card button") == 0 ? (HXObject *)cardbutton
                                                          : (HXObject *)button;
    stack->setflag(c.hcaddressing, HX_STACK_HC_ADDRESSING);
    if (c.named)
        optr->setname(strclone("OK"));
    // The row's object is printed on failure, since the test name carries just an index.
    EXPECT_EQ(name(optr, c.which), c.expected) << c.what;
}

// Test names must be unique and free of spaces. The what texts repeat and contain spaces, so the
// row index is used: case0, case1 and so on.
INSTANTIATE_TEST_SUITE_P(Objects, NameForms, ::testing::ValuesIn(namecases),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

// A group whose parent is the stack itself, not a card, reads as "bkgnd" in its long forms, while
// the abbreviated id still says "group". Group 3 of the fixture sits on a card and therefore stays
// "group id 3" in the long forms of its button.
TEST_F(ObjectTest, GroupOwnedByStackIsBackgroundInLongForms)
{
    Probe background(CT_GROUP, "group", "bg");
    background.setparent(stack);
    background.setid(4);
    EXPECT_EQ(name(&background, P_LONG_ID), "bkgnd id 4 of stack \"S\"");
    EXPECT_EQ(name(&background, P_ABBREVIATED_ID), "group id 4");
    background.setname(strclone("B"));
    EXPECT_EQ(name(&background, P_LONG_NAME), "bkgnd \"B\" of stack \"S\"");
}

// An object without a parent has no owner to list, so its long id is "the templateField". Once it
// has a name, the long name is built from that name, with no "of ..." part after it.
TEST_F(ObjectTest, TemplatesHaveTemplateLongIds)
{
    Probe field(CT_FIELD, "field", "f");
    EXPECT_EQ(name(&field, P_LONG_ID), "the templateField");
    EXPECT_EQ(name(&field, P_LONG_NAME), "the templateField");
    field.setname(strclone("F"));
    EXPECT_EQ(name(&field, P_LONG_NAME), "field \"F\"");
}

// names() answers false for a property that is no name or id form. A property the base getprop()
// does not know ends in ES_ERROR and leaves the single code 347 in HXeerror, which SetUp created
// empty for this test.
TEST_F(ObjectTest, NamesRefusesOtherProperties)
{
    HXExecPoint ep;
    EXPECT_FALSE(button->names(P_RECTANGLE, ep));
    EXPECT_EQ(button->getprop(0, P_HILITE, ep, HXString(), false), ES_ERROR);
    EXPECT_EQ(codes(HXeerror), (std::vector<int>{347}));
}

TEST_F(ObjectTest, LargeIdsPrintUnsigned)
{
    // The value lies above 2147483647, the largest signed 32-bit number. Printed as signed it
    // would come out as -294967296.
    button->setid(4000000000u);
    EXPECT_EQ(name(button, P_ID), "4000000000");
    EXPECT_EQ(name(button, P_ABBREVIATED_ID), "button id 4000000000");
}

// The button is first given a name, a parsed script, a selection and a property set, so that each
// check on the copy has something in the source to differ from or to match.
TEST_F(ObjectTest, CopyHasNoIdNoScriptStateAndOwnPropertySets)
{
    button->setname(strclone("B"));
    button->setscript("on mouseUp\nend mouseUp\n");
    ASSERT_TRUE(button->parsescript(false));
    // Without a handler list here, the null list expected in the copy would prove nothing.
    ASSERT_NE(button->gethlist(), nullptr);
    button->select();
    // The default property set, holding the custom property k.
    HXVariable *set = new HXVariable(HXString(""));
    HXExecPoint value;
    value.setsvalue(HXString("original"));
    ASSERT_TRUE(set->set(value, HXString("k"), true, false, false));
    button->addprops(set);

    // Probe declares no copy constructor, so the implicit one runs: HXObject's copy constructor
    // does the work under test, and the Probe members, the log pointer among them, are copied as
    // they stand.
    Probe copy(*button);
    EXPECT_EQ(copy.getid(), 0u);
    EXPECT_EQ(copy.getparent(), group);
    EXPECT_EQ(copy.gethlist(), nullptr);
    EXPECT_EQ(copy.getopened(), 0);
    EXPECT_FALSE(copy.getstate(CS_SELECTED));
    EXPECT_STREQ(copy.getname(), "B");
    // Same text but another buffer: the copy must not share the name string with its source.
    EXPECT_NE(copy.getname(), button->getname());
    EXPECT_STREQ(copy.getscript(), button->getscript());
    ASSERT_NE(copy.getprops(), nullptr);
    EXPECT_NE(copy.getprops(), button->getprops());

    // Different list heads alone would not show that the values were copied too. The source set is
    // changed to "changed" after the copy, and the copy must still answer "original".
    value.setsvalue(HXString("changed"));
    ASSERT_TRUE(set->set(value, HXString("k"), true, false, false));
    HXExecPoint ep;
    // The exec point carries the key k into eval() and brings the value back out.
    ep.setsvalue(HXString("k"));
    copy.getprops()->eval(ep, true);
    EXPECT_EQ(text(ep), "original");
}

// The orphan has no parent to pass on, so the copy takes HXdefaultstackptr, which SetUp points at
// the stack.
TEST_F(ObjectTest, CopyOfOwnerlessObjectBelongsToDefaultStack)
{
    Probe orphan(CT_BUTTON, "button", "o");
    Probe copy(orphan);
    EXPECT_EQ(copy.getparent(), stack);
}

// The id is drawn at the first open and then kept. The open count goes 1, 2, 1 over open, open,
// close, then 0 with the next close, and stays 0 at the extra one.
TEST_F(ObjectTest, FirstOpenTakesNewIdFromStack)
{
    Probe fresh(CT_BUTTON, "button", "f");
    fresh.setparent(card);
    fresh.open();
    uint4 id = fresh.getid();
    EXPECT_NE(id, 0u);
    fresh.open();
    fresh.close();
    EXPECT_EQ(fresh.getid(), id);
    EXPECT_EQ(fresh.getopened(), 1);
    Probe other(CT_BUTTON, "button", "g");
    other.setparent(card);
    other.open();
    // Nothing else draws an id from the stack between the two first opens, so the numbers are
    // consecutive.
    EXPECT_EQ(other.getid(), id + 1);
    other.close();
    fresh.close();
    fresh.close();   // one close too many does nothing
    EXPECT_EQ(fresh.getopened(), 0);
}

TEST_F(ObjectTest, LastCloseFreesParsedScriptUnlessItRuns)
{
    button->setscript("on mouseUp\nend mouseUp\n");
    // One open and one close bring the count back to 0, and it is this last close that drops the
    // handler list.
    button->open();
    ASSERT_TRUE(button->parsescript(false));
    ASSERT_NE(button->gethlist(), nullptr);
    button->close();
    EXPECT_EQ(button->gethlist(), nullptr);
}

TEST_F(ObjectTest, Visibility)
{
    group->setflag(false, OF_VISIBLE);
    EXPECT_FALSE(button->isvisible());      // visible control in an invisible group
    EXPECT_FALSE(group->isvisible());
    // The group is shown again so that the card's flag is the only one off in the next check.
    group->setflag(true, OF_VISIBLE);
    EXPECT_TRUE(button->isvisible());
    card->setflag(false, OF_VISIBLE);
    EXPECT_TRUE(button->isvisible());       // the card's own flag is not consulted
    EXPECT_TRUE(cardbutton->isvisible());
    cardbutton->setflag(false, OF_VISIBLE);
    EXPECT_FALSE(cardbutton->isvisible());
}

struct PosCase {
    Object_pos x;
    Object_pos y;
    int2 rx;
    int2 ry;
};

// With x 100, width 40 and object width 10, the left edges are 100-10=90, 100, 100+(40-10)/2=115,
// 100+40-10=130 and 100+40=140. Vertically, with y 200 and heights 20 and 6, they are 194, 200,
// 207, 214 and 220.
TEST_F(ObjectTest, PositionRelative)
{
    // An object 10 by 6 placed against the rectangle 100,200 sized 40 by 20.
    const HXRectangle ref = {100, 200, 40, 20};
    const PosCase cases[] = {
        {OP_NONE, OP_NONE, 5, 5},
        {OP_LEFT, OP_TOP, 90, 194},
        {OP_ALIGN_LEFT, OP_ALIGN_TOP, 100, 200},
        {OP_CENTER, OP_MIDDLE, 115, 207},
        {OP_ALIGN_RIGHT, OP_ALIGN_BOTTOM, 130, 214},
        {OP_RIGHT, OP_BOTTOM, 140, 220},
        {OP_TOP, OP_LEFT, 5, 5},          // values of the other axis change nothing
    };
    for (const PosCase &c : cases) {
        // Every row starts again from 5,5, so a result of 5 means that the axis was left alone.
        button->setdisplay(HXRectangle{5, 5, 10, 6});
        button->positionrel(ref, c.x, c.y);
        EXPECT_EQ(button->getrect().x, c.rx) << c.x << "," << c.y;
        EXPECT_EQ(button->getrect().y, c.ry) << c.x << "," << c.y;
        EXPECT_EQ(button->getrect().width, 10);
        EXPECT_EQ(button->getrect().height, 6);
    }
    // A wider object centred over a narrower rectangle hangs over both sides.
    button->setdisplay(HXRectangle{0, 0, 50, 6});
    // The offset turns negative: 100+(40-50)/2 = 95.
    button->positionrel(ref, OP_CENTER, OP_NONE);
    EXPECT_EQ(button->getrect().x, 95);
}

// The object accepts focus when traversal is on, it is not focused already, it is not disabled,
// and it is either visible or HXshowinvisibles is set. After the accepting first row, the others
// change one condition, or visibility together with the override.
TEST_F(ObjectTest, TraversalFocusTest)
{
    struct {
        bool traversal, focused, visible, showinvisibles, disabled, expected;
    } cases[] = {
        {true, false, true, false, false, true},
        {false, false, true, false, false, false},
        {true, true, true, false, false, false},
        {true, false, false, false, false, false},
        {true, false, false, true, false, true},
        {true, false, true, false, true, false},
    };
    for (auto &c : cases) {
        button->setflag(c.traversal, OF_TRAVERSAL_ON);
        button->setstate(c.focused, CS_KFOCUSED);
        button->setflag(c.visible, OF_VISIBLE);
        button->setflag(c.disabled, OF_DISABLED);
        HXshowinvisibles = c.showinvisibles;
        EXPECT_EQ(button->kfocusnext(false), c.expected);
        EXPECT_EQ(button->kfocusprev(false), c.expected);
    }
    // SetUp does not reset this global, so a true value left here would reach later tests.
    HXshowinvisibles = false;
}

TEST_F(ObjectTest, StackOfAnObjectAndOfATemplate)
{
    EXPECT_EQ(button->getstack(), stack);
    Probe orphan(CT_BUTTON, "button", "o");
    // With no parent chain to climb, getstack() falls back to the default stack, and to null once
    // that is cleared.
    EXPECT_EQ(orphan.getstack(), stack);     // the default stack
    HXdefaultstackptr = nullptr;
    EXPECT_EQ(orphan.getstack(), nullptr);
    HXdefaultstackptr = stack;
}

TEST_F(ObjectTest, DestroyedObjectLeavesNoQueuedMessageErrorObjectOrLiveEntry)
{
    TestUIDC *screen = new TestUIDC;
    // From here the fixture owns the screen: TearDown deletes HXscreen.
    HXscreen = screen;
    Probe *doomed = new Probe(CT_BUTTON, "button", "d");
    doomed->setparent(card);
    HXObjectList::add(HXfrontscripts, doomed);
    HXObjectList::add(HXbackscripts, doomed);
    // Three records are queued, two for the doomed object and one for the card. After the delete
    // one is left, and it has moved to index 0.
    screen->delaymessage(doomed, strclone("later"), strclone("p"), nullptr);
    screen->addtimer(doomed, HXidlestring, 100);
    screen->delaymessage(card, strclone("kept"));
    HXerrorptr = doomed;

    delete doomed;
    EXPECT_EQ(screen->count(), 1);
    // find() returns an index, so 0 means found in first place.
    EXPECT_EQ(screen->find(card, "kept"), 0);
    EXPECT_EQ(HXerrorptr, nullptr);
    // The entry is marked but still linked, so the ring head can be read after the object is gone;
    // TearDown frees it.
    EXPECT_TRUE(HXfrontscripts->getremoved());
    EXPECT_TRUE(HXbackscripts->getremoved());
}

} // namespace
