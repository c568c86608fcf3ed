// Dates and times: the HXD_ family.
//
// Seconds count from 1970 in UTC and are 64 bits wide, so dates after 2038 and before 1901
// convert like any other. A broken-down time is a C library tm in local time; local time
// becomes seconds through the system's zone rules (mktime), so daylight saving follows the
// zone's own history rather than one fixed rule. The English forms are fixed texts; the
// system forms are strftime formats of the time locale, loaded on demand and kept for the
// run. Readers advance a cursor and a remaining length and, when they fail, leave both and
// the record as they were.
#ifndef HX_DATE_H
#define HX_DATE_H

#include <climits>
#include <cstdint>
#include <ctime>

#include "system/HXDefs.h"
#include "script/HXEnums.h"

class HXExecPoint;

// "twelvehourtime": times are written with "AM" or "PM". True at start.
extern Boolean HXtwelvetime;

// The year field of a record that the general reader filled with seconds, not a date.
// No reader can produce this year, so every real year (1900 included) stays a date.
#define HXD_SECONDS_YEAR INT_MIN

// Formatting.

// The local broken-down time of seconds (a shared record, overwritten by the next call);
// none when the system cannot break it down.
tm *HXD_localtime(int64_t seconds);
// The form without its english (1000) or system (2000) part. A system form sets system and,
// when system was clear, reloads the locale's formats first; an english form clears it;
// other forms leave it as it was.
uint2 HXD_strip_locale(uint2 form, bool &system);
// Sets the time locale to the user's and reloads the short, abbreviated and long formats.
void HXD_getlocaleformats();
// Writes the date of seconds into ep in form 0 or 1 short, 2 abbreviated, 3 long or
// 4 internet, in the locale's format with system. False when the time cannot be broken down.
bool HXD_format_date(int64_t seconds, uint2 form, HXExecPoint &ep, bool system);
// Writes the time of seconds into ep: form 3 with seconds, any other without. The locale
// does not apply. False when the time cannot be broken down.
bool HXD_format_time(int64_t seconds, uint2 form, HXExecPoint &ep, bool system);
// The internet date of seconds ("Fri, 18 Dec 2026 09:05:00 +0100") into buffer, with the
// zone's offset at that moment. False when size is 0 or the time cannot be broken down.
bool HXD_internet_format(char *buffer, uint4 size, int64_t seconds);
// Writes seconds into ep in a convert form (seconds, dateitems, a time or a date form, with
// its locale part); false for any other form or a time that cannot be broken down, with ep
// unchanged.
bool HXD_formatdt(HXExecPoint &ep, Convert_form form, int64_t seconds);
// The values of "the date", "the time", "the monthnames", "the weekdaynames" and
// "the dateformat" in a property form (0 default, 1-4, and the english or system forms).
// The date and time answer false, with ep unchanged, when the clock cannot be broken down.
bool HXD_date(Properties form, HXExecPoint &ep);
bool HXD_time(Properties form, HXExecPoint &ep);
void HXD_monthnames(Properties form, HXExecPoint &ep);
void HXD_weekdaynames(Properties form, HXExecPoint &ep);
void HXD_dateformat(Properties form, HXExecPoint &ep);
// strftime of t into buffer; an output that does not fit leaves the empty text. True.
bool HXD_locale_format(char *buffer, uint4 size, const tm *t, const char *format);

// Reading and conversion.

// Converts ep's date or time in place: a number other than 0 is seconds; text is read in
// from1 and then from2 when given, and the rest by the general reader. The result is ep in
// to1, followed by a space and the value in to2 when that is given and writes. False, with
// ep unchanged, when nothing could be read, the date is invalid or to1 is not a form that
// writes. Forms are 0 for none.
bool HXD_convert(HXExecPoint &ep, Convert_form from1, Convert_form from2, Convert_form to1,
                 Convert_form to2);
// Reads one piece of text in a convert form (dateitems, a time, a short date, or an
// abbreviated, long or internet date) into t. False for any other form.
bool HXD_unformatdt(HXExecPoint &ep, Convert_form form, const char *&text, uint4 &length,
                    tm *t);
// The general reader: reads pieces (dates, times, dateitems or seconds) until the text
// ends. Seconds set t's year to HXD_SECONDS_YEAR and are stored in seconds. False when the
// first piece cannot be read; a later piece that fails ends the reading with true.
bool HXD_parsedt(HXExecPoint &ep, const char *&text, uint4 &length, int64_t &seconds, tm *t);

// The piece readers. A date without a time sets the hour to 2; two-digit years go through
// the century cut-off. With system, the dates are read in the locale's short or long format.
bool HXD_unformat_shortdate(const char *&text, uint4 &length, tm *t, uint2 cutoff,
                            bool system);
// Abbreviated and long dates (month first), and internet dates (day first, then a time and
// an optional numeric zone, kept in t's tm_gmtoff and marked by HXD_haszone).
bool HXD_unformat_date(const char *&text, uint4 &length, tm *t, uint2 cutoff, bool system);
bool HXD_unformat_time(const char *&text, uint4 &length, tm *t);
// "year,month,day,hour,minute,second,weekday", normalised into a real date.
bool HXD_unformat_dateitems(const char *&text, uint4 &length, tm *t);
// Reads text in a strftime format.
bool HXD_locale_unformat(const char *&text, uint4 &length, tm *t, uint2 cutoff,
                         const char *format);
// After white space and commas (always skipped), matches the first of count names that
// starts the text, ignoring case; consumes it and sets index.
bool HXD_matchstring(const char *&text, uint4 &length, const char *const *names, uint2 count,
                     uint2 &index);
// The same with the locale's names made by format: "%a" or "%A" weekdays from Sunday,
// "%b" or "%B" months from January.
bool HXD_matchlocalestring(const char *&text, uint4 &length, const char *format, uint2 count,
                           uint2 &index);
// Whether an internet date read into t carried its zone.
bool HXD_haszone(const tm *t);

// The calendar. Years count from 1900, as in tm.
void HXD_compute_yday(tm &t);   // from month and day; 0 for a month out of range
bool HXD_isleap(int year);      // Gregorian: 2000 is a leap year, 2100 is not
// Whether local time is daylight-saving time at that hour of that day (day of year from 0)
// by the system's zone rules.
bool HXD_isdst(int year, int yday, int hour);
// The broken-down time counted as if it were UTC, without zone: the engine's local seconds.
// False unless the month, day, hour and minute are in range.
bool HXD_mytimelocal(const tm *t, int64_t &seconds);

#endif
