// Search side of the ".svr" plug-in: name rules and readers; grouping is
// the frame's.
#pragma once

#include "lib/libreelfmt/RecSearch.h"

class CFileSearchZOSK : public CRecSearch
{
public:
    static CFileSearchZOSK *Instance();

    CRecFile *CreateReader(const char *path, int channel, const FilePassword *passwords,
                           int passwordCount, int openFlag, int *result) override;
    const char *MatchFileName(const char *path) override;
    bool GetChannels(const char *path, std::vector<int> &channels) override;
    int GetAlarmType(const char *path) override;
    bool GetStartTime(const char *path, SYSTEMTIME *start) override;
    bool GetFrameRate(const char *path, int *frameRate) override;
    const char *SearchPattern() const override { return "H*.svr"; }
};
