// Dates and times: formatting, reading and conversion.
//
// Two conversions meet here. The engine's local seconds (HXD_mytimelocal) count a
// broken-down time as if it were UTC, with the Gregorian calendar; they give a zone's offset
// at any moment (local seconds minus real seconds) and the real seconds of an internet date
// with its zone. Everything else goes through the system's zone rules: localtime to break
// seconds down, mktime with tm_isdst -1 to build them back, so that daylight saving is the
// zone's at the date converted, not now.
//
// Calendar arithmetic is in 64-bit integers: numbers read from scripts are 32-bit and any
// carry between fields stays far from overflow.
#include "foundation/HXDate.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/HXExecPoint.h"
#include "foundation/HXString.h"
#include "foundation/HXUtil.h"
#include "system/HXS_locale.h"
#include "system/HXSystem.h"

Boolean HXtwelvetime = true;

namespace {

// Texts are formatted into this much room before they are copied into the exec point.
const uint4 DATE_BUFFER = 256;

// The English names: abbreviated weekdays, an empty entry, full weekdays, an empty entry,
// abbreviated months, full months.
const char *const names[] = {
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "",
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "",
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
    "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December",
};
// The four lists are views into names. The weekday lists take eight entries each with their empty
// one, so the full weekdays start at 8, the abbreviated months at 16 and the full months at 16 +
// 12 = 28. Adding or removing an entry above means changing these offsets.
const char *const *const abbrevdays = names;
const char *const *const fulldays = names + 8;
const char *const *const abbrevmonths = names + 16;
const char *const *const fullmonths = names + 28;

// February has its common-year length here; monthlength adds the leap day.
const int monthlengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A Sunday in January 1970 (4 January, 07:00 UTC): the base of the locale's name lists.
const time_t NAMES_BASE = 284400;

// The system formats, filled by HXD_getlocaleformats.
char shortformat[HXS_DATEFORMAT_SIZE];
char abbrevformat[HXS_DATEFORMAT_SIZE];
char longformat[HXS_DATEFORMAT_SIZE];
// Set once HXD_getlocaleformats has filled the three buffers; systemformat and HXD_dateformat test
// it before using them.
bool formatsloaded = false;

// tm_zone of a record whose tm_gmtoff holds the zone of an internet date.
const char internetzone[] = "";

// Seconds read from a number must stay well inside what time_t and tm can hold.
const real8 MAXSECONDS = 9.0e15;

// Kind 1 is the short format, 2 the abbreviated one and any other the long one. Loading happens
// here, so callers need not have called HXD_getlocaleformats first.
const char *systemformat(uint2 kind)
{
    if (!formatsloaded)
        HXD_getlocaleformats();
    return kind == 1 ? shortformat : kind == 2 ? abbrevformat : longformat;
}

// Division in C++ rounds toward zero, which would carry negative fields wrongly. Here -1 over 60
// gives q = 0 with a remainder and differing signs, so the result is -1; an exact -120 over 60
// stays -2.
int64_t floordiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1 January 1970 to the calendar date (proleptic Gregorian; month 1-12).
int64_t daysfromcivil(int64_t y, int64_t m, int64_t d)
{
    // January and February count as the last months of the year before, so that the leap day falls
    // at the end of a year and month lengths follow one formula. For 1 January 1970 this gives y =
    // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    int64_t era = floordiv(y, 400);
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The calendar date of a day counted from 1 January 1970 (month 1-12).
void civilfromdays(int64_t z, int64_t &y, int64_t &m, int64_t &d)
{
    // The inverse of daysfromcivil, through the same years starting in March. Day 0 becomes
    // 719468, so era is 4, doe 135080, yoe 369, doy 306 and mp 10, which gives 1 January; the last
    // line then adds the year taken off for January and February, for 1970.
    z += 719468;
    int64_t era = floordiv(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

bool leapyear(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Takes a month from 0 and a full year such as 2024, not one counted from 1900. The month indexes
// the table unchecked, so callers must have it within 0 to 11.
int monthlength(int mon, int64_t y)
{
    return mon == 1 && leapyear(y) ? 29 : monthlengths[mon];
}

// Pins a value that does not fit instead of letting it wrap. An absurd month or hour therefore
// stays absurd, and HXD_mytimelocal still refuses it later.
int clampint(int64_t v)
{
    return v < INT_MIN + 1 ? INT_MIN + 1 : v > INT_MAX ? INT_MAX : (int)v;
}

// Reads a number ended by delim (or white space); on failure nothing moves.
bool readnumber(const char *&text, uint4 &length, char delim, int4 &value)
{
    const char *s = text;
    uint4 l = length;
    Boolean done;
    int4 v = HXU_strtol(s, l, delim, done);
    if (!done)
        return false;
    text = s;
    length = l;
    value = v;
    return true;
}

// Reads a year into years since 1900: above 99 it is a full year; below the cut-off the
// result moves on a century (26 is 2026, 50 is 1950, and 1920 is 2020 with cut-off 35).
// A full year before 1900 stays where it is: seconds reach that far, and must read back.
bool readyear(const char *&text, uint4 &length, uint2 cutoff, char delim, int &year)
{
    int4 v;
    if (!readnumber(text, length, delim, v))
        return false;
    int64_t y = v;
    if (y > 99) {
        // The cut-off itself belongs to the older century: with 35, the year 1934 gives 34 and
        // then 134 (2034), while 1935 stays 35. The test for y >= 0 keeps 1850, which is -50 here,
        // out of the century shift.
        y -= 1900;
        if (y >= 0 && y < cutoff)
            y += 100;
    } else if (y < cutoff)
        y += 100;
    year = (int)y;   // within int: only a year below 100 grows, by 100
    return true;
}

bool matchnames(const char *&text, uint4 &length, const char *const *list, uint2 count,
                uint2 &index)
{
    // This skipping is not undone when no name matches, so a caller that must leave its cursor
    // alone on failure passes copies.
    while (length > 0 && (HXU_isspace(*text) || *text == ',')) {
        text++;
        length--;
    }
    for (uint2 i = 0; i < count; i++) {
        size_t n = strlen(list[i]);
        // The first name that fits wins, so a list of abbreviations tried on "Monday" would take
        // "Mon" and leave "day". An empty entry would match anything and is passed over; the
        // length test keeps the comparison within the remaining text.
        if (n > 0 && n <= length && HXU_strncasecmp(text, list[i], n) == 0) {
            text += n;
            length -= (uint4)n;
            index = i;
            return true;
        }
    }
    return false;
}

// The real seconds of a validated local record.
bool localseconds(const tm &record, int64_t &seconds)
{
    int64_t engine;
    // The range check has to come before mktime, which would turn 31 February into a day in March
    // instead of refusing it.
    if (!HXD_mytimelocal(&record, engine))
        return false;
    if (HXD_haszone(&record)) {
        // With its own zone the record needs no system rules: 09:05 at +0100 has tm_gmtoff 3600,
        // and taking that off the engine's seconds gives 08:05 UTC.
        seconds = engine - record.tm_gmtoff;
        return true;
    }
    tm copy = record;
    copy.tm_isdst = -1;
    copy.tm_wday = 7;   // mktime sets 0-6 on success
    time_t t = mktime(&copy);
    // The return value cannot show failure, since -1 is also the valid second before 1 January
    // 1970. The impossible weekday 7 left in place is what tells.
    if (copy.tm_wday == 7)
        return false;
    seconds = (int64_t)t;
    return true;
}

// The number in ep, when it holds one that counts as seconds.
bool valuenumber(HXExecPoint &ep, real8 &n)
{
    switch (ep.getformat()) {
    case VF_NUMBER:
    case VF_BOTH:
        break;
    case VF_STRING:
        if (!ep.ston())
            return false;
        break;
    default:
        return false;
    }
    n = ep.getnvalue();
    return true;
}

// Months and weekdays count from 0 in tm and from 1 in dateitems, so Sunday is written as 1.
// HXD_unformat_dateitems takes the ones off again.
void setdateitems(char *buffer, const tm *t)
{
    snprintf(buffer, DATE_BUFFER, "%lld,%d,%d,%d,%d,%d,%d", (long long)t->tm_year + 1900,
             t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec, t->tm_wday + 1);
}

}  // namespace

// Formatting.

tm *HXD_localtime(int64_t seconds)
{
    static tm record;
    time_t t = (time_t)seconds;
    // Where time_t is narrower than 64 bits the cast loses high bits; comparing back catches that
    // instead of breaking down some other moment.
    if ((int64_t)t != seconds)
        return nullptr;
    return localtime_r(&t, &record);
}

uint2 HXD_strip_locale(uint2 form, bool &system)
{
    // The system range has to be tested first, because its forms also exceed CF_ENGLISH: 2003
    // would otherwise come out as english form 1003.
    if (form > CF_SYSTEM) {
        if (!system)
            HXD_getlocaleformats();
        system = true;
        return (uint2)(form - CF_SYSTEM);
    }
    if (form > CF_ENGLISH) {
        system = false;
        return (uint2)(form - CF_ENGLISH);
    }
    return form;
}

void HXD_getlocaleformats()
{
    // This sets the time locale for the whole process, and strftime in HXD_locale_format writes
    // its names in it from then on.
    setlocale(LC_TIME, "");
    HXS_localedateinfo(1, shortformat);
    HXS_localedateinfo(2, abbrevformat);
    HXS_localedateinfo(3, longformat);
    formatsloaded = true;
}

bool HXD_format_date(int64_t seconds, uint2 form, HXExecPoint &ep, bool system)
{
    tm *t = HXD_localtime(seconds);
    if (t == nullptr)
        return false;
    char buffer[DATE_BUFFER];
    long long year = (long long)t->tm_year + 1900;
    switch (form) {
    case 2:
        if (system)
            HXD_locale_format(buffer, DATE_BUFFER, t, systemformat(2));
        else
            snprintf(buffer, DATE_BUFFER, "%s, %s %d, %lld", abbrevdays[t->tm_wday],
                     abbrevmonths[t->tm_mon], t->tm_mday, year);
        break;
    case 3:
        if (system)
            HXD_locale_format(buffer, DATE_BUFFER, t, systemformat(3));
        else
            snprintf(buffer, DATE_BUFFER, "%s, %s %d, %lld", fulldays[t->tm_wday],
                     fullmonths[t->tm_mon], t->tm_mday, year);
        break;
    case 4:
        if (!HXD_internet_format(buffer, DATE_BUFFER, seconds))
            return false;
        break;
    // Forms 0 and 1 both end here, as does any unknown form. The English text keeps two digits of
    // the year, so 2005 is written "05" and the century has to come from the cut-off when it is
    // read back.
    default:
        if (system)
            HXD_locale_format(buffer, DATE_BUFFER, t, systemformat(1));
        else
            snprintf(buffer, DATE_BUFFER, "%d/%d/%02lld", t->tm_mon + 1, t->tm_mday,
                     year % 100);
        break;
    }
    ep.copysvalue(buffer, (uint4)strlen(buffer));
    return true;
}

bool HXD_format_time(int64_t seconds, uint2 form, HXExecPoint &ep, bool)
{
    tm *t = HXD_localtime(seconds);
    if (t == nullptr)
        return false;
    char buffer[DATE_BUFFER];
    int hour = t->tm_hour;
    const char *half = "";
    // Hour 0 is written as 12 AM, 12 stays 12 PM and 13 becomes 1 PM. The half is chosen from the
    // 24-hour value, so it must be set before hour is changed.
    if (HXtwelvetime) {
        half = hour < 12 ? "AM" : "PM";
        if (hour == 0)
            hour = 12;
        else if (hour > 12)
            hour -= 12;
    }
    if (form == 3) {
        if (HXtwelvetime)
            snprintf(buffer, DATE_BUFFER, "%d:%02d:%02d %s", hour, t->tm_min, t->tm_sec, half);
        else
            snprintf(buffer, DATE_BUFFER, "%d:%02d:%02d", hour, t->tm_min, t->tm_sec);
    } else {
        if (HXtwelvetime)
            snprintf(buffer, DATE_BUFFER, "%d:%02d %s", hour, t->tm_min, half);
        else
            snprintf(buffer, DATE_BUFFER, "%d:%02d", hour, t->tm_min);
    }
    ep.copysvalue(buffer, (uint4)strlen(buffer));
    return true;
}

bool HXD_internet_format(char *buffer, uint4 size, int64_t seconds)
{
    if (size == 0)
        return false;
    tm *shared = HXD_localtime(seconds);
    if (shared == nullptr)
        return false;
    tm t = *shared;
    // The offset at this moment, not now: summer and winter dates of one zone differ.
    int64_t local;
    if (!HXD_mytimelocal(&t, local))
        return false;
    // Local time counted as if it were UTC runs ahead of the real seconds by the zone's offset: an
    // hour east of Greenwich the difference is 3600.
    int64_t offset = local - seconds;
    // The sign stands apart so that an offset west of Greenwich under an hour keeps its "-".
    char sign = offset < 0 ? '-' : '+';
    int64_t magnitude = offset < 0 ? -offset : offset;
    // The names are the English ones whatever the locale, since an internet date has fixed texts.
    // An offset of 19800 gives 5 hours and 330 % 60 = 30 minutes, written "+0530"; -1800 gives
    // "-0030".
    snprintf(buffer, size, "%s, %d %s %04lld %02d:%02d:%02d %c%02lld%02lld",
             abbrevdays[t.tm_wday], t.tm_mday, abbrevmonths[t.tm_mon],
             (long long)t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, sign,
             (long long)(magnitude / 3600), (long long)(magnitude / 60 % 60));
    return true;
}

bool HXD_formatdt(HXExecPoint &ep, Convert_form form, int64_t seconds)
{
    bool system = ep.getusesystemdate();
    // The locale part of the form overrides the setting taken from ep, because system is passed by
    // reference and may come back changed.
    uint2 f = HXD_strip_locale(form, system);
    switch (f) {
    case CF_SECONDS:
        ep.setnvalue((real8)seconds);
        return true;
    case CF_DATEITEMS: {
        tm *t = HXD_localtime(seconds);
        if (t == nullptr)
            return false;
        char buffer[DATE_BUFFER];
        setdateitems(buffer, t);
        ep.copysvalue(buffer, (uint4)strlen(buffer));
        return true;
    }
    case CF_SHORT_TIME:
    case CF_ABBREVIATED_TIME:
    case CF_LONG_TIME:
        // Taking off the family's base leaves the small form number that HXD_format_time expects;
        // the date forms below do the same with CF_DATE.
        return HXD_format_time(seconds, (uint2)(f - CF_TIME), ep, system);
    case CF_SHORT_DATE:
    case CF_ABBREVIATED_DATE:
    case CF_LONG_DATE:
    case CF_INTERNET_DATE:
        return HXD_format_date(seconds, (uint2)(f - CF_DATE), ep, system);
    default:
        return false;
    }
}

bool HXD_date(Properties form, HXExecPoint &ep)
{
    bool system = ep.getusesystemdate();
    uint2 f = HXD_strip_locale((uint2)form, system);
    // Rounding down keeps the second that is still running; a plain cast would go the other way
    // for a clock before 1970.
    return HXD_format_date((int64_t)floor(HXS_time()), f, ep, system);
}

bool HXD_time(Properties form, HXExecPoint &ep)
{
    bool system = ep.getusesystemdate();
    uint2 f = HXD_strip_locale((uint2)form, system);
    return HXD_format_time((int64_t)floor(HXS_time()), f, ep, system);
}

void HXD_monthnames(Properties form, HXExecPoint &ep)
{
    bool system = ep.getusesystemdate();
    uint2 f = HXD_strip_locale((uint2)form, system);
    tm t;
    // The base gives strftime a complete, valid record. Its day is the 4th, which exists in every
    // month, so changing tm_mon alone below still leaves a real date.
    gmtime_r(&NAMES_BASE, &t);
    ep.clear();
    for (int i = 0; i < 12; i++) {
        char buffer[DATE_BUFFER];
        if (f == 1)
            snprintf(buffer, DATE_BUFFER, "%d", i + 1);
        else if (system) {
            t.tm_mon = i;
            HXD_locale_format(buffer, DATE_BUFFER, &t, f == 2 ? "%b" : "%B");
        } else
            snprintf(buffer, DATE_BUFFER, "%s", f == 2 ? abbrevmonths[i] : fullmonths[i]);
        ep.concat(HXString(buffer), EC_RETURN, i == 0);
    }
}

void HXD_weekdaynames(Properties form, HXExecPoint &ep)
{
    bool system = ep.getusesystemdate();
    uint2 f = HXD_strip_locale((uint2)form, system);
    tm t;
    gmtime_r(&NAMES_BASE, &t);
    ep.clear();
    for (int i = 0; i < 7; i++) {
        char buffer[DATE_BUFFER];
        if (f == 1)
            snprintf(buffer, DATE_BUFFER, "%d", i + 1);
        else if (system)
            HXD_locale_format(buffer, DATE_BUFFER, &t, f == 2 ? "%a" : "%A");
        else
            snprintf(buffer, DATE_BUFFER, "%s", f == 2 ? abbrevdays[i] : fulldays[i]);
        ep.concat(HXString(buffer), EC_RETURN, i == 0);
        // The base is a Sunday, and the three day fields move on together so that the record stays
        // one consistent date, from 4 to 10 January.
        t.tm_wday++;
        t.tm_mday++;
        t.tm_yday++;
    }
}

void HXD_dateformat(Properties form, HXExecPoint &ep)
{
    bool system = ep.getusesystemdate();
    uint2 f = HXD_strip_locale((uint2)form, system);
    // While ep uses system dates, formats loaded earlier are kept; otherwise each request reads
    // them again.
    if (!ep.getusesystemdate() || !formatsloaded)
        HXD_getlocaleformats();
    const char *format = f == 1 ? shortformat : f == 2 ? abbrevformat : longformat;
    ep.copysvalue(format, (uint4)strlen(format));
}

bool HXD_locale_format(char *buffer, uint4 size, const tm *t, const char *format)
{
    if (size == 0)
        return true;
    // strftime returns 0 both when the text does not fit, leaving the buffer's contents
    // unspecified, and when the result is really empty. Ending the buffer at its start gives the
    // empty text in both cases.
    if (strftime(buffer, size, format, t) == 0)
        buffer[0] = '\0';
    return true;
}

// Reading and conversion.

bool HXD_convert(HXExecPoint &ep, Convert_form from1, Convert_form from2, Convert_form to1,
                 Convert_form to2)
{
    // A time read alone applies to today.
    tm *now = HXD_localtime((int64_t)floor(HXS_time()));
    if (now == nullptr)
        return false;
    tm record = *now;
    // Only today's date is kept, so "12:30" alone becomes today at 12:30 with no seconds left over
    // from the clock.
    record.tm_sec = record.tm_min = record.tm_hour = 0;

    int64_t seconds = 0;
    real8 n;
    // A value of 0 is not accepted as seconds at this point and goes on as text, where HXD_parsedt
    // can still read "0" as seconds.
    if (valuenumber(ep, n) && n != 0.0) {
        // The range has to be checked before the cast, since converting a real that int64_t cannot
        // hold is undefined.
        if (!(n > -MAXSECONDS && n < MAXSECONDS))   // also refuses NaN
            return false;
        // Half away from zero: adding 0.5 alone would move every earlier time a second on.
        seconds = (int64_t)(n < 0 ? n - 0.5 : n + 0.5);
        // Marks the record as holding no date, so that localseconds is skipped below and seconds
        // is used as it stands.
        record.tm_year = HXD_SECONDS_YEAR;
    } else {
        HXString value = ep.getsvalue();
        const char *text = value.getstring();
        uint4 length = value.getlength();
        if (length == 0)
            return false;
        bool read = false;
        // When from1 does not fit, the cursor has not moved and the general reader gets the whole
        // text. When from2 does not fit, the general reader simply gets what from1 left.
        if (from1 != CF_UNDEFINED && HXD_unformatdt(ep, from1, text, length, &record)) {
            read = true;
            if (from2 != CF_UNDEFINED)
                HXD_unformatdt(ep, from2, text, length, &record);
        }
        if (!read) {
            // White space alone is no date.
            const char *s = text;
            uint4 l = length;
            skip_spaces(s, l);
            if (l == 0)
                return false;
        }
        // With no text left after from1 and from2 this succeeds at once and keeps the record.
        // Left-over text whose first piece cannot be read makes the whole conversion fail.
        if (!HXD_parsedt(ep, text, length, seconds, &record))
            return false;
    }
    if (record.tm_year != HXD_SECONDS_YEAR && !localseconds(record, seconds))
        return false;

    if (!HXD_formatdt(ep, to1, seconds))
        return false;
    if (to2 != CF_UNDEFINED) {
        // HXD_formatdt replaces the value of the exec point it is given, and ep already holds the
        // to1 text, so the second form is written apart and then joined on.
        HXExecPoint second(ep);
        if (HXD_formatdt(second, to2, seconds))
            ep.concat(second.getsvalue(), EC_SPACE, false);
    }
    return true;
}

bool HXD_unformatdt(HXExecPoint &ep, Convert_form form, const char *&text, uint4 &length,
                    tm *t)
{
    bool system = ep.getusesystemdate();
    uint2 f = HXD_strip_locale(form, system);
    switch (f) {
    case CF_DATEITEMS:
        return HXD_unformat_dateitems(text, length, t);
    // One reader serves the three time forms, because seconds and the AM or PM mark are optional
    // in it.
    case CF_SHORT_TIME:
    case CF_ABBREVIATED_TIME:
    case CF_LONG_TIME:
        return HXD_unformat_time(text, length, t);
    case CF_SHORT_DATE:
        return HXD_unformat_shortdate(text, length, t, ep.getcutoff(), system);
    case CF_ABBREVIATED_DATE:
    case CF_LONG_DATE:
    case CF_INTERNET_DATE:
        return HXD_unformat_date(text, length, t, ep.getcutoff(), system);
    // CF_SECONDS also ends here. In HXD_convert such input is either taken as a number beforehand
    // or read by HXD_parsedt after this failure.
    default:
        return false;
    }
}

bool HXD_parsedt(HXExecPoint &ep, const char *&text, uint4 &length, int64_t &seconds, tm *t)
{
    uint2 cutoff = ep.getcutoff();
    bool first = true;
    while (length > 0) {
        const char *before = text;
        bool read = false;
        // The locale's formats get the first try, short before long. If both fail the cursor is
        // where it was, and the English readers below try the same piece.
        if (ep.getusesystemdate())
            read = HXD_unformat_shortdate(text, length, t, cutoff, true)
                || HXD_unformat_date(text, length, t, cutoff, true);
        if (!read) {
            skip_spaces(text, length);
            if (length == 0)
                break;
            // Taken again after the spaces, so that skipping them does not count as progress in
            // the test at the end of the loop.
            before = text;
            // Look ahead: what stops a number tells the piece's kind.
            const char *s = text;
            uint4 l = length;
            Boolean done;
            HXU_strtol(s, l, '/', done);
            char next = l > 0 ? *s : '\0';
            // A slash that ends the number is consumed with it and so is not in next; it has to be
            // looked for in the stretch just read. For "12/25/26" that stretch is "12/", while
            // "9:05" stops with next at the colon.
            bool slash = done && memchr(text, '/', (size_t)(s - text)) != nullptr;
            if (!done && s == text)
                read = HXD_unformat_date(text, length, t, cutoff, false);
            else if (slash || next == '-')
                read = HXD_unformat_shortdate(text, length, t, cutoff, false);
            else if (next == ':')
                read = HXD_unformat_time(text, length, t);
            else if (next == ',')
                return HXD_unformat_dateitems(text, length, t);
            else if (done && l == 0) {
                // Seconds may pass 32 bits: read them as a real, not through the integer reader.
                real8 d;
                if (!HXU_stor8(HXString(text, length), d) || !(d > -MAXSECONDS && d < MAXSECONDS))
                    return false;
                seconds = (int64_t)d;
                // Seconds replace whatever earlier pieces put into the record: with this year set,
                // HXD_convert uses seconds and ignores the other fields.
                t->tm_year = HXD_SECONDS_YEAR;
                text += length;
                length = 0;
                return true;
            } else
                return false;
        }
        // A reader that succeeds without reading would loop for ever: it counts as failing.
        if (!read || text == before)
            return !first;
        first = false;
    }
    return true;
}

bool HXD_unformat_shortdate(const char *&text, uint4 &length, tm *t, uint2 cutoff,
                            bool system)
{
    if (system)
        return HXD_locale_unformat(text, length, t, cutoff, systemformat(1));
    const char *s = text;
    uint4 l = length;
    int4 month, day;
    if (!readnumber(s, l, '/', month) || !readnumber(s, l, '/', day))
        return false;
    tm r = *t;
    // No range is checked here: month 13 is stored as 12, and HXD_mytimelocal refuses it when the
    // record is turned into seconds.
    r.tm_mon = clampint((int64_t)month - 1);
    r.tm_mday = day;
    int year;
    // The year is optional. Without one the record keeps its own, which in HXD_convert is the
    // current year, so "12/25" means this year's 25 December.
    if (readyear(s, l, cutoff, ',', year))
        r.tm_year = year;
    HXD_compute_yday(r);
    r.tm_hour = 2;
    *t = r;
    text = s;
    length = l;
    return true;
}

bool HXD_unformat_date(const char *&text, uint4 &length, tm *t, uint2 cutoff, bool system)
{
    if (system)
        return HXD_locale_unformat(text, length, t, cutoff, systemformat(3));
    const char *s = text;
    uint4 l = length;
    tm r = *t;
    uint2 index;
    // A leading weekday is optional and is only stepped over; index is set again by the month.
    // Full names go first here and for the months, or "Friday" would leave "day" behind.
    if (!matchnames(s, l, fulldays, 7, index))
        matchnames(s, l, abbrevdays, 7, index);
    int4 day;
    bool dayfirst = false;
    // The month's place decides the kind. "Dec 18, 2026" is a plain date; "18 Dec 2026 09:05:00
    // +0100" starts with the day and must go on with a time.
    if (matchnames(s, l, fullmonths, 12, index) || matchnames(s, l, abbrevmonths, 12, index)) {
        if (!readnumber(s, l, ',', day))
            return false;
    } else {
        if (!readnumber(s, l, ',', day) || !matchnames(s, l, abbrevmonths, 12, index))
            return false;
        dayfirst = true;
    }
    r.tm_mon = index;
    r.tm_mday = day;
    int year;
    if (readyear(s, l, cutoff, ',', year))
        r.tm_year = year;
    if (dayfirst) {
        if (!HXD_unformat_time(s, l, &r))
            return false;
        // The zone, "+hhmm" or "-hhmm"; one that is no such offset is passed over.
        int4 zone;
        if (readnumber(s, l, '\0', zone)) {
            // The sign is taken off first so that hours and minutes split cleanly: -0330 gives z =
            // 330, then 3 * 3600 + 30 * 60 = 12600, stored as -12600. Widening to 64 bits lets the
            // lowest 32-bit number be negated.
            int64_t z = zone < 0 ? -(int64_t)zone : zone;
            if (z % 100 < 60 && z / 100 < 24) {
                int64_t offset = (z / 100) * 3600 + (z % 100) * 60;
                r.tm_gmtoff = (long)(zone < 0 ? -offset : offset);
                // localtime fills tm_gmtoff as well, so an offset alone does not show where it
                // came from. This pointer makes localseconds use the offset instead of the
                // system's zone rules.
                r.tm_zone = internetzone;
            }
        }
    } else
        r.tm_hour = 2;
    HXD_compute_yday(r);
    *t = r;
    text = s;
    length = l;
    return true;
}

bool HXD_unformat_time(const char *&text, uint4 &length, tm *t)
{
    const char *s = text;
    uint4 l = length;
    int4 hour, minute, second;
    if (!readnumber(s, l, ':', hour) || !readnumber(s, l, ':', minute))
        return false;
    // Seconds may be missing, as in "9:05 PM"; the failed read leaves the cursor at the mark for
    // the test that follows.
    if (!readnumber(s, l, ' ', second))
        second = 0;
    int64_t h = hour;
    if (l > 1 && (*s == 'a' || *s == 'A' || *s == 'p' || *s == 'P')) {
        if (s[1] != 'm' && s[1] != 'M')
            return false;
        // 5 PM becomes 17, 12 PM stays 12 and 12 AM becomes 0. An hour such as 13 PM gives 25,
        // which HXD_mytimelocal refuses.
        if (*s == 'p' || *s == 'P') {
            if (h != 12)
                h += 12;
        } else if (h == 12)
            h = 0;
        s += 2;
        l -= 2;
    }
    // The record is first touched here, after the last point that can fail.
    t->tm_hour = clampint(h);
    t->tm_min = minute;
    t->tm_sec = second;
    text = s;
    length = l;
    return true;
}

bool HXD_unformat_dateitems(const char *&text, uint4 &length, tm *t)
{
    const char *s = text;
    uint4 l = length;
    int4 v[7];
    for (int i = 0; i < 7; i++)
        if (!readnumber(s, l, i < 6 ? ',' : ' ', v[i]))
            return false;
    // Carry each field into the next larger one, then the days into months and years.
    int64_t second = v[5], minute = v[4], hour = v[3], month = (int64_t)v[1] - 1;
    int64_t year = v[0];
    // Smallest field first, since each carry changes the next. 2026,1,31,23,59,75,1 gives second
    // 15 and minute 60, then minute 0 and hour 24, then hour 0 and one extra day: 1 February 2026.
    minute += floordiv(second, 60);
    second -= floordiv(second, 60) * 60;
    hour += floordiv(minute, 60);
    minute -= floordiv(minute, 60) * 60;
    int64_t days = floordiv(hour, 24);
    hour -= days * 24;
    // daysfromcivil needs a month from 1 to 12, so months are carried into years before it is
    // called. Month 0 is -1 here and becomes December of the year before.
    year += floordiv(month, 12);
    month -= floordiv(month, 12) * 12;
    int64_t m, d;
    // Counting from the first of the month lets any day number through: day 0 of March 2026 is 28
    // February. The old year is used up in the first argument before the call stores the new one.
    civilfromdays(daysfromcivil(year, month + 1, 1) + (int64_t)v[2] - 1 + days, year, m, d);
    // Refuses a year tm_year cannot hold, and also INT_MIN itself, which would be taken for
    // HXD_SECONDS_YEAR.
    if (year - 1900 <= (int64_t)INT_MIN || year - 1900 > (int64_t)INT_MAX)
        return false;
    tm r = *t;
    r.tm_year = (int)(year - 1900);
    r.tm_mon = (int)(m - 1);
    r.tm_mday = (int)d;
    r.tm_hour = (int)hour;
    r.tm_min = (int)minute;
    r.tm_sec = (int)second;
    // The weekday is kept as given and not checked against the date; localseconds does not use it.
    r.tm_wday = clampint((int64_t)v[6] - 1);
    HXD_compute_yday(r);
    *t = r;
    text = s;
    length = l;
    return true;
}

bool HXD_locale_unformat(const char *&text, uint4 &length, tm *t, uint2 cutoff,
                         const char *format)
{
    const char *s = text;
    uint4 l = length;
    tm r = *t;
    const char *f = format;
    // Format and text are walked in step and either may end first, so a text that stops early
    // still succeeds and leaves the remaining fields as they were in t.
    while (*f != '\0' && l > 0) {
        skip_spaces(s, l);
        if (l == 0)
            break;
        // Spaces in the text are already skipped at this point, so white space in the format
        // matches any amount, including none.
        if (HXU_isspace(*f)) {
            f++;
            continue;
        }
        if (*f != '%') {
            f++;
            s++;
            l--;
            continue;
        }
        f++;
        // The '#' flag, as in "%#d", affects how a value is written, not which one, so reading
        // steps over it.
        if (*f == '#')
            f++;
        char c = *f;
        if (c == '\0')
            break;
        f++;
        // A number ends at the format's next character, which it then consumes.
        bool delimited = *f != '\0' && *f != '%';
        char delim = delimited ? *f : '/';
        uint2 index;
        int4 number;
        switch (c) {
        // The weekday is matched only to get past it; its index is not stored.
        case 'a':
            if (!HXD_matchlocalestring(s, l, "%a", 7, index)
                && !HXD_matchlocalestring(s, l, "%A", 7, index))
                return false;
            break;
        case 'A':
            if (!HXD_matchlocalestring(s, l, "%A", 7, index)
                && !HXD_matchlocalestring(s, l, "%a", 7, index))
                return false;
            break;
        case 'b':
            if (!HXD_matchlocalestring(s, l, "%b", 12, index)
                && !HXD_matchlocalestring(s, l, "%B", 12, index))
                return false;
            r.tm_mon = index;
            break;
        case 'B':
            if (!HXD_matchlocalestring(s, l, "%B", 12, index)
                && !HXD_matchlocalestring(s, l, "%b", 12, index))
                return false;
            r.tm_mon = index;
            break;
        case 'd':
        case 'e':
        case 'm':
            if (!readnumber(s, l, delim, number))
                return false;
            if (c == 'm')
                r.tm_mon = clampint((int64_t)number - 1);
            else
                r.tm_mday = number;
            // In "%m/%d" the slash was consumed from the text together with the month, so the
            // format has to step over it too, or it would use up the first digit of the day.
            if (delimited)
                f++;
            break;
        case 'y':
        case 'Y': {
            int year;
            if (!readyear(s, l, cutoff, delim, year))
                return false;
            r.tm_year = year;
            if (delimited)
                f++;
            break;
        }
        // These numbers are read only to move past them, and a missing one is tolerated: the
        // result is a date, with its hour set at the end.
        case 'C':
        case 'H':
        case 'I':
        case 'J':
        case 'M':
        case 'S':
        case 'k':
        case 'l':
            if (readnumber(s, l, delim, number) && delimited)
                f++;
            break;
        // Steps over at most two characters, the length of "AM" or "PM", without looking at them.
        case 'p':
            for (int i = 0; i < 2 && l > 0; i++) {
                s++;
                l--;
            }
            break;
        default:
            break;
        }
    }
    HXD_compute_yday(r);
    r.tm_hour = 2;
    *t = r;
    text = s;
    length = l;
    return true;
}

bool HXD_matchstring(const char *&text, uint4 &length, const char *const *list, uint2 count,
                     uint2 &index)
{
    return matchnames(text, length, list, count, index);
}

bool HXD_matchlocalestring(const char *&text, uint4 &length, const char *format, uint2 count,
                           uint2 &index)
{
    const uint2 MAXNAMES = 12;
    const size_t NAMESIZE = 64;
    // Keeps the loop inside the two arrays, which have room for a year's months.
    if (count > MAXNAMES)
        count = MAXNAMES;
    bool weekdays = format[0] == '%' && (format[1] == 'a' || format[1] == 'A');
    tm t;
    gmtime_r(&NAMES_BASE, &t);
    char buffers[MAXNAMES][NAMESIZE];
    const char *list[MAXNAMES];
    for (uint2 i = 0; i < count; i++) {
        if (weekdays) {
            // Day 4 is the base's Sunday, so i = 0 gives Sunday 4 January with day of year 3, and
            // i = 6 Saturday the 10th.
            t.tm_wday = i;
            t.tm_mday = 4 + i;
            t.tm_yday = 3 + i;
        } else
            t.tm_mon = i;
        // A name too long for its buffer comes back empty, and matchnames passes over empty names.
        HXD_locale_format(buffers[i], NAMESIZE, &t, format);
        list[i] = buffers[i];
    }
    return matchnames(text, length, list, count, index);
}

bool HXD_haszone(const tm *t)
{
    // Compares addresses, not texts: only a record marked by HXD_unformat_date holds this very
    // pointer, whatever zone name the system puts in other records.
    return t->tm_zone == internetzone;
}

// The calendar.

void HXD_compute_yday(tm &t)
{
    // Guards the loop below, which would otherwise run past the end of the month table.
    if (t.tm_mon < 0 || t.tm_mon > 11) {
        t.tm_yday = 0;
        return;
    }
    // A day read from a script can be any 32-bit number: summed in 64 bits, and pinned to
    // what the field holds.
    int64_t year = (int64_t)t.tm_year + 1900;
    // The first of January is day 0. For 1 March 2024 the sum is 0 + 31 + 29 = 60.
    int64_t yday = (int64_t)t.tm_mday - 1;
    for (int i = 0; i < t.tm_mon; i++)
        yday += monthlength(i, year);
    t.tm_yday = yday > INT_MAX ? INT_MAX : yday < INT_MIN ? INT_MIN : (int)yday;
}

bool HXD_isleap(int year)
{
    return leapyear((int64_t)year + 1900);
}

bool HXD_isdst(int year, int yday, int hour)
{
    tm t = {};
    t.tm_year = year;
    // mktime normalises a day beyond the month's end, so day of year 59 in 2026 goes in as 60
    // January and comes out as 1 March, with no month to work out here.
    t.tm_mon = 0;
    t.tm_mday = yday + 1;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    t.tm_wday = 7;
    mktime(&t);
    // A weekday still at 7 means that mktime failed, and the answer is then false.
    return t.tm_wday != 7 && t.tm_isdst > 0;
}

bool HXD_mytimelocal(const tm *t, int64_t &seconds)
{
    int64_t year = (int64_t)t->tm_year + 1900;
    // The month is tested first because monthlength indexes its table with it. Seconds are not
    // tested but added as they are, so 60 runs into the next minute.
    if (t->tm_mon < 0 || t->tm_mon > 11 || t->tm_mday < 1
        || t->tm_mday > monthlength(t->tm_mon, year) || t->tm_hour < 0 || t->tm_hour > 23
        || t->tm_min < 0 || t->tm_min > 59)
        return false;
    int64_t days = daysfromcivil(year, t->tm_mon + 1, t->tm_mday);
    seconds = days * 86400 + (int64_t)t->tm_hour * 3600 + (int64_t)t->tm_min * 60
        + (int64_t)t->tm_sec;
    return true;
}
