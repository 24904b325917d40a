#include "lib/libreelfmt/BinaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CBinaryFile::Open(const char *path)
{
    Close();
    if (!path)
        return false;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_llSize = st.st_size;
    return true;
}

void CBinaryFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_llSize = 0;
    m_bReadFailed = false;
}

size_t CBinaryFile::ReadAt(int64_t offset, void *buffer, size_t count) const
{
    if (m_fd < 0 || offset < 0 || !buffer)
        return 0;
    size_t done = 0;
    auto *out = static_cast<char *>(buffer);
    while (done < count) {
        ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_bReadFailed = true;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}
