/*
 * Drives the CLogWriter singleton through a fixture that deletes LOG.INI and the Log folder beside
 * the program before and after each test and resets the tick offset, so each test starts with
 * default settings and no files. Fresh frees any instance and builds one named libtest. Tests
 * close the file or free the instance before they read the folder. The cases cover lazy file
 * creation, the name and line format, LEVEL and SIZE, re-reading the level, rollover, pruning and
 * the XDG_STATE_HOME fallback.
 */
#include "common/CommonFunc.h"
#include "common/LogWriter.h"
#include "platform/tick.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

class LogWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appFolder = GetAppFolder();
        ini = appFolder / "LOG.INI";
        logFolder = appFolder / "Log";
        fs::remove(ini);
        fs::remove_all(logFolder);
        SetTickCountOffsetForTest(0);
    }
    void TearDown() override
    {
        // Freeing the singleton here leaves no instance behind for the next test.
        CLogWriter::FreeInstance();
        fs::remove(ini);
        fs::remove_all(logFolder);
        SetTickCountOffsetForTest(0);
    }
    // The [LOG] header is always written, and text holds its keys, one per line.
    void WriteIni(const std::string &text) { std::ofstream(ini) << "[LOG]\n" << text; }
    std::vector<fs::path> LogFiles()
    {
        std::vector<fs::path> files;
        if (fs::exists(logFolder))
            for (auto &e : fs::directory_iterator(logFolder))
                files.push_back(e.path());
        // Sorted so that indexes stay stable, because directory_iterator gives no order.
        std::sort(files.begin(), files.end());
        return files;
    }
    static std::string Slurp(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    CLogWriter *Fresh()
    {
        CLogWriter::FreeInstance();
        CLogWriter *log = CLogWriter::Instance();
        log->SetModuleName("libtest");
        return log;
    }

    fs::path appFolder, ini, logFolder;
};

TEST_F(LogWriterTest, NoFileUntilTheFirstLine)
{
    // Creating and freeing a writer with nothing written must leave no file.
    Fresh();
    CLogWriter::FreeInstance();
    EXPECT_TRUE(LogFiles().empty());
}

TEST_F(LogWriterTest, FileNameAndLineFormat)
{
    CLogWriter *log = Fresh();
    log->WriteFormat(2, "%s Load Fail lError:%d", "plugin", 126);
    // With no INI, level 2 is written and level 1 is dropped, so the file holds one line.
    log->WriteFormat(1, "dropped below the level");
    log->CloseFile();
    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // The name is the program, the module and the same timestamp twice, joined by four dashes. The
    // backreference requires the two timestamps to match.
    EXPECT_TRUE(std::regex_match(
        name,
        std::regex(R"(logwriter_tests----libtest----(\d{4}-\d\d-\d\d \d\d-\d\d-\d\d)----\1\.log)")))
        << name;
    const std::string text = Slurp(files[0]);
    // Each line is the date and the time, three spaces apart, then the formatted text and a CRLF
    // ending.
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(\d{4}-\d\d-\d\d   \d\d:\d\d:\d\d   plugin Load Fail lError:126\r\n)")))
        << text;
}

TEST_F(LogWriterTest, SettingsRules)
{
    // Each case writes its INI, then one line at the given level. LEVEL=3 drops a level-2 line,
    // LEVEL=1 lets a level-1 line through, and SIZE=3 does not stop a level-2 line.
    struct Case {
        const char *ini;
        int level;
        bool written;
    } cases[] = {
        {"", 2, true},
        {"LEVEL=3\n", 2, false},
        {"LEVEL=1\n", 1, true},
        {"LEVEL=2\nSIZE=3\n", 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini);
        // Cleared for each case, so a file left by an earlier case is not counted.
        fs::remove_all(logFolder);
        WriteIni(c.ini);
        CLogWriter *log = Fresh();
        log->WriteFormat(c.level, "line");
        CLogWriter::FreeInstance();
        EXPECT_EQ(!LogFiles().empty(), c.written);
    }
}

TEST_F(LogWriterTest, LevelIsReReadAfterAMinute)
{
    WriteIni("LEVEL=3\n");
    CLogWriter *log = Fresh();
    log->WriteFormat(2, "dropped");
    WriteIni("LEVEL=2\n");
    log->WriteFormat(2, "still dropped: less than a minute");
    EXPECT_TRUE(LogFiles().empty());
    // Moving the tick count past 60000 ms makes the writer read LEVEL again, which is now 2.
    SetTickCountOffsetForTest(60001);
    log->WriteFormat(2, "written");
    log->CloseFile();
    ASSERT_EQ(LogFiles().size(), 1u);
    EXPECT_NE(Slurp(LogFiles()[0]).find("written"), std::string::npos);
    EXPECT_EQ(Slurp(LogFiles()[0]).find("dropped"), std::string::npos);
}

TEST_F(LogWriterTest, RollsOverAfterTheLimitButNotWithinOneSecond)
{
    CLogWriter *log = Fresh();
    log->WriteFormat(2, "first");
    const std::string first = log->CurrentFilePath();
    // truncate grows the file to exactly 1048576 bytes, putting it at the limit without writing
    // lines.
    ASSERT_EQ(::truncate(first.c_str(), 1048576), 0);
    log->WriteFormat(2, "exactly at the limit: same file");
    EXPECT_EQ(log->CurrentFilePath(), first);
    // Over the limit, but a new name in the same second would be this file:
    // no close/prune/reopen churn, the line is kept.
    log->WriteFormat(2, "same second");
    // The line went into the first file and pushed it past the limit.
    EXPECT_GT(fs::file_size(first), 1048576u);
    // After more than a second the timestamp changes, so the new name differs and the writer rolls
    // over.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log->WriteFormat(2, "new file");
    EXPECT_NE(log->CurrentFilePath(), first);
    log->CloseFile();
    ASSERT_EQ(LogFiles().size(), 2u);
    EXPECT_NE(Slurp(log->CurrentFilePath()).find("new file"), std::string::npos);
}

TEST_F(LogWriterTest, PrunesOldestFirstAndSparesOpenFiles)
{
    // SIZE=10 caps the folder at 10 MB, and the twelve 1 MB files below exceed it.
    WriteIni("SIZE=10\n");
    fs::create_directories(logFolder);
    const std::string mb(1048576, 'x');
    const auto now = fs::file_time_type::clock::now();
    std::vector<fs::path> old;
    for (int i = 0; i < 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "old-%02d.log", i);
        const fs::path p = logFolder / name;
        std::ofstream(p, std::ios::binary) << mb;
        // File i is dated 100 - i hours back, so old-00 is the oldest and old-11 the newest.
        fs::last_write_time(p, now - std::chrono::hours(100 - i));
        old.push_back(p);
    }
    // Another writer holds the oldest file open.
    const int held = ::open(old[0].c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A shared flock marks the file as in use by another writer.
    ASSERT_EQ(::flock(held, LOCK_SH), 0);

    CLogWriter *log = Fresh();
    log->WriteFormat(2, "after pruning");
    log->CloseFile();
    ::close(held);

    EXPECT_TRUE(fs::exists(old[0])); // open: passed over
    // Pruning skips old-00 and removes the next three oldest, old-01 to old-03.
    EXPECT_FALSE(fs::exists(old[1]));
    EXPECT_FALSE(fs::exists(old[2]));
    EXPECT_FALSE(fs::exists(old[3]));
    EXPECT_TRUE(fs::exists(old[4]));   // 12 - 3 = 9 MB < 10 MB: stop
    EXPECT_EQ(LogFiles().size(), 10u); // 9 old ones and the new file
}

TEST_F(LogWriterTest, AProgramFolderThatCannotTakeTheLogsSendsThemToTheStateFolder)
{
    // A file where the folder should be (permissions would not stop a test
    // that runs as root).
    std::ofstream(logFolder) << "x";
    char pattern[] = "/tmp/logwriter-state-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path state = pattern;
    const char *old = std::getenv("XDG_STATE_HOME");
    // The previous value, or its absence, is kept so that it can be put back before the checks.
    const std::string saved = old ? old : "";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);

    CLogWriter *log = Fresh();
    log->WriteFormat(2, "moved");
    log->CloseFile();
    const std::string path = log->CurrentFilePath();

    if (old)
        ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    // With a file in the way of the program folder's Log, the log goes to corvane/Log under
    // XDG_STATE_HOME.
    EXPECT_EQ(fs::path(path).parent_path(), state / "corvane" / "Log");
    EXPECT_NE(Slurp(path).find("moved\r\n"), std::string::npos);
    fs::remove_all(state);
}
