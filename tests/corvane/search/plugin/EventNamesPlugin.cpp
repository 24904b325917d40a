// Stands in for a recorder whose folders carry I/O input names and alarm
// events but no recordings: it recognises folders that hold "events.flag".
// The first input's name fills its 20 bytes without an ending zero, so a
// reader that runs past the field picks up the second name behind it.
#include "reelfmt_api.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{
bool HoldsFlag(const char *folder)
{
    struct stat st {
    };
    const std::string flag = std::string(folder ? folder : "") + "/events.flag";
    return ::stat(flag.c_str(), &st) == 0;
}
} // namespace

extern "C" {
CORVANE_EXPORT int REELFMT_Initialize(void)
{
    return 0;
}
CORVANE_EXPORT int REELFMT_UnInitialize(void)
{
    return 0;
}
CORVANE_EXPORT int REELFMT_CheckFileName(const char *)
{
    return 1;
}
CORVANE_EXPORT int REELFMT_CheckFolder(const char *folder, const FilePassword *, int, int,
                                       TerminalInfo *, IOName *ioName)
{
    if (!HoldsFlag(folder))
        return 1;
    if (ioName) {
        *ioName = IOName{};
        std::memset(ioName->szName[0], 'A', sizeof(ioName->szName[0]));
        std::strcpy(ioName->szName[1], "Door");
        ioName->nCount = 2;
    }
    return 0;
}
CORVANE_EXPORT int REELFMT_SearchEvent(const char *folder, void *user, SearchEventCallBack callback)
{
    if (!HoldsFlag(folder) || !callback)
        return 1;
    for (int code : {1001, 1002}) {
        EventEntry event{};
        event.stTime = SYSTEMTIME{2026, 5, 0, 4, 9, 0, 0, 0};
        event.nEventCode = code;
        callback(&event, user);
    }
    return 0;
}
}
