// Date and time functions.
#include "functions/HXDateFunctions.h"

#include <cmath>

#include "foundation/HXDate.h"
#include "foundation/HXExecPoint.h"
#include "system/HXSystem.h"
#include "script/HXEnums.h"

// Answers date and clock queries by writing straight into the caller's HXExecPoint. Texts come
// from the HXD_ services, numbers from HXS_time scaled and floored. No eval here fails: each
// returns ES_NORMAL.
Exec_stat HXDate::eval(HXExecPoint &ep)
{
    // A clock the system cannot break down has no date: the value is empty.
    if (!HXD_date(P_UNDEFINED, ep))
        ep.clear();
    return ES_NORMAL;
}

Exec_stat HXTheTime::eval(HXExecPoint &ep)
{
    if (!HXD_time(P_UNDEFINED, ep))
        ep.clear();
    return ES_NORMAL;
}

Exec_stat HXDateFormat::eval(HXExecPoint &ep)
{
    HXD_dateformat(P_UNDEFINED, ep);
    return ES_NORMAL;
}

Exec_stat HXSeconds::eval(HXExecPoint &ep)
{
    ep.setnvalue(floor(HXS_time()));
    return ES_NORMAL;
}

Exec_stat HXTicks::eval(HXExecPoint &ep)
{
    // Scaled before the floor, so that part seconds count: a clock of 2.75 gives 165 ticks, where
    // flooring first would give 120.
    ep.setnvalue(floor(HXS_time() * 60.0));
    return ES_NORMAL;
}

Exec_stat HXMillisecs::eval(HXExecPoint &ep)
{
    ep.setnvalue(floor(HXS_time() * 1000.0));
    return ES_NORMAL;
}

Exec_stat HXMonthNames::eval(HXExecPoint &ep)
{
    HXD_monthnames(P_UNDEFINED, ep);
    return ES_NORMAL;
}

Exec_stat HXWeekDayNames::eval(HXExecPoint &ep)
{
    HXD_weekdaynames(P_UNDEFINED, ep);
    return ES_NORMAL;
}
