/*
 * Hands the frame the ".svr" name rules and a reader factory through one static instance.
 */
#include "libreelfmt_zosk/FileSearchZOSK.h"

#include "libreelfmt_zosk/FileZOSK.h"
#include "libreelfmt_zosk/ZoskFileName.h"

#include <memory>
#include <new>

CFileSearchZOSK *CFileSearchZOSK::Instance()
{
    // Lives as long as the plug-in is loaded; it keeps no state between calls.
    static CFileSearchZOSK instance;
    return &instance;
}

std::unique_ptr<CRecFile> CFileSearchZOSK::NewReader()
{
    // With nothrow, a failed allocation yields an empty pointer instead of an exception.
    return std::unique_ptr<CRecFile>(new (std::nothrow) CFileZOSK);
}

const char *CFileSearchZOSK::MatchFileName(const char *path)
{
    return ZoskMatchFileName(path);
}

bool CFileSearchZOSK::GetChannels(const char *path, std::vector<int> &channels)
{
    int channel = 0;
    // Each name yields exactly one channel; on failure the list is left as it was.
    if (!ZoskGetChannel(path, &channel))
        return false;
    channels.push_back(channel);
    return true;
}

bool CFileSearchZOSK::GetStartTime(const char *path, SYSTEMTIME *start)
{
    return ZoskGetStartTime(path, start);
}
