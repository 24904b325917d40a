// The kit's own promises: a stalled X server fails fast, a wait that is never
// satisfied answers false, the folder goes away with its contents.
#include "CommandOutput.h"
#include "LittleEndian.h"
#include "TempFolder.h"
#include "WaitFor.h"
#include "XvfbServer.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A shell script that only sleeps stands in for Xvfb, so no display number ever arrives; the 300
// ms start timeout must end the wait and kill it well inside the 5 s bound checked below.
TEST(SupportKit, StalledServerFailsWithinItsTimeout)
{
    TempFolder folder;
    const fs::path stalled = folder.Root() / "stalled-xvfb";
    std::ofstream(stalled) << "#!/bin/sh\nexec sleep 600\n";
    fs::permissions(stalled, fs::perms::owner_all);

    const auto start = std::chrono::steady_clock::now();
    XvfbServer server({.shm = true, .program = stalled.string(), .startTimeout = 300ms});
    EXPECT_EQ(server.GetState(), XvfbServer::State::Failed);
    EXPECT_NE(server.Reason().find("did not report a display"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(SupportKit, MissingServerIsAbsentNotFailed)
{
    // A name without a slash is searched on PATH, and when nothing is found the state is Absent,
    // which fixtures skip rather than fail.
    XvfbServer server({.program = "corvane-no-such-x-server"});
    EXPECT_EQ(server.GetState(), XvfbServer::State::Absent);
}

TEST(SupportKit, WaitForAnswersTheConditionOrFalseAtTheTimeout)
{
    // With a condition that never holds, WaitFor polls every 2 ms until 20 ms pass and then
    // answers false.
    EXPECT_FALSE(WaitFor([] { return false; }, 20ms));
    std::atomic<bool> set{false};
    std::thread setter([&set] {
        std::this_thread::sleep_for(10ms);
        set = true;
    });
    EXPECT_TRUE(WaitFor([&set] { return set.load(); }, 5s));
    setter.join();
}

TEST(SupportKit, TempFolderRemovesReadOnlyContents)
{
    fs::path root;
    {
        TempFolder folder;
        root = folder.Root();
        const std::string sub = folder.Sub("day/ch1");
        std::ofstream(sub + "file.bin") << "x";
        // The folder day loses write permission, so the destructor must restore it before it can
        // remove day/ch1 and file.bin inside it.
        fs::permissions(folder.Root() / "day", fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST(SupportKit, LittleEndianFieldsRoundTrip)
{
    uint8_t bytes[8] = {};
    PutLe64(bytes, 0x0102030405060708ull);
    // 0x0102030405060708 stored little-endian puts 0x08 first; the upper half at offset 4 reads
    // back as 0x01020304 and the first two bytes as 0x0708.
    EXPECT_EQ(bytes[0], 0x08);
    EXPECT_EQ(GetLe64(bytes), 0x0102030405060708ull);
    EXPECT_EQ(GetLe32(bytes + 4), 0x01020304u);
    EXPECT_EQ(GetLe16(bytes), 0x0708);
}

TEST(SupportKit, CommandOutputGivesTheOutputAndTheStatus)
{
    int status = -1;
    EXPECT_EQ(CommandOutput("printf 'a b\\nc'; exit 3", &status), "a b\nc");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // ShellQuote must keep the apostrophe and the $HOME literal so that printf prints them
    // unchanged.
    EXPECT_EQ(CommandOutput("printf %s " + ShellQuote("it's $HOME")), "it's $HOME");
}
