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
