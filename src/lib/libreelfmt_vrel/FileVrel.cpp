#include "libreelfmt_vrel/FileVrel.h"

#include "lib/libreelfmt/SeekEstimate.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

constexpr int64_t kOneSecond = 1000000;

// Stamps come from the file: differences are taken wide so that no pair of
// values can overflow.
__int128 Diff(int64_t a, int64_t b)
{
    return static_cast<__int128>(a) - b;
}

} // namespace

CFileVrel::CFileVrel(int audioType) : m_buffer(kBufferSize)
{
    m_nCodec = audioType != 0 ? 1 : 0;
}

CFileVrel::~CFileVrel()
{
    CloseFile();
}

int64_t CFileVrel::ReadLimit() const
{
    int64_t limit = m_file.Size();
    if (m_header.dataEnd != 0)
        limit = std::min<int64_t>(m_header.dataEnd, limit);
    if (m_recordingEnd != 0)
        limit = std::min(m_recordingEnd, limit);
    return limit;
}

int64_t CFileVrel::RecordingEndAfter(const VrelLastPicture &last) const
{
    // The sound that follows the last picture still belongs to it.
    constexpr int kMostTrailingAudio = 64;
    int64_t end = last.offset + static_cast<int64_t>(last.size);
    for (int i = 0; i < kMostTrailingAudio; ++i) {
        uint8_t bytes[vrel::kAudioHeaderSize];
        VrelChunkHeader header;
        if (m_file.ReadAt(end, bytes, sizeof(bytes)) != sizeof(bytes) ||
            !ParseVrelChunkHeader(bytes, sizeof(bytes), &header) ||
            header.kind != VrelChunkKind::Audio ||
            end + static_cast<int64_t>(GetVrelChunkSize(header)) > m_file.Size())
            break;
        end += static_cast<int64_t>(GetVrelChunkSize(header));
    }
    return end;
}

void CFileVrel::ResetBuffer()
{
    m_fill = 0;
    m_parse = 0;
    m_bufferOffset = m_filePos;
}

void CFileVrel::CompactBuffer()
{
    const size_t keep = m_fill - m_parse;
    if (m_parse > 0 && keep > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_parse, keep);
    m_bufferOffset += static_cast<int64_t>(m_parse);
    m_fill = keep;
    m_parse = 0;
}

size_t CFileVrel::FillBuffer()
{
    const int64_t room = static_cast<int64_t>(m_buffer.size() - m_fill);
    const int64_t left = ReadLimit() - m_filePos;
    const int64_t want = std::min(room, left);
    if (want <= 0)
        return 0;
    const size_t n = m_file.ReadAt(m_filePos, m_buffer.data() + m_fill, static_cast<size_t>(want));
    m_fill += n;
    m_filePos += static_cast<int64_t>(n);
    return n;
}

int CFileVrel::OpenFile(const char *path, int, const FilePassword *, int, int)
{
    CAutoLock lock(&m_lock);
    if (!ReopenPath(m_file, path))
        return REELFMT_FAIL;

    uint8_t headerBytes[vrel::kHeaderSize];
    const size_t n = m_file.ReadAt(0, headerBytes, sizeof(headerBytes));
    VrelKeyChunk firstKey;
    VrelLastPicture lastPicture;
    m_recordingEnd = 0;
    if (!ParseVrelHeader(headerBytes, n, &m_header) || !m_header.knownFamily ||
        !FindVrelKeyForward(m_file, vrel::kDataStart, &firstKey) ||
        !FindVrelLastPicture(m_file, m_header.dataEnd, firstKey.offset, firstKey.header.stamp,
                             &lastPicture)) {
        const int result = StopResult();
        m_file.Close();
        return result;
    }
    if (lastPicture.skipped)
        m_recordingEnd = RecordingEndAfter(lastPicture);

    // A scan window that could not be read would give another length.
    if (m_file.ReadFailed()) {
        m_file.Close();
        return REELFMT_READ_ERROR;
    }
    const int64_t firstStamp = firstKey.header.stamp;
    const int64_t lastStamp = lastPicture.stamp;
    m_fileInfo = FileInfo{};
    m_fileInfo.stStart = m_header.start;
    m_fileInfo.nDuration = static_cast<int>(
        std::min<__int128>(Diff(lastStamp, firstStamp) / 1000, std::numeric_limits<int>::max()));
    m_fileInfo.llFirstStamp = firstStamp;
    m_fileInfo.llLastStamp = lastStamp;
    m_fileInfo.nFrameRate = 25;

    m_terminalInfo = TerminalInfo{};
    for (int slot = 0; slot < 4; ++slot)
        std::memcpy(m_terminalInfo.szText[slot], m_header.texts[slot],
                    sizeof(m_header.texts[slot]));
    m_bHasTerminalInfo = TRUE;
    m_ioName = IOName{};
    m_ioName.nCount = 4;
    m_bHasIOName = TRUE;

    m_lastVideoStamp = firstStamp;
    m_chunkOffset = vrel::kDataStart;
    m_filePos = vrel::kDataStart;
    ResetBuffer();
    m_bSeekUnread = false;
    return REELFMT_OK;
}

int CFileVrel::CloseFile()
{
    CAutoLock lock(&m_lock);
    m_file.Close();
    m_filePos = 0;
    m_bSteppingBack = false;
    m_bSteppingForward = false;
    ResetBuffer();
    return REELFMT_OK;
}

int CFileVrel::SeekBegin()
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    m_filePos = vrel::kDataStart;
    m_chunkOffset = vrel::kDataStart;
    ResetBuffer();
    m_bSeekUnread = false;
    m_lastVideoStamp = m_fileInfo.llFirstStamp;
    return REELFMT_OK;
}

int CFileVrel::ReadFrame(FileFrame *first, FileFrame *second)
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    if (m_bSteppingBack || m_bSteppingForward) {
    if (m_bSeekUnread)
        return REELFMT_READ_ERROR;
    m_file.ClearReadFailed();
        // Reading goes on from the key chunk the step stands on.
        m_bSteppingBack = false;
        m_bSteppingForward = false;
        ResetBuffer();
    }
    for (;;) {
        if (m_fill - m_parse < vrel::kTagWindow) {
            CompactBuffer();
            if (FillBuffer() == 0)
                return StopResult();
            continue;
        }
        size_t at = m_parse;
        while (at + vrel::kTagWindow <= m_fill &&
               ClassifyVrelTag(m_buffer.data() + at) == VrelChunkKind::None)
            ++at;
        if (at + vrel::kTagWindow > m_fill) {
            // No tag: keep the tail, a tag may start in it.
            m_parse = m_fill - (vrel::kTagWindow - 1);
            CompactBuffer();
            if (FillBuffer() == 0)
                return StopResult();
            continue;
        }
        VrelChunkHeader header;
        const bool headerWhole = ParseVrelChunkHeader(m_buffer.data() + at, m_fill - at, &header);
        if (headerWhole && GetVrelChunkSize(header) <= m_fill - at) {
            FillFrames(at, header, first, second);
            m_parse = at + static_cast<size_t>(GetVrelChunkSize(header));
            return REELFMT_OK;
        }
        if (headerWhole && GetVrelChunkSize(header) > m_buffer.size())
            return REELFMT_FAIL; // can never fit the buffer
        m_parse = at;
        CompactBuffer();
        if (FillBuffer() == 0)
            return StopResult();
        if (!ParseVrelChunkHeader(m_buffer.data(), m_fill, &header) ||
            GetVrelChunkSize(header) > m_fill)
            return StopResult(); // cut off by the end of the data
    }
}

void CFileVrel::FillFrames(size_t chunkAt, const VrelChunkHeader &header, FileFrame *first,
                           FileFrame *second)
{
    const uint8_t *chunk = m_buffer.data() + chunkAt;
    if (IsVrelVideoTag(header.kind)) {
        const uint8_t *ext = chunk + vrel::kVideoHeaderSize;
        const DWORD type = header.kind == VrelChunkKind::KeyFrame ? REELFMT_FRAME_VIDEO_KEY
                                                                  : REELFMT_FRAME_VIDEO_DELTA;
        SetFrame(first, header.stamp, ext + header.extLength, header.videoLength, type);
        m_lastVideoStamp = header.stamp;
        if (header.extLength != 0)
            FillStatusFrame(ext, header.extLength, header.stamp, second);
    } else {
        SetFrame(first, m_lastVideoStamp, chunk + vrel::kAudioHeaderSize, header.audioLength,
                 REELFMT_FRAME_AUDIO);
    }
    m_chunkOffset = m_bufferOffset + static_cast<int64_t>(chunkAt);
}

void CFileVrel::FillStatusFrame(const uint8_t *ext, size_t extLength, int64_t stamp,
                                FileFrame *frame)
{
    const size_t length =
        BuildVrelStatusRecord(ParseVrelStatusExtension(ext, extLength), m_statusRecord);
    SetFrame(frame, stamp, m_statusRecord, static_cast<uint32_t>(length), REELFMT_FRAME_STATUS);
}

int CFileVrel::SeekIFrame(DWORD timeLow, DWORD timeHigh, int)
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    const int64_t time = JoinStamp(timeLow, timeHigh);
    const int64_t first = m_fileInfo.llFirstStamp;
    const int64_t last = m_fileInfo.llLastStamp;
    if (time < first || time > last)
        return REELFMT_FAIL;
    m_bSteppingBack = false;

    m_file.ClearReadFailed();
    // Estimate the place from the time; a file whose stamps are all equal
    // starts at the beginning.
    const int64_t end = m_recordingEnd != 0     ? m_recordingEnd
                        : m_header.dataEnd != 0 ? static_cast<int64_t>(m_header.dataEnd)
                                                : m_file.Size();
    const int64_t estimate =
        EstimateSeekOffset(vrel::kDataStart, end - vrel::kDataStart, first, last, time);

    VrelKeyChunk key;
    if (FindVrelKeyForward(m_file, estimate, &key) || FindVrelKeyBackward(m_file, estimate, &key)) {
        RefineSeek(time, key);
    } else {
        m_filePos = vrel::kDataStart;
        m_chunkOffset = vrel::kDataStart;
    }
    ResetBuffer();
    // Answered as a seek that took place: a caller that falls back to the
    // beginning on a failed seek would play the wrong pictures.
    m_bSeekUnread = m_file.ReadFailed();
    return REELFMT_OK;
}

void CFileVrel::RefineSeek(int64_t time, VrelKeyChunk key)
{
    if (Diff(time, key.header.stamp) > kOneSecond) {
        // Walk forward while the key lies more than a second before the time.
        // When no later key exists the walk stays on the last key found, so
        // a seek into the last group of frames still shows a picture.
        VrelKeyChunk next;
        while (Diff(time, key.header.stamp) > kOneSecond &&
               FindVrelKeyForward(m_file,
                                  key.offset + static_cast<int64_t>(GetVrelChunkSize(key.header)),
                                  &next) &&
               (m_recordingEnd == 0 || next.offset < m_recordingEnd))
            key = next;
    } else if (Diff(key.header.stamp, time) > kOneSecond) {
        VrelKeyChunk previous;
        while (Diff(key.header.stamp, time) > kOneSecond &&
               FindVrelKeyBackward(m_file, key.offset, &previous))
            key = previous;
    }
    m_filePos = key.offset;
    m_chunkOffset = key.offset;
}

void CFileVrel::RememberStepKey(const VrelKeyChunk &key)
{
    m_stepOffset = key.offset;
    m_stepChunkSize = GetVrelChunkSize(key.header);
    m_stepBackDistance = key.backDistance;
}

int CFileVrel::ReadKeyChunk(FileFrame *first, FileFrame *second)
{
    ResetBuffer();
    uint8_t headerBytes[vrel::kVideoHeaderSize];
    const size_t n = m_file.ReadAt(m_filePos, headerBytes, sizeof(headerBytes));
    VrelChunkHeader header;
    if (!ParseVrelChunkHeader(headerBytes, n, &header) || header.kind != VrelChunkKind::KeyFrame)
        return StopResult();
    // The whole chunk goes into the read buffer: a length from the file must
    // fit it, and the chunk must be there whole.
    const uint64_t size = GetVrelChunkSize(header);
    if (size > m_buffer.size())
        return REELFMT_FAIL;
    if (m_file.ReadAt(m_filePos, m_buffer.data(), static_cast<size_t>(size)) != size)
        return StopResult();

    const uint8_t *ext = m_buffer.data() + vrel::kVideoHeaderSize;
    SetFrame(first, header.stamp, ext + header.extLength, header.videoLength,
             REELFMT_FRAME_VIDEO_KEY);
    if (header.extLength != 0)
        FillStatusFrame(ext, header.extLength, header.stamp, second);
    return REELFMT_OK;
}

int CFileVrel::NextIFrame(FileFrame *first, FileFrame *second)
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen() || m_bSteppingBack)
        return REELFMT_FAIL;
    // Later steps search from the end of the key chunk stood on, so that a
    if (m_bSeekUnread)
        return REELFMT_READ_ERROR;
    m_file.ClearReadFailed();
    // chunk's own data is never taken for the next tag.
    const int64_t from =
        m_bSteppingForward ? m_stepOffset + static_cast<int64_t>(m_stepChunkSize) : m_chunkOffset;
    VrelKeyChunk key;
    if (!FindVrelKeyForward(m_file, from, &key))
        return StopResult();
    m_bSteppingForward = true;
    RememberStepKey(key);
    m_filePos = key.offset;
    return AnswerOf(m_file, ReadKeyChunk(first, second));
}

int CFileVrel::PrevIFrame(FileFrame *first, FileFrame *second)
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    m_bSteppingForward = false;
    if (m_bSeekUnread)
        return REELFMT_READ_ERROR;
    m_file.ClearReadFailed();
    VrelKeyChunk key;
    if (!m_bSteppingBack) {
        if (!FindVrelKeyForward(m_file, m_chunkOffset, &key) &&
            !FindVrelKeyBackward(m_file, m_chunkOffset, &key))
            return StopResult();
        m_bSteppingBack = true;
    } else {
        if (m_stepBackDistance == 0 || m_stepBackDistance > m_stepOffset - vrel::kDataStart)
            return REELFMT_FAIL;
        if (!ReadVrelKeyProbe(m_file, m_stepOffset - m_stepBackDistance, &key))
            return StopResult();
    }
    RememberStepKey(key);
    m_filePos = key.offset;
    return AnswerOf(m_file, ReadKeyChunk(first, second));
}
