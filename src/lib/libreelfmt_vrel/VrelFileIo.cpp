/*
 * Wraps a POSIX descriptor for positioned reads: Open accepts only regular files and records their
 * size once, and ReadAt uses pread, so no shared file offset moves between calls.
 */
#include "libreelfmt_vrel/VrelFileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CVrelFileIo::Open(const char *path)
{
    Close();
    if (!path)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = info.st_size;
    return true;
}

void CVrelFileIo::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

size_t CVrelFileIo::ReadAt(int64_t offset, void *buffer, size_t count) const
{
    if (m_fd < 0 || offset < 0)
        return 0;
    size_t done = 0;
    auto *out = static_cast<unsigned char *>(buffer);
    // pread may return fewer bytes than asked; the loop keeps reading, retries on EINTR and stops
    // at end of file or on an error, returning the partial count.
    while (done < count) {
        const ssize_t n = ::pread(m_fd, out + done, count - done, offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}
