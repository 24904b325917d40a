// Reader of one ".h264" record file. The file has no index: the first and
// last stamps, seeking and key-frame stepping scan the bytes for chunk tags.
// Every operation holds m_lock; ReadFrame re-enters it when it repeats.
#pragma once

#include "lib/libreelfmt/BinaryFile.h"
#include "lib/libreelfmt/ByteBuffer.h"
#include "lib/libreelfmt/RecFile.h"
#include "libreelfmt_vrel/VrelFormat.h"
#include "libreelfmt_vrel/VrelKeyScan.h"
#include "libreelfmt_vrel/VrelStatusRecord.h"

#include <cstdint>
#include <vector>

class CFileVrel : public CRecFile
{
public:
    // audioType: the plug-in's configured audio type (0: codec 0, else 1).
    explicit CFileVrel(int audioType);
    ~CFileVrel() override;

    int OpenFile(const char *path, int channel, const FilePassword *passwords, int passwordCount,
                 int openFlag) override;
    // With a data end in the header: the first key chunk, the key chunks back
    // from the last one along their back distances and the last group of
    // pictures, no walk of the chain. Else the whole open.
    int OpenSpan(const char *path, int channel) override;
    int CloseFile() override;
    int SeekBegin() override;
    int ReadFrame(FileFrame *first, FileFrame *second) override;
    int SeekIFrame(DWORD timeLow, DWORD timeHigh, int reserved) override;
    int NextIFrame(FileFrame *first, FileFrame *second) override;
    int PrevIFrame(FileFrame *first, FileFrame *second) override;

    static constexpr size_t kBufferSize = 512000;

private:
    // Opens the file, reads its header and finds the first key chunk, as
    // every open starts; 0 when they are there, else the open's result.
    int OpenHeaderAndFirstKey(const char *path, VrelKeyChunk *firstKey);
    // The rest of the open: the chain walked from the first key chunk.
    int OpenAlongChain(const VrelKeyChunk &firstKey);
    void FillFileInfo(int64_t firstStamp, int64_t lastStamp);
    // The first picture's stamp as reading from the start hands it out: a
    // damaged stamp of its own is put in line with the pictures behind it.
    int64_t FirstPlayedStamp(const VrelKeyChunk &firstKey);
    // The last picture on the recording's time line from what the header's
    // data end points to; false when that does not tell it (no data end, no
    // back distances, damage), and the chain is to be walked instead.
    bool SpanFromDataEnd(const VrelKeyChunk &firstKey, int64_t *last);
    // The chunks from the last key chunk before the data end on, whose chain
    // ends right at the data end; none are looked for before `floor`.
    bool FindLastGroup(int64_t floor, int64_t end, std::vector<ChainChunk> *chunks);
    // Where reading stops: the header's data end, else the end of the file;
    // sooner where the recording's last picture and its sound end.
    int64_t ReadLimit() const;
    // Follows the chain from the first key frame to where it ends, noting the
    // recorder's clock: the last picture on the recording's time line.
    bool WalkChain(int64_t from, int64_t *last);
    // Whether a picture whose count went back below `lastNumber`, or jumped
    // ahead of it, holds a damaged count (not another recording's, nor
    // pictures the recorder dropped).
    bool CountDamaged(const ChainChunk &picture, int64_t lastNumber) const;
    // A key chunk found by a scan, its stamp on the recording's time line.
    VrelKeyChunk Presented(VrelKeyChunk key) const;
    void ResetBuffer();
    // Why reading stopped: a read error, else the end (or damage) of the file.
    int StopResult() const { return m_file.ReadFailed() ? REELFMT_READ_ERROR : REELFMT_FAIL; }
    void FillFrames(size_t chunkAt, const VrelChunkHeader &header, int64_t pictureStamp,
                    FileFrame *first, FileFrame *second);
    void FillStatusFrame(const uint8_t *ext, size_t extLength, int64_t stamp, FileFrame *frame);
    void RefineSeek(int64_t time, VrelKeyChunk key);
    // The first key chunk of the recording from `from` on, or the last before
    // it, its stamp on the recording's time line: before the read limit, its
    // picture within the recording. A key tag inside another chunk's data or
    // an older recording's picture is passed over.
    bool RecordingKeyForward(int64_t from, VrelKeyChunk *key);
    bool RecordingKeyBackward(int64_t from, VrelKeyChunk *key);
    // Reads the key chunk at m_filePos into the buffer and hands it out; the
    // file position stays on the chunk, so a following read gives it again.
    int ReadKeyChunk(FileFrame *first, FileFrame *second);
    void RememberStepKey(const VrelKeyChunk &key);
    // Steps onto the key chunk: 0 when it is handed out, a read error, else
    // 1 when the step is to pass it over.
    int StepTo(const VrelKeyChunk &key, FileFrame *first, FileFrame *second);

    CBinaryFile m_file;
    VrelFileHeader m_header;
    int64_t m_recordingEnd = 0; // where the chain breaks; 0: at the data end
    VrelChainFormat m_chainFormat;
    CRecordingChain m_chain{m_file, m_chainFormat};
    CRecorderClock m_clock;
    int64_t m_recordingStart = 0; // behind a reused cluster at the data start
    CByteBuffer m_buffer{kBufferSize};
    int64_t m_bufferOffset = 0; // file offset of m_buffer[0]
    int64_t m_filePos = 0;      // where the next buffer fill reads
    int64_t m_chunkOffset = 0;  // the chunk last delivered
    bool m_bSteppingBack = false;
    bool m_bSteppingForward = false;
    // A seek could not read where it was to go: reads and steps answer a
    // read error until the reader is positioned anew.
    bool m_bSeekUnread = false;
    int64_t m_lastVideoStamp = 0; // audio chunks carry none of their own
    int64_t m_stepOffset = 0;     // the key chunk a step stands on
    uint64_t m_stepChunkSize = 0;
    uint32_t m_stepBackDistance = 0;
    uint8_t m_statusRecord[vrel::kMaxStatusRecordSize] = {};
};
