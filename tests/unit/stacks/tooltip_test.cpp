// The tool tip on the headless screen: it opens after the delay over a card, never with a
// delay of 0 or for a card that closed, is as wide as its text and light yellow, closes on
// its second timer, reopens at once for a new text, and follows the control under the
// mouse.
#include "../objects/modeltest.h"
#include "controls/HXButton.h"
#include "raster/HXFont.h"
#include "screen/HXScreenDC.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStacklist.h"
#include "stacks/HXTooltip.h"

using namespace modeltest;

namespace {

class Tooltip : public Model {
protected:
    HXScreenDC *sc = nullptr;
    HXTooltip *tip = nullptr;
    uint2 saveddelay = 0;

    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        sc = new HXScreenDC(32, 320, 240);
        HXscreen = sc;
        ASSERT_TRUE(sc->open());
        HXstacks = new HXStacklist;
        HXdispatcher = new HXDispatch;
        saveddelay = HXtooltipdelay;
        HXtooltipdelay = 60;
        stack->setrect({40, 40, 200, 150});
        ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
        tip = new HXTooltip;
        HXtooltip = tip;
    }
    void TearDown() override
    {
        HXtooltip = nullptr;
        delete tip;
        HXtooltipdelay = saveddelay;
        Model::TearDown();
        delete HXstacks;
        HXstacks = nullptr;
        delete HXdispatcher;
        HXdispatcher = nullptr;
        HXtopstack = nullptr;
        HXfocusstackptr = nullptr;
    }
    // Lets the timers run for a while.
    void run(real8 seconds) { sc->wait(seconds, false, false); }
    bool open() const { return tip->getopened() != 0; }
};

TEST_F(Tooltip, OpensAfterTheDelayAndClosesOnItsSecondTimer)
{
    tip->settip("Hello there");
    tip->mousemove(30, 20, card);
    run(0.01);
    EXPECT_FALSE(open());
    for (int i = 0; i < 50 && !open(); i++)
        run(0.02);
    ASSERT_TRUE(open());
    EXPECT_EQ(tip->getmode(), WM_TOOLTIP);
    // The open stacks scripts see leave it out.
    HXExecPoint names;
    HXstacks->stackprops(names, P_SHORT_NAME);
    EXPECT_EQ(text(names), get(stack, P_SHORT_NAME));

    // Its size is the text's, in the font of its size.
    uint2 size = 9;
    HXFontStruct *font = HXdispatcher->loadfont(HXString("Geneva"), size, 0x55, false);
    ASSERT_NE(font, nullptr);
    HXRectangle r = tip->getrect();
    EXPECT_EQ(r.width, sc->textwidth(font, "Hello there", 11) + 8);
    EXPECT_EQ(r.height, font->ascent + font->descent + 3);
    // Below the mouse, in screen coordinates.
    HXRectangle window = stack->getrect();
    EXPECT_EQ(r.x, window.x + 30);
    EXPECT_GE(r.y, window.y + 20 + 16);

    // Light yellow inside a border, with dark text.
    tip->drawtip(r);
    HXPixmap *p = tip->getwindow()->pixmap;
    EXPECT_EQ(p->getrgb(2, 1) & 0xFFFFFF, 0xFFFFCFu);
    EXPECT_EQ(p->getrgb(r.width - 2, r.height - 2) & 0xFFFFFF, 0xFFFFCFu);
    EXPECT_EQ(p->getrgb(0, 0) & 0xFFFFFF, 0u);
    int dark = 0;
    for (int y = 1; y < r.height - 1; y++)
        for (int x = 4; x < r.width - 1; x++)
            if ((p->getrgb(x, y) & 0xFF) < 0x40)
                dark++;
    EXPECT_GT(dark, 10);

    // The second timer closes it; resting on, the same text does not open again.
    tip->timer(HXinternal2string, nullptr);
    EXPECT_FALSE(open());
    tip->mousemove(31, 20, card);
    run(0.2);
    EXPECT_FALSE(open());
    // A new text opens after the delay again.
    tip->settip("Another");
    run(0.2);
    EXPECT_TRUE(open());
}

TEST_F(Tooltip, NewTextsReopenAtOnceAndNoneCloses)
{
    tip->settip("One");
    tip->mousemove(10, 10, card);
    run(0.2);
    ASSERT_TRUE(open());
    uint2 narrow = tip->getrect().width;
    tip->settip("A rather longer text");
    EXPECT_TRUE(open());
    EXPECT_STREQ(tip->gettip(), "A rather longer text");
    EXPECT_GT(tip->getrect().width, narrow);
    tip->settip(nullptr);
    EXPECT_FALSE(open());
    run(0.2);
    EXPECT_FALSE(open());
}

TEST_F(Tooltip, NoDelayOrNoCardNeverOpens)
{
    HXtooltipdelay = 0;
    tip->settip("Never");
    tip->mousemove(10, 10, card);
    run(0.15);
    EXPECT_FALSE(open());

    HXtooltipdelay = 30;
    tip->settip("Gone");
    tip->mousemove(10, 10, card);
    tip->clearmatch(card);
    run(0.15);
    EXPECT_FALSE(open());
}

// The control the mouse enters under the browse tool gives the tip its text; the card's
// empty space takes it away; a new tip of the mouse control shows at once.
TEST_F(Tooltip, FollowsTheControlUnderTheMouse)
{
    HXButton *b = new HXButton;
    b->setname(strclone("B"));
    b->setid(stack->newid());
    b->setrect({20, 20, 60, 30});
    stack->appendcontrol(b);
    card->newcontrol(b, false);
    b->open();
    HXExecPoint ep;
    ep.setsvalue(HXString("Press me"));
    ASSERT_EQ(b->setprop(0, P_TOOL_TIP, ep, HXString(), HXString(), false), ES_NORMAL);

    card->mfocus(30, 30);
    EXPECT_STREQ(tip->gettip(), "Press me");
    run(0.2);
    EXPECT_TRUE(open());
    ep.setsvalue(HXString("Changed"));
    ASSERT_EQ(b->setprop(0, P_TOOL_TIP, ep, HXString(), HXString(), false), ES_NORMAL);
    EXPECT_STREQ(tip->gettip(), "Changed");
    EXPECT_TRUE(open());
    card->mfocus(150, 120);
    EXPECT_EQ(tip->gettip(), nullptr);
    EXPECT_FALSE(open());
    // A key closes a tip.
    card->mfocus(30, 30);
    run(0.2);
    ASSERT_TRUE(open());
    card->kdown("a", 'a');
    EXPECT_FALSE(open());
}

} // namespace
