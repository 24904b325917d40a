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

CRecFile *CFileSearchZOSK::CreateReader(const char *path, int channel,
                                        const FilePassword *passwords, int passwordCount,
                                        int openFlag, int *result)
{
    std::unique_ptr<CFileZOSK> reader(new (std::nothrow) CFileZOSK);
    int opened = REELFMT_FAIL;
    if (reader)
        opened = reader->OpenFile(path, channel, passwords, passwordCount, openFlag);
    if (result)
        *result = opened;
    return opened == REELFMT_OK ? reader.release() : nullptr;
}

const char *CFileSearchZOSK::MatchFileName(const char *path)
{
    return ZoskMatchFileName(path);
}

bool CFileSearchZOSK::GetChannels(const char *path, std::vector<int> &channels)
{
    int channel = 0;
    if (!ZoskGetChannel(path, &channel))
        return false;
    channels.push_back(channel);
    return true;
}

int CFileSearchZOSK::GetAlarmType(const char *)
{
    return 0;
}

bool CFileSearchZOSK::GetStartTime(const char *path, SYSTEMTIME *start)
{
    return ZoskGetStartTime(path, start);
}

bool CFileSearchZOSK::GetFrameRate(const char *, int *frameRate)
{
    if (frameRate)
        *frameRate = 25;
    return true;
}
