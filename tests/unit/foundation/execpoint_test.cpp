// The execution point: formats, conversions, the errors of the readers and settings, and
// the text operations on its growable buffer.
#include <gtest/gtest.h>

#include <string>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXVariable.h"

namespace {

// An empty value may have a null pointer, which std::string must not be given, so an empty literal
// stands in for it.
std::string str(const HXString &s)
{
    return std::string(s.getstring() == nullptr ? "" : s.getstring(), s.getlength());
}

// An execution-error list for the readers to add to.
struct ExecPointTest : ::testing::Test {
    // The list that was installed before the test, put back by TearDown.
    HXError *saved;

    void SetUp() override
    {
        saved = HXeerror;
        // Each test gets a new, empty list, so the exact error texts compared below hold only what
        // that test caused.
        HXeerror = new HXError;
    }
    void TearDown() override
    {
        // This deletes whatever HXeerror points to at that moment, so a test that swaps the
        // pointer must put the fixture's list back before it ends.
        delete HXeerror;
        HXeerror = saved;
    }
    std::string errors() { return str(HXeerror->getsvalue()); }
};

TEST_F(ExecPointTest, FreshAndContext)
{
    HXExecPoint ep;
    EXPECT_EQ(ep.getformat(), VF_UNDEFINED);
    EXPECT_EQ(ep.getsvalue().getlength(), 0u);
    EXPECT_EQ(ep.getnffw(), 8);
    EXPECT_EQ(ep.getnftrailing(), 6);
    EXPECT_EQ(ep.getnfforce(), 0);
    EXPECT_EQ(ep.getcutoff(), 35);
    EXPECT_EQ(ep.getitemdel(), ',');
    EXPECT_EQ(ep.getcolumndel(), '\t');
    EXPECT_EQ(ep.getlinedel(), '\n');
    EXPECT_FALSE(ep.getconvertoctals());
    EXPECT_FALSE(ep.getcasesensitive());

    // The three variables only supply distinct addresses, which the test compares and never
    // follows.
    int a, b, c;
    HXExecPoint ctx((HXObject *)&a, (HXHandlerlist *)&b, (HXHandler *)&c);
    EXPECT_EQ(ctx.getobj(), (HXObject *)&a);
    EXPECT_EQ(ctx.gethlist(), (HXHandlerlist *)&b);
    EXPECT_EQ(ctx.gethandler(), (HXHandler *)&c);
    ctx.setobjname("button 1");
    // Copying carries over the context, here the handler and the object name.
    HXExecPoint copy(ctx);
    EXPECT_EQ(copy.gethandler(), (HXHandler *)&c);
    EXPECT_STREQ(copy.getcurobjname(), "button 1");
}

TEST_F(ExecPointTest, NumberToText)
{
    // Under the default format a number gets up to six decimals, with trailing zeros and a bare
    // point removed: 3.500000 becomes 3.5. A tiny negative number that rounds to nothing must
    // print as 0, without a minus sign.
    const struct {
        double n;
        const char *text;
    } cases[] = {
        {1.0 / 3, "0.333333"},
        {7.0 / 2, "3.5"},
        {-1e-15, "0"},
        {-2, "-2"},
        {1e6, "1000000"},
    };
    for (auto &c : cases) {
        HXExecPoint ep;
        ep.setnvalue(c.n);
        EXPECT_EQ(ep.getformat(), VF_NUMBER);
        // Reading the text is what triggers the conversion, so the format moves from VF_NUMBER to
        // VF_BOTH between the two checks.
        EXPECT_EQ(str(ep.getsvalue()), c.text);
        EXPECT_EQ(ep.getformat(), VF_BOTH);
    }

    HXExecPoint ep;
    // The largest value is refused by tos, and the format stays VF_NUMBER as no text was made.
    ep.setnvalue(HX_MAXREAL8);
    EXPECT_FALSE(ep.tos());
    EXPECT_EQ(ep.getformat(), VF_NUMBER);

    // 1e308 is written out in full as 309 digits, so with a terminating null byte the buffer needs
    // at least 310 bytes. Only the first 17 digits are compared, about the precision a double
    // carries.
    ep.setnvalue(1e308);
    ASSERT_TRUE(ep.tos());
    EXPECT_EQ(ep.getsvalue().getlength(), 309u);
    EXPECT_EQ(str(ep.getsvalue()).substr(0, 17), "10000000000000000");
    EXPECT_GE(ep.getbuffersize(), 310u);

    // A long number format: the text is as wide as the format says.
    std::string format(600, '0');
    ep.setsvalue(HXString(format.c_str()));
    ep.setnumberformat();
    EXPECT_EQ(ep.getnffw(), 600);
    ep.setnvalue(7);
    EXPECT_EQ(str(ep.getsvalue()), std::string(599, '0') + "7");

    // Two zeros after the point force two decimals, so 2 becomes 2.00 and 2.126 is rounded to
    // 2.13.
    ep.setsvalue(HXString("0.00"));
    ep.setnumberformat();
    ep.setnvalue(2);
    EXPECT_EQ(str(ep.getsvalue()), "2.00");
    ep.setnvalue(2.126);
    EXPECT_EQ(str(ep.getsvalue()), "2.13");

    // A number given as the format is read through its text.
    ep.setnvalue(10);
    ep.setnumberformat();
    EXPECT_EQ(ep.getnffw(), 5);   // "10.00" under the previous format
    EXPECT_EQ(ep.getnfforce(), 2);

    // The format in force still asks for two decimals, yet the result is -42: setint writes a
    // plain integer and fills both text and number at once.
    ep.setint(-42);
    EXPECT_EQ(ep.getformat(), VF_BOTH);
    EXPECT_EQ(str(ep.getsvalue()), "-42");
    EXPECT_EQ(ep.getnvalue(), -42);

    // The last three arguments are width, most decimals and forced decimals, passed for this call
    // alone. With two forced decimals, 2.5 keeps a zero and becomes 2.50.
    ep.setr8(2.5, 1, 3, 2);
    EXPECT_EQ(ep.getformat(), VF_BOTH);
    EXPECT_EQ(str(ep.getsvalue()), "2.50");
    // The number is first laid out 2000 characters wide with six decimals. None is forced, so the
    // point and six zeros, seven characters, are dropped: 2000 - 7 = 1993.
    ep.setr8(1, 2000, 6, 0);
    EXPECT_EQ(ep.getsvalue().getlength(), 1993u);
}

TEST_F(ExecPointTest, TextToNumber)
{
    // Empty text reads as 0 and a trailing point is allowed, but a point alone is not a number and
    // an expression is not evaluated. A leading zero means octal only when that setting is on: 010
    // gives 10 or 8.
    const struct {
        const char *text;
        bool octals, ok;
        double n;
    } cases[] = {
        {"  12  ", false, true, 12},
        {"0x1F", false, true, 31},
        {"010", false, true, 10},
        {"010", true, true, 8},
        {"1e3", false, true, 1000},
        {"1+2", false, false, 0},
        {".", false, false, 0},
        {"5.", false, true, 5},
        {"", false, true, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        HXExecPoint ep;
        if (c.octals) {
            // The setting is read from the execution point's own value, so "true" has to be stored
            // before the call and replaced by the case's text after it.
            ep.setsvalue(HXString("true"));
            ASSERT_TRUE(ep.setconvertoctals(1, 1));
        }
        // A marker number: setsvalue leaves it in place, so a failed conversion that touched the
        // stored number would show.
        ep.setnvalue(99.0);
        ep.setsvalue(HXString(c.text));
        EXPECT_EQ(ep.ton(), c.ok);
        EXPECT_EQ(ep.getformat(), c.ok ? VF_BOTH : VF_STRING);
        EXPECT_EQ(ep.getnvalue(), c.ok ? c.n : 99.0);   // a failed read keeps the number
    }
}

TEST_F(ExecPointTest, IntegerReadersRoundAndSaturate)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The 32-bit readers clamp at
    // their limits, and the unsigned one turns negatives into 0. The 16-bit column matches
    // clamping to a signed 32-bit value and keeping the low 16 bits: -3 becomes 65536 - 3 = 65533,
    // 70000 becomes 70000 - 65536 = 4464, and 5e9 becomes 65535.
    const struct {
        const char *text;
        int4 i4;
        uint4 u4;
        uint2 u2;
    } cases[] = {
        {"2.5", 3, 3, 3},
        {"-2.5", -3, 0, 65533},
        {"-1", -1, 0, 65535},
        {"2.4", 2, 2, 2},
        {"70000", 70000, 70000, 4464},
        {"5e9", INT32_MAX, 4294967295u, 65535},
        {"-5e9", INT32_MIN, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        HXExecPoint ep;
        int4 i4;
        uint4 u4;
        uint2 u2;
        real8 r8;
        ep.setsvalue(HXString(c.text));
        // All four readers run on one execution point, so each must leave the value fit for the
        // next to read.
        ASSERT_TRUE(ep.getint4(i4, 1, 1, Exec_errors{100}));
        ASSERT_TRUE(ep.getuint4(u4, 1, 1, Exec_errors{100}));
        ASSERT_TRUE(ep.getuint2(u2, 1, 1, Exec_errors{100}));
        ASSERT_TRUE(ep.getreal8(r8, 1, 1, Exec_errors{100}));
        EXPECT_EQ(i4, c.i4);
        EXPECT_EQ(u4, c.u4);
        EXPECT_EQ(u2, c.u2);
        // The forms without arguments return the number already stored by the readers above, and
        // take no error code.
        EXPECT_EQ(ep.getint4(), c.i4);
        EXPECT_EQ(ep.getuint4(), c.u4);
    }
    HXExecPoint ep;
    // Here the two forms differ: in the table above, -1 read through the reader with an error code
    // gives 65535.
    ep.setnvalue(-7.0);
    EXPECT_EQ(ep.getuint2(), 0);   // the stored-number form gives 0 for negatives
    EXPECT_TRUE(errors().empty());
}

TEST_F(ExecPointTest, ReaderErrors)
{
    HXExecPoint ep;
    // The failed conversion adds its own error first, and the reader then adds the caller's code.
    // Both carry the caller's line and position and the offending text.
    ep.setsvalue(HXString("abc"));
    int4 i;
    EXPECT_FALSE(ep.getint4(i, 3, 4, Exec_errors{77}));
    EXPECT_EQ(errors(), "619,3,4,abc\n77,3,4,abc");

    // Formats 0 and 4 pass with the stored number.
    HXExecPoint fresh;
    // Starting from 1 shows that the reader really writes the 0 of a new execution point to the
    // target.
    real8 r = 1;
    EXPECT_TRUE(fresh.getreal8(r, 1, 1, Exec_errors{77}));
    EXPECT_EQ(r, 0.0);
}

TEST_F(ExecPointTest, Booleans)
{
    HXExecPoint ep;
    Boolean b = false;
    // Upper and lower case count as the same in true and false.
    ep.setsvalue(HXString("TRUE"));
    EXPECT_TRUE(ep.getboolean(b, 1, 1, Exec_errors{451}));
    EXPECT_TRUE(b);
    // With both forms present the text decides.
    ep.setboth(HXString("false"), 0);
    EXPECT_TRUE(ep.getboolean(b, 1, 1, Exec_errors{451}));
    EXPECT_FALSE(b);
    EXPECT_TRUE(errors().empty());

    // A number is never a boolean here. It is turned into text for the comparison, which is why
    // the error can quote it as 2.
    ep.setnvalue(2.0);
    EXPECT_FALSE(ep.getboolean(b, 5, 6, Exec_errors{451}));
    EXPECT_EQ(errors(), "451,5,6,2");

    HXeerror->clear();
    // A new execution point is turned into an empty string first, so the error carries no token
    // and the format has changed to VF_STRING even though the read failed.
    HXExecPoint fresh;
    EXPECT_FALSE(fresh.getboolean(b, 1, 2, Exec_errors{451}));
    EXPECT_EQ(fresh.getformat(), VF_STRING);
    EXPECT_EQ(errors(), "451,1,2");

    HXeerror->clear();
    ep.setsvalue(HXString("yes"));
    EXPECT_FALSE(ep.getboolean(b, 1, 2, Exec_errors{451}));
    EXPECT_EQ(errors(), "451,1,2,yes");
}

TEST_F(ExecPointTest, Settings)
{
    HXExecPoint ep;
    // A delimiter must be exactly one byte. Two bytes here and none further down are both refused,
    // and the old delimiter stays; the error does not quote the text.
    ep.setsvalue(HXString("ab"));
    EXPECT_FALSE(ep.setitemdel(2, 3));
    EXPECT_EQ(ep.getitemdel(), ',');
    EXPECT_EQ(errors(), "618,2,3");
    ep.setsvalue(HXString("|"));
    EXPECT_TRUE(ep.setitemdel(2, 3));
    EXPECT_EQ(ep.getitemdel(), '|');
    ep.setsvalue(HXString(""));
    EXPECT_FALSE(ep.setlinedel(2, 3));
    EXPECT_EQ(ep.getlinedel(), '\n');
    // The value is turned into text before its length is checked, so a one-digit number is
    // accepted as a delimiter.
    ep.setnvalue(5);
    EXPECT_TRUE(ep.setcolumndel(1, 1));   // the number's text is one byte
    EXPECT_EQ(ep.getcolumndel(), '5');

    HXeerror->clear();
    // As with the other number readers, a conversion error comes before the setting's own error,
    // and the cutoff is left at its old value.
    ep.setsvalue(HXString("x"));
    EXPECT_FALSE(ep.setcutoff(4, 5));
    EXPECT_EQ(ep.getcutoff(), 35);
    EXPECT_EQ(errors(), "619,4,5,x\n456,4,5,x");
    ep.setsvalue(HXString("50"));
    EXPECT_TRUE(ep.setcutoff(4, 5));
    EXPECT_EQ(ep.getcutoff(), 50);

    HXeerror->clear();
    // The boolean settings take only true or false and change nothing on other text.
    ep.setsvalue(HXString("maybe"));
    EXPECT_FALSE(ep.setwholematches(1, 1));
    EXPECT_FALSE(ep.getwholematches());
    EXPECT_EQ(errors(), "451,1,1,maybe");
    // One stored value serves three settings in a row, so reading it must not use it up.
    ep.setsvalue(HXString("True"));
    EXPECT_TRUE(ep.setwholematches(1, 1));
    EXPECT_TRUE(ep.setusesystemdate(1, 1));
    EXPECT_TRUE(ep.setcasesensitive(1, 1));
    EXPECT_TRUE(ep.getwholematches());
    EXPECT_TRUE(ep.getusesystemdate());
    EXPECT_TRUE(ep.getcasesensitive());

    // Without an execution-error list the settings still refuse quietly.
    HXError *list = HXeerror;
    // The fixture's list is kept in a local and put back below; otherwise TearDown would delete a
    // null pointer and the list would leak.
    HXeerror = nullptr;
    ep.setsvalue(HXString("ab"));
    EXPECT_FALSE(ep.setitemdel(1, 1));
    HXeerror = list;
}

TEST_F(ExecPointTest, Concat)
{
    // The third argument marks the first item of a list, which gets no separator before it.
    // EC_NULL inserts a real null byte, so the expected string needs its explicit length of 3.
    const struct {
        Ep_concat sep;
        Boolean first;
        std::string out;
    } cases[] = {
        {EC_COMMA, false, "a,b"},
        {EC_COMMA, true, "ab"},
        {EC_SPACE, false, "a b"},
        {EC_RETURN, false, "a\nb"},
        {EC_NULL, false, std::string("a\0b", 3)},
        {EC_NONE, false, "ab"},
    };
    for (auto &c : cases) {
        HXExecPoint ep;
        ep.setsvalue(HXString("a"));
        ep.concat(HXString("b"), c.sep, c.first);
        EXPECT_EQ(ep.getformat(), VF_STRING);
        EXPECT_EQ(str(ep.getsvalue()), c.out);
    }

    HXExecPoint ep;
    // The number becomes text before the append, and the appended integer is written without
    // decimals, giving 1.5,7.
    ep.setnvalue(1.5);
    ep.concat(7, EC_COMMA, false);
    EXPECT_EQ(str(ep.getsvalue()), "1.5,7");

    // Growth keeps the text and keeps the buffer a multiple of 256 bytes.
    ep.clear();
    std::string expected;
    // The text reaches 3 + 999 * 4 = 3999 bytes, so the buffer must grow more than once from its
    // 256-byte steps, each time carrying the old text over.
    for (int i = 0; i < 1000; i++) {
        ep.concat(HXString("xyz"), EC_SPACE, i == 0);
        expected += i == 0 ? "xyz" : " xyz";
    }
    EXPECT_EQ(str(ep.getsvalue()), expected);
    EXPECT_EQ(ep.getbuffersize() % 256, 0u);
    // Strictly greater, so at least one byte stays free behind the text.
    EXPECT_GT(ep.getbuffersize(), expected.size());

    // Appending the value to itself, even when the buffer must grow.
    HXExecPoint self;
    self.copysvalue("abc", 3);
    // Each round doubles the text, from 3 bytes to 3 * 512 = 1536. The appended view points into
    // the buffer that has to grow, so its bytes must still be readable after the move.
    for (int i = 0; i < 9; i++)
        self.concat(self.getsvalue(), EC_NONE, false);
    EXPECT_EQ(self.getsvalue().getlength(), 3u * 512);
    EXPECT_EQ(str(self.getsvalue()).substr(0, 9), "abcabcabc");
    self.copysvalue("abcdef", 6);
    // The value now views "def" in the middle of the buffer, with "ab" still lying before it.
    // Appending those bytes fails if "def" is moved to the front before "ab" has been saved.
    self.substring(3, 6);
    self.concat(HXString(self.getsvalue().getstring() - 3, 2), EC_COMMA, false);
    EXPECT_EQ(str(self.getsvalue()), "def,ab");
}

TEST_F(ExecPointTest, Insert)
{
    // The bytes from start up to but not including end are replaced. Equal bounds insert without
    // removing, and an end at the text's length appends.
    const struct {
        const char *text, *with;
        uint4 start, end;
        const char *out;
    } cases[] = {
        {"abcd", "XY", 1, 3, "aXYd"},
        {"abcd", "", 0, 4, ""},
        {"abcd", "XY", 4, 4, "abcdXY"},
        {"abcd", "XY", 0, 0, "XYabcd"},
        {"", "XY", 0, 0, "XY"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.out);
        // Text outside the buffer, and text inside it.
        HXExecPoint outside;
        // The buffer exists before the value is set to text elsewhere, so the result is built in a
        // buffer that does not hold the source.
        ASSERT_NE(outside.getbuffer(64), nullptr);
        outside.setsvalue(HXString(c.text));
        outside.insert(HXString(c.with), c.start, c.end);
        EXPECT_EQ(str(outside.getsvalue()), c.out);
        EXPECT_EQ(outside.getformat(), VF_STRING);
        HXExecPoint inside;
        // Here the text lies in the own buffer, so the tail behind the replaced part has to move
        // without being overwritten.
        inside.copysvalue(c.text, (uint4)strlen(c.text));
        inside.insert(HXString(c.with), c.start, c.end);
        EXPECT_EQ(str(inside.getsvalue()), c.out);
    }

    // The inserted view may lie in the execution point's own buffer.
    HXExecPoint ep;
    ep.copysvalue("abcd", 4);
    // The inserted "bc" is part of the text that has to shift right by two bytes, so shifting
    // first would change what is inserted.
    ep.insert(HXString(ep.getsvalue().getstring() + 1, 2), 0, 0);
    EXPECT_EQ(str(ep.getsvalue()), "bcabcd");

    // In place: the text lies beyond the result's part of the buffer.
    char *b = ep.getbuffer(64);
    // The result needs five bytes at the front of the buffer and the source starts at byte 40, so
    // the two do not overlap. The pointer check below shows that the same buffer was used.
    memcpy(b + 40, "hello", 5);
    ep.setsvalue(HXString(b + 40, 5));
    ep.insert(HXString("J"), 0, 1);
    EXPECT_EQ(str(ep.getsvalue()), "Jello");
    EXPECT_EQ(ep.getsvalue().getstring(), b);
}

TEST_F(ExecPointTest, PadFillSubstringTail)
{
    HXExecPoint ep;
    ep.setsvalue(HXString("ab"));
    // The returned pointer marks the first added byte, so a caller can write over the padding. It
    // points into the buffer, and a later growth may leave it stale.
    char *padded = ep.pad('-', 3);
    EXPECT_EQ(str(ep.getsvalue()), "ab---");
    EXPECT_EQ(padded, ep.getsvalue().getstring() + 2);
    // Two stars go in at offset 1 and the rest moves right, so nothing is overwritten.
    ep.fill(1, '*', 2);
    EXPECT_EQ(str(ep.getsvalue()), "a**b---");
    // Offset 7 is the end of the text, so this appends. The 7 + 300 = 307 bytes no longer fit in
    // 256, and the text must survive the growth.
    ep.fill(7, '!', 300);
    EXPECT_EQ(ep.getsvalue().getlength(), 307u);
    EXPECT_EQ(str(ep.getsvalue()).substr(0, 8), "a**b---!");
    ep.setboth(HXString("12"), 12);
    ep.pad('0', 1);
    EXPECT_EQ(ep.getformat(), VF_BOTH);   // pad and fill keep the format

    ep.setsvalue(HXString("abcdef"));
    // The end offset is exclusive, so bytes 1 to 3 remain; tail then drops one more byte from the
    // front.
    ep.substring(1, 4);
    EXPECT_EQ(str(ep.getsvalue()), "bcd");
    ep.tail(1);
    EXPECT_EQ(str(ep.getsvalue()), "cd");
    ep.upper();
    EXPECT_EQ(str(ep.getsvalue()), "CD");
    // Only ASCII letters change case; the byte C9 is left as it is. The escape ends before z
    // because z is no hex digit.
    ep.setsvalue(HXString("A\xC9z"));
    ep.lower();
    EXPECT_EQ(str(ep.getsvalue()), "a\xC9z");
}

TEST_F(ExecPointTest, LineEndings)
{
    const char in[] = {'a', '\r', '\n', 'b', '\r', '\0'};
    HXExecPoint ep;
    // The size includes the closing null byte on purpose. A carriage return with its line feed
    // becomes one line feed, a lone carriage return becomes a line feed too, and the null byte
    // becomes a space: six bytes in, five out.
    ep.setsvalue(HXString(in, sizeof in));
    ep.texttobinary();
    EXPECT_EQ(str(ep.getsvalue()), std::string("a\nb\n ", 5));
    EXPECT_TRUE(ep.changed());
    ep.setsvalue(HXString("x\ny\n"));
    // The way back turns each line feed into a single carriage return, not a pair, so the length
    // stays the same.
    ep.binarytotext();
    EXPECT_EQ(str(ep.getsvalue()), "x\ry\r");
    EXPECT_EQ(ep.getformat(), VF_STRING);
    // A carriage return before another one becomes a line feed.
    ep.setsvalue(HXString("\r\r\n"));
    ep.texttobinary();
    EXPECT_EQ(str(ep.getsvalue()), "\n\n");
}

TEST_F(ExecPointTest, BufferAndCopies)
{
    HXExecPoint ep;
    // Sizes are rounded up to multiples of 256. A request that fits returns the same pointer,
    // while 257 grows the buffer to 512, after which pointers fetched earlier must not be used.
    char *first = ep.getbuffer(1);
    EXPECT_EQ(ep.getbuffersize(), 256u);
    EXPECT_EQ(ep.getbuffer(256), first);
    EXPECT_NE(ep.getbuffer(257), nullptr);
    EXPECT_EQ(ep.getbuffersize(), 512u);

    ep.copysvalue("source", 6);
    EXPECT_TRUE(ep.usingbuffer());
    EXPECT_TRUE(ep.changed());
    // Copying part of the own buffer onto itself.
    ep.copysvalue(ep.getsvalue().getstring() + 2, 4);
    EXPECT_EQ(str(ep.getsvalue()), "urce");
    std::string big(2000, 'q');
    ep.copysvalue(big.data(), 10);
    // Source and destination are the same bytes here, so the copy must cope with full overlap.
    ep.copysvalue(ep.getsvalue().getstring(), 10);
    EXPECT_EQ(str(ep.getsvalue()), "qqqqqqqqqq");

    // A copy owns nothing: its text views the source's until it changes.
    ep.copysvalue("shared", 6);
    // The copy has no buffer of its own and shares the text pointer, so the source must stay alive
    // and unchanged while the copy is read. Changing the copy moves its text into a new buffer and
    // leaves the source alone.
    HXExecPoint copy(ep);
    EXPECT_EQ(copy.getbuffersize(), 0u);
    EXPECT_EQ(copy.getsvalue().getstring(), ep.getsvalue().getstring());
    copy.concat(HXString("!"), EC_NONE, false);
    EXPECT_EQ(str(copy.getsvalue()), "shared!");
    EXPECT_EQ(str(ep.getsvalue()), "shared");

    char *b = ep.getbuffer(16);
    // Text may be written straight into the buffer. The value does not know its length until
    // setstrlen measures up to the null byte or setlength states it.
    strcpy(b, "nul ended");
    ep.setstrlen();
    EXPECT_EQ(str(ep.getsvalue()), "nul ended");
    ep.setlength(3);
    EXPECT_EQ(str(ep.getsvalue()), "nul");

    ep.grabsvalue();
    // Setting a value only views the given text, so the execution point is no longer using its
    // buffer. The next grabsvalue copies the text in, after which it no longer depends on the
    // outside string.
    ep.setsvalue(HXString("elsewhere"));
    EXPECT_FALSE(ep.usingbuffer());
    ep.grabsvalue();
    EXPECT_TRUE(ep.changed());
    EXPECT_EQ(str(ep.getsvalue()), "elsewhere");

    // An adopted buffer belongs to the execution point.
    char *adopted = nullptr;
    uint4 adoptedsize = 0;
    ASSERT_TRUE(HXU_grow(adopted, adoptedsize, 512, 512, 0));
    // The old buffer is fetched before the exchange because setbuffer does not free it; from then
    // on it is the caller's to release.
    char *old = ep.getbuffer(0);
    ep.setbuffer(adopted, adoptedsize);
    HXU_freetext(old);
    // The adopted 512 bytes cover the request, so the size given to setbuffer is trusted and
    // nothing is allocated.
    EXPECT_EQ(ep.getbuffer(100), adopted);
}

TEST_F(ExecPointTest, OwnedArrays)
{
    // An owned array goes with the value (the leak check sees one that stays behind);
    // a borrowed one stays with its owner.
    HXVariable borrowed(HXString("b"));
    HXExecPoint ep;
    // The true flag hands the array over. Setting the borrowed one next must free it, while clear
    // must only let go of the borrowed one, which lives on the stack.
    ep.setarray(new HXVariable(HXString("a")), true);
    EXPECT_EQ(ep.getformat(), VF_ARRAY);
    EXPECT_NE(ep.getarray(), nullptr);
    ep.setarray(&borrowed, false);
    EXPECT_EQ(ep.getarray(), &borrowed);
    ep.clear();
    EXPECT_EQ(ep.getarray(), nullptr);
    EXPECT_EQ(ep.getformat(), VF_STRING);

    // Handing the owned array over again keeps it alive; the destructor frees it.
    HXVariable *owned = new HXVariable(HXString("c"));
    ep.setarray(owned, true);
    // Freeing the old array before storing the new one would leave a dangling pointer here, as
    // both are the same.
    ep.setarray(owned, true);
    EXPECT_EQ(ep.getarray(), owned);

    // A copy does not take the array.
    HXExecPoint copy(ep);
    // Two owners would free the array twice, so the copy starts as an empty string instead.
    EXPECT_EQ(copy.getarray(), nullptr);
    EXPECT_EQ(copy.getformat(), VF_STRING);
    EXPECT_EQ(copy.getsvalue().getlength(), 0u);
}

}  // namespace
