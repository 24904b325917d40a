// Reader of one ".svr" record file: frames are read one by one behind their
// frame headers; seeking and key-frame stepping use the index alone. Each
// reader is used by one thread at a time, so it takes no lock.
#pragma once

#include "lib/libreelfmt/BinaryFile.h"
#include "lib/libreelfmt/ByteBuffer.h"
#include "lib/libreelfmt/RecFile.h"
#include "lib/libreelfmt/RecordingChain.h"
#include "libreelfmt_zosk/ZoskFormat.h"

#include <cstdint>
#include <vector>

// The frame headers of ".svr" files, for the chain walk.
class ZoskChainFormat : public IChainFormat
{
public:
    size_t HeaderBytes() const override { return zosk::kFrameHeaderSize; }
    bool Parse(const uint8_t *p, size_t n, int64_t offset, ChainChunk *out) const override;
    bool IsTag(const uint8_t *p, size_t n) const override;
};

class CFileZOSK : public CRecFile
{
public:
    CFileZOSK();
    ~CFileZOSK() override;

    int OpenFile(const char *path, int channel, const FilePassword *passwords, int passwordCount,
                 int openFlag) override;
    int CloseFile() override;
    int SeekBegin() override;
    int ReadFrame(FileFrame *first, FileFrame *second) override;
    int SeekIFrame(DWORD timeLow, DWORD timeHigh, int reserved) override;
    int NextIFrame(FileFrame *first, FileFrame *second) override;
    int PrevIFrame(FileFrame *first, FileFrame *second) override;

private:
    // Reads the frame at the index entry and leaves the cursor behind it.
    int ReadIndexedFrame(size_t entry, FileFrame *first, FileFrame *second);
    // A key frame of this recording, as a step may hand out.
    int NoStepResult(uint64_t failedBefore) const;
    // The key picture of the recording an index entry names, for a step:
    // OK, the read error, or FAIL where there is none (the entry is then
    // passed by later steps).
    int StepTo(size_t entry, FileFrame *first, FileFrame *second);
    void AwaitKeyAtMovedStart();
    bool IsStepKeyFrame(const FileFrame &frame) const;
    // The first index entry behind a file offset; the index size when none.
    size_t EntryAfter(int64_t offset) const;
    // Follows the chain from the data start (a header left unfinished by a
    // recorder that lost power), or along the index (a finished one) to the
    // picture the header names last, noting the recorder's clock. The first
    // and last pictures on the recording's time line; false when it holds none.
    bool WalkChain(bool finished, int64_t *first, int64_t *last);
    // Whether the recording's first picture (else its first sound or status)
    // lies near the first stamp the header gives, or nothing is found to tell.
    bool StartsAsTheHeaderSays();
    // The stamp of the first picture reading from the start hands out; false
    // where none comes soon.
    bool FirstPlayedStamp(int64_t *stamp);
    int64_t FileSize() const;

    // Reads at the read position and moves it on by what was read.
    size_t ReadOn(void *buffer, size_t count);
    // Why reading stopped: a read error, else the end (or damage) of the file.
    int StopResult() const { return m_file.ReadFailed() ? REELFMT_READ_ERROR : REELFMT_FAIL; }

    CBinaryFile m_file;
    int64_t m_llReadPos = 0; // where the next frame header is read
    SvrFileHeader m_header;
    std::vector<SvrIndexEntry> m_index;
    std::vector<size_t> m_entriesInFileOrder; // m_index's entries by offset
    // Entries a step read and passed over (no key picture of the recording
    // there): the next steps pass them without reading them again.
    std::vector<bool> m_passedEntries;
    int64_t m_recordingStart = 0;   // behind a reused cluster at the data start
    size_t m_cursor = 0;            // the number of the next key frame in the index
    int64_t m_readEnd = 0;          // where the recording's chain ends; 0: not known
    int64_t m_lastPictureStamp = 0; // of the last picture read, for sound and status
    int64_t m_frameAt = 0;          // where the frame read last starts
    ZoskChainFormat m_chainFormat;
    CRecordingChain m_chain{m_file, m_chainFormat};
    CRecorderClock m_clock;
    CByteBuffer m_buffer{zosk::kFrameBufferSize};
};
