/*
 * Gives the program's shared helpers: traces that cost nothing when off, module and folder paths,
 * folder creation, string splitting, tick timing and SYSTEMTIME arithmetic. Date arithmetic runs
 * on a count of days since 1601-01-01 held in a signed 64-bit value. Most conversions pass through
 * the 100 ns FILETIME scale, and the inverse turns that count back into a calendar date. Only
 * SysTimeToTime64 and GetLocalTime go through the C library's local time.
 */
#include "common/CommonFunc.h"

#include "platform/modpath.h"
#include "platform/tick.h"
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

void TraceDebug(const char *format, ...)
{
    // Called on every picture: nothing is formatted unless traces are on.
    if (!IsDebugTraceEnabled())
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    OutputDebugStringA(buffer);
    OutputDebugStringA("\n");
}

namespace
{
// Cuts text to MAX_PATH - 1 bytes and always ends it with a NUL, so out must hold MAX_PATH bytes.
void CopyBounded(char *out, const std::string &text)
{
    const size_t n = std::min<size_t>(text.size(), MAX_PATH - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}
} // namespace

char *GetModuleFolder(const void *addressInModule, char *out)
{
    std::string path = GetModulePathOf(addressInModule);
    const size_t slash = path.rfind('/');
    // A path with no '/' gives an empty folder rather than the path itself; the slash is kept so
    // file names can be appended directly.
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    CopyBounded(out, path);
    return out;
}

const char *GetAppFolder()
{
    // Worked out on the first call only; later calls return the same buffer, so a module path that
    // changes afterwards is not seen.
    static const std::string folder = [] {
        char buffer[MAX_PATH];
        return std::string(GetModuleFolder(nullptr, buffer));
    }();
    return folder.c_str();
}

const char *GetAppName()
{
    static const std::string name = [] {
        std::string path = GetExecutablePath();
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            path.erase(0, slash + 1);
        // The dot is searched after the folder is cut off, so dots in folder names never count:
        // "/opt/x.d/player.bin" gives "player", and "a.b.c" gives "a.b".
        const size_t dot = path.rfind('.');
        if (dot != std::string::npos)
            path.erase(dot);
        return path;
    }();
    return name.c_str();
}

bool CreateFolderTree(const char *path)
{
    if (!path)
        return false;
    if (FileExists(path))
        return true;
    // Walks up one '/' at a time and creates each missing parent before the folder itself; a
    // trailing '/' makes the last step an empty-named piece, and a path with no '/' creates
    // nothing.
    const char *slash = std::strrchr(path, '/');
    if (!slash)
        return false;
    const std::string parent(path, size_t(slash - path));
    if (!parent.empty())
        CreateFolderTree(parent.c_str());
    ::mkdir(path, 0755);
    return false;
}

bool FileExists(const char *path)
{
    return path && *path && ::access(path, F_OK) == 0;
}

bool IsAllDigits(const char *text)
{
    // A null pointer and an empty string both count as all digits.
    if (!text)
        return true;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

void SplitString(const std::string &text, char separator, std::vector<std::string> &pieces)
{
    size_t start = 0;
    for (size_t pos; (pos = text.find(separator, start)) != std::string::npos; start = pos + 1)
        pieces.push_back(text.substr(start, pos - start));
    // Empty text still yields one empty piece; "a,,b," gives "a", "", "b", "".
    pieces.push_back(text.substr(start));
}

void SplitStringW(const std::u16string &text, char16_t separator,
                  std::vector<std::u16string> &pieces)
{
    size_t start = 0;
    for (size_t pos; (pos = text.find(separator, start)) != std::u16string::npos; start = pos + 1)
        pieces.push_back(text.substr(start, pos - start));
    // Unlike SplitString, empty text yields no piece and "a,,b," gives "a", "", "b".
    if (start < text.size())
        pieces.push_back(text.substr(start));
}

bool IsTimeElapsed(const DWORD *startTick, DWORD ms)
{
    if (!startTick)
        return true;
    const DWORD now = GetTickCount();
    const DWORD start = *startTick;
    // When the tick has wrapped, the modular difference is taken one less: start 0xFFFFFFF0 and
    // now 0x10 give 31.
    const DWORD elapsed = now >= start ? now - start : DWORD(now - start) - 1u;
    return elapsed >= ms;
}

namespace
{
constexpr LONGLONG kTicksPerSecond = 10000000;
constexpr LONGLONG kTicksPerDay = 86400LL * kTicksPerSecond;

// Days since 1601-01-01 in the proleptic Gregorian calendar.
LONGLONG DaysFrom1601(LONGLONG y, unsigned m, unsigned d)
{
    // Years are counted from March so the leap day ends a year; for January and February the year
    // is one less.
    y -= m <= 2;
    // Eras are 400-year cycles of 146097 days; the division rounds negative years down, not toward
    // zero.
    const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 0000-03-01 to 1970-01-01; 1601-01-01 traces to y 1600, era 4,
    // doy 306, giving -134774 here and 0 on return.
    const LONGLONG daysFrom1970 = era * 146097 + LONGLONG(doe) - 719468;
    return daysFrom1970 + 134774; // 1601-01-01 .. 1970-01-01
}

void CivilFromDays1601(LONGLONG days1601, LONGLONG &y, unsigned &m, unsigned &d)
{
    // The inverse of DaysFrom1601: moves back to days from 0000-03-01, then splits them into era,
    // year of era, day of year and month.
    const LONGLONG z = days1601 - 134774 + 719468;
    const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = LONGLONG(yoe) + era * 400 + (m <= 2);
}
} // namespace

ULONGLONG SystemTimeToFileTime64(const SYSTEMTIME *st)
{
    const LONGLONG days = DaysFrom1601(st->wYear, st->wMonth, st->wDay);
    // Milliseconds are added only in the FILETIME value; no field is range-checked, so 61 seconds
    // or month 13 simply spill into the total.
    const LONGLONG seconds = LONGLONG(st->wHour) * 3600 + st->wMinute * 60 + st->wSecond;
    return ULONGLONG(days * kTicksPerDay + seconds * kTicksPerSecond +
                     LONGLONG(st->wMilliseconds) * 10000);
}

LONGLONG SysTimeSecondsFrom1601(const SYSTEMTIME *st)
{
    return DaysFrom1601(st->wYear, st->wMonth, st->wDay) * 86400 + LONGLONG(st->wHour) * 3600 +
           st->wMinute * 60 + st->wSecond;
}

void FileTime64ToSystemTime(ULONGLONG ft, SYSTEMTIME *st)
{
    const LONGLONG days = LONGLONG(ft / ULONGLONG(kTicksPerDay));
    LONGLONG rest = LONGLONG(ft % ULONGLONG(kTicksPerDay));
    LONGLONG y;
    unsigned m, d;
    CivilFromDays1601(days, y, m, d);
    st->wYear = WORD(y);
    st->wMonth = WORD(m);
    st->wDay = WORD(d);
    // SYSTEMTIME counts weekdays from Sunday as 0, so day 0 (a Monday) maps to 1.
    st->wDayOfWeek = WORD((days + 1) % 7); // 1601-01-01 was a Monday
    st->wHour = WORD(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    st->wMinute = WORD(rest / (60 * kTicksPerSecond));
    rest %= 60 * kTicksPerSecond;
    st->wSecond = WORD(rest / kTicksPerSecond);
    st->wMilliseconds = WORD((rest % kTicksPerSecond) / 10000);
}

void SysTimeAddSeconds(SYSTEMTIME *out, const SYSTEMTIME *in, LONGLONG seconds)
{
    // A sum before 1601 becomes a huge unsigned value once cast back.
    const LONGLONG ft = LONGLONG(SystemTimeToFileTime64(in)) + seconds * kTicksPerSecond;
    FileTime64ToSystemTime(ULONGLONG(ft), out);
}

LONGLONG SysTimeDiffSeconds(const SYSTEMTIME *a, const SYSTEMTIME *b)
{
    const LONGLONG diff = LONGLONG(SystemTimeToFileTime64(a)) - LONGLONG(SystemTimeToFileTime64(b));
    return diff / kTicksPerSecond; // truncates toward zero
}

INT64 SysTimeToTime64(const SYSTEMTIME *st)
{
    std::tm t{};
    // mktime reads the fields as local time with daylight saving forced off, and it may normalise
    // out-of-range fields.
    t.tm_year = st->wYear - 1900;
    t.tm_mon = st->wMonth - 1;
    t.tm_mday = st->wDay;
    t.tm_hour = st->wHour;
    t.tm_min = st->wMinute;
    t.tm_sec = st->wSecond;
    t.tm_yday = 0;
    t.tm_isdst = 0;
    return INT64(std::mktime(&t));
}

INT64 SysTimeToTime(const SYSTEMTIME *st)
{
    return SysTimeToTime64(st);
}

int SysTimeCompare(const SYSTEMTIME *a, const SYSTEMTIME *b)
{
    // A zero year sorts before everything; it is tested on a first, so two zero years give -1.
    if (a->wYear == 0)
        return -1;
    if (b->wYear == 0)
        return 1;
    const LONGLONG diff = SysTimeDiffSeconds(a, b);
    return diff < 0 ? -1 : (diff > 0 ? 1 : 0);
}

void GetLocalTime(SYSTEMTIME *st)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    localtime_r(&ts.tv_sec, &t);
    st->wYear = WORD(t.tm_year + 1900);
    st->wMonth = WORD(t.tm_mon + 1);
    st->wDayOfWeek = WORD(t.tm_wday);
    st->wDay = WORD(t.tm_mday);
    st->wHour = WORD(t.tm_hour);
    st->wMinute = WORD(t.tm_min);
    st->wSecond = WORD(t.tm_sec);
    // Only the whole milliseconds of the nanoseconds are kept.
    st->wMilliseconds = WORD(ts.tv_nsec / 1000000);
}
