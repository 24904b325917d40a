// Search rules of ".grec" recordings. Names look like
// "<...>YYMMDD?HHMMSS???????-??RA?C??.grec": date 20 and time 13 characters
// before the last "-", then the frame-rate digit R, the alarm mark A and the
// channel number C counted from 1 (two digits in "-??RA?CC??.grec", where
// the frame rate is read 11 characters before the end, on the alarm mark).
#pragma once

#include "lib/libreelfmt/RecSearch.h"

class CFileSearchKZW : public CRecSearch
{
public:
    static CFileSearchKZW *Instance();

    std::unique_ptr<CRecFile> NewReader() override;
    const char *MatchFileName(const char *path) override;
    bool GetChannels(const char *path, std::vector<int> &channels) override;
    int GetAlarmType(const char *path) override;
    bool GetStartTime(const char *path, SYSTEMTIME *start) override;
    bool GetFrameRate(const char *path, int *frameRate) override;
    const char *SearchPattern() const override { return "*-*-*-*.grec"; }
};
