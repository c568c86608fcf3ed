// Groups: defaults and fitting, the record with nested groups, finding children, deletion,
// radio families, tab groups, scrolling and the group properties.
#include "modeltest.h"

#include "script/HXStatement.h"

using namespace modeltest;

namespace {

class Groups : public Model {
protected:
    std::string save(HXControl *c)
    {
        return written([c](IO_header *s) { return c->save(s); });
    }
};

} // namespace

TEST_F(Groups, NewGroupDefaults)
{
    HXGroup g;
    const struct {
        Properties which;
        const char *value;
    } cases[] = {
        {P_BACKGROUND_BEHAVIOR, "false"}, {P_RADIO_BEHAVIOR, "true"},
        {P_TAB_GROUP_BEHAVIOR, "false"},  {P_TRAVERSAL_ON, "true"},
        {P_SHOW_BORDER, "false"},         {P_OPAQUE, "false"},
        {P_MARGINS, "4"},                 {P_SCROLLBAR_WIDTH, "20"},
        {P_HSCROLL, "0"},                 {P_VSCROLL, "0"},
        {P_LABEL, ""},                    {P_SHOW_PICT, "true"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(get(&g, c.which), c.value) << c.which;
}

TEST_F(Groups, FittingToTheChildren)
{
    HXGroup *g = group(card, "G");
    g->setrect({50, 60, 100, 100});
    // Without visible children: the margins alone, from the top-left corner.
    EXPECT_TRUE(g->computeminrect());
    EXPECT_EQ(get(g, P_RECTANGLE), "50,60,58,68");
    ASSERT_EQ(set(g, P_SHOW_BORDER, "true"), ES_NORMAL);
    EXPECT_EQ(get(g, P_RECTANGLE), "48,58,60,70");
    Button *a = child(g, "A", 100, 100, 20, 20);
    EXPECT_EQ(get(g, P_RECTANGLE), "94,94,126,126");
    EXPECT_EQ(get(g, P_FORMATTED_RECT), "94,94,126,126");
    // A locked group keeps its rectangle; only the content follows.
    ASSERT_EQ(set(g, P_LOCK_LOCATION, "true"), ES_NORMAL);
    child(g, "B", 200, 200, 20, 20);
    EXPECT_EQ(get(g, P_RECTANGLE), "94,94,126,126");
    // The formatted parts are the children's room, not the rectangle the group keeps.
    struct {
        Properties which;
        const char *value;
    } parts[] = {{P_FORMATTED_LEFT, "94"},   {P_FORMATTED_TOP, "94"},
                 {P_FORMATTED_WIDTH, "132"}, {P_FORMATTED_HEIGHT, "132"},
                 {P_FORMATTED_RECT, "94,94,226,226"}};
    for (const auto &p : parts)
        EXPECT_EQ(get(g, p.which), p.value) << p.which;
    // Moving the group moves its children.
    ASSERT_EQ(set(g, P_LOCK_LOCATION, "false"), ES_NORMAL);
    g->computeminrect();
    ASSERT_EQ(set(g, P_TOP_LEFT, "0,0"), ES_NORMAL);
    EXPECT_EQ(get(a, P_TOP_LEFT), "6,6");
}

TEST_F(Groups, RecordWithNestedGroups)
{
    HXGroup *outer = group(card, "outer");
    Button *a = child(outer, "A", 10, 10);
    HXGroup *inner = new HXGroup;
    inner->setid(stack->newid());
    inner->setname(strclone("inner"));
    outer->appendcontrol(inner);
    child(inner, "B", 60, 10);
    ASSERT_EQ(set(outer, P_LABEL, "Label"), ES_NORMAL);
    ASSERT_EQ(set(outer, P_MARGINS, "1,2,3,4"), ES_NORMAL);
    std::string got = save(outer);
    // Tag 5, the object record, the label and margins, then the children, inner group
    // first closed by its own end tag, and the end tag.
    EXPECT_EQ((uint1)got[0], 5);
    EXPECT_NE(got.find(bytes("00 06 'Label' 00 00 01 00 03 00 02 00 04")), std::string::npos);
    size_t innerat = got.find(bytes("05") + std::string("\0\0\x03", 3));
    EXPECT_NE(innerat, std::string::npos);
    EXPECT_EQ((uint1)got[got.size() - 1], 6);
    EXPECT_EQ((uint1)got[got.size() - 2], 6);
    EXPECT_NE(got.find(bytes("08")), std::string::npos);

    // Buttons are a test kind this build cannot read, so the round trip uses groups only.
    HXGroup *plain = group(card, "plain");
    HXGroup *nested = new HXGroup;
    nested->setid(stack->newid());
    plain->appendcontrol(nested);
    HXGroup *deepest = new HXGroup;
    deepest->setid(stack->newid());
    nested->appendcontrol(deepest);
    ASSERT_EQ(set(plain, P_LABEL, "L"), ES_NORMAL);
    std::string record = save(plain);
    HXGroup back;
    back.setparent(card);
    Reader r(record.substr(1) + bytes("04"));
    ASSERT_EQ(back.load(r.stream, "2.4"), IO_NORMAL);
    EXPECT_EQ(r.next(), 4);
    EXPECT_EQ(hex(save(&back)), hex(record));
    EXPECT_EQ(get(&back, P_LABEL), "L");
    EXPECT_NE(back.findid(CT_GROUP, deepest->getid(), true), nullptr);
    (void)a;
}

TEST_F(Groups, RecordReadingRules)
{
    // Margins stored although all are the default: read back, the flag goes. The child
    // group covers the outer one exactly.
    std::string child = bytes("05 00 00 03 EF 00 00 01 00 69 60 00 00 00 00 00 00"
                              " 00 0A 00 0A 00 08 00 08 06");
    std::string stored = bytes("00 00 03 EE 00 02 'G' 00 01 08 69 60 00 00 00 00 00 00"
                               " 00 0A 00 0A 00 08 00 08 00 04 00 04 00 04 00 04")
        + child + bytes("06");
    HXGroup back;
    back.setparent(card);
    Reader r(stored);
    ASSERT_EQ(back.load(r.stream, "2.4"), IO_NORMAL);
    EXPECT_FALSE(back.getflag(GF_HAS_MARGINS));
    EXPECT_TRUE(back.getflag(OF_SHOW_BORDER));
    // In a version 1.0 file a group that fits its content loses showBorder and opaque.
    HXGroup old;
    old.setparent(card);
    Reader o(stored);
    ASSERT_EQ(old.load(o.stream, "1.0"), IO_NORMAL);
    EXPECT_EQ(get(&old, P_RECTANGLE), "10,10,18,18");
    EXPECT_FALSE(old.getflag(OF_SHOW_BORDER));
    EXPECT_FALSE(old.getflag(OF_OPAQUE));
    // A record cut off after the flags fails.
    HXGroup cut;
    Reader c(stored.substr(0, 12));
    EXPECT_NE(cut.load(c.stream, "2.4"), IO_NORMAL);
}

TEST_F(Groups, SavingAScrolledGroupStoresTheChildrenUnscrolled)
{
    HXGroup *g = group(card, "G");
    ASSERT_EQ(set(g, P_LOCK_LOCATION, "true"), ES_NORMAL);
    g->setrect({0, 0, 50, 50});
    Button *a = child(g, "A", 10, 10, 200, 200);
    // Showing a scrollbar pulls the content (with its margins) to the corner.
    ASSERT_EQ(set(g, P_VSCROLLBAR, "true"), ES_NORMAL);
    EXPECT_EQ(get(a, P_TOP_LEFT), "4,4");
    card->open();
    ASSERT_EQ(set(g, P_HSCROLL, "30"), ES_NORMAL);
    ASSERT_EQ(set(g, P_VSCROLL, "40"), ES_NORMAL);
    EXPECT_EQ(get(g, P_HSCROLL), "30");
    EXPECT_EQ(get(a, P_TOP_LEFT), "-26,-36");
    std::string record = save(g);
    EXPECT_NE(record.find(bytes("00 04 00 04 00 C8 00 C8")), std::string::npos);
    EXPECT_EQ(get(a, P_TOP_LEFT), "-26,-36");
    EXPECT_EQ(get(g, P_VSCROLL), "40");
}

TEST_F(Groups, ChildrenByOrdinalNumberAndId)
{
    HXGroup *g = group(card, "G");
    child(g, "one", 0, 0);
    child(g, "two", 0, 0);
    Button *three = child(g, "three", 0, 0);
    HXGroup *inner = new HXGroup;
    inner->setid(stack->newid());
    g->appendcontrol(inner);
    Button *deep = child(inner, "deep", 0, 0);
    deep->setflag(true, 0);
    EXPECT_EQ(g->getchild(CT_LAST, HXString(), CT_BUTTON, CT_UNDEFINED), deep);
    EXPECT_EQ(g->getchild(CT_THIRD, HXString(), CT_BUTTON, CT_UNDEFINED), three);
    EXPECT_EQ(g->getchild(CT_EXPRESSION, HXString("0"), CT_BUTTON, CT_UNDEFINED), nullptr);
    EXPECT_EQ(g->getchild(CT_EXPRESSION, HXString("three"), CT_BUTTON, CT_UNDEFINED), three);
    EXPECT_EQ(g->getchild(CT_ID, HXString(std::to_string(deep->getid()).c_str()), CT_BUTTON,
                          CT_UNDEFINED),
              deep);
    // Alternate ids are matched as well.
    ASSERT_EQ(set(deep, P_ALT_ID, "77"), ES_NORMAL);
    EXPECT_EQ(g->getchild(CT_ID, HXString("77"), CT_BUTTON, CT_UNDEFINED), deep);
    // Without the flag only the group itself is asked for its id.
    EXPECT_EQ(g->findid(CT_BUTTON, deep->getid(), false), nullptr);
    uint4 n = 0;
    g->count(CT_CONTROL, nullptr, n);
    EXPECT_EQ(n, 6);
}

TEST_F(Groups, DeletionKeepsTheRectangle)
{
    HXGroup *g = group(card, "G");
    child(g, "A", 10, 10);
    ASSERT_EQ(set(g, P_LOCK_LOCATION, "true"), ES_NORMAL);
    g->setrect({5, 5, 300, 200});
    card->open();
    g->setflag(true, GF_CANT_DELETE);
    EXPECT_FALSE(g->del());
    EXPECT_EQ(errors(), (std::vector<int>{346}));
    g->setflag(false, GF_CANT_DELETE);
    ASSERT_TRUE(g->del());
    EXPECT_EQ(recorder->only({"deleteGroup", "deleteBackground"}),
              (Log{"G:deleteGroup", "G:deleteBackground"}));
    EXPECT_EQ(RecordingDC::str(g->getrect()), "5,5,300,200");
    // Undone, the locked group is where it was.
    _Ustruct *us = new _Ustruct;
    us->type = UT_DELETE;
    us->ud.layer = 1;
    HXundos->savestate(g, us);
    ASSERT_TRUE(HXundos->undo());
    EXPECT_EQ(get(g, P_RECTANGLE), "5,5,305,205");
    EXPECT_TRUE(card->checkid(g->getid()));
}

TEST_F(Groups, RadioFamilies)
{
    HXGroup *g = group(card, "G");
    Button *r1 = child(g, "One", 0, 0, 20, 20);
    Button *r2 = child(g, "Two", 30, 0, 20, 20);
    Button *box = child(g, "Box", 60, 0, 20, 20);
    r1->setstyle(4);
    r2->setstyle(4);
    card->open();
    r1->resethilite(0, true);
    box->resethilite(0, true);
    EXPECT_EQ(get(g, P_HILITED_BUTTON), "1");
    // A click on the second radio button leaves it the only hilited button.
    HXbuttonstate = 1;
    EXPECT_TRUE(card->mfocus(35, 5));
    EXPECT_TRUE(card->mdown(1));
    HXbuttonstate = 0;
    EXPECT_TRUE(card->mup(1));
    EXPECT_FALSE(r1->gethilite(0));
    EXPECT_TRUE(r2->gethilite(0));
    EXPECT_FALSE(box->gethilite(0));
    EXPECT_EQ(get(g, P_HILITED_BUTTON), "2");
    EXPECT_EQ(get(g, P_HILITED_BUTTON_ID), std::to_string(r2->getid()));
    EXPECT_EQ(get(g, P_HILITED_BUTTON_NAME), "Two");
    // Setting the hilited button by number, id or name; 0 and beyond the buttons clear.
    ASSERT_EQ(set(g, P_HILITED_BUTTON, "3"), ES_NORMAL);
    EXPECT_TRUE(box->gethilite(0));
    EXPECT_FALSE(r2->gethilite(0));
    ASSERT_EQ(set(g, P_HILITED_BUTTON_NAME, "one"), ES_NORMAL);
    EXPECT_TRUE(r1->gethilite(0));
    ASSERT_EQ(set(g, P_HILITED_BUTTON_ID, std::to_string(r2->getid()).c_str()), ES_NORMAL);
    EXPECT_EQ(get(g, P_HILITED_BUTTON), "2");
    for (const char *none : {"0", "9"}) {
        ASSERT_EQ(set(g, P_HILITED_BUTTON, none), ES_NORMAL);
        EXPECT_EQ(get(g, P_HILITED_BUTTON), "0");
        EXPECT_EQ(get(g, P_HILITED_BUTTON_ID), "0");
        EXPECT_EQ(get(g, P_HILITED_BUTTON_NAME), "");
    }
    EXPECT_EQ(set(g, P_HILITED_BUTTON, "first"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{236}));
}

TEST_F(Groups, RadioBehaviorTurnsOnTabGroups)
{
    HXGroup *g = group(card, "G");
    ASSERT_EQ(set(g, P_RADIO_BEHAVIOR, "false"), ES_NORMAL);
    EXPECT_EQ(get(g, P_TAB_GROUP_BEHAVIOR), "false");
    ASSERT_EQ(set(g, P_RADIO_BEHAVIOR, "true"), ES_NORMAL);
    EXPECT_EQ(get(g, P_TAB_GROUP_BEHAVIOR), "true");
    ASSERT_EQ(set(g, P_RADIO_BEHAVIOR, "false"), ES_NORMAL);
    EXPECT_EQ(get(g, P_TAB_GROUP_BEHAVIOR), "true");
    ASSERT_EQ(set(g, P_BACKGROUND_BEHAVIOR, "true"), ES_NORMAL);
    EXPECT_TRUE(g->isbackground());
    EXPECT_EQ(set(g, P_SHOW_NAME, "maybe"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{351}));
}

TEST_F(Groups, ArrowsCycleInATabGroup)
{
    HXGroup *g = group(card, "G");
    Button *a = child(g, "A", 0, 0);
    Button *b = child(g, "B", 0, 0);
    Button *c = child(g, "C", 0, 0);
    for (Button *x : {a, b, c})
        x->setflag(true, OF_TRAVERSAL_ON);
    ASSERT_EQ(set(g, P_TAB_GROUP_BEHAVIOR, "true"), ES_NORMAL);
    Button *after = button(card, "after", 0, 0);
    after->setflag(true, OF_TRAVERSAL_ON);
    card->open();
    card->kfocusnext(true);
    EXPECT_EQ(card->getkfocused(), a);
    card->kdown("", 0xFF51);                // left from the first: the last
    EXPECT_EQ(card->getkfocused(), c);
    card->kdown("", 0xFF53);                // right from the last: the first
    EXPECT_EQ(card->getkfocused(), a);
    card->kdown("", 0xFF54);
    EXPECT_EQ(card->getkfocused(), b);
    card->kdown("\t", 0xFF09);              // Tab leaves the group
    EXPECT_EQ(card->getkfocused(), after);
}

TEST_F(Groups, Scrolling)
{
    HXGroup *g = group(card, "G");
    ASSERT_EQ(set(g, P_LOCK_LOCATION, "true"), ES_NORMAL);
    g->setrect({0, 0, 200, 50});
    Button *a = child(g, "A", 10, 10, 100, 100);
    openstack();
    // Content narrower than the group: no horizontal scroll.
    EXPECT_TRUE(g->hscroll(30));
    EXPECT_EQ(get(g, P_HSCROLL), "0");
    // Past the end the offset stops at content height minus inner height.
    recorder->log.clear();
    EXPECT_TRUE(g->vscroll(500, true));
    EXPECT_EQ(get(g, P_VSCROLL), "58");
    EXPECT_EQ(get(a, P_TOP), "-48");
    EXPECT_EQ(recorder->only({"scrollbarDrag"}), (Log{"G:scrollbarDrag(58)"}));
    // With the screen locked only the group's rectangle waits for a redraw.
    HXlockscreen = 1;
    stack->clearredraw();
    EXPECT_TRUE(g->vscroll(-8, true));
    HXRectangle pending;
    ASSERT_TRUE(stack->getredraw(pending));
    EXPECT_EQ(RecordingDC::str(pending), "0,0,200,50");
    HXlockscreen = 0;
    // Without a redraw the children still move and the message is still sent.
    recorder->log.clear();
    EXPECT_TRUE(g->vscroll(-50, false));
    EXPECT_EQ(get(g, P_VSCROLL), "0");
    EXPECT_EQ(recorder->only({"scrollbarDrag"}), (Log{"G:scrollbarDrag(0)"}));
}

TEST_F(Groups, BackSizeLabelAndDisabledChildren)
{
    HXGroup *g = group(card, "G");
    Button *a = child(g, "A", 0, 0);
    Button *b = child(g, "B", 50, 0);
    ASSERT_EQ(set(g, P_LOCK_LOCATION, "true"), ES_NORMAL);
    g->setrect({0, 0, 300, 50});
    openstack();
    HXlockscreen = 1;
    stack->clearredraw();
    ASSERT_EQ(set(g, P_BACK_SIZE, "200,100"), ES_NORMAL);
    EXPECT_EQ(get(g, P_BACK_SIZE), "200,100");
    HXRectangle pending;
    ASSERT_TRUE(stack->getredraw(pending));
    EXPECT_EQ(RecordingDC::str(pending), "0,0,300,100");
    HXlockscreen = 0;
    EXPECT_EQ(set(g, P_BACK_SIZE, "200"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{235}));
    ASSERT_EQ(set(g, P_LABEL, "Title"), ES_NORMAL);
    EXPECT_TRUE(g->getflag(GF_HAS_LABEL));
    ASSERT_EQ(set(g, P_LABEL, ""), ES_NORMAL);
    EXPECT_FALSE(g->getflag(GF_HAS_LABEL));
    // Disabling the group disables every child, without their errors.
    ASSERT_EQ(set(g, P_DISABLED, "true"), ES_NORMAL);
    EXPECT_TRUE(a->isdisabled());
    EXPECT_TRUE(b->isdisabled());
    ASSERT_EQ(set(g, P_ENABLED, "true"), ES_NORMAL);
    EXPECT_FALSE(a->isdisabled());
}

TEST_F(Groups, PointerPressesTheGroupOrItsChild)
{
    HXGroup *g = group(card, "G");
    Button *a = child(g, "A", 10, 10, 20, 20);
    HXcurtool = T_POINTER;
    openstack();
    HXbuttonstate = 1;
    card->mfocus(15, 15);
    card->mdown(1);
    EXPECT_TRUE(g->getstate(CS_SELECTED));
    EXPECT_FALSE(a->getstate(CS_SELECTED));
    HXbuttonstate = 0;
    card->mup(1);
    HXselected->clear(false);
    // With selectGroupedControls the child under the mouse is pressed instead.
    HXselectgrouped = true;
    HXbuttonstate = 1;
    card->mfocus(16, 16);
    card->mdown(1);
    EXPECT_TRUE(a->getstate(CS_MFOCUSED));
    HXbuttonstate = 0;
    card->mup(1);
}

TEST_F(Groups, CardNamesOfABackground)
{
    HXGroup *bg = group(card, "BG", true);
    HXCard *second = newcard();
    newcard();
    second->newcontrol(bg, false);
    card->setname(strclone("first"));
    second->setname(strclone("second"));
    EXPECT_EQ(get(bg, P_CARD_NAMES), "first\nsecond");
    uint4 n = 0;
    bg->count(CT_CARD, nullptr, n);
    EXPECT_EQ(n, 2);
}
