/*
 * Loads the built plug-in once in a function-local static that every helper calls through.
 * ReaderHandle opens a file at construction and closes it at destruction. ReadAll collects the
 * frames it reads, and the two search helpers gather callback results into vectors.
 */
#include "KzwPlugin.h"

#include "GrecBuilder.h"
#include "SearchCollect.h"

#include <gtest/gtest.h>

const PluginLoader &Kzw()
{
    static const PluginLoader plugin(BuiltPluginPath("reelfmt_kzw"));
    // The static lambda makes a load failure be reported once, at the first call, rather than on
    // every later call.
    static const bool reported = [] {
        if (!plugin.Loaded())
            ADD_FAILURE() << "dlopen: " << plugin.Error();
        return true;
    }();
    (void)reported;
    return plugin;
}

ReaderHandle::ReaderHandle(const std::string &path)
{
    // The open result is kept for OpenResult; the destructor closes the handle only if it is
    // non-null.
    m_result = Kzw().REELFMT_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &m_handle);
}

ReaderHandle::~ReaderHandle()
{
    if (m_handle)
        Kzw().REELFMT_FECloseFile(m_handle);
}

std::vector<ReadFrameInfo> ReadAll(void *handle, size_t limit)
{
    std::vector<ReadFrameInfo> frames;
    while (frames.size() < limit) {
        FileFrame first = {};
        FileFrame second = {};
        if (Kzw().REELFMT_FEReadFrame(handle, &first, &second) != 0)
            break;
        // This plug-in is expected never to fill the second frame.
        EXPECT_EQ(second.dwLength, 0u);
        // Empty frames are skipped and do not count toward the limit.
        if (first.dwLength == 0)
            continue;
        uint32_t number = 0;
        // Only pictures of at least 4 bytes carry a frame number; every other frame records 0.
        if (first.dwType <= 1 && first.dwLength >= 4)
            number = FrameNumberOf(first.pData);
        frames.push_back({int(first.dwType), StampOf(first), first.dwLength, number});
    }
    return frames;
}

std::vector<DayEntry> SearchDays(const std::string &root)
{
    std::vector<DayEntry> days;
    // The vector is handed over as the callback's context, and the callback appends each found day
    // to it.
    Kzw().REELFMT_SearchDay(root.c_str(), &days, &CollectDay);
    return days;
}

std::vector<FileGroup> SearchFiles(const std::string &day)
{
    std::vector<FileGroup> groups;
    Kzw().REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup);
    return groups;
}
