/*
 * Checks the helpers of CommonFunc.h: string splitting, the digit test, elapsed-tick checks across
 * the 32-bit wrap, SYSTEMTIME difference, comparison and addition, folder creation and the app and
 * module path getters. The tick test shifts GetTickCount with SetTickCountOffsetForTest and resets
 * the offset at its start and end, so other tests see the real count.
 */
#include "TempFolder.h"
#include "common/CommonFunc.h"
#include "platform/tick.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

TEST(CommonFunc, SplitStringKeepsPieces)
{
    struct Case {
        const char *text;
        std::vector<std::string> narrow;
        std::vector<std::u16string> wide;
    } cases[] = {
        {"2015-03-07", {"2015", "03", "07"}, {u"2015", u"03", u"07"}},
        {"a--b", {"a", "", "b"}, {u"a", u"", u"b"}},
        {"a-", {"a", ""}, {u"a"}},
        {"abc", {"abc"}, {u"abc"}},
        {"", {""}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> narrow;
        SplitString(c.text, '-', narrow);
        EXPECT_EQ(narrow, c.narrow);
        std::string s = c.text;
        std::vector<std::u16string> wide;
        SplitStringW(std::u16string(s.begin(), s.end()), u'-', wide);
        EXPECT_EQ(wide, c.wide);
    }
}

TEST(CommonFunc, IsAllDigits)
{
    // An empty string counts as all digits.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("20150307"));
    EXPECT_FALSE(IsAllDigits("2015-03"));
    EXPECT_FALSE(IsAllDigits("12a"));
}

TEST(CommonFunc, IsTimeElapsedAcrossTheWrap)
{
    // Resetting to zero first makes the next line read the unshifted count, so the new offset puts
    // the shifted count exactly 10 ms below the wrap.
    SetTickCountOffsetForTest(0);
    SetTickCountOffsetForTest(DWORD(0) - GetTickCount() - 10); // 10 ms before the wrap
    const DWORD start = GetTickCount();
    EXPECT_FALSE(IsTimeElapsed(&start, 1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_LT(GetTickCount(), start); // wrapped
    // The 40 ms slept spans the wrap, and IsTimeElapsed still measures it as about 40 ms: more
    // than 20 ms, far less than 60000 ms.
    EXPECT_TRUE(IsTimeElapsed(&start, 20));
    EXPECT_FALSE(IsTimeElapsed(&start, 60000)); // not four billion ms
    SetTickCountOffsetForTest(0);
}

TEST(CommonFunc, SystemTimeArithmetic)
{
    // The braces fill year, month, day of week, day, hour, minute, second and milliseconds in that
    // order, so a is 10:00:00.500 and b is 10:00:03.000 on 2015-03-07.
    const SYSTEMTIME a{2015, 3, 0, 7, 10, 0, 0, 500};
    SYSTEMTIME b{2015, 3, 0, 7, 10, 0, 3, 0};
    EXPECT_EQ(SysTimeDiffSeconds(&a, &b), -2); // -2.5 s truncates toward zero
    EXPECT_EQ(SysTimeDiffSeconds(&b, &a), 2);
    SYSTEMTIME sameSecond = a;
    sameSecond.wMilliseconds = 900;
    // Comparison ignores milliseconds: 500 and 900 in the same second compare equal.
    EXPECT_EQ(SysTimeCompare(&a, &sameSecond), 0);
    EXPECT_EQ(SysTimeCompare(&a, &b), -1);
    EXPECT_EQ(SysTimeCompare(&b, &a), 1);
    const SYSTEMTIME zero{};
    EXPECT_EQ(SysTimeCompare(&zero, &a), -1);
    EXPECT_EQ(SysTimeCompare(&a, &zero), 1);
    // A zero time compares as earlier even against itself, so it never reads as equal.
    EXPECT_EQ(SysTimeCompare(&zero, &zero), -1);

    SYSTEMTIME out{};
    // 2016 is a leap year, so 365 days after 2015-03-07 is 2016-03-06, and the 3 s taken off bring
    // 10:00:03 back to 10:00:00.
    SysTimeAddSeconds(&out, &b, 86400 * 365 - 3); // across a month and year end
    EXPECT_EQ(out.wYear, 2016);
    EXPECT_EQ(out.wMonth, 3);
    EXPECT_EQ(out.wDay, 6);
    EXPECT_EQ(out.wHour, 10);
    EXPECT_EQ(out.wSecond, 0);
    EXPECT_EQ(out.wDayOfWeek, 0); // 2016-03-06 was a Sunday
    // Taking 10 h 4 s from 10:00:03 gives 23:59:59 on the day before.
    SysTimeAddSeconds(&out, &b, -(10 * 3600 + 4));
    EXPECT_EQ(out.wDay, 6);
    EXPECT_EQ(out.wHour, 23);
    EXPECT_EQ(out.wMinute, 59);
    EXPECT_EQ(out.wSecond, 59);

    // Local-time conversion round trip.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const time_t t = time_t(SysTimeToTime64(&now));
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(local.tm_min, now.wMinute);
    EXPECT_EQ(SysTimeToTime(&now), SysTimeToTime64(&now));
}

TEST(CommonFunc, CreateFolderTreeAndPaths)
{
    const TempFolder temp;
    const fs::path &root = temp.Root();
    const std::string deep = (root / "a/b/c").string();
    // CreateFolderTree returns false when it had to create folders and true when the path was
    // already there. A path with no slash creates nothing.
    EXPECT_FALSE(CreateFolderTree(deep.c_str())); // false even though created
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(CreateFolderTree(deep.c_str()));
    EXPECT_FALSE(CreateFolderTree((root / "x/y/").string().c_str())); // trailing slash
    EXPECT_TRUE(fs::is_directory(root / "x/y"));
    EXPECT_FALSE(CreateFolderTree("no-slash-here"));
    EXPECT_FALSE(fs::exists("no-slash-here"));
    EXPECT_TRUE(FileExists(deep.c_str()));
    EXPECT_FALSE(FileExists((root / "none").string().c_str()));

    const std::string folder = GetAppFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(std::string(GetAppName()), "common_tests");
    char moduleFolder[MAX_PATH];
    static int here;
    // The address of a static in this program gives the folder that GetModuleFolder returns, which
    // must equal the app folder.
    EXPECT_EQ(std::string(GetModuleFolder(&here, moduleFolder)), folder);
}
