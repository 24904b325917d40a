// Ordering of record times: a number that grows with the calendar time, field
// by field, with no time-zone or daylight-saving step in between.
#pragma once

#include "platform/wintypes.h"

inline INT64 RecordTimeKey(const SYSTEMTIME &t)
{
    INT64 key = t.wYear;
    key = key * 13 + t.wMonth;
    key = key * 32 + t.wDay;
    key = key * 24 + t.wHour;
    key = key * 60 + t.wMinute;
    return key * 60 + t.wSecond;
}
