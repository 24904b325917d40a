// A read error (a card pulled, a bad sector) is not the end of a recording:
// each plug-in answers REELFMT_READ_ERROR from reads, steps and searches
// that met one, after handing out what it could read.
#include "FrameStamp.h"
#include "PluginFixture.h"
#include "ReadFault.h"
#include "SearchCollect.h"
#include "SmallRecordingPlan.h"
#include "TempFolder.h"
#include "recwriter/RecWriter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

struct FailingFormat {
    const char *name;
    const char *plugin;
    recwriter::PathList (*write)(const recwriter::RecordingPlan &);
    long long dataStart; // where the frames begin
};

const FailingFormat kFailingFormats[] = {
    {"grec", "reelfmt_kzw", recwriter::WriteGrecRecording, 0},
    {"h264", "reelfmt_vrel", recwriter::WriteH264Recording, 0x10000},
    {"svr", "reelfmt_zosk", recwriter::WriteSvrRecording, 0x10000},
};

class ReadError : public PluginFixture, public ::testing::WithParamInterface<FailingFormat>
{
protected:
    ReadError() : PluginFixture(BuiltPluginPath(GetParam().plugin)) {}

    // A recording of the given start under the temp folder; its channel files.
    recwriter::PathList Write(int minute, int channels)
    {
        recwriter::RecordingPlan plan = SmallRecordingPlan(m_root.Path(), 4, channels);
        plan.start.minute = minute;
        return GetParam().write(plan);
    }
    std::string DayFolder()
    {
        std::vector<DayEntry> days;
        EXPECT_EQ(m_plugin->REELFMT_SearchDay(m_root.Path().c_str(), &days, &CollectDay), 0);
        return days.size() == 1 ? days[0].szPath : std::string();
    }

    TempFolder m_root;
};

TEST_P(ReadError, ReadsAndStepsAnswerReadErrorWhereTheFileFails)
{
    const std::string path = Write(20, 1).at(0).string();
    const auto size = static_cast<long long>(std::filesystem::file_size(path));
    ASSERT_EQ(Open(path), 0);
    FileInfo info{};
    m_plugin->REELFMT_FEGetFileInfo(m_handle, &info);

    // Halfway through the frames.
    const long long dataStart = GetParam().dataStart;
    ScopedReadFault fault(path.c_str(), dataStart + (size - dataStart) / 2);
    int video = 0;
    int result = 0;
    while ((result = Read().result) == 0)
        ++video;
    EXPECT_EQ(result, REELFMT_READ_ERROR);
    EXPECT_GT(video, 0) << "frames before the failing place are read";
    EXPECT_GT(ReadFault_Count(), 0);

    // Steps and reads beyond the failing place fail the same way.
    const int64_t late = info.llLastStamp - 500000;
    ASSERT_EQ(Seek(late), 0);
    EXPECT_EQ(Next().result, REELFMT_READ_ERROR);
    ASSERT_EQ(Seek(late), 0);
    EXPECT_EQ(Read().result, REELFMT_READ_ERROR);
}

TEST_P(ReadError, SearchesCallBackWhatTheyFoundAndAnswerReadError)
{
    const recwriter::PathList early = Write(20, 2);
    const recwriter::PathList late = Write(30, 2);
    const std::string day = DayFolder();
    ASSERT_FALSE(day.empty());

    struct Case {
        const char *what;
        std::string path; // what fails to read
        long long after;
        size_t found;
    };
    const Case cases[] = {
        // Listed with the channel that reads.
        {"a file of the later recording", late.at(0).string(), 0, 2},
        {"the day folder's listing", day, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedReadFault fault(c.path.c_str(), c.after);
        std::vector<FileGroup> groups;
        EXPECT_EQ(m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup),
                  REELFMT_READ_ERROR);
        ASSERT_EQ(groups.size(), c.found);
        if (c.found > 0)
            EXPECT_EQ(std::string(groups[0].szPath[0]), early.at(0).string());
        EXPECT_GT(ReadFault_Count(), 0);
    }

    ScopedReadFault fault(m_root.Path().c_str(), 0);
    std::vector<DayEntry> days;
    EXPECT_EQ(m_plugin->REELFMT_SearchDay(m_root.Path().c_str(), &days, &CollectDay),
              REELFMT_READ_ERROR);
    EXPECT_TRUE(days.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadError, ::testing::ValuesIn(kFailingFormats),
                         [](const ::testing::TestParamInfo<FailingFormat> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
