// A record file opened for reading, addressed by absolute 64-bit offsets.
// Owns its descriptor; closing is idempotent.
#pragma once

#include <cstddef>
#include <cstdint>

class CBinaryFile
{
public:
    CBinaryFile() = default;
    ~CBinaryFile() { Close(); }
    CBinaryFile(const CBinaryFile &) = delete;
    CBinaryFile &operator=(const CBinaryFile &) = delete;

    bool Open(const char *path);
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

private:
    int m_fd = -1;
    int64_t m_llSize = 0;
    mutable bool m_bReadFailed = false;
};
