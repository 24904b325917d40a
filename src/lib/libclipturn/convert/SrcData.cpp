#include "SrcData.h"

#include "AviWriter.h"
#include "common/LogWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

CSrcData::~CSrcData()
{
    Free();
}

void CSrcData::Free()
{
    for (auto &source : m_sources)
        source.reset();
    m_nCount = 0;
    m_nMaster = 0;
    m_tiled.clear();
    m_tiled.shrink_to_fit();
    m_output.clear();
    m_output.shrink_to_fit();
    m_encoder.Destroy();
}

int CSrcData::Open(const char *pluginName, const char (*paths)[REELFMT_PATH_LEN],
                   const int *channels, int count, int type, int sourceChannel,
                   SrcFrameCallBack callback, void *owner, const FilePassword *passwords,
                   int passwordCount, int *widths, int *heights)
{
    Free();
    m_nType = type;
    if (!paths || !channels || count <= 0)
        return 1;
    count = std::min(count, kMaxSources);
    // A channel file that does not open (an unplugged camera leaves an empty
    // one) leaves its place, and its tile, empty; a password is asked for the
    // whole recording, as before.
    int highestIndex = -1;
    int firstFailure = 0;
    m_nHighestFrameRate = 0;
    m_nMaster = -1;
    for (int i = 0; i < count; ++i) {
        auto source = std::make_unique<CSrcFile>();
        const int result =
            source->Open(pluginName, paths[i], channels[i], type, passwords, passwordCount);
        if (result == REELFMT_NEED_PASSWORD || result == REELFMT_HAND_ON) {
            Free();
            return result;
        }
        if (result != 0) {
            CLogWriter::Instance()->WriteFormat(2, "Conversion: channel file %s left out (%s)",
                                                paths[i], ReelfmtResultText(result));
            if (firstFailure == 0)
                firstFailure = result;
            continue;
        }
        if (source->FrameRate() > m_nHighestFrameRate) {
            m_nHighestFrameRate = source->FrameRate();
            highestIndex = i;
        }
        int w = 0, h = 0;
        source->GetPictureSize(&w, &h);
        if (widths)
            widths[i] = w;
        if (heights)
            heights[i] = h;
        if (m_nMaster < 0 || source->FirstStamp() < m_earliestStart) {
            m_nMaster = i;
            m_earliestStart = source->FirstStamp();
        }
        m_sources[i] = std::move(source);
    }
    if (m_nMaster < 0) {
        Free();
        return firstFailure != 0 ? firstFailure : 1;
    }
    m_nCount = count;
    int w0 = 0, h0 = 0;
    m_sources[m_nMaster]->GetPictureSize(&w0, &h0);
    for (int i = 0; i < m_nCount; ++i) {
        if (!m_sources[i])
            continue;
        int w = 0, h = 0;
        m_sources[i]->GetPictureSize(&w, &h);
        if (w != w0 || h != h0) {
            Free();
            return 1;
        }
    }
    if (m_sources[m_nMaster]->FrameRate() < m_nHighestFrameRate) {
        m_nMaster = highestIndex;
        m_earliestStart = m_sources[m_nMaster]->FirstStamp();
    }
    if (sourceChannel >= 0 && sourceChannel < m_nCount) {
        // The sound of a channel whose file did not open is taken from the
        // master channel instead.
        const int audio = m_sources[sourceChannel] ? sourceChannel : m_nMaster;
        m_sources[audio]->SetFrameCallback(callback, owner);
    }

    if (m_nCount == 1) {
        m_nRows = m_nColumns = 1;
    } else if (m_nCount == 2) {
        m_nRows = 1;
        m_nColumns = 2;
    } else if (m_nCount <= 4) {
        m_nRows = m_nColumns = 2;
    } else if (m_nCount <= 6) {
        m_nRows = 2;
        m_nColumns = 3;
    } else {
        m_nRows = m_nColumns = 3;
    }

    m_nTileWidth = w0;
    m_nTileHeight = h0;
    if (type == 0) {
        m_nOutputWidth = w0;
        m_nOutputHeight = h0;
        m_output.assign(CSrcFile::kFrameBufferBytes, 0);
    } else {
        m_nOutputWidth = w0 * m_nColumns;
        m_nOutputHeight = h0 * m_nRows;
        const size_t bytes = 2 * size_t(m_nOutputWidth) * size_t(m_nOutputHeight);
        try {
            m_tiled.assign(bytes, 0);
            m_output.assign(bytes, 0);
            // A tile no channel fills (a channel file that did not open, a
            // place the layout has spare) is black: zero luma, neutral chroma.
            const size_t ySize = size_t(m_nOutputWidth) * size_t(m_nOutputHeight);
            std::fill(m_tiled.begin() + ptrdiff_t(ySize),
                      m_tiled.begin() + ptrdiff_t(ySize * 3 / 2), uint8_t(128));
        } catch (const std::bad_alloc &) {
            // Nine tiles of a very large picture: refused, not thrown
            // across the library's C boundary.
            Free();
            return 1;
        }
        if (m_nOutputWidth > 0 && m_nOutputHeight > 0)
            m_encoder.Create(m_nOutputWidth, m_nOutputHeight);
    }
    return 0;
}

int CSrcData::GetWaveFormat(WAVEFORMATEX *format, int *frameBytes, int *codec, int *parameter)
{
    CSrcFile *master = Master();
    return master ? master->GetWaveFormat(format, frameBytes, codec, parameter) : 1;
}

void CSrcData::SetRange(int startMs, int endMs)
{
    CSrcFile *master = Master();
    if (!master)
        return;
    master->ClearEnd(); // the end of an earlier range must not stop the seek
    master->SeekToOffset(startMs);
    master->SetEnd(endMs);
    for (int i = 0; i < m_nCount; ++i)
        if (i != m_nMaster && m_sources[i])
            m_sources[i]->SeekTo(master->CurrentStamp());
    m_previousStamp = 0;
    m_nCarry = 0;
    m_nFramesWritten = 0;
    m_firstWrittenStamp = m_lastWrittenStamp = 0;
    m_bPositioned = true;
}

double CSrcData::WrittenFrameRate() const
{
    // n frames stamped from first to last span n - 1 frame intervals.
    if (m_nType != 0 || m_nFramesWritten < 2 || m_lastWrittenStamp <= m_firstWrittenStamp)
        return 0;
    return double(m_nFramesWritten - 1) * 1e6 / double(m_lastWrittenStamp - m_firstWrittenStamp);
}

bool CSrcData::ReadAll()
{
    CSrcFile *master = Master();
    if (!master)
        return false;
    master->ReadAt(0);
    for (int i = 0; i < m_nCount; ++i)
        if (i != m_nMaster && m_sources[i])
            m_sources[i]->ReadAt(master->CurrentStamp());
    return !master->AtEnd();
}

bool CSrcData::AnyReadFailed() const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_sources[i] && m_sources[i]->ReadFailed())
            return true;
    return false;
}

int CSrcData::WriteVideo(const uint8_t *data, int length, bool key)
{
    if (AviWriteFrame(m_avi, data, length, key) != 0)
        return -1;
    ++m_nFramesWritten;
    return 0;
}

int CSrcData::WriteStep(int *ms)
{
    CSrcFile *master = Master();
    if (!master)
        return 0;
    // A source that could not be read is not one that ended: the range is
    // not done.
    if (AnyReadFailed())
        return kReadFailed;
    if (m_bPositioned) {
        // The key frame the range starts on is already in the buffers.
        m_bPositioned = false;
        if (master->AtEnd() && master->CurrentStamp() == 0)
            return 0;
    } else if (!ReadAll() || AnyReadFailed()) {
        if (AnyReadFailed())
            return kReadFailed;
        // The last picture stays until the end of the range, so the video
        // lasts as long as the range (and its sound) does.
        if (m_nType != 0 && m_previousStamp != 0) {
            uint64_t end = master->CurrentStamp();
            if (master->RangeEnd() != 0)
                end = std::min(end, master->RangeEnd());
            if (WritePaced(end) != 0)
                return -1;
        }
        return 0;
    }

    if (m_nType == 0) {
        size_t total = 0;
        int key = 0;
        for (int i = 0; i < m_nCount; ++i) {
            if (!m_sources[i])
                continue;
            const int length = m_sources[i]->FrameLength();
            if (length <= 0 || total + size_t(length) > m_output.size())
                continue;
            int taken = 0;
            m_sources[i]->TakeFrame(m_output.data() + total, &taken, &key);
            total += size_t(taken);
        }
        if (total > 0) {
            if (WriteVideo(m_output.data(), int(total), key != 0) != 0)
                return -1;
            m_lastWrittenStamp = master->CurrentStamp();
            if (m_nFramesWritten == 1)
                m_firstWrittenStamp = m_lastWrittenStamp;
        }
    } else {
        // The tile size laid out at open: a channel's picture may change
        // size later on, and must then not reach past its tile.
        const int w0 = m_nTileWidth, h0 = m_nTileHeight;
        const size_t ySize = size_t(m_nOutputWidth) * size_t(m_nOutputHeight);
        const int shown = std::min(m_nCount, m_nRows * m_nColumns);
        for (int k = 0; k < shown; ++k) {
            if (!m_sources[k])
                continue; // its tile stays black
            const int row = k / m_nColumns, column = k % m_nColumns;
            const size_t yAt = size_t(row) * h0 * m_nOutputWidth + size_t(column) * w0;
            const size_t cAt =
                size_t(row) * (h0 / 2) * (m_nOutputWidth / 2) + size_t(column) * (w0 / 2);
            m_sources[k]->CopyTile(
                m_tiled.data() + yAt, m_nOutputWidth, m_tiled.data() + ySize + cAt,
                m_tiled.data() + ySize * 5 / 4 + cAt, m_nOutputWidth / 2, w0, h0);
        }
        if (WritePaced(master->CurrentStamp()) != 0)
            return -1;
    }
    // A damaged stamp may lie before the start or far after it.
    const uint64_t current = master->CurrentStamp();
    *ms = current > m_earliestStart
              ? int(std::min<uint64_t>((current - m_earliestStart) / 1000, INT32_MAX))
              : 0;
    return 1;
}

int CSrcData::WritePaced(uint64_t stamp)
{
    // Pictures are made at the output rate from the stamps: a slow source
    // repeats pictures, a fast one drops some.
    const int interval = 1000 / kOutputFrameRate;
    int copies = 1;
    if (m_previousStamp != 0) {
        copies = 0;
        if (stamp >= m_previousStamp) {
            const uint64_t gapMs = (stamp - m_previousStamp) / 1000;
            if (gapMs > kMaxGapMs) {
                // A damaged stamp (or a break in the recording) is one
                // step, not hours of repeated pictures.
                copies = 1;
                m_nCarry = 0;
            } else {
                const int elapsed = int(gapMs) + m_nCarry;
                copies = elapsed / interval;
                m_nCarry = elapsed % interval;
            }
        }
    }
    m_previousStamp = stamp;
    for (int c = 0; c < copies; ++c) {
        int key = 0, bytes = 0;
        m_encoder.Encode(m_tiled.data(), m_nOutputWidth, m_output.data(), int(m_output.size()),
                         &key, &bytes);
        if (bytes > 0 && WriteVideo(m_output.data(), bytes, key != 0) != 0)
            return -1;
    }
    return 0;
}
