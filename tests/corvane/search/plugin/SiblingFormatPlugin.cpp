// Stands in for the plug-in of the older recorder family whose folders go to
// the sibling program: it recognises folders that hold "older.flag" and hands
// them on (result 3); it reads nothing.
#include "reelfmt_api.h"

#include <string>
#include <sys/stat.h>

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
                                       TerminalInfo *, IOName *)
{
    struct stat st {
    };
    const std::string flag = std::string(folder ? folder : "") + "/older.flag";
    return ::stat(flag.c_str(), &st) == 0 ? 3 : 1;
}
}
