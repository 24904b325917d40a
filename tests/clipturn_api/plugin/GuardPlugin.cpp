// A small record-file plug-in for the engine interface tests: it hands on
// folders that hold "handon.flag" and asks for a password for "*.locked"
// files; everything else it leaves to the other plug-ins.
#include "reelfmt_api.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{
bool EndsWith(const char *text, const char *tail)
{
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && std::strcmp(text + n - m, tail) == 0;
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

CORVANE_EXPORT int REELFMT_CheckFileName(const char *path)
{
    return path && EndsWith(path, ".locked") ? 0 : 1;
}

CORVANE_EXPORT int REELFMT_CheckFolder(const char *folder, const FilePassword *, int, int,
                                       TerminalInfo *, IOName *)
{
    struct stat st {
    };
    const std::string flag = std::string(folder ? folder : "") + "/handon.flag";
    return ::stat(flag.c_str(), &st) == 0 ? 3 : 1;
}

CORVANE_EXPORT int REELFMT_FEOpenFile(const char *path, int, const FilePassword *passwords,
                                      int passwordCount, int, void **)
{
    if (!path || !EndsWith(path, ".locked"))
        return 1;
    for (int i = 0; passwords && i < passwordCount; ++i)
        if (std::strcmp(passwords[i].szPassword, "opensesame") == 0)
            return 1; // accepted, but there is nothing to read
    return 2;
}

CORVANE_EXPORT int REELFMT_FECloseFile(void *)
{
    return 1;
}
}
