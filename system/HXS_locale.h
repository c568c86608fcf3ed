// The system's date formats, for the date services.
//
// They come from the process's time locale (LC_TIME) through nl_langinfo, as strftime
// formats that the date readers can walk: only single conversions, no "%D", "%F" or the
// "E" and "O" modifiers.
#ifndef HXS_LOCALE_H
#define HXS_LOCALE_H

#include "system/HXDefs.h"

// Bytes of a date-format buffer, the NUL included.
#define HXS_DATEFORMAT_SIZE 32

// Writes the time locale's date format of kind (1 short, 2 abbreviated, any other long)
// into buffer, which holds HXS_DATEFORMAT_SIZE bytes. The short form is the locale's own;
// the long one puts the full weekday, month name, day and year in the short form's order,
// and the abbreviated one is the long one with abbreviated names.
void HXS_localedateinfo(uint2 kind, char *buffer);

#endif
