// The print command's parse: the forms it reads and the code of each form it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUIDC.h"
#include "objects/HXObject.h"
#include "tests/unit/commands/commandtest.h"

namespace {

// Feeds single print statements to the parser through a ScriptObject whose parent is a bare
// HXObject, and judges each by the error codes that come back. Refused forms must match their list
// exactly, and accepted forms must leave it empty. The engine is made anew for each test and freed
// after it.
class PrintCommand : public ::testing::Test {
protected:
    HXObject root;
    ScriptObject obj;

    void SetUp() override
    {
        makeengine();
        obj.setparent(&root);
    }
    void TearDown() override
    {
        // The script is emptied while the engine still stands; obj and root, being members, are
        // destroyed only after freeengine has run.
        obj.setscript("");
        freeengine();
    }
};

TEST_F(PrintCommand, Parse)
{
    struct {
        const char *body;
        std::vector<int> codes;
    } bad[] = {
        {"print", {284}},
        {"print all", {284}},
        {"print marked stack 1", {284}},
        // A missing expression is the expression parser's 114 first.
        {"print card from", {114, 285}},
        {"print card from 1,1 1,1", {287}},
        {"print card from 1,1 to", {114, 288}},
        {"print card into", {114, 286}},
        {"print card 2 into rect", {114, 286}},
    };
    // Vectors compare by length and order, so "print card from 1,1 to" passes only with 114
    // followed by 288 and nothing else.
    for (auto &c : bad)
        EXPECT_EQ(statementcodes(&obj, c.body), c.codes) << c.body << ": " << text(HXperror->getsvalue());
    for (const char *good :
         {"print card", "print card 3", "print cd", "print this card", "print stack \"x\"", "print all cards",
          "print marked cards", "print marked cds", "print 3 cards", "print x + 1 cards", "print break",
          "print page break", "print card from 1,2 to 30,40", "print card into 1,2,3,4",
          "print card 2 from 0,0 to 9,9 into rectangle 0,0,100,100", "print all cards into rect \"1,2,3,4\""})
        EXPECT_TRUE(statementcodes(&obj, good).empty()) << good << ": " << text(HXperror->getsvalue());
}

} // namespace
