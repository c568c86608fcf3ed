// The navigation commands go, push and pop: the parse errors of each, as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "tests/unit/commands/commandtest.h"

namespace {

class NavigationCommands : public CommandTest {
};

} // namespace

// Each case: a statement and the code its command adds, the last of the list; codes of
// an expression or chunk that does not parse come before it.
TEST_F(NavigationCommands, ParseErrors)
{
    const struct {
        const char *body;
        int code;
        size_t codes;   // how many codes in all
    } cases[] = {
        {"go", 159, 1},                             // no destination
        {"go to", 159, 1},
        {"go to card 1 card 2", 158, 1},            // a second card
        {"go to bg 1 bg 2", 158, 1},
        {"go to card 1 of card 2", 158, 1},
        {"go to cards 1", 158, 1},                  // a plural other than marked
        {"go to line 1", 150, 3},                   // a text level names no card
        {"go to card (", 150, 2},
        {"go to group 1", 149, 1},                  // a kind go does not go to
        {"go to alias \"a\"", 149, 1},
        {"go to stack \"s\" of card 1", 151, 1},    // the stack before its card
        {"go in window 1", 155, 1},                 // "in" before any destination
        {"go as palette", 155, 1},
        {"go to card 1 in window (", 156, 2},
        {"go to card 1 as nothing", 160, 1},
        {"go to card 1 as 99", 160, 1},
        {"push bg (", 298, 3},
        {"pop", 280, 1},
        {"pop 1", 280, 1},
        {"pop card to x", 279, 1},
        {"pop card into (", 278, 2},
    };
    for (const auto &c : cases) {
        std::vector<int> got = statementcodes(&obj, c.body);
        EXPECT_EQ(got.size(), c.codes) << c.body << ": " << text(HXperror->getsvalue());
        EXPECT_TRUE(!got.empty() && got.back() == c.code)
            << c.body << ": " << text(HXperror->getsvalue());
    }
    for (const char *good :
         {"go next", "go to next marked card", "go back 2", "go forth", "go home", "go help",
          "go recent card", "go start", "go finish", "go to card 2 of bg 1 of stack \"s\"",
          "go stack \"s\" in a new window", "go card 1 in window 3 as palette",
          "go invisible card 1 without dialog", "push card", "push recent card",
          "push this card", "push next card of stack \"s\"", "pop card", "pop card into x",
          "pop card after x", "pop card before x"})
        EXPECT_TRUE(statementcodes(&obj, good).empty())
            << good << ": " << text(HXperror->getsvalue());
}
