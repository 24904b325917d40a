#include "libreelfmt_zosk/FileZOSK.h"

#include "common/LogWriter.h"
#include "libreelfmt_zosk/ZoskStatusRecord.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

namespace
{

// The status record is built this far into the frame buffer, behind the
// status data it is decoded from.
constexpr size_t kStatusRecordAt = 200;

// The sound and status behind a picture belong to it this far back.
constexpr int64_t kMomentUs = 1000000;

bool IsWithinMoment(int64_t stamp, int64_t picture)
{
    // Wide, so that no stamp from the file wraps.
    const __int128 off = static_cast<__int128>(stamp) - picture;
    return off >= -kMomentUs && off <= kMomentUs;
}

} // namespace

CFileZOSK::CFileZOSK()
{
    m_nCodec = 2;
    m_nCodecParam = 1;
}

CFileZOSK::~CFileZOSK()
{
    CloseFile();
}

size_t CFileZOSK::ReadOn(void *buffer, size_t count)
{
    const size_t got = m_file.ReadAt(m_llReadPos, buffer, count);
    m_llReadPos += static_cast<int64_t>(got);
    return got;
}

int CFileZOSK::OpenFile(const char *path, int, const FilePassword *, int, int)
{
    CloseFile();
    m_bPartlyRead = false;
    if (!path || std::strlen(path) >= sizeof(m_szPath))
        return REELFMT_FAIL;
    if (!m_file.Open(path))
        return REELFMT_FAIL;
    std::strcpy(m_szPath, path);

    uint8_t headerBytes[zosk::kHeaderSize];
    m_llReadPos = 0;
    const size_t n = ReadOn(headerBytes, sizeof(headerBytes));
    if (!ParseSvrHeader(headerBytes, n, &m_header))
        return StopResult();
    if (m_header.magic != zosk::kMagic) {
        CLogWriter::Instance()->WriteFormat(
            2, "CFileZOSK::OpenFile %s: not a .svr file (magic %08X)", path, m_header.magic);
        return REELFMT_BAD_MAGIC;
    }
    if (ClassifySvrIndexState(m_header.indexState, m_header.indexCount) == SvrIndexUse::Unusable)
        return REELFMT_FAIL;
    // A file cut before its data holds no picture, whatever its header says.
    if (m_file.Size() <= zosk::kDataStart) {
        CLogWriter::Instance()->WriteFormat(
            2, "CFileZOSK::OpenFile %s: cut before its data (%lld bytes)", path,
            static_cast<long long>(m_file.Size()));
        return REELFMT_FAIL;
    }

    // The index sits between the header and the data; only whole entries
    // that were actually read count.
    const uint32_t entries = SvrIndexEntriesToRead(m_header.indexCount);
    std::vector<uint8_t> indexBytes(static_cast<size_t>(entries) * zosk::kIndexEntrySize);
    const size_t got = ReadOn(indexBytes.data(), indexBytes.size());
    if (m_file.ReadFailed())
        return REELFMT_READ_ERROR;
    ParseSvrIndex(indexBytes.data(), got, &m_index);
    // A reused cluster of another recording at the data start: the
    // recording starts behind it, and index entries into it name none of
    // its pictures.
    m_chain.SetEnd(FileSize());
    m_recordingStart = m_header.firstStamp != 0
                           ? m_chain.FindStart(zosk::kDataStart, m_header.firstStamp)
                           : zosk::kDataStart;
    if (m_file.ReadFailed())
        return REELFMT_READ_ERROR;
    // Nor do entries outside the data (damaged): their stamps would take the
    // recorder's clock anywhere.
    std::erase_if(m_index, [this](const SvrIndexEntry &entry) {
        return entry.offset < m_recordingStart ||
               static_cast<int64_t>(entry.offset) + int64_t{zosk::kFrameHeaderSize} > FileSize();
    });
    // The entries in file order, for the one behind a place reading reached.
    m_entriesInFileOrder.resize(m_index.size());
    for (size_t entry = 0; entry < m_index.size(); ++entry)
        m_entriesInFileOrder[entry] = entry;
    std::stable_sort(m_entriesInFileOrder.begin(), m_entriesInFileOrder.end(),
                     [this](size_t a, size_t b) { return m_index[a].offset < m_index[b].offset; });
    m_passedEntries.assign(m_index.size(), false);

    m_llReadPos = m_recordingStart;
    m_cursor = 0;

    int64_t firstStamp = m_header.firstStamp;
    int64_t lastStamp = m_header.lastStamp;
    // A recorder that lost power leaves the last stamp unwritten. A header
    // whose first stamp lies far from the recording's first picture is not
    // the recording's (damaged, or left by another): its stamps name none of
    // the pictures read, which tell the span as for an unfinished header.
    bool finished = lastStamp != 0 && StartsAsTheHeaderSays();
    // Where that look could not be read, nothing tells which stamps hold.
    if (m_file.ReadFailed())
        return REELFMT_READ_ERROR;
    bool seen = WalkChain(finished, &firstStamp, &lastStamp);
    if (finished && lastStamp < firstStamp) {
        // The last picture the header names, on the time line the index's
        // key stamps give, lies before the first: a damaged entry took the
        // clock elsewhere. The pictures tell the span, as for an unfinished
        // header.
        finished = false;
        firstStamp = m_header.firstStamp;
        seen = WalkChain(false, &firstStamp, &lastStamp);
    }
    // Where a read failed on the way, the recording opens with what the
    // readable part and the header give, and reading says so at the failure.
    if (m_file.ReadFailed() && !seen && !finished)
        return REELFMT_READ_ERROR;
    if (!seen && !finished)
        lastStamp = firstStamp;
    m_bPartlyRead = m_file.ReadFailed();
    m_file.ClearReadFailed();
    // Seeks and steps go by the index on the recording's time line.
    for (SvrIndexEntry &entry : m_index)
        entry.stamp = m_clock.Present(entry.offset, entry.stamp);
    // Where a read failed on the walk, the key pictures the index names
    // behind the failure are the recording's too: a seek reaches them.
    if (m_bPartlyRead && !finished && !m_index.empty())
        lastStamp = std::max(lastStamp, m_index.back().stamp);
    // The header's first stamp is of a picture the cluster took: the
    // recording plays from its first key picture behind it.
    if (finished && m_recordingStart != zosk::kDataStart && !m_index.empty())
        firstStamp = m_index.front().stamp;
    // Reading from the start may hand out its first picture a little before
    // the header's first stamp (the recorder stamps the file as it starts
    // the picture behind): the span starts at that picture.
    if (int64_t played = 0; FirstPlayedStamp(&played) && played < firstStamp &&
                            static_cast<__int128>(firstStamp) - played <= kResyncBehindUs)
        firstStamp = played;
    if (m_file.ReadFailed())
        m_bPartlyRead = true;
    m_file.ClearReadFailed();
    m_llReadPos = m_recordingStart;
    m_chain.Forget();
    AwaitKeyAtMovedStart();
    lastStamp = std::max(lastStamp, firstStamp);
    m_fileInfo = FileInfo{};
    const time_t seconds = static_cast<time_t>(firstStamp / 1000000);
    struct tm broken {
    };
    if (gmtime_r(&seconds, &broken)) {
        m_fileInfo.stStart.wYear = static_cast<WORD>(broken.tm_year + 1900);
        m_fileInfo.stStart.wMonth = static_cast<WORD>(broken.tm_mon + 1);
        m_fileInfo.stStart.wDay = static_cast<WORD>(broken.tm_mday);
        m_fileInfo.stStart.wHour = static_cast<WORD>(broken.tm_hour);
        m_fileInfo.stStart.wMinute = static_cast<WORD>(broken.tm_min);
        m_fileInfo.stStart.wSecond = static_cast<WORD>(broken.tm_sec);
    }
    // Wide, so that stamps from a damaged header cannot overflow.
    const __int128 span = static_cast<__int128>(lastStamp) - firstStamp;
    m_fileInfo.nDuration =
        static_cast<int>(std::min<__int128>(span / 1000, std::numeric_limits<int>::max()));
    m_fileInfo.nFormatWord1 = static_cast<int>(m_header.formatWord1);
    m_fileInfo.nFormatWord2 = m_header.formatWord2 != 0 ? 1 : 0;
    m_fileInfo.llFirstStamp = firstStamp;
    m_fileInfo.llLastStamp = lastStamp;
    m_fileInfo.nFrameRate = static_cast<int>(m_header.frameRate);
    m_lastPictureStamp = firstStamp;
    return REELFMT_OK;
}

int CFileZOSK::CloseFile()
{
    m_file.Close();
    m_llReadPos = 0;
    m_index.clear();
    m_entriesInFileOrder.clear();
    m_cursor = 0;
    m_readEnd = 0;
    return REELFMT_OK;
}

int64_t CFileZOSK::FileSize() const
{
    return m_file.Size();
}

size_t CFileZOSK::EntryAfter(int64_t offset) const
{
    // The nearest one in the file, whatever order a damaged index is in (of
    // entries at one offset, the first).
    const auto it =
        std::upper_bound(m_entriesInFileOrder.begin(), m_entriesInFileOrder.end(), offset,
                         [this](int64_t o, size_t entry) { return o < m_index[entry].offset; });
    return it == m_entriesInFileOrder.end() ? m_index.size() : *it;
}

bool ZoskChainFormat::Parse(const uint8_t *p, size_t n, int64_t offset, ChainChunk *out) const
{
    SvrFrameHeader header;
    if (!ParseSvrFrameHeader(p, n, &header) || header.kind == 0 ||
        header.storedLength > zosk::kFrameBufferSize)
        return false;
    const bool known = header.kind == zosk::kKindVideo || header.kind == zosk::kKindAudio ||
                       header.kind == zosk::kKindStatus;
    out->offset = offset;
    out->size = zosk::kFrameHeaderSize + uint64_t{header.storedLength};
    out->picture = header.kind == zosk::kKindVideo;
    out->key = out->picture && header.keyFlag != 0;
    out->stamped = known;
    out->stamp = header.stamp;
    out->stream = 0;
    return true;
}

bool ZoskChainFormat::IsTag(const uint8_t *p, size_t n) const
{
    if (n < 4)
        return false;
    const uint32_t kind =
        uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return kind == zosk::kKindVideo || kind == zosk::kKindAudio || kind == zosk::kKindStatus;
}

bool CFileZOSK::FirstPlayedStamp(int64_t *stamp)
{
    // Read as reading from the start reads it, chunk by chunk.
    constexpr int kMostChunks = 16;
    m_chain.Forget();
    AwaitKeyAtMovedStart();
    ChainChunk chunk;
    bool found = false;
    int64_t at = m_recordingStart;
    for (int i = 0; i < kMostChunks && m_chain.NextToPlay(at, &chunk); ++i) {
        if (chunk.picture) {
            found = m_readEnd == 0 || chunk.offset < m_readEnd;
            if (found)
                *stamp = m_chain.PlayedStamp(chunk, m_clock);
            break;
        }
        at = chunk.offset + static_cast<int64_t>(chunk.size);
    }
    m_chain.Forget();
    return found;
}

bool CFileZOSK::StartsAsTheHeaderSays()
{
    // The recording's first picture (behind a reused cluster, its first key
    // picture), which the cluster may have made a little later than the
    // header's first; where none comes soon, the first sound or status.
    constexpr int kLookAtChunks = 256;
    const bool keyOnly = m_recordingStart != zosk::kDataStart;
    ChainChunk chunk;
    bool found = false;
    bool stamped = false;
    int64_t stamp = 0;
    int64_t at = m_recordingStart;
    for (int looked = 0; !found && looked < kLookAtChunks && m_chain.Next(at, &chunk); ++looked) {
        found = chunk.picture && (!keyOnly || chunk.key);
        if (found || (!stamped && chunk.stamped && !chunk.picture)) {
            stamped = true;
            stamp = chunk.stamp;
        }
        at = chunk.offset + static_cast<int64_t>(chunk.size);
    }
    m_chain.Forget();
    if (!stamped)
        return true; // nothing read tells otherwise
    const __int128 off = static_cast<__int128>(stamp) - m_header.firstStamp;
    return off >= -kResyncBehindUs && off <= kResyncAheadUs;
}

bool CFileZOSK::WalkChain(bool finished, int64_t *first, int64_t *last)
{
    m_clock.Reset();
    m_readEnd = 0;
    m_chain.SetEnd(FileSize());
    // A finished header names the recording's last picture: the chain ends
    // behind it and the frames of its moment, whatever follows. Along the
    // index, only the stretches around two key frames whose stamps jump are
    // walked.
    const int64_t lastWritten = *last;
    int64_t at = m_recordingStart;
    if (finished && !m_index.empty()) {
        std::vector<ChainChunk> keys(m_index.size());
        for (size_t i = 0; i < m_index.size(); ++i) {
            keys[i].stamped = keys[i].picture = keys[i].key = true;
            keys[i].offset = m_index[i].offset;
            keys[i].stamp = m_index[i].stamp;
        }
        NoteClockAlongKeys(m_chain, m_clock, keys);
        at = m_index.back().offset;
        m_chain.Forget();
    }
    bool seen = false;
    bool atLast = false; // the picture the header names last was met
    int64_t lastNoted = at;
    // The last picture's period, from the picture before it: the sound and
    // status of its moment are stamped within it. Unknown (0), only what is
    // stamped with the picture belongs to it.
    int64_t previousPicture = 0;
    int64_t lastPeriod = 0;
    ChainChunk chunk;
    ChainChunk firstPicture;
    ChainChunk lastPicture;
    bool awaitKey = at == m_recordingStart && m_recordingStart != zosk::kDataStart;
    // Behind the last picture only the frames of its moment may follow: what
    // does not stand right there is not looked for further on.
    for (; atLast ? m_chain.ChunkAt(at, &chunk) : m_chain.Next(at, &chunk);
         at = chunk.offset + static_cast<int64_t>(chunk.size)) {
        // A picture one period behind it goes on from the one met: the clock
        // stepped back behind that, and the last picture is yet to come.
        const bool goesOn = atLast && chunk.picture && lastPeriod > 0 &&
                            chunk.stamp > lastWritten &&
                            chunk.stamp - lastWritten <= lastPeriod + lastPeriod / 2;
        if (goesOn)
            atLast = false;
        if (atLast && (chunk.picture || !chunk.stamped || chunk.stamp < lastWritten - kMomentUs ||
                       (chunk.stamp > lastWritten && chunk.stamp - lastWritten >= lastPeriod))) {
            m_readEnd = chunk.offset;
            break;
        }
        m_clock.Note(chunk);
        lastNoted = chunk.offset;
        // Behind a cluster at the data start, the pictures before the first
        // key picture refer to lost ones: the recording plays from it.
        if (!chunk.picture || (awaitKey && !chunk.key))
            continue;
        awaitKey = false;
        if (!seen)
            firstPicture = chunk;
        lastPicture = chunk;
        atLast = finished && chunk.stamp == lastWritten;
        if (atLast && seen && chunk.stamp > previousPicture &&
            chunk.stamp - previousPicture <= kMomentUs)
            lastPeriod = chunk.stamp - previousPicture;
        seen = true;
        previousPicture = chunk.stamp;
    }
    // Presented once the clock has seen all: the chunks behind a stamp tell
    // what it is. A finished header's last stamp stands, on the recording's
    // time line.
    if (seen && !finished)
        *first = m_clock.Present(firstPicture.offset, firstPicture.stamp);
    if (seen)
        *last = m_clock.Present(lastPicture.offset, lastPicture.stamp);
    if (finished)
        *last = m_clock.Present(lastNoted, lastWritten);
    if (m_readEnd != 0)
        return seen;
    // The chain breaks here (not a read): what follows is another's.
    if (m_readEnd == 0 && at < FileSize() && !m_file.ReadFailed())
        m_readEnd = at;
    return seen;
}

int CFileZOSK::SeekBegin()
{
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    m_llReadPos = m_recordingStart;
    m_cursor = 0;
    m_lastPictureStamp = m_fileInfo.llFirstStamp;
    m_chain.Forget();
    AwaitKeyAtMovedStart();
    return REELFMT_OK;
}

void CFileZOSK::AwaitKeyAtMovedStart()
{
    // The pictures before the first key picture behind a cluster refer to lost ones.
    if (m_recordingStart != zosk::kDataStart) {
        ChainChunk lost;
        lost.picture = true;
        m_chain.PassedOver(lost);
    }
}

int CFileZOSK::ReadFrame(FileFrame *first, FileFrame *)
{
    const uint64_t failedBefore = m_file.FailedReads();
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    m_file.ClearReadFailed();
    if (m_readEnd != 0 && m_llReadPos >= m_readEnd)
        return REELFMT_FAIL;
    ChainChunk chunk;
    if (!m_chain.NextToPlay(m_llReadPos, &chunk))
        return EndResult(m_file.ReadFailed());
    // The chain reads ahead: a failure behind this frame is not this
    // frame's, the reads below tell whether it was read whole.
    m_file.ClearReadFailed();
    if (m_readEnd != 0 && chunk.offset >= m_readEnd)
        return REELFMT_FAIL;
    if (chunk.offset != m_llReadPos)
        m_cursor = EntryAfter(chunk.offset - 1); // reading went on behind damage
    m_llReadPos = chunk.offset;
    m_frameAt = chunk.offset;
    uint8_t headerBytes[zosk::kFrameHeaderSize];
    SvrFrameHeader header;
    if (!ParseSvrFrameHeader(headerBytes, ReadOn(headerBytes, sizeof(headerBytes)), &header))
        return StopResult();
    const size_t got = ReadOn(m_buffer.data(), header.storedLength);
    if (m_file.ReadFailed())
        return REELFMT_READ_ERROR;
    // A stamp the look at the next pictures could not check is not handed out.
    header.stamp = m_chain.PlayedStamp(chunk, m_clock);
    if (m_file.ReadFailed())
        return REELFMT_READ_ERROR;
    if (header.kind == zosk::kKindVideo && !IsNearRecording(header.stamp)) {
        // A picture far outside the recording is another's, or one the open
        // never put on the recording's time line (reading that started
        // afresh behind a seek or step meets it): the recording ends here.
        m_llReadPos = chunk.offset;
        return EndResult(m_file.FailedReads() != failedBefore);
    }
    if (header.kind == zosk::kKindVideo) {
        m_lastPictureStamp = header.stamp;
    } else if (header.kind == zosk::kKindStatus &&
               !IsWithinMoment(header.stamp, m_lastPictureStamp)) {
        // A status record belongs to the moment of the picture before it:
        // one stamped further off (damaged) is handed out at that picture's.
        header.stamp = MomentStamp(m_lastPictureStamp, m_lastPictureStamp);
    } else {
        header.stamp = MomentStamp(header.stamp, m_lastPictureStamp);
    }

    // A frame never reports more bytes than were read: a truncated last frame
    // or a header that claims more than it stores gives what is there.
    const uint32_t length =
        header.payloadLength < got ? header.payloadLength : static_cast<uint32_t>(got);
    switch (header.kind) {
    case zosk::kKindVideo:
        if (header.keyFlag != 0) {
            SetFrame(first, header.stamp, m_buffer.data(), length, REELFMT_FRAME_VIDEO_KEY);
            ++m_cursor;
        } else {
            SetFrame(first, header.stamp, m_buffer.data(), length, REELFMT_FRAME_VIDEO_DELTA);
        }
        break;
    case zosk::kKindAudio:
        SetFrame(first, header.stamp, m_buffer.data(), length, REELFMT_FRAME_AUDIO);
        break;
    case zosk::kKindStatus: {
        uint8_t *record = m_buffer.data() + kStatusRecordAt;
        const size_t recordLength =
            BuildSvrStatusRecord(ParseSvrStatus(m_buffer.data(), length), record);
        SetFrame(first, header.stamp, record, static_cast<uint32_t>(recordLength),
                 REELFMT_FRAME_STATUS);
        break;
    }
    default:
        break; // a kind this reader does not know: nothing delivered
    }
    return REELFMT_OK;
}

int CFileZOSK::SeekIFrame(DWORD timeLow, DWORD timeHigh, int)
{
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    const int64_t time = JoinStamp(timeLow, timeHigh);
    for (size_t entry = 0; entry < m_index.size(); ++entry) {
        if (m_index[entry].stamp >= time) {
            m_cursor = entry;
            m_llReadPos = m_index[entry].offset;
            m_lastPictureStamp = m_index[entry].stamp;
            m_chain.Forget();
            return REELFMT_OK;
        }
    }
    return EndResult(false);
}

int CFileZOSK::ReadIndexedFrame(size_t entry, FileFrame *first, FileFrame *second)
{
    m_llReadPos = m_index[entry].offset;
    m_cursor = entry;
    m_chain.Forget();
    // An entry that names no key picture is passed over as it stands: what
    // a scan behind it would find is no step's.
    m_file.ClearReadFailed();
    ChainChunk chunk;
    if (!m_chain.ChunkAt(m_llReadPos, &chunk) || !chunk.key) {
        m_cursor = entry + 1;
        return m_file.ReadFailed() ? REELFMT_READ_ERROR : REELFMT_FAIL;
    }
    m_chain.Forget();
    const int result = ReadFrame(first, second);
    // Behind this key frame even when the index points at something else,
    // so that a damaged index cannot hold a step in place.
    m_cursor = std::max(m_cursor, entry + 1);
    // Reading passed the entry's picture over (damage right behind it): what
    // it handed out instead lies further on, the key a backward step stood
    // at, which would hand that step the same key again and again.
    if (result == REELFMT_OK && m_frameAt != m_index[entry].offset)
        return REELFMT_FAIL;
    return result;
}

bool CFileZOSK::IsStepKeyFrame(const FileFrame &frame) const
{
    // A damaged index entry points at a delta, or at a picture of another
    // recording left in a reused cluster: a step passes it over.
    return frame.dwType == REELFMT_FRAME_VIDEO_KEY &&
           IsInRecording(JoinStamp(frame.dwTimeLow, frame.dwTimeHigh));
}

int CFileZOSK::NoStepResult(uint64_t failedBefore) const
{
    // A key frame passed over where a read failed on the way may have been
    // one a step could take: not "no key frame" but the read error.
    return m_file.FailedReads() != failedBefore ? REELFMT_READ_ERROR : REELFMT_FAIL;
}

int CFileZOSK::StepTo(size_t entry, FileFrame *first, FileFrame *second)
{
    const int result = ReadIndexedFrame(entry, first, second);
    if (result == REELFMT_READ_ERROR || (result == REELFMT_OK && IsStepKeyFrame(*first)))
        return result;
    m_passedEntries[entry] = true;
    return REELFMT_FAIL;
}

int CFileZOSK::NextIFrame(FileFrame *first, FileFrame *second)
{
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    const uint64_t failedBefore = m_file.FailedReads();
    while (m_cursor < m_index.size()) {
        if (m_passedEntries[m_cursor]) {
            ++m_cursor;
            continue;
        }
        if (const int result = StepTo(m_cursor, first, second); result != REELFMT_FAIL)
            return result;
    }
    return PartlyRead() ? REELFMT_READ_ERROR : NoStepResult(failedBefore);
}

int CFileZOSK::PrevIFrame(FileFrame *first, FileFrame *second)
{
    if (!m_file.IsOpen() || m_cursor <= 1 || m_cursor - 2 >= m_index.size())
        return REELFMT_FAIL;
    const uint64_t failedBefore = m_file.FailedReads();
    for (size_t entry = m_cursor - 2;; --entry) {
        if (!m_passedEntries[entry]) {
            if (const int result = StepTo(entry, first, second); result != REELFMT_FAIL)
                return result;
        }
        if (entry == 0)
            return NoStepResult(failedBefore);
    }
}
