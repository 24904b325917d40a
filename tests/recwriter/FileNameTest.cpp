// The written names must follow the search rules of the readers: start time, channel, alarm
// mark and frame rate are read back from the name exactly as a reader does.
#include "recwriter/RecWriter.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace
{

using namespace recwriter;

// Holds what a reader's name rules yield. A field left at -1 was not read from the name.
struct NameFacts {
    bool matches = false;
    int channel = -1;
    int alarm = -1;
    int fps = -1;
    int hour = -1, minute = -1, second = -1;
    int year = -1, month = -1, day = -1; // -1 where the name gives no date
};

// Anchors on the last dash L. The six date digits sit 20 characters before it, the six time digits
// 13 before it, and the alarm mark at L + 4, where any character other than '0' or '1' means
// alarm.
NameFacts GrecFacts(const std::string &n)
{
    NameFacts f;
    int dashes = 0;
    for (char c : n)
        dashes += c == '-';
    f.matches = n.size() > 5 && n.ends_with(".grec") && dashes >= 4;
    const size_t L = n.rfind('-');
    if (!f.matches || L < 20)
        return f;
    std::sscanf(n.c_str() + L - 20, "%2d%2d%2d", &f.year, &f.month, &f.day);
    f.year += 2000;
    std::sscanf(n.c_str() + L - 13, "%2d%2d%2d", &f.hour, &f.minute, &f.second);
    f.alarm = (n[L + 4] != '0' && n[L + 4] != '1') ? 1 : 0;
    // The rate character is '0' plus the rate, so 25 is stored as 'I' and 12 as '<'.
    f.fps = n[n.size() - 11] - '0';
    // The channel number is 1-based. It is one digit when the dot is 9 past L and two digits when
    // the dot is further on, so channel 9 is written as "10".
    const size_t D = n.find('.', L);
    if (D == L + 9)
        f.channel = n[L + 6] - '0' - 1;
    else if (D >= L + 10)
        f.channel = (n[L + 6] - '0') * 10 + (n[L + 7] - '0') - 1;
    return f;
}

// Accepts only a 32-character name with dashes at 3, 6, 13 and 20. The name has a time but no
// date, so the date fields stay -1.
NameFacts H264Facts(const std::string &n)
{
    NameFacts f;
    f.matches = n.size() == 32 && n[3] == '-' && n[6] == '-' && n[13] == '-' && n[20] == '-';
    if (!f.matches)
        return f;
    // The channel is one character, '1' plus the channel, so channel 15 is '@'. The rate character
    // at 24 is 96 plus the rate, so 1 is 'a' and 25 is 'y'.
    f.channel = n[5] - '1';
    std::sscanf(n.c_str() + 7, "%2d", &f.hour);
    std::sscanf(n.c_str() + 9, "%2d", &f.minute);
    std::sscanf(n.c_str() + 11, "%2d", &f.second);
    f.alarm = n[25] != '0' ? 1 : 0;
    f.fps = n[24] - 96;
    return f;
}

// Needs a leading 'H', then yyyymmdd-hhmmss from index 1, and the channel character at 19. The
// name carries no alarm or rate, so these are fixed and the test does not compare them.
NameFacts SvrFacts(const std::string &n)
{
    NameFacts f;
    f.matches = n.size() > 20 && n.ends_with(".svr") && n[0] == 'H';
    if (!f.matches)
        return f;
    std::sscanf(n.c_str() + 1, "%4d%2d%2d-%2d%2d%2d", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                &f.second);
    // The range 0x31 to 0x40 is '1' to '@', which covers channels 0 to 15.
    if (n[19] >= 0x31 && n[19] <= 0x40)
        f.channel = n[19] - '1';
    f.alarm = 0;
    f.fps = 25;
    return f;
}

TEST(FileNameTest, NamesCarryWhatTheSearchRulesRead)
{
    struct Case {
        Format format;
        int channel;
        bool alarm;
        int fps;
    } cases[] = {
        {Format::Grec, 0, false, 25}, {Format::Grec, 8, true, 30},  {Format::Grec, 9, false, 25},
        {Format::Grec, 15, true, 12}, {Format::H264, 0, false, 25}, {Format::H264, 7, true, 30},
        {Format::H264, 15, false, 1}, {Format::Svr, 0, false, 25},  {Format::Svr, 15, true, 25},
    };
    for (const Case &c : cases) {
        // Every case uses the same start, 09:05:02 on 2026-03-07, so the parsed time and date can
        // be compared with fixed values.
        RecordingPlan plan = MakePlan("/data", {2026, 3, 7, 9, 5, 2}, 10);
        plan.alarm = c.alarm;
        plan.fps = c.fps;
        const auto path = ChannelFilePath(c.format, "/data", plan, c.channel);
        SCOPED_TRACE(path.string());
        // Every format puts its files in a yyyy-mm-dd folder for the start day under the root.
        EXPECT_EQ(path.parent_path(), std::filesystem::path("/data/2026-03-07"));
        const std::string name = path.filename().string();
        const NameFacts f = c.format == Format::Grec   ? GrecFacts(name)
                            : c.format == Format::H264 ? H264Facts(name)
                                                       : SvrFacts(name);
        ASSERT_TRUE(f.matches);
        EXPECT_EQ(f.channel, c.channel);
        EXPECT_EQ(f.hour, 9);
        EXPECT_EQ(f.minute, 5);
        EXPECT_EQ(f.second, 2);
        if (c.format != Format::H264) {
            EXPECT_EQ(f.year, 2026);
            EXPECT_EQ(f.month, 3);
            EXPECT_EQ(f.day, 7);
        }
        if (c.format != Format::Svr) {
            EXPECT_EQ(f.alarm, c.alarm ? 1 : 0);
            EXPECT_EQ(f.fps, c.fps);
        }
    }
}

} // namespace
