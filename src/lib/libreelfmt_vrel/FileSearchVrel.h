// Search side of the ".h264" plug-in: name rules, readers and its own
// grouping (a wider time tolerance, at most 8 files per recording).
#pragma once

#include "lib/libreelfmt/RecSearch.h"

class CFileSearchVrel : public CRecSearch
{
public:
    static CFileSearchVrel *Instance();

    // The audio type of "config.ini", read once when the plug-in loads.
    void SetAudioType(int audioType) { m_nAudioType = audioType; }
    int AudioType() const { return m_nAudioType; }

    std::unique_ptr<CRecFile> NewReader() override;
    const char *MatchFileName(const char *path) override;
    bool GetChannels(const char *path, std::vector<int> &channels) override;
    int GetAlarmType(const char *path) override;
    bool GetStartTime(const char *path, SYSTEMTIME *start) override;
    bool GetFrameRate(const char *path, int *frameRate) override;
    const char *SearchPattern() const override { return "*-*-*-*-*.h264"; }

    // Start times at most 10 seconds apart, the whole date counted.
    bool IsNearStart(const SYSTEMTIME &a, const SYSTEMTIME &b) const override;
    size_t MaxGroupFiles() const override { return kMaxGroupFiles; }

    static constexpr size_t kMaxGroupFiles = 8;

private:
    int m_nAudioType = 0; // set at load, before any reader exists
};
