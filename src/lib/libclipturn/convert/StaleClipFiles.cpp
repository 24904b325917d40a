/*
 * Deletes temporary clip files that a killed conversion left behind. Names are matched first; each
 * match is then opened without following links and locked with a non-blocking exclusive flock. The
 * lock can only be taken when no writer holds the lock that LockClipBeingWritten takes. The name
 * must still refer to the opened file before it is unlinked.
 */
#include "StaleClipFiles.h"

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char kClipSuffix[] = ".avi";
constexpr char kTempMark[] = ".tmp";
constexpr size_t kTempLetters = 6;

// "<name>.avi.tmp" and six letters or digits, as the writer names them.
bool IsTemporaryClipName(const char *name)
{
    // For example "a.avi.tmpAb12cd": the name must be longer than 14 characters, ".tmp" must match
    // exactly, and ".avi" is compared without regard to case.
    const std::string text(name);
    const size_t tail = sizeof(kTempMark) - 1 + kTempLetters;
    const size_t clip = sizeof(kClipSuffix) - 1;
    if (text.size() <= tail + clip)
        return false;
    const size_t mark = text.size() - tail;
    if (text.compare(mark, sizeof(kTempMark) - 1, kTempMark) != 0)
        return false;
    for (size_t i = mark + sizeof(kTempMark) - 1; i < text.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(text[i])))
            return false;
    }
    return strncasecmp(text.c_str() + mark - clip, kClipSuffix, clip) == 0;
}

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

bool LockClipBeingWritten(int fd)
{
    // The lock lasts while the open file description does, so a killed writer's lock ends with its
    // process.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void RemoveStaleClipFiles(const std::string &clipPath)
{
    const size_t slash = clipPath.rfind('/');
    // The folder keeps its trailing slash; a path with no slash means the current directory.
    const std::string folder = slash == std::string::npos ? "." : clipPath.substr(0, slash + 1);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir.get());
    while (const dirent *entry = ::readdir(dir.get())) {
        if (!IsTemporaryClipName(entry->d_name))
            continue;
        // Not followed if it is a link; a file a conversion writes is locked.
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {
        };
        struct stat named {
        };
        // The locking step fails while a writer holds its lock. The device and inode check skips a
        // name that was renamed or replaced after it was opened.
        const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                           ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        if (stale)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
}
