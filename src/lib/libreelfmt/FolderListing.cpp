#include "lib/libreelfmt/FolderListing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The same character, letter case ignored. Most pairs a day folder's
// thousands of names bring are equal bytes or ASCII non-letters, which the
// locale's case rules leave alone: they are told apart without asking it.
bool SameLetter(char a, char b)
{
    const auto x = static_cast<unsigned char>(a);
    const auto y = static_cast<unsigned char>(b);
    if (x == y)
        return true;
    if (x < 0x80 && y < 0x80 && !IsAsciiLetter(x) && !IsAsciiLetter(y))
        return false;
    return std::tolower(x) == std::tolower(y);
}

bool MatchFrom(const char *p, const char *n)
{
    // Iterative match with back-tracking to the last "*".
    const char *star = nullptr;
    const char *resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && SameLetter(*p, *n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == '\0';
}

// The most entries room is made for ahead of a listing.
constexpr size_t kMostRoom = size_t{1} << 20;

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

bool MatchWildcard(const char *pattern, const char *name)
{
    if (!pattern || !name)
        return false;
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0)
        return true;
    if (MatchFrom(pattern, name))
        return true;
    // "x*.*" style patterns also take names without an extension.
    size_t len = std::strlen(pattern);
    if (len >= 2 && std::strcmp(pattern + len - 2, ".*") == 0 && !std::strchr(name, '.')) {
        std::string head(pattern, len - 2);
        return MatchFrom(head.c_str(), name);
    }
    return false;
}

bool ListFolderEntries(const std::string &folder, const char *pattern,
                       std::vector<FolderEntry> &entries, bool *readFailed)
{
    std::string dirPath = folder.empty() ? std::string(".") : folder;
    std::unique_ptr<DIR, DirCloser> dir(opendir(dirPath.c_str()));
    if (!dir) {
        // A folder the user may not read is as lost to the listing as one
        // the card fails on; one that is not there is not.
        if (readFailed && (errno == EIO || errno == EACCES || errno == EPERM))
            *readFailed = true;
        return false;
    }
    std::vector<FolderEntry> found;
    // Room for the entries at once, as the folder's size suggests (a
    // recording's name takes more than 32 bytes of it; shorter names grow
    // the room): a day folder's tens of thousands would move and fault in
    // fresh pages at each growth.
    struct stat folderStat {
    };
    if (fstat(dirfd(dir.get()), &folderStat) == 0 && folderStat.st_size > 0)
        found.reserve(std::min<size_t>(static_cast<size_t>(folderStat.st_size) / 32, kMostRoom));
    for (;;) {
        // readdir answers null both at the end and on an error; errno tells.
        errno = 0;
        struct dirent *ent = readdir(dir.get());
        if (!ent) {
            if (errno != 0 && readFailed)
                *readFailed = true;
            break;
        }
        if (std::strcmp(ent->d_name, ".") == 0 || std::strcmp(ent->d_name, "..") == 0)
            continue;
        if (!MatchWildcard(pattern, ent->d_name))
            continue;
        FolderEntry entry;
        entry.name = ent->d_name;
        if (ent->d_type == DT_DIR) {
            entry.isFolder = true;
        } else if (ent->d_type == DT_LNK || ent->d_type == DT_UNKNOWN) {
            struct stat st {
            };
            std::string full = JoinPath(folder, entry.name);
            entry.isFolder = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        found.push_back(std::move(entry));
    }
    std::sort(found.begin(), found.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    if (entries.empty())
        entries = std::move(found);
    else
        entries.insert(entries.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
    return true;
}

char PathSeparatorOf(const std::string &path)
{
    return path.find('\\') != std::string::npos ? '\\' : '/';
}

std::string JoinPath(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    char last = folder.back();
    if (last == '/' || last == '\\')
        return folder + name;
    return folder + PathSeparatorOf(folder) + name;
}

const char *FileNamePart(const char *path)
{
    if (!path)
        return nullptr;
    const char *slash = std::strrchr(path, '/');
    if (slash)
        return slash + 1;
    const char *backslash = std::strrchr(path, '\\');
    if (backslash)
        return backslash + 1;
    return nullptr;
}

bool EndsWithNoCase(const char *text, const char *suffix)
{
    if (!text || !suffix)
        return false;
    size_t lt = std::strlen(text);
    size_t ls = std::strlen(suffix);
    if (ls > lt)
        return false;
    return strcasecmp(text + lt - ls, suffix) == 0;
}

COpenFolder::COpenFolder(const std::string &path) : m_path(path)
{
    if (!m_path.empty() && m_path.back() == '/')
        m_fd = open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

COpenFolder::~COpenFolder()
{
    if (m_fd >= 0)
        close(m_fd);
}

int COpenFolder::Locate(const char *path, const char **name) const
{
    if (m_fd < 0 || !path || std::strncmp(path, m_path.c_str(), m_path.size()) != 0)
        return -1;
    const char *rest = path + m_path.size();
    if (!*rest || std::strchr(rest, '/'))
        return -1;
    *name = rest;
    return m_fd;
}
