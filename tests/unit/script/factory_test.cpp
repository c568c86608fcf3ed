// The factories: every code a keyword row carries makes its own node, and a code without a
// row makes the plain one.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "script/HXEnums.h"
#include "script/HXExpression.h"
#include "script/HXFactory.h"
#include "script/HXKeywords.h"
#include "script/HXStatement.h"

namespace {

template <class Node> bool plain(Node *node)
{
    std::unique_ptr<Node> owned(node);
    return typeid(*owned) == typeid(Node);
}

// The words whose node is plain on purpose: the chunk parser reads the template words and
// "selectedimage" itself.
const std::set<std::string> plainwords = {
    "selectedimage",    "templateaudioclip", "templatebutton",   "templatecard",
    "templateeps",      "templatefield",     "templategraphic",  "templategroup",
    "templateimage",    "templateplayer",    "templatescrollbar", "templatestack",
    "templatevideoclip",
};

TEST(Factory, EveryKeywordCodeMakesItsOwnNode)
{
    struct {
        Script_point table;
        Token_type type;
        bool (*isplain)(uint2 code);
    } tables[] = {
        {SP_FACTOR, TT_FUNCTION, [](uint2 c) { return plain(HXN_new_function((int2)c)); }},
        {SP_FACTOR, TT_UNOP, [](uint2 c) { return plain(HXN_new_operator((int2)c)); }},
        {SP_FACTOR, TT_BINOP, [](uint2 c) { return plain(HXN_new_operator((int2)c)); }},
        {SP_COMMAND, TT_STATEMENT, [](uint2 c) { return plain(HXN_new_statement((int2)c)); }},
    };
    for (const auto &t : tables) {
        for (uint2 i = 0; i < HXtablesizes[t.table]; i++) {
            const LT &row = HXtables[t.table][i];
            if (row.type != t.type)
                continue;
            EXPECT_EQ(t.isplain(row.code), plainwords.count(row.word) != 0) << row.word;
        }
        // No code, one past every row, and a negative one.
        for (int c : {0, 32767, 65535})
            EXPECT_TRUE(t.isplain((uint2)c)) << t.type << " " << c;
    }
}

} // namespace
