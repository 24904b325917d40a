/*
 * Answers the search questions for ".h264" recordings by handing them to the Vrel file-name
 * helpers. Each reader it creates gets the audio type stored at load.
 */
#include "libreelfmt_vrel/FileSearchVrel.h"

#include "common/CommonFunc.h"
#include "libreelfmt_vrel/FileVrel.h"
#include "libreelfmt_vrel/VrelFileName.h"

#include <memory>
#include <new>

CFileSearchVrel *CFileSearchVrel::Instance()
{
    // Lives as long as the plug-in is loaded; it keeps no state between calls.
    static CFileSearchVrel instance;
    return &instance;
}

std::unique_ptr<CRecFile> CFileSearchVrel::NewReader()
{
    return std::unique_ptr<CRecFile>(new (std::nothrow) CFileVrel(m_nAudioType));
}

const char *CFileSearchVrel::MatchFileName(const char *path)
{
    return VrelMatchFileName(path);
}

bool CFileSearchVrel::GetChannels(const char *path, std::vector<int> &channels)
{
    int channel = 0;
    if (!VrelGetChannel(path, &channel))
        return false;
    channels.push_back(channel);
    return true;
}

int CFileSearchVrel::GetAlarmType(const char *path)
{
    return VrelGetAlarmType(path);
}

bool CFileSearchVrel::GetStartTime(const char *path, SYSTEMTIME *start)
{
    return VrelGetStartTime(path, start);
}

bool CFileSearchVrel::GetFrameRate(const char *path, int *frameRate)
{
    if (!frameRate)
        return false;
    *frameRate = VrelGetFrameRate(path);
    // This returns true whenever frameRate is given, since the helper's value is stored without a
    // check.
    return true;
}

bool CFileSearchVrel::IsNearStart(const SYSTEMTIME &a, const SYSTEMTIME &b) const
{
    const LONGLONG diff = SysTimeDiffSeconds(&a, &b);
    // Both signs are accepted, so start times 12:00:00 and 12:00:10 group together, while 12:00:11
    // does not.
    return diff >= -10 && diff <= 10;
}
