// Whole-array operations: split, combine, transpose, matrix product, element-wise
// arithmetic, union, intersection and the split of old property sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../testutil.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXVariable.h"

namespace {

// factorarray reports its failures in the global HXeerror, so the list must exist before a test
// runs. A list that is already there is used as it is, and otherwise the fixture makes one for the
// length of the test.
class ArrayTest : public ::testing::Test {
protected:
    // Set only when SetUp made the list, so that TearDown never deletes one that belongs to
    // somebody else.
    bool ownerrors = false;

    void SetUp() override
    {
        if (HXeerror == nullptr) {
            HXeerror = new HXError;
            ownerrors = true;
        }
        // A list that was already there may hold errors from earlier work, and the tests compare
        // its whole text.
        HXeerror->clear();
    }
    void TearDown() override
    {
        if (ownerrors) {
            delete HXeerror;
            // The pointer is global: left dangling, it would make the next SetUp skip creating a
            // list and clear a deleted one.
            HXeerror = nullptr;
        }
    }
};

// The whole error list as text, "" when nothing was recorded. A single error reads like "153,0,0",
// the code first.
std::string errors()
{
    return text(HXeerror->getsvalue());
}

// Sets the variable as a whole: the key is empty and the flag after it is false. ASSERT_TRUE needs
// a void function, and a failure leaves only this helper, so the calling test goes on.
void put(HXVariable &v, const std::string &value)
{
    HXExecPoint ep;
    ep.setsvalue(HXString(value.data(), (uint4)value.size()));
    ASSERT_TRUE(v.set(ep, HXString(), false, false, false));
}

// Sets one element: the flag after the key is true here, where put passes false.
void putelement(HXVariable &v, const std::string &key, const std::string &value)
{
    HXExecPoint ep;
    ep.setsvalue(HXString(value.data(), (uint4)value.size()));
    ASSERT_TRUE(v.set(ep, HXString(key.data(), (uint4)key.size()), true, false, false));
}

// Stores the element as a number and not as text, so that combine has to format it itself.
void putnumber(HXVariable &v, const std::string &key, real8 n)
{
    HXExecPoint ep;
    ep.setnvalue(n);
    ASSERT_TRUE(v.set(ep, HXString(key.data(), (uint4)key.size()), true, false, false));
}

std::string value(HXVariable &v)
{
    HXExecPoint ep;
    v.eval(ep, false);
    return text(ep.getsvalue());
}

std::string keys(HXVariable &v)
{
    HXExecPoint ep;
    // EXPECT and not ASSERT, because a fatal assertion cannot return from a function that has a
    // result.
    EXPECT_TRUE(v.getkeys(ep));
    return text(ep.getsvalue());
}

// The elements as key=value, in key order.
std::string contents(HXVariable &v)
{
    // The map sorts by bytes, so the expected strings do not depend on the order of the hash
    // table: "10" comes before "9", and "X" before "x".
    std::map<std::string, std::string> m;
    uint4 index = 0;
    // Each step hands back the entry just visited together with index; a null entry starts the
    // walk.
    for (_HXHashentry *e = v.getnextelement(index, nullptr, false); e != nullptr;
         e = v.getnextelement(index, e, false)) {
        std::string t;
        if (e->format == VF_NUMBER) {
            char b[400];
            // Fifteen digits show results such as 0.25 or 58 in their short form. A difference in
            // the last bits of a number does not show here.
            snprintf(b, sizeof b, "%.15g", e->number);
            // An undefined element prints like an empty one, as "key=".
            t = b;
        } else if (e->format != VF_UNDEFINED)
            t = text(e->string);
        // The key is taken by its length, without relying on a terminator.
        m[std::string(e->getkey(), e->keylength)] = t;
    }
    std::string out;
    for (const auto &kv : m)
        out += (out.empty() ? "" : " ") + kv.first + "=" + kv.second;
    return out;
}

// An array of "key=value" pairs separated by spaces.
HXVariable *makearray(const std::string &pairs)
{
    // The caller owns the new variable and has to delete it.
    HXVariable *v = new HXVariable("a");
    size_t at = 0;
    while (at < pairs.size()) {
        size_t end = pairs.find(' ', at);
        // No space follows the last pair. It ends at the end of the text, and at then moves past
        // the size, which ends the loop.
        if (end == std::string::npos)
            end = pairs.size();
        std::string pair = pairs.substr(at, end - at);
        // The first "=" ends the key and the rest is the value, so "k=" gives an empty value.
        // Every pair needs its "=": without one, the whole pair would become both key and value.
        size_t eq = pair.find('=');
        putelement(*v, pair.substr(0, eq), pair.substr(eq + 1));
        at = end + 1;
    }
    return v;
}

// With 0 as the second delimiter the pieces get the keys 1, 2, 3 in order. With a real one, each
// piece is cut into key and value at its first occurrence, so "a=b=c" gives the key a and the
// value "b=c".
TEST_F(ArrayTest, Split)
{
    struct {
        const char *text;
        char first;
        char second;
        const char *contents;
        uint4 count;
    } cases[] = {
        {"a,b,c", ',', 0, "1=a 2=b 3=c", 3},
        {"a,b,", ',', 0, "1=a 2=b", 2},           // no empty last element
        {"a,,b", ',', 0, "1=a 2= 3=b", 3},
        {",", ',', 0, "1=", 1},
        {"", ',', 0, "", 0},
        {"k1=v1,k2=v2", ',', '=', "k1=v1 k2=v2", 2},
        {"k1=v1,solo", ',', '=', "k1=v1 solo=", 2},
        {"x=1,x=2", ',', '=', "x=2", 1},          // the last value wins
        {"x=1,X=2", ',', '=', "X=2 x=1", 2},      // keys match with case
        {"a=b=c", ',', '=', "a=b=c", 1},          // only the first second delimiter
        {"n\tone\nm\ttwo\n", '\n', '\t', "m=two n=one", 2},
    };
    for (const auto &c : cases) {
        HXVariable v("v");
        put(v, c.text);
        v.split(c.first, c.second);
        // Even an empty text must leave an array, one with no elements.
        EXPECT_TRUE(v.isarray()) << c.text;
        EXPECT_EQ(v.getfilled(), c.count) << c.text;
        EXPECT_EQ(contents(v), c.contents) << c.text;
        EXPECT_TRUE(v.isfree());
    }
    // A number is split as its text.
    HXVariable n("n");
    HXExecPoint ep;
    ep.setnvalue(1.25);
    ASSERT_TRUE(n.set(ep, HXString(), false, false, false));
    n.split('.', 0);
    EXPECT_EQ(contents(n), "1=1 2=25");
    // An array has no text of its own and stays as it is.
    HXVariable *a = makearray("p=1 q=2");
    a->split(',', 0);
    EXPECT_EQ(contents(*a), "p=1 q=2");
    delete a;
}

// The pairs go in as b, a, c and come back as a, b, c: combine orders by key, so the round trip
// keeps the pairs but not their order.
TEST_F(ArrayTest, SplitThenCombineRoundTrips)
{
    HXVariable v("v");
    put(v, "b=2&a=1&c=3");
    v.split('&', '=');
    HXExecPoint ep;
    v.combine('&', '=', ep);
    EXPECT_FALSE(v.isarray());
    EXPECT_EQ(value(v), "a=1&b=2&c=3");
}

// With 0 as the second delimiter the keys are left out: 10=x 9=y 1=z gives "z,x,y". With a comma
// there and a line feed between elements, the first line is "1,z".
TEST_F(ArrayTest, Combine)
{
    struct {
        const char *pairs;
        char first;
        char second;
        const char *text;
    } cases[] = {
        {"10=x 9=y 1=z", ',', 0, "z,x,y"},                 // keys in text order 1, 10, 9
        {"10=x 9=y 1=z", '\n', ',', "1,z\n10,x\n9,y"},
        {"k=", ',', ':', "k:"},
        {"b=B a=A", '\t', 0, "A\tB"},
    };
    for (const auto &c : cases) {
        HXVariable *v = makearray(c.pairs);
        HXExecPoint ep;
        v->combine(c.first, c.second, ep);
        EXPECT_EQ(value(*v), c.text) << c.pairs;
        EXPECT_EQ(v->getformat(), VF_STRING);
        // The variable is a plain string afterwards and must not hold on to its hash table.
        EXPECT_EQ(v->gettable(), nullptr);
        delete v;
    }
    // Without an array nothing changes.
    HXVariable s("s");
    put(s, "plain");
    HXExecPoint ep;
    s.combine(',', 0, ep);
    EXPECT_EQ(value(s), "plain");
}

// All digits of a whole number. For 1e300 that is 301 digits, which fits the buffer of 400.
std::string exact(real8 n)
{
    char b[400];
    snprintf(b, sizeof b, "%.0f", n);
    return b;
}

TEST_F(ArrayTest, CombineFormatsNumbersWithTheScriptsFormat)
{
    struct {
        const char *format;
        real8 number;
        std::string text;
    } cases[] = {
        {"0.######", 2.5, "k=2.5"},
        {"0.00", 2.5, "k=2.50"},
        // Far longer than any fixed allowance per element.
        {"0.######", 1e300, "k=" + exact(1e300)},
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000",
         0.5, "k=0.5" + std::string(75, '0')},
        {"00000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000", 7, "k=" + std::string(99, '0') + "7"},
    };
    for (const auto &c : cases) {
        HXVariable v("v");
        putnumber(v, "k", c.number);
        HXExecPoint ep;
        // The format is first the value of ep, and setnumberformat, which takes no argument, then
        // makes it the number format. combine gets it through the same ep.
        ep.setsvalue(c.format);
        ep.setnumberformat();
        v.combine(',', '=', ep);
        EXPECT_EQ(value(v), c.text) << c.format;
    }
    // Many long numbers in one result.
    HXVariable v("v");
    for (int i = 0; i < 50; i++)
        putnumber(v, std::to_string(i), 1e300);
    HXExecPoint ep;
    v.combine(',', 0, ep);
    // Fifty numbers of 301 digits and the 49 commas between them: 15099 characters.
    EXPECT_EQ(value(v).size(), 50u * exact(1e300).size() + 49);
}

// The two parts of each key change places, so 2,1=d becomes 1,2=d, and numbering from 0 is kept.
// The source must fill its extents: 1,1 1,2 2,1 spans two by two, but has only three of the four
// elements.
TEST_F(ArrayTest, Transpose)
{
    struct {
        const char *source;
        bool ok;
        const char *result;
    } cases[] = {
        {"1,1=a 1,2=b 1,3=c 2,1=d 2,2=e 2,3=f", true,
         "1,1=a 1,2=d 2,1=b 2,2=e 3,1=c 3,2=f"},
        {"0,5=p 1,5=q", true, "5,0=p 5,1=q"},
        {"1,1=a 1,2=b 2,1=c", false, ""},                  // a missing element
        {"1=a 2=b", false, ""},                            // one dimension
        {"1,1=a x=b", false, ""},                          // not numeric
        {"1,1=a 01,2=b", false, ""},                       // extents fill, keys do not
    };
    for (const auto &c : cases) {
        HXVariable *s = makearray(c.source);
        HXVariable t("t");
        EXPECT_EQ(t.transpose(*s), c.ok) << c.source;
        // After a failure only the return value is checked; the test expects nothing of the
        // target's contents.
        if (c.ok) {
            EXPECT_EQ(contents(t), c.result) << c.source;
            EXPECT_TRUE(t.isarray());
        }
        delete s;
    }
    // In place.
    HXVariable *s = makearray("1,1=a 1,2=b");
    // Source and target are the same variable here, so the result must not overwrite elements that
    // are still to be read.
    ASSERT_TRUE(s->transpose(*s));
    EXPECT_EQ(contents(*s), "1,1=a 2,1=b");
    delete s;
}

// The columns of the first must match the rows of the second. In the first case element 1,1 is 1*7
// + 2*9 + 3*11 = 58.
TEST_F(ArrayTest, MatrixMultiply)
{
    struct {
        const char *a;
        const char *b;
        bool ok;
        const char *result;
    } cases[] = {
        {"1,1=1 1,2=2 1,3=3 2,1=4 2,2=5 2,3=6", "1,1=7 1,2=8 2,1=9 2,2=10 3,1=11 3,2=12",
         true, "1,1=58 1,2=64 2,1=139 2,2=154"},
        {"1,1=2", "1,1=0.5", true, "1,1=1"},
        // The shared dimension numbered from different lows.
        {"0,1=1 0,2=2 1,1=3 1,2=4 2,1=5 2,2=6", "1,1=1 1,2=1", false, ""},
        {"1,1=1 1,2=2", "1,1=1 1,2=1", false, ""},         // 2 columns, 1 row
        {"1,1=1 1,2=x", "1,1=1 2,1=1", false, ""},         // not a number
        {"1,1=1", "1=1", false, ""},
    };
    for (const auto &c : cases) {
        HXVariable *a = makearray(c.a);
        HXVariable *b = makearray(c.b);
        HXVariable m("m");
        EXPECT_EQ(m.matrixmultiply(*a, *b), c.ok) << c.a << " x " << c.b;
        if (c.ok) {
            EXPECT_EQ(contents(m), c.result) << c.a;
        }
        delete a;
        delete b;
    }
    // One rounding per step: -1 + 0.1 * 10 keeps the product's low bits.
    HXVariable *a = makearray("1,1=-1 1,2=0.1");
    HXVariable *b = makearray("1,1=1 2,1=10");
    HXVariable m("m");
    ASSERT_TRUE(m.matrixmultiply(*a, *b));
    HXExecPoint ep;
    // With true as its second argument, eval takes the key from ep and puts the element's value in
    // its place.
    ep.setsvalue("1,1");
    m.eval(ep, true);
    // Compared as numbers and not through contents. With a single rounding the result is about
    // 5.55e-17; rounding 0.1 * 10 first would give exactly 1, and the sum would be 0.
    EXPECT_EQ(ep.getnvalue(), std::fma(0.1, 10.0, -1.0));
    // Squaring in place.
    HXVariable *sq = makearray("1,1=1 1,2=1 2,1=0 2,2=1");
    // One variable is both factors and the target, so every product must be read before the result
    // replaces it.
    ASSERT_TRUE(sq->matrixmultiply(*sq, *sq));
    EXPECT_EQ(contents(*sq), "1,1=1 1,2=2 2,1=0 2,2=1");
    delete sq;
    delete a;
    delete b;
}

// O_DIV cuts towards zero, so -7 by 2 gives -3, and O_MOD keeps the sign of the left side: -7 by
// 2.5 leaves -2. A divisor of zero records 153 and an overflow such as 1e300 * 1e300 records 302.
// After any failure the array reads as before.
TEST_F(ArrayTest, FactorWithANumber)
{
    struct {
        Operators op;
        real8 operand;
        const char *before;
        bool ok;
        const char *after;
        const char *error;
    } cases[] = {
        {O_PLUS, 1, "a=1 b=2", true, "a=2 b=3", ""},
        {O_MINUS, 0.5, "a=1", true, "a=0.5", ""},
        {O_TIMES, 3, "a=2 b=-1", true, "a=6 b=-3", ""},
        {O_OVER, 4, "a=1", true, "a=0.25", ""},
        {O_DIV, 2, "a=7 b=-7", true, "a=3 b=-3", ""},
        {O_MOD, 2, "a=7 b=-7", true, "a=1 b=-1", ""},
        {O_MOD, 2.5, "a=-7", true, "a=-2", ""},
        {O_OVER, 0, "a=-5", false, "a=-5", "153,0,0"},
        {O_DIV, 0, "a=0", false, "a=0", "153,0,0"},
        {O_MOD, 0, "a=3", false, "a=3", "153,0,0"},
        {O_TIMES, 1e300, "a=1e300", false, "a=1e300", "302,0,0"},
        {O_PLUS, 1, "a=1 b=x", false, "a=1 b=x", ""},       // not a number: no code
        // Every element fails or none changes.
        {O_TIMES, 1e300, "a=1 b=2 c=3 d=1e300", false, "a=1 b=2 c=3 d=1e300", "302,0,0"},
    };
    for (const auto &c : cases) {
        // The list collects errors, so one case's code would otherwise show up in the next.
        HXeerror->clear();
        HXVariable *v = makearray(c.before);
        HXExecPoint ep;
        ep.setnvalue(c.operand);
        EXPECT_EQ(v->factorarray(ep, c.op), c.ok) << c.before << " op " << c.op;
        EXPECT_EQ(contents(*v), c.after) << c.before << " op " << c.op;
        EXPECT_EQ(errors(), c.error) << c.before << " op " << c.op;
        delete v;
    }
}

// The two sides are not treated alike. A left element without a partner stays as it is, but a
// right element whose key is missing on the left fails the whole operation. Keys match without
// case, and the left spelling stays: A=2 times a=3 gives A=6.
TEST_F(ArrayTest, FactorElementByElement)
{
    struct {
        Operators op;
        const char *left;
        const char *right;
        bool ok;
        const char *after;
    } cases[] = {
        {O_PLUS, "a=1 b=2", "a=10 b=20", true, "a=11 b=22"},
        {O_PLUS, "a=1 b=2 c=3", "a=10", true, "a=11 b=2 c=3"},   // c has no partner
        {O_PLUS, "a=1 b=2", "a=10 z=1", false, "a=1 b=2"},       // z is missing left
        {O_TIMES, "A=2", "a=3", true, "A=6"},                    // keys without case
        {O_OVER, "a=1 b=2", "a=1 b=0", false, "a=1 b=2"},        // all or nothing
    };
    for (const auto &c : cases) {
        HXVariable *l = makearray(c.left);
        HXVariable *r = makearray(c.right);
        HXExecPoint ep;
        // The right array travels in ep, the same way as a single number does in
        // FactorWithANumber.
        r->eval(ep, false);
        EXPECT_EQ(l->factorarray(ep, c.op), c.ok) << c.left << " / " << c.right;
        EXPECT_EQ(contents(*l), c.after) << c.left << " / " << c.right;
        delete l;
        delete r;
    }
    // An array combined with itself.
    HXVariable *v = makearray("a=2 b=3");
    HXExecPoint ep;
    // ep now stands for the very array that is about to change. Each element must be squared from
    // its old value, and the variable must still be an array afterwards.
    v->eval(ep, false);
    ASSERT_TRUE(v->factorarray(ep, O_TIMES));
    EXPECT_EQ(contents(*v), "a=4 b=9");
    EXPECT_EQ(v->getformat(), VF_ARRAY);
    delete v;
}

// Where both have a key, union and intersection alike keep the first array's value and spelling:
// k=a1 with k=b1 gives k=a1. Keys match without case.
TEST_F(ArrayTest, UnionAndIntersect)
{
    struct {
        const char *a;
        const char *b;
        const char *unioned;
        const char *intersected;
    } cases[] = {
        {"k=a1 x=a2", "k=b1 y=b2", "k=a1 x=a2 y=b2", "k=a1"},
        {"K=a", "k=b", "K=a", "K=a"},
        {"p=1", "q=2", "p=1 q=2", ""},
    };
    for (const auto &c : cases) {
        HXVariable *a = makearray(c.a);
        HXVariable *b = makearray(c.b);
        a->unionarray(*b);
        EXPECT_EQ(contents(*a), c.unioned) << c.a << " + " << c.b;
        delete a;
        // The union changed the first array, so the intersection needs a new one.
        a = makearray(c.a);
        a->intersectarray(*b);
        EXPECT_EQ(contents(*a), c.intersected) << c.a << " * " << c.b;
        HXVariable *fresh = makearray(c.b);
        EXPECT_EQ(contents(*b), contents(*fresh));          // the second is unchanged
        delete fresh;
        delete a;
        delete b;
    }
    // The union of an empty variable with an array is that array.
    HXVariable e("e");
    HXVariable *b = makearray("1=x 2=y");
    e.unionarray(*b);
    EXPECT_TRUE(e.isarray());
    EXPECT_EQ(contents(e), "1=x 2=y");
    EXPECT_EQ(keys(e), "1\n2");
    // An intersection with no array leaves nothing; one that empties keeps no extents.
    HXVariable none("none");
    e.intersectarray(none);
    EXPECT_TRUE(e.isclear());
    HXVariable *p = makearray("1=p");
    HXVariable *q = makearray("2=q");
    p->intersectarray(*q);
    EXPECT_EQ(p->getfilled(), 0u);
    // Extents left over from the removed key 1 would give "1,5" here instead of "5,5".
    putelement(*p, "5", "z");
    HXExecPoint ep;
    EXPECT_TRUE(p->getextents(ep));
    EXPECT_EQ(text(ep.getsvalue()), "5,5");
    delete p;
    delete q;
    delete b;
}

// An element with a key such as colors[fg] moves to the variable colors as its element fg. A set
// already in the list is filled, a missing one is created, and a key without brackets stays in
// base.
TEST_F(ArrayTest, SplitsetsMovesSetElementsIntoSets)
{
    HXVariable *base = makearray("plain=0 colors[fg]=red colors[bg]=blue Sizes[w]=9");
    putelement(*base, "$HXARRAYTEST[k]", "env");
    HXVariable *tail = new HXVariable("colors");
    // base heads a linked list of variables; the existing set has to be linked in before splitsets
    // runs, to be found by its name.
    base->setnext(tail);
    // Any value inherited from the environment would spoil the getenv check below.
    unsetenv("HXARRAYTEST");
    base->splitsets();
    EXPECT_EQ(contents(*base), "plain=0");
    EXPECT_EQ(contents(*tail), "bg=blue fg=red");
    HXVariable *sizes = nullptr;
    HXVariable *env = nullptr;
    // The new sets are looked up by name, so the test does not depend on where in the list they
    // were put.
    for (HXVariable *v = base->getnext(); v != nullptr; v = v->getnext()) {
        if (text(v->getname()) == "Sizes")
            sizes = v;
        if (text(v->getname()) == "$HXARRAYTEST")
            env = v;
    }
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(contents(*sizes), "w=9");
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(contents(*env), "k=env");
    // A file never reaches the environment through a set's name.
    EXPECT_EQ(getenv("HXARRAYTEST"), nullptr);
    // Each variable is unlinked before it is deleted, so base never points to freed memory. This
    // frees tail as well as the sets that splitsets added, and base itself goes last.
    while (base->getnext() != nullptr) {
        HXVariable *n = base->getnext();
        base->setnext(n->getnext());
        delete n;
    }
    delete base;
}

} // namespace
