// A record file opened read-only, read at explicit offsets. The reader keeps
// its own notion of the current position, so scans never lose it.
#pragma once

#include <cstddef>
#include <cstdint>

class CVrelFileIo
{
public:
    CVrelFileIo() = default;
    ~CVrelFileIo() { Close(); }
    CVrelFileIo(const CVrelFileIo &) = delete;
    CVrelFileIo &operator=(const CVrelFileIo &) = delete;

    bool Open(const char *path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int64_t Size() const { return m_size; }

    // Reads up to count bytes at offset; the number read (0 at the end, on a
    // negative offset or on an error).
    size_t ReadAt(int64_t offset, void *buffer, size_t count) const;

private:
    int m_fd = -1;
    int64_t m_size = 0;
};
