#include "libreelfmt_vrel/FileVrel.h"

#include "lib/libreelfmt/SeekEstimate.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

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

CFileVrel::CFileVrel(int audioType)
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

bool CFileVrel::WalkChain(int64_t from, int64_t *last)
{
    // The recording is its chain of chunks from the first key frame on; the
    // walk notes the recorder's clock and ends where the chain does, so an
    // older recording's tail behind it is never read, whatever its stamps.
    m_clock.Reset();
    m_recordingEnd = 0;
    const int64_t limit = ReadLimit();
    m_chain.SetEnd(limit);
    bool found = false;
    ChainChunk chunk;
    ChainChunk lastPicture;
    int64_t at = from;
    int64_t lastNumber = -1;
    while (m_chain.Next(at, &chunk) && chunk.size <= static_cast<uint64_t>(limit - chunk.offset)) {
        if (chunk.picture) {
            // The recorder counts the pictures of a file from its start: a
            // count that goes back is another recording's, an older file's
            // bytes that a reused card keeps behind this one. (A recorder
            // that writes no count leaves it the same.)
            const bool damaged = (chunk.number < lastNumber || chunk.number > lastNumber + 1) &&
                                 CountDamaged(chunk, lastNumber);
            if (chunk.number < lastNumber && !damaged) {
                at = chunk.offset;
                break;
            }
            if (!damaged)
                lastNumber = chunk.number;
        }
        m_clock.Note(chunk);
        if (chunk.picture) {
            lastPicture = chunk;
            found = true;
        }
        at = chunk.offset + static_cast<int64_t>(chunk.size);
    }
    // Presented once the clock has seen all: the chunks behind a stamp tell what it is.
    if (found)
        *last = m_clock.Present(lastPicture.offset, lastPicture.stamp);
    if (at < limit && !m_file.ReadFailed())
        m_recordingEnd = at;
    m_chain.SetEnd(ReadLimit());
    return found;
}

bool CFileVrel::CountDamaged(const ChainChunk &picture, int64_t lastNumber) const
{
    // One damaged count, back or far ahead, leaves the next picture counting
    // on from ours; an older recording's pictures count on from their own.
    ChainChunk next;
    if (m_chain.PictureBehind(picture, &next))
        return next.number > lastNumber &&
               (picture.number < lastNumber || next.number < picture.number);
    // The last picture: ours where it ends right at the data end the header marks.
    return picture.number < lastNumber && m_header.dataEnd != 0 &&
           picture.offset + static_cast<int64_t>(picture.size) == int64_t(m_header.dataEnd);
}

VrelKeyChunk CFileVrel::Presented(VrelKeyChunk key) const
{
    key.header.stamp = m_clock.Present(key.offset, key.header.stamp);
    return key;
}

void CFileVrel::ResetBuffer()
{
    // Reading starts afresh at m_filePos: the chunk there is taken as it stands.
    m_chain.Forget();
    m_bufferOffset = m_filePos;
}

int CFileVrel::OpenHeaderAndFirstKey(const char *path, VrelKeyChunk *firstKey)
{
    // The caller holds m_lock.
    m_bPartlyRead = false;
    if (!ReopenPath(m_file, path))
        return REELFMT_FAIL;
    uint8_t headerBytes[vrel::kHeaderSize];
    const size_t n = m_file.ReadAt(0, headerBytes, sizeof(headerBytes));
    m_recordingEnd = 0;
    m_clock.Reset();
    m_recordingStart = vrel::kDataStart;
    if (!ParseVrelHeader(headerBytes, n, &m_header) || !m_header.knownFamily) {
        const int result = StopResult();
        m_file.Close();
        return result;
    }
    // A reused cluster of another recording at the data start: the
    // recording starts at its first key picture behind it.
    int64_t expectedStart = 0;
    if (StampOfStart(m_header.start, &expectedStart)) {
        m_chain.SetEnd(ReadLimit());
        m_recordingStart = m_chain.FindStart(vrel::kDataStart, expectedStart);
    }
    if (m_file.ReadFailed() || !FindVrelKeyForward(m_file, m_recordingStart, firstKey)) {
        const int result = StopResult();
        m_file.Close();
        return result;
    }
    if (m_recordingStart != vrel::kDataStart)
        m_recordingStart = firstKey->offset;
    return REELFMT_OK;
}

int CFileVrel::OpenFile(const char *path, int, const FilePassword *, int, int)
{
    CAutoLock lock(&m_lock);
    VrelKeyChunk firstKey;
    if (const int result = OpenHeaderAndFirstKey(path, &firstKey); result != REELFMT_OK)
        return result;
    return OpenAlongChain(firstKey);
}

int CFileVrel::OpenAlongChain(const VrelKeyChunk &firstKey)
{
    // The caller holds m_lock.
    int64_t lastStamp = 0;
    if (!WalkChain(firstKey.offset, &lastStamp)) {
        const int result = StopResult();
        m_file.Close();
        return result;
    }
    // Where a read failed on the way, the recording opens with what the
    // readable part gives, and reading says so at the failure.
    m_bPartlyRead = m_file.ReadFailed();
    m_file.ClearReadFailed();
    const int64_t firstStamp = FirstPlayedStamp(firstKey);
    FillFileInfo(firstStamp, lastStamp);
    m_lastVideoStamp = firstStamp;
    m_chunkOffset = m_recordingStart;
    m_filePos = m_recordingStart;
    m_bSeekUnread = false;
    ResetBuffer();
    return REELFMT_OK;
}

int CFileVrel::OpenSpan(const char *path, int)
{
    CAutoLock lock(&m_lock);
    VrelKeyChunk firstKey;
    if (const int result = OpenHeaderAndFirstKey(path, &firstKey); result != REELFMT_OK)
        return result;
    int64_t lastStamp = 0;
    const bool told = SpanFromDataEnd(firstKey, &lastStamp);
    // Only the chain tells where the recording ends, also where the end could
    // not be read: it gives what the readable part holds, as the open does.
    if (!told || m_file.ReadFailed()) {
        m_file.ClearReadFailed();
        return OpenAlongChain(firstKey);
    }
    FillFileInfo(FirstPlayedStamp(firstKey), lastStamp);
    m_file.Close();
    return REELFMT_OK;
}

int64_t CFileVrel::FirstPlayedStamp(const VrelKeyChunk &firstKey)
{
    // Read as reading from the start reads it, header by header.
    constexpr int kMostChunks = 16;
    int64_t stamp = Presented(firstKey).header.stamp;
    m_chain.SetEnd(ReadLimit());
    m_chain.Forget();
    ChainChunk chunk;
    ChainChunk passed;
    int64_t at = m_recordingStart;
    for (int i = 0; i < kMostChunks && m_chain.NextToPlay(at, &chunk, &passed); ++i) {
        if (chunk.picture) {
            stamp = m_chain.PlayedStamp(chunk, m_clock);
            break;
        }
        at = chunk.offset + static_cast<int64_t>(chunk.size);
    }
    m_chain.Forget();
    return stamp;
}

void CFileVrel::FillFileInfo(int64_t firstStamp, int64_t lastStamp)
{
    // The walk's last picture lies before the first one reading hands out
    // where the two follow different chains from a damaged start (or the
    // last stamp is damaged): the span is the first picture's moment, so
    // that reading stops at what lies outside it.
    lastStamp = std::max(lastStamp, firstStamp);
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
}

bool CFileVrel::SpanFromDataEnd(const VrelKeyChunk &firstKey, int64_t *last)
{
    // A cut file (a data end behind its end) is left to the walk.
    const int64_t end = m_header.dataEnd;
    if (end == 0 || end > m_file.Size() || end <= firstKey.offset)
        return false;
    std::vector<ChainChunk> group;
    VrelKeyChunk key;
    if (!FindLastGroup(firstKey.offset, end, &group) ||
        !ReadVrelKeyProbe(m_file, group.front().offset, &key))
        return false;
    // Back along the key chunks to the first, each naming the distance to
    // the one before it.
    const auto keyChunk = [](const VrelKeyChunk &k) {
        ChainChunk chunk;
        chunk.offset = k.offset;
        chunk.size = GetVrelChunkSize(k.header);
        chunk.picture = chunk.key = chunk.stamped = true;
        chunk.stamp = k.header.stamp;
        return chunk;
    };
    std::vector<ChainChunk> keys{keyChunk(key)};
    while (key.offset > firstKey.offset) {
        if (key.backDistance == 0 || key.backDistance > key.offset - firstKey.offset ||
            !ReadVrelKeyProbe(m_file, key.offset - key.backDistance, &key))
            return false;
        keys.push_back(keyChunk(key));
    }
    std::reverse(keys.begin(), keys.end());

    // The recorder's clock as a walk of the chain notes it; where a walk
    // breaks, the walk of the whole chain decides.
    m_clock.Reset();
    m_chain.SetEnd(end);
    if (!NoteClockAlongKeys(m_chain, m_clock, keys))
        return false;
    bool found = false;
    for (const ChainChunk &c : group) {
        m_clock.Note(c);
        if (c.picture) {
            *last = m_clock.Present(c.offset, c.stamp);
            found = true;
        }
    }
    return found && !m_file.ReadFailed();
}

bool CFileVrel::FindLastGroup(int64_t floor, int64_t end, std::vector<ChainChunk> *chunks)
{
    // Read back from the data end, a window at a time; a key chunk whose
    // chain ends right at the data end starts the last group. A group this
    // far back, or damage in it, is left to the walk.
    constexpr int64_t kWindow = 65536;
    constexpr int64_t kReach = 4 << 20;
    constexpr int kMostTries = 64; // key tags in picture data fail the check
    const int64_t reach = std::min(end - floor, kReach);
    const int64_t base = end - reach;
    const auto tail = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(reach));
    int tries = 0;
    for (int64_t from = end; from > base;) {
        const int64_t start = std::max(base, from - kWindow);
        const auto count = static_cast<size_t>(from - start);
        if (m_file.ReadAt(start, tail.get() + (start - base), count) != count)
            return false;
        for (int64_t at = from; at-- > start;) {
            const uint8_t *p = tail.get() + (at - base);
            if (end - at < static_cast<int64_t>(vrel::kVideoHeaderSize) ||
                ClassifyVrelTag(p) != VrelChunkKind::KeyFrame)
                continue;
            if (++tries > kMostTries)
                return false;
            chunks->clear();
            int64_t pos = at;
            ChainChunk chunk;
            while (pos < end &&
                   m_chainFormat.Parse(tail.get() + (pos - base), static_cast<size_t>(end - pos),
                                       pos, &chunk) &&
                   chunk.size <= static_cast<uint64_t>(end - pos)) {
                chunks->push_back(chunk);
                pos += static_cast<int64_t>(chunk.size);
            }
            if (pos == end)
                return true;
        }
        from = start;
    }
    return false;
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
    m_filePos = m_recordingStart;
    m_chunkOffset = m_recordingStart;
    m_bSeekUnread = false;
    ResetBuffer();
    m_lastVideoStamp = m_fileInfo.llFirstStamp;
    // The steps start from the beginning too, not from where they stood.
    m_bSteppingBack = false;
    m_bSteppingForward = false;
    return REELFMT_OK;
}

int CFileVrel::ReadFrame(FileFrame *first, FileFrame *second)
{
    CAutoLock lock(&m_lock);
    const uint64_t failedBefore = m_file.FailedReads();
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    if (m_bSeekUnread)
        return REELFMT_READ_ERROR;
    m_file.ClearReadFailed();
    if (m_bSteppingBack || m_bSteppingForward) {
        // Reading goes on from the key chunk the step stands on.
        m_bSteppingBack = false;
        m_bSteppingForward = false;
        ResetBuffer();
    }
    for (;;) {
        // Along the chain, past damage where the recording goes on behind it.
        ChainChunk chunk;
        ChainChunk passed;
        if (!m_chain.NextToPlay(m_filePos, &chunk, &passed))
            return EndResult(m_file.ReadFailed());
        // Sound takes the time of the pictures it lies among, shown or not.
        if (passed.offset >= 0)
            m_lastVideoStamp = m_clock.Present(passed.offset, passed.stamp);
        if (chunk.offset >= ReadLimit() ||
            chunk.size > static_cast<uint64_t>(ReadLimit() - chunk.offset))
            return EndResult(m_file.ReadFailed()); // behind the recording's end, or cut off by it
        m_filePos = chunk.offset + static_cast<int64_t>(chunk.size);
        if (chunk.size > m_buffer.size()) {
            m_chain.PassedOver(chunk); // a picture no buffer holds
            continue;
        }
        const size_t size = static_cast<size_t>(chunk.size);
        VrelChunkHeader header;
        if (m_file.ReadAt(chunk.offset, m_buffer.data(), size) != size ||
            !ParseVrelChunkHeader(m_buffer.data(), size, &header))
            return StopResult();
        m_bufferOffset = chunk.offset;
        // The chain read ahead: what failed there is not this chunk's. The
        // look at the next pictures is: a stamp it could not check is not
        // handed out.
        m_file.ClearReadFailed();
        const int64_t stamp = m_chain.PlayedStamp(chunk, m_clock);
        if (m_file.ReadFailed())
            return REELFMT_READ_ERROR;
        // A picture outside the recording is another's (a reading that
        // started afresh behind a seek meets it where one from the start
        // would have stopped): the recording ends here.
        if (chunk.picture && !IsInRecording(stamp)) {
            m_filePos = chunk.offset;
            return EndResult(m_file.FailedReads() != failedBefore);
        }
        FillFrames(0, header, stamp, first, second);
        return REELFMT_OK;
    }
}

void CFileVrel::FillFrames(size_t chunkAt, const VrelChunkHeader &header, int64_t stamp,
                           FileFrame *first, FileFrame *second)
{
    const uint8_t *chunk = m_buffer.data() + chunkAt;
    if (IsVrelVideoTag(header.kind)) {
        const uint8_t *ext = chunk + vrel::kVideoHeaderSize;
        const DWORD type = header.kind == VrelChunkKind::KeyFrame ? REELFMT_FRAME_VIDEO_KEY
                                                                  : REELFMT_FRAME_VIDEO_DELTA;
        SetFrame(first, stamp, ext + header.extLength, header.videoLength, type);
        m_lastVideoStamp = stamp;
        if (header.extLength != 0)
            FillStatusFrame(ext, header.extLength, stamp, second);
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
        return time > last ? EndResult(false) : REELFMT_FAIL;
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
    if (RecordingKeyForward(estimate, &key) || RecordingKeyBackward(estimate, &key)) {
        RefineSeek(time, key);
    } else {
        m_filePos = vrel::kDataStart;
        m_chunkOffset = vrel::kDataStart;
    }
    // Answered as a seek that took place: a caller that falls back to the
    // beginning on a failed seek would play the wrong pictures.
    m_bSeekUnread = m_file.ReadFailed();
    ResetBuffer();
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
               RecordingKeyForward(key.offset + static_cast<int64_t>(GetVrelChunkSize(key.header)),
                                   &next))
            key = next;
    } else if (Diff(key.header.stamp, time) > kOneSecond) {
        VrelKeyChunk previous;
        while (Diff(key.header.stamp, time) > kOneSecond &&
               RecordingKeyBackward(key.offset, &previous))
            key = previous;
    }
    m_filePos = key.offset;
    m_chunkOffset = key.offset;
}

bool CFileVrel::RecordingKeyForward(int64_t from, VrelKeyChunk *key)
{
    while (FindVrelKeyForward(m_file, from, key) && key->offset < ReadLimit()) {
        *key = Presented(*key);
        if (IsInRecording(key->header.stamp))
            return true;
        from = key->offset + vrel::kVideoHeaderSize; // behind the header alone
    }
    return false;
}

bool CFileVrel::RecordingKeyBackward(int64_t from, VrelKeyChunk *key)
{
    while (FindVrelKeyBackward(m_file, from, key) && key->offset < from) {
        from = key->offset;
        if (key->offset >= ReadLimit())
            continue;
        *key = Presented(*key);
        if (IsInRecording(key->header.stamp))
            return true;
    }
    return false;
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
    const int64_t stamp = m_clock.Present(m_filePos, header.stamp);
    SetFrame(first, stamp, ext + header.extLength, header.videoLength, REELFMT_FRAME_VIDEO_KEY);
    if (header.extLength != 0)
        FillStatusFrame(ext, header.extLength, stamp, second);
    return REELFMT_OK;
}

int CFileVrel::StepTo(const VrelKeyChunk &key, FileFrame *first, FileFrame *second)
{
    RememberStepKey(key);
    m_filePos = key.offset;
    const int result = ReadKeyChunk(first, second);
    if (result == REELFMT_OK && IsInRecording(JoinStamp(first->dwTimeLow, first->dwTimeHigh)))
        return REELFMT_OK;
    if (m_file.ReadFailed())
        return REELFMT_READ_ERROR;
    // Passed over: the step goes on from behind the header alone (a length
    // that cannot be so would jump far), and back from it by a scan.
    *first = {};
    *second = {};
    m_stepChunkSize = vrel::kVideoHeaderSize;
    m_stepBackDistance = 0;
    return REELFMT_FAIL;
}

int CFileVrel::NextIFrame(FileFrame *first, FileFrame *second)
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen() || m_bSteppingBack)
        return REELFMT_FAIL;
    if (m_bSeekUnread)
        return REELFMT_READ_ERROR;
    m_file.ClearReadFailed();
    // A key chunk that cannot be used (too large to read, a picture outside
    // the recording) is passed over for the one behind it.
    for (;;) {
        // Later steps search from the end of the key chunk stood on, so that a
        // chunk's own data is never taken for the next tag.
        const int64_t from = m_bSteppingForward
                                 ? m_stepOffset + static_cast<int64_t>(m_stepChunkSize)
                                 : m_chunkOffset;
        VrelKeyChunk key;
        if (!FindVrelKeyForward(m_file, from, &key))
            return EndResult(m_file.ReadFailed());
        if (key.offset >= ReadLimit())
            return EndResult(false); // not this recording's
        m_bSteppingForward = true;
        const int result = StepTo(key, first, second);
        if (result != REELFMT_FAIL)
            return AnswerOf(m_file, result);
    }
}

int CFileVrel::PrevIFrame(FileFrame *first, FileFrame *second)
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    if (m_bSeekUnread)
        return REELFMT_READ_ERROR;
    m_file.ClearReadFailed();
    m_bSteppingForward = false;
    for (;;) {
        VrelKeyChunk key;
        if (!m_bSteppingBack) {
            if (!FindVrelKeyForward(m_file, m_chunkOffset, &key) &&
                !FindVrelKeyBackward(m_file, m_chunkOffset, &key))
                return StopResult();
            m_bSteppingBack = true;
        } else {
            // Along the back distance where it names a key chunk, else by a
            // scan back from the key chunk stood on.
            const bool alongBackDistance =
                m_stepBackDistance != 0 && m_stepBackDistance <= m_stepOffset - vrel::kDataStart &&
                ReadVrelKeyProbe(m_file, m_stepOffset - m_stepBackDistance, &key);
            if (!alongBackDistance && !FindVrelKeyBackward(m_file, m_stepOffset, &key))
                return StopResult();
        }
        const int result = StepTo(key, first, second);
        if (result != REELFMT_FAIL)
            return AnswerOf(m_file, result);
    }
}
