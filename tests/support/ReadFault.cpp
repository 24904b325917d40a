/*
 * Replaces read, pread, pread64, readdir and readdir64 so that reads of one chosen file or folder
 * fail with EIO. ReadFault_SetStretch, or the environment at load time, stores the resolved path
 * and the failing range in the shared Fault. Each wrapper asks IsArmedFd, through /proc/self/fd,
 * whether its descriptor names that path, then trims or fails the request, and otherwise forwards
 * it to the next definition. For folders, after counts listed entries rather than bytes, and
 * ReadFault_Count reports how many requests were failed.
 */
#include "ReadFault.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace
{

// Fixed buffers: this runs inside every read of the process, so it must not
// allocate.
struct Fault {
    // path, after and until are read and written only while this lock is held.
    std::mutex lock;
    char path[PATH_MAX] = {};
    long long after = 0;
    long long until = LLONG_MAX; // the failing bytes end here
    std::atomic<bool> armed{false};
    std::atomic<int> count{0};
};

Fault &TheFault()
{
    static Fault fault;
    return fault;
}

template <typename Fn> Fn Next(const char *name)
{
    // RTLD_NEXT finds the next definition after this library's own, so a wrapper can forward a
    // call without calling itself.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// True when the descriptor stands for the armed path; until is optional.
bool IsArmedFd(int fd, long long *after, long long *until = nullptr)
{
    Fault &fault = TheFault();
    if (!fault.armed.load(std::memory_order_acquire) || fd < 0)
        return false;
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    // readlink does not add a terminator, so one byte is kept free for it. A descriptor whose link
    // cannot be read counts as not armed.
    const ssize_t n = readlink(link, target, sizeof(target) - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    std::lock_guard<std::mutex> hold(fault.lock);
    if (std::strcmp(target, fault.path) != 0)
        return false;
    *after = fault.after;
    if (until)
        *until = fault.until;
    return true;
}

// How much of a read of count bytes at offset may go through: all of it, the
// bytes before the failing ones, or -1 when it starts on a failing byte.
long long AllowedBytes(long long offset, size_t count, long long after, long long until)
{
    // Take after 100 and until 200. A 50-byte read at 40 ends at 90 and passes whole, a 100-byte
    // read at 40 is trimmed to 60 bytes, a read at 150 fails, and a read at 200 passes.
    const long long end = offset + static_cast<long long>(count);
    if (end <= after || offset >= until)
        return static_cast<long long>(count);
    return offset >= after ? -1 : after - offset;
}

int Fail()
{
    TheFault().count.fetch_add(1);
    errno = EIO;
    return -1;
}

// Entries listed so far per armed folder stream; one stream at a time.
std::atomic<DIR *> g_listing{nullptr};
std::atomic<long long> g_listed{0};

template <typename Entry> Entry *ReadDir(DIR *dir, Entry *(*next)(DIR *))
{
    long long after = 0;
    if (IsArmedFd(dirfd(dir), &after)) {
        // A different stream restarts the count, so listing two armed streams alternately keeps
        // resetting it.
        if (g_listing.exchange(dir) != dir)
            g_listed = 0;
        // Once after entries have been handed out, the next call returns nullptr with errno set to
        // EIO.
        if (g_listed >= after) {
            Fail();
            return nullptr;
        }
        ++g_listed;
    }
    return next(dir);
}

__attribute__((constructor)) void ArmFromEnvironment()
{
    const char *path = std::getenv("CORVANE_READ_FAULT_PATH");
    const char *after = std::getenv("CORVANE_READ_FAULT_AFTER");
    const char *length = std::getenv("CORVANE_READ_FAULT_LENGTH");
    // A missing AFTER value means 0, and a missing or empty LENGTH means -1, which makes the
    // failing bytes run to the end.
    if (path && *path)
        ReadFault_SetStretch(path, after ? std::atoll(after) : 0,
                             length && *length ? std::atoll(length) : -1);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void ReadFault_SetStretch(const char *path, long long from,
                                                                 long long length)
{
    Fault &fault = TheFault();
    std::lock_guard<std::mutex> hold(fault.lock);
    // The fault is disarmed first so that no wrapper matches while the fields change, and the
    // counters are reset.
    fault.armed.store(false, std::memory_order_release);
    fault.count = 0;
    g_listing = nullptr;
    g_listed = 0;
    // A null path, or one realpath cannot resolve, leaves the fault disarmed. A resolved path is
    // stored in the canonical form that the /proc links are compared against.
    if (!path || !realpath(path, fault.path))
        return;
    fault.after = from;
    // A negative length, or one whose end would overflow, runs the stretch to LLONG_MAX; otherwise
    // from 10 with length 5 gives until 15.
    fault.until = length < 0 || from > LLONG_MAX - length ? LLONG_MAX : from + length;
    fault.armed.store(true, std::memory_order_release);
}

__attribute__((visibility("default"))) void ReadFault_Set(const char *path, long long after)
{
    ReadFault_SetStretch(path, after, -1);
}

__attribute__((visibility("default"))) int ReadFault_Count(void)
{
    return TheFault().count.load();
}

__attribute__((visibility("default"))) ssize_t pread(int fd, void *buffer, size_t count,
                                                     off_t offset)
{
    // The variable is static, so the dlsym lookup runs only on the first call.
    static const auto next = Next<ssize_t (*)(int, void *, size_t, off_t)>("pread");
    long long after = 0;
    long long until = 0;
    if (IsArmedFd(fd, &after, &until)) {
        const long long allowed = AllowedBytes(offset, count, after, until);
        if (allowed < 0)
            return Fail();
        count = static_cast<size_t>(allowed);
    }
    return next(fd, buffer, count, offset);
}

__attribute__((visibility("default"))) ssize_t pread64(int fd, void *buffer, size_t count,
                                                       off_t offset)
{
    return pread(fd, buffer, count, offset);
}

__attribute__((visibility("default"))) ssize_t read(int fd, void *buffer, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, void *, size_t)>("read");
    long long after = 0;
    long long until = 0;
    if (IsArmedFd(fd, &after, &until)) {
        // A plain read has no offset, so the current file position stands in for it. When lseek
        // fails, the read goes through unchanged.
        const off_t at = lseek(fd, 0, SEEK_CUR);
        if (at >= 0) {
            const long long allowed = AllowedBytes(at, count, after, until);
            if (allowed < 0)
                return Fail();
            count = static_cast<size_t>(allowed);
        }
    }
    return next(fd, buffer, count);
}

__attribute__((visibility("default"))) struct dirent *readdir(DIR *dir)
{
    static const auto next = Next<struct dirent *(*)(DIR *)>("readdir");
    return ReadDir(dir, next);
}

__attribute__((visibility("default"))) struct dirent64 *readdir64(DIR *dir)
{
    static const auto next = Next<struct dirent64 *(*)(DIR *)>("readdir64");
    return ReadDir(dir, next);
}

} // extern "C"
