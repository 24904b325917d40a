// A conversion of a time range of one recording into an AVI file, on its
// own thread: H.264 kept (type 0) or all channels tiled and re-encoded with
// Xvid, with the source channel's audio as PCM and its status records.
#pragma once

#include "AudioDecoder.h"
#include "SrcData.h"
#include "clipturn_api.h"
#include "common/ThreadBase.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

struct AviFile;

class CAVConvert
{
public:
    CAVConvert() = default;
    virtual ~CAVConvert();
    CAVConvert(const CAVConvert &) = delete;
    CAVConvert &operator=(const CAVConvert &) = delete;

    int Open(const char *pluginName, const char (*paths)[REELFMT_PATH_LEN], const int *channels,
             int count, int type, int sourceChannel, const FilePassword *passwords,
             int passwordCount, int *widths, int *heights);
    void SetConvertCallBack(void *user, ConvertCallBack callback);
    // 1 when already started, without sources, for an empty range, or when
    // the file cannot be created. The clip takes its name only when it is
    // finished, before the end is reported.
    int Start(int startMs, int endMs, const char *path, int option);
    // Stops the thread. What was converted is finished as a whole clip under
    // its name; a run that failed, or had no picture yet, leaves none.
    int Stop();
    void Release();
    // Why the last run failed: 0, CLIPTURN_CONVERT_WRITE_ERROR or
    // CLIPTURN_CONVERT_READ_ERROR; set before the failure is reported.
    int Failure() const { return m_nFailure.load(); }

private:
    static DWORD ConvertProc(void *context);
    static void OnSourceFrameThunk(int type, const void *data, int length, uint32_t timeLow,
                                   uint32_t timeHigh, void *user);
    void OnSourceFrame(int type, const uint8_t *data, int length);
    void WriteAudioFrame(const uint8_t *data, int length);
    // Audio and status chunks wait until the first picture is in the file.
    void WriteOrQueue(bool text, const uint8_t *data, int length);
    void FlushQueued();
    void Report(int code, int ms);
    // Settles the frame rate and gives the file its name: 0, or -1.
    int FinishFile();
    // Closes and removes the unfinished file, if any.
    void DiscardFile();

    std::mutex m_callbackLock;
    ConvertCallBack m_pfnProgress = nullptr; // m_callbackLock
    void *m_pProgressUser = nullptr;         // m_callbackLock
    CThreadBase m_thread;
    std::unique_ptr<CSrcData> m_sources;
    AviFile *m_avi = nullptr;
    std::unique_ptr<CADEC> m_audioDecoder;
    std::vector<int16_t> m_pcm = std::vector<int16_t>(4096);
    char m_fourcc[5] = "h264";
    int m_nOption = 0;
    bool m_bRawAudio = false;
    bool m_bAudioStream = false; // the file declares an audio stream
    bool m_bWriteFailed = false;
    std::atomic<int> m_nFailure{0};
    uint32_t m_clipStart = 0, m_clipEnd = 0;
    struct Pending {
        bool text;
        std::vector<uint8_t> data;
    };
    std::vector<Pending> m_pending;
    size_t m_pendingBytes = 0;
};
