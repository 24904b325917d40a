/*
 * Converts between SYSTEMTIME fields and seconds since 1970 through mktime/timegm and
 * localtime_r/gmtime_r, and formats durations and timestamps. Invalid or pre-1970 values become -1
 * or an all-zero SYSTEMTIME, and AddSecondsToSystemTime passes these on.
 */
#include "corvane/foundation/TimeFormat.h"

#include <ctime>

bool IsLeapYear(int year)
{
    // 1900 is not a leap year, being divisible by 100 but not by 400; 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int GetDaysInMonth(int year, int month)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    default:
        return 30;
    }
}

namespace
{
bool IsValidSystemTime(const SYSTEMTIME &st)
{
    // The year is not checked. The day limit follows the month and the leap year, so day 29 of
    // month 2 passes only in leap years.
    return st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= GetDaysInMonth(st.wYear, st.wMonth) && st.wHour <= 23 && st.wMinute <= 59 &&
           st.wSecond <= 59;
}
} // namespace

INT64 SystemTimeToTime64(const SYSTEMTIME &st, bool local)
{
    if (!IsValidSystemTime(st))
        return -1;
    struct tm t {
    };
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    // mktime is told that standard time is in effect, rather than left to decide.
    t.tm_isdst = 0;
    const INT64 seconds = static_cast<INT64>(local ? mktime(&t) : timegm(&t));
    return seconds < 0 ? -1 : seconds; // nothing before 1970 is told apart
}

SYSTEMTIME Time64ToSystemTime(INT64 seconds, bool local)
{
    SYSTEMTIME st{};
    // Zero, the 1970 start itself, also gives all zeros, the same as an invalid time.
    if (seconds <= 0)
        return st;
    const time_t value = static_cast<time_t>(seconds);
    struct tm t {
    };
    if (!(local ? localtime_r(&value, &t) : gmtime_r(&value, &t)))
        return st;
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    return st;
}

SYSTEMTIME AddSecondsToSystemTime(const SYSTEMTIME &st, INT64 seconds)
{
    const INT64 start = SystemTimeToTime64(st, false);
    // Both directions use UTC, so 23:59:30 plus 45 seconds becomes 00:00:15 of the next day, with
    // month and year carried by gmtime_r.
    return start < 0 ? SYSTEMTIME{} : Time64ToSystemTime(start + seconds, false);
}

QString FormatSeconds(INT64 seconds)
{
    const INT64 h = seconds / 3600;
    // 3725 gives h 1, m 2 and s 5, so "01:02:05"; 125 gives "02:05".
    const int m = static_cast<int>((seconds % 3600) / 60);
    const int s = static_cast<int>(seconds % 60);
    if (h > 0)
        return QString::asprintf("%02lld:%02d:%02d", static_cast<long long>(h), m, s);
    return QString::asprintf("%02d:%02d", m, s);
}

QString FormatDuration(INT64 seconds)
{
    // 45 gives "45s", where FormatSeconds would give "00:45".
    if (seconds < 60)
        return QString::asprintf("%llds", static_cast<long long>(seconds));
    if (seconds < 3600)
        return QString::asprintf("%02d:%02d", static_cast<int>(seconds / 60),
                                 static_cast<int>(seconds % 60));
    return QString::asprintf("%02lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                             static_cast<int>((seconds % 3600) / 60),
                             static_cast<int>(seconds % 60));
}

QString FormatDateTime(const SYSTEMTIME &st)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay,
                             st.wHour, st.wMinute, st.wSecond);
}
