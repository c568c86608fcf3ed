// Variables: value formats, the element table and its order, extents, the environment
// mirror and the stack-file form of arrays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../testutil.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "script/HXScriptPoint.h"
#include "script/HXVarref.h"
#include "script/HXVariable.h"

namespace {

// Checks HXVariable and HXVarref by storing values through an HXExecPoint and reading them back as
// text, as key lists, as extents, from the environment or as stack-file bytes. Helpers such as
// put, putelement, makearray, save and load carry the values, so the tests mostly state inputs and
// expected results. The library keeps its error lists, byte-order flag and stack key in globals,
// which the fixture prepares before a test and puts back after it. An error list is deleted only
// if this fixture created it, since one that existed before SetUp belongs to someone else.
class VariableTest : public ::testing::Test {
protected:
    bool owneerror = false;
    bool ownperror = false;

    void SetUp() override
    {
        uint2 one = 1;
        // The first byte of a two-byte 1 is 1 when the low byte comes first in memory. The
        // stack-file tests expect big-endian numbers, so the flag has to be right before they run.
        HXswapped = *(const char *)&one == 1;
        if (HXeerror == nullptr) {
            HXeerror = new HXError;
            owneerror = true;
        }
        if (HXperror == nullptr) {
            HXperror = new HXError;
            ownperror = true;
        }
        HXeerror->clear();
        HXperror->clear();
        // Starting without a stack key keeps save and load on plain bytes; the cipher test sets
        // its own key.
        HXstackkey = nullptr;
    }
    void TearDown() override
    {
        // Also done here because the key points at a test's own array, and an assertion that fails
        // early would skip the reset inside that test.
        HXstackkey = nullptr;
        if (owneerror) {
            delete HXeerror;
            HXeerror = nullptr;
        }
        if (ownperror) {
            delete HXperror;
            HXperror = nullptr;
        }
    }
};

// Stores text in the variable itself: an empty key with the third argument false means no element
// is addressed. A failed ASSERT in a helper returns from the helper alone, so the calling test
// carries on.
void put(HXVariable &v, const std::string &value, Boolean append = false)
{
    HXExecPoint ep;
    // The length is passed explicitly, so the text does not depend on a terminating zero.
    ep.setsvalue(HXString(value.data(), (uint4)value.size()));
    ASSERT_TRUE(v.set(ep, HXString(), false, false, append));
}

// Stores one element; the third argument of set, true here, is what makes the key count.
void putelement(HXVariable &v, const std::string &key, const std::string &value,
                Boolean casesensitive = false)
{
    HXExecPoint ep;
    if (casesensitive) {
        // setcasesensitive takes its setting from the execution point's current value, so "true"
        // has to go in first and is then replaced by the text to store.
        ep.setsvalue("true");
        ASSERT_TRUE(ep.setcasesensitive(0, 0));
    }
    ep.setsvalue(HXString(value.data(), (uint4)value.size()));
    ASSERT_TRUE(v.set(ep, HXString(key.data(), (uint4)key.size()), true, false, false));
}

void putnumber(HXVariable &v, const std::string &key, real8 n)
{
    HXExecPoint ep;
    ep.setnvalue(n);
    ASSERT_TRUE(v.set(ep, HXString(key.data(), (uint4)key.size()), true, false, false));
}

// The list has one key per line with no newline after the last, in the order the table is walked.
// The std::string is built before ep goes out of scope.
std::string keys(HXVariable &v)
{
    HXExecPoint ep;
    EXPECT_TRUE(v.getkeys(ep));
    return text(ep.getsvalue());
}

std::string extents(HXVariable &v)
{
    HXExecPoint ep;
    EXPECT_TRUE(v.getextents(ep));
    return text(ep.getsvalue());
}

std::string value(HXVariable &v)
{
    HXExecPoint ep;
    v.eval(ep, false);
    return text(ep.getsvalue());
}

// With true as second argument, eval takes the key from ep's value and puts the element's value in
// its place, so the key has to be loaded just before the call.
std::string element(HXVariable &v, const std::string &key)
{
    HXExecPoint ep;
    ep.setsvalue(HXString(key.data(), (uint4)key.size()));
    v.eval(ep, true);
    return text(ep.getsvalue());
}

// Builds an array in which key k holds "=" followed by k, adding keys in the order given because
// that order decides the chains. The caller must delete the result; being on the heap, it can be
// destroyed in mid-test to show that a copy stands alone.
HXVariable *makearray(const std::vector<std::string> &ks)
{
    HXVariable *v = new HXVariable("v");
    for (const std::string &k : ks)
        putelement(*v, k, "=" + k);
    return v;
}

TEST_F(VariableTest, HashFoldsAToZAndSignsHighBytes)
{
    // Per byte the hash becomes hash * 9 + byte, with A to Z folded to lower case: "ab" gives 97 *
    // 9 + 98 = 971. Unsigned arithmetic wraps, so 0xE9 followed by "a" ends as -23 * 9 + 97 = -110
    // modulo 2^32. That literal is split in two because "a" would otherwise be read as another hex
    // digit.
    struct {
        const char *key;
        uint4 hash;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"A", 97},
        {"ab", 97 * 9 + 98},
        {"AB", 97 * 9 + 98},
        {"[", 91},                      // not folded
        {"\xE9", (uint4)-23},           // 0xE9 counts as -23
        {"\xE9" "a", (uint4)-23 * 9 + 97},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HXVariable::computehash(HXString(c.key)), c.hash) << c.key;
}

TEST_F(VariableTest, KeysComeInBucketThenChainOrder)
{
    // The bucket is the hash modulo the table size. "3", "1" and "2" hash to 51, 49 and 50, giving
    // buckets 3, 1 and 2 of 8, hence the sorted look. "a", "i" and "q" are 97, 105 and 113, each 1
    // modulo 8. With 16 buckets "9" (57) and "10" (49 * 9 + 48 = 489) both land in bucket 9, and
    // the later "10" comes first.
    struct {
        std::vector<std::string> keys;
        const char *order;
        uint4 buckets;
    } cases[] = {
        {{"3", "1", "2"}, "1\n2\n3", 8},
        {{"b", "a"}, "a\nb", 8},
        // "a", "i" and "q" share bucket 1: the newest heads the chain.
        {{"a", "i", "q"}, "q\ni\na", 8},
        // Nine elements still fit 8 buckets.
        {{"1", "a", "2", "3", "4", "5", "6", "7", "8"}, "8\na\n1\n2\n3\n4\n5\n6\n7", 8},
        // The tenth doubles the table first; moving bucket 1 (a, 1) reverses it.
        {{"1", "a", "2", "3", "4", "5", "6", "7", "8", "b"},
         "1\na\nb\n2\n3\n4\n5\n6\n7\n8", 16},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         "1\n2\n3\n4\n5\n6\n7\n8\n10\n9", 16},
    };
    for (const auto &c : cases) {
        HXVariable *v = makearray(c.keys);
        EXPECT_EQ(keys(*v), c.order);
        EXPECT_EQ(v->gettablesize(), c.buckets);
        EXPECT_EQ(v->getfilled(), c.keys.size());
        delete v;
    }
}

TEST_F(VariableTest, TableGrowsWhenTheTenthElementArrives)
{
    HXVariable v("v");
    for (int i = 1; i <= 17; i++) {
        putelement(v, std::to_string(i), "x");
        // The table doubles when an element arrives and the count already exceeds the bucket
        // count: 9 over 8 at the tenth, 17 over 16 at the eighteenth.
        EXPECT_EQ(v.gettablesize(), i <= 9 ? 8u : 16u) << i;
    }
    putelement(v, "18", "x");
    EXPECT_EQ(v.gettablesize(), 32u);
}

TEST_F(VariableTest, KeyCaseMattersOnlyWithCaseSensitive)
{
    HXVariable v("v");
    putelement(v, "a", "lower");
    putelement(v, "A", "upper");
    // The second store found the element "a" and replaced its value; the key keeps its first
    // spelling, which is why the case-sensitive store of "A" below adds a new element.
    EXPECT_EQ(v.getfilled(), 1u);
    EXPECT_EQ(element(v, "a"), "upper");
    putelement(v, "A", "other", true);
    EXPECT_EQ(v.getfilled(), 2u);
    // Folding puts both spellings in the same bucket whatever the case setting, so the newer "A"
    // heads the chain.
    EXPECT_EQ(keys(v), "A\na");
}

TEST_F(VariableTest, ElementsAndMissingElements)
{
    HXVariable v("v");
    EXPECT_EQ(element(v, "x"), "");
    putelement(v, "x", "1");
    EXPECT_TRUE(v.isarray());
    EXPECT_EQ(v.gettablesize(), 8u);
    EXPECT_EQ(element(v, "x"), "1");
    HXExecPoint ep;
    ep.setsvalue("nothing");
    v.eval(ep, true);
    // A missing element reads as both empty text and the number 0, so a caller can use either form
    // without a conversion.
    EXPECT_EQ(ep.getformat(), VF_BOTH);
    EXPECT_EQ(ep.getnvalue(), 0.0);
    EXPECT_EQ(text(ep.getsvalue()), "");
    // Storing the variable itself ends the array.
    put(v, "plain");
    EXPECT_FALSE(v.isarray());
    EXPECT_EQ(v.gettable(), nullptr);
    EXPECT_EQ(value(v), "plain");
}

TEST_F(VariableTest, ExtentsFollowTheKeys)
{
    // Extents have one "lowest,highest" line per dimension: keys "3,7" and "1,9" give 1 to 3 for
    // the first part and 7 to 9 for the second. A key that is not numeric, or has another number
    // of parts than the rest, makes the whole result empty, whichever came first.
    struct {
        std::vector<std::string> keys;
        const char *extents;
    } cases[] = {
        {{"1", "2", "3"}, "1,3"},
        {{"1", "2", "3", "b"}, ""},
        {{"1,1", "1,2", "2,1", "2,2"}, "1,2\n1,2"},
        {{"3,7", "1,9"}, "1,3\n7,9"},
        {{"1,1", "2"}, ""},
        {{"2", "1,1"}, ""},
        {{"5,"}, "5,5"},                // a comma at the end is ignored
        {{"65535", "0"}, "0,65535"},
    };
    for (const auto &c : cases) {
        HXVariable *v = makearray(c.keys);
        EXPECT_EQ(extents(*v), c.extents);
        delete v;
    }
}

TEST_F(VariableTest, DeletingMakesExtentsUnknownUntilAsked)
{
    HXVariable *v = makearray({"1", "2", "3"});
    // An array counts as numeric when its keys fill the range of its extents without a gap, here
    // three elements over 1 to 3.
    EXPECT_TRUE(v->isnumeric());
    HXExecPoint ep;
    ep.setsvalue("3");
    v->dofree(ep, true);
    EXPECT_EQ(v->getfilled(), 2u);
    // Zero dimensions stands for unknown here: the deleted key may have been an end of the range,
    // so the old extents cannot be kept. The getextents call that follows works them out again
    // from the keys left.
    EXPECT_EQ(v->getdimensions(), 0);
    EXPECT_EQ(extents(*v), "1,2");
    EXPECT_TRUE(v->isnumeric());
    ep.setsvalue("1");
    v->dofree(ep, true);
    EXPECT_EQ(extents(*v), "2,2");
    // A hole: extents 1-3 over two elements.
    putelement(*v, "1", "x");
    ep.setsvalue("2");
    v->dofree(ep, true);
    putelement(*v, "3", "x");
    EXPECT_EQ(extents(*v), "1,3");
    EXPECT_FALSE(v->isnumeric());
    // The last element going clears the variable.
    ep.setsvalue("1");
    v->dofree(ep, true);
    ep.setsvalue("3");
    v->dofree(ep, true);
    EXPECT_TRUE(v->isclear());
    EXPECT_EQ(v->gettable(), nullptr);
    // A missing key, or no array, changes nothing.
    v->dofree(ep, true);
    put(*v, "text");
    v->dofree(ep, true);
    EXPECT_EQ(value(*v), "text");
    delete v;
}

TEST_F(VariableTest, FormatsPassThroughWithoutCopies)
{
    HXVariable v("v");
    put(v, "hello");
    HXExecPoint ep;
    v.eval(ep, false);
    EXPECT_EQ(ep.getformat(), VF_STRING);
    // This address is kept to show below that storing the shorter "bye" writes into the same
    // buffer. It also means that a value read earlier changes when the variable is stored again.
    const char *stored = ep.getsvalue().getstring();
    // A shorter or equal text reuses the buffer; reading hands out a view of it.
    put(v, "bye");
    v.eval(ep, false);
    EXPECT_EQ(ep.getsvalue().getstring(), stored);
    EXPECT_EQ(text(ep.getsvalue()), "bye");

    HXExecPoint n;
    n.setnvalue(2.5);
    ASSERT_TRUE(v.set(n, HXString(), false, false, false));
    v.eval(ep, false);
    EXPECT_EQ(ep.getformat(), VF_NUMBER);
    EXPECT_EQ(ep.getnvalue(), 2.5);

    // A value set as both text and number comes back with both, so neither form has to be derived
    // from the other on reading.
    n.setboth("7", 7.0);
    ASSERT_TRUE(v.set(n, HXString(), false, false, false));
    v.eval(ep, false);
    EXPECT_EQ(ep.getformat(), VF_BOTH);
    EXPECT_EQ(ep.getnvalue(), 7.0);
    EXPECT_EQ(text(ep.getsvalue()), "7");

    HXVariable u("u");
    u.eval(ep, false);
    EXPECT_EQ(ep.getformat(), VF_BOTH);
    EXPECT_EQ(text(ep.getsvalue()), "");
    EXPECT_TRUE(u.isempty());
}

TEST_F(VariableTest, StoringIntoItselfKeepsTheValue)
{
    HXVariable v("v");
    put(v, "abc");
    HXExecPoint ep;
    v.eval(ep, false);
    // ep is a view of v's own buffer, so the store must not release or overwrite the source before
    // it has been used.
    ASSERT_TRUE(v.set(ep, HXString(), false, false, false));
    EXPECT_EQ(value(v), "abc");
    v.eval(ep, false);
    // Appending to itself may have to enlarge the very buffer it reads from, so the source has to
    // stay readable while the text moves.
    ASSERT_TRUE(v.set(ep, HXString(), false, false, true));
    EXPECT_EQ(value(v), "abcabc");
    for (int i = 0; i < 6; i++) {
        v.eval(ep, false);
        ASSERT_TRUE(v.set(ep, HXString(), false, false, true));
    }
    // The loop doubles the six bytes of "abcabc" six times: 6 * 64 = 384.
    EXPECT_EQ(value(v).size(), 6u * 64);

    HXVariable *a = makearray({"x", "y"});
    a->eval(ep, false);
    // Here ep refers to the array being stored into, so clearing the target first would destroy
    // the source. Keys "x" and "y" sit in buckets 0 and 1, so their order would survive a rebuilt
    // chain as well.
    ASSERT_TRUE(a->set(ep, HXString(), false, false, false));
    EXPECT_EQ(keys(*a), "x\ny");
    EXPECT_EQ(element(*a, "y"), "=y");
    delete a;
}

TEST_F(VariableTest, ArraysCopyIntoVariablesButNotIntoElements)
{
    HXVariable *a = makearray({"x", "y"});
    HXVariable b("b");
    put(b, "old");
    HXExecPoint ep;
    a->eval(ep, false);
    // An element holds a plain value, so an array is refused with an error, and the variable keeps
    // its old text instead of becoming an empty array.
    EXPECT_FALSE(b.set(ep, "k", true, false, false));
    EXPECT_EQ(text(HXeerror->getsvalue()), "617,0,0");
    EXPECT_EQ(value(b), "old");
    ASSERT_TRUE(b.set(ep, HXString(), false, false, false));
    // Deleting the source before reading b shows that the table was copied, not shared.
    delete a;
    EXPECT_EQ(keys(b), "x\ny");
    EXPECT_EQ(element(b, "x"), "=x");
}

TEST_F(VariableTest, AppendingAfterANumberUsesTheNumberFormat)
{
    // The number is turned into text at the time of the append, with the format held by the
    // execution point that appends. With "0", 1.5 becomes "2" before the "x" is added.
    struct {
        const char *format;
        real8 number;
        const char *result;
    } cases[] = {
        {"0.######", 1.5, "1.5x"},
        {"0.00", 1.5, "1.50x"},
        {"0", 1.5, "2x"},
    };
    for (const auto &c : cases) {
        HXVariable v("v");
        HXExecPoint ep;
        ep.setsvalue(c.format);
        // setnumberformat reads the format from ep's current value, so this has to come before the
        // number is loaded. The same ep is used for the append because it carries the format.
        ep.setnumberformat();
        ep.setnvalue(c.number);
        ASSERT_TRUE(v.set(ep, HXString(), false, false, false));
        ep.setsvalue("x");
        ASSERT_TRUE(v.set(ep, HXString(), false, false, true));
        EXPECT_EQ(value(v), c.result) << c.format;
        EXPECT_EQ(v.getformat(), VF_STRING);
    }
    // A number appended to a text is appended as text.
    HXVariable v("v");
    put(v, "n=");
    HXExecPoint ep;
    ep.setnvalue(0.25);
    ASSERT_TRUE(v.set(ep, HXString(), false, false, true));
    EXPECT_EQ(value(v), "n=0.25");
}

TEST_F(VariableTest, AppendingStaysLinear)
{
    HXVariable v("v");
    std::string expect;
    int moves = 0;
    const char *last = nullptr;
    for (int i = 0; i < 200000; i++) {
        char c = (char)('a' + i % 26);
        put(v, std::string(1, c), true);
        expect += c;
        HXExecPoint ep;
        v.eval(ep, false);
        // A changed address counts as one move of the buffer. Doubling up to 200000 bytes takes
        // about 18 steps, well under the limit of 30.
        if (ep.getsvalue().getstring() != last) {
            last = ep.getsvalue().getstring();
            moves++;
        }
    }
    EXPECT_EQ(value(v), expect);
    // Doubling: a handful of reallocations, not one per append.
    EXPECT_LT(moves, 30);
    // Beyond the spare cap the growth is still by large steps.
    for (int i = 0; i < 100; i++)
        put(v, std::string(20000, 'z'), true);
    EXPECT_EQ(value(v).size(), 200000u + 100 * 20000);

    // Appending to a text that views someone else's bytes copies it first.
    HXVariable w("w");
    // Gives w a buffer with more room than "view+" needs before it is pointed at outside bytes.
    // Room in the buffer alone must not lead the append to treat the current text as being in it.
    w.copysvalue("0123456789abcdef0123456789");
    static const char outside[] = "view";
    w.sets(outside);
    put(w, "+", true);
    EXPECT_EQ(value(w), "view+");
}

TEST_F(VariableTest, SetsCopysvalueSetnvalueAndClear)
{
    HXVariable v("v");
    static const char literal[] = "literal";
    v.sets(literal);
    HXExecPoint ep;
    v.eval(ep, false);
    // The same address shows that sets keeps a view and copies nothing, so the bytes handed to it
    // must outlive their use by the variable. That is why the arrays used here are static.
    EXPECT_EQ(ep.getsvalue().getstring(), literal);
    v.sets(HXString());
    EXPECT_TRUE(v.isclear());
    EXPECT_TRUE(v.isfree());

    v.copysvalue("copied");
    EXPECT_FALSE(v.isfree());
    EXPECT_EQ(value(v), "copied");
    v.setnvalue(3.0);
    // isfree tells whether the variable holds a buffer of its own; storing a number gives the
    // buffer up, while a plain clear below keeps it.
    EXPECT_TRUE(v.isfree());
    v.eval(ep, false);
    EXPECT_EQ(ep.getformat(), VF_NUMBER);

    v.copysvalue("abc");
    v.clear();
    EXPECT_TRUE(v.isclear());
    EXPECT_FALSE(v.isfree());           // the buffer stays for reuse
    v.clear(true);
    EXPECT_TRUE(v.isfree());

    HXVariable *a = makearray({"1"});
    // A text store on an array has to drop the element table as well, or the variable would be
    // both at once.
    a->copysvalue("t");
    EXPECT_EQ(a->gettable(), nullptr);
    EXPECT_FALSE(a->isarray());
    delete a;
}

TEST_F(VariableTest, ClearuqlClearsOnlyTheVariablesOwnName)
{
    static const char script[] = "put 1 into counter";
    // Offset 11 is where "counter" begins in the script, so name and value are views into the
    // script text, not copies.
    HXString name(script + 11, 7);
    HXVariable v(name);
    v.sets(name);                       // an implicit local starts as its own name
    v.clearuql();
    EXPECT_TRUE(v.isclear());
    static const char copy[] = "counter";   // a name copied for a do or value command
    v.sets(copy);
    // The value is cleared when it is a view whose text equals the name; the address does not
    // matter, as this second array shows. A value in the variable's own buffer stays even when the
    // text is the same.
    v.clearuql();
    EXPECT_TRUE(v.isclear());
    v.copysvalue("counter");            // the same text stored by a script stays
    v.clearuql();
    EXPECT_EQ(value(v), "counter");
    put(v, "counter");
    v.clearuql();
    EXPECT_EQ(value(v), "counter");
    // This is a view too, so it is the capital letter that keeps it: the comparison with the name
    // is case-sensitive.
    v.sets("Counter");                  // not its name
    v.clearuql();
    EXPECT_EQ(value(v), "Counter");
}

TEST_F(VariableTest, DollarNamesMirrorTheEnvironment)
{
    // Removes a value left in the process environment, which is shared with whatever else runs in
    // this program.
    unsetenv("HXVARTEST");
    HXVariable v("$HXVARTEST");
    put(v, "one");
    ASSERT_NE(getenv("HXVARTEST"), nullptr);
    EXPECT_STREQ(getenv("HXVARTEST"), "one");
    put(v, "+two", true);
    EXPECT_STREQ(getenv("HXVARTEST"), "one+two");

    HXExecPoint ep;
    ep.setnvalue(4.5);
    ASSERT_TRUE(v.set(ep, HXString(), false, false, false));
    EXPECT_STREQ(getenv("HXVARTEST"), "4.5");
    // The environment holds text, so the number had to be formatted; the variable keeps that text
    // beside the number.
    EXPECT_EQ(v.getformat(), VF_BOTH);

    // Environment variables hold no arrays: an element store sets the value itself.
    ep.setsvalue("elem");
    ASSERT_TRUE(v.set(ep, "k", true, false, false));
    EXPECT_FALSE(v.isarray());
    EXPECT_STREQ(getenv("HXVARTEST"), "elem");

    v.dofree(ep, false);
    // Deleting the variable removes the environment entry itself and does not just leave it empty.
    EXPECT_EQ(getenv("HXVARTEST"), nullptr);
    EXPECT_TRUE(v.isclear());

    // "$1" is a command-line argument, not the environment.
    unsetenv("1");
    HXVariable arg("$1");
    put(arg, "arg");
    EXPECT_EQ(getenv("1"), nullptr);
}

TEST_F(VariableTest, CopiesAreDeepAndReverseEachChain)
{
    HXVariable *a = makearray({"a", "i", "b"});
    // "a" and "i" share bucket 1 with the newer "i" first, while "b" is in bucket 2.
    EXPECT_EQ(keys(*a), "i\na\nb");
    HXVariable c(*a);
    EXPECT_TRUE(c.isarray());
    // The copy walks each chain from its head and puts every entry at the head of the new chain,
    // so i, a becomes a, i. Code that relies on key order must allow for this after a copy.
    EXPECT_EQ(keys(c), "a\ni\nb");
    EXPECT_EQ(c.gettablesize(), a->gettablesize());
    EXPECT_EQ(c.getkeysize(), a->getkeysize());
    putelement(*a, "a", "changed");
    EXPECT_EQ(element(c, "a"), "=a");
    delete a;
    EXPECT_EQ(element(c, "i"), "=i");

    // The clone is handed to n through setname and not deleted here. The copy m needs name bytes
    // of its own, since both variables are destroyed when the test ends and n may go first or
    // last.
    char *owned = HXString("owned").clone();
    HXVariable n("view");
    n.setname(owned);
    HXVariable m(n);
    EXPECT_NE(m.getname().getstring(), n.getname().getstring());
    EXPECT_EQ(text(m.getname()), "owned");
}

TEST_F(VariableTest, TakeTableMovesTheArray)
{
    HXVariable *a = makearray({"1", "2"});
    HXVariable b("b");
    put(b, "scalar");
    // The table changes hands and b's scalar is dropped. The source stays a valid variable without
    // an array, and the caller still has to delete it.
    b.taketable(a);
    EXPECT_TRUE(b.isarray());
    EXPECT_EQ(keys(b), "1\n2");
    EXPECT_EQ(extents(b), "1,2");
    EXPECT_EQ(a->gettable(), nullptr);
    EXPECT_FALSE(a->isarray());
    delete a;
}

TEST_F(VariableTest, ElementWalks)
{
    std::vector<std::string> ks;
    for (int i = 12; i >= 1; i--)
        ks.push_back(std::to_string(i));
    HXVariable *v = makearray(ks);
    // The numeric walk below counts through the keys from the low extent, so the array must have
    // no gaps.
    ASSERT_TRUE(v->isnumeric());
    // The caller keeps the position: index starts at 0 with a null entry, and both go back in with
    // each call. index has to be reset before a new walk.
    uint4 index = 0;
    std::string numeric;
    for (_HXHashentry *e = v->getnextelement(index, nullptr, true); e != nullptr;
         e = v->getnextelement(index, e, true))
        numeric += text(e->string) + " ";
    EXPECT_EQ(numeric, "=1 =2 =3 =4 =5 =6 =7 =8 =9 =10 =11 =12 ");

    index = 0;
    std::string walked;
    for (_HXHashentry *e = v->getnextelement(index, nullptr, false); e != nullptr;
         e = v->getnextelement(index, e, false))
        walked += std::string(e->getkey()) + "\n";
    // The unsorted walk visits entries in the order getkeys lists them; the newline is added
    // because the list has none at its end.
    EXPECT_EQ(walked, keys(*v) + "\n");
    delete v;

    HXVariable empty("e");
    index = 0;
    EXPECT_EQ(empty.getnextelement(index, nullptr, false), nullptr);
}

TEST_F(VariableTest, KeyListPointers)
{
    HXVariable *v = makearray({"b", "a", "c"});
    char *list[2];
    // Three keys and room for two: the result is the number of pointers written, so the array is
    // not overrun. The names are read before the variable is deleted.
    EXPECT_EQ(v->getkeys(list, 2), 2u);
    EXPECT_STREQ(list[0], "a");
    EXPECT_STREQ(list[1], "b");
    delete v;
}

// The stack-file form.

std::vector<unsigned char> save(HXVariable &v, IO_stat expect = IO_NORMAL)
{
    // savekeys writes to a real temporary file here, and the bytes are then read back raw, so the
    // tests see exactly what reached the file.
    FILE *f = tmpfile();
    IO_header stream(f, 0, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(v.savekeys(&stream), expect);
    // Pushes out what is still buffered before the file is read from its start.
    fflush(f);
    std::vector<unsigned char> bytes;
    rewind(f);
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back((unsigned char)c);
    fclose(f);
    return bytes;
}

IO_stat load(HXVariable &v, std::vector<unsigned char> bytes)
{
    // The stream reads from memory, with no file. The vector is taken by value, so nothing done to
    // the buffer reaches the caller's bytes, which some tests compare again later.
    IO_header stream(nullptr, 0, 0, nullptr, (char *)bytes.data(), (uint4)bytes.size(), 0);
    return v.loadkeys(&stream);
}

std::vector<unsigned char> bytes(const std::string &s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

TEST_F(VariableTest, SavekeysWritesBigEndianRecordsInKeyOrder)
{
    HXVariable v("props");
    putelement(v, "a", "x");
    HXExecPoint ep;
    ep.setsvalue("0.00");
    ep.setnumberformat();               // the script's format does not reach the file
    ep.setnvalue(2.5);
    ASSERT_TRUE(v.set(ep, "b", true, false, false));
    putnumber(v, "c", 1.0 / 3.0);
    // A 4-byte count comes first. Each record is a key length that includes the final zero, the
    // key with that zero, a 2-byte value length and the value: "\2a\0\0\1x" is key "a", value "x".
    // Lengths are passed to std::string because of the zeros inside, and literals are split where
    // a following digit would join the escape.
    std::vector<unsigned char> expect = bytes(std::string("\0\0\0\3", 4)
        + std::string("\2a\0\0\1x", 6) + std::string("\2b\0\0\3" "2.5", 8)
        + std::string("\2c\0\0\x08" "0.333333", 13));
    EXPECT_EQ(save(v), expect);

    HXVariable back("back");
    EXPECT_EQ(load(back, expect), IO_NORMAL);
    EXPECT_TRUE(back.isarray());
    EXPECT_EQ(keys(back), "a\nb\nc");
    EXPECT_EQ(element(back, "b"), "2.5");
    EXPECT_EQ(element(back, "c"), "0.333333");
    EXPECT_EQ(back.getdimensions(), 0);
    EXPECT_EQ(extents(back), "");       // loaded arrays carry no extents
    EXPECT_EQ(save(back), expect);
}

TEST_F(VariableTest, LoadedArraysSaveAgainInTheOrderRead)
{
    // Keys that share buckets must come back in the order the file lists them, or a stack
    // saved, read and saved again changes.
    for (int count : {7, 100}) {
        // The factor 7919 scatters the numbers modulo 1000 without repeating one. With 100 keys
        // the reader's table may differ in size from the writer's, so the first file need not
        // match the second; the order has to be stable from the second file on.
        HXVariable v("v");
        for (int i = 0; i < count; i++)
            putelement(v, "key" + std::to_string(i * 7919 % 1000), "x");
        std::vector<unsigned char> first = save(v);
        HXVariable back("back");
        ASSERT_EQ(load(back, first), IO_NORMAL);
        std::vector<unsigned char> second = save(back);
        HXVariable again("again");
        ASSERT_EQ(load(again, second), IO_NORMAL);
        EXPECT_EQ(save(again), second) << count;
        if (count == 7) {
            EXPECT_EQ(second, first);   // the same table size: the writer's own order
        }
    }
}

TEST_F(VariableTest, SavekeysEdgeRecords)
{
    HXVariable none("none");
    // A variable without an array still writes its 4-byte count of zero, so a reader finds a
    // header there.
    EXPECT_EQ(save(none), bytes(std::string(4, '\0')));

    // A long value makes every length field 4 bytes.
    HXVariable v("v");
    // 70000 is more than two bytes can count (65535). The header then carries 0x40 in its first
    // byte, and 70000 is written as 00 01 11 70; even the one-byte value of "b" gets a 4-byte
    // length.
    putelement(v, "a", std::string(70000, 'q'));
    putelement(v, "b", "s");
    std::vector<unsigned char> out = save(v);
    ASSERT_EQ(out.size(), 4u + (3 + 4 + 70000) + (3 + 4 + 1));
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 11),
              bytes(std::string("\x40\0\0\2\2a\0\0\1\x11\x70", 11)));
    EXPECT_EQ(std::vector<unsigned char>(out.end() - 8, out.end()),
              bytes(std::string("\2b\0\0\0\0\1s", 8)));
    HXVariable back("back");
    EXPECT_EQ(load(back, out), IO_NORMAL);
    EXPECT_EQ(element(back, "a"), std::string(70000, 'q'));

    // A key longer than 254 bytes keeps its first 254.
    HXVariable k("k");
    std::string longkey(300, 'k');
    putelement(k, longkey, "v");
    out = save(k);
    ASSERT_EQ(out.size(), 4u + 1 + 255 + 2 + 1);
    // The length byte counts the final zero, so its maximum of 255 leaves 254 characters. The key
    // starts at byte 5 and its zero is at 4 + 255 = 259.
    EXPECT_EQ(out[4], 255);
    EXPECT_EQ(out[4 + 255], 0);
    HXVariable kb("kb");
    EXPECT_EQ(load(kb, out), IO_NORMAL);
    EXPECT_EQ(keys(kb), std::string(254, 'k'));
}

TEST_F(VariableTest, LoadkeysOfHeaderZeroAddsNoArray)
{
    HXVariable v("v");
    put(v, "kept");
    EXPECT_EQ(load(v, bytes(std::string(4, '\0'))), IO_NORMAL);
    EXPECT_FALSE(v.isarray());
    EXPECT_EQ(value(v), "kept");
    // Two bytes are too few for the count, which is an end of file and not an empty array.
    EXPECT_EQ(load(v, bytes(std::string(2, '\0'))), IO_EOF);
}

TEST_F(VariableTest, LoadkeysOfTruncatedOrLyingDataStopsSafely)
{
    std::string whole = std::string("\0\0\0\3", 4) + std::string("\2a\0\0\1x", 6)
        + std::string("\2b\0\0\2yz", 7) + std::string("\2c\0\0\1w", 6);
    // Data that ends early keeps what was read so far: once a key is complete its element is
    // added, even if the value length or the value is cut off. A count or length from the file
    // must not decide how much memory is taken. The length 0xFFFFFFFF is tried as well because one
    // more byte would wrap it to 0 in 32 bits.
    struct {
        std::string data;
        IO_stat stat;
        const char *keys;
        uint4 maxbuckets;
    } cases[] = {
        {whole, IO_NORMAL, "a\nb\nc", 8},
        {whole.substr(0, 4 + 6 + 5), IO_EOF, "a\nb", 8},        // inside b's value
        {whole.substr(0, 4 + 6 + 2), IO_EOF, "a", 8},           // inside b's key
        {whole.substr(0, 4 + 6 + 3), IO_EOF, "a\nb", 8},        // before b's length
        // A count of 2^30 - 1 over three elements: no table for a billion.
        {std::string("\x3F\xFF\xFF\xFF", 4) + whole.substr(4), IO_EOF, "a\nb\nc", 8},
        // A 4-byte value length of nearly 4 GB over a few bytes.
        {std::string("\x40\0\0\1\2a\0\xFF\xFF\xFF\xF0zz", 13), IO_EOF, "a", 8},
        {std::string("\x40\0\0\1\2a\0\xFF\xFF\xFF\xFFzz", 13), IO_EOF, "a", 8},
    };
    for (const auto &c : cases) {
        HXVariable v("v");
        EXPECT_EQ(load(v, bytes(c.data)), c.stat) << c.keys;
        EXPECT_EQ(keys(v), c.keys);
        EXPECT_LE(v.gettablesize(), c.maxbuckets);
    }

    // Many real elements behind a lying count still all arrive, in a grown table.
    std::string many = "\x3F\xFF\xFF\xFF";
    for (int i = 0; i < 100; i++)
        many += std::string("\1\0\0\0", 4);
    HXVariable v("v");
    EXPECT_EQ(load(v, bytes(many)), IO_EOF);
    // Each 4-byte record is an empty key with an empty value, and all 100 stay as separate
    // elements: loading adds records without looking for an equal key. The table grows with the
    // elements that arrive, not with the count in the header.
    EXPECT_EQ(v.getfilled(), 100u);
    EXPECT_LE(v.gettablesize(), 256u);
}

TEST_F(VariableTest, LoadkeysEmptyKeysCountInTheKeyList)
{
    // Key length 0 and key length 1 both give the empty key.
    std::string data = std::string("\0\0\0\2", 4) + std::string("\0\0\1a", 4)
        + std::string("\2b\0\0\0", 5);
    HXVariable v("v");
    EXPECT_EQ(load(v, bytes(data)), IO_NORMAL);
    EXPECT_EQ(v.getfilled(), 2u);
    // The empty key shows as an empty first line, so the list starts with the newline that
    // separates it from "b".
    EXPECT_EQ(keys(v), "\nb");
    EXPECT_EQ(element(v, ""), "a");
}

TEST_F(VariableTest, EncipheredRoundTrip)
{
    static const char key[] = "k3y-8chr";
    HXVariable v("v");
    putelement(v, "name", "secret value");
    // An empty value is included because the cipher then has no bytes to work on.
    putelement(v, "e", "");
    HXstackkey = key;
    std::vector<unsigned char> out = save(v);
    ASSERT_GE(out.size(), 4u);
    // The top bit of the first header byte marks the array as enciphered. Together with 0x40 for
    // long lengths, this leaves 30 bits for the count.
    EXPECT_EQ(out[0] & 0x80, 0x80);
    std::string all(out.begin(), out.end());
    EXPECT_EQ(all.find("secret"), std::string::npos);
    HXVariable back("back");
    EXPECT_EQ(load(back, out), IO_NORMAL);
    EXPECT_EQ(element(back, "name"), "secret value");
    EXPECT_EQ(element(back, "e"), "");
    EXPECT_EQ(keys(back), keys(v));

    // Without the key the bytes are taken as stored.
    HXstackkey = nullptr;
    HXVariable raw("raw");
    // Loading still succeeds with two elements, so the lengths must be readable without the key;
    // only the content of the value differs.
    EXPECT_EQ(load(raw, out), IO_NORMAL);
    EXPECT_EQ(raw.getfilled(), 2u);
    EXPECT_NE(element(raw, "name"), "secret value");
}

// Variable references.

struct Refcase {
    const char *script;     // what follows the variable's name
    Parse_stat stat;
    const char *key;        // the element a store reaches; none for the variable
    const char *error;      // the parse-error list after the parse
};

TEST_F(VariableTest, VarrefKeys)
{
    Refcase cases[] = {
        {"", PS_NORMAL, nullptr, ""},
        {" into x", PS_NORMAL, nullptr, ""},
        {"[\"k\"]", PS_NORMAL, "k", ""},
        {"[1,2]", PS_NORMAL, "1,2", ""},
        {"[\"1,2\"]", PS_NORMAL, "1,2", ""},
        {"{3]", PS_NORMAL, "3", ""},            // either bracket closes either
        {"[\"a\" & 1}", PS_NORMAL, "a1", ""},
    };
    // Each case parses the text after the name, then stores through the reference and looks at the
    // variable itself, which shows where the store went. Expressions separated by a comma form one
    // key, so [1,2] and ["1,2"] reach the same element.
    for (const auto &c : cases) {
        HXperror->clear();
        HXVariable v("v");
        HXVarref r(&v);
        HXScriptPoint sp{HXString(c.script)};
        EXPECT_EQ(r.parsearray(sp), c.stat) << c.script;
        EXPECT_EQ(text(HXperror->getsvalue()), c.error) << c.script;
        HXExecPoint ep;
        ep.setsvalue("stored");
        ASSERT_EQ(r.set(ep, false), ES_NORMAL) << c.script;
        if (c.key == nullptr) {
            EXPECT_FALSE(v.isarray()) << c.script;
            EXPECT_EQ(r.getvar(), &v);
            EXPECT_EQ(value(v), "stored");
        } else {
            EXPECT_TRUE(v.isarray()) << c.script;
            EXPECT_EQ(v.gettablesize(), 8u);
            // getvar gives the variable only when there is no key, so a caller cannot take the
            // whole variable for the element.
            EXPECT_EQ(r.getvar(), nullptr);
            EXPECT_EQ(keys(v), c.key) << c.script;
            ASSERT_EQ(r.eval(ep), ES_NORMAL);
            EXPECT_EQ(text(ep.getsvalue()), "stored");
        }
    }
    // Without a key the next token is left for the caller.
    HXVariable v("v");
    HXVarref r(&v);
    HXScriptPoint sp{HXString("into x")};
    ASSERT_EQ(r.parsearray(sp), PS_NORMAL);
    Symbol_type type;
    // The parser has to look at a token to find out that there is no bracket; reading "into" here
    // shows that the token was given back.
    ASSERT_EQ(sp.next(type), PS_NORMAL);
    EXPECT_EQ(text(sp.gettoken()), "into");
}

TEST_F(VariableTest, VarrefKeyErrors)
{
    // 441 is the code when no key expression can be read, 442 when a key was read but no closing
    // bracket follows it.
    struct {
        const char *script;
        const char *code;
    } cases[] = {
        {"[1", "442"},
        {"[1 2]", "442"},
        {"[", "441"},
        {"[)]", "441"},
    };
    for (const auto &c : cases) {
        HXperror->clear();
        HXVariable v("v");
        HXVarref r(&v);
        HXScriptPoint sp{HXString(c.script)};
        EXPECT_EQ(r.parsearray(sp), PS_ERROR) << c.script;
        std::string errors = text(HXperror->getsvalue());
        // The failing construct's code comes after any inner one.
        size_t lastline = errors.rfind('\n');
        std::string last = errors.substr(lastline == std::string::npos ? 0 : lastline + 1);
        EXPECT_EQ(last.substr(0, last.find(',')), c.code) << c.script << ": " << errors;
    }
}

TEST_F(VariableTest, VarrefReadsDeletesAndClears)
{
    HXVariable v("v");
    HXVarref plain(&v);
    HXVarref keyed(&v);
    HXScriptPoint sp{HXString("[\"k\"]")};
    ASSERT_EQ(keyed.parsearray(sp), PS_NORMAL);

    HXExecPoint ep;
    ASSERT_EQ(keyed.eval(ep), ES_NORMAL);          // never stored
    EXPECT_EQ(text(ep.getsvalue()), "");
    // Reading through a key must not turn an unused variable into an array.
    EXPECT_TRUE(v.isclear());

    put(v, "scalar");
    ASSERT_EQ(keyed.dofree(ep), ES_NORMAL);        // not an array: unchanged
    EXPECT_EQ(value(v), "scalar");

    ep.setsvalue("one");
    ASSERT_EQ(keyed.set(ep, false), ES_NORMAL);
    ep.setsvalue("+two");
    ASSERT_EQ(keyed.set(ep, true), ES_NORMAL);
    ASSERT_EQ(keyed.eval(ep), ES_NORMAL);
    EXPECT_EQ(text(ep.getsvalue()), "one+two");
    ASSERT_EQ(plain.eval(ep), ES_NORMAL);
    EXPECT_EQ(ep.getformat(), VF_ARRAY);
    // Evaluating the whole array hands out a pointer to the variable and copies nothing, so ep
    // depends on v staying in place.
    EXPECT_EQ(ep.getarray(), &v);

    ASSERT_EQ(keyed.dofree(ep), ES_NORMAL);
    // "k" was the one element, so deleting it clears the variable and leaves no empty table
    // behind.
    EXPECT_TRUE(v.isclear());

    ep.setsvalue("again");
    ASSERT_EQ(keyed.set(ep, false), ES_NORMAL);
    keyed.clear();                                  // the whole variable, key or not
    EXPECT_TRUE(v.isclear());
    EXPECT_TRUE(v.isfree());

    put(v, "x");
    ASSERT_EQ(plain.dofree(ep), ES_NORMAL);
    EXPECT_TRUE(v.isclear());
}

} // namespace
