// The control base: defaults, margins and tooltips, focus, mouse routing, the pointer tool's
// editing, deletion, copies and undo of one control, and the drawing helpers.
#include "modeltest.h"

#include "script/HXStatement.h"

using namespace modeltest;

namespace {

// A button that counts its flips.
class Flipping : public Button {
public:
    // Counting the calls lets a test tell one flip per crossing of an edge from one flip per mouse
    // step.
    int hflips = 0;
    int vflips = 0;
    void fliph() override { hflips++; }
    void flipv() override { vflips++; }
};

// Each test starts with one 40 by 20 button at 100,100 on an open card. Its right and bottom edges
// are 140 and 120, so 110,110 is well inside it and 139,119 is its last pixel.
class Controls : public Model {
protected:
    Button *b = nullptr;
    void SetUp() override
    {
        Model::SetUp();
        b = button(card, "B", 100, 100, 40, 20);
        openstack();
    }
    void pointer() { HXcurtool = T_POINTER; }
};

} // namespace

TEST_F(Controls, NewControlDefaults)
{
    Button fresh;
    // This form is x,y,width,height. P_RECTANGLE, used further down, reads left,top,right,bottom
    // instead.
    EXPECT_EQ(RecordingDC::str(fresh.getrect()), "-1,-1,128,32");
    EXPECT_EQ(get(&fresh, P_MARGINS), "4");
    EXPECT_EQ(get(&fresh, P_TOOL_TIP), "");
}

TEST_F(Controls, MarginsAndTooltip)
{
    // The four numbers are left, top, right and bottom, as the single properties below confirm.
    ASSERT_EQ(set(b, P_MARGINS, "1,2,3,4"), ES_NORMAL);
    EXPECT_EQ(get(b, P_MARGINS), "1,2,3,4");
    const struct {
        Properties which;
        const char *value;
    } cases[] = {{P_LEFT_MARGIN, "1"}, {P_TOP_MARGIN, "2"}, {P_RIGHT_MARGIN, "3"},
                 {P_BOTTOM_MARGIN, "4"}};
    for (const auto &c : cases)
        EXPECT_EQ(get(b, c.which), c.value);
    EXPECT_EQ(b->getleftmargin(), 1);
    // One number sets all four sides, and four equal margins read back as one number.
    ASSERT_EQ(set(b, P_MARGINS, "7"), ES_NORMAL);
    EXPECT_EQ(get(b, P_MARGINS), "7");
    // Two items are neither one margin for all sides nor one for each, and "x" is no number. Both
    // calls report 350 and leave the margins at 7.
    EXPECT_EQ(set(b, P_MARGINS, "1,2"), ES_ERROR);
    EXPECT_EQ(set(b, P_TOP_MARGIN, "x"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{350, 350}));
    EXPECT_EQ(get(b, P_MARGINS), "7");
    ASSERT_EQ(set(b, P_TOOL_TIP, "Press me"), ES_NORMAL);
    EXPECT_EQ(get(b, P_TOOL_TIP), "Press me");
    ASSERT_EQ(set(b, P_TOOL_TIP, ""), ES_NORMAL);
    // An empty tooltip is held as a null pointer, though the property still reads as an empty
    // string.
    EXPECT_EQ(b->gettooltip(), nullptr);
}

TEST_F(Controls, KeyboardFocusAndTheMotifBorder)
{
    b->kfocus();            // not traversable: nothing
    EXPECT_FALSE(b->getstate(CS_KFOCUSED));
    b->setflag(true, OF_TRAVERSAL_ON);
    // The look has to be set before focus arrives, because it is taking the focus that widens the
    // rectangle.
    HXlook = LF_MOTIF;
    b->kfocus();
    EXPECT_TRUE(b->getstate(CS_KFOCUSED));
    // The border adds 2 pixels on each side: 100 - 2 = 98, 40 + 4 = 44 and 20 + 4 = 24.
    // gettransient gives that 2. The plain rectangle property leaves the border out, and the
    // variant asked for with true includes it.
    EXPECT_EQ(RecordingDC::str(b->getrect()), "98,98,44,24");
    EXPECT_EQ(b->gettransient(), 2);
    EXPECT_EQ(get(b, P_RECTANGLE), "100,100,140,120");
    EXPECT_EQ(get(b, P_RECTANGLE, true), "98,98,142,122");
    // A copy never carries the border in its rectangle.
    Button copy(*b);
    EXPECT_EQ(RecordingDC::str(copy.getrect()), "100,100,40,20");
    EXPECT_FALSE(copy.getstate(CS_KFOCUSED));
    b->kunfocus();
    EXPECT_EQ(RecordingDC::str(b->getrect()), "100,100,40,20");
    // There is a single focusIn although kfocus was called twice, since the call on the
    // untraversable button did nothing.
    EXPECT_EQ(recorder->only({"focusIn", "focusOut"}), (Log{"B:focusIn", "B:focusOut"}));
}

TEST_F(Controls, ReturnEnterAndSpaceClick)
{
    // These are the X key symbols of Return, keypad Enter and space. Each must act as a click with
    // button 1.
    for (uint4 key : {0xFF0Du, 0xFF8Du, 0x20u}) {
        recorder->log.clear();
        EXPECT_TRUE(b->kdown(key == 0x20 ? " " : "\r", key));
        EXPECT_EQ(recorder->only({"mouseUp"}), (Log{"B:mouseUp(1)"})) << key;
    }
    recorder->log.clear();
    // Any other key is reported as not handled and sends no click.
    EXPECT_FALSE(b->kdown("a", 'a'));
    EXPECT_TRUE(recorder->only({"mouseUp"}).empty());
}

TEST_F(Controls, MouseMotionEntersAndLeaves)
{
    EXPECT_TRUE(b->mfocus(110, 110));
    EXPECT_FALSE(b->mfocus(10, 10));
    EXPECT_EQ(recorder->only({"mouseMove"}), (Log{"B:mouseMove(110,110)"}));
    b->enter();
    Button *c = button(card, "C", 0, 0);
    // Nothing tells B directly that the mouse has gone. Entering C makes B get its mouseLeave
    // first, so the two are never both entered.
    c->enter();
    EXPECT_EQ(recorder->only({"mouseEnter", "mouseLeave"}),
              (Log{"B:mouseEnter", "B:mouseLeave", "C:mouseEnter"}));
    // Invisible, or disabled under browse, a control takes no mouse.
    b->setflag(false, OF_VISIBLE);
    EXPECT_FALSE(b->mfocus(110, 110));
    b->setflag(true, OF_VISIBLE);
    b->setflag(true, OF_DISABLED);
    EXPECT_FALSE(b->mfocus(110, 110));
}

TEST_F(Controls, LeavingWhilePressedReleasesFirst)
{
    b->mfocus(110, 110);
    b->enter();
    // This state marks the button as pressed, which is why leaving has to send a release before
    // the leave message.
    b->setstate(true, CS_MFOCUSED);
    recorder->log.clear();
    b->munfocus();
    EXPECT_EQ(recorder->only({"mouseRelease", "mouseLeave"}),
              (Log{"B:mouseRelease(1)", "B:mouseLeave"}));
    // The stored x moves to 100 - 1, just outside the left edge, so the old 110 no longer counts
    // as inside.
    EXPECT_EQ(b->getmousex(), 99);
}

TEST_F(Controls, DoubleClicksByTool)
{
    EXPECT_TRUE(b->doubledown(1));
    EXPECT_TRUE(b->doubleup(1));
    EXPECT_TRUE(b->doubledown(3));
    pointer();
    HXcurtool = T_BRUSH;
    // The brush tool paints, so the control declines the press and the log below gains no further
    // message.
    EXPECT_FALSE(b->doubledown(1));
    EXPECT_EQ(recorder->only({"mouseDoubleDown", "mouseDoubleUp"}),
              (Log{"B:mouseDoubleDown(1)", "B:mouseDoubleUp(1)", "B:mouseDoubleDown(3)"}));
}

TEST_F(Controls, SizeHandles)
{
    Button small;
    small.setrect({0, 0, 6, 6});
    HXRectangle rects[8];
    small.sizerects(rects);
    // A handle is normally 6 pixels square. On a 6 by 6 control it shrinks to 3, half the side, so
    // that opposite corners do not overlap.
    EXPECT_EQ(RecordingDC::str(rects[0]), "0,0,3,3");
    EXPECT_EQ(RecordingDC::str(rects[7]), "3,3,3,3");
    b->sizerects(rects);
    // Entry 1 is the middle of the top edge: 100 + (40 - 6) / 2 = 117.
    EXPECT_EQ(RecordingDC::str(rects[1]), "117,100,6,6");
    // Corners give two bits, edge middles one, and the centre none. For example, 120,101 falls in
    // the top handle, which spans 117 to 122.
    const struct {
        int2 x, y;
        uint2 bits;
    } cases[] = {{100, 100, CS_SIZEL | CS_SIZET}, {139, 119, CS_SIZER | CS_SIZEB},
                 {120, 101, CS_SIZET},            {101, 110, CS_SIZEL},
                 {120, 110, 0}};
    for (const auto &c : cases) {
        // sizehandles takes no point; it works from the position that mfocus stored, so mfocus
        // must come first.
        b->mfocus(c.x, c.y);
        EXPECT_EQ(b->sizehandles(), c.bits) << c.x << "," << c.y;
    }
    b->setflag(true, OF_LOCK_LOCATION);
    b->mfocus(100, 100);
    EXPECT_EQ(b->sizehandles(), 0);
}

TEST_F(Controls, ResizingFlipsAndSquares)
{
    Flipping f;
    f.setparent(card);
    f.setrect({100, 100, 40, 20});
    // The right edge dragged left past the left edge becomes a left-edge drag.
    f.mfocus(139, 110);
    f.setstate(true, f.sizehandles());
    ASSERT_TRUE(f.getstate(CS_SIZER));
    // The pointer ends 10 pixels beyond the left edge at 100. The size bits swap sides, the
    // control flips once, and the width does not drop below HX_SIZE_UNIT.
    f.continuesize(90, 110);
    EXPECT_TRUE(f.getstate(CS_SIZEL));
    EXPECT_FALSE(f.getstate(CS_SIZER));
    EXPECT_EQ(f.hflips, 1);
    EXPECT_GE(f.getrect().width, HX_SIZE_UNIT);
    // Going further the same way is now an ordinary left-edge drag, so the flip count stays at 1.
    f.continuesize(80, 110);
    EXPECT_EQ(f.hflips, 1);
    // Bits left over from the first drag would mix with those of the next handle.
    f.setstate(false, CS_SIZE);
    // With shift a resize by the bottom-right handle makes a square of the smaller side.
    f.setrect({0, 0, 100, 40});
    f.mfocus(99, 39);
    f.setstate(true, f.sizehandles());
    ASSERT_TRUE(f.getstate(CS_SIZER | CS_SIZEB));
    HXmodifierstate = MS_SHIFT;
    f.continuesize(99, 39);
    HXmodifierstate = 0;
    // Of 100 and 40 the smaller wins, and the top-left corner stays in place.
    EXPECT_EQ(RecordingDC::str(f.getrect()), "0,0,40,40");
}

TEST_F(Controls, PointerPressMovesTheSelectionAndUndoes)
{
    pointer();
    Button *c = button(card, "C", 10, 10);
    card->close();
    card->open();
    // With C already selected, the drag of B has a second control to carry along.
    HXselected->add(c);
    HXbuttonstate = 1;
    b->mfocus(110, 110);
    b->setstate(true, CS_MFOCUSED);
    // With shift the press adds to the selection, after the control selected first.
    HXmodifierstate = MS_SHIFT;
    b->start(true);
    HXmodifierstate = 0;
    EXPECT_TRUE(b->getstate(CS_SELECTED));
    EXPECT_TRUE(b->getstate(CS_MOVING));
    EXPECT_EQ(HXselected->getfirst(), c);
    EXPECT_TRUE(c->getstate(CS_SELECTED));
    // The mouse went from 110,110 to 120,115, so every selected control shifts by 10,5.
    b->mfocus(120, 115);
    EXPECT_EQ(get(b, P_TOP_LEFT), "110,105");
    EXPECT_EQ(get(c, P_TOP_LEFT), "20,15");
    HXbuttonstate = 0;
    recorder->log.clear();
    b->end();
    // Each moved control gets undoChanged, in selection order. Only the pressed one then gets
    // moveControl and mouseUp.
    EXPECT_EQ(recorder->only({"moveControl", "mouseUp", "undoChanged"}),
              (Log{"C:undoChanged", "B:undoChanged", "B:moveControl", "B:mouseUp(1)"}));
    EXPECT_FALSE(b->getstate(CS_MOVING));
    // Undo moves both back; undo again moves them forward again.
    EXPECT_TRUE(HXundos->undo());
    EXPECT_EQ(get(b, P_TOP_LEFT), "100,100");
    EXPECT_EQ(get(c, P_TOP_LEFT), "10,10");
    EXPECT_TRUE(HXundos->undo());
    EXPECT_EQ(get(b, P_TOP_LEFT), "110,105");
}

TEST_F(Controls, AMoveThatEndsWhereItStartedSavesNothing)
{
    pointer();
    HXbuttonstate = 1;
    b->mfocus(110, 110);
    b->start(true);
    b->mfocus(110, 110);
    HXbuttonstate = 0;
    recorder->log.clear();
    b->end();
    EXPECT_TRUE(recorder->only({"moveControl"}).empty());
    // An undo record for a zero move would make this undo succeed without any visible effect.
    EXPECT_FALSE(HXundos->undo());
}

TEST_F(Controls, HandleResizeSavesTheRectangle)
{
    pointer();
    HXbuttonstate = 1;
    b->mfocus(139, 119);
    b->start(true);
    EXPECT_TRUE(b->getstate(CS_SIZER | CS_SIZEB));
    // The pointer moves by 20,20 from the bottom-right handle, so the right edge goes from 140 to
    // 160 and the bottom from 120 to 140.
    b->mfocus(159, 139);
    HXbuttonstate = 0;
    recorder->log.clear();
    b->end();
    EXPECT_EQ(recorder->only({"resizeControl"}), (Log{"B:resizeControl"}));
    EXPECT_EQ(get(b, P_RECTANGLE), "100,100,160,140");
    EXPECT_TRUE(HXundos->undo());
    EXPECT_EQ(get(b, P_RECTANGLE), "100,100,140,120");
}

TEST_F(Controls, CreatingSendsTheNewMessage)
{
    pointer();
    HXcurtool = T_BUTTON;
    Button *n = new Button;
    stack->appendcontrol(n);
    n->setid(stack->newid());
    recorder->names[n] = "N";
    card->newcontrol(n, false);
    HXbuttonstate = 1;
    n->create(50, 60);
    EXPECT_TRUE(n->getstate(CS_CREATING));
    // Creation starts from a small 8 by 8 square at the press point, which the drag then
    // stretches.
    EXPECT_EQ(RecordingDC::str(n->getrect()), "50,60,8,8");
    n->mfocus(90, 100);
    HXbuttonstate = 0;
    n->end();
    // The pixel under the pointer belongs to the control, so dragging to 90,100 puts the right and
    // bottom edges at 91 and 101.
    EXPECT_EQ(get(n, P_RECTANGLE), "50,60,91,101");
    EXPECT_EQ(recorder->only({"newbutton"}), (Log{"N:newbutton"}));
}

TEST_F(Controls, AttachPlacesAndAnnounces)
{
    Button *n = new Button;
    n->setparent(card);
    recorder->log.clear();
    n->attach(OP_CENTER);
    recorder->names[n] = "N";
    EXPECT_NE(n->getid(), 0u);
    // The default size of 128 by 32 is centred on 200,150: 200 - 64 = 136 and 150 - 16 = 134.
    EXPECT_EQ(get(n, P_RECTANGLE), "136,134,264,166");
    EXPECT_EQ(get(n, P_LAYER), "2");
    Button *m = static_cast<Button *>(n->clone(true, OP_OFFSET));
    recorder->names[m] = "M";
    // The offset placement shifts the clone by 32 in both directions from its source.
    EXPECT_EQ(get(m, P_RECTANGLE), "168,166,296,198");
}

TEST_F(Controls, DeletionIsRefusedOrAnnounced)
{
    stack->setflag(true, HX_STACK_CANT_MODIFY);
    EXPECT_FALSE(b->del());
    stack->setflag(false, HX_STACK_CANT_MODIFY);
    Button orphan;
    EXPECT_FALSE(orphan.del());
    // A locked stack and a control without a parent are refused with the same error.
    EXPECT_EQ(errors(), (std::vector<int>{346, 346}));
    EXPECT_TRUE(b->del());
    EXPECT_EQ(recorder->only({"deleteButton"}), (Log{"B:deleteButton"}));
    // Deletion takes the button off the card and out of the stack's lookup by id, but does not
    // destroy it. The object remains for the test to free.
    EXPECT_EQ(b->getparent(), stack);
    EXPECT_EQ(stack->getcontrolid(CT_BUTTON, b->getid()), nullptr);
    EXPECT_FALSE(card->checkid(b->getid()));
    delete b;
}

TEST_F(Controls, CopyCutAndPaste)
{
    pointer();
    uint4 id = b->getid();
    ASSERT_TRUE(b->copy(true));
    EXPECT_EQ(HXclipboard->gettype(), CM_OBJECT);
    // Paste puts a copy on the current card; the clipboard keeps its object.
    HXObject *pasted = nullptr;
    ASSERT_TRUE(HXclipboard->paste(pasted));
    ASSERT_NE(pasted, nullptr);
    // The original still holds its id in this stack, so the copy needs a new one.
    EXPECT_NE(pasted->getid(), id);
    EXPECT_TRUE(card->checkid(pasted->getid()));
    EXPECT_EQ(HXselected->getfirst(), pasted);
    HXObject *again = nullptr;
    ASSERT_TRUE(HXclipboard->paste(again));
    EXPECT_NE(again, pasted);
    // A cut control pasted back in its stack keeps its id.
    ASSERT_TRUE(b->cut(true));
    EXPECT_FALSE(card->checkid(id));
    ASSERT_TRUE(HXclipboard->paste(pasted));
    EXPECT_EQ(pasted->getid(), id);
    EXPECT_TRUE(card->checkid(id));
    // Not into a stack that cannot be modified.
    stack->setflag(true, HX_STACK_CANT_MODIFY);
    EXPECT_FALSE(HXclipboard->paste(pasted));
    EXPECT_EQ(errors(), (std::vector<int>{383}));
}

TEST_F(Controls, UndoOfADeletion)
{
    pointer();
    Button *c = button(card, "C", 0, 0);
    card->close();
    card->open();
    HXselected->add(b);
    // Deleting through the selection is what leaves an undo record here.
    ASSERT_TRUE(HXselected->del());
    EXPECT_FALSE(card->checkid(b->getid()));
    recorder->log.clear();
    // Undo puts it back at its layer, selected; the message waits for the next wait.
    ASSERT_TRUE(HXundos->undo());
    EXPECT_TRUE(card->checkid(b->getid()));
    // B returns below C, to the layer it had before, instead of landing on top.
    EXPECT_EQ(get(b, P_LAYER), "1");
    EXPECT_EQ(get(c, P_LAYER), "2");
    EXPECT_TRUE(b->getstate(CS_SELECTED));
    EXPECT_TRUE(recorder->only({"selectedObjectChanged"}).empty());
    // Undo again deletes it once more, and the record owns it again.
    ASSERT_TRUE(HXundos->undo());
    EXPECT_FALSE(card->checkid(b->getid()));
    HXundos->freestate();   // destroys the deleted control with its record
    // The pointer b is dangling by now, so the check goes by a literal id and must not ask b for
    // it.
    EXPECT_EQ(stack->getcontrolid(CT_CONTROL, 1003), nullptr);
}

TEST_F(Controls, DestroyingAnObjectDropsItsUndoRecord)
{
    _Ustruct *us = new _Ustruct;
    us->type = UT_MOVE;
    us->ud.deltas.x = 5;
    us->ud.deltas.y = 5;
    Button *c = button(card, "C", 0, 0);
    HXundos->savestate(c, us);
    card->removecontrol(c, false, true);
    stack->removecontrol(c);
    delete c;
    // A surviving record would make undo move a freed object by 5,5.
    EXPECT_FALSE(HXundos->undo());
}

TEST_F(Controls, IdleTicksSendTheirMessages)
{
    setscript(b, "on mouseWithin\nend mouseWithin\non mouseStillDown\nend mouseStillDown\n"
                 "on idle\nend idle\n");
    ASSERT_TRUE(b->parsescript(false));
    b->mfocus(110, 110);
    b->setstate(true, CS_MFOCUSED);
    recorder->log.clear();
    b->timer(HXidlestring, nullptr);
    // The whole log is compared, so both the order and the absence of other messages matter.
    EXPECT_EQ(recorder->log, (Log{"B:mouseWithin", "B:mouseStillDown", "B:idle"}));
}

TEST_F(Controls, LockedScreenGathersRedraws)
{
    HXlockscreen = 1;
    // Starting from an empty area makes the result below come from this one change.
    stack->clearredraw();
    ASSERT_EQ(set(b, P_LEFT, "0"), ES_NORMAL);
    HXRectangle pending;
    ASSERT_TRUE(stack->getredraw(pending));
    // The pending area covers the old and the new place together: x from 0 to 140, with y and
    // height unchanged.
    EXPECT_EQ(RecordingDC::str(pending), "0,100,140,20");
    HXlockscreen = 0;
}

TEST_F(Controls, GrabFollowsTheMouse)
{
    b->mfocus(110, 110);
    b->grab();
    EXPECT_FALSE(b->getstate(CS_GRAB));     // only while pressed
    b->setstate(true, CS_MFOCUSED);
    b->grab();
    b->mfocus(20, 20);
    // The grab keeps the pointer's offset within the button: 110,110 to 20,20 is a shift of -90,
    // from 100 to 10.
    EXPECT_EQ(get(b, P_TOP_LEFT), "10,10");
    recorder->log.clear();
    b->ungrab(1);
    EXPECT_EQ(recorder->only({"mouseUp"}), (Log{"B:mouseUp(1)"}));
}

// Drawing helpers.

TEST_F(Controls, DrawingHelpers)
{
    RecordingDC dc;
    b->drawselected(&dc);
    Log fills = dc.only("fillrects");
    ASSERT_EQ(fills.size(), 1u);
    // All handles go out in one call. The third starts at 140 - 6 = 134, cut off here by the
    // 40-character limit.
    EXPECT_EQ(fills[0].substr(0, 40), "fillrects 100,100,6,6 117,100,6,6 134,10");
    dc.calls.clear();
    HXlook = LF_MOTIF;
    b->drawfocus(&dc, {0, 0, 20, 10}, 2);
    // A width of 2 is drawn as two nested outlines, the second inset by 1 on every side.
    EXPECT_EQ(dc.only("rect"), (Log{"rect 0,0,20,10", "rect 1,1,18,8"}));
    dc.calls.clear();
    b->redraw(&dc, {0, 0, 110, 105});
    // Drawing is clipped to the overlap of the dirty area and the button: 110 - 100 = 10 wide and
    // 105 - 100 = 5 high. The clip is lifted afterwards.
    EXPECT_EQ(dc.calls, (Log{"clip 100,100,10,5", "noclip"}));
    EXPECT_EQ(b->draws, 1);
    HXRectangle area = {0, 0, 100, 50};
    // The helper narrows the area to the strip that scrolling uncovers. Here -10 leaves 10 columns
    // at the left; the vertical call with 20 leaves the bottom 20 rows, from 50 - 20 = 30.
    b->hblt(area, -10);
    EXPECT_EQ(RecordingDC::str(area), "0,0,10,50");
    area = {0, 0, 100, 50};
    b->vblt(area, 20);
    EXPECT_EQ(RecordingDC::str(area), "0,30,100,20");
}

TEST_F(Controls, ScrollbarPropertiesOfFieldsAndGroups)
{
    uint2 width = 16;
    HXControl *h = nullptr, *v = nullptr;
    Boolean dirty;
    EXPECT_FALSE(b->setsbprop(P_HSCROLLBAR, HXString("yes"), 0, 0, width, h, v, dirty));
    EXPECT_FALSE(b->setsbprop(P_SCROLLBAR_WIDTH, HXString("wide"), 0, 0, width, h, v, dirty));
    EXPECT_EQ(errors(), (std::vector<int>{351, 202}));
    EXPECT_FALSE(b->setsbprop(P_VSCROLL, HXString("down"), 0, 0, width, h, v, dirty));
    // The errors call above emptied the queue, so this shows that the bad scroll value returned
    // false without raising an error.
    EXPECT_TRUE(HXeerror->isempty());
    EXPECT_TRUE(b->setsbprop(P_SCROLLBAR_WIDTH, HXString("12"), 0, 0, width, h, v, dirty));
    // The new width comes back through the caller's own variable, and dirty tells the caller that
    // something changed.
    EXPECT_EQ(width, 12);
    EXPECT_TRUE(dirty);
    EXPECT_TRUE(b->setsbprop(P_HSCROLLBAR, HXString("true"), 0, 0, width, h, v, dirty));
    EXPECT_TRUE(b->getflag(CF_HSCROLLBAR));
    EXPECT_FALSE(b->sbdown(1, h, v));
}
