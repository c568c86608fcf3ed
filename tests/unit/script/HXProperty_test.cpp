// Property references below the script level: the parser's codes and error numbers, which
// a script only sees as a failed parse, and the recursion limit's measure of the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXEnums.h"
#include "script/HXProperty.h"
#include "script/HXScriptPoint.h"
#include "tests/unit/testutil.h"

namespace {

using PropertyTest = ErrorListTest;

const int SILENT = -1;   // the parse fails without recording an error

struct ParseCase {
    const char *text;
    bool the;
    int which;          // the code after a good parse, or 0 when the parse fails
    int error;          // the last parse error of a failed parse, or SILENT
    const char *next;   // the token after a good parse ("" at the end of the line)
};

class Parse : public PropertyTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(Parse, CodeOrError)
{
    const ParseCase &c = GetParam();
    HXScriptPoint sp(nullptr, nullptr, c.text);
    HXProperty prop;
    Parse_stat stat = prop.parse(sp, c.the);
    if (c.which != 0) {
        ASSERT_EQ(PS_NORMAL, stat) << text(HXperror->getsvalue());
        EXPECT_EQ(c.which, prop.getwhich());
        Symbol_type type;
        std::string rest = sp.next(type) == PS_NORMAL ? text(sp.gettoken()) : "";
        EXPECT_EQ(c.next, rest);
        return;
    }
    ASSERT_NE(PS_NORMAL, stat);
    std::vector<int> errors = codes(HXperror);
    if (c.error == SILENT)
        EXPECT_TRUE(HXperror->isempty()) << text(HXperror->getsvalue());
    else {
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(c.error, errors.back());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Property, Parse,
    ::testing::Values(
        // Forms: name, id and owner take the form; the date words keep it as their form.
        ParseCase{"long name of me", true, P_LONG_NAME, 0, ""},
        ParseCase{"name of me to 3", true, P_NAME, 0, "to"},
        ParseCase{"short id of me", true, P_SHORT_ID, 0, ""},
        ParseCase{"abbr owner of me", true, P_ABBREVIATED_OWNER, 0, ""},
        ParseCase{"english name of me", true, P_ENGLISH + P_ENGLISH_FORM, 0, ""},
        ParseCase{"long system date", true, P_LONG + P_SYSTEM_FORM, 0, ""},
        ParseCase{"english time", true, P_ENGLISH + P_ENGLISH_FORM, 0, ""},
        ParseCase{"system date", true, P_SYSTEM + P_SYSTEM_FORM, 0, ""},
        ParseCase{"short internet date to x", true, P_INTERNET, 0, "to"},
        ParseCase{"long seconds + 1", true, P_LONG, 0, "+"},
        // Globals read no object part; the second class only with "of".
        ParseCase{"itemdelimiter into x", false, P_ITEM_DELIMITER, 0, "into"},
        ParseCase{"lockscreen to true", true, P_LOCK_SCREEN, 0, "to"},
        ParseCase{"numberformat of me", true, P_NUMBER_FORMAT, 0, ""},
        ParseCase{"tool() x", true, P_TOOL, 0, "x"},
        ParseCase{"marked of me", true, P_MARK, 0, ""},
        ParseCase{"effective textfont of me", true, P_TEXT_FONT, 0, ""},
        // Counts.
        ParseCase{"number of cards", true, P_NUMBER, 0, ""},
        ParseCase{"number of card buttons", true, P_NUMBER, 0, ""},
        ParseCase{"number of marked cards of me", true, P_NUMBER, 0, ""},
        ParseCase{"number of lines in \"x\" & 1", true, P_NUMBER, 0, "&"},
        // Custom properties.
        ParseCase{"tColor of me", true, P_CUSTOM, 0, ""},
        ParseCase{"tColor[1] on me", true, P_CUSTOM, 0, ""},
        ParseCase{"customKeys[\"a\"] of me", true, P_CUSTOM_KEYS, 0, ""},
        ParseCase{"tColor of me", false, 0, SILENT, nullptr},
        ParseCase{"tColor", true, 0, SILENT, nullptr},
        ParseCase{"5 of me", true, P_CUSTOM, 0, ""},
        // Errors.
        ParseCase{"internet time", true, 0, 122, nullptr},
        ParseCase{"tool( x", true, 0, 125, nullptr},
        ParseCase{"long length", true, 0, 143, nullptr},
        ParseCase{"long tFoo", true, 0, 144, nullptr},
        ParseCase{"long of", true, 0, 144, nullptr},
        ParseCase{"long", true, 0, 145, nullptr},
        ParseCase{"name of +", true, 0, 289, nullptr},
        ParseCase{"tColor[1 of me", true, 0, 290, nullptr},
        ParseCase{"customkeys[1 of me", true, 0, 290, nullptr},
        ParseCase{"long width", true, 0, 291, nullptr},
        ParseCase{"number of lines", true, 0, 292, nullptr},
        ParseCase{"number of lines x", true, 0, 297, nullptr},
        ParseCase{"number of card", true, 0, 293, nullptr},
        ParseCase{"name of", true, 0, 293, nullptr},
        ParseCase{"", true, 0, 294, nullptr},
        ParseCase{"effective", true, 0, 294, nullptr},
        ParseCase{"+ of me", true, 0, 295, nullptr},
        ParseCase{"the", true, 0, 295, nullptr},
        // A bare word outside a handler has no variable to become.
        ParseCase{"name", false, 0, 296, nullptr}));

// The limit never falls below the stack already in use, measured from either side of the
// base: the distance must not wrap to four gigabytes when the base lies below the frame.
TEST_F(PropertyTest, RecursionLimitMeasuresTheStackInUse)
{
    char *saved = HXstackbase;
    uintptr_t frame = (uintptr_t)__builtin_frame_address(0);
    const uintptr_t away = 1 << 20;
    struct Case {
        uintptr_t base;
        uint4 least, most;
    } cases[] = {
        {frame + away, away, 2 * away},       // the stack grows down from the base
        {frame - away, away / 2, 2 * away},   // a base recorded below this frame
        {0, 0, 0},                            // no base: nothing is in use
    };
    for (const Case &c : cases) {
        HXstackbase = reinterpret_cast<char *>(c.base);
        HXScriptPoint sp(nullptr, nullptr, "recursionlimit");
        HXProperty prop;
        ASSERT_EQ(PS_NORMAL, prop.parse(sp, true));
        HXExecPoint ep;
        ep.setnvalue((int4)0);
        ASSERT_EQ(ES_NORMAL, prop.set(ep));
        EXPECT_LE(HXrecursionlimit, c.most) << c.base;
        EXPECT_GE(HXrecursionlimit, c.least) << c.base;
    }
    HXstackbase = saved;
    HXrecursionlimit = 500000;
}

} // namespace
