// A read error (a card pulled, a bad sector) is not the end of a recording:
// each plug-in answers REELFMT_READ_ERROR from reads, steps and searches
// that met one, after handing out what it could read.
#include "FailingSvrFiles.h"
#include "FrameStamp.h"
#include "LittleEndian.h"
#include "PluginFixture.h"
#include "ReadErrorOracle.h"
#include "ReadFault.h"
#include "SearchCollect.h"
#include "SmallRecordingPlan.h"
#include "TempFolder.h"
#include "recwriter/RecWriter.h"

#include <filesystem>
#include <fstream>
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
    // Where the file's index lies, from its header and size; {0, 0} without one.
    std::pair<long long, long long> (*index)(const uint8_t *header, long long size);
};

const FailingFormat kFailingFormats[] = {
    {"grec", "reelfmt_kzw", recwriter::WriteGrecRecording, 0,
     [](const uint8_t *header, long long size) -> std::pair<long long, long long> {
         return {GetLe32(header + 68), size};
     }},
    {"h264", "reelfmt_vrel", recwriter::WriteH264Recording, 0x10000,
     [](const uint8_t *, long long) -> std::pair<long long, long long> {
         return {0, 0};
     }},
    {"svr", "reelfmt_zosk", recwriter::WriteSvrRecording, 0x10000,
     [](const uint8_t *header, long long) -> std::pair<long long, long long> {
         return {56, 56 + 16LL * GetLe32(header + 28)};
     }},
};

// One reader handle of a loaded plug-in, in the form the oracle drives.
class PluginReader
{
public:
    explicit PluginReader(PluginLoader &plugin) : m_plugin(plugin) {}
    ~PluginReader() { Close(); }
    PluginReader(const PluginReader &) = delete;
    PluginReader &operator=(const PluginReader &) = delete;

    int Open(const std::string &path)
    {
        Close();
        return m_plugin.REELFMT_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &m_handle);
    }
    FileInfo Info()
    {
        FileInfo info{};
        m_plugin.REELFMT_FEGetFileInfo(m_handle, &info);
        return info;
    }
    int Read(FileFrame *frame)
    {
        FileFrame second{};
        return m_plugin.REELFMT_FEReadFrame(m_handle, frame, &second);
    }
    int Next(FileFrame *frame)
    {
        FileFrame second{};
        return m_plugin.REELFMT_FEBackwardIFrame(m_handle, frame, &second);
    }
    int Prev(FileFrame *frame)
    {
        FileFrame second{};
        return m_plugin.REELFMT_FEForwardIFrame(m_handle, frame, &second);
    }
    int Seek(int64_t time)
    {
        const auto bits = static_cast<uint64_t>(time);
        return m_plugin.REELFMT_FESeekIFrame(m_handle, static_cast<DWORD>(bits),
                                             static_cast<DWORD>(bits >> 32));
    }
    int SeekBegin() { return m_plugin.REELFMT_FESeekBegin(m_handle); }

private:
    void Close()
    {
        if (m_handle)
            m_plugin.REELFMT_FECloseFile(m_handle);
        m_handle = nullptr;
    }

    PluginLoader &m_plugin;
    void *m_handle = nullptr;
};

class ReadError : public PluginFixture, public ::testing::WithParamInterface<FailingFormat>
{
protected:
    ReadError() : PluginFixture(BuiltPluginPath(GetParam().plugin)) {}

    // A recording of the given start under the temp folder; its channel files.
    recwriter::PathList Write(int minute, int channels, int seconds = 4)
    {
        recwriter::RecordingPlan plan = SmallRecordingPlan(m_root.Path(), seconds, channels);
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

// Compared call by call with a readable copy: every open, step, read and
// index read that meets a failed read answers REELFMT_READ_ERROR; none takes
// it for the end of the file or answers with another length or frame.
TEST_P(ReadError, EveryCallWhoseReadFailsAnswersReadError)
{
    const std::filesystem::path written = Write(20, 1, 40).at(0);
    const std::filesystem::path relative = std::filesystem::relative(written, m_root.Path());
    TempFolder copy;
    std::filesystem::copy(m_root.Path(), copy.Path(), std::filesystem::copy_options::recursive);
    const std::string clean = written.string();
    const std::string failing = (std::filesystem::path(copy.Path()) / relative).string();
    const auto size = static_cast<long long>(std::filesystem::file_size(written));

    uint8_t header[512] = {};
    std::ifstream(clean, std::ios::binary).read(reinterpret_cast<char *>(header), sizeof(header));
    struct Place {
        std::string what;
        long long at;
    };
    std::vector<Place> places = {{"the header", 0}, {"the data start", GetParam().dataStart}};
    if (const auto [begin, end] = GetParam().index(header, size); begin < end) {
        places.push_back({"the index", begin});
        places.push_back({"the middle of the index", (begin + end) / 2});
    }
    const long long data = GetParam().dataStart;
    for (int part = 1; part < 32; ++part)
        places.push_back(
            {std::to_string(part) + "/32 of the data", data + (size - data) * part / 32});
    places.push_back({"the last 4 KB", size - 4096});
    places.push_back({"the last bytes", size - 64});

    PluginReader failingReader(*m_plugin);
    PluginReader cleanReader(*m_plugin);
    int readErrors = 0;
    for (const Place &place : places) {
        for (const long long length : {-1LL, 4096LL}) {
            SCOPED_TRACE(place.what + (length < 0 ? ", from there on" : ", one 4 KB stretch"));
            ScopedReadFault fault(failing.c_str(), place.at, length);
            std::vector<std::string> findings;
            read_error_oracle::Compare(
                failingReader, failing, cleanReader, clean,
                [&](const std::string &finding) { findings.push_back(finding); });
            EXPECT_TRUE(findings.empty()) << findings.size() << " calls, first: " << findings[0];
            readErrors += ReadFault_Count() > 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(readErrors, static_cast<int>(places.size() * 2)) << "every fault was met";
}

// Where the chain of chunks seems to break, reading looks at what follows;
// a failed read there is no break and no end of the recording, in that call
// or any later one.
TEST_P(ReadError, AFailedReadWhereTheChainIsFollowedIsNoBreak)
{
    if (std::string(GetParam().name) != "svr")
        GTEST_SKIP() << "the damaged files at hand are .svr";
    for (const failing_svr::Case &c : failing_svr::Cases()) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = c.File();
        TempFolder cleanFolder;
        TempFolder failingFolder;
        const std::string name = "/ch01_20260307102030.svr";
        const std::string clean = cleanFolder.Path() + name;
        const std::string failing = failingFolder.Path() + name;
        for (const std::string &path : {clean, failing})
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));

        PluginReader failingReader(*m_plugin);
        PluginReader cleanReader(*m_plugin);
        ScopedReadFault fault(failing.c_str(), c.failsAt, c.failingLength);
        std::vector<std::string> findings;
        read_error_oracle::Compare(
            failingReader, failing, cleanReader, clean,
            [&](const std::string &finding) { findings.push_back(finding); }, 2000);
        EXPECT_GT(ReadFault_Count(), 0);
        EXPECT_TRUE(findings.empty()) << findings.size() << " calls, first: " << findings[0];
    }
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
        if (c.found > 0) {
            EXPECT_EQ(std::string(groups[0].szPath[0]), early.at(0).string());
        }
        EXPECT_GT(ReadFault_Count(), 0);
    }
    {
        // Past the file's first 2,000 bytes: an open that meets the failed
        // read does not take the file for a shorter one, the search says so.
        ScopedReadFault fault(late.at(0).c_str(), 2000);
        std::vector<FileGroup> groups;
        const int result = m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup);
        EXPECT_EQ(result, ReadFault_Count() > 0 ? REELFMT_READ_ERROR : REELFMT_OK);
        EXPECT_EQ(groups.size(), 2u);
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
