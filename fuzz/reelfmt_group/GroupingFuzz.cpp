// The search's grouping of a folder's channel files into recordings, by
// their names: the fuzzer's names are made as empty files in one folder,
// which a plug-in's search lists and groups. A group is checked where the
// search would open its files:
//  - every file named like a recording of a channel 1-16 lands in exactly
//    one group, on the channel its name gives;
//  - a group holds each channel once, no more files than the plug-in allows,
//    and only files whose dated starts lie near the first one's.
//   Input: byte 0 the plug-in (modulo 3: .grec, .h264, .svr), then the file
//   names, one a line ("/" and NUL stand for "-"; at most 48 names).
#include "GrecSearch.h"
#include "TempFolder.h"
#include "common/CommonFunc.h"
#include "lib/libreelfmt/ChannelFileIndex.h"
#include "lib/libreelfmt/FolderListing.h"
#include "libreelfmt_vrel/FileSearchVrel.h"
#include "libreelfmt_zosk/FileSearchZOSK.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

constexpr size_t kMostNames = 48;
constexpr size_t kNameMax = 255;

using ChannelFile = std::pair<std::string, int>;

[[noreturn]] void Finding(const std::string &what)
{
    std::fprintf(stderr, "grouping: %s\n", what.c_str());
    std::abort();
}

bool IsDated(const SYSTEMTIME &t)
{
    return t.wYear >= 1601 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= 31;
}

// A plug-in's search with the files' opening replaced by the checks.
template <typename Search> class GroupProbe : public Search
{
public:
    // Groups are filled on the search's workers, side by side.
    std::mutex groupedLock;
    std::map<ChannelFile, int> grouped;

    bool FillGroupInfo(FileGroup *group, bool *, bool *, const COpenFolder *) override
    {
        // None when the name of each file gives a channel beyond the 16 a
        // recording holds; such a group opens nothing.
        if (group->nCount == 0)
            return false;
        const size_t most = std::min<size_t>(this->MaxGroupFiles(), REELFMT_MAX_CHANNELS);
        if (group->nCount < 0 || static_cast<size_t>(group->nCount) > most)
            Finding("a group of " + std::to_string(group->nCount) + " files");
        std::set<int> channels;
        for (int slot = 0; slot < group->nCount; ++slot) {
            const char *path = group->szPath[slot];
            if (!memchr(path, 0, REELFMT_PATH_LEN))
                Finding("a path without its end");
            const int channel = group->nChannel[slot];
            if (!channels.insert(channel).second)
                Finding(std::string("channel ") + std::to_string(channel) + " twice: " + path);
            {
                const std::lock_guard<std::mutex> lock(groupedLock);
                ++grouped[{path, channel}];
            }
            SYSTEMTIME start = {};
            this->GetStartTime(path, &start);
            if (IsDated(start) && IsDated(group->stStart) &&
                std::llabs(SysTimeSecondsFrom1601(&start) -
                           SysTimeSecondsFrom1601(&group->stStart)) >
                    CChannelFileIndex::kNearSeconds)
                Finding(std::string("a file far from its group's start: ") + path);
            this->GetAlarmType(path);
            int rate = 0;
            this->GetFrameRate(path, &rate);
        }
        return true;
    }
};

// The input's names, as the folder can hold them.
std::set<std::string> NamesOf(const uint8_t *data, size_t size)
{
    std::set<std::string> names;
    std::string name;
    auto finish = [&] {
        if (name.size() > kNameMax)
            name.resize(kNameMax);
        if (!name.empty() && name != "." && name != ".." && names.size() < kMostNames)
            names.insert(name);
        name.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n')
            finish();
        else
            name += (c == '/' || c == '\0') ? '-' : c;
    }
    finish();
    return names;
}

template <typename Search> void Check(const std::string &folder, const std::set<std::string> &names)
{
    GroupProbe<Search> search;
    std::map<ChannelFile, int> expected;
    for (const std::string &name : names) {
        const std::string path = folder + name;
        if (path.size() >= MAX_PATH || !MatchWildcard(search.SearchPattern(), name.c_str()) ||
            !search.MatchFileName(path.c_str()))
            continue;
        std::vector<int> channels;
        search.GetChannels(path.c_str(), channels);
        for (const int channel : channels)
            if (channel >= 0 && channel < REELFMT_MAX_CHANNELS)
                expected[{path, channel}] = 1;
    }
    const int result = search.SearchFile(folder.c_str(), search.SearchPattern(), nullptr, nullptr);
    if (result != REELFMT_OK)
        Finding("the search answered " + std::to_string(result));
    if (search.grouped != expected) {
        for (const auto &[file, count] : expected)
            if (search.grouped.count(file) == 0)
                Finding("left out: " + file.first + " channel " + std::to_string(file.second));
        for (const auto &[file, count] : search.grouped)
            if (count != 1 || expected.count(file) == 0)
                Finding("grouped " + std::to_string(count) + " times: " + file.first + " channel " +
                        std::to_string(file.second));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const TempFolder root;
    const std::string folder = root.Sub("day");
    const std::set<std::string> names = NamesOf(data + 1, size - 1);
    for (const std::string &name : names) {
        const int fd = open((folder + name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0)
            close(fd);
    }
    switch (data[0] % 3) {
    case 0:
        Check<CFileSearchKZW>(folder, names);
        break;
    case 1:
        Check<CFileSearchVrel>(folder, names);
        break;
    default:
        Check<CFileSearchZOSK>(folder, names);
        break;
    }
    for (const std::string &name : names)
        unlink((folder + name).c_str());
    return 0;
}
