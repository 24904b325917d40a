// Date and time conversions and the time texts of the program.
#pragma once

#include "platform/wintypes.h"

#include <QString>

bool IsLeapYear(int year);
// 28/29 for February, 30 for April, June, September, November and for a
// month outside 1..12, else 31.
int GetDaysInMonth(int year, int month);

// Seconds since 1970-01-01 00:00:00. local: the fields are local time
// (no daylight-saving hint); else UTC. Day of week and milliseconds ignored.
// -1 for fields out of range (month, day of that month, hour, minute,
// second) and for times before 1970.
INT64 SystemTimeToTime64(const SYSTEMTIME &st, bool local);
// 0 or less gives all zeros; else the breakdown with the day of week, ms 0.
SYSTEMTIME Time64ToSystemTime(INT64 seconds, bool local);
// Adds seconds on the UTC scale, so no daylight-saving step occurs; an
// invalid start gives all zeros.
SYSTEMTIME AddSecondsToSystemTime(const SYSTEMTIME &st, INT64 seconds);

// "hh:mm:ss" from one hour on (hours not limited to two digits), else "mm:ss".
QString FormatSeconds(INT64 seconds);
// "%ds" below a minute, "mm:ss" below an hour, else "hh:mm:ss".
QString FormatDuration(INT64 seconds);
// "YYYY-MM-DD hh:mm:ss".
QString FormatDateTime(const SYSTEMTIME &st);
