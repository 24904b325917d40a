// Opening and sequential reading of ".grec" files.
#include "GrecReader.h"

#include "GrecSearch.h"
#include "GrecStatus.h"
#include "common/CommonFunc.h"
#include "lib/libreelfmt/LittleEndian.h"
#include "platform/trace.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

using namespace grec;

namespace
{

struct AudioMapEntry {
    int codec;
    int param; // 0: keep
};

// Header audio types 0..18.
constexpr AudioMapEntry kAudioMap[] = {
    {0, 0}, {2, 1}, {1, 0}, {3, 1}, {3, 5}, {3, 4}, {3, 2}, {2, 5}, {2, 4}, {2, 2},
    {8, 0}, {7, 0}, {4, 3}, {4, 2}, {0, 0}, {4, 4}, {1, 0}, {6, 0}, {5, 0},
};

void CopyHeaderText(const uint8_t *header, size_t offset, char (&out)[20])
{
    std::memset(out, 0, sizeof(out));
    for (size_t i = 0; i < sizeof(out) - 1 && header[offset + i]; ++i)
        out[i] = static_cast<char>(header[offset + i]);
}

} // namespace

CFileH264::CFileH264()
{
    m_nCodecParam = 0;
}

CFileH264::~CFileH264()
{
    CloseFile();
}

void CFileH264::MapAudioType(int audioType, int *codec, int *codecParam)
{
    AudioMapEntry entry = {0, 0};
    if (audioType >= 0 && audioType < static_cast<int>(std::size(kAudioMap)))
        entry = kAudioMap[audioType];
    *codec = entry.codec;
    if (entry.param != 0)
        *codecParam = entry.param;
}

int64_t CFileH264::DataEnd() const
{
    int64_t size = m_file.Size();
    if (m_header.dwIndexOffset != 0)
        size = std::min<int64_t>(m_header.dwIndexOffset, size);
    if (m_llChainEnd != 0)
        size = std::min(m_llChainEnd, size);
    return size;
}

int CFileH264::OpenFile(const char *path, int, const FilePassword *, int, int)
{
    CAutoLock lock(&m_lock);
    m_bPartlyRead = false;
    if (const int result = OpenHeaderAndIndex(path); result != REELFMT_OK)
        return result;
    m_bTraceFrames = IsDebugTraceEnabled();
    int64_t lastPicture = 0;
    const bool hasLastPicture = FindLastPictureStamp(&lastPicture);
    // Seeks and steps go by the index on the recording's time line.
    for (GrecIndexEntry &entry : m_index)
        entry.llStamp = m_clock.Present(entry.llOffset, entry.llStamp);
    int64_t first = 0;
    int64_t last = 0;
    // Where a read failed on the way, the recording opens with what the
    // readable part and the index give, and reading says so at the failure.
    const bool readFailed = m_file.ReadFailed();
    if (!FindFirstStamp(&first) || !FindLastStamp(hasLastPicture ? &lastPicture : nullptr, &last)) {
        const int result = readFailed || m_file.ReadFailed() ? REELFMT_READ_ERROR : REELFMT_FAIL;
        CloseFile();
        return result;
    }
    // The index's first stamp holds where the first picture reading hands
    // out confirms it: a damaged one is put in line by the pictures behind.
    if (HasIndex())
        first = FirstPlayedStamp(first);
    m_bPartlyRead = readFailed || m_file.ReadFailed();
    m_file.ClearReadFailed();
    if (last < first && HasIndex()) {
        // A last entry that went backwards: take the largest later stamp.
        for (size_t i = 1; i < m_index.size(); ++i)
            last = std::max(last, m_index[i].llStamp);
    }
    // An index with a single key frame spans nothing: the pictures behind
    // that key frame still play.
    if (last <= first && hasLastPicture)
        last = std::max(last, lastPicture);
    last = std::max(last, first);
    m_fileInfo.llFirstStamp = first;
    m_fileInfo.llLastStamp = last;
    FillFileInfo();
    SetupAudio();
    m_llLastStamp = first;
    m_llChunkOffset = DataBegin();
    m_llFilePos = DataBegin();
    m_bSeekUnread = false;
    m_chain.SetEnd(DataEnd());
    ResetBuffer();
    return REELFMT_OK;
}

int CFileH264::OpenHeaderAndIndex(const char *path)
{
    // The caller holds m_lock.
    if (!ReopenPath(m_file, path))
        return REELFMT_FAIL;
    if (!ReadHeader()) {
        const int result = StopResult();
        CloseFile();
        return result;
    }
    m_llChainEnd = 0;
    m_firstWalkedPicture = -1;
    m_clock.Reset();
    FindRecordingStart();
    ReadIndex();
    TrimIndex();
    MendIndex();
    NoteIndexedClock();
    return REELFMT_OK;
}

void CFileH264::FindRecordingStart()
{
    // A reused cluster of another recording at the data start: the recording
    // starts behind it, and index entries into it name none of its pictures.
    m_llRecordingStart = 0;
    int64_t expected = 0;
    if (!StampOfStart(HeaderStart(), &expected))
        return;
    m_chain.SetEnd(DataEnd());
    const int64_t begin = DataBegin();
    const int64_t found = m_chain.FindStart(begin, expected);
    if (found != begin)
        m_llRecordingStart = found;
}

int CFileH264::OpenSpan(const char *path, int channel)
{
    {
        CAutoLock lock(&m_lock);
        // The index and the chunks at the last key frame lie at the end of
        // the file: one read of its tail, as a search opens thousands. The
        // header's read takes in the first chunk's header for the look at
        // where the recording starts.
        m_file.ReadTailAtOnce(kSpanTail);
        m_file.ReadHeadAtOnce(kDataBase + kVideoHeaderSize);
        const int result = OpenHeaderAndIndex(path);
        if (result != REELFMT_OK) {
            m_file.ReadTailAtOnce(0);
            m_file.ReadHeadAtOnce(0);
            return result;
        }
        if (m_index.size() >= 2 && !m_file.ReadFailed()) {
            // What follows the last key chunk moves no index stamp.
            PresentIndex();
            const int64_t first = FirstPlayedStamp(m_index.front().llStamp);
            int64_t last = 0;
            if (!m_file.ReadFailed() && IndexedSpan(first, &last)) {
                m_fileInfo.llFirstStamp = first;
                m_fileInfo.llLastStamp = last;
                FillFileInfo();
                CloseFile();
                m_file.ReadTailAtOnce(0);
                m_file.ReadHeadAtOnce(0);
                return REELFMT_OK;
            }
        }
        m_file.ReadTailAtOnce(0);
        m_file.ReadHeadAtOnce(0);
    }
    // Without an index that spans time only the chain tells where the
    // recording ends.
    return OpenFile(path, channel, nullptr, 0, 0);
}

void CFileH264::PresentIndex()
{
    // As the open does: the index on the recording's time line.
    for (GrecIndexEntry &entry : m_index)
        entry.llStamp = m_clock.Present(entry.llOffset, entry.llStamp);
}

bool CFileH264::IndexedSpan(int64_t first, int64_t *last) const
{
    // An index that lost entries at its end ends sooner than the recording.
    if (m_index.empty() || !m_bIndexWhole)
        return false;
    *last = m_index.back().llStamp;
    if (*last < first) {
        // A last entry that went backwards: the open takes the largest later stamp.
        for (size_t i = 1; i < m_index.size(); ++i)
            *last = std::max(*last, m_index[i].llStamp);
    }
    return *last > first;
}

int64_t CFileH264::FirstPlayedStamp(int64_t stamp)
{
    // Read as reading from the start reads it, chunk by chunk.
    constexpr int kMostChunks = 16;
    m_chain.SetEnd(DataEnd());
    m_chain.Forget();
    if (m_llRecordingStart != 0) {
        // Behind a cluster the recording plays from its first key picture.
        ChainChunk lost;
        lost.picture = true;
        m_chain.PassedOver(lost);
    }
    ChainChunk chunk;
    for (int64_t at = DataBegin(), i = 0; i < kMostChunks && m_chain.NextToPlay(at, &chunk); ++i) {
        if (chunk.picture) {
            if (chunk.size <= static_cast<uint64_t>(DataEnd() - chunk.offset))
                stamp = m_chain.PlayedStamp(chunk, m_clock);
            break;
        }
        at = chunk.offset + static_cast<int64_t>(chunk.size);
    }
    m_chain.Forget();
    return stamp;
}

bool CFileH264::ReadHeader()
{
    // With the header, the chunk header at offset 512, where the data start
    // as a rule: the index's first entry is checked against it unread.
    uint8_t header[kDataBase + kVideoHeaderSize];
    const size_t got = m_file.ReadAt(0, header, sizeof(header));
    if (got < kHeaderSize || ReadLE32(header) != kFileMagic)
        return false;
    m_bFirstChunkHead = got == sizeof(header);
    std::memcpy(m_firstChunkHead, header + kDataBase, m_bFirstChunkHead ? kVideoHeaderSize : 0);
    std::memcpy(m_header.startBytes, header + kHdrStart, sizeof(m_header.startBytes));
    m_header.dwIndexOffset = ReadLE32(header + kHdrIndexOffset);
    m_header.dwDataStart = ReadLE32(header + kHdrDataStart);
    m_header.nAudioType = ReadLE32Signed(header + kHdrAudioType);
    m_header.nStatusType = ReadLE32Signed(header + kHdrStatusType);
    m_header.nAudioChannels = ReadLE32Signed(header + kHdrAudioChannels);
    m_header.nAudioRate = ReadLE32Signed(header + kHdrAudioRate);
    m_header.nAudioBits = ReadLE32Signed(header + kHdrAudioBits);
    CopyHeaderText(header, kHdrText0, m_header.szText[0]);
    CopyHeaderText(header, kHdrText1, m_header.szText[1]);
    CopyHeaderText(header, kHdrText2, m_header.szText[2]);
    CopyHeaderText(header, kHdrText3, m_header.szText[3]);
    return true;
}

void CFileH264::ReadIndex()
{
    m_index.clear();
    m_dwIndexCount = 0;
    if (m_header.dwIndexOffset == 0)
        return;
    uint8_t head[8];
    int64_t offset = m_header.dwIndexOffset;
    if (m_file.ReadAt(offset, head, sizeof(head)) != sizeof(head) || ReadLE32(head) != kIndexMagic)
        return;
    m_dwIndexCount = ReadLE32(head + 4);
    offset += sizeof(head);
    // Whole entries only; each piece holds a whole number of them. The
    // pieces grow from a small first one, so that the old bytes a reused
    // file keeps behind a short index are hardly read.
    constexpr size_t kFirstPiece = 4096 / kIndexEntrySize * kIndexEntrySize;
    constexpr size_t kLargestPiece = kReadBufferSize / kIndexEntrySize * kIndexEntrySize;
    // The buffer grows with the pieces: most indexes fit the first, and a
    // search opens thousands of files. Only what a read filled is looked at.
    std::unique_ptr<uint8_t[]> chunk;
    size_t room = 0;
    for (size_t piece = kFirstPiece;; piece = std::min(piece * 2, kLargestPiece)) {
        if (piece > room) {
            chunk = std::make_unique_for_overwrite<uint8_t[]>(piece);
            room = piece;
        }
        size_t got = m_file.ReadAt(offset, chunk.get(), piece);
        size_t entries = got / kIndexEntrySize;
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t *e = chunk.get() + i * kIndexEntrySize;
            const int64_t keyOffset = ReadLE32(e + kEntryOffset);
            // The index ends at the first entry that points outside the data
            // or not behind the entry before it: the recorder writes them in
            // file order, and old bytes may follow them.
            if (keyOffset < DataBegin() || keyOffset >= DataEnd() ||
                (!m_index.empty() && keyOffset <= m_index.back().llOffset))
                return;
            m_index.push_back({keyOffset, ReadStampLE(e + kEntryStamp)});
        }
        if (got < piece)
            break;
        offset += static_cast<int64_t>(got);
    }
}

void CFileH264::TrimIndex()
{
    // Whole entries of old bytes can still look like entries: the index
    // ends with the last one that names a key chunk. A key chunk behind the
    // one before is this recording's, so its stamp holds against the entry's.
    const size_t read = m_index.size();
    while (!m_index.empty() && !CheckIndexEntry(m_index.size() - 1))
        m_index.pop_back();
    // Nothing lost: every entry read was kept and only entries follow the
    // index head, or the head counts the entries kept.
    const int64_t entryBytes =
        m_file.Size() - static_cast<int64_t>(m_header.dwIndexOffset) - int64_t{8};
    m_bIndexWhole =
        m_index.size() == m_dwIndexCount ||
        (m_index.size() == read && entryBytes == static_cast<int64_t>(read * kIndexEntrySize));
}

bool CFileH264::CheckIndexEntry(size_t entry)
{
    // An entry whose key chunk could not be read is not shown wrong: it stays.
    const uint64_t failedBefore = m_file.FailedReads();
    if (!CheckIndexEntryRead(entry))
        return m_file.FailedReads() != failedBefore;
    return true;
}

bool CFileH264::CheckIndexEntryRead(size_t entry)
{
    const int64_t offset = m_index[entry].llOffset;
    if (offset == kDataBase && m_bFirstChunkHead) {
        if (ClassifyTag(m_firstChunkHead) != ChunkKind::VideoKey)
            return false;
        m_index[entry].llStamp = ReadStampLE(m_firstChunkHead + kVideoStamp);
        return true;
    }
    GrecKeyChunk key;
    if (!ReadKeyHeader(offset, &key))
        return false;
    m_index[entry].llStamp = key.llStamp;
    return true;
}

void CFileH264::MendIndex()
{
    // One read for a sound index: its first entry, which gives the
    // recording's start. An entry that names no key chunk gives way to the
    // key chunk at the data start.
    if (m_index.size() < 2)
        return; // the last entry was checked
    if (!CheckIndexEntry(0)) {
        m_index.erase(m_index.begin());
        GrecKeyChunk key;
        if (ReadKeyHeader(DataBegin(), &key) && DataBegin() < m_index.front().llOffset)
            m_index.insert(m_index.begin(), {DataBegin(), key.llStamp});
    }
    // Where the stamps of two entries step off their cadence (a damaged
    // stamp, or a correction of the recorder's clock), both are read: the chunks' stamps hold,
    // and an entry that names none is dropped. Each entry is read once.
    std::vector<bool> checked(m_index.size(), false);
    checked.front() = checked.back() = true;
    std::vector<int64_t> stamps(m_index.size());
    for (size_t i = 0; i < m_index.size(); ++i)
        stamps[i] = m_index[i].llStamp;
    const CKeyCadence cadence(stamps);
    for (size_t i = 0; i + 1 < m_index.size();) {
        if (!cadence.Off(m_index[i].llStamp, m_index[i + 1].llStamp)) {
            ++i;
            continue;
        }
        bool dropped = false;
        for (const size_t entry : {i, i + 1}) {
            if (checked[entry])
                continue;
            checked[entry] = true;
            if (!CheckIndexEntry(entry)) {
                m_index.erase(m_index.begin() + static_cast<std::ptrdiff_t>(entry));
                checked.erase(checked.begin() + static_cast<std::ptrdiff_t>(entry));
                dropped = true;
                break;
            }
        }
        // Behind a dropped entry its neighbours are compared anew.
        i = dropped ? (i > 0 ? i - 1 : 0) : i + 1;
    }
}

void CFileH264::NoteIndexedClock()
{
    // The index's key frames, and the chunks around two of them whose stamps
    // jump, so that the jump is placed where the recorder made it.
    std::vector<ChainChunk> keys(m_index.size());
    for (size_t i = 0; i < m_index.size(); ++i) {
        keys[i].stamped = keys[i].picture = keys[i].key = true;
        keys[i].offset = m_index[i].llOffset;
        keys[i].stamp = m_index[i].llStamp;
    }
    m_chain.SetEnd(DataEnd());
    NoteClockAlongKeys(m_chain, m_clock, keys);
}

bool CFileH264::FindFirstStamp(int64_t *stamp)
{
    if (HasIndex()) {
        *stamp = m_index.front().llStamp;
        return true;
    }
    return ReadFirstPictureStamp(stamp);
}

bool CFileH264::ReadFirstPictureStamp(int64_t *stamp)
{
    if (m_llRecordingStart != 0) {
        // Behind a cluster the recording plays from its first key picture.
        m_chain.SetEnd(DataEnd());
        ChainChunk chunk;
        for (int64_t at = DataBegin(); m_chain.ChunkAt(at, &chunk);
             at = chunk.offset + static_cast<int64_t>(chunk.size)) {
            if (chunk.key) {
                *stamp = m_clock.Present(chunk.offset, chunk.stamp);
                m_chain.Forget();
                return true;
            }
        }
        m_chain.Forget();
        return false;
    }
    // The first picture of the chain: a damaged chunk at the data start,
    // which the walk passed over, starts nothing.
    const int64_t at = m_firstWalkedPicture >= 0 ? m_firstWalkedPicture : DataBegin();
    uint8_t head[kVideoHeaderSize];
    if (m_file.ReadAt(at, head, sizeof(head)) != sizeof(head))
        return false;
    if (!IsVideoKind(ClassifyTag(head)))
        return false;
    // On the recording's time line: a damaged first stamp is put in line.
    *stamp = m_clock.Present(at, ReadStampLE(head + kVideoStamp));
    return true;
}

bool CFileH264::FindLastStamp(const int64_t *lastPicture, int64_t *stamp)
{
    if (HasIndex()) {
        *stamp = m_index.back().llStamp;
        return true;
    }
    if (!lastPicture)
        return false;
    *stamp = *lastPicture;
    return true;
}

bool GrecChainFormat::Parse(const uint8_t *p, size_t n, int64_t offset, ChainChunk *out) const
{
    if (n < kMinChunkBytes)
        return false;
    const ChunkKind kind = ClassifyTag(p);
    if (kind == ChunkKind::None || n < HeaderSizeOf(kind))
        return false;
    out->offset = offset;
    out->size = uint64_t(HeaderSizeOf(kind)) + ReadLE32(p + kChunkLength);
    out->picture = IsVideoKind(kind);
    out->key = kind == ChunkKind::VideoKey;
    out->stamped = kind != ChunkKind::Status;
    out->stamp = ReadStampLE(p + (out->picture ? kVideoStamp : kOtherStamp));
    out->stream = p[0];
    return true;
}

bool GrecChainFormat::IsTag(const uint8_t *p, size_t n) const
{
    return n >= kTagSize && ClassifyTag(p) != ChunkKind::None;
}

bool CFileH264::FindLastPictureStamp(int64_t *stamp)
{
    // Without an index nothing marks where the recording ends: a reused
    // card may keep an older recording behind it, so the chunks are followed
    // from the data start. With one, from the key chunk it names last. The
    // walk notes the recorder's clock and ends where the chain does.
    m_chain.SetEnd(DataEnd());
    ChainChunk chunk;
    bool found = false;
    int64_t at = HasIndex() ? m_index.back().llOffset : DataBegin();
    ChainChunk lastPicture;
    m_firstWalkedPicture = -1;
    while (m_chain.Next(at, &chunk) &&
           chunk.size <= static_cast<uint64_t>(DataEnd() - chunk.offset)) {
        m_clock.Note(chunk);
        if (chunk.picture && m_firstWalkedPicture < 0 && !HasIndex())
            m_firstWalkedPicture = chunk.offset;
        // Key chunks the index lost at its end join it.
        if (chunk.key && HasIndex() && !m_bIndexWhole && chunk.offset > m_index.back().llOffset)
            m_index.push_back({chunk.offset, chunk.stamp});
        if (chunk.picture) {
            lastPicture = chunk;
            found = true;
        }
        at = chunk.offset + static_cast<int64_t>(chunk.size);
    }
    // Presented once the clock has seen all: the chunks behind a stamp tell what it is.
    if (found)
        *stamp = m_clock.Present(lastPicture.offset, lastPicture.stamp);
    if (at < DataEnd() && !m_file.ReadFailed())
        m_llChainEnd = at; // what follows is not this recording's
    if (found)
        return true;
    if (!HasIndex())
        return false;
    // An index entry that names no chunk: scan backwards from the index.
    // Each window is read with the 31 bytes behind it, so that a header
    // across the border is seen whole.
    const int64_t end = DataEnd();
    constexpr size_t kCarry = kVideoHeaderSize - 1;
    CByteBuffer window(kLastStampWindow + kCarry);
    for (int64_t windowEnd = end; windowEnd > kDataBase;) {
        int64_t start = std::max<int64_t>(kDataBase, windowEnd - int64_t(kLastStampWindow));
        size_t span = static_cast<size_t>(windowEnd - start);
        size_t got = m_file.ReadAt(start, window.data(), span + kCarry);
        for (size_t p = std::min(span, got); p-- > 0;) {
            if (p + kVideoHeaderSize > got)
                continue;
            if (IsVideoKind(ClassifyTag(window.data() + p))) {
                *stamp = ReadStampLE(window.data() + p + kVideoStamp);
                return true;
            }
        }
        windowEnd = start;
    }
    return false;
}

SYSTEMTIME CFileH264::HeaderStart() const
{
    const uint8_t *b = m_header.startBytes;
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(2000 + b[0]);
    st.wMonth = b[1];
    st.wDay = b[2];
    st.wHour = b[3];
    st.wMinute = b[4];
    st.wSecond = b[5];
    return st;
}

void CFileH264::FillFileInfo()
{
    SYSTEMTIME st = HeaderStart();
    if (st.wHour > 23) {
        // A header without a valid clock: the name tells the start.
        if (!CFileSearchKZW::Instance()->GetStartTime(m_szPath, &st))
            st.wHour = 0;
    }
    m_fileInfo.stStart = st;
    // Stamps come from the file: take the difference wide and keep it in range.
    __int128 durationMs =
        (static_cast<__int128>(m_fileInfo.llLastStamp) - m_fileInfo.llFirstStamp) / 1000;
    m_fileInfo.nDuration = static_cast<int>(std::clamp<__int128>(
        durationMs, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    m_fileInfo.nFormatWord1 = 0;
    m_fileInfo.nFormatWord2 = 0;
    int rate = 0;
    if (CFileSearchKZW::Instance()->GetFrameRate(m_szPath, &rate))
        m_fileInfo.nFrameRate = rate;

    for (int slot = 0; slot < 4; ++slot)
        std::memcpy(m_terminalInfo.szText[slot], m_header.szText[slot], 20);
    m_bHasTerminalInfo = FALSE;
    m_bHasIOName = FALSE;
}

void CFileH264::SetupAudio()
{
    int channels = m_header.nAudioChannels;
    int rate = m_header.nAudioRate;
    int bits = m_header.nAudioBits;
    if (rate == 0 && bits == 0) {
        channels = 1;
        rate = 8000;
        bits = 16;
    }
    int codec = 0;
    MapAudioType(m_header.nAudioType, &codec, &m_nCodecParam);
    if (codec == REELFMT_AUDIO_G711U || codec == REELFMT_AUDIO_G711A)
        m_nCodec = codec;
    else if (codec == 2)
        SetAudioFormat(2, 1, 8000, 16);
    else
        SetAudioFormat(codec, channels, rate, bits);
}

int CFileH264::CloseFile()
{
    CAutoLock lock(&m_lock);
    m_file.Close();
    m_index.clear();
    m_llFilePos = 0;
    ResetBuffer();
    return REELFMT_OK;
}

int CFileH264::SeekBegin()
{
    CAutoLock lock(&m_lock);
    if (!m_file.IsOpen())
        return REELFMT_FAIL;
    m_llFilePos = DataBegin();
    m_bSeekUnread = false;
    ResetBuffer();
    m_llLastStamp = m_fileInfo.llFirstStamp;
    // The steps start from the beginning too, not from where reading or
    // stepping stood.
    m_llChunkOffset = DataBegin();
    m_bSteppingBack = false;
    m_bSteppingForward = false;
    return REELFMT_OK;
}

void CFileH264::ResetBuffer()
{
    // Reading starts afresh at m_llFilePos: the chunk there is taken as it
    // stands. Behind a cluster at the data start, the pictures before the
    // first key picture refer to lost ones.
    m_chain.Forget();
    if (m_llRecordingStart != 0 && m_llFilePos == m_llRecordingStart) {
        ChainChunk lost;
        lost.picture = true;
        m_chain.PassedOver(lost);
    }
}

int CFileH264::ReadFrame(FileFrame *first, FileFrame *)
{
    CAutoLock lock(&m_lock);
    const uint64_t failedBefore = m_file.FailedReads();
    if (!m_file.IsOpen() || !first)
        return REELFMT_FAIL;
    if (m_bSeekUnread)
        return REELFMT_READ_ERROR;
    m_file.ClearReadFailed();
    if (m_bSteppingBack || m_bSteppingForward) {
        // Reading goes on from where the step left the file.
        m_bSteppingBack = false;
        m_bSteppingForward = false;
        ResetBuffer();
    }
    for (;;) {
        // Along the chain, past damage where the recording goes on behind it.
        ChainChunk chunk;
        if (!m_chain.NextToPlay(m_llFilePos, &chunk))
            return EndResult(m_file.ReadFailed());
        if (chunk.size > static_cast<uint64_t>(DataEnd() - chunk.offset))
            return EndResult(m_file.ReadFailed()); // cut off by the end of the data
        m_llFilePos = chunk.offset + static_cast<int64_t>(chunk.size);
        if (chunk.size > m_buffer.size()) {
            m_chain.PassedOver(chunk); // a picture no buffer holds
            continue;
        }
        const size_t size = static_cast<size_t>(chunk.size);
        if (m_file.ReadAt(chunk.offset, m_buffer.data(), size) != size)
            return EndResult(m_file.ReadFailed());
        const ChunkKind kind = ClassifyTag(m_buffer.data());
        FillFileFrame(m_buffer.data(), HeaderSizeOf(kind), ReadLE32(m_buffer.data() + kChunkLength),
                      kind, chunk.offset, first);
        if (chunk.picture) {
            // The chain read ahead: what failed there is not this chunk's.
            // The look at the next pictures is: a stamp it could not check
            // is not handed out.
            m_file.ClearReadFailed();
            const int64_t stamp = m_chain.PlayedStamp(chunk, m_clock);
            if (m_file.ReadFailed())
                return REELFMT_READ_ERROR;
            // A picture far outside the recording is another's, or one the
            // open never put on the recording's time line (reading that
            // started afresh behind a seek meets it where reading from the
            // start stops): the recording ends here.
            if (!IsNearRecording(stamp)) {
                m_llFilePos = chunk.offset;
                // A read that failed on the way ahead may have held more of it.
                return EndResult(m_file.FailedReads() != failedBefore);
            }
            m_llLastStamp = stamp;
            SetFrameStamp(first, m_llLastStamp);
        }
        return REELFMT_OK;
    }
}

void CFileH264::FillFileFrame(const uint8_t *chunk, size_t headerSize, uint32_t dataLength,
                              ChunkKind kind, int64_t chunkOffset, FileFrame *frame)
{
    int64_t stamp = 0;
    frame->pData = const_cast<uint8_t *>(chunk + headerSize);
    frame->dwLength = dataLength;
    switch (kind) {
    case ChunkKind::VideoKey:
    case ChunkKind::VideoDelta:
        stamp = ReadStampLE(chunk + kVideoStamp);
        frame->dwType =
            kind == ChunkKind::VideoKey ? REELFMT_FRAME_VIDEO_KEY : REELFMT_FRAME_VIDEO_DELTA;
        break;
    case ChunkKind::Audio:
        stamp = ReadStampLE(chunk + kOtherStamp);
        frame->dwType = REELFMT_FRAME_AUDIO;
        break;
    default: {
        size_t length = DecodeStatusChunk(m_header.nStatusType, chunk + headerSize, dataLength,
                                          m_statusBuffer.data());
        frame->pData = m_statusBuffer.data();
        frame->dwLength = static_cast<DWORD>(length);
        frame->dwType = REELFMT_FRAME_STATUS;
        stamp = m_llLastStamp;
        break;
    }
    }
    if (kind != ChunkKind::Status) {
        stamp = m_clock.Present(chunkOffset, stamp);
        // A picture's stamp is the last one once reading hands it out (it
        // may lie outside the recording and end reading instead).
        if (kind == ChunkKind::Audio) {
            stamp = MomentStamp(stamp, m_llLastStamp);
            m_llLastStamp = stamp;
        }
        m_llChunkOffset = chunkOffset;
    }
    SetFrameStamp(frame, stamp);
    if (m_bTraceFrames)
        TraceDebug("FillFileFrame frameType:%08X, frameSize:%d, stamp:%lld", ReadLE32(chunk),
                   static_cast<int>(frame->dwLength), static_cast<long long>(stamp));
}
