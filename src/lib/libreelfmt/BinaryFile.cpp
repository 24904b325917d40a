#include "lib/libreelfmt/BinaryFile.h"

#include "lib/libreelfmt/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CBinaryFile::Open(const char *path, const COpenFolder *folder)
{
    Close();
    if (!path)
        return false;
    const char *name = path;
    int at = folder ? folder->Locate(path, &name) : -1;
    if (at < 0) {
        at = AT_FDCWD;
        name = path;
    }
    int fd = ::openat(at, name, O_RDONLY | O_CLOEXEC);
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
    m_nTailFill = 0;
    m_bHeadRead = false;
}

void CBinaryFile::ReadTailAtOnce(size_t bytes)
{
    m_nTail = bytes;
    m_nTailFill = 0;
}

void CBinaryFile::ReadHeadAtOnce(size_t bytes)
{
    m_nHead = bytes;
    m_bHeadRead = false;
}

size_t CBinaryFile::ReadAt(int64_t offset, void *buffer, size_t count) const
{
    if (m_fd < 0 || offset < 0 || !buffer)
        return 0;
    if (ReadFromHead(offset, buffer, count))
        return count;
    size_t done = 0;
    if (ReadFromTail(offset, buffer, count, &done))
        return done;
    return ReadDirect(offset, buffer, count);
}

bool CBinaryFile::ReadFromTail(int64_t offset, void *buffer, size_t count, size_t *done) const
{
    const int64_t tailAt = std::max<int64_t>(0, m_llSize - static_cast<int64_t>(m_nTail));
    if (m_nTail == 0 || offset < tailAt)
        return false;
    if (m_nTailFill == 0) {
        // A byte more than the file held at its open tells that it ends there.
        const size_t want = static_cast<size_t>(m_llSize - tailAt) + 1;
        bool failed = false;
        const size_t got = ReadRaw(tailAt, m_tail.Of(want), want, &failed, true);
        // A file that changed since its open, or an error in bytes the
        // request may not need: the request alone answers as it would have.
        if (failed || got + 1 != want)
            return false;
        m_nTailFill = got;
    }
    const size_t from = static_cast<size_t>(offset - tailAt);
    *done = from < m_nTailFill ? std::min(count, m_nTailFill - from) : 0;
    if (*done > 0)
        std::memcpy(buffer, m_tail.bytes.get() + from, *done);
    return true;
}

bool CBinaryFile::ReadFromHead(int64_t offset, void *buffer, size_t count) const
{
    // Only requests the head holds whole: one that reaches past it, or past
    // the end of a shorter file, is read on its own and ends as it would.
    const int64_t head = std::min<int64_t>(static_cast<int64_t>(m_nHead), m_llSize);
    if (count == 0 || offset + static_cast<int64_t>(count) > head)
        return false;
    if (!m_bHeadRead) {
        const auto want = static_cast<size_t>(head);
        bool failed = false;
        // A file cut since its open, or an error: the request alone answers.
        if (ReadRaw(0, m_head.Of(want), want, &failed) != want || failed)
            return false;
        m_bHeadRead = true;
    }
    std::memcpy(buffer, m_head.bytes.get() + offset, count);
    return true;
}

size_t CBinaryFile::ReadDirect(int64_t offset, void *buffer, size_t count) const
{
    bool failed = false;
    const size_t done = ReadRaw(offset, buffer, count, &failed);
    if (failed) {
        m_bReadFailed = true;
        ++m_nFailedReads;
    }
    return done;
}

size_t CBinaryFile::ReadRaw(int64_t offset, void *buffer, size_t count, bool *failed,
                            bool endAtSize) const
{
    size_t done = 0;
    auto *out = static_cast<char *>(buffer);
    while (done < count) {
        ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *failed = true;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
        // A short read that ends where the file did at its open is the end:
        // asking again would cost another call to learn it.
        if (endAtSize && done < count && offset + static_cast<int64_t>(done) >= m_llSize)
            break;
    }
    return done;
}
