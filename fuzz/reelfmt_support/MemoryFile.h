// A file that lives in memory; readers open it by its /proc path, so a run
// writes nothing to disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

class MemoryFile
{
public:
    MemoryFile(const char *name, const std::vector<uint8_t> &bytes)
    {
        m_fd = memfd_create(name, 0);
        if (m_fd < 0)
            return;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~MemoryFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    // Empty when the file could not be made.
    const std::string &Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};
