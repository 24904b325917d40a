// The command-line programs: one recording with options, and the demo folder.
#include "CommandOutput.h"
#include "TempFolderTest.h"
#include "recwriter/RecWriter.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{

namespace fs = std::filesystem;

using ProgramTest = TempFolderTest;

// The tool's standard output must be exactly the three channel file paths, one per line and in
// channel order, as ChannelFilePath gives them for the same options.
TEST_F(ProgramTest, RecwriterWritesTheFilesItPrints)
{
    int rc = 0;
    const std::string out = CommandOutput(
        std::string(CORVANE_TOOLS_DIR) + "/corvane-recwriter --root " + m_root.string() +
            " --format svr --start 2026-04-05T06:07:08 --seconds 2 --channels 3 --alarm",
        &rc);
    ASSERT_EQ(rc, 0);
    // Builds the same plan that the command-line options describe: the start, 2 seconds, 3
    // channels and the alarm.
    recwriter::RecordingPlan plan = recwriter::MakePlan(m_root, {2026, 4, 5, 6, 7, 8}, 2, 3);
    plan.alarm = true;
    std::string expected;
    for (int ch = 0; ch < 3; ++ch) {
        const fs::path path = recwriter::ChannelFilePath(recwriter::Format::Svr, m_root, plan, ch);
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        expected += path.string() + "\n";
    }
    EXPECT_EQ(out, expected);

    // An unsupported audio kind must end with a non-zero status. Its error text is sent to
    // /dev/null.
    CommandOutput(std::string(CORVANE_TOOLS_DIR) + "/corvane-recwriter --root " + m_root.string() +
                      " --audio opus 2>/dev/null",
                  &rc);
    EXPECT_NE(rc, 0);
}

// The demo tool must make root/<format>/<day>/ folders, with three day folders per format and
// twelve files in each day.
TEST_F(ProgramTest, DemoFolderHoldsDaysOfFourChannelRecordingsInEachFormat)
{
    int rc = 0;
    CommandOutput(std::string(CORVANE_TOOLS_DIR) + "/corvane-make-demo " + m_root.string(), &rc);
    ASSERT_EQ(rc, 0);
    for (const char *format : {"grec", "h264", "svr"}) {
        SCOPED_TRACE(format);
        std::map<std::string, int> filesPerDay;
        for (const auto &day : fs::directory_iterator(m_root / format)) {
            ASSERT_TRUE(day.is_directory());
            for (const auto &file : fs::directory_iterator(day.path())) {
                EXPECT_EQ(file.path().extension(), std::string(".") + format);
                // Counts files by day-folder name, so each day is checked on its own.
                ++filesPerDay[day.path().filename().string()];
            }
        }
        EXPECT_EQ(filesPerDay.size(), 3u);
        for (const auto &[day, count] : filesPerDay)
            EXPECT_EQ(count, 12) << day; // three recordings of four channels
    }
}

} // namespace
