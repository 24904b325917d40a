// "config.ini" beside the ".h264" plug-in.
#include "libreelfmt_vrel/VrelConfig.h"

#include "TempFolder.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(VrelConfig, ReadsTheAudioTypeFromTheFirstBytes)
{
    TempFolder folder;
    const std::string ini = folder.Path() + "config.ini";
    struct Case {
        std::string text;
        int audioType;
    } cases[] = {
        {"AudioType=1", 1},
        {"[CONFIG]\r\nAudioType=7\r\nOther=3\r\n", 7},
        {"AudioType=", 0},
        {"Audiotype=5", 0},
        {"Video=2\n", 0},
        {std::string(248, ';') + "AudioType=4", 4}, // the last of the 259 bytes
        {std::string(249, ';') + "AudioType=4", 0}, // the digit is byte 260
        {std::string("x\0AudioType=4", 13), 0},     // text stops at a NUL
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        WriteFile(ini, c.text);
        EXPECT_EQ(ReadVrelAudioType(ini.c_str()), c.audioType);
    }
    EXPECT_EQ(ReadVrelAudioType((folder.Path() + "missing.ini").c_str()), 0);
    EXPECT_EQ(ReadVrelAudioType(nullptr), 0);
}

// A program folder may be read-only (a system install); the audio type must
// still be read. Runs as an unprivileged user so that permissions apply.
TEST(VrelConfig, ReadsFromAReadOnlyFolder)
{
    TempFolder folder;
    const std::string ini = folder.Path() + "config.ini";
    WriteFile(ini, "AudioType=3\n");
    chmod(ini.c_str(), 0444);
    chmod(folder.Path().c_str(), 0555);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        if (access(ini.c_str(), W_OK) == 0)
            _exit(101); // the file would still be writable: no proof
        _exit(ReadVrelAudioType(ini.c_str()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 100)
        GTEST_SKIP() << "cannot drop write permission here";
    EXPECT_EQ(WEXITSTATUS(status), 3);
}
