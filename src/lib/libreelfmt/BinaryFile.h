// A record file opened for reading, addressed by absolute 64-bit offsets.
// Owns its descriptor; closing is idempotent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class COpenFolder;

class CBinaryFile
{
public:
    CBinaryFile() = default;
    ~CBinaryFile() { Close(); }
    CBinaryFile(const CBinaryFile &) = delete;
    CBinaryFile &operator=(const CBinaryFile &) = delete;

    // A path of a file right in folder (when given) is looked up there.
    bool Open(const char *path, const COpenFolder *folder = nullptr);
    // Reads that lie in the last `bytes` of the file are served from one
    // read of them, made at the first such read (0, the default: each read
    // on its own). An index and the chunks it names last lie there together:
    // an open that reads those costs one system call. Kept across opens.
    void ReadTailAtOnce(size_t bytes);
    // Reads that lie wholly in the first `bytes` of the file are served from
    // one read of them, made at the first such read (0, the default: each
    // read on its own). A header read that takes in the first chunk's
    // header answers the later look at that chunk. Kept across opens.
    void ReadHeadAtOnce(size_t bytes);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // Size at open time.
    int64_t Size() const { return m_llSize; }
    // Reads up to count bytes at offset; returns the bytes read (0 at the end,
    // on an error or for a negative offset).
    size_t ReadAt(int64_t offset, void *buffer, size_t count) const;
    // True when a ReadAt since the open or the last ClearReadFailed stopped
    // at an I/O error rather than at the end of the file. It stays set across
    // later reads: a scan that reads on past a failed window must not take
    // what it missed for the end of the recording.
    bool ReadFailed() const { return m_bReadFailed; }
    // A reader clears it when one of its calls begins.
    void ClearReadFailed() { m_bReadFailed = false; }
    // How many reads failed since the open, never cleared: a call that
    // clears the flag on its way still tells whether any read of it failed.
    uint64_t FailedReads() const { return m_nFailedReads; }

private:
    size_t ReadDirect(int64_t offset, void *buffer, size_t count) const;
    // Up to count bytes at offset; *failed set on an I/O error. endAtSize:
    // a short read at the size of the open ends it.
    size_t ReadRaw(int64_t offset, void *buffer, size_t count, bool *failed,
                   bool endAtSize = false) const;
    // The bytes of [offset, offset + count) from the tail read; false when
    // the request is read on its own.
    bool ReadFromTail(int64_t offset, void *buffer, size_t count, size_t *done) const;
    // The same from the head read; false when the request is read on its own.
    bool ReadFromHead(int64_t offset, void *buffer, size_t count) const;

    // Room for a read at once, kept across opens and never cleared: a read
    // fills what is looked at.
    struct ReadRoom {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
        uint8_t *Of(size_t count)
        {
            if (count > size) {
                bytes = std::make_unique_for_overwrite<uint8_t[]>(count);
                size = count;
            }
            return bytes.get();
        }
    };

    int m_fd = -1;
    int64_t m_llSize = 0;
    mutable bool m_bReadFailed = false;
    mutable uint64_t m_nFailedReads = 0;

    size_t m_nTail = 0;
    mutable ReadRoom m_tail;
    mutable size_t m_nTailFill = 0; // 0: not read yet

    size_t m_nHead = 0;
    mutable ReadRoom m_head;
    mutable bool m_bHeadRead = false;
};
