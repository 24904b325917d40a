#include "libreelfmt_vrel/FileSearchVrel.h"

#include "common/CommonFunc.h"
#include "libreelfmt_vrel/FileVrel.h"
#include "libreelfmt_vrel/VrelFileName.h"

#include <algorithm>
#include <memory>
#include <new>

CFileSearchVrel *CFileSearchVrel::Instance()
{
    // Lives as long as the plug-in is loaded; it keeps no state between calls.
    static CFileSearchVrel instance;
    return &instance;
}

CRecFile *CFileSearchVrel::CreateReader(const char *path, int channel,
                                        const FilePassword *passwords, int passwordCount,
                                        int openFlag, int *result)
{
    std::unique_ptr<CFileVrel> reader(new (std::nothrow) CFileVrel(m_nAudioType));
    int opened = REELFMT_FAIL;
    if (reader)
        opened = reader->OpenFile(path, channel, passwords, passwordCount, openFlag);
    if (result)
        *result = opened;
    return opened == REELFMT_OK ? reader.release() : nullptr;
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
    return true;
}

bool CFileSearchVrel::IsNearTime(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    const LONGLONG diff = SysTimeDiffSeconds(&a, &b);
    return diff >= -10 && diff <= 10;
}

void CFileSearchVrel::GroupByTime(const ChannelFileEntry &reference, bool exact,
                                  ChannelFileList &remaining, ChannelFileList &group)
{
    for (auto it = remaining.begin(); it != remaining.end() && group.size() < kMaxGroupFiles;) {
        const bool match = exact ? IsSameClockTime(it->stStart, reference.stStart)
                                 : IsNearTime(it->stStart, reference.stStart);
        const bool channelTaken =
            std::any_of(group.begin(), group.end(), [&](const ChannelFileEntry &member) {
                return member.nChannel == it->nChannel;
            });
        if (match && !channelTaken) {
            group.push_back(*it);
            it = remaining.erase(it);
        } else {
            ++it;
        }
    }
}
