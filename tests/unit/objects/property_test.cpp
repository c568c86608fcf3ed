// The properties of objects that only C++ can watch: a script replaced while it runs, the
// pattern ids as stored, and colours allocated on the screen. The properties as scripts
// read and set them are tests/unit/script/objectprops_test.cpp.
#include "modeltest.h"
#include "text/HXTextAtts.h"

using namespace modeltest;

namespace {

class Properties_ : public Model {
protected:
    Button *b = nullptr;
    void SetUp() override
    {
        Model::SetUp();
        b = button(card, "B", 10, 20, 30, 40);
        // Controls of an open card have it as their owner.
        card->open();
    }
};

} // namespace

// A button that pretends one of its handlers runs.
class Running : public Button {
public:
    void depth(uint4 d) { scriptdepth = d; }
};

TEST_F(Properties_, ScriptCannotBeReplacedWhileItRuns)
{
    Running r;
    r.setparent(card);
    r.setid(99);
    setscript(&r, "on mouseUp\nend mouseUp\n");
    r.depth(1);
    EXPECT_EQ(set(&r, P_SCRIPT, "on a\nend a"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{359}));
    EXPECT_EQ(get(&r, P_SCRIPT), "on mouseUp\nend mouseUp\n");
    r.depth(0);
}

TEST_F(Properties_, PatternsAndColoursShareSlots)
{
    const struct {
        const char *value;
        const char *read;
        uint4 stored;
    } cases[] = {{"5", "5", 141}, {"200", "64", 200}, {"136", "136", 136}, {"1", "1", 137}};
    for (const auto &c : cases) {
        ASSERT_EQ(set(b, P_FORE_PATTERN, c.value), ES_NORMAL);
        EXPECT_EQ(get(b, P_FORE_PATTERN), c.read) << c.value;
        EXPECT_EQ(get_uint4(written([this](IO_header *s) { return b->save(s); }).data() + 19),
                  c.stored)
            << c.value;
    }
    ASSERT_EQ(set(b, P_FORE_COLOR, "red"), ES_NORMAL);
    EXPECT_EQ(get(b, P_FORE_PATTERN), "");      // a colour takes the slot
    ASSERT_EQ(set(b, P_FORE_PATTERN, "3"), ES_NORMAL);
    EXPECT_EQ(get(b, P_FORE_COLOR), "");        // and a pattern takes it back
    EXPECT_EQ(set(b, P_BACK_PATTERN, "-1"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{358}));
    // One line sets the foreground pattern and clears the others.
    ASSERT_EQ(set(b, P_PATTERNS, "1\n2\n3"), ES_NORMAL);
    EXPECT_EQ(get(b, P_PATTERNS), "1\n2\n3\n\n\n\n\n");
    ASSERT_EQ(set(b, P_PATTERNS, "9"), ES_NORMAL);
    EXPECT_EQ(get(b, P_PATTERNS), "9\n\n\n\n\n\n\n");
    // A failing line leaves the slots before it set.
    EXPECT_EQ(set(b, P_PATTERNS, "4\nx"), ES_ERROR);
    EXPECT_EQ(get(b, P_PATTERNS), "4\n\n\n\n\n\n\n");
    EXPECT_EQ(get(b, P_BRUSH_PATTERN), "");
}

// A screen that counts the colours it allocates and releases.
class CountingUIDC : public HXUIDC {
public:
    int held = 0;
    Boolean alloccolor(HXColor &c, Boolean) override
    {
        held++;
        c.pixel = (uint4)(c.red >> 8);
        return true;
    }
    void freecolor(HXColor &) override { held--; }
};

TEST_F(Properties_, ColoursAreAllocatedOnlyWhileOpen)
{
    card->close();
    delete HXscreen;
    CountingUIDC *screen = new CountingUIDC;
    HXscreen = screen;
    ASSERT_EQ(set(b, P_FORE_COLOR, "red"), ES_NORMAL);
    EXPECT_EQ(screen->held, 0);
    b->open();
    EXPECT_EQ(screen->held, 1);
    EXPECT_EQ(get(b, P_FORE_PIXEL), "255");
    ASSERT_EQ(set(b, P_BACK_COLOR, "blue"), ES_NORMAL);
    EXPECT_EQ(screen->held, 2);
    ASSERT_EQ(set(b, P_FORE_COLOR, "green"), ES_NORMAL);
    EXPECT_EQ(screen->held, 2);
    b->close();
    EXPECT_EQ(screen->held, 0);
    EXPECT_EQ(get(b, P_FORE_PIXEL), "");
}

TEST_F(Properties_, AHilitedControlDrawsWithItsOwnersPattern)
{
    // A hilited opaque button takes its foreground from its owner; when the owner has a
    // pattern in that slot the answer is the pattern, not a colour that was never set.
    ASSERT_EQ(set(card, P_FORE_PATTERN, "5"), ES_NORMAL);
    RecordingDC dc;
    HXColor colour = {0, 0, 0, 0, 0, 0};
    drawable *pixmap = nullptr;
    int2 x = -1, y = -1;
    EXPECT_FALSE(b->getforecolor(DI_FORE, false, true, colour, pixmap, x, y, &dc, b));
    EXPECT_EQ(x, card->getrect().x);
    // With a colour the owner answers with it.
    ASSERT_EQ(set(card, P_FORE_COLOR, "red"), ES_NORMAL);
    EXPECT_TRUE(b->getforecolor(DI_FORE, false, true, colour, pixmap, x, y, &dc, b));
    EXPECT_EQ(colour.red >> 8, 255);
}
