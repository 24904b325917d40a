// Reader of ".grec" record files: a 200-byte header, tagged chunks from
// 512 + the header's data start, and as a rule an index of key chunks at the
// header's index offset (where the data region ends).
//
// Reading goes through one 512,000-byte buffer. Seeking uses the index, or
// without one an estimate from the time plus a scan for key chunks; stepping
// without an index walks back along the back distances of the key chunks.
// Every operation holds m_lock.
#pragma once

#include "GrecFormat.h"
#include "lib/libreelfmt/BinaryFile.h"
#include "lib/libreelfmt/ByteBuffer.h"
#include "lib/libreelfmt/RecFile.h"
#include "lib/libreelfmt/RecordingChain.h"

#include <cstdint>
#include <vector>

struct GrecIndexEntry {
    int64_t llOffset = 0; // file offset of a key chunk
    int64_t llStamp = 0;
};

struct GrecHeader {
    uint8_t startBytes[6] = {}; // year - 2000, month, day, hour, minute, second
    uint32_t dwIndexOffset = 0;
    uint32_t dwDataStart = 0;
    int nAudioType = 0;
    int nStatusType = 0;
    int nAudioChannels = 0;
    int nAudioRate = 0;
    int nAudioBits = 0;
    char szText[4][20] = {}; // terminal texts, slots 0 to 3
};

// A key chunk found by a scan: where it lies and what its header says.
struct GrecKeyChunk {
    int64_t llOffset = -1;
    uint32_t dwDataLength = 0;
    uint32_t dwBackDistance = 0;
    int64_t llStamp = 0;
};

// The chunk headers of ".grec" files, for the chain walk.
class GrecChainFormat : public IChainFormat
{
public:
    size_t HeaderBytes() const override { return grec::kVideoHeaderSize; }
    bool Parse(const uint8_t *p, size_t n, int64_t offset, ChainChunk *out) const override;
    bool IsTag(const uint8_t *p, size_t n) const override;
};

class CFileH264 : public CRecFile
{
public:
    static constexpr size_t kReadBufferSize = 512000;
    static constexpr size_t kStatusBufferSize = 10240;
    static constexpr size_t kScanWindow = 32768;
    static constexpr size_t kLastStampWindow = 4096;
    // The end of the file a span open reads at once.
    static constexpr size_t kSpanTail = 8192;

    CFileH264();
    ~CFileH264() override;

    int OpenFile(const char *path, int channel, const FilePassword *passwords, int passwordCount,
                 int openFlag) override;
    // Header and index, and the key chunk the index names last: no walk.
    int OpenSpan(const char *path, int channel) override;
    int CloseFile() override;
    int SeekBegin() override;
    int ReadFrame(FileFrame *first, FileFrame *second) override;
    int SeekIFrame(DWORD timeLow, DWORD timeHigh, int reserved) override;
    int NextIFrame(FileFrame *first, FileFrame *second) override;
    int PrevIFrame(FileFrame *first, FileFrame *second) override;

    // Header audio type -> codec and parameter (0 keeps the parameter).
    static void MapAudioType(int audioType, int *codec, int *codecParam);

private:
    // Opening (GrecReader.cpp).
    bool ReadHeader();
    void ReadIndex();
    // Ends the index with its last entry that names a key chunk, and tells
    // whether entries of the recorder's may have been lost.
    void TrimIndex();
    // Checks the first entry, and those whose stamps leave the line, against
    // the key chunks they name.
    void MendIndex();
    // Whether the entry names a key chunk; its stamp is then the chunk's.
    bool CheckIndexEntry(size_t entry);
    bool CheckIndexEntryRead(size_t entry);
    // The recorder's clock along an indexed file: its key frames, and the
    // chunks around two of them whose stamps jump.
    void NoteIndexedClock();
    // Opens the file and reads its header and index, as every open starts.
    int OpenHeaderAndIndex(const char *path);
    // The index's stamps on the recording's time line.
    void PresentIndex();
    void FindRecordingStart();
    // The start date and time the header gives (not checked).
    SYSTEMTIME HeaderStart() const;
    // The span from the first stamp to the index's last entry; false when the
    // index does not give one.
    bool IndexedSpan(int64_t first, int64_t *last) const;
    // The stamp of the first picture reading from the start hands out; the
    // one given where none is found.
    int64_t FirstPlayedStamp(int64_t stamp);
    bool FindFirstStamp(int64_t *stamp);
    bool FindLastStamp(const int64_t *lastPicture, int64_t *stamp);
    // From the chunks alone: the video chunk at the data start, and the last
    // video chunk before the end of the data.
    bool ReadFirstPictureStamp(int64_t *stamp);
    bool FindLastPictureStamp(int64_t *stamp);
    void FillFileInfo();
    void SetupAudio();
    bool HasIndex() const { return !m_index.empty(); }
    // Where the recording's chunks begin: the data start, or behind a reused
    // cluster of another recording there.
    int64_t DataBegin() const
    {
        return m_llRecordingStart != 0 ? m_llRecordingStart
                                       : grec::kDataBase + m_header.dwDataStart;
    }
    // Where the data region ends: the index offset, else the end of the file;
    // sooner where the recording's chain ends.
    int64_t DataEnd() const;

    // Sequential reading (GrecReader.cpp).
    // Reading starts afresh at m_llFilePos.
    void ResetBuffer();
    // Why reading stopped: a read error, else the end (or damage) of the file.
    int StopResult() const { return m_file.ReadFailed() ? REELFMT_READ_ERROR : REELFMT_FAIL; }
    void FillFileFrame(const uint8_t *chunk, size_t headerSize, uint32_t dataLength,
                       grec::ChunkKind kind, int64_t chunkOffset, FileFrame *frame);

    // Seeking and stepping (GrecReaderSeek.cpp).
    size_t FindIndexEntry(size_t first, size_t last, int64_t time) const;
    bool ReadKeyHeader(int64_t offset, GrecKeyChunk *key) const;
    bool FindKeyForward(int64_t from, GrecKeyChunk *key) const;
    bool FindKeyBackward(int64_t from, GrecKeyChunk *key) const;
    // The same, passing over key chunks whose pictures lie outside the
    // recording (another's, on a reused card): a seek lands on none of them.
    bool FindRecordingKeyForward(int64_t from, GrecKeyChunk *key) const;
    bool FindRecordingKeyBackward(int64_t from, GrecKeyChunk *key) const;
    void SeekWithoutIndex(int64_t time, int64_t position);
    void RefineSeek(int64_t time, GrecKeyChunk key);
    // Hands out the key frame at offset and makes reading go on from it;
    // false, the read position left as it was, when none of the recording's
    // stands there whole.
    bool ReadKeyChunk(int64_t offset, FileFrame *frame, uint32_t *backDistance);
    void RememberKey(const GrecKeyChunk &key);
    // The key chunk before the one a backward step stands on (no index).
    bool FindPreviousStepKey(int64_t *offset) const;

    CBinaryFile m_file;
    GrecHeader m_header;
    // The chunk header at offset 512, read with the file header.
    uint8_t m_firstChunkHead[grec::kVideoHeaderSize] = {};
    bool m_bFirstChunkHead = false;
    std::vector<GrecIndexEntry> m_index;
    size_t m_nIndexCursor = 0;
    uint32_t m_dwIndexCount = 0; // the entry count the index head records
    // Every entry the recorder wrote was kept: else the chain behind the last
    // one is walked for the key chunks it names.
    bool m_bIndexWhole = true;

    GrecChainFormat m_chainFormat;
    CRecordingChain m_chain{m_file, m_chainFormat};
    CRecorderClock m_clock;
    int64_t m_llRecordingStart = 0;    // 0: the data start
    int64_t m_llChainEnd = 0;          // where the recording's chain breaks; 0: at the data end
    int64_t m_firstWalkedPicture = -1; // the first picture a walk without index met; -1: none

    CByteBuffer m_buffer{kReadBufferSize};
    int64_t m_llFilePos = 0;     // where the next chunk starts
    int64_t m_llChunkOffset = 0; // the chunk last delivered

    bool m_bSteppingBack = false;
    bool m_bSteppingForward = false;
    // A seek could not read where it was to go: reads and steps answer a
    // read error until the reader is positioned anew.
    bool m_bSeekUnread = false;
    // Frame traces, decided once per open file: asking the environment per frame is costly.
    bool m_bTraceFrames = false;
    int64_t m_llLastStamp = 0; // the last video or audio frame delivered

    // Stepping without an index: the key chunk last stepped to.
    int64_t m_llKeyOffset = 0;
    int64_t m_llKeySize = 0; // data length + 32
    uint32_t m_dwKeyBackDistance = 0;

    CByteBuffer m_statusBuffer{kStatusBufferSize};
};
