// Search side of the ".svr" plug-in: name rules and readers; grouping, the
// alarm value (none) and the frame rate (25) are the frame's.
#pragma once

#include "lib/libreelfmt/RecSearch.h"

class CFileSearchZOSK : public CRecSearch
{
public:
    static CFileSearchZOSK *Instance();

    std::unique_ptr<CRecFile> NewReader() override;
    const char *MatchFileName(const char *path) override;
    bool GetChannels(const char *path, std::vector<int> &channels) override;
    bool GetStartTime(const char *path, SYSTEMTIME *start) override;
    const char *SearchPattern() const override { return "H*.svr"; }
};
