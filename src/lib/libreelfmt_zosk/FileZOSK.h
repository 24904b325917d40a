// Reader of one ".svr" record file: frames are read one by one behind their
// frame headers; seeking and key-frame stepping use the index alone. Each
// reader is used by one thread at a time, so it takes no lock.
#pragma once

#include "lib/libreelfmt/RecFile.h"
#include "libreelfmt_zosk/ZoskFormat.h"

#include <cstdint>
#include <cstdio>
#include <memory>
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

    using FileHandle = std::unique_ptr<FILE, int (*)(FILE *)>;
    FileHandle m_file{nullptr, &std::fclose};
    SvrFileHeader m_header;
    std::vector<SvrIndexEntry> m_index;
    size_t m_cursor = 0;   // the number of the next key frame in the index
    int64_t m_readEnd = 0; // where an older recording's frames start; 0: none
    std::vector<uint8_t> m_buffer;
};
