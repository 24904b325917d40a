/*
 * Accepts a plug-in name only if it is a bare file name matching libreelfmt_*.so. It then looks
 * for that name in the reelfmt_* folders under root/plugin and returns the first match in sorted
 * folder order.
 */
#include "PluginLocation.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <vector>

namespace fs = std::filesystem;

bool IsBarePluginName(const char *name)
{
    if (!name)
        return false;
    const size_t length = strnlen(name, 48);
    // Allows at most 47 characters; a longer or unterminated name is refused without reading past
    // 48 bytes.
    if (length == 0 || length >= 48)
        return false;
    const std::string text(name, length);
    // With no slash and no "..", the joined path names a direct child of a plug-in folder.
    if (text.find('/') != std::string::npos || text.find("..") != std::string::npos)
        return false;
    return fnmatch("libreelfmt_*.so", text.c_str(), 0) == 0;
}

std::string FindPluginPath(const std::string &root, const char *name)
{
    if (!IsBarePluginName(name))
        return {};
    std::error_code ec;
    std::vector<fs::path> folders;
    for (const auto &entry : fs::directory_iterator(fs::path(root) / "plugin", ec)) {
        const std::string folder = entry.path().filename().string();
        if (fnmatch("reelfmt_*", folder.c_str(), 0) == 0 && entry.is_directory(ec))
            folders.push_back(entry.path());
    }
    // Sorting makes the result independent of directory order: if both reelfmt_a and reelfmt_b
    // hold the file, reelfmt_a's copy is returned.
    std::sort(folders.begin(), folders.end());
    for (const fs::path &folder : folders) {
        const fs::path candidate = folder / name;
        if (fs::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return {};
}
