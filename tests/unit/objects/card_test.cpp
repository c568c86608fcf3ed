// Cards: references and their record, finding and counting, layers, whole-card editing,
// event routing, the background part of the message path, focus and properties.
#include "modeltest.h"

#include "objects/HXWalk.h"
#include "script/HXHandlerlist.h"
#include "script/HXStatement.h"

using namespace modeltest;

namespace {

class Cards : public Model {
protected:
    // The text of the global g, where the test scripts leave their trace.
    std::string trace()
    {
        HXVariable *g = HXHandlerlist::getglobal(HXString("g"));
        HXExecPoint ep;
        g->eval(ep, false);
        std::string s = text(ep);
        g->clear();
        return s;
    }
    // A script whose handler of that message adds the tag to g and passes.
    static std::string tracing(const char *message, const char *tag, bool pass = true)
    {
        return std::string("on ") + message + "\nglobal g\nput \"" + tag + "\" after g\n"
            + (pass ? std::string("pass ") + message + "\n" : "") + "end " + message + "\n";
    }
};

// A button that counts the lookups by id that pass over it.
class Counted : public Button {
public:
    static size_t lookups;
    HXControl *findid(Chunk_term kind, uint4 id, Boolean alt) override
    {
        lookups++;
        return Button::findid(kind, id, alt);
    }
};
size_t Counted::lookups = 0;

} // namespace

// The record.

TEST_F(Cards, RecordWithReferences)
{
    Button *a = button(card, "A", 0, 0);
    Button *b = button(card, "B", 0, 0);
    card->setname(strclone("C"));
    std::string got = written([this](IO_header *s) { return card->save(s); });
    std::string expected = bytes("04 00 00 03 EA 00 02 'C' 00 00 00 09 40 00 00 00 00 00 00"
                                 " 00 00 00 00 01 90 01 2C");
    char refs[16];
    snprintf(refs, sizeof refs, "07 00 00 03 %02X", a->getid() & 0xFF);
    expected += bytes(refs);
    snprintf(refs, sizeof refs, "07 00 00 03 %02X", b->getid() & 0xFF);
    expected += bytes(refs);
    EXPECT_EQ(hex(got), hex(expected));

    // Read back: the references, then the next record's tag is left on the stream.
    HXCard back;
    back.setparent(stack);
    Reader r(got.substr(1) + bytes("05"));
    ASSERT_EQ(back.load(r.stream, "2.4"), IO_NORMAL);
    EXPECT_EQ(r.next(), 5);
    EXPECT_TRUE(back.checkid(a->getid()));
    EXPECT_TRUE(back.checkid(b->getid()));
    EXPECT_EQ(back.getchild(CT_EXPRESSION, HXString("2"), CT_BUTTON, CT_UNDEFINED), b);
    EXPECT_EQ(written([&back](IO_header *s) { return back.save(s); }), got);

    // Without references the record ends at the next tag.
    HXCard empty;
    Reader e(bytes("00 00 00 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04"));
    ASSERT_EQ(empty.load(e.stream, "2.4"), IO_NORMAL);
    EXPECT_EQ(e.next(), 4);
    EXPECT_EQ(empty.getrefs(), nullptr);
    // A truncated reference fails.
    HXCard cut;
    Reader t(got.substr(1, got.size() - 3));
    EXPECT_NE(cut.load(t.stream, "2.4"), IO_NORMAL);
}

// Finding and counting.

TEST_F(Cards, ChildrenByNumberIdNameAndOrdinal)
{
    Button *a = button(card, "A", 0, 0);
    HXGroup *g = group(card, "G", true);
    Button *inside = child(g, "In", 0, 0);
    Button *c = button(card, "C", 0, 0);
    auto find = [this](Chunk_term how, const char *what, Chunk_term kind,
                       Chunk_term part = CT_UNDEFINED) {
        return card->getchild(how, HXString(what), kind, part);
    };
    EXPECT_EQ(find(CT_EXPRESSION, "0", CT_BUTTON), nullptr);
    EXPECT_EQ(find(CT_EXPRESSION, "2", CT_BUTTON), inside);
    EXPECT_EQ(find(CT_EXPRESSION, "3", CT_BUTTON), c);
    EXPECT_EQ(find(CT_EXPRESSION, "4", CT_BUTTON), nullptr);
    EXPECT_EQ(find(CT_EXPRESSION, "In", CT_BUTTON), inside);
    EXPECT_EQ(find(CT_EXPRESSION, "button \"C\"", CT_BUTTON), c);
    EXPECT_EQ(find(CT_ID, std::to_string(c->getid()).c_str(), CT_BUTTON), c);
    EXPECT_EQ(find(CT_ID, "x", CT_BUTTON), nullptr);
    EXPECT_EQ(find(CT_FIRST, "", CT_BUTTON), a);
    EXPECT_EQ(find(CT_LAST, "", CT_BUTTON), c);
    EXPECT_EQ(find(CT_MIDDLE, "", CT_BUTTON), inside);
    EXPECT_EQ(find(CT_SECOND, "", CT_CONTROL), g);
    EXPECT_EQ(find(CT_FIRST, "", CT_GROUP), g);
    EXPECT_EQ(find(CT_NEXT, "", CT_BUTTON), nullptr);
    EXPECT_EQ(find(CT_EXPRESSION, "2", CT_BUTTON, CT_CARD), c);
    EXPECT_EQ(find(CT_EXPRESSION, "1", CT_BUTTON, CT_BACKGROUND), inside);
    // With HyperCard addressing button 1 is the first card button.
    stack->setflag(true, HX_STACK_HC_ADDRESSING);
    EXPECT_EQ(find(CT_EXPRESSION, "2", CT_BUTTON), c);
    uint4 n;
    card->count(CT_BUTTON, CT_UNDEFINED, nullptr, n, true);
    EXPECT_EQ(n, 2);
    card->count(CT_BUTTON, CT_UNDEFINED, nullptr, n, false);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(card->count(CT_CONTROL, CT_UNDEFINED, inside, n, false));
    EXPECT_EQ(n, 3);
}

TEST_F(Cards, ReferencesToMissingControlsAreDropped)
{
    Button *a = button(card, "A", 0, 0);
    Button *b = button(card, "B", 0, 0);
    uint4 gone = a->getid();
    stack->removecontrol(a);
    delete a;
    uint4 n;
    card->count(CT_CONTROL, CT_UNDEFINED, nullptr, n, false);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(card->checkid(gone));
    EXPECT_TRUE(card->checkid(b->getid()));
}

// A closed card of many controls binds its references again in one pass over the stack's
// controls, not in a lookup for each that passes over all the controls before it.
TEST_F(Cards, ManyReferencesBindInOnePass)
{
    const size_t n = 3000;
    for (size_t i = 0; i < n; i++) {
        Counted *c = new Counted;
        c->setid(stack->newid());
        c->setrect({0, 0, 10, 10});
        stack->appendcontrol(c);
        card->newcontrol(c, false);
    }
    Counted::lookups = 0;
    card->clean();
    size_t walked = 0;
    for (HXControl *c : HXW_controls(card, WO_DOWN)) {
        (void)c;
        walked++;
    }
    EXPECT_EQ(walked, n);
    EXPECT_LE(Counted::lookups, n);
}

TEST_F(Cards, Relayering)
{
    Button *a = button(card, "A", 0, 0);
    Button *b = button(card, "B", 0, 0);
    Button *c = button(card, "C", 0, 0);
    EXPECT_FALSE(card->relayer(c, 1));      // closed
    card->open();
    ASSERT_TRUE(card->relayer(c, 1));
    EXPECT_EQ(card->getchild(CT_FIRST, HXString(), CT_BUTTON, CT_UNDEFINED), c);
    ASSERT_TRUE(card->relayer(c, 100));
    EXPECT_EQ(card->getchild(CT_LAST, HXString(), CT_BUTTON, CT_UNDEFINED), c);
    ASSERT_TRUE(card->relayer(a, 2));
    EXPECT_EQ(get(b, P_LAYER), "1");
    EXPECT_EQ(get(a, P_LAYER), "2");
    EXPECT_EQ(c->getopened(), 1);
    // A grouped control moves only with relayerGroupedControls.
    HXGroup *g = group(card, "G");
    Button *in = child(g, "In", 0, 0);
    EXPECT_FALSE(card->relayer(in, 1));
    HXrelayergrouped = true;
    ASSERT_TRUE(card->relayer(in, 1));
    EXPECT_EQ(in->getparent(), card);
    EXPECT_EQ(get(in, P_LAYER), "1");
    // Into a group: first when the layer below is the group, else after a child.
    Button *in2 = child(g, "In2", 0, 0);
    ASSERT_TRUE(card->relayer(b, 5));
    EXPECT_EQ(b->getparent(), g);
    EXPECT_EQ(get(b, P_LAYER), "5");
    EXPECT_EQ(get(in2, P_LAYER), "6");
    ASSERT_TRUE(card->relayer(a, 6));
    EXPECT_EQ(a->getparent(), g);
    EXPECT_EQ(get(a, P_LAYER), "6");
}

// Whole cards.

TEST_F(Cards, CutAndPasteWithinTheStackKeepsIds)
{
    HXCard *second = newcard();
    recorder->names[second] = "second";
    ASSERT_EQ(stack->setcard(second, false, false), ES_NORMAL);
    Button *b = button(second, "B", 0, 0);
    uint4 cardid = second->getid(), buttonid = b->getid();
    ASSERT_TRUE(second->cut(true));
    EXPECT_EQ(stack->getcardid(cardid), nullptr);
    EXPECT_EQ(stack->getcontrolid(CT_BUTTON, buttonid), nullptr);
    EXPECT_EQ(HXclipboard->gettype(), CM_OBJECT);
    HXObject *pasted = nullptr;
    ASSERT_TRUE(HXclipboard->paste(pasted));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->getid(), cardid);
    EXPECT_NE(stack->getcontrolid(CT_BUTTON, buttonid), nullptr);
    EXPECT_TRUE(static_cast<HXCard *>(pasted)->checkid(buttonid));
}

TEST_F(Cards, CopiesToAnotherStackGetNewIds)
{
    HXGroup *bg = group(card, "BG", true);
    Button *a = button(card, "A", 0, 0);
    uint4 bgid = bg->getid();
    // Within the stack a copy shares the background and copies the other controls.
    HXCard *copy = card->clone(true, true);
    EXPECT_TRUE(copy->checkid(bgid));
    EXPECT_FALSE(copy->checkid(a->getid()));
    uint4 n;
    copy->count(CT_BUTTON, CT_UNDEFINED, nullptr, n, false);
    EXPECT_EQ(n, 1);
    // Into another stack: the background is cloned there with a new id of that stack.
    Stack other;
    other.setparent(root);
    for (int i = 0; i < 100; i++)
        other.newid();
    HXdefaultstackptr = &other;
    HXCard *moved = card->clone(true, true);
    HXdefaultstackptr = stack;
    EXPECT_EQ(moved->getstack(), &other);
    EXPECT_FALSE(moved->checkid(bgid));
    EXPECT_GT(moved->getid(), 1100u);
    HXControl *clonedbg = moved->getchild(CT_FIRST, HXString(), CT_GROUP, CT_UNDEFINED);
    ASSERT_NE(clonedbg, nullptr);
    EXPECT_NE(clonedbg, bg);
    EXPECT_EQ(other.getcontrolid(CT_GROUP, clonedbg->getid()), clonedbg);
}

TEST_F(Cards, DeletingACard)
{
    HXCard *second = newcard();
    recorder->names[second] = "second";
    second->setflag(true, CDF_CANT_DELETE);
    EXPECT_FALSE(second->del());
    EXPECT_EQ(errors(), (std::vector<int>{346}));
    second->setflag(false, CDF_CANT_DELETE);
    HXGroup *bg = group(second, "BG", true);
    Button *b = button(second, "B", 0, 0);
    ASSERT_TRUE(second->del());
    EXPECT_EQ(recorder->only({"closeCard", "deleteCard"}),
              (Log{"second:closeCard", "second:deleteCard"}));
    // The background stays in the stack, the card keeps its own controls.
    EXPECT_EQ(stack->getcontrolid(CT_GROUP, bg->getid()), bg);
    EXPECT_EQ(stack->getcontrolid(CT_BUTTON, b->getid()), nullptr);
    EXPECT_EQ(stack->getcardid(second->getid()), nullptr);
    EXPECT_TRUE(second->getstate(CS_OWN_CONTROLS));
    delete second;
}

TEST_F(Cards, RemovingTheOnlyCardLeavesABlankOne)
{
    stack->removecard(card);
    ASSERT_NE(stack->getcurcard(), nullptr);
    EXPECT_NE(stack->getcurcard(), card);
    EXPECT_EQ(stack->getcards(), stack->getcurcard());
    delete card;
}

// Events.

TEST_F(Cards, BackgroundsTakeWhatTheCardPasses)
{
    HXGroup *under = group(card, "under", true);
    HXGroup *over = group(card, "over", true);
    HXGroup *plain = group(card, "plain");
    Button *b = button(card, "B", 0, 0);
    Button *in = child(over, "In", 0, 0);
    card->open();
    setscript(b, tracing("m", "b").c_str());
    setscript(card, tracing("m", "c").c_str());
    setscript(under, tracing("m", "u").c_str());
    setscript(over, tracing("m", "o").c_str());
    setscript(plain, tracing("m", "p").c_str());
    setscript(stack, tracing("m", "s").c_str());
    // From a control on the card: the card, the backgrounds top first, then the stack.
    EXPECT_EQ(b->message("m"), ES_PASS);
    EXPECT_EQ(trace(), "bcous");
    EXPECT_EQ(card->message("m"), ES_PASS);
    EXPECT_EQ(trace(), "cous");
    // From a control inside a group the path goes through its groups only.
    EXPECT_EQ(in->message("m"), ES_PASS);
    EXPECT_EQ(trace(), "ocs");
    // A background that handles it ends the message.
    setscript(over, tracing("m", "O", false).c_str());
    EXPECT_EQ(b->message("m"), ES_NORMAL);
    EXPECT_EQ(trace(), "bcO");
}

TEST_F(Cards, TabWithoutTraversableControls)
{
    Button *b = button(card, "B", 0, 0);
    card->open();
    recorder->log.clear();
    card->kdown("\t", 0xFF09);
    EXPECT_EQ(recorder->only({"focusIn"}), (Log{"card:focusIn"}));
    recorder->log.clear();
    HXmodifierstate = MS_SHIFT;
    card->kdown("\t", 0xFF09);
    HXmodifierstate = 0;
    EXPECT_TRUE(recorder->only({"focusIn"}).empty());
    // Tab moves the focus among the traversable controls, and around.
    Button *c = button(card, "C", 0, 0);
    b->setflag(true, OF_TRAVERSAL_ON);
    c->setflag(true, OF_TRAVERSAL_ON);
    recorder->log.clear();
    card->kdown("\t", 0xFF09);
    card->kdown("\t", 0xFF09);
    card->kdown("\t", 0xFF09);
    EXPECT_EQ(recorder->only({"focusIn", "focusOut"}),
              (Log{"B:focusIn", "B:focusOut", "C:focusIn", "C:focusOut", "B:focusIn"}));
    EXPECT_EQ(card->getkfocused(), b);
    // Keys go to the focused control under browse.
    recorder->log.clear();
    card->kdown("x", 'x');
    EXPECT_EQ(recorder->only({"keyDown"}), (Log{"B:keyDown(x)"}));
}

TEST_F(Cards, PressesOnEmptyCardArea)
{
    openstack();
    HXmousex = 5;
    HXmousey = 6;
    HXbuttonstate = 1;
    card->mfocus(5, 6);
    EXPECT_TRUE(card->mdown(1));
    EXPECT_EQ(recorder->only({"mouseDown"}), (Log{"card:mouseDown(1)"}));
    HXbuttonstate = 0;
    EXPECT_TRUE(card->mup(1));
    EXPECT_EQ(recorder->only({"mouseUp"}), (Log{"card:mouseUp(1)"}));
    // Under the pointer tool: the selection goes and a selection rectangle starts.
    HXcurtool = T_POINTER;
    Button *b = button(card, "B", 100, 100);
    HXselected->add(b);
    HXbuttonstate = 1;
    card->mfocus(5, 6);
    EXPECT_TRUE(card->mdown(1));
    EXPECT_EQ(HXselected->getfirst(), nullptr);
    EXPECT_TRUE(card->getstate(CS_SELECTING));
    EXPECT_EQ(RecordingDC::str(HXselrect), "5,6,1,1");
    // Dragging over the button selects it; surround mode wants all of it.
    card->mfocus(120, 110);
    EXPECT_TRUE(b->getstate(CS_SELECTED));
    card->mfocus(5, 6);
    EXPECT_FALSE(b->getstate(CS_SELECTED));
    HXselectintersect = false;
    card->mfocus(120, 110);
    EXPECT_FALSE(b->getstate(CS_SELECTED));
    card->mfocus(150, 130);
    EXPECT_TRUE(b->getstate(CS_SELECTED));
    HXbuttonstate = 0;
    card->mup(1);
    EXPECT_FALSE(card->getstate(CS_SELECTING));
}

TEST_F(Cards, AReleaseDuringMouseDownIsHandledSilently)
{
    Button *b = button(card, "B", 10, 10);
    card->open();
    card->mfocus(15, 15);
    // The button is up again when the press arrives (a handler waited for the release).
    HXbuttonstate = 0;
    recorder->log.clear();
    EXPECT_TRUE(card->mdown(1));
    EXPECT_EQ(recorder->only({"mouseDown", "mouseUp"}), (Log{"B:mouseDown(1)"}));
    EXPECT_FALSE(b->getstate(CS_MFOCUSED));
}

TEST_F(Cards, MouseFocusFollowsTheTopControl)
{
    Button *under = button(card, "under", 10, 10, 50, 50);
    Button *over = button(card, "over", 30, 30, 50, 50);
    card->open();
    EXPECT_TRUE(card->mfocus(40, 40));
    EXPECT_EQ(card->getmfocused(), over);
    EXPECT_TRUE(card->mfocus(15, 15));
    EXPECT_EQ(card->getmfocused(), under);
    EXPECT_FALSE(card->mfocus(200, 200));
    EXPECT_EQ(card->getmfocused(), nullptr);
    EXPECT_EQ(recorder->only({"mouseEnter", "mouseLeave"}),
              (Log{"over:mouseEnter", "over:mouseLeave", "under:mouseEnter",
                   "under:mouseLeave"}));
}

TEST_F(Cards, BackgroundMessagesNameTheGroupsTheOtherCardLacks)
{
    HXGroup *shared = group(card, "shared", true);
    HXGroup *own = group(card, "own", true);
    group(card, "plain");
    HXCard *other = newcard();
    other->newcontrol(shared, false);
    recorder->log.clear();
    EXPECT_TRUE(card->groupmessage(HXclosebackgroundstring, other));
    EXPECT_EQ(recorder->log, (Log{"card:closeBackground(" + std::to_string(own->getid()) + ")"}));
}

TEST_F(Cards, DrawingTheCard)
{
    Button *b = button(card, "B", 10, 10);
    card->open();
    RecordingDC dc;
    card->setflag(true, OF_SHOW_BORDER);
    card->draw(&dc, {0, 0, 400, 300});
    EXPECT_EQ(dc.only("fillrect"), (Log{"fillrect 0,0,400,300"}));
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(dc.only("lines").size(), 4u);     // the three-dimensional border
}

// Properties.

TEST_F(Cards, CardProperties)
{
    HXCard *second = newcard();
    HXGroup *bg = group(card, "BG", true);
    group(card, "plain");
    EXPECT_EQ(get(card, P_NUMBER), "1");
    EXPECT_EQ(get(second, P_NUMBER), "2");
    ASSERT_EQ(set(second, P_NUMBER, "bottom"), ES_NORMAL);
    EXPECT_EQ(get(second, P_NUMBER), "1");
    ASSERT_EQ(set(second, P_NUMBER, "top"), ES_NORMAL);
    EXPECT_EQ(get(second, P_NUMBER), "2");
    EXPECT_EQ(set(second, P_NUMBER, "x"), ES_ERROR);
    ASSERT_EQ(set(card, P_MARK, "true"), ES_NORMAL);
    EXPECT_EQ(get(card, P_MARK), "true");
    EXPECT_EQ(set(card, P_CANT_DELETE, "yes"), ES_ERROR);
    EXPECT_EQ(get(card, P_SHOW_PICT), "true");
    EXPECT_EQ(get(card, P_BACKGROUND_NAMES), "BG");
    EXPECT_EQ(get(card, P_BACKGROUND_IDS), std::to_string(bg->getid()));
    EXPECT_EQ(get(card, P_GROUP_NAMES), "BG\nplain");
    EXPECT_EQ(errors(), (std::vector<int>{353, 351}));
    // Without visible controls the formatted rectangle is the card's centre.
    EXPECT_EQ(get(second, P_FORMATTED_RECT), "200,150,200,150");
    HXExecPoint ep;
    EXPECT_EQ(card->getprop(0, P_VISIBLE, ep, HXString(), false), ES_ERROR);
    EXPECT_EQ(set(card, P_WIDTH, "10"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{360, 360}));
    EXPECT_EQ(get(card, P_SHORT_NAME), "card id 1002");
}

// Cards by id.

namespace {

// What a walk of the ring in card order answers: the first card of the id, and with
// alternate ids (the current card first) what "card id N" names.
HXCard *walkid(HXStack *s, uint4 id, bool alternate)
{
    HXCard *cur = s->getcurcard();
    if (alternate && cur != nullptr && cur->findid(CT_CARD, id, true) != nullptr)
        return cur;
    HXCard *c = s->getcards();
    if (c != nullptr)
        do {
            if (c->findid(CT_CARD, id, alternate) != nullptr)
                return c;
            c = c->next();
        } while (c != s->getcards());
    return nullptr;
}

} // namespace

TEST_F(Cards, CardsByIdFollowEveryChangeOfTheRing)
{
    HXCard *second = newcard();
    HXCard *third = newcard();
    std::vector<HXCard *> gone;
    auto check = [this](const char *step) {
        std::vector<uint4> ids = {0, 1, 999999, stack->newid()};
        HXCard *c = stack->getcards();
        do {
            ids.push_back(c->getid());
            ids.push_back(c->getaltid());
            c = c->next();
        } while (c != stack->getcards());
        for (uint4 id : ids) {
            SCOPED_TRACE(std::string(step) + ", id " + std::to_string(id));
            EXPECT_EQ(stack->getcardid(id), walkid(stack, id, false));
            HXObject *named = stack->getchild(CT_ID, HXString(std::to_string(id).c_str()),
                                              CT_CARD);
            EXPECT_EQ(named, id == 0 ? nullptr : walkid(stack, id, true));
        }
    };
    struct Step {
        const char *what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"made", [] {}},
        {"created", [this] { newcard(); }},
        {"removed", [this, &second, &gone] { stack->removecard(second); gone.push_back(second); }},
        {"cut and pasted",
         [this, &third] {
             ASSERT_EQ(stack->setcard(third, false, false), ES_NORMAL);
             ASSERT_TRUE(third->cut(true));
             HXObject *pasted = nullptr;
             ASSERT_TRUE(HXclipboard->paste(pasted));
             ASSERT_NE(pasted, nullptr);
             third = static_cast<HXCard *>(pasted);
         }},
        {"copied in", [this] { (void)card->clone(true, true); }},
        {"moved first", [this, &third] { stack->renumber(third, 1); }},
        {"an alternate id", [this, &third] { ASSERT_EQ(set(third, P_ALT_ID, "4242"), ES_NORMAL); }},
        {"an alternate id of another card's id",
         [this] { ASSERT_EQ(set(card, P_ALT_ID, std::to_string(stack->getcards()->prev()->getid()).c_str()), ES_NORMAL); }},
        {"alternate ids cleared",
         [this, &third] {
             ASSERT_EQ(set(card, P_ALT_ID, "0"), ES_NORMAL);
             ASSERT_EQ(set(third, P_ALT_ID, "0"), ES_NORMAL);
         }},
        // As a damaged file gives them: two cards of one id, the first in order found.
        {"a second card of an id",
         [this, &third] {
             HXCard *twin = new HXCard;
             twin->setid(third->getid());
             Boolean oldlock = HXlockmessages;
             HXlockmessages = true;
             stack->appendcard(twin);
             HXlockmessages = oldlock;
         }},
        {"moved before its twin", [this] { stack->renumber(stack->getcurcard(), 1); }},
        {"the twin removed",
         [this, &gone] {
             HXCard *twin = stack->getcards();
             stack->removecard(twin);
             gone.push_back(twin);
         }},
        {"sorted backwards",
         [this] {
             HXCard *c = stack->getcards();
             for (int i = 0, n = (int)stack->countcards(HXCardfilter()); i < n; i++) {
                 HXCard *last = c->prev();
                 stack->renumber(last, (uint4)i + 1);
                 c = stack->getcards();
             }
         }},
    };
    for (const Step &s : steps) {
        s.run();
        check(s.what);
    }
    for (HXCard *c : gone)
        delete c;
}

// A card by id costs a lookup, not a walk: this many cards looked up by id one by one
// took minutes walking the ring.
TEST_F(Cards, ManyCardsById)
{
    const int n = 50000;
    std::vector<HXCard *> made;
    for (int i = 0; i < n; i++)
        made.push_back(newcard());
    for (int i = n - 1; i >= 0; i--) {
        uint4 id = made[i]->getid();
        ASSERT_EQ(stack->getcardid(id), made[i]);
        ASSERT_EQ(stack->getchild(CT_ID, HXString(std::to_string(id).c_str()), CT_CARD),
                  made[i]);
    }
    for (int i = 0; i < n; i += 2)
        stack->removecard(made[i]);
    for (int i = 0; i < n; i++)
        ASSERT_EQ(stack->getcardid(made[i]->getid()), i % 2 == 0 ? nullptr : made[i]);
    for (int i = 0; i < n; i += 2)
        delete made[i];
}
