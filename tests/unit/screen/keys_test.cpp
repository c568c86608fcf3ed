// Keysyms, typed characters, key names and modifier translations.
#include <gtest/gtest.h>

#include "screen/HXKeys.h"

namespace {

struct Symcase {
    uint1 character;
    uint2 code;
    uint2 evmods;
    uint4 keysym;
};

TEST(Keys, EventKeysyms)
{
    const Symcase cases[] = {
        {'a', 0, 0, 'a'},
        {'A', 0, HX_EVM_SHIFT, 'A'},
        {1, 0, HX_EVM_CONTROL, 0x41},           // control-a: the capital letter
        {13, 36, 0, 0xFF0D},                    // return
        {'5', 87, 0, 0xFF9D},                   // keypad 5: navigation unshifted
        {'5', 87, HX_EVM_SHIFT, 0xFFB5},        // and the digit shifted
        {28, 123, 0, 0xFF51},                   // left arrow
        {127, 117, 0, 0xFFFF},                  // forward delete
        {0, 56, 0, 0xFFE1},                     // shift key itself
        {16, 122, 0, 0xFFBE},                   // F1
        {0, 10, 0, 0},                          // a code without a keysym
        {0, 200, 0, 0},                         // past the table
        {0x8E, 19, 0, 0x8E},                    // a Mac Roman letter is its own keysym
        {0xDB, 0xFFFF, 0, 0xDB},                // on any key
    };
    for (const Symcase &c : cases)
        EXPECT_EQ(HXS_eventkeysym(c.character, c.code, c.evmods), c.keysym)
            << "code " << c.code << " char " << (int)c.character;
}

TEST(Keys, TypedCharacters)
{
    struct {
        uint2 code;
        uint2 evmods;
        uint1 character;
    } cases[] = {
        {0, 0, 'a'},  {0, HX_EVM_SHIFT, 'A'}, {0, HX_EVM_CAPSLOCK, 'A'},
        {18, HX_EVM_CAPSLOCK, '1'},           // caps lock shifts letters only
        {18, HX_EVM_SHIFT, '!'}, {0, HX_EVM_CONTROL, 1}, {36, 0, 13}, {48, 0, 9},
        {53, 0, 27},  {56, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HXS_keychar(c.code, c.evmods), c.character) << "code " << c.code;
}

TEST(Keys, NamesAndModifiers)
{
    uint2 code = 0;
    bool shifted = false;
    ASSERT_TRUE(HXS_keycode("a", code, shifted));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(shifted);
    ASSERT_TRUE(HXS_keycode("?", code, shifted));
    EXPECT_EQ(code, 44);
    EXPECT_TRUE(shifted);
    ASSERT_TRUE(HXS_keycode("Return", code, shifted));
    EXPECT_EQ(code, 36);
    ASSERT_TRUE(HXS_keycode("f12", code, shifted));
    EXPECT_EQ(code, 111);
    EXPECT_FALSE(HXS_keycode("nosuchkey", code, shifted));
    EXPECT_FALSE(HXS_keycode("", code, shifted));

    EXPECT_EQ(HXS_evmodstomods(HX_EVM_SHIFT | HX_EVM_CONTROL | HX_EVM_CAPSLOCK), 0x89);
    EXPECT_EQ(HXS_modstoevmods(0x02 | 0x04), HX_EVM_COMMAND | HX_EVM_OPTION);
    for (uint2 mods : {0x01, 0x02, 0x04, 0x08, 0x80, 0x8F})
        EXPECT_EQ(HXS_evmodstomods(HXS_modstoevmods(mods)), mods);
}

} // namespace
