// Date and time functions: the date, the time, the dateFormat, the seconds, the ticks, the
// milliseconds, the monthNames and the weekdayNames.
//
// They take no parameters and keep no state. The texts come from the date services in
// their default forms; the clock readings are whole units of the system clock since 1970,
// kept as reals because they do not fit 32 bits.
#ifndef HX_DATEFUNCTIONS_H
#define HX_DATEFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

class HXExecPoint;

// The current date, short form.
class HXDate : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The current time, hours and minutes.
class HXTheTime : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The locale's long date format.
class HXDateFormat : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// Whole seconds since 1970.
class HXSeconds : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// Whole sixtieths of a second since 1970.
class HXTicks : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// Whole milliseconds since 1970.
class HXMillisecs : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The twelve month names, one a line.
class HXMonthNames : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// The seven weekday names from Sunday, one a line.
class HXWeekDayNames : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
