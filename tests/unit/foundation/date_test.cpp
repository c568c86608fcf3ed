// Dates and times: the English and system forms written and read, the century cut-off,
// dateitems normalisation, daylight saving from the zone's own rules, internet zones,
// 64-bit seconds, soft failures and round trips. Every test pins the time zone; expected
// seconds come from the C library's timegm, not from the code under test.
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/HXDate.h"
#include "foundation/HXExecPoint.h"
#include "system/HXSystem.h"

namespace {

// An empty HXString may hold a null pointer, which std::string must not be given.
std::string str(const HXString &s)
{
    return std::string(s.getstring() == nullptr ? "" : s.getstring(), s.getlength());
}

int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Takes the full year and months from 1, while tm counts years from 1900 and months from 0.
    // timegm reads the fields as UTC whatever TZ says, so expected values don't move with the zone
    // a test sets.
    tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return (int64_t)timegm(&t);
}

// Sums such as CF_SHORT_DATE + CF_ENGLISH are plain ints and need this cast to be passed as a
// form.
Convert_form form(int f)
{
    return (Convert_form)f;
}

// TZ, LC_ALL and HXtwelvetime belong to the whole process. Each test starts from UTC, the C locale
// and the twelve-hour clock, and the environment is put back afterwards.
class DateTest : public ::testing::Test {
protected:
    std::string oldtz, oldlcall;
    // Tell a variable that was not set from one that was set to nothing, so that TearDown can
    // unset it again.
    bool hadtz = false, hadlcall = false;

    void SetUp() override
    {
        // The value is copied into a string at once, because a later setenv may invalidate the
        // pointer getenv returned.
        const char *tz = getenv("TZ");
        hadtz = tz != nullptr;
        if (hadtz)
            oldtz = tz;
        const char *lc = getenv("LC_ALL");
        hadlcall = lc != nullptr;
        if (hadlcall)
            oldlcall = lc;
        // The system formats are those of the C locale, whatever the machine's.
        setenv("LC_ALL", "C", 1);
        // Must follow the change of LC_ALL, so that the formats are fetched under the C locale.
        HXD_getlocaleformats();
        zone("UTC");
        HXtwelvetime = true;
    }

    void TearDown() override
    {
        if (hadtz)
            setenv("TZ", oldtz.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library takes up a changed TZ reliably only through tzset, here and in zone().
        tzset();
        if (hadlcall)
            setenv("LC_ALL", oldlcall.c_str(), 1);
        else
            unsetenv("LC_ALL");
        HXtwelvetime = true;
    }

    static void zone(const char *name)
    {
        setenv("TZ", name, 1);
        tzset();
    }

    // Converts the text; on success text holds the result.
    static bool convert(std::string &text, Convert_form to1, Convert_form to2 = CF_UNDEFINED,
                        Convert_form from1 = CF_UNDEFINED, bool systemdate = false)
    {
        HXExecPoint ep;
        // The setter reads its argument from the value in ep, so the setting has to be made before
        // the text is put there. The helpers seconds() and format() keep the same order.
        if (systemdate) {
            ep.setsvalue(HXString("true"));
            EXPECT_TRUE(ep.setusesystemdate(0, 0));
        }
        ep.copysvalue(text.data(), (uint4)text.size());
        bool ok = HXD_convert(ep, from1, CF_UNDEFINED, to1, to2);
        // Every conversion that fails through this helper is also checked to have left the value
        // as it was, so tests of refused input get that check for free.
        std::string after = str(ep.getsvalue());
        if (ok)
            text = after;
        else
            EXPECT_EQ(after, text) << "a failed conversion changed the value";
        return ok;
    }

    // The seconds of a text, or false.
    static bool seconds(const std::string &text, int64_t &result, bool systemdate = false,
                        Convert_form from1 = CF_UNDEFINED)
    {
        HXExecPoint ep;
        if (systemdate) {
            ep.setsvalue(HXString("true"));
            EXPECT_TRUE(ep.setusesystemdate(0, 0));
        }
        ep.copysvalue(text.data(), (uint4)text.size());
        // On failure result keeps the caller's value.
        if (!HXD_convert(ep, from1, CF_UNDEFINED, CF_SECONDS, CF_UNDEFINED))
            return false;
        // The converted value may still be text; ton turns it into a number. A double holds whole
        // seconds exactly up to 2^53, far beyond the dates used here.
        EXPECT_TRUE(ep.ton());
        result = (int64_t)ep.getnvalue();
        return true;
    }

    // Seconds written in a form.
    static std::string format(int64_t secs, Convert_form to1, Convert_form to2 = CF_UNDEFINED,
                              bool systemdate = false)
    {
        HXExecPoint ep;
        if (systemdate) {
            ep.setsvalue(HXString("true"));
            EXPECT_TRUE(ep.setusesystemdate(0, 0));
        }
        ep.setnvalue((real8)secs);
        // The text returned on failure matches no expected date, so a failed conversion shows up
        // in the caller's comparison.
        if (!HXD_convert(ep, CF_UNDEFINED, CF_UNDEFINED, to1, to2))
            return "<failed>";
        return str(ep.getsvalue());
    }
};

// 1. Every English form written, in UTC.
TEST_F(DateTest, WritesEnglishForms)
{
    // The last of the dateitems is the weekday counted from Sunday as 1, so Friday gives 6. In
    // twelve-hour time midnight's hour is written as 12, while the other clock writes 0:30. Second
    // -1 lies just before 1970 and so reads 11:59:59 PM.
    struct Case {
        int64_t secs;
        int form;
        bool twelve;
        const char *expected;
    } cases[] = {
        {utc(2026, 12, 18, 9, 5, 7), CF_SHORT_DATE, true, "12/18/26"},
        {utc(2026, 12, 18, 9, 5, 7), CF_ABBREVIATED_DATE, true, "Fri, Dec 18, 2026"},
        {utc(2026, 12, 18, 9, 5, 7), CF_LONG_DATE, true, "Friday, December 18, 2026"},
        {utc(2026, 12, 18, 9, 5, 7), CF_INTERNET_DATE, true, "Fri, 18 Dec 2026 09:05:07 +0000"},
        {utc(2026, 12, 18, 9, 5, 7), CF_SHORT_TIME, true, "9:05 AM"},
        {utc(2026, 12, 18, 9, 5, 7), CF_ABBREVIATED_TIME, true, "9:05 AM"},
        {utc(2026, 12, 18, 9, 5, 7), CF_LONG_TIME, true, "9:05:07 AM"},
        {utc(2026, 12, 18, 9, 5, 7), CF_DATEITEMS, true, "2026,12,18,9,5,7,6"},
        {utc(2026, 12, 18, 9, 5, 7), CF_SECONDS, true, "1797584707"},
        {utc(2026, 12, 18, 9, 5, 7), CF_SHORT_DATE + CF_ENGLISH, true, "12/18/26"},
        {utc(2007, 3, 5, 0, 30), CF_SHORT_DATE, true, "3/5/07"},
        {utc(2007, 3, 5, 0, 30), CF_LONG_DATE, true, "Monday, March 5, 2007"},
        {utc(2007, 3, 5, 0, 30), CF_SHORT_TIME, true, "12:30 AM"},
        {utc(2007, 3, 5, 0, 30), CF_SHORT_TIME, false, "0:30"},
        {utc(2007, 3, 5, 12, 30), CF_SHORT_TIME, true, "12:30 PM"},
        {utc(2007, 3, 5, 13, 5, 9), CF_LONG_TIME, true, "1:05:09 PM"},
        {utc(2007, 3, 5, 13, 5, 9), CF_LONG_TIME, false, "13:05:09"},
        {utc(2007, 3, 5, 13, 5, 9), CF_SHORT_TIME, false, "13:05"},
        {utc(2000, 1, 1), CF_DATEITEMS, true, "2000,1,1,0,0,0,7"},
        {utc(2026, 1, 2, 0, 0, 5), CF_INTERNET_DATE, true, "Fri, 2 Jan 2026 00:00:05 +0000"},
        // Seconds beyond 32 bits, and before 1901.
        {utc(2100, 3, 1), CF_LONG_DATE, true, "Monday, March 1, 2100"},
        {utc(2100, 3, 1), CF_SHORT_DATE, true, "3/1/00"},
        {utc(1850, 6, 15, 12), CF_DATEITEMS, true, "1850,6,15,12,0,0,7"},
        {utc(1950, 6, 15, 12), CF_LONG_DATE, true, "Thursday, June 15, 1950"},
        {-1, CF_LONG_TIME, true, "11:59:59 PM"},
    };
    for (const Case &c : cases) {
        // The clock setting is a global and not part of the conversion, so it is set for every
        // row.
        HXtwelvetime = c.twelve;
        EXPECT_EQ(format(c.secs, form(c.form)), c.expected) << c.secs << " in form " << c.form;
    }
}

// 2. Two target forms; forms that write nothing.
TEST_F(DateTest, WritesSecondFormAndRefusesFormsThatWriteNothing)
{
    int64_t t = utc(2026, 12, 18, 9, 5, 7);
    // The two results are joined by a single space.
    EXPECT_EQ(format(t, CF_LONG_DATE, CF_LONG_TIME), "Friday, December 18, 2026 9:05:07 AM");
    EXPECT_EQ(format(t, CF_SHORT_DATE, CF_SECONDS), "12/18/26 1797584707");
    EXPECT_EQ(format(t, CF_SHORT_DATE, CF_TIME), "12/18/26");   // no second form: no space
    // Values that are no complete form: a bare length, a bare kind, or a number that names none.
    // The conversion has to fail as a whole and keep the text.
    const int forms[] = {CF_UNDEFINED, CF_SHORT, CF_TIME, CF_DATE, CF_ENGLISH + CF_TIME, 16, 999};
    for (int f : forms) {
        std::string text = "1797584707";
        EXPECT_FALSE(convert(text, form(f))) << "form " << f;
    }
}

// 3. Every English form read, in UTC.
TEST_F(DateTest, ReadsEnglishForms)
{
    // A date without a time means two in the morning, local time, so this is 02:00 and not
    // midnight. The rows with a time replace the hour.
    int64_t dec18 = utc(2026, 12, 18, 2);
    // With AM and PM, hour 12 is the special case: 12:15 AM is hour 0 and 12:15 PM stays hour 12.
    // An internet offset is subtracted to reach UTC: 09:05 at +0100 is 08:05, and 09:05 at -0330
    // is 12:35. Plain digits are seconds, with a minus sign allowed.
    struct Case {
        const char *text;
        int64_t expected;
    } cases[] = {
        {"12/18/26", dec18},
        {"12/18/2026", dec18},
        {" 12 / 18 / 26 ", dec18},
        {"Dec 18, 2026", dec18},
        {"December 18, 2026", dec18},
        {"December 18 2026", dec18},
        {"Friday, December 18, 2026", dec18},
        {"Thursday, December 18, 2026", dec18},   // the weekday is not checked
        {"fri, dec 18, 2026", dec18},
        {"Thu, 18 Dec 2026 02:00:00 +0000", dec18},
        {"2026,12,18,2,0,0,6", dec18},
        {"12/18/26 10:30 PM", utc(2026, 12, 18, 22, 30)},
        {"12/18/26 10:30 pm", utc(2026, 12, 18, 22, 30)},
        {"Dec 18, 2026 10:30:15 PM", utc(2026, 12, 18, 22, 30, 15)},
        {"12/18/26 12:15 AM", utc(2026, 12, 18, 0, 15)},
        {"12/18/26 12:15 PM", utc(2026, 12, 18, 12, 15)},
        {"12/18/26 22:30", utc(2026, 12, 18, 22, 30)},
        {"12/18/26 10:30 XM", utc(2026, 12, 18, 10, 30)},   // the rest reads as nothing
        {"1797559200", 1797559200},
        {"0", 0},
        {"-86400", -86400},
        // Internet dates keep their zone.
        {"Fri, 18 Dec 2026 09:05:00 +0100", utc(2026, 12, 18, 8, 5)},
        {"Fri, 18 Dec 2026 09:05:00 -0330", utc(2026, 12, 18, 12, 35)},
        {"Fri, 18 Dec 2026 09:05:00 GMT", utc(2026, 12, 18, 9, 5)},
        // Dates past 2038, and the true leap rule of 2100.
        {"3/1/2100", utc(2100, 3, 1, 2)},
        {"1/1/2101 12:00 AM", utc(2101, 1, 1)},
        {"2/29/2400", utc(2400, 2, 29, 2)},
    };
    for (const Case &c : cases) {
        int64_t secs = 0;
        EXPECT_TRUE(seconds(c.text, secs)) << c.text;
        EXPECT_EQ(secs, c.expected) << c.text;
    }
}

// 4. The century of a read year, with the default cut-off 35 and with 50.
TEST_F(DateTest, CenturyCutoff)
{
    // A two-digit year below the cut-off falls in the 2000s, the others in the 1900s: with 35, 34
    // gives 2034 and 35 gives 1935. Full years of the 1900s follow the same rule, so 1920 becomes
    // 2020 while 1935 stays. Years such as 1899 and 2026 are taken as written. With a cut-off of
    // 0, even 05 is 1905.
    struct Case {
        uint2 cutoff;
        const char *text;
        int year;
    } cases[] = {
        {35, "1/1/34", 2034}, {35, "1/1/35", 1935}, {35, "1/1/00", 2000},
        {35, "1/1/99", 1999}, {35, "1/1/1920", 2020}, {35, "1/1/1935", 1935},
        {35, "1/1/2026", 2026}, {35, "Jan 1, 34", 2034}, {35, "Tue, 1 Jan 35 0:00", 1935},
        {35, "1/1/1899", 1899}, {35, "1/1/1850", 1850},
        {50, "1/1/49", 2049}, {50, "1/1/50", 1950}, {0, "1/1/05", 1905},
    };
    for (const Case &c : cases) {
        HXExecPoint ep;
        // The cut-off is handed over as the value of ep, so it must be set before the date text
        // replaces it.
        ep.setnvalue((uint2)c.cutoff);
        ASSERT_TRUE(ep.setcutoff(0, 0));
        ep.copysvalue(c.text, (uint4)strlen(c.text));
        ASSERT_TRUE(HXD_convert(ep, CF_UNDEFINED, CF_UNDEFINED, CF_DATEITEMS, CF_UNDEFINED))
            << c.text;
        // Four digits and the comma after them: the year is the first of the dateitems.
        EXPECT_EQ(str(ep.getsvalue()).substr(0, 5), std::to_string(c.year) + ",")
            << c.text << " with cut-off " << c.cutoff;
    }
}

// 5. Dateitems carry out-of-range fields into a real date.
TEST_F(DateTest, NormalisesDateitems)
{
    // Day 100000000 of January 2026; timegm carries the days into a real date, and the last row
    // expects the same result.
    tm far = {};
    far.tm_year = 126;
    far.tm_mday = 100000000;
    // Carrying works both ways and through several fields. 90061 seconds are 86400 + 3600 + 60 +
    // 1, so 1 January becomes 2 January, 1:01:01. Month 14 of 2026 is February 2027 and month 0 is
    // December 2025. Day 0 of March is 28 February, and hour 24 takes it on to 1 March. The
    // weekday at the end is not checked: most rows simply say 1.
    struct Case {
        const char *text;
        int64_t expected;
    } cases[] = {
        {"2026,12,32,0,0,0,1", utc(2027, 1, 1)},
        {"2026,3,0,24,0,0,1", utc(2026, 3, 1)},
        {"2026,2,29,0,0,0,1", utc(2026, 3, 1)},
        {"2024,2,29,0,0,0,1", utc(2024, 2, 29)},
        {"2100,2,29,0,0,0,1", utc(2100, 3, 1)},
        {"2026,1,1,0,0,-1,1", utc(2025, 12, 31, 23, 59, 59)},
        {"2026,14,1,0,0,0,1", utc(2027, 2, 1)},
        {"2026,0,1,0,0,0,1", utc(2025, 12, 1)},
        {"2026,1,1,0,0,90061,1", utc(2026, 1, 2, 1, 1, 1)},
        {"2026,1,1,-1,0,0,1", utc(2025, 12, 31, 23)},
        {"1900,1,1,0,0,0,2", utc(1900, 1, 1)},   // year 1900 is a date, not seconds
        {"2026,1,100000000,0,0,0,5", (int64_t)timegm(&far)},
    };
    for (const Case &c : cases) {
        int64_t secs = 0;
        EXPECT_TRUE(seconds(c.text, secs)) << c.text;
        EXPECT_EQ(secs, c.expected) << c.text;
    }
}

// 6. What is not a date fails softly and leaves the value alone.
TEST_F(DateTest, RefusesInvalidInputSoftly)
{
    // Written dates and times must be in range, unlike dateitems, which carry: 24:00, minute 60
    // and 2/29/2100 are refused. Dateitems need all seven numbers, and a date with the day first
    // needs its weekday, so "18 Dec 2026" fails. Numbers beyond a double or beyond 64 bits fail
    // too, as does a dateitems year and month too large for a tm.
    const char *texts[] = {
        "", "   ", "18-12-2026", "10:30 AX", "13/1/26", "0/1/26", "2/29/2026", "2/29/2100",
        "12/32/26", "12/0/26", "12/18/26 24:00", "12/18/26 10:60", "hello", "Dec", "Dec 2026",
        "18 Dec 2026", "18 Dec 2026 02:00:00", "Fri, 32 Dec 2026 10:00:00 +0000", "2026,12,18", "2026,12,18,0,0,0",
        "12/", "10:", "5 PM", "-Dec 18", "1e400", "99999999999999999999",
        "2147483647,2147483647,1,0,0,0,1",
    };
    for (const char *t : texts) {
        std::string text = t;
        EXPECT_FALSE(convert(text, CF_SECONDS)) << "\"" << t << "\"";
    }
    // Numbers too large for a time, the not-a-number mark and NaN.
    for (double n : {1e300, -1e300, HX_MAXREAL8, std::nan("")}) {
        // These go in as numbers and not as text, so they test the range check on the numeric
        // path.
        HXExecPoint ep;
        ep.setnvalue(n);
        EXPECT_FALSE(HXD_convert(ep, CF_UNDEFINED, CF_UNDEFINED, CF_SECONDS, CF_UNDEFINED)) << n;
    }
    // A new HXExecPoint with no value set counts as empty and is refused.
    HXExecPoint empty;
    EXPECT_FALSE(HXD_convert(empty, CF_UNDEFINED, CF_UNDEFINED, CF_SECONDS, CF_UNDEFINED));
}

// 7. Numbers are seconds: rounded, wider than 32 bits, and through the text path too.
TEST_F(DateTest, NumbersAreSeconds)
{
    // Fractions are rounded to the nearest second, also below zero: -2.7 becomes -3, which is
    // 23:59:57, and -2.4 becomes -2, which is 23:59:58. Cutting the fraction off would give 58 for
    // both.
    struct Case {
        double n;
        const char *expected;
    } cases[] = {
        {1797584707.0, "2026,12,18,9,5,7,6"},
        {2.6, "1970,1,1,0,0,3,5"},
        {-2.7, "1969,12,31,23,59,57,4"},
        {-2.4, "1969,12,31,23,59,58,4"},
        {4102444800.0, "2100,1,1,0,0,0,6"},
        {-4102444800.0, "1840,1,1,0,0,0,4"},
    };
    for (const Case &c : cases) {
        HXExecPoint ep;
        ep.setnvalue(c.n);
        ASSERT_TRUE(HXD_convert(ep, CF_UNDEFINED, CF_UNDEFINED, CF_DATEITEMS, CF_UNDEFINED))
            << c.n;
        EXPECT_EQ(str(ep.getsvalue()), c.expected) << c.n;
    }
    // A source form that fails leaves the text to the general reader, which keeps 64 bits.
    int64_t secs = 0;
    // "4102444800" is no short date, so the named form fails and the general reader takes it as
    // seconds. It is above 2147483647, so a signed 32-bit step on the way would spoil it.
    ASSERT_TRUE(seconds("4102444800", secs, false, CF_SHORT_DATE));
    EXPECT_EQ(secs, 4102444800);
    ASSERT_TRUE(seconds("2026,12,18,2,0,0,6", secs, false, CF_DATEITEMS));
    EXPECT_EQ(secs, utc(2026, 12, 18, 2));
    ASSERT_TRUE(seconds("12/18/26 10:30 PM", secs, false, CF_SHORT_DATE));
    EXPECT_EQ(secs, utc(2026, 12, 18, 22, 30));
}

// 8. A time read alone applies to today.
TEST_F(DateTest, TimeAloneIsToday)
{
    for (const char *z : {"UTC", "America/New_York"}) {
        zone(z);
        // The expected value needs to know what today is, so the clock is read before and after
        // the conversions. If the local day changed in between, the round is repeated, at most
        // three times in all.
        for (int attempt = 0; attempt < 3; attempt++) {
            time_t before = time(nullptr);
            int64_t got = 0, got2 = 0;
            ASSERT_TRUE(seconds("10:30 PM", got));
            ASSERT_TRUE(seconds("12:15 AM", got2));
            time_t after = time(nullptr);
            tm day;
            localtime_r(&before, &day);
            tm check;
            localtime_r(&after, &check);
            // Comparing the day of the month is enough, because two days in a row never share it.
            if (check.tm_mday != day.tm_mday)
                continue;   // midnight passed meanwhile
            day.tm_hour = 22;
            day.tm_min = 30;
            day.tm_sec = 0;
            // Lets mktime find out whether daylight saving holds at the new hour; the flag from
            // localtime_r belongs to the present moment.
            day.tm_isdst = -1;
            // Copied before mktime runs, because mktime fills in and normalises the structure it
            // is given.
            tm day2 = day;
            EXPECT_EQ(got, (int64_t)mktime(&day)) << z;
            day2.tm_hour = 0;
            day2.tm_min = 15;
            EXPECT_EQ(got2, (int64_t)mktime(&day2)) << z;
            break;
        }
    }
}

// 9. Daylight saving comes from the zone's own rules, at the date converted.
TEST_F(DateTest, DaylightSavingFollowsTheZone)
{
    // Noon in New York is 16:00 UTC under daylight saving and 17:00 otherwise. The Berlin rows
    // fall on the very days of the change: noon is already summer time on 29 March (10:00 UTC) and
    // already winter time on 25 October (11:00 UTC). An internet date without an offset is local
    // time; with one, the zone plays no part. The last row gives the rules in the TZ text itself.
    struct Case {
        const char *zone;
        const char *text;
        int64_t expected;
    } cases[] = {
        {"America/New_York", "7/4/26 12:00 PM", utc(2026, 7, 4, 16)},
        {"America/New_York", "12/18/26 12:00 PM", utc(2026, 12, 18, 17)},
        // After the second Sunday of March, before the first Sunday of April.
        {"America/New_York", "3/20/26 12:00 PM", utc(2026, 3, 20, 16)},
        // 1974: daylight saving from 6 January.
        {"America/New_York", "3/1/1974 12:00 PM", utc(1974, 3, 1, 16)},
        {"America/New_York", "Sat, 4 Jul 2026 12:00:00", utc(2026, 7, 4, 16)},
        {"America/New_York", "Fri, 18 Dec 2026 09:05:00 +0000", utc(2026, 12, 18, 9, 5)},
        {"Europe/Berlin", "3/29/26 12:00 PM", utc(2026, 3, 29, 10)},
        {"Europe/Berlin", "10/25/26 12:00 PM", utc(2026, 10, 25, 11)},
        {"Europe/Berlin", "2026,7,1,12,0,0,4", utc(2026, 7, 1, 10)},
        // No daylight saving: no hour of correction in summer.
        {"UTC", "7/4/26 12:00 PM", utc(2026, 7, 4, 12)},
        {"Asia/Tokyo", "7/4/26 12:00 PM", utc(2026, 7, 4, 3)},
        {"EST5EDT,M3.2.0,M11.1.0", "7/4/26 12:00 PM", utc(2026, 7, 4, 16)},
    };
    for (const Case &c : cases) {
        zone(c.zone);
        int64_t secs = 0;
        EXPECT_TRUE(seconds(c.text, secs)) << c.zone << " " << c.text;
        EXPECT_EQ(secs, c.expected) << c.zone << " " << c.text;
    }

    zone("America/New_York");
    // Takes the year since 1900, the day of the year from 0 and the hour. 4 July is 181 days for
    // January to June plus 3, which gives 184.
    EXPECT_TRUE(HXD_isdst(126, 184, 12));   // 4 July 2026
    EXPECT_FALSE(HXD_isdst(126, 0, 12));
    zone("UTC");
    EXPECT_FALSE(HXD_isdst(126, 184, 12));
}

// 10. The internet date's offset is the zone's at that moment.
TEST_F(DateTest, InternetOffsetAtTheDate)
{
    // A TZ text counts hours west of Greenwich as positive, so XYZ0:30 is written -0030 and
    // XYZ-0:45 is written +0045. In the first the hours are 0, so the sign has to come from the
    // whole offset and not from its hour part.
    struct Case {
        const char *zone;
        int64_t secs;
        const char *expected;
    } cases[] = {
        {"America/New_York", utc(2026, 7, 4, 16), "Sat, 4 Jul 2026 12:00:00 -0400"},
        {"America/New_York", utc(2026, 12, 18, 17), "Fri, 18 Dec 2026 12:00:00 -0500"},
        {"Europe/Berlin", utc(2026, 12, 18, 8, 5), "Fri, 18 Dec 2026 09:05:00 +0100"},
        {"Europe/Berlin", utc(2026, 7, 4, 8, 5), "Sat, 4 Jul 2026 10:05:00 +0200"},
        {"America/St_Johns", utc(2026, 12, 18, 12), "Fri, 18 Dec 2026 08:30:00 -0330"},
        // West of Greenwich by less than an hour keeps its sign.
        {"XYZ0:30", utc(2026, 1, 1, 12), "Thu, 1 Jan 2026 11:30:00 -0030"},
        {"XYZ-0:45", utc(2026, 1, 1, 12), "Thu, 1 Jan 2026 12:45:00 +0045"},
    };
    for (const Case &c : cases) {
        zone(c.zone);
        EXPECT_EQ(format(c.secs, CF_INTERNET_DATE), c.expected) << c.zone;
        char buffer[64];
        // The function behind the form is also called directly and must give the same text.
        ASSERT_TRUE(HXD_internet_format(buffer, sizeof buffer, c.secs));
        EXPECT_STREQ(buffer, c.expected);
    }
    char small[8];
    // Seven characters and the terminator fit. A text that is cut still counts as success; only a
    // buffer of size 0 is refused.
    ASSERT_TRUE(HXD_internet_format(small, sizeof small, utc(2026, 1, 1)));
    EXPECT_EQ(strlen(small), sizeof small - 1);   // cut, never overrun
    EXPECT_FALSE(HXD_internet_format(small, 0, 0));
}

// 11. What is written reads back to the same seconds.
TEST_F(DateTest, RoundTrips)
{
    // Moments on both sides of 1970, beyond 32 bits, and in summer and winter. Take care when
    // adding to them: a form without an offset can't tell the two passes of the repeated autumn
    // hour apart, and the internet form writes its offset in whole minutes, which some local times
    // before standard time don't fit.
    const int64_t moments[] = {
        utc(2026, 12, 18, 9, 5, 7), utc(2026, 7, 4, 16, 0, 59), utc(1950, 6, 15, 12, 1, 2),
        utc(2100, 3, 1, 5, 6, 7), utc(2040, 1, 1, 0, 0, 1), utc(1969, 12, 31, 23, 59, 59),
        utc(1895, 1, 1, 3), 1,
    };
    // Each pair keeps the full year and the seconds, or else the exact moment could not come back.
    struct Pair {
        int to1, to2;
    } pairs[] = {
        {CF_LONG_DATE, CF_LONG_TIME},
        {CF_ABBREVIATED_DATE, CF_LONG_TIME},
        {CF_INTERNET_DATE, CF_UNDEFINED},
        {CF_DATEITEMS, CF_UNDEFINED},
        {CF_SECONDS, CF_UNDEFINED},
    };
    for (const char *z : {"UTC", "America/New_York", "Europe/Berlin"}) {
        zone(z);
        for (int64_t m : moments)
            for (const Pair &p : pairs) {
                std::string text = format(m, form(p.to1), form(p.to2));
                int64_t back = 0;
                EXPECT_TRUE(seconds(text, back)) << z << " " << text;
                EXPECT_EQ(back, m) << z << " " << text;
            }
        // The short date and time keep the minute, within the cut-off's century.
        int64_t m = utc(2026, 7, 4, 16, 30);
        std::string text = format(m, CF_SHORT_DATE, CF_SHORT_TIME);
        int64_t back = 0;
        EXPECT_TRUE(seconds(text, back)) << text;
        EXPECT_EQ(back, m) << z << " " << text;
    }
}

// 12. The system forms: the C locale's formats, written and read.
TEST_F(DateTest, SystemForms)
{
    HXExecPoint ep;
    // Gives the format itself and not a date. With P_UNDEFINED the long format is given.
    HXD_dateformat(P_SHORT, ep);
    EXPECT_EQ(str(ep.getsvalue()), "%m/%d/%y");
    HXD_dateformat(P_ABBREVIATED, ep);
    EXPECT_EQ(str(ep.getsvalue()), "%a, %b %d, %Y");
    HXD_dateformat(P_UNDEFINED, ep);
    EXPECT_EQ(str(ep.getsvalue()), "%A, %B %d, %Y");

    int64_t t = utc(2007, 3, 5, 13, 5);
    // The system format pads with zeros, 03/05/07, where the English form writes 3/5/07.
    // CF_ENGLISH overrides the setting for one conversion, and CF_SYSTEM asks for the system
    // format without the setting.
    EXPECT_EQ(format(t, CF_SHORT_DATE, CF_UNDEFINED, true), "03/05/07");
    EXPECT_EQ(format(t, CF_LONG_DATE, CF_UNDEFINED, true), "Monday, March 05, 2007");
    EXPECT_EQ(format(t, CF_ABBREVIATED_DATE, CF_UNDEFINED, true), "Mon, Mar 05, 2007");
    EXPECT_EQ(format(t, form(CF_SHORT_DATE + CF_ENGLISH), CF_UNDEFINED, true), "3/5/07");
    EXPECT_EQ(format(t, form(CF_SHORT_DATE + CF_SYSTEM)), "03/05/07");
    EXPECT_EQ(format(t, CF_SHORT_TIME, CF_UNDEFINED, true), "1:05 PM");   // no system times

    // A system date without a time also means two in the morning.
    int64_t day = utc(2007, 3, 5, 2);
    // With the system setting on, unpadded numbers and an English abbreviated date must still be
    // read.
    for (const char *text : {"03/05/07", "3/5/07", "Monday, March 05, 2007", "Mar 5, 2007"}) {
        int64_t secs = 0;
        EXPECT_TRUE(seconds(text, secs, true)) << text;
        EXPECT_EQ(secs, day) << text;
    }
    int64_t secs = 0;
    EXPECT_TRUE(seconds("03/05/07 1:05 PM", secs, true));
    EXPECT_EQ(secs, t);
    // Here the source form asks for the system format, with the setting off.
    EXPECT_TRUE(seconds("Monday, March 05, 2007", secs, false,
                        form(CF_LONG_DATE + CF_SYSTEM)));
    EXPECT_EQ(secs, day);
}

// 13. The reader of strftime formats, on its own.
TEST_F(DateTest, ReadsStrftimeFormats)
{
    // The month counts from 0 and the year from 1900, as in tm: 18.12.2026 is 11, 18, 126. With
    // the cut-off of 35 passed below, %y reads 34 as 134. A time in the format is read past but
    // not stored: the row with %H:%M leaves no bytes over and still has hour 2.
    struct Case {
        const char *format;
        const char *text;
        bool ok;
        int mon, mday, year;
        unsigned rest;   // bytes left
    } cases[] = {
        {"%d.%m.%Y", "18.12.2026", true, 11, 18, 126, 0},
        {"%Y-%m-%d", "2026-12-18", true, 11, 18, 126, 0},
        {"%e %B %Y", " 8 December 2026", true, 11, 8, 126, 0},
        {"%a %b %d %Y", "Fri Dec 18 2026", true, 11, 18, 126, 0},
        {"%A, %B %#d, %Y", "Friday, December 18, 2026", true, 11, 18, 126, 0},
        {"%d.%m.%y", "1.1.34", true, 0, 1, 134, 0},
        {"%d/%m/%y %H:%M", "18/12/26 10:30", true, 11, 18, 126, 0},
        {"%m/%d/%y", "12/18", true, 11, 18, 100, 0},   // the text ended first
        {"%a %d", "Xyz 18", false, 0, 0, 0, 0},
        {"%m/%d/%y", "x/1/26", false, 0, 0, 0, 0},
        {"%d %b %Y", "18 Foo 2026", false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        tm t = {};
        // 1 January 2000 as the starting date. When the text ends before the format does, the
        // fields not reached keep these values, so "12/18" ends with year 100.
        t.tm_year = 100;
        t.tm_mday = 1;
        tm before = t;
        const char *text = c.text;
        uint4 length = (uint4)strlen(c.text);
        // The text pointer and the length move on past what was read, and only on success.
        bool ok = HXD_locale_unformat(text, length, &t, 35, c.format);
        EXPECT_EQ(ok, c.ok) << c.format << " " << c.text;
        if (ok) {
            EXPECT_EQ(t.tm_mon, c.mon) << c.text;
            EXPECT_EQ(t.tm_mday, c.mday) << c.text;
            EXPECT_EQ(t.tm_year, c.year) << c.text;
            EXPECT_EQ(t.tm_hour, 2) << c.text;
            EXPECT_EQ(length, c.rest) << c.text;
        } else {
            // Both sides are const char pointers, so this compares addresses and not characters:
            // the cursor must still be at the start.
            EXPECT_EQ(text, c.text) << "cursor moved";
            EXPECT_EQ(t.tm_mon, before.tm_mon);
            EXPECT_EQ(t.tm_mday, before.tm_mday);
            EXPECT_EQ(t.tm_year, before.tm_year);
        }
    }
}

// 14. Piece readers leave the cursor and record alone when they fail.
TEST_F(DateTest, ReadersLeaveStateOnFailure)
{
    // Several of these go wrong late. "10:30 AX" has a good hour and minute before the bad ending,
    // and "1,2,x,4,5,6,7" has two good numbers, so a reader that stored fields as it went would be
    // caught.
    struct Case {
        int reader;   // 0 short date, 1 date, 2 time, 3 dateitems
        const char *text;
    } cases[] = {
        {0, "12-18-26"}, {0, "12/"}, {1, "Dec x"}, {1, "18 Dec 2026 x"}, {1, "Fri, 18 Dec"},
        {2, "10:"}, {2, "10:30 AX"}, {3, "1,2,3,4,5,6"}, {3, "1,2,x,4,5,6,7"},
    };
    for (const Case &c : cases) {
        tm t = {};
        // Values that none of the texts would give as a whole, so a partly written record shows.
        t.tm_year = 99;
        t.tm_mon = 4;
        t.tm_mday = 7;
        t.tm_hour = 9;
        const char *text = c.text;
        uint4 length = (uint4)strlen(c.text);
        bool ok = c.reader == 0   ? HXD_unformat_shortdate(text, length, &t, 35, false)
                  : c.reader == 1 ? HXD_unformat_date(text, length, &t, 35, false)
                  : c.reader == 2 ? HXD_unformat_time(text, length, &t)
                                  : HXD_unformat_dateitems(text, length, &t);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(text, c.text) << c.text;
        EXPECT_EQ(length, strlen(c.text)) << c.text;
        EXPECT_EQ(t.tm_year, 99);
        EXPECT_EQ(t.tm_mon, 4);
        EXPECT_EQ(t.tm_mday, 7);
        EXPECT_EQ(t.tm_hour, 9);
    }
}

// 15. Name matching: white space and commas skipped, case ignored, prefixes taken.
TEST_F(DateTest, MatchesNames)
{
    // The list may have any length; the count is passed along, and the index found counts from 0,
    // so March is 2.
    const char *const months[] = {"January", "February", "March"};
    struct Case {
        const char *text;
        bool ok;
        uint2 index;
        const char *rest;
    } cases[] = {
        {" , MARCH 5", true, 2, " 5"},
        {"februaryx", true, 1, "x"},
        {"Febr", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case &c : cases) {
        const char *text = c.text;
        uint4 length = (uint4)strlen(c.text);
        // Starts outside the list, so a match that forgot to set the index would show.
        uint2 index = 99;
        // A text may go on after the name, and what follows is left unread: "februaryx" leaves
        // "x". A text that stops within the name, like "Febr", doesn't match.
        EXPECT_EQ(HXD_matchstring(text, length, months, 3, index), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(index, c.index);
            EXPECT_EQ(std::string(text, length), c.rest);
        }
    }
    const char *text = "tuesday";
    uint4 length = 7;
    uint2 index = 0;
    // The names come from the locale through the format, here seven weekdays from Sunday as 0, so
    // Tuesday is 2. All seven letters are used up.
    EXPECT_TRUE(HXD_matchlocalestring(text, length, "%A", 7, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(length, 0u);
}

// 16. The calendar.
TEST_F(DateTest, Calendar)
{
    // Years count from 1900. 100 is 2000 and 500 is 2400, both divisible by 400 and so leap; 0,
    // 200 and 300 are 1900, 2100 and 2200, which are not. Negative years follow the same rule: -4
    // is 1896.
    struct Leap {
        int year;
        bool leap;
    } leaps[] = {{0, false}, {96, true}, {100, true}, {124, true}, {126, false},
                 {200, false}, {300, false}, {500, true}, {-1, false}, {-4, true}};
    for (const Leap &l : leaps)
        EXPECT_EQ(HXD_isleap(l.year), l.leap) << 1900 + l.year;

    // 1 March is day 31 + 29 = 60 in 2024 but 59 in 2100, which is not a leap year. A month
    // outside 0 to 11 gives 0. Sums that leave the int range stop at its ends: December with
    // INT_MAX gives INT_MAX, January with INT_MIN gives INT_MIN. February with INT_MIN still fits,
    // as 31 - 1 more makes INT_MIN + 30.
    struct Yday {
        int year, mon, mday, yday;
    } ydays[] = {{124, 2, 1, 60}, {200, 2, 1, 59}, {124, 11, 31, 365}, {126, 0, 1, 0},
                 {126, 12, 1, 0}, {126, -1, 1, 0},
                 // Days a script can write, far outside a month, do not overflow the sum.
                 {126, 11, INT_MAX, INT_MAX}, {126, 0, INT_MIN, INT_MIN},
                 {126, 1, INT_MIN, INT_MIN + 30}};
    for (const Yday &y : ydays) {
        tm t = {};
        t.tm_year = y.year;
        t.tm_mon = y.mon;
        t.tm_mday = y.mday;
        HXD_compute_yday(t);
        EXPECT_EQ(t.tm_yday, y.yday) << y.year << "/" << y.mon << "/" << y.mday;
    }

    // The engine's local seconds agree with UTC seconds over five centuries.
    for (int year = 1800; year <= 2300; year += 7)
        for (int mon = 0; mon < 12; mon += 1) {
            tm t = {};
            t.tm_year = year - 1900;
            t.tm_mon = mon;
            // In February this is the last valid day, so a wrong leap rule would refuse the date
            // or shift its seconds.
            t.tm_mday = mon == 1 ? (HXD_isleap(year - 1900) ? 29 : 28) : 28;
            t.tm_hour = 23;
            t.tm_min = 59;
            t.tm_sec = 59;
            int64_t secs = 0;
            // Local seconds equal UTC seconds here because SetUp put the zone at UTC.
            ASSERT_TRUE(HXD_mytimelocal(&t, secs));
            EXPECT_EQ(secs, utc(year, mon + 1, t.tm_mday, 23, 59, 59)) << year << " " << mon;
        }

    // Unlike dateitems, this function carries nothing: each field must be in range for its month.
    // The year is 2026, so 29 February is refused, and so is 31 April.
    struct Bad {
        int mon, mday, hour, min;
    } bads[] = {{-1, 1, 0, 0}, {12, 1, 0, 0}, {0, 0, 0, 0}, {0, 32, 0, 0}, {1, 29, 0, 0},
                {3, 31, 0, 0}, {0, 1, 24, 0}, {0, 1, -1, 0}, {0, 1, 0, 60}};
    for (const Bad &b : bads) {
        tm t = {};
        t.tm_year = 126;
        t.tm_mon = b.mon;
        t.tm_mday = b.mday;
        t.tm_hour = b.hour;
        t.tm_min = b.min;
        int64_t secs = 0;
        EXPECT_FALSE(HXD_mytimelocal(&t, secs)) << b.mon << " " << b.mday;
    }
}

// 17. Month and weekday names, and the current date and time.
TEST_F(DateTest, NamesAndTheClock)
{
    // The short form gives numbers from 1 instead of names. The system's names come in through
    // P_SYSTEM_FORM or through the setting, and under the C locale they equal the English ones.
    // Lines are parted by newlines, with none at the end.
    struct Case {
        bool months;
        int form;
        bool systemdate;
        const char *expected;
    } cases[] = {
        {true, P_UNDEFINED, false,
         "January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\nSeptember\nOctober\n"
         "November\nDecember"},
        {true, P_ABBREVIATED, false, "Jan\nFeb\nMar\nApr\nMay\nJun\nJul\nAug\nSep\nOct\nNov\nDec"},
        {true, P_SHORT, false, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"},
        {true, P_ABBREVIATED + P_SYSTEM_FORM, false,
         "Jan\nFeb\nMar\nApr\nMay\nJun\nJul\nAug\nSep\nOct\nNov\nDec"},
        {false, P_UNDEFINED, false,
         "Sunday\nMonday\nTuesday\nWednesday\nThursday\nFriday\nSaturday"},
        {false, P_LONG, true, "Sunday\nMonday\nTuesday\nWednesday\nThursday\nFriday\nSaturday"},
        {false, P_ABBREVIATED, false, "Sun\nMon\nTue\nWed\nThu\nFri\nSat"},
        {false, P_SHORT, false, "1\n2\n3\n4\n5\n6\n7"},
    };
    for (const Case &c : cases) {
        HXExecPoint ep;
        if (c.systemdate) {
            ep.setsvalue(HXString("true"));
            ASSERT_TRUE(ep.setusesystemdate(0, 0));
        }
        // Leftover text, to show that the names replace the value and are not added to it.
        ep.copysvalue("old", 3);
        if (c.months)
            HXD_monthnames((Properties)c.form, ep);
        else
            HXD_weekdaynames((Properties)c.form, ep);
        EXPECT_EQ(str(ep.getsvalue()), c.expected) << c.form;
    }

    // A zone away from UTC, so that a date or time given in UTC by mistake would differ.
    zone("America/New_York");
    for (int attempt = 0; attempt < 3; attempt++) {
        // The whole second before the readings. They are compared only if the clock still shows
        // the same second afterwards; otherwise the round is repeated, at most three times in all.
        int64_t before = (int64_t)floor(HXS_time());
        HXExecPoint date, time, longtime;
        ASSERT_TRUE(HXD_date(P_UNDEFINED, date));
        ASSERT_TRUE(HXD_time(P_UNDEFINED, time));
        ASSERT_TRUE(HXD_time(P_LONG, longtime));
        if ((int64_t)floor(HXS_time()) != before)
            continue;   // the second changed meanwhile
        // With P_UNDEFINED both date and time take their short form, and only P_LONG adds the
        // seconds.
        EXPECT_EQ(str(date.getsvalue()), format(before, CF_SHORT_DATE));
        EXPECT_EQ(str(time.getsvalue()), format(before, CF_SHORT_TIME));
        EXPECT_EQ(str(longtime.getsvalue()), format(before, CF_LONG_TIME));
        break;
    }
}

}  // namespace
