/*
 * Checks and decodes the fixed-layout channel file names: VrelMatchFileName checks the length and
 * dash positions, and each getter reads single characters of the matched name, falling back to a
 * default when the name does not match.
 */
#include "libreelfmt_vrel/VrelFileName.h"

#include "lib/libreelfmt/FolderListing.h"

#include <cstdio>
#include <cstring>

const char *VrelMatchFileName(const char *path)
{
    const char *name = FileNamePart(path);
    if (!name || std::strlen(name) != vrel::kNameLength)
        return nullptr;
    if (name[3] != '-' || name[6] != '-' || name[13] != '-' || name[20] != '-')
        return nullptr;
    return name;
}

bool VrelGetChannel(const char *path, int *channel)
{
    const char *name = VrelMatchFileName(path);
    if (!name || !channel)
        return false;
    *channel = name[5] - '1';
    return true;
}

namespace
{

// Two characters read as "%2d"; 0 when they hold no number or a negative one.
WORD ReadTwoDigits(const char *p)
{
    char text[3] = {p[0], p[1], '\0'};
    int value = 0;
    if (std::sscanf(text, "%2d", &value) != 1 || value < 0)
        value = 0;
    return static_cast<WORD>(value);
}

} // namespace

bool VrelGetStartTime(const char *path, SYSTEMTIME *start)
{
    const char *name = VrelMatchFileName(path);
    if (!name || !start)
        return false;
    *start = SYSTEMTIME{};
    start->wYear = 2012;
    start->wMonth = 1;
    start->wDay = 1;
    // Positions 7 to 12 hold HHMMSS: a name with "142305" there gives 14:23:05, and an unreadable
    // pair becomes 0.
    start->wHour = ReadTwoDigits(name + 7);
    start->wMinute = ReadTwoDigits(name + 9);
    start->wSecond = ReadTwoDigits(name + 11);
    return true;
}

int VrelGetAlarmType(const char *path)
{
    const char *name = VrelMatchFileName(path);
    if (!name)
        return 0;
    return name[25] != '0' ? 1 : 0;
}

int VrelGetFrameRate(const char *path)
{
    const char *name = VrelMatchFileName(path);
    if (!name)
        return 25;
    const int c = static_cast<signed char>(name[24]);
    if (c < 96)
        return 25;
    if (c == 127)
        return 30;
    // The rate is the letter's code minus 96: "y" (121) gives 25 and "a" gives 1.
    return c - 96;
}
