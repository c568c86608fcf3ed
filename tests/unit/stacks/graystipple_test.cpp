// The objects' gray stipple and standard colours, made as the screen opens: the stipple's
// bits, a fill through it, the colours on an 8-bit screen, and the picture of a visual effect
// to gray as the window shows it before the card comes back.
#include <vector>

#include "../objects/modeltest.h"
#include "controls/HXVisualEffect.h"
#include "screen/HXScreenDC.h"
#include "stacks/HXStacklist.h"

using namespace modeltest;

namespace {

const uint2 W = 64, H = 48;

// Whether the pixel at x, y of the stipple's rows of 1000 and 0010 is set.
bool onestipple(int x, int y)
{
    return x % 4 == (y % 2 == 0 ? 0 : 2);
}

// A screen that keeps what the window of the stack shows at every sync.
class Recording : public HXScreenDC {
public:
    std::vector<std::vector<HXRGB>> frames;
    Recording(uint2 depth) : HXScreenDC(depth, 320, 240) {}
    void sync(drawable *w) override
    {
        HXScreenDC::sync(w);
        if (w == nullptr || w->pixmap == nullptr)
            return;
        std::vector<HXRGB> f;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                f.push_back(w->pixmap->getrgb(x, y));
        frames.push_back(f);
    }
};

} // namespace

class GrayStipple : public Model {
protected:
    Recording *sc = nullptr;
    HXColor kept[7];

    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        sc = new Recording(depth());
        HXscreen = sc;
        ASSERT_TRUE(sc->open());
        HXstacks = new HXStacklist;
        stack->setrect({40, 40, W, H});
        for (int i = 0; i < 7; i++)
            kept[i] = HXObject::getmaccolors()[i];
        HXObject::alloccolors();
    }
    void TearDown() override
    {
        HXObject::freecolors();
        for (int i = 0; i < 7; i++)
            HXObject::getmaccolors()[i] = kept[i];
        HXE_freeeffects(HXeffects);
        Model::TearDown();
        delete HXstacks;
        HXstacks = nullptr;
        HXtopstack = nullptr;
        HXfocusstackptr = nullptr;
    }
    virtual uint2 depth() const { return 32; }
};

class GrayStipple8 : public GrayStipple {
    uint2 depth() const override { return 8; }
};

// The stipple is a 32 by 8 pixmap of the screen, one pixel in four, made once; filled
// through it a rectangle takes the foreground at its set pixels and the background at the
// rest, where no stipple at all gives half grey.
TEST_F(GrayStipple, OnePixelInFour)
{
    drawable *s = HXObject::getgraystipple();
    ASSERT_NE(s, nullptr);
    uint2 w = 0, h = 0, d = 0;
    ASSERT_TRUE(sc->getpixmapgeometry(s, w, h, d));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(d, 1);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 32; x++)
            EXPECT_EQ(s->pixmap->getpixel(x, y), onestipple(x, y) ? 1u : 0u) << x << "," << y;
    HXObject::alloccolors();
    EXPECT_EQ(HXObject::getgraystipple(), s);

    drawable *target = sc->createpixmap(16, 8, 32, false);
    ASSERT_NE(target, nullptr);
    struct {
        drawable *stipple;
        int lit;                    // pixels of the foreground
        bool (*on)(int, int);
    } cases[] = {
        {s, 32, onestipple},
        {nullptr, 64, [](int x, int y) { return (x + y) % 2 == 0; }},
    };
    for (const auto &c : cases) {
        sc->setdest(target, 0);
        sc->setforeground({0, 0xFFFF, 0, 0, HX_DO_RGB, 0});
        sc->setbackground({0, 0xFFFF, 0xFFFF, 0xFFFF, HX_DO_RGB, 0});
        sc->setfillstyle(FS_STIPPLED, c.stipple, 0, 0);
        sc->fillrect({0, 0, 16, 8});
        sc->setfillstyle(FS_SOLID, nullptr, 0, 0);
        sc->cleardest();
        int lit = 0;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++) {
                HXRGB p = target->pixmap->getrgb(x, y);
                lit += p == 0xFF0000;
                EXPECT_EQ(p, c.on(x, y) ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
            }
        EXPECT_EQ(lit, c.lit);
    }
    sc->freepixmap(target);
}

// The standard colours are allocated on an 8-bit screen, where a colour that was not draws
// in pixel 0, black.
TEST_F(GrayStipple8, TheStandardColoursAreAllocated)
{
    drawable *target = sc->createpixmap(4, 4, 8, false);
    ASSERT_NE(target, nullptr);
    const HXRGB want[7] = {0x707070, 0xCCCCFF, 0x9999FF, 0x6666CC, 0x333399, 0x000055, 0xE8E8E8};
    for (int i = 0; i < 7; i++) {
        sc->setdest(target, 0);
        sc->setforeground(HXObject::getmaccolors()[i]);
        sc->fillrect({0, 0, 4, 4});
        sc->cleardest();
        HXRGB got = target->pixmap->getrgb(1, 1);
        // The palette's nearest: each component within a step of the 256-colour table.
        for (int shift : {16, 8, 0})
            EXPECT_LE(abs((int)(got >> shift & 255) - (int)(want[i] >> shift & 255)), 0x33)
                << i << " " << std::hex << got;
    }
    sc->freepixmap(target);
}

// A visual effect to gray shows the gray picture, black on white one pixel in four, before
// the card is drawn again.
TEST_F(GrayStipple, AVisualEffectToGrayShowsTheStipple)
{
    HXCard *second = newcard();
    ASSERT_EQ(set(second, P_BACK_COLOR, "red"), ES_NORMAL);
    ASSERT_EQ(set(card, P_BACK_COLOR, "blue"), ES_NORMAL);
    ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    (void)stack->setcard(card, false, false);
    HXEffectList *e = new HXEffectList;
    e->type = VE_PLAIN;
    e->image = VE_GRAY;
    HXeffects = e;
    sc->frames.clear();
    EXPECT_EQ(stack->setcard(second, false, false), ES_NORMAL);
    int gray = 0;
    for (const auto &f : sc->frames) {
        bool stippled = true;
        for (int y = 0; y < H && stippled; y++)
            for (int x = 0; x < W && stippled; x++)
                stippled = f[(size_t)y * W + x] == (onestipple(x, y) ? 0x000000u : 0xFFFFFFu);
        gray += stippled;
    }
    EXPECT_GE(gray, 1) << sc->frames.size() << " frames";
    EXPECT_EQ(stack->getwindow()->pixmap->getrgb(5, 5), 0xFF0000u);
}
