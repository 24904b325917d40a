// One opened recording of the GPS export layer: the channel files, read
// through their plug-in, and at most one export run on its own thread.
#pragma once

#include "Reelfmt.h"
#include "TrackWriter.h"
#include "common/ThreadBase.h"
#include "trackout_api.h"

#include <memory>
#include <string>
#include <vector>

class CTrackExport
{
public:
    CTrackExport() = default;
    ~CTrackExport();
    CTrackExport(const CTrackExport &) = delete;
    CTrackExport &operator=(const CTrackExport &) = delete;

    // 0, 1 or the plug-in's 2 (password needed).
    int Open(const std::string &pluginPath, const char (*paths)[TROUT_PATH_BYTES],
             const int *channels, int count, const std::vector<FilePassword> &passwords);
    int ExportFile(int kind, const char *proposedPath);
    const std::string &FilePath() const { return m_path; }
    int SetSampleCallBack(void *user, TrackoutSampleCallBack callback);
    int SetEndCallBack(void *user, TrackoutEndCallBack callback);
    int Start(int startMs, int endMs);
    void Stop();

private:
    struct Channel {
        std::unique_ptr<CReelfmt> file;
        int number = 0;
    };

    static DWORD ExportProc(void *context);
    void ExportRange();
    // Reads one channel's records of the range; true when the file holds
    // status records at all, or could not be read on (m_bReadFailed).
    bool ExportChannel(Channel &channel);
    void Deliver(int channel, const FileFrame &frame, uint64_t stamp);

    std::vector<Channel> m_channels;
    uint64_t m_baseStamp = 0; // earliest first stamp of the files
    std::unique_ptr<CTrackWriter> m_writer;
    std::string m_path;
    TrackoutSampleCallBack m_pfnSample = nullptr; // fixed while the thread runs
    void *m_pSampleUser = nullptr;
    TrackoutEndCallBack m_pfnEnd = nullptr;
    void *m_pEndUser = nullptr;
    uint64_t m_rangeFrom = 0; // stamps, set before the thread starts
    uint64_t m_rangeTo = 0;
    bool m_bStarted = false;
    bool m_bReadFailed = false; // export thread
    CThreadBase m_thread;
};
