// Seeking and key-frame stepping of ".grec" files.
#include "GrecReader.h"
#include "lib/libreelfmt/LittleEndian.h"
#include "lib/libreelfmt/SeekEstimate.h"

#include <algorithm>

using namespace grec;

namespace
{

constexpr int64_t kOneSecondUs = 1000000;
// A seek may start at a key frame less than a second from its time; by the
// index and by a scan alike, so that a seek onto a key's own time starts at
// that key and not at its neighbour a second away.
constexpr int64_t kSeekToleranceUs = kOneSecondUs - 1;

// |a - b| <= tolerance, without overflow for any pair of stamps.
bool WithinUs(int64_t a, int64_t b, int64_t tolerance)
{
    uint64_t diff = a >= b ? uint64_t(a) - uint64_t(b) : uint64_t(b) - uint64_t(a);
    return diff <= uint64_t(tolerance);
}

} // namespace

size_t CFileH264::FindIndexEntry(size_t first, size_t last, int64_t time) const
{
    if (m_index.empty())
        return 0;
    last = std::min(last, m_index.size() - 1);
    first = std::min(first, last);
    size_t lo = first;
    size_t hi = last;
    for (;;) {
        size_t probe = lo + (hi - lo) / 2;
        int64_t stamp = m_index[probe].llStamp;
        if (WithinUs(stamp, time, kSeekToleranceUs)) {
            // Of two key frames near the time, the earlier: the same one a
            // seek without the index takes.
            while (probe > first && m_index[probe - 1].llStamp < stamp &&
                   WithinUs(m_index[probe - 1].llStamp, time, kSeekToleranceUs))
                --probe;
            return probe;
        }
        if (stamp > time) {
            if (probe == lo)
                return probe;
            hi = probe - 1;
        } else {
            if (probe == hi)
                return probe;
            lo = probe + 1;
        }
    }
}

bool CFileH264::ReadKeyHeader(int64_t offset, GrecKeyChunk *key) const
{
    uint8_t head[kVideoHeaderSize];
    if (offset < 0 || m_file.ReadAt(offset, head, sizeof(head)) != sizeof(head))
        return false;
    if (ClassifyTag(head) != ChunkKind::VideoKey)
        return false;
    key->llOffset = offset;
    key->dwDataLength = ReadLE32(head + kChunkLength);
    key->dwBackDistance = ReadLE32(head + kVideoBackDistance);
    key->llStamp = m_clock.Present(offset, ReadStampLE(head + kVideoStamp));
    return true;
}

bool CFileH264::FindKeyForward(int64_t from, GrecKeyChunk *key) const
{
    CByteBuffer window(kScanWindow);
    int64_t end = DataEnd();
    int64_t pos = std::max<int64_t>(from, 0);
    while (pos < end) {
        size_t want = static_cast<size_t>(std::min<int64_t>(int64_t(kScanWindow), end - pos));
        size_t got = m_file.ReadAt(pos, window.data(), want);
        if (got < kMinChunkBytes)
            return false;
        size_t p = 0;
        bool jumped = false;
        while (p + kMinChunkBytes <= got) {
            ChunkKind kind = ClassifyTag(window.data() + p);
            if (kind == ChunkKind::None) {
                ++p;
                continue;
            }
            if (kind == ChunkKind::VideoKey)
                return ReadKeyHeader(pos + int64_t(p), key);
            uint64_t skip =
                HeaderSizeOf(kind) + uint64_t(ReadLE32(window.data() + p + kChunkLength));
            if (p + skip + kMinChunkBytes <= got) {
                p += static_cast<size_t>(skip);
                continue;
            }
            // The chunk runs past this window: read on behind it.
            pos += int64_t(p) + int64_t(skip);
            jumped = true;
            break;
        }
        if (!jumped)
            pos += int64_t(got - (kMinChunkBytes - 1)); // keep the last 7 bytes
    }
    return false;
}

bool CFileH264::FindKeyBackward(int64_t from, GrecKeyChunk *key) const
{
    constexpr size_t kCarry = kVideoHeaderSize - 1;
    CByteBuffer window(kScanWindow + kCarry);
    int64_t begin = DataBegin();
    int64_t windowEnd = std::min(from, DataEnd());
    while (windowEnd > begin) {
        int64_t start = std::max(begin, windowEnd - int64_t(kScanWindow));
        size_t span = static_cast<size_t>(windowEnd - start);
        size_t got = m_file.ReadAt(start, window.data(), span + kCarry);
        for (size_t p = std::min(span, got); p-- > 0;) {
            if (p + kVideoHeaderSize > got)
                continue;
            if (ClassifyTag(window.data() + p) == ChunkKind::VideoKey)
                return ReadKeyHeader(start + int64_t(p), key);
        }
        windowEnd = start;
    }
    return false;
}

bool CFileH264::FindRecordingKeyForward(int64_t from, GrecKeyChunk *key) const
{
    while (FindKeyForward(from, key)) {
        if (IsInRecording(key->llStamp))
            return true;
        from = key->llOffset + int64_t(kVideoHeaderSize); // behind its header alone
    }
    return false;
}

bool CFileH264::FindRecordingKeyBackward(int64_t from, GrecKeyChunk *key) const
{
    // Each key found starts before the place searched from.
    while (FindKeyBackward(from, key)) {
        if (IsInRecording(key->llStamp))
            return true;
        from = key->llOffset;
    }
    return false;
}

void CFileH264::RefineSeek(int64_t time, GrecKeyChunk key)
{
    if (!WithinUs(key.llStamp, time, kSeekToleranceUs)) {
        if (key.llStamp < time) {
            // Forward key by key until one is at or after the time, or less
            // than a second before it; at the last key frame the walk stops.
            GrecKeyChunk next;
            while (FindRecordingKeyForward(
                key.llOffset + int64_t(kVideoHeaderSize) + key.dwDataLength, &next)) {
                key = next;
                if (key.llStamp >= time || WithinUs(key.llStamp, time, kSeekToleranceUs))
                    break;
            }
        } else {
            // Back along the back distances until a key is at or before the
            // time, or at most a second after it.
            GrecKeyChunk previous;
            while (key.dwBackDistance != 0 && key.llOffset - int64_t(key.dwBackDistance) > 0 &&
                   ReadKeyHeader(key.llOffset - int64_t(key.dwBackDistance), &previous) &&
                   IsInRecording(previous.llStamp)) {
                key = previous;
                if (key.llStamp <= time || WithinUs(key.llStamp, time, kSeekToleranceUs))
                    break;
            }
        }
    }
    // Of two key frames near the time, the earlier, as by the index.
    GrecKeyChunk previous;
    if (key.llStamp > time && key.dwBackDistance != 0 &&
        key.llOffset - int64_t(key.dwBackDistance) > 0 &&
        ReadKeyHeader(key.llOffset - int64_t(key.dwBackDistance), &previous) &&
        previous.llStamp < key.llStamp && WithinUs(previous.llStamp, time, kSeekToleranceUs))
        key = previous;
    m_llChunkOffset = key.llOffset;
    m_llFilePos = key.llOffset;
}

void CFileH264::SeekWithoutIndex(int64_t time, int64_t position)
{
    m_llFilePos = position;
    GrecKeyChunk key;
    if (FindRecordingKeyForward(position, &key) || FindRecordingKeyBackward(position, &key))
        RefineSeek(time, key);
}

int CFileH264::SeekIFrame(DWORD timeLow, DWORD timeHigh, int)
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    int64_t time = JoinStamp(timeLow, timeHigh);
    int64_t first = m_fileInfo.llFirstStamp;
    int64_t last = m_fileInfo.llLastStamp;
    if (time < first || time > last)
        return time > last ? EndResult(false) : REELFMT_FAIL;
    // A seek starts navigation afresh: neither step continues from before it.
    m_bSteppingBack = false;
    m_bSteppingForward = false;
    m_file.ClearReadFailed();
    if (HasIndex()) {
        const GrecIndexEntry &entry = m_index[FindIndexEntry(0, m_index.size() - 1, time)];
        m_llLastStamp = entry.llStamp;
        m_llChunkOffset = entry.llOffset;
        m_llFilePos = entry.llOffset;
    } else {
        int64_t end = m_header.dwIndexOffset != 0 ? int64_t(m_header.dwIndexOffset)
                                                  : m_file.Size() - kDataBase;
        // first == last: one moment only, start at the beginning.
        int64_t position =
            EstimateSeekOffset(DataBegin(), end - int64_t(m_header.dwDataStart), first, last, time);
        position = std::clamp(position, DataBegin(), std::max(DataBegin(), DataEnd()));
        SeekWithoutIndex(time, position);
    }
    // Answered as a seek that took place: a caller that falls back to the
    // beginning on a failed seek would play the wrong pictures.
    m_bSeekUnread = m_file.ReadFailed();
    ResetBuffer();
    return REELFMT_OK;
}

bool CFileH264::ReadKeyChunk(int64_t offset, FileFrame *frame, uint32_t *backDistance)
{
    GrecKeyChunk key;
    if (!ReadKeyHeader(offset, &key))
        return false;
    // A picture outside the recording (another's, on a reused card) is
    // passed over where it stands: reading does not go on from it.
    if (!IsInRecording(key.llStamp))
        return false;
    // The key frame is read into the read buffer, which it must fit.
    if (key.dwDataLength > m_buffer.size())
        return false;
    size_t got =
        m_file.ReadAt(offset + int64_t(kVideoHeaderSize), m_buffer.data(), key.dwDataLength);
    if (got != key.dwDataLength)
        return false;
    // The buffer no longer holds file data to parse; a following read
    // starts again at this key chunk.
    m_llFilePos = offset;
    ResetBuffer();
    frame->pData = m_buffer.data();
    frame->dwLength = key.dwDataLength;
    frame->dwType = REELFMT_FRAME_VIDEO_KEY;
    SetFrameStamp(frame, key.llStamp);
    *backDistance = key.dwBackDistance;
    return true;
}

void CFileH264::RememberKey(const GrecKeyChunk &key)
{
    m_llKeyOffset = key.llOffset;
    m_llKeySize = int64_t(key.dwDataLength) + int64_t(kVideoHeaderSize);
    m_dwKeyBackDistance = key.dwBackDistance;
}

int CFileH264::NextIFrame(FileFrame *first, FileFrame *)
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen() || !first || m_bSteppingBack)
        return REELFMT_FAIL;
    if (m_bSeekUnread)
        return REELFMT_READ_ERROR;
    m_file.ClearReadFailed();
    // A damaged index entry (a delta, a picture outside the recording, a key
    // chunk too large to read) is passed over for the one behind it.
    for (;;) {
        int64_t offset = 0;
        if (HasIndex()) {
            if (!m_bSteppingForward) {
                m_nIndexCursor = FindIndexEntry(0, m_index.size() - 1, m_llLastStamp);
            } else {
                if (m_nIndexCursor + 1 >= m_index.size())
                    return EndResult(false);
                ++m_nIndexCursor;
            }
            offset = m_index[m_nIndexCursor].llOffset;
        } else {
            int64_t from = m_bSteppingForward ? m_llKeyOffset + m_llKeySize : m_llChunkOffset;
            GrecKeyChunk key;
            if (!FindKeyForward(from, &key))
                return EndResult(m_file.ReadFailed());
            offset = key.llOffset;
            RememberKey(key);
        }
        m_bSteppingForward = true;
        uint32_t backDistance = 0;
        if (ReadKeyChunk(offset, first, &backDistance))
            return AnswerOf(m_file, REELFMT_OK);
        if (m_file.ReadFailed())
            return REELFMT_READ_ERROR;
        *first = {};
        // A key chunk whose length cannot be so: the next search starts
        // behind its header, not behind the length it claims.
        if (!HasIndex() && m_llKeySize > int64_t(m_buffer.size()) + int64_t(kVideoHeaderSize))
            m_llKeySize = kVideoHeaderSize;
    }
}

bool CFileH264::FindPreviousStepKey(int64_t *offset) const
{
    // Along the back distance where it names an earlier key chunk, else by
    // a scan back from the key chunk stood on.
    GrecKeyChunk key;
    const int64_t back = m_llKeyOffset - int64_t(m_dwKeyBackDistance);
    if (m_dwKeyBackDistance != 0 && back >= DataBegin() && ReadKeyHeader(back, &key)) {
        *offset = back;
        return true;
    }
    if (!FindKeyBackward(m_llKeyOffset, &key))
        return false;
    *offset = key.llOffset;
    return true;
}

int CFileH264::PrevIFrame(FileFrame *first, FileFrame *)
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen() || !first)
        return REELFMT_FAIL;
    if (m_bSeekUnread)
        return REELFMT_READ_ERROR;
    m_file.ClearReadFailed();
    m_bSteppingForward = false;
    for (;;) {
        int64_t offset = 0;
        if (HasIndex()) {
            if (!m_bSteppingBack) {
                m_nIndexCursor = FindIndexEntry(0, m_index.size() - 1, m_llLastStamp);
            } else {
                if (m_nIndexCursor == 0)
                    return REELFMT_FAIL;
                --m_nIndexCursor;
            }
            offset = m_index[m_nIndexCursor].llOffset;
        } else if (!m_bSteppingBack) {
            GrecKeyChunk key;
            if (!FindKeyForward(m_llChunkOffset, &key) && !FindKeyBackward(m_llChunkOffset, &key))
                return StopResult();
            offset = key.llOffset;
        } else if (!FindPreviousStepKey(&offset)) {
            return StopResult();
        }
        m_bSteppingBack = true;
        uint32_t backDistance = 0;
        const bool usable = ReadKeyChunk(offset, first, &backDistance);
        if (!HasIndex()) {
            // From a key frame that could not be used the step goes back by a
            // scan: its back distance is not to be trusted.
            m_llKeyOffset = offset;
            m_dwKeyBackDistance = usable ? backDistance : 0;
        }
        if (usable)
            return AnswerOf(m_file, REELFMT_OK);
        if (m_file.ReadFailed())
            return REELFMT_READ_ERROR;
        *first = {};
    }
}
