/*
 * Puts a byte budget on writes to the files of one folder, so tests can watch a program run out of
 * disk space. The executable defines its own write, pwritev and fwrite; each one finds the libc
 * version through dlsym with RTLD_NEXT. A ScopedFullFolder constructor sets the folder prefix, the
 * byte budget and the refusal count under g_lock, then raises g_active. While g_active is set,
 * each wrapper looks up the descriptor's path and checks it against the folder. For a match it
 * asks Take for a share of the budget and passes only that many bytes on.
 */
#include "FullFolder.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace
{

// Read without the lock on every write, so while no ScopedFullFolder is alive a write costs one
// atomic load and no lock.
std::atomic<bool> g_active{false};
std::mutex g_lock;
std::string g_folder;   // g_lock
size_t g_bytesLeft = 0; // g_lock
int g_refused = 0;      // g_lock

// Resolves the descriptor through its /proc/self/fd link; readlink does not end the text with a
// null, so n is its length. g_folder ends in '/', so a folder /t/a matches /t/a/f but not /t/ab/f.
bool UnderFolder(int fd)
{
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof(target) - 1);
    if (n <= 0)
        return false;
    const std::string path(target, size_t(n));
    std::lock_guard<std::mutex> guard(g_lock);
    return path.compare(0, g_folder.size(), g_folder) == 0;
}

// How many of count bytes a file under the folder takes now; errno is
// ENOSPC when none.
size_t Take(size_t count)
{
    // Example: with 4 bytes left, a 10-byte request takes 4, leaves 0 and counts one refusal; the
    // next 10-byte request takes 0 and sets ENOSPC.
    std::lock_guard<std::mutex> guard(g_lock);
    const size_t taken = std::min(count, g_bytesLeft);
    g_bytesLeft -= taken;
    if (taken < count)
        ++g_refused;
    if (taken == 0)
        errno = ENOSPC;
    return taken;
}

// RTLD_NEXT skips this program's own definition and returns the next one, the C library's.
template <typename Fn> Fn Real(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

ScopedFullFolder::ScopedFullFolder(const QString &folder, size_t bytesLeft)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // canonicalPath resolves links the same way the /proc link does, so the prefixes compare
    // equal; the folder has to exist at this point.
    g_folder = QDir(folder).canonicalPath().toStdString() + '/';
    g_bytesLeft = bytesLeft;
    g_refused = 0;
    g_active = true;
}

ScopedFullFolder::~ScopedFullFolder()
{
    // Only the flag drops; the refusal count stays as it was.
    g_active = false;
}

int ScopedFullFolder::Refused() const
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_refused;
}

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void *data,
                                                                size_t count)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    // Resolved once, on the first call through this wrapper.
    static const Write real = Real<Write>("write");
    // Zero-length writes go straight through and never count as refused.
    if (!g_active || count == 0 || !UnderFolder(fd))
        return real(fd, data, count);
    const size_t taken = Take(count);
    // A partial budget turns into a short write, as a nearly full disk gives.
    return taken == 0 ? -1 : real(fd, data, taken);
}

extern "C" __attribute__((visibility("default"))) ssize_t pwritev(int fd, const iovec *parts,
                                                                  int count, off_t offset)
{
    using Pwritev = ssize_t (*)(int, const iovec *, int, off_t);
    static const Pwritev real = Real<Pwritev>("pwritev");
    if (!g_active || !UnderFolder(fd))
        return real(fd, parts, count, offset);
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += parts[i].iov_len;
    size_t taken = Take(total);
    // An empty vector writes nothing and reports 0 without calling the real function.
    if (taken == 0)
        return total == 0 ? 0 : -1;
    // Cuts the vector down to its first taken bytes. For example, parts of 3 and 5 bytes with 4
    // taken become parts of 3 and 1.
    std::vector<iovec> first;
    for (int i = 0; i < count && taken > 0; ++i) {
        const size_t n = std::min(taken, parts[i].iov_len);
        first.push_back({parts[i].iov_base, n});
        taken -= n;
    }
    return real(fd, first.data(), int(first.size()), offset);
}

extern "C" __attribute__((visibility("default"))) size_t fwrite(const void *data, size_t size,
                                                                size_t items, FILE *stream)
{
    using Fwrite = size_t (*)(const void *, size_t, size_t, FILE *);
    static const Fwrite real = Real<Fwrite>("fwrite");
    if (!g_active || size == 0 || items == 0 || !UnderFolder(fileno(stream)))
        return real(data, size, items, stream);
    // Rounds down to whole items. With size 4, 3 items and 10 bytes left, Take uses up all 10 but
    // only 2 items (8 bytes) are written.
    const size_t taken = Take(size * items) / size;
    return taken == 0 ? 0 : real(data, size, taken, stream);
}
