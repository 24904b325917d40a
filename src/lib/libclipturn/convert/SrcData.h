// The channel sources of a conversion: reads them in step with the master
// channel, tiles their pictures (re-encoding) or gathers their coded frames
// (H.264 kept) and writes one video frame per step.
#pragma once

#include "SrcFile.h"
#include "XvidEncore.h"

#include <memory>
#include <vector>

struct AviFile;

class CSrcData
{
public:
    static constexpr int kMaxSources = 10;
    // Re-encoded pictures are made at this rate from the source stamps.
    static constexpr int kOutputFrameRate = 25;
    // A longer gap between two pictures is taken as a break, not filled.
    static constexpr uint64_t kMaxGapMs = 10000;

    CSrcData() = default;
    virtual ~CSrcData();
    CSrcData(const CSrcData &) = delete;
    CSrcData &operator=(const CSrcData &) = delete;

    int Open(const char *pluginName, const char (*paths)[REELFMT_PATH_LEN], const int *channels,
             int count, int type, int sourceChannel, SrcFrameCallBack callback, void *owner,
             const FilePassword *passwords, int passwordCount, int *widths, int *heights);
    void SetRange(int startMs, int endMs);
    bool ReadAll();
    static constexpr int kWriteFailed = -1;
    static constexpr int kReadFailed = -2;
    // 1 for a step, 0 when the master ran out; kWriteFailed when the file
    // could not be written, kReadFailed when a source could not be read.
    int WriteStep(int *ms);
    int GetWaveFormat(WAVEFORMATEX *format, int *frameBytes, int *codec, int *parameter);
    void Free();

    void SetAviFile(AviFile *avi) { m_avi = avi; }
    bool IsOpen() const { return m_nCount > 0; }
    int Type() const { return m_nType; }
    uint64_t EarliestStart() const { return m_earliestStart; }
    int HighestFrameRate() const { return m_nHighestFrameRate; }
    int OutputWidth() const { return m_nOutputWidth; }
    int OutputHeight() const { return m_nOutputHeight; }
    int Rows() const { return m_nRows; }
    int Columns() const { return m_nColumns; }
    CSrcFile *Source(int i) const { return i >= 0 && i < m_nCount ? m_sources[i].get() : nullptr; }
    CSrcFile *Master() const { return Source(m_nMaster); }
    bool AnyReadFailed() const;
    // Pictures/frames written since the range was set.
    long FramesWritten() const { return m_nFramesWritten; }
    // Set when a video frame has been written since the range was set.
    bool WroteVideo() const { return m_nFramesWritten > 0; }
    // H.264 kept: pictures per second of what was written since the range
    // was set, from the master's stamps; 0 when that cannot be told.
    double WrittenFrameRate() const;

private:
    int WriteVideo(const uint8_t *data, int length, bool key);
    // Encodes the tiled picture as often as the time up to stamp asks for.
    int WritePaced(uint64_t stamp);

    std::unique_ptr<CSrcFile> m_sources[kMaxSources];
    int m_nMaster = 0;
    int m_nCount = 0;
    uint64_t m_earliestStart = 0;
    int m_nHighestFrameRate = 0;
    int m_nOutputWidth = 0, m_nOutputHeight = 0;
    int m_nTileWidth = 0, m_nTileHeight = 0; // channel 0's picture size at open
    int m_nRows = 1, m_nColumns = 1;
    std::vector<uint8_t> m_tiled;
    std::vector<uint8_t> m_output;
    CXvidEncore m_encoder;
    int m_nType = 0;
    uint64_t m_previousStamp = 0;
    int m_nCarry = 0;
    // The frames read while positioning are the first ones to write: the
    // first step after SetRange writes them before reading on.
    bool m_bPositioned = false;
    long m_nFramesWritten = 0;
    // Master stamps of the first and last frames written (H.264 kept).
    uint64_t m_firstWrittenStamp = 0, m_lastWrittenStamp = 0;
    AviFile *m_avi = nullptr;
};
