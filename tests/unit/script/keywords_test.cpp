// The keyword tables: order, sizes, character classes and the codes rows carry.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "script/HXEnums.h"
#include "script/HXKeywords.h"

namespace {

// Binary search needs strictly ascending byte order; words must be lower case.
TEST(Keywords, TablesSortedLowerCaseAndSized)
{
    // Entries follow the order of Script_point. If SP_COUNT grows, the missing entries here become
    // 0, so a new table that has rows fails the size check until its size is added.
    static const uint2 sizes[SP_COUNT] = {5, 7, 19, 127, 14, 7, 22, 948, 7, 6, 9, 9, 2, 10, 6, 11,
                                          2, 13, 14, 5, 7, 15, 21, 13, 8, 6, 5, 32, 33, 12, 43};
    for (int t = 0; t < SP_COUNT; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(HXtablesizes[t], sizes[t]);
        const LT *table = HXtables[t];
        for (uint2 i = 0; i < HXtablesizes[t]; i++) {
            const char *w = table[i].word;
            // ASSERT ends the whole test, because the lines below read through this pointer.
            ASSERT_NE(w, nullptr);
            ASSERT_NE(w[0], '\0');
            // Bytes above 0x7F, such as the one-byte operators, pass whether char is signed or
            // not: negative or large, they lie outside A to Z.
            for (const char *p = w; *p; p++)
                EXPECT_FALSE(*p >= 'A' && *p <= 'Z') << w;
            // strcmp compares bytes as unsigned, so words starting with a high byte sort after the
            // ASCII ones. Requiring less than zero also rejects the same word twice in one table.
            if (i > 0) {
                EXPECT_LT(strcmp(table[i - 1].word, w), 0) << table[i - 1].word << " / " << w;
            }
        }
    }
}

TEST(Keywords, ConstantsSorted)
{
    ASSERT_EQ(HXnconstants, 47);
    for (uint2 i = 1; i < HXnconstants; i++)
        EXPECT_LT(strcmp(HXconstants[i - 1].name, HXconstants[i].name), 0) << HXconstants[i].name;
}

// Counts by a full scan: the comparison binds before the += and adds 1 or 0 for each row.
uint4 countrows(Script_point t, Token_type tt)
{
    uint4 n = 0;
    for (uint2 i = 0; i < HXtablesizes[t]; i++)
        n += HXtables[t][i].type == tt;
    return n;
}

TEST(Keywords, RowKindsPerTable)
{
    // The SP_FACTOR counts here add up to 944. Kinds such as TT_LPAREN and TT_FROM, which that
    // table also holds, are not counted here.
    struct Case {
        Script_point table;
        Token_type type;
        uint4 rows;
    } cases[] = {
        {SP_FACTOR, TT_FUNCTION, 254}, {SP_FACTOR, TT_PROPERTY, 551}, {SP_FACTOR, TT_CHUNK, 63},
        {SP_FACTOR, TT_CLASS, 34},     {SP_FACTOR, TT_UNOP, 4},       {SP_FACTOR, TT_BINOP, 23},
        {SP_FACTOR, TT_MINUS, 2},      {SP_FACTOR, TT_PREP, 7},       {SP_FACTOR, TT_OF, 2},
        {SP_FACTOR, TT_TO, 3},         {SP_FACTOR, TT_THE, 1},        {SP_COMMAND, TT_STATEMENT, 120},
        {SP_COMMAND, TT_END, 1},       {SP_HANDLER, TT_HANDLER, 4},   {SP_HANDLER, TT_VARIABLE, 5},
        {SP_TOOL, TT_TOOL, 31},        {SP_VISUAL, TT_VISUAL, 43},    {SP_CONVERT, TT_CHUNK, 14},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countrows(c.table, c.type), c.rows) << c.table << " " << c.type;
}

// Function and property codes stay inside their ranges, and only the wordless codes lack a row.
TEST(Keywords, FunctionAndPropertyCodesCovered)
{
    // Sets fold synonyms together: 254 function rows share far fewer codes, since only 223 of the
    // codes 1 to 226 have a word.
    std::set<uint2> functions, properties;
    const LT *factor = HXtables[SP_FACTOR];
    for (uint2 i = 0; i < HXtablesizes[SP_FACTOR]; i++) {
        if (factor[i].type == TT_FUNCTION)
            functions.insert(factor[i].code);
        if (factor[i].type == TT_PROPERTY)
            properties.insert(factor[i].code);
    }
    for (uint2 c = 1; c <= 226; c++)
        EXPECT_EQ(functions.count(c), (c == 89 || c == 90 || c == 223) ? 0u : 1u) << c;
    // The loop above cannot see a code past its end. The set is ordered, so its last element is
    // the largest, and a stray 227 would fail here.
    EXPECT_EQ(*functions.rbegin(), 226);
    // These 13 codes must have no row, so giving one of them a word fails the test until it is
    // taken out of this set. The other 463 need at least one row each.
    static const std::set<uint2> noword = {130, 153, 154, 155, 157, 158, 159, 242,
                                           286, 287, 288, 289, 290};
    for (uint2 c = 1; c <= 476; c++)
        EXPECT_EQ(properties.count(c), noword.count(c) ? 0u : 1u) << c;
    EXPECT_EQ(*properties.rbegin(), 476);
}

// Scans from the start instead of halving, so a lookup works even if the sort order is broken. The
// match is exact, case included; the result points into the table itself, or is null when the word
// is absent.
const LT *find(Script_point t, const char *word)
{
    for (uint2 i = 0; i < HXtablesizes[t]; i++)
        if (strcmp(HXtables[t][i].word, word) == 0)
            return &HXtables[t][i];
    return nullptr;
}

TEST(Keywords, SampleRows)
{
    // The table is part of each key because a word has meaning only within its table: "tool" in
    // SP_TOOL is a TT_END row, not a TT_TOOL one. Rows with a plain number pin the code itself,
    // while rows with a constant follow the enum if it is renumbered.
    struct Case {
        Script_point table;
        const char *word;
        Token_type type;
        uint2 code;
    } cases[] = {
        {SP_FACTOR, "\xAD", TT_BINOP, O_NOT_EQUAL},
        {SP_FACTOR, "\xB2", TT_BINOP, O_LESS_THAN_EQUAL},
        {SP_FACTOR, "\xB3", TT_BINOP, O_GREATER_THAN_EQUAL},
        {SP_FACTOR, "<>", TT_BINOP, 19},
        {SP_FACTOR, "(", TT_LPAREN, 1},
        {SP_FACTOR, "-", TT_MINUS, 11},
        {SP_FACTOR, "sec", TT_FUNCTION, F_SECONDS},
        {SP_FACTOR, "deleteregistry", TT_FUNCTION, 226},
        {SP_FACTOR, "textfont", TT_PROPERTY, P_TEXT_FONT},
        {SP_FACTOR, "selectedcolor", TT_PROPERTY, 476},
        {SP_FACTOR, "hilited", TT_PROPERTY, 370},
        {SP_FACTOR, "marked", TT_CLASS, CT_MARKED},
        {SP_FACTOR, "layers", TT_CLASS, CT_CONTROL},
        {SP_FACTOR, "menuitem", TT_CHUNK, CT_LINE},
        {SP_FACTOR, "onto", TT_PREP, PT_INTO},
        {SP_FACTOR, "on", TT_OF, PT_ON},
        {SP_FACTOR, "from", TT_FROM, PT_FROM},
        {SP_COMMAND, "new", TT_STATEMENT, S_CREATE},
        {SP_COMMAND, "create", TT_STATEMENT, 19},
        {SP_COMMAND, "release", TT_STATEMENT, S_STOP},
        {SP_COMMAND, "write", TT_STATEMENT, 118},
        {SP_COMMAND, "finally", TT_FINALLY, 0},
        {SP_HANDLER, "var", TT_VARIABLE, S_LOCAL},
        {SP_HANDLER, "setprop", TT_HANDLER, HT_SETPROP},
        {SP_OPTION, "without", TT_PREP, PT_WITHOUT},
        {SP_TOOL, "tool", TT_END, 0},
        {SP_TOOL, "player", TT_TOOL, 22},
        {SP_CONVERT, "system", TT_CHUNK, CF_SYSTEM},
        {SP_UNIT, "uint8s", TT_UNDEFINED, FU_UINT8},
        {SP_VISUAL, "option", TT_VISUAL, VE_OPTION},
        {SP_EXIT, "halvorix", TT_UNDEFINED, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const LT *row = find(c.table, c.word);
        // A missing word stops the test here, before row is read, so the cases after it do not
        // run.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->type, c.type);
        EXPECT_EQ(row->code, c.code);
    }
}

TEST(Keywords, CharacterClasses)
{
    // Special high bytes are tested with their neighbours: 0xAB and 0xAE are ST_ID around 0xAC and
    // 0xAD, as are 0xB1 and 0xB4 around 0xB2 and 0xB3, and 0xC1 and 0xC3 around 0xC2. A table
    // shifted by one entry would show up there.
    struct Case {
        uint1 byte;
        Symbol_type cls;
    } cases[] = {
        {0x00, ST_EOF}, {0x0A, ST_EOL}, {0x09, ST_SPC},  {0x0D, ST_SPC}, {' ', ST_SPC},
        {'#', ST_COM},  {'!', ST_OP},   {'|', ST_OP},    {'~', ST_OP},   {0xAD, ST_OP},
        {0xB2, ST_OP},  {0xB3, ST_OP},  {'-', ST_MIN},   {'.', ST_NUM},  {'9', ST_NUM},
        {'(', ST_LP},   {')', ST_RP},   {'{', ST_LB},    {']', ST_RB},   {',', ST_SEP},
        {';', ST_SEMI}, {'\\', ST_ESC}, {0xAC, ST_ESC},  {0xC2, ST_ESC}, {'"', ST_LIT},
        {'_', ST_ID},   {'$', ST_ID},   {'\'', ST_ID},   {':', ST_ID},   {'?', ST_ID},
        {'@', ST_ID},   {'`', ST_ID},   {0x01, ST_ID},   {0x7F, ST_ID},  {0xAB, ST_ID},
        {0xAE, ST_ID},  {0xB1, ST_ID},  {0xB4, ST_ID},   {0xC1, ST_ID},  {0xC3, ST_ID},
        {0xFF, ST_ID},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HXcharclass[c.byte], c.cls) << (int)c.byte;
    // The index is an int because a uint1 would wrap from 255 to 0 and never end the loop. No
    // class may be 0, not even that of byte 0, so an entry left unfilled is caught.
    for (int b = 0; b < 256; b++)
        EXPECT_NE(HXcharclass[b], 0) << b;
}

TEST(Keywords, ChunkTermClass)
{
    // The cases sit on the edges of runs: 1 and 6 give 7, 7 and 24 give 25, and 25 itself already
    // gives 62. Terms 26 and 27 map to themselves, then 62 resumes at 28.
    struct Case {
        uint1 term;
        uint1 cls;
    } cases[] = {
        {0, 0},   {1, 7},   {6, 7},   {7, 25},  {8, 25},  {24, 25}, {25, 62}, {26, 26},
        {27, 27}, {28, 62}, {29, 62}, {39, 62}, {56, 62}, {61, 62},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ct_class((Chunk_term)c.term), c.cls) << (int)c.term;
}

} // namespace
