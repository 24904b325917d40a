/*
 * Reads one recording frame by frame through a plug-in file that the manager opens, two records
 * per read, and sends each video frame either to an H.264 decoder (decode mode) or into a frame
 * buffer (copy mode); audio frames and status records go to the frame callback. ReadStep is the
 * unit of reading. ReadUntilVideo, ReadAt, SeekTo and SeekToOffset are built on it and share
 * m_bAtEnd, m_currentStamp and m_rangeEnd. After a read, TakeFrame hands out the last coded frame
 * and CopyTile the last decoded picture. Open must come first; Close, which the destructor also
 * calls, releases the file and the decoder.
 */
#include "SrcFile.h"

#include "GpsTextRecord.h"
#include "Reelfmt.h"
#include "ReelfmtMgr.h"
#include "VideoDecoderH264.h"
#include "common/CommonFunc.h"
#include "common/LogWriter.h"

#include <algorithm>
#include <cstring>

namespace
{
// Joins the two 32-bit halves into one 64-bit stamp; for example, high 1 and low 5 give
// 4294967301.
uint64_t StampOf(const FileFrame &f)
{
    return (uint64_t(f.dwTimeHigh) << 32) | f.dwTimeLow;
}
} // namespace

CSrcFile::CSrcFile() = default;

CSrcFile::~CSrcFile()
{
    Close();
}

int CSrcFile::Open(const char *pluginName, const char *path, int channel, int mode,
                   const FilePassword *passwords, int passwordCount)
{
    // Closing first releases any previously opened file and decoder. The resets keep a reopened
    // object from inheriting an end, a read failure or a range limit.
    Close();
    m_bAtEnd = false;
    m_bReadFailed = false;
    m_currentStamp = 0;
    m_rangeEnd = 0;
    m_nMode = mode;

    int result = 1;
    m_file = CReelfmtMgr::GetInstance()->OpenFile(pluginName, path, channel, passwords,
                                                  passwordCount, 1, &result);
    // A failed open returns the manager's result, or 1 when the manager left 0, so a call without
    // a file never reports success.
    if (!m_file)
        return result != 0 ? result : 1;

    FileInfo info{};
    m_file->GetFileInfo(&info);
    m_firstStamp = uint64_t(info.llFirstStamp);
    // A frame rate below 1 is replaced by 25.
    m_nFrameRate = info.nFrameRate < 1 ? 25 : info.nFrameRate;

    m_decoder = std::make_unique<CVDECH264>();
    m_decoder->Init();
    // The decoder hands each picture to OnPicture with this object as user.
    m_decoder->SetPictureCallback(&CSrcFile::OnPicture, this);

    // Only copy mode gets a frame buffer. TakeRecord tells the modes apart by whether that buffer
    // is empty, for video frames and for status records alike.
    if (mode == 0) {
        m_frameBuffer.assign(kFrameBufferBytes, 0);
        m_nFrameLength = 0;
    }
    m_nKey = 0;
    m_file->SeekBegin();
    // Decode up to the first picture so its size is known, then start over.
    ReadUntilVideo(true);
    // ReadUntilVideo may have reached the end. Clearing the flag and seeking to the first stamp
    // restarts reading at the beginning, with the picture size now known.
    m_bAtEnd = false;
    m_file->SeekIFrame(m_firstStamp);
    return 0;
}

// Each part is released only if present, so Close may run on a closed object. shrink_to_fit
// empties the frame buffer, which TakeRecord afterwards treats as decode mode.
void CSrcFile::Close()
{
    if (m_file) {
        m_file->Close();
        m_file.reset();
    }
    if (m_decoder) {
        m_decoder->Close();
        m_decoder.reset();
    }
    m_frameBuffer.clear();
    m_frameBuffer.shrink_to_fit();
    m_nFrameLength = 0;
}

void CSrcFile::SetFrameCallback(SrcFrameCallBack callback, void *user)
{
    m_pfnFrame = callback;
    m_pFrameUser = user;
}

// Like GetWaveFormat and PluginFileName, this returns 1 (or "") when no file is open.
int CSrcFile::GetFileInfo(FileInfo *info)
{
    return m_file ? m_file->GetFileInfo(info) : 1;
}

int CSrcFile::GetWaveFormat(WAVEFORMATEX *format, int *frameBytes, int *codec, int *parameter)
{
    return m_file ? m_file->GetWaveFormat(format, frameBytes, codec, parameter) : 1;
}

const char *CSrcFile::PluginFileName() const
{
    return m_file ? m_file->GetPluginFileName() : "";
}

// Copies each plane row by row, dropping the stride padding, so the picture is packed: width bytes
// per Y row and width/2 per chroma row. For 1280x720 that is 921600 Y bytes and 230400 bytes each
// for U and V.
int CSrcFile::OnPicture(int, const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                        int uvStride, int width, int height, uint32_t, uint32_t, int, void *user)
{
    auto *self = static_cast<CSrcFile *>(user);
    const size_t ySize = size_t(width) * size_t(height);
    const size_t cSize = size_t(width / 2) * size_t(height / 2);
    self->m_y.resize(ySize);
    self->m_u.resize(cSize);
    self->m_v.resize(cSize);
    self->m_nWidth = width;
    self->m_nHeight = height;
    for (int row = 0; row < height; ++row)
        std::memcpy(&self->m_y[size_t(row) * size_t(width)], y + ptrdiff_t(row) * yStride,
                    size_t(width));
    for (int row = 0; row < height / 2; ++row) {
        std::memcpy(&self->m_u[size_t(row) * size_t(width / 2)], u + ptrdiff_t(row) * uvStride,
                    size_t(width / 2));
        std::memcpy(&self->m_v[size_t(row) * size_t(width / 2)], v + ptrdiff_t(row) * uvStride,
                    size_t(width / 2));
    }
    return 0;
}

void CSrcFile::GetPictureSize(int *width, int *height) const
{
    *width = m_nWidth;
    *height = m_nHeight;
}

bool CSrcFile::TakeRecord(const FileFrame &frame, bool decode, int *result)
{
    // Empty records are ignored and change no state.
    if (frame.dwLength == 0 || !frame.pData)
        return false;
    switch (frame.dwType) {
    case REELFMT_FRAME_VIDEO_KEY:
    case REELFMT_FRAME_VIDEO_DELTA:
        // Only video frames move the key flag: a status record read with a
        // key frame must not make it a delta frame in the file.
        m_nKey = frame.dwType == REELFMT_FRAME_VIDEO_KEY ? 1 : 0;
        m_currentStamp = StampOf(frame);
        if (decode) {
            *result = m_decoder
                          ? m_decoder->Decode(int(frame.dwType), frame.pData, int(frame.dwLength),
                                              frame.dwTimeLow, frame.dwTimeHigh, 1)
                          : 0;
        } else if (!m_frameBuffer.empty()) {
            // The length is set to 0, so TakeFrame hands out nothing. A result of 0 keeps
            // ReadUntilVideo reading.
            if (frame.dwLength > m_frameBuffer.size()) {
                // Too large for the frame buffer: skip it rather than cut it.
                TraceDebug("CSrcFile: video frame of %u bytes skipped", frame.dwLength);
                m_nFrameLength = 0;
                *result = 0;
            } else {
                std::memcpy(m_frameBuffer.data(), frame.pData, frame.dwLength);
                m_nFrameLength = int(frame.dwLength);
                *result = 1;
            }
        }
        return true;
    // Audio goes out as read. It returns false, so ReadStep reads on.
    case REELFMT_FRAME_AUDIO:
        if (m_pfnFrame)
            m_pfnFrame(REELFMT_FRAME_AUDIO, frame.pData, int(frame.dwLength), frame.dwTimeLow,
                       frame.dwTimeHigh, m_pFrameUser);
        return false;
    // In copy mode the record is rebuilt as text in m_textRecord before it goes out; in decode
    // mode it goes out as read.
    case REELFMT_FRAME_STATUS:
        if (!m_frameBuffer.empty()) {
            // Built beside the frame buffer, so a status record read after a
            // video frame never replaces the frame about to be written.
            BuildGpsTextRecord(frame.pData, frame.dwLength, StampOf(frame), m_textRecord);
            if (m_pfnFrame)
                m_pfnFrame(REELFMT_FRAME_STATUS, m_textRecord, int(kGpsTextRecordBytes),
                           frame.dwTimeLow, frame.dwTimeHigh, m_pFrameUser);
        } else if (m_pfnFrame) {
            m_pfnFrame(REELFMT_FRAME_STATUS, frame.pData, int(frame.dwLength), frame.dwTimeLow,
                       frame.dwTimeHigh, m_pFrameUser);
        }
        return false;
    default:
        return false;
    }
}

// Reads pairs until a pair held a video frame, the range end is passed, or the reader stops. A
// stop sets m_bAtEnd, and a read error also sets m_bReadFailed. The result is that of the last
// video frame taken.
int CSrcFile::ReadStep(bool decode)
{
    int result = 0;
    while (m_file) {
        // Zeroed, so a slot the reader leaves unfilled has length 0 and is skipped.
        FileFrame frames[2] = {};
        const int read = m_file->ReadFrame(&frames[0], &frames[1]);
        if (read != 0) {
            if (read == REELFMT_READ_ERROR) {
                m_bReadFailed = true;
                CLogWriter::Instance()->WriteFormat(2, "CSrcFile::ReadStep %s: read error",
                                                    PluginFileName());
            }
            break;
        }
        bool tookVideo = false;
        // The second record of a read comes first.
        for (int i = 1; i >= 0; --i)
            if (TakeRecord(frames[i], decode, &result))
                tookVideo = true;
        // The check comes after the records are taken, so the frame that reaches the range end is
        // still delivered before reading ends.
        if (m_rangeEnd != 0 && m_currentStamp >= m_rangeEnd)
            break;
        if (tookVideo)
            return result;
    }
    m_bAtEnd = true;
    return result;
}

// Loops until ReadStep gives a nonzero result or reading ends; in copy mode, skipped oversized
// frames give 0 and reading goes on.
void CSrcFile::ReadUntilVideo(bool decode)
{
    while (!m_bAtEnd && ReadStep(decode) == 0) {
    }
}

// Stamps count microseconds, as SeekToOffset scales ms by 1000. With a stamp of 1000000, a current
// stamp of 1150000 is 150 ms ahead and gives true, while 1250000 is 250 ms ahead and gives false.
bool CSrcFile::NeedsRead(uint64_t stamp) const
{
    return m_currentStamp < stamp || (m_currentStamp - stamp) / 1000 <= 200;
}

int CSrcFile::ReadAt(uint64_t stamp)
{
    // Stamp 0 always reads. The result is 1 once reading has ended.
    if (stamp == 0 || NeedsRead(stamp))
        ReadStep(m_nMode != 0);
    return m_bAtEnd ? 1 : 0;
}

void CSrcFile::SeekToOffset(int ms)
{
    if (!m_file)
        return;
    // The offset is in ms from the first stamp; 2000 ms seeks to first stamp + 2000000.
    m_file->SeekIFrame(m_firstStamp + uint64_t(int64_t(ms)) * 1000u);
    m_bAtEnd = false; // a file read to its end can be read again from here
    ReadUntilVideo(m_nMode != 0);
}

void CSrcFile::SeekTo(uint64_t stamp)
{
    if (!m_file)
        return;
    m_file->SeekIFrame(stamp);
    m_bAtEnd = false;
    ReadUntilVideo(m_nMode != 0);
    // Reads on while the current stamp is 200000 or more behind the target; for a target of
    // 5000000, reading stops once the current stamp passes 4800000.
    while (!m_bAtEnd && m_currentStamp < stamp && stamp - m_currentStamp >= 200000)
        ReadStep(m_nMode != 0);
}

void CSrcFile::SetEnd(int ms)
{
    // An end equal to the duration removes the limit. Otherwise half a second is added; 10000 ms
    // gives first stamp + 10500000.
    if (m_file && ms == m_file->GetDuration())
        m_rangeEnd = 0;
    else
        m_rangeEnd = m_firstStamp + uint64_t(int64_t(ms)) * 1000u + 500000u;
}

void CSrcFile::TakeFrame(uint8_t *destination, int *length, int *key) const
{
    *length = m_nFrameLength;
    *key = m_nKey;
    // A null destination still reports length and key. A destination must hold up to
    // kFrameBufferBytes.
    if (m_nFrameLength > 0 && destination)
        std::memcpy(destination, m_frameBuffer.data(), size_t(m_nFrameLength));
}

// Copies at the caller's row lengths and clips to both the picture and the tile; a 704x576 picture
// in a 640x480 tile copies 640x480 luma and 320x240 chroma.
void CSrcFile::CopyTile(uint8_t *y, int yRowLength, uint8_t *u, uint8_t *v, int uvRowLength,
                        int tileWidth, int tileHeight) const
{
    // Nothing is copied before the first decoded picture.
    if (m_y.empty())
        return;
    const int width = std::min(m_nWidth, tileWidth);
    const int height = std::min(m_nHeight, tileHeight);
    if (width <= 0 || height <= 0)
        return;
    for (int row = 0; row < height; ++row)
        std::memcpy(y + ptrdiff_t(row) * yRowLength, &m_y[size_t(row) * size_t(m_nWidth)],
                    size_t(width));
    const int cw = m_nWidth / 2;
    const int copyWidth = std::min(cw, tileWidth / 2);
    for (int row = 0; row < std::min(m_nHeight, tileHeight) / 2; ++row) {
        std::memcpy(u + ptrdiff_t(row) * uvRowLength, &m_u[size_t(row) * size_t(cw)],
                    size_t(copyWidth));
        std::memcpy(v + ptrdiff_t(row) * uvRowLength, &m_v[size_t(row) * size_t(cw)],
                    size_t(copyWidth));
    }
}
