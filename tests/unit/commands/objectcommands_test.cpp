// The object and editing commands and the object functions: the parse-error codes of their
// word orders. What they do is tested by the script tests over stacks in
// tests/scripts/objects/, tests/scripts/functions/objects.hxs and tests/scripts/navigation/.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "objects/HXObject.h"
#include "script/HXHandlerlist.h"
#include "tests/unit/commands/commandtest.h"

namespace {

class ObjectCommands : public CommandTest {};

TEST_F(ObjectCommands, ParseErrors)
{
    struct {
        const char *body;
        std::vector<int> codes;
    } cases[] = {
        {"create field", {}},
        {"create invisible field \"f\" in group 1", {}},
        {"new card \"c\"", {}},
        {"create stack \"s\" with background 1", {}},
        {"create folder \"/tmp/x\"", {}},
        {"create alias \"a\" to file \"b\"", {}},
        {"create", {71}},                                 // nothing after create
        {"create \"x\"", {70}},                           // no keyword
        {"create line", {67}},                            // a chunk word create does not make
        {"create folder", {69}},                          // no path
        {"create alias \"a\" from \"b\"", {68}},          // "to" missing
        {"create alias \"a\" to", {114, 66}},             // no target
        {"create field \"f\" in", {41, 65}},              // the group does not parse
        {"clone field 1 as \"x\"", {}},
        {"clone", {41, 48}},
        {"clone field 1 as", {114, 49}},
        {"delete field 1 and field 2", {}},
        {"put 1 into v[\"a\"]\ndelete variable v[\"a\"]", {}},
        {"delete variable w", {78}},                      // no variable of that name
        {"delete file \"/tmp/x\"", {}},
        {"delete url \"file:/tmp/x\"", {}},
        {"delete", {}},                                   // the selection
        {"delete local", {78}},                           // no variable after the word
        {"delete file", {114, 77}},                       // no path
        {"define x of field 1", {}},
        {"undefine x on field 1", {}},
        {"define the of field 1", {76}},                  // a keyword
        {"define x of", {41, 75}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(statementcodes(&obj, c.body), c.codes) << c.body;
}

TEST_F(ObjectCommands, EditingParseErrors)
{
    struct {
        const char *body;
        std::vector<int> codes;
    } cases[] = {
        {"copy", {}},
        {"copy field 1 and field 2 to card 2", {}},
        {"copy field 1 to", {41, 63}},                    // the destination does not parse
        {"cut", {}},
        {"cut field 1", {}},
        {"select empty", {}},
        {"select text of field 1", {}},
        {"select after text of field 1", {}},
        {"select before line 2 of field 1", {}},
        {"select field 1 and field 2", {}},
        {"select", {363}},                                // nothing after select
        {"select of", {365}},                             // no target
        {"undo", {}},
        {"redo", {}},
        {"group", {}},
        {"group field 1 and field 2", {}},
        {"ungroup", {}},
        {"ungroup group 1", {}},
        {"place group 1 onto card 2", {}},
        {"place group 1 to card 2", {}},
        {"place", {41, 271}},                             // no group
        {"place group 1 onto", {41, 272}},                // no card
        {"remove group 1 from card 2", {}},
        {"remove the script of card 1 from front", {}},
        {"remove script of stack 1 from back", {}},
        {"remove all scripts from front", {}},
        {"remove the script of card 1 into front", {315}},
        {"remove script of card 1 from middle", {316}},
        {"remove all", {314}},
        {"remove group 1 from", {41, 314}},               // no card
        {"enable field 1", {}},
        {"disable field 1 and field 2", {}},
        {"hilite field 1", {}},
        {"dehilite field 1", {}},
        {"enable", {79}},                                 // no target
        {"unhilite", {79}},
        {"grab field 1", {}},
        {"grab", {161}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(statementcodes(&obj, c.body), c.codes) << c.body;
}

TEST_F(ObjectCommands, FunctionParseErrors)
{
    struct {
        const char *body;
        int code;   // the function's own code, after those of what failed inside; 0 none
    } cases[] = {
        {"get exists(card 2)", 0},
        {"get the exists of card 2", 0},
        {"get within(field 1, \"1,2\")", 0},
        {"get intersect(field 1, field 2)", 0},
        {"get globalLoc(\"1,2\") && localLoc(\"1,2\")", 0},
        {"get the mainStacks & the openStacks & the stacks & the menus & the movingControls", 0},
        {"get textHeightSum(field 1)", 0},
        {"get within(, \"1,2\")", 450},                   // the object does not parse
        {"get within(field 1 \"1,2\")", 451},             // no comma
        {"get within(field 1,)", 451},                    // no point
        {"get within(field 1, \"1,2\"", 125},             // no ")"
        {"get intersect(field 1)", 201},                  // one object
        {"get intersect(field 1, field 2", 125},
    };
    for (const auto &c : cases) {
        std::vector<int> got = statementcodes(&obj, c.body);
        if (c.code == 0)
            EXPECT_TRUE(got.empty()) << c.body;
        else
            EXPECT_NE(std::find(got.begin(), got.end(), c.code), got.end()) << c.body;
    }
}

} // namespace
