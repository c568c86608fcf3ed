// A real window's keys: presses and the window system's text become key events with Mac
// Roman characters, Control and Super are the command key, and what a held key typed
// reaches the keysDown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXExecPoint.h"
#include "screen/HXKeys.h"
#include "screen/HXSDLKeys.h"
#include "tests/unit/screen/windowtest.h"

namespace {

// SDL scancodes of the keys used here.
enum : int {
    SC_A = 4, SC_C = 6, SC_E = 8, SC_Q = 20, SC_1 = 30, SC_2 = 31, SC_RETURN = 40,
    SC_LEFTBRACKET = 47, SC_F5 = 62, SC_KP5 = 93, SC_LCTRL = 224, SC_LSHIFT = 225,
    SC_RCTRL = 228, SC_LGUI = 227, SC_RGUI = 231,
};

// One step: a press (scancode, layout's key code, modifiers), a release, or text.
struct Step {
    char what;          // 'd' down, 'u' up, 't' text
    int scancode;
    int32_t sym;
    uint2 evmods;
    const char *text;
};

std::string events(HXSDLKeys &keys)
{
    std::string s;
    HXRawEvent e;
    while (keys.next(e)) {
        if (!s.empty())
            s += ' ';
        s += e.kind == HXRawEvent::KEYDOWN ? "down " : e.kind == HXRawEvent::KEYUP ? "up " : "? ";
        s += std::to_string(e.code) + ":" + std::to_string(e.character);
    }
    return s;
}

std::string run(const std::vector<Step> &steps)
{
    HXSDLKeys keys;
    for (const Step &st : steps) {
        if (st.what == 'd')
            keys.keydown(st.scancode, st.sym, st.evmods);
        else if (st.what == 'u')
            keys.keyup(st.scancode);
        else
            keys.text(st.text);
    }
    return events(keys);
}

TEST(SDLKeys, PressesAndTextBecomeKeyEvents)
{
    const uint2 CMD = HX_EVM_COMMAND;
    struct {
        const char *name;
        std::vector<Step> steps;
        const char *expected;
    } cases[] = {
        {"a letter waits for its text", {{'d', SC_A, 'a', 0, nullptr}, {'t', 0, 0, 0, "a"},
                                         {'u', SC_A, 0, 0, nullptr}},
         "down 0:97 up 0:97"},
        {"shift-1 types ! on the 1 key", {{'d', SC_1, '1', HX_EVM_SHIFT, nullptr},
                                          {'t', 0, 0, 0, "!"}, {'u', SC_1, 0, 0, nullptr}},
         "down 18:33 up 18:33"},
        // A French layout's 2 key types e acute: Mac Roman 0x8E under the key's code.
        {"an accented letter", {{'d', SC_2, 0xE9, 0, nullptr}, {'t', 0, 0, 0, "\xC3\xA9"},
                                {'u', SC_2, 0, 0, nullptr}},
         "down 19:142 up 19:142"},
        // A German layout's Z key types y: the event is the y key's.
        {"another layout's letter", {{'d', 29, 'y', 0, nullptr}, {'t', 0, 0, 0, "y"},
                                     {'u', 29, 0, 0, nullptr}},
         "down 16:121 up 16:121"},
        {"the euro sign", {{'d', SC_E, 0x20AC, HX_EVM_OPTION, nullptr},
                           {'t', 0, 0, 0, "\xE2\x82\xAC"}, {'u', SC_E, 0, 0, nullptr}},
         "down 14:219 up 14:219"},
        {"a character Mac Roman lacks types nothing",
         {{'d', SC_A, 0x142, 0, nullptr}, {'t', 0, 0, 0, "\xC5\x82"}, {'u', SC_A, 0, 0, nullptr}},
         ""},
        // A dead key brings no text; the letter after it brings the composed one.
        {"a dead key", {{'d', SC_LEFTBRACKET, 0, 0, nullptr}, {'u', SC_LEFTBRACKET, 0, 0, nullptr},
                        {'d', SC_E, 'e', 0, nullptr}, {'t', 0, 0, 0, "\xC3\xAA"},
                        {'u', SC_E, 0, 0, nullptr}},
         "down 14:144 up 14:144"},
        // An input method's text, or a key the window system has no scancode for.
        {"text of no key", {{'t', 0, 0, 0, "\xC3\xB1" "b"}},
         "down 65535:150 up 65535:150 down 11:98 up 11:98"},
        {"text after a key without text is of no key",
         {{'d', SC_RETURN, 13, 0, nullptr}, {'u', SC_RETURN, 0, 0, nullptr},
          {'t', 0, 0, 0, "\xC3\xBC"}},
         "down 36:13 up 36:13 down 65535:159 up 65535:159"},
        {"return and F5 are taken as pressed", {{'d', SC_RETURN, 13, 0, nullptr},
                                                {'u', SC_RETURN, 0, 0, nullptr},
                                                {'d', SC_F5, 0, 0, nullptr}},
         "down 36:13 up 36:13 down 96:16"},
        {"the keypad's text is dropped", {{'d', SC_KP5, '5', 0, nullptr}, {'t', 0, 0, 0, "5"},
                                          {'u', SC_KP5, 0, 0, nullptr}},
         "down 87:53 up 87:53"},
        // Control and Super are both the command key; command-C is the C key, not a
        // control character, and Super's text goes.
        {"control is command", {{'d', SC_LCTRL, 0, CMD, nullptr}, {'d', SC_C, 'c', CMD, nullptr},
                                {'u', SC_C, 0, 0, nullptr}, {'u', SC_LCTRL, 0, 0, nullptr},
                                {'d', SC_RCTRL, 0, CMD, nullptr}},
         "down 55:0 down 8:99 up 8:99 up 55:0 down 55:0"},
        {"super is command", {{'d', SC_LGUI, 0, CMD, nullptr}, {'d', SC_C, 'c', CMD, nullptr},
                              {'t', 0, 0, 0, "c"}, {'u', SC_C, 0, 0, nullptr},
                              {'d', SC_RGUI, 0, CMD, nullptr}},
         "down 55:0 down 8:99 up 8:99 down 55:0"},
        {"command-shift-Z", {{'d', 29, 'z', CMD | HX_EVM_SHIFT, nullptr}},
         "down 6:90"},
        // On an AZERTY layout the key in the Q place types a: command-A.
        {"a command key by the layout", {{'d', SC_Q, 'a', CMD, nullptr}}, "down 0:97"},
        {"shift is taken as pressed", {{'d', SC_LSHIFT, 0, HX_EVM_SHIFT, nullptr},
                                       {'u', SC_LSHIFT, 0, 0, nullptr}},
         "down 56:0 up 56:0"},
        {"a scancode out of range", {{'d', 600, 'a', 0, nullptr}, {'u', -1, 0, 0, nullptr}}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.steps), c.expected) << c.name;
}

TEST(SDLKeys, AHeldKeyReportsWhatItTyped)
{
    HXSDLKeys keys;
    keys.keydown(SC_2, 0xE9, 0);
    EXPECT_EQ(keys.heldcharacter(19), 0);     // its text is still to come
    keys.text("\xC3\xA9");
    EXPECT_EQ(keys.heldcharacter(19), 0x8E);
    EXPECT_EQ(keys.heldcharacter(0), 0);
    // Autorepeat types it again; the release lets it go.
    keys.keydown(SC_2, 0xE9, 0);
    keys.text("\xC3\xA9");
    EXPECT_EQ(events(keys), "down 19:142 down 19:142");
    keys.keyup(SC_2);
    EXPECT_EQ(keys.heldcharacter(19), 0);
    EXPECT_EQ(events(keys), "up 19:142");
    // A key taken as pressed is the tables' own.
    keys.keydown(SC_KP5, '5', 0);
    EXPECT_EQ(keys.heldcharacter(87), 0);
}

// The keys that type no text come as pressed, each with the code and character of the
// event script's key of that name, so that the headless tests press the keys a real
// window gives.
TEST(SDLKeys, KeysWithoutTextAreTheEventScriptsKeys)
{
    const struct {
        const char *name;
        int scancode;
    } cases[] = {
        {"escape", 41}, {"insert", 73}, {"numlock", 83}, {"home", 74}, {"f9", 66},
    };
    for (const auto &c : cases) {
        uint2 code = 0;
        bool shifted = true;
        ASSERT_TRUE(HXS_keycode(c.name, code, shifted)) << c.name;
        EXPECT_FALSE(shifted) << c.name;
        HXSDLKeys keys;
        keys.keydown(c.scancode, 0, 0);
        EXPECT_EQ(events(keys), "down " + std::to_string(code) + ":"
                                    + std::to_string(HXS_keychar(code, 0)))
            << c.name;
    }
}

// A source holding an accented key down under the 2 key's code.
class HeldSource : public HXEventSource {
public:
    real8 timeuntil(real8) override { return -1.0; }
    bool next(HXScreenDC &, real8, HXRawEvent &) override { return false; }
    uint1 heldcharacter(uint2 code) const override { return code == 19 ? 0x8E : 0; }
};

class SDLKeysScreen : public windowtest::WindowScreenTest {};

TEST_F(SDLKeysScreen, TheKeysDownListTheCharacterAKeyTyped)
{
    screen->setsource(new HeldSource);
    HXRawEvent e;
    e.kind = HXRawEvent::KEYDOWN;
    e.code = 19;
    e.character = 0x8E;
    screen->postraw(e);
    e.code = 0;
    e.character = 'a';
    screen->postraw(e);
    HXExecPoint ep;
    screen->getkeysdown(ep);
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), "97,142");
}

} // namespace
