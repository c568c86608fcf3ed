// The search, sort and text commands find, mark, unmark, sort and replace: the parse-error
// codes of their word orders. What they do is tested by the script tests over stacks in
// tests/scripts/search/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "objects/HXObject.h"
#include "script/HXHandlerlist.h"
#include "tests/unit/commands/commandtest.h"

namespace {

class SearchCommands : public CommandTest {};

TEST_F(SearchCommands, ParseErrors)
{
    // The command's own code follows the code of the part that failed inside it.
    struct {
        const char *body;
        std::vector<int> codes;
    } cases[] = {
        {"find \"x\"", {}},
        {"find whole x in field 2", {}},
        {"find chars \"a b\" in card field \"f\"", {}},
        {"find", {132}},                            // nothing after find
        {"find words", {132}},                      // a mode, then nothing
        {"find (", {114, 131}},                     // the text does not parse
        {"find x in", {41, 130}},                   // nor the field after "in"

        {"mark all cards", {}},
        {"unmark cards where the mark of this card", {}},
        {"mark cards by finding whole \"x\" in field 1", {}},
        {"unmark card 2", {}},
        {"mark", {231}},                            // nothing after the command word
        {"mark all", {231}},                        // "all" without "cards"
        {"mark all x", {231}},
        {"mark where x", {231}},                    // a mark word other than all or cards
        {"mark cards", {230}},                      // nothing after "cards"
        {"mark cards x", {234}},                    // neither "by" nor "where"
        {"mark cards where", {114, 229}},
        {"mark cards by", {232}},                   // "finding" missing
        {"mark cards by x", {232}},
        {"mark cards by finding", {233}},           // nothing after "finding"
        {"mark cards by finding string", {233}},
        {"mark cards by finding (", {114, 228}},
        {"mark cards by finding x in", {41, 227}},
        {"unmark (", {114, 36, 235}},               // the card does not parse

        {"sort cards", {}},
        {"sort field 1", {}},
        {"sort lines of v descending numeric", {}},
        {"sort numeric descending items of v", {}},
        {"sort marked cards of this stack dateTime by the short name of this card", {}},
        {"sort by x", {}},
        {"sort", {384}},                            // no container and no cards word
        {"sort ascending numeric", {384}},
        {"sort by", {114, 382}},                    // the key does not parse
        {"sort cards by (", {114, 382}},
        {"sort of", {41, 383}},                     // nor the container
        {"sort lines of", {41, 383}},

        {"replace \"a\" with \"b\" in v", {}},
        {"replace \"a\" \"b\" v", {}},
        {"replace", {114, 340}},                    // no old text
        {"replace x with", {114, 340}},             // no new text
        {"replace x with y", {41, 339}},            // no container
        {"replace x with y in", {41, 339}},
        {"replace x with y in 1 + 1", {35, 339}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(statementcodes(&obj, c.body), c.codes) << c.body;
}

} // namespace
