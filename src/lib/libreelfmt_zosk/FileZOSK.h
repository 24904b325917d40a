// Reader of one ".svr" record file: frames are read one by one behind their
// frame headers; seeking and key-frame stepping use the index alone. Each
// reader is used by one thread at a time, so it takes no lock.
#pragma once

#include "lib/libreelfmt/BinaryFile.h"
#include "lib/libreelfmt/RecFile.h"
#include "libreelfmt_zosk/ZoskFormat.h"

#include <cstdint>
#include <vector>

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
    // A frame header no recorder writes: reading cannot follow it.
    bool IsDamaged(const SvrFrameHeader &header, int64_t at) const;
    // The first index entry behind a file offset; the index size when none.
    size_t EntryAfter(int64_t offset) const;
    // A header left unfinished (a recorder that lost power): the first and
    // last pictures are found by walking the frames.
    void WalkPictures(int64_t *first, int64_t *last);
    int64_t FileSize() const;

    // Reads at the read position and moves it on by what was read.
    size_t ReadOn(void *buffer, size_t count);
    // Why reading stopped: a read error, else the end (or damage) of the file.
    int StopResult() const { return m_file.ReadFailed() ? REELFMT_READ_ERROR : REELFMT_FAIL; }

    CBinaryFile m_file;
    int64_t m_llReadPos = 0; // where the next frame header is read
    SvrFileHeader m_header;
    std::vector<SvrIndexEntry> m_index;
    size_t m_cursor = 0;   // the number of the next key frame in the index
    int64_t m_readEnd = 0; // where an older recording's frames start; 0: none
    std::vector<uint8_t> m_buffer;
};
