// Show and hide with a visual effect, on a stack window of the headless screen: the effect
// is queued and played over the object's rectangle, the queue ends empty, and a failing
// effect command leaves the object as it was.
#include "../objects/modeltest.h"
#include "controls/HXVisualEffect.h"
#include "screen/HXScreenDC.h"
#include "stacks/HXStacklist.h"

using namespace modeltest;

namespace {

class ShowEffect : public Model {
protected:
    HXScreenDC *sc = nullptr;
    Button *b = nullptr;

    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        sc = new HXScreenDC(32, 320, 240);
        HXscreen = sc;
        ASSERT_TRUE(sc->open());
        HXstacks = new HXStacklist;
        stack->setrect({40, 40, 64, 48});
        b = button(card, "b", 4, 4);
        ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    }
    void TearDown() override
    {
        HXE_freeeffects(HXeffects);
        HXeffectrate = 2000;
        Model::TearDown();
        delete HXstacks;
        HXstacks = nullptr;
        HXtopstack = nullptr;
        HXfocusstackptr = nullptr;
    }
    // Runs body as the stack's handler "t"; the milliseconds it took go into ms.
    Exec_stat run(const std::string &body, real8 &ms)
    {
        std::string script = "on t\n" + body + "\nend t\n";
        setscript(stack, script.c_str());
        real8 start = HXS_time();
        Exec_stat stat = stack->handle(HT_MESSAGE, HXString("t"), nullptr, true, false);
        ms = (HXS_time() - start) * 1000.0;
        return stat;
    }
};

TEST_F(ShowEffect, TheEffectPlaysOverTheObjectAndEmptiesTheQueue)
{
    HXeffectrate = 200;
    struct {
        const char *body;
        uint1 type;
        bool visible;
    } cases[] = {
        {"hide button \"b\" with visual effect dissolve", VE_DISSOLVE, false},
        {"show button \"b\" with visual wipe left", VE_WIPE, true},
        {"hide button \"b\" with visual effect iris close to black", VE_IRIS, false},
    };
    for (auto &c : cases) {
        int draws = b->draws;
        real8 ms = 0;
        EXPECT_EQ(run(c.body, ms), ES_NORMAL) << c.body;
        EXPECT_EQ(b->getflag(OF_VISIBLE) != 0, c.visible) << c.body;
        EXPECT_EQ(HXeffects, nullptr) << c.body;
        EXPECT_GE(ms, 0.9 * HXStack::effectduration(VE_NORMAL, c.type)) << c.body;
        // The new picture shows the button when it is visible.
        EXPECT_EQ(b->draws > draws, c.visible) << c.body;
        EXPECT_TRUE(errors().empty()) << c.body;
    }
}

TEST_F(ShowEffect, AFailingEffectLeavesTheObject)
{
    real8 ms = 0;
    EXPECT_EQ(run("hide button \"b\" with visual effect (1 / 0)", ms), ES_NORMAL);
    EXPECT_NE(b->getflag(OF_VISIBLE), 0u);
    std::vector<int> codes = errors();
    EXPECT_EQ(codes.empty() ? 0 : codes.back(), 244);
    b->setflag(false, OF_VISIBLE);
    EXPECT_EQ(run("show button \"b\" with visual effect (1 / 0)", ms), ES_NORMAL);
    EXPECT_EQ(b->getflag(OF_VISIBLE), 0u);
    codes = errors();
    EXPECT_EQ(codes.empty() ? 0 : codes.back(), 542);
}

} // namespace
