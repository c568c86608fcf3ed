// The system clipboard without a display: what the screen reports it holds, in the order
// its flavours are offered; text coming back with line feeds; the engine's copies put there
// with returns, an empty copy as empty text; the clipboard flag, and a source's primary
// selection reached without it; and the text conversions of a display's clipboard; and
// another program's picture pasted onto the card of a stack.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "../objects/modeltest.h"
#include "text/HXParagraph.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "images/HXImage.h"
#include "objects/HXCliplist.h"
#include "screen/HXEventSource.h"
#include "screen/HXScreenDC.h"
#include "screen/HXSysClipboard.h"
#include "stacks/HXStacklist.h"
#include "system/HXS_text.h"

namespace {

class SystemClipboard : public ::testing::Test {
protected:
    HXScreenDC screen;
    HXCliplist clips;
    HXCliplist *saved = nullptr;
    HXUIDC *savedscreen = nullptr;

    void SetUp() override
    {
        saved = HXclipboard;
        HXclipboard = &clips;
        savedscreen = HXscreen;
        HXscreen = &screen;
    }
    void TearDown() override
    {
        clips.clear();
        HXclipboard = saved;
        HXscreen = savedscreen;
    }
    HXSysClipboard *sys() { return screen.sysclipboard(); }
    // Copies text of several lines to the internal clipboard, one paragraph a line.
    void copylines(const std::vector<const char *> &lines)
    {
        HXDLlist *ring = nullptr;
        for (const char *l : lines) {
            HXParagraph *p = new HXParagraph;
            p->settext(strclone(l), (uint2)(strlen(l) + 1));
            p->appendto(ring);
        }
        clips.savetext(ring, nullptr);
    }
    std::string text()
    {
        std::string t;
        EXPECT_TRUE(sys()->get(HXtextflavour, t));
        return t;
    }
};

TEST_F(SystemClipboard, KindIsTheFirstFlavourOffered)
{
    const struct {
        std::vector<const char *> flavours;
        uint1 kind;
    } cases[] = {
        {{}, 0},
        {{"TEXT"}, 3},
        {{"PNG", "TEXT"}, 1},
        {{"TEXT", "PNG"}, 3},
        {{"styl", "PNG"}, 1},
        {{"styl", "snd "}, 0},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(sys()->clear());
        for (const char *f : c.flavours)
            ASSERT_TRUE(sys()->put(f, "x"));
        // The flag does not matter for the kind.
        EXPECT_EQ(screen.getselectiontype(false), c.kind) << c.flavours.size();
        EXPECT_EQ(screen.getselectiontype(true), c.kind) << c.flavours.size();
    }
}

// A picture the engine copies goes there as a PNG of what the image shows, which an
// independent decoder reads as the same pixels; with the internal clipboard emptied it
// comes back as a new image of those pixels, and damaged bytes give none.
TEST_F(SystemClipboard, PicturesGoAndComeAsPNG)
{
    const uint4 pixels[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x102030, 0xFFFFFF, 0x000000}};
    HXBitmap *bitmap = HXI_newbitmap(32, 3, 2);
    ASSERT_NE(bitmap, nullptr);
    for (uint2 y = 0; y < 2; y++)
        for (uint2 x = 0; x < 3; x++)
            HXI_row32(bitmap, y)[x] = pixels[y][x];
    HXImage *image = new HXImage;
    image->setrect({0, 0, 3, 2});
    ASSERT_TRUE(image->setpixels(bitmap, nullptr, nullptr));
    clips.saveimage(image, nullptr);
    ASSERT_EQ(sys()->flavours(), std::vector<std::string>{HXpictureflavour});
    EXPECT_EQ(screen.getselectiontype(false), 1);
    std::string png;
    ASSERT_TRUE(sys()->get(HXpictureflavour, png));
    std::string file = testing::TempDir() + "hxclip" + std::to_string(getpid()) + ".png";
    std::ofstream(file, std::ios::binary) << png;
    std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                          "im = Image.open(sys.argv[1]).convert('RGB'); "
                          "print(im.size, list(im.getdata()))\" " + file;
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512] = "";
    if (fgets(line, sizeof line, p) == nullptr)
        line[0] = '\0';
    pclose(p);
    remove(file.c_str());
    EXPECT_STREQ(line, "(3, 2) [(255, 0, 0), (0, 255, 0), (0, 0, 255), (16, 32, 48), "
                       "(255, 255, 255), (0, 0, 0)]\n");

    clips.clear();
    EXPECT_EQ(screen.getimageselection(nullptr, false), nullptr);
    HXImage *back = screen.getimageselection(nullptr, true);
    ASSERT_NE(back, nullptr);
    HXBitmap *shown = back->shownpixels();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->width, 3);
    ASSERT_EQ(shown->height, 2);
    for (uint2 y = 0; y < 2; y++)
        for (uint2 x = 0; x < 3; x++)
            EXPECT_EQ(HXI_row32(shown, y)[x] & 0xFFFFFF, pixels[y][x]) << x << "," << y;
    HXI_freebitmap(shown);
    delete back;

    // Without a stack to paste onto, the picture is read and nothing is pasted.
    HXObject *last = nullptr;
    EXPECT_FALSE(clips.paste(last));
    EXPECT_EQ(last, nullptr);

    const std::string damages[] = {png.substr(0, 40), "\x89PNG not a picture at all......"};
    for (const std::string &damaged : damages) {
        ASSERT_TRUE(sys()->clear());
        ASSERT_TRUE(sys()->put(HXpictureflavour, damaged));
        EXPECT_EQ(screen.getimageselection(nullptr, true), nullptr) << damaged.size();
    }
}

// A stack open in a window on the headless screen, for pastes onto its current card.
class PictureOnACard : public modeltest::Model {
protected:
    HXScreenDC *sc = nullptr;

    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        sc = new HXScreenDC(32, 320, 240);
        HXscreen = sc;
        ASSERT_TRUE(sc->open());
        HXstacks = new HXStacklist;
        stack->setrect({40, 40, 64, 48});
        ASSERT_TRUE(stack->openrect(stack->getrect(), WM_TOP_LEVEL));
    }
    void TearDown() override
    {
        Model::TearDown();
        delete HXstacks;
        HXstacks = nullptr;
        HXtopstack = nullptr;
        HXfocusstackptr = nullptr;
    }
};

// Another program's picture, written by an independent encoder, pasted with the engine's
// own clipboard empty: a new image on the current card with the picture's pixels; a stack
// that cannot change gets none and the error.
TEST_F(PictureOnACard, ASystemPicturePastesAsANewImage)
{
    std::string file = testing::TempDir() + "hxcard" + std::to_string(getpid()) + ".png";
    std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                          "im = Image.new('RGB', (4, 3)); "
                          "im.putdata([(x * 60, y * 100, 255 - x * 20) for y in range(3) "
                          "for x in range(4)]); im.save(sys.argv[1])\" " + file;
    ASSERT_EQ(system(command.c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    remove(file.c_str());
    ASSERT_GT(png.size(), 8u);
    HXSysClipboard *sys = sc->sysclipboard();
    ASSERT_TRUE(sys->clear());
    ASSERT_TRUE(sys->put(HXpictureflavour, png));
    ASSERT_EQ(HXclipboard->gettype(), CM_IMAGE);

    stack->setflag(true, HX_STACK_CANT_MODIFY);
    HXObject *last = nullptr;
    EXPECT_FALSE(HXclipboard->paste(last));
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(errors(), std::vector<int>{number(EE_CLIPBOARD_CANTMODIFY)});
    stack->setflag(false, HX_STACK_CANT_MODIFY);

    ASSERT_TRUE(HXclipboard->paste(last));
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->gettype(), CT_IMAGE);
    EXPECT_EQ(last->getparent(), card);
    EXPECT_TRUE(card->checkid(last->getid()));
    HXImage *pasted = static_cast<HXImage *>(last);
    EXPECT_EQ(pasted->getrect().width, 4);
    EXPECT_EQ(pasted->getrect().height, 3);
    HXBitmap *shown = pasted->shownpixels();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->width, 4);
    ASSERT_EQ(shown->height, 3);
    for (uint2 y = 0; y < 3; y++)
        for (uint2 x = 0; x < 4; x++)
            EXPECT_EQ(HXI_row32(shown, y)[x] & 0xFFFFFF,
                      (uint4)(x * 60 << 16 | y * 100 << 8 | (255 - x * 20))) << x << "," << y;
    HXI_freebitmap(shown);
    // The system clipboard keeps the picture for the next paste.
    HXObject *again = nullptr;
    ASSERT_TRUE(HXclipboard->paste(again));
    EXPECT_NE(again, last);
    EXPECT_TRUE(card->checkid(again->getid()));
}

// Another program's picture pasted while an image's paint selection is edited: that
// selection ends and the picture floats in the card's last image.
TEST_F(PictureOnACard, ASystemPicturePastedWhileASelectionIsEditedGoesIntoTheLastImage)
{
    std::string file = testing::TempDir() + "hxsel" + std::to_string(getpid()) + ".png";
    std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                          "Image.new('RGB', (2, 2), (0, 0, 255)).save(sys.argv[1])\" " + file;
    ASSERT_EQ(system(command.c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    remove(file.c_str());
    HXSysClipboard *sys = sc->sysclipboard();
    ASSERT_TRUE(sys->clear());
    ASSERT_TRUE(sys->put(HXpictureflavour, png));
    // Two images of their own, the second the card's last.
    HXObject *first = nullptr, *second = nullptr;
    ASSERT_TRUE(HXclipboard->paste(first));
    ASSERT_TRUE(HXclipboard->paste(second));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    HXImage *edited = static_cast<HXImage *>(first);
    edited->selimage();
    ASSERT_EQ(HXImage::getselowner(), edited);

    HXObject *last = nullptr;
    ASSERT_TRUE(HXclipboard->paste(last));
    EXPECT_EQ(last, second);
    EXPECT_EQ(HXImage::getselowner(), second);
    EXPECT_FALSE(edited->getstate(IS_SELECTION));
    EXPECT_TRUE(static_cast<HXImage *>(second)->getstate(IS_SELECTION | IS_FLOATING));
    static_cast<HXImage *>(second)->endsel();
    EXPECT_TRUE(errors().empty());
}

TEST_F(SystemClipboard, TextComesBackWithLineFeeds)
{
    ASSERT_TRUE(sys()->put(HXtextflavour, "one\rtwo\r"));
    char *t = screen.gettextselection(nullptr, true);
    EXPECT_STREQ(t, "one\ntwo\n");
    delete[] t;
    // Without the clipboard flag nothing is read.
    EXPECT_EQ(screen.gettextselection(nullptr, false), nullptr);
    // Empty text is no text.
    ASSERT_TRUE(sys()->clear());
    ASSERT_TRUE(sys()->put(HXtextflavour, ""));
    EXPECT_EQ(screen.gettextselection(nullptr, true), nullptr);
}

TEST_F(SystemClipboard, CopiesGoThereWithReturns)
{
    // Copying text puts it there: lines joined by returns.
    copylines({"first line", "second"});
    EXPECT_EQ(sys()->flavours(), std::vector<std::string>{"TEXT"});
    EXPECT_EQ(text(), "first line\rsecond");
    char *back = screen.gettextselection(nullptr, true);
    EXPECT_STREQ(back, "first line\nsecond");
    delete[] back;

    // Without the flag, nothing changes; the data is freed either way.
    EXPECT_FALSE(screen.grabselection(nullptr, false, strclone("ignored")));
    EXPECT_EQ(text(), "first line\rsecond");
    screen.ungrabselection(false);
    EXPECT_EQ(screen.getselectiontype(false), 3);

    // An empty internal clipboard gives empty text.
    clips.clear();
    EXPECT_TRUE(screen.grabselection(nullptr, true, nullptr));
    EXPECT_EQ(sys()->flavours(), std::vector<std::string>{"TEXT"});
    EXPECT_EQ(text(), "");
    screen.ungrabselection(true);
    EXPECT_EQ(screen.getselectiontype(false), 0);
}

// A display's primary selection, which another program may hold.
class Selection : public HXMemoryClipboard {
public:
    bool mine = true;
    bool owned() override { return mine; }
};

class PrimarySource : public HXEventSource {
    Selection *selection;

public:
    explicit PrimarySource(Selection *s) : selection(s) {}
    real8 timeuntil(real8) override { return -1.0; }
    bool next(HXScreenDC &, real8, HXRawEvent &) override { return false; }
    HXSysClipboard *primary() override { return selection; }
};

TEST_F(SystemClipboard, WithoutTheFlagThePrimarySelection)
{
    Selection primary;
    screen.setsource(new PrimarySource(&primary));
    copylines({"copied"});
    // A mouse selection's text goes there with returns and comes back with line feeds;
    // the clipboard keeps what it held.
    EXPECT_TRUE(screen.grabselection(nullptr, false, strclone("one\ntwo")));
    std::string held;
    ASSERT_TRUE(primary.get(HXtextflavour, held));
    EXPECT_EQ(held, "one\rtwo");
    char *back = screen.gettextselection(nullptr, false);
    EXPECT_STREQ(back, "one\ntwo");
    delete[] back;
    EXPECT_EQ(text(), "copied");
    // Giving it up leaves another program's alone, and empties the engine's own.
    primary.mine = false;
    screen.ungrabselection(false);
    EXPECT_TRUE(primary.get(HXtextflavour, held));
    primary.mine = true;
    screen.ungrabselection(false);
    EXPECT_FALSE(primary.get(HXtextflavour, held));
    EXPECT_EQ(screen.gettextselection(nullptr, false), nullptr);
    EXPECT_EQ(text(), "copied");
    screen.setsource(nullptr);
}

TEST(SystemClipboardText, MacRomanAndUTF8)
{
    const struct {
        const char *macroman, *utf8;
    } cases[] = {
        {"plain", "plain"},
        {"caf\x8E", "caf\xC3\xA9"},                   // e acute
        {"\xA5 \xAA \xC9", "\xE2\x80\xA2 \xE2\x84\xA2 \xE2\x80\xA6"}, // bullet, trade mark, ellipsis
        {"\xF0", "\xEF\xA3\xBF"},                     // the apple, a private character
        {"5\xDB", "5\xE2\x82\xAC"},                   // the euro sign
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HXS_macromantoutf8(c.macroman), c.utf8) << c.macroman;
        EXPECT_EQ(HXS_utf8tomacroman(c.utf8), c.macroman) << c.utf8;
    }
    // What Mac Roman has not becomes "?"; bytes that are no UTF-8 are taken as Latin-1.
    EXPECT_EQ(HXS_utf8tomacroman("\xE4\xB8\xAD x"), "? x");
    EXPECT_EQ(HXS_utf8tomacroman("\xE4\xB8\xAD x\xC2\xA4", ""), " x");   // or nothing
    EXPECT_EQ(HXS_utf8tomacroman("\xE9t\xE9"), "\x8Et\x8E");
    EXPECT_EQ(HXS_utf8tomacroman("cut \xC3"), "cut \xCC");   // a lead byte at the end: Latin-1 A tilde
    // A character written longer than it needs is no UTF-8: no NUL hides in C0 80.
    EXPECT_EQ(HXS_utf8tomacroman("a\xC0\x80z"), "a\xCB?z");
    EXPECT_EQ(HXS_utf8tomacroman("\xE0\x80\xAF"), "\x88?\xF8");   // and a macron
}

} // namespace
