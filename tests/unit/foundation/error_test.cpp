// Error lists: the line format, the stored location, freezing and the error lock.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXScriptPoint.h"

namespace {

// A code is no number and a number no code, and one list's code is not the other's: a
// count or an index passed as a code, or a code used as one, does not build.
static_assert(!std::is_convertible<int, Exec_errors>::value, "");
static_assert(!std::is_convertible<uint2, Parse_errors>::value, "");
static_assert(!std::is_convertible<Exec_errors, uint2>::value, "");
static_assert(!std::is_convertible<Parse_errors, int>::value, "");
static_assert(!std::is_convertible<Parse_errors, Exec_errors>::value, "");
static_assert(!std::is_convertible<Exec_errors, Parse_errors>::value, "");

// The primary template answers false. The partial specialisation below wins only when a call of
// add with this code type and two uint2 values compiles, so a rejected type gives a false value
// instead of a failed build.
template <class Code, class = void> struct Addable : std::false_type {};
template <class Code>
struct Addable<Code, std::void_t<decltype(std::declval<HXError &>().add(std::declval<Code>(),
                                                                          uint2(), uint2()))>>
    : std::true_type {};
static_assert(Addable<Exec_errors>::value && Addable<Parse_errors>::value, "");
static_assert(!Addable<int>::value && !Addable<uint2>::value, "");

// The same detection for the four-argument getuint2. The target must be an lvalue of type uint2,
// hence the reference in declval.
template <class Code, class = void> struct Readable : std::false_type {};
template <class Code>
struct Readable<Code, std::void_t<decltype(std::declval<HXExecPoint &>().getuint2(
                          std::declval<uint2 &>(), uint2(), uint2(), std::declval<Code>()))>>
    : std::true_type {};
static_assert(Readable<Exec_errors>::value, "");
// A parse code is refused here although add takes both kinds: the readers accept execution codes
// only.
static_assert(!Readable<int>::value && !Readable<Parse_errors>::value, "");

// The string is built from pointer and length, so a null byte inside the list would show up in a
// comparison instead of cutting the text short.
std::string text(HXError &e)
{
    const HXString &s = e.getsvalue();
    return std::string(s.getstring(), s.getlength());
}

TEST(HXError, LinesInOrderWithTheFirstLocation)
{
    HXError e;
    EXPECT_TRUE(e.isempty());
    EXPECT_EQ(text(e), "");
    e.add(Exec_errors{347}, 12, 5, HXString("foo"));
    e.add(Exec_errors{13}, 0, 0);
    e.add(Exec_errors{20}, 30, 40);
    // A line and position of 0 are still written out, a missing token leaves no trailing comma,
    // and newlines stand between errors but not after the last.
    EXPECT_EQ(text(e), "347,12,5,foo\n13,0,0\n20,30,40");
    EXPECT_FALSE(e.isempty());
    uint2 line, pos;
    e.geterrorloc(line, pos);
    EXPECT_EQ(line, 12);
    EXPECT_EQ(pos, 5);

    // The location comes from the first error that has a line.
    HXError f;
    f.add(Exec_errors{1}, 0, 9);
    f.add(Exec_errors{2}, 7, 8);
    f.geterrorloc(line, pos);
    EXPECT_EQ(line, 7);
    EXPECT_EQ(pos, 8);
}

TEST(HXError, LineFormat)
{
    // The token is cut at its first newline or null byte. When nothing remains before the cut, as
    // with "\nb", the comma goes too. 40000 and 65535 would come out negative if the numbers were
    // printed as signed 16-bit values.
    const struct {
        uint2 code, line, pos;
        std::string token, out;
    } cases[] = {
        {1, 2, 3, "a\nb", "1,2,3,a"},
        {1, 2, 3, "\nb", "1,2,3"},
        {40000, 65535, 32768, "", "40000,65535,32768"},
        {5, 1, 1, "x,y", "5,1,1,x,y"},
        {5, 1, 1, std::string(1000, 't'), "5,1,1," + std::string(1000, 't')},
        {5, 1, 1, std::string("a\0b", 3), "5,1,1,a"},
    };
    for (auto &c : cases) {
        HXError e;
        // The explicit length hands all three bytes of "a\0b" to add, so the cut at the null byte
        // is made by the list and not by the string constructor.
        e.add(Exec_errors{c.code}, c.line, c.pos, HXString(c.token.data(), (uint4)c.token.size()));
        EXPECT_EQ(text(e), c.out);
    }
}

TEST(HXError, FrozenUntilCleared)
{
    HXError e;
    e.add(Exec_errors{1}, 1, 1);
    // The true argument freezes the list: the text stands without code or location, and the next
    // add is dropped.
    e.copysvalue(HXString("my own error"), true);
    e.add(Exec_errors{2}, 2, 2);
    EXPECT_EQ(text(e), "my own error");
    // Clearing lifts the freeze as well as emptying the text and resetting the location, so the
    // add after it is recorded again.
    e.clear();
    EXPECT_TRUE(e.isempty());
    uint2 line, pos;
    e.geterrorloc(line, pos);
    EXPECT_EQ(line, 0);
    e.add(Exec_errors{3}, 4, 5);
    EXPECT_EQ(text(e), "3,4,5");

    // An unfrozen copy takes further errors after it.
    e.copysvalue(HXString("copied"), false);
    e.add(Exec_errors{6}, 7, 8);
    EXPECT_EQ(text(e), "copied\n6,7,8");
}

TEST(HXError, LockDropsErrors)
{
    HXError e;
    // The lock is a global, so it must go back to 0 before the test ends or later tests would lose
    // their errors.
    HXerrorlock = 1;
    e.add(Exec_errors{1}, 9, 9, HXString("t"));
    HXerrorlock = 0;
    EXPECT_TRUE(e.isempty());
    uint2 line, pos;
    e.geterrorloc(line, pos);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(pos, 0);
    e.add(Exec_errors{1}, 9, 9);
    EXPECT_EQ(text(e), "1,9,9");
}

TEST(HXError, ClearingTheExecutionListForgetsTheErrorObject)
{
    // The global is put back at the end, since it would otherwise keep pointing at a local list
    // that no longer exists.
    HXError *saved = HXeerror;
    HXError parse;
    HXError exec;
    HXeerror = &exec;
    // This only lends an address to compare with; the test never uses it as an object.
    int object;
    HXerrorptr = (HXObject *)&object;
    // HXeerror does not point to this list, so the error object survives. Clearing exec, which it
    // does point to, resets the pointer.
    parse.clear();
    EXPECT_EQ(HXerrorptr, (HXObject *)&object);
    exec.clear();
    EXPECT_EQ(HXerrorptr, nullptr);
    HXeerror = saved;
}

TEST(HXError, ParseErrorAtTheCurrentToken)
{
    HXScriptPoint sp(HXString("put\n  foo bar"));
    // The first call reads "put" and the second crosses the line break to "foo". The add below
    // then takes line, position and token from the script point's current state.
    ASSERT_EQ(sp.nexttoken(), PS_NORMAL);
    ASSERT_EQ(sp.nexttoken(), PS_NORMAL);
    ASSERT_EQ(std::string(sp.gettoken().getstring(), sp.gettoken().getlength()), "foo");
    HXError e;
    e.add(Parse_errors{201}, sp);
    // The expected text is built from the script point's own getters, so the test does not depend
    // on where counting of lines and positions starts.
    EXPECT_EQ(text(e), "201," + std::to_string(sp.getline()) + "," +
                           std::to_string(sp.getpos()) + ",foo");
    uint2 line, pos;
    e.geterrorloc(line, pos);
    EXPECT_EQ(line, sp.getline());
    EXPECT_EQ(pos, sp.getpos());
}

}  // namespace
