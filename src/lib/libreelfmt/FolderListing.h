// Folder listing with the system's wildcard rules: "*" and "?", letter case
// ignored, and "*.*" also matching names without a dot. Entries come sorted
// by name so that every walk is repeatable ("." and ".." are left out).
#pragma once

#include <string>
#include <vector>

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// Lists the entries of folder whose names match pattern. False when the
// folder cannot be read. *readFailed (when given) is set when an I/O error
// cut the listing short or kept the folder from opening, or the folder may
// not be read; what was listed before the error is kept.
bool ListFolderEntries(const std::string &folder, const char *pattern,
                       std::vector<FolderEntry> &entries, bool *readFailed = nullptr);

bool MatchWildcard(const char *pattern, const char *name);

// The separator a path uses: "\" when it holds one, else "/".
char PathSeparatorOf(const std::string &path);

// folder + name, with a separator put between them when folder lacks one.
std::string JoinPath(const std::string &folder, const std::string &name);

// The part after the last "/", else after the last "\"; nullptr when the
// path holds neither.
const char *FileNamePart(const char *path);

// True when text ends with suffix, letter case ignored.
bool EndsWithNoCase(const char *text, const char *suffix);

// A folder held open while its files are opened one after another: each is
// then looked up by its name in the folder, not by its whole path from the
// root. Opening it needs no right to list it; when it does not open, its
// files are opened by their paths. Several threads may use it at once.
class COpenFolder
{
public:
    // path ends with the folder's separator, as the paths of its files
    // begin ("/card/2026-05-04/").
    explicit COpenFolder(const std::string &path);
    ~COpenFolder();
    COpenFolder(const COpenFolder &) = delete;
    COpenFolder &operator=(const COpenFolder &) = delete;

    // The descriptor to open the file of path relative to, and its name in
    // the folder into *name; -1 when path is not of a file right in the
    // folder (or the folder did not open).
    int Locate(const char *path, const char **name) const;

private:
    std::string m_path;
    int m_fd = -1;
};
