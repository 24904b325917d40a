// Reads one record file straight through, without a clock, for conversions
// and GPS-data separations: coded frames are copied (copy mode) or decoded
// into a picture (decode mode); audio frames and status records go to the
// frame callback.
#pragma once

#include "reelfmt_api.h"

#include <cstdint>
#include <memory>
#include <vector>

class CReelfmt;
class CVDECH264;

// type 2 audio frame, 3 status (a GpsTextRecord in copy mode, the record as
// read in decode mode).
typedef void (*SrcFrameCallBack)(int type, const void *data, int length, uint32_t timeLow,
                                 uint32_t timeHigh, void *user);

class CSrcFile
{
public:
    static constexpr size_t kFrameBufferBytes = 1048576;

    CSrcFile();
    virtual ~CSrcFile();
    CSrcFile(const CSrcFile &) = delete;
    CSrcFile &operator=(const CSrcFile &) = delete;

    // mode 0 copies coded frames, any other value decodes them.
    int Open(const char *pluginName, const char *path, int channel, int mode,
             const FilePassword *passwords, int passwordCount);
    void Close();
    void SetFrameCallback(SrcFrameCallBack callback, void *user);
    int GetFileInfo(FileInfo *info);
    int GetWaveFormat(WAVEFORMATEX *format, int *frameBytes, int *codec, int *parameter);

    int ReadStep(bool decode);
    void ReadUntilVideo(bool decode);
    int ReadAt(uint64_t stamp);
    bool NeedsRead(uint64_t stamp) const;
    void SeekToOffset(int ms);
    void SeekTo(uint64_t stamp);
    void SetEnd(int ms);
    void ClearEnd() { m_rangeEnd = 0; }
    void TakeFrame(uint8_t *destination, int *length, int *key) const;
    // Copies the last picture into a tile of a larger picture; at most
    // tileWidth x tileHeight pixels, since a stream may change its picture
    // size after the tile was laid out.
    void CopyTile(uint8_t *y, int yRowLength, uint8_t *u, uint8_t *v, int uvRowLength,
                  int tileWidth, int tileHeight) const;

    bool AtEnd() const { return m_bAtEnd; }
    // Reading stopped at a read error, not at the end of the file.
    bool ReadFailed() const { return m_bReadFailed; }
    uint64_t FirstStamp() const { return m_firstStamp; }
    uint64_t CurrentStamp() const { return m_currentStamp; }
    uint64_t RangeEnd() const { return m_rangeEnd; }
    int FrameRate() const { return m_nFrameRate; }
    int FrameLength() const { return m_nFrameLength; }
    void GetPictureSize(int *width, int *height) const;
    const char *PluginFileName() const;

private:
    static int OnPicture(int channel, const uint8_t *y, int yStride, const uint8_t *u,
                         const uint8_t *v, int uvStride, int width, int height, uint32_t timeLow,
                         uint32_t timeHigh, int reserved, void *user);
    // One record of a read; true when it was a video frame, *result its outcome.
    bool TakeRecord(const FileFrame &frame, bool decode, int *result);

    std::unique_ptr<CReelfmt> m_file;
    std::unique_ptr<CVDECH264> m_decoder;
    bool m_bAtEnd = false;
    bool m_bReadFailed = false;
    uint64_t m_firstStamp = 0;
    uint64_t m_currentStamp = 0;
    uint64_t m_rangeEnd = 0;
    int m_nFrameRate = 25;
    int m_nMode = 0;
    std::vector<uint8_t> m_frameBuffer; // copy mode only: the last coded video frame
    uint8_t m_textRecord[432] = {};     // the last status record as text
    int m_nFrameLength = 0;
    int m_nKey = 0;
    SrcFrameCallBack m_pfnFrame = nullptr;
    void *m_pFrameUser = nullptr;
    // The last decoded picture, packed.
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<uint8_t> m_y, m_u, m_v;
};
