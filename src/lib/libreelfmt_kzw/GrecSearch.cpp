/*
 * Reads a recording's facts from the bytes of its file name alone, without opening the file. Each
 * rule finds the last "-" and counts characters from it or from the end of the name. MatchFileName
 * decides whether a name is one of these recordings. The other getters fail or give 0 on a name
 * too short for their field.
 */
#include "GrecSearch.h"

#include "GrecReader.h"
#include "lib/libreelfmt/FolderListing.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// kExtensionLen is the length of this string, 5; MatchFileName uses it to find where the extension
// starts.
constexpr const char *kExtension = ".grec";
constexpr size_t kExtensionLen = 5;
constexpr size_t kFrameRateFromEnd = 11;
constexpr size_t kAlarmAfterDash = 4;

// Position of the last "-" in name, or -1.
long LastDash(const char *name)
{
    // A pointer difference gives the index, e.g. 21 for a name whose last "-" is its 22nd
    // character.
    const char *dash = std::strrchr(name, '-');
    return dash ? dash - name : -1;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool ReadTwoDigits(const char *p, int *value)
{
    if (!IsDigit(p[0]) || !IsDigit(p[1]))
        return false;
    *value = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

bool ReadSixDigits(const char *p, int *a, int *b, int *c)
{
    return ReadTwoDigits(p, a) && ReadTwoDigits(p + 2, b) && ReadTwoDigits(p + 4, c);
}

} // namespace

CFileSearchKZW *CFileSearchKZW::Instance()
{
    static CFileSearchKZW instance;
    return &instance;
}

std::unique_ptr<CRecFile> CFileSearchKZW::NewReader()
{
    // With nothrow, a failed allocation yields an empty pointer rather than an exception.
    return std::unique_ptr<CRecFile>(new (std::nothrow) CFileH264);
}

const char *CFileSearchKZW::MatchFileName(const char *path)
{
    const char *name = FileNamePart(path);
    if (!name || !*name || !EndsWithNoCase(name, kExtension))
        return nullptr;
    int dashes = 0;
    for (const char *p = name; *p; ++p)
        dashes += *p == '-';
    // The count starts at 4, so LastDash below finds a dash and its index is never -1 when cast to
    // size_t.
    if (dashes < 4)
        return nullptr;
    // The rules below read the frame-rate digit 11 characters before the end
    // and the alarm mark 4 after the last "-": both must stand in the name
    // before its extension.
    size_t len = std::strlen(name);
    long dash = LastDash(name);
    // Example: a 30-character name has its extension at 25; a last dash at 20 puts the alarm mark
    // at 24, inside the name, so it matches, while a dash at 21 would put it on the ".".
    if (len < kFrameRateFromEnd ||
        static_cast<size_t>(dash) + kAlarmAfterDash >= len - kExtensionLen)
        return nullptr;
    return name;
}

bool CFileSearchKZW::GetStartTime(const char *path, SYSTEMTIME *start)
{
    const char *name = FileNamePart(path);
    if (!name || !start)
        return false;
    long dash = LastDash(name);
    // Both six-digit groups lie before the dash, the earlier one 20 characters back, so a smaller
    // index leaves no room for them.
    if (dash < 20)
        return false;
    int year, month, day, hour, minute, second;
    if (!ReadSixDigits(name + dash - 20, &year, &month, &day) ||
        !ReadSixDigits(name + dash - 13, &hour, &minute, &second))
        return false;
    SYSTEMTIME st = {};
    // The two-digit year counts from 2000, so "24" becomes 2024.
    st.wYear = static_cast<WORD>(2000 + year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    *start = st;
    return true;
}

int CFileSearchKZW::GetAlarmType(const char *path)
{
    const char *name = FileNamePart(path);
    if (!name)
        return 0;
    long dash = LastDash(name);
    size_t len = std::strlen(name);
    if (dash < 0 || static_cast<size_t>(dash) + kAlarmAfterDash >= len)
        return 0;
    char mark = name[dash + kAlarmAfterDash];
    // Only the marks '0' and '1' count as no alarm; any other character gives type 1.
    return (mark != '0' && mark != '1') ? 1 : 0;
}

bool CFileSearchKZW::GetFrameRate(const char *path, int *frameRate)
{
    const char *name = FileNamePart(path);
    if (!name || !frameRate)
        return false;
    size_t len = std::strlen(name);
    if (len < kFrameRateFromEnd)
        return false;
    *frameRate = name[len - kFrameRateFromEnd] - '0';
    return true;
}

bool CFileSearchKZW::GetChannels(const char *path, std::vector<int> &channels)
{
    const char *name = FileNamePart(path);
    if (!name)
        return false;
    long dash = LastDash(name);
    if (dash < 0)
        return false;
    const char *dot = std::strchr(name + dash, '.');
    if (!dot)
        return false;
    long distance = dot - (name + dash);
    // Nine characters from the dash to the "." hold a one-digit channel at dash+6. Ten or more
    // hold two digits there. Either is stored counted from 0, so "3" gives 2 and "12" gives 11.
    if (distance == 9) {
        if (!IsDigit(name[dash + 6]))
            return false;
        channels.push_back(name[dash + 6] - '0' - 1);
        return true;
    }
    if (distance >= 10) {
        int number;
        if (!ReadTwoDigits(name + dash + 6, &number))
            return false;
        channels.push_back(number - 1);
        return true;
    }
    return false;
}
