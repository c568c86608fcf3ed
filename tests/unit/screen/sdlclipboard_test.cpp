// The display's clipboard through SDL, over functions of the test's own: another program's
// text is found to have taken it from the engine, told once, whether the engine's last copy
// was text or a picture that SDL cannot carry.
#ifdef HX_HAVE_SDL

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/HXSDLClipboard.h"
#include "system/HXSDLLibrary.h"

namespace {

// What the display's clipboard holds, as SDL gives it.
std::string board;

void fakefree(void *p) { free(p); }
char *fakeget() { return strdup(board.c_str()); }
SDL_bool fakehas() { return board.empty() ? SDL_FALSE : SDL_TRUE; }
int fakeset(const char *text)
{
    board = text;
    return 0;
}

const HXSDLClipboardLibrary fake = {fakefree, fakeget, fakehas, fakeset};

TEST(SDLClipboard, AnotherProgramsTextTakesIt)
{
    const struct {
        const char *what;
        bool picture;       // the engine's last copy was a picture: emptied, then refused
        bool other;         // another program put text there since
        bool ask, notice;   // asked at the paste; the display told of a change
        bool taken;
    } cases[] = {
        {"text, then the other's text, asked", false, true, true, false, true},
        {"a picture, then the other's text, asked", true, true, true, false, true},
        {"the engine's own text still there", false, false, true, true, false},
        {"the engine's emptied clipboard still there", true, false, true, true, false},
        {"not asked and not told yet", false, true, false, false, false},
        {"told of the change", false, true, false, true, true},
        {"a picture, then told of the change", true, true, false, true, true},
    };
    for (const auto &c : cases) {
        board = "before";
        HXSDLClipboard clip(&fake);
        ASSERT_TRUE(clip.clear()) << c.what;
        if (c.picture)
            EXPECT_FALSE(clip.put(HXpictureflavour, "\x89PNG")) << c.what;
        else
            ASSERT_TRUE(clip.put(HXtextflavour, "ENGINE")) << c.what;
        if (c.other)
            board = "OTHER";
        if (c.notice)
            clip.notice();
        EXPECT_EQ(clip.taken(c.ask), c.taken) << c.what;
        // Asked, it tells what it has not told yet, and once only.
        EXPECT_EQ(clip.taken(true), c.other && !c.taken) << c.what;
        EXPECT_FALSE(clip.taken(true)) << c.what;
    }
    // A clipboard the engine never put anything on is never taken from it.
    board = "OTHER";
    HXSDLClipboard fresh(&fake);
    EXPECT_FALSE(fresh.taken(true));
}

} // namespace

#endif
