/*
 * Checks ".svr" channel file names against the naming rule, then reads the channel and start time
 * from the name part. Both readers call ZoskMatchFileName first, so any name that breaks the rule
 * gives false.
 */
#include "libreelfmt_zosk/ZoskFileName.h"

#include "lib/libreelfmt/FolderListing.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Long enough for "H", the 15-character time and the channel at 19.
constexpr size_t kMinNameLength = 21;
} // namespace

const char *ZoskMatchFileName(const char *path)
{
    const char *name = FileNamePart(path);
    if (!name)
        return nullptr;
    const size_t length = std::strlen(name);
    // The length check also keeps name[19] and the four suffix characters inside the name.
    if (length < kMinNameLength || name[0] != 'H')
        return nullptr;
    if (strcasecmp(name + length - 4, ".svr") != 0)
        return nullptr;
    return name;
}

bool ZoskGetChannel(const char *path, int *channel)
{
    const char *name = ZoskMatchFileName(path);
    if (!name || !channel)
        return false;
    const unsigned char c = static_cast<unsigned char>(name[19]);
    // '1' through '@' map to channels 0 through 15; for example '3' gives channel 2.
    if (c < 0x31 || c > 0x40)
        return false;
    *channel = c - '1';
    return true;
}

bool ZoskGetStartTime(const char *path, SYSTEMTIME *start)
{
    const char *name = ZoskMatchFileName(path);
    if (!name || !start)
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Fields are read from behind the leading "H". When fewer than six convert, start is left as
    // it was and true is still returned.
    if (std::sscanf(name + 1, "%04d%02d%02d-%02d%02d%02d", &year, &month, &day, &hour, &minute,
                    &second) == 6) {
        *start = SYSTEMTIME{};
        start->wYear = static_cast<WORD>(year);
        start->wMonth = static_cast<WORD>(month);
        start->wDay = static_cast<WORD>(day);
        start->wHour = static_cast<WORD>(hour);
        start->wMinute = static_cast<WORD>(minute);
        start->wSecond = static_cast<WORD>(second);
    }
    return true;
}
