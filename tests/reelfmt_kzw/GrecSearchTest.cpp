// Name rules, folder check, day search and file search (grouping of channel
// files into recordings) of the ".grec" plug-in.
#include "GrecBuilder.h"
#include "KzwPlugin.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

// The same start stamp as in the read tests, in microseconds.
constexpr int64_t kT0 = 1772878830LL * 1000000;

// A small valid recording of the given milliseconds.
void WriteGrec(const fs::path &path, int durationMs = 2000)
{
    GrecBuilder b;
    // One more frame than the steps, so the last frame lands exactly at durationMs. For example,
    // 2000 ms gives 51 frames, with keys at 0, 25 and 50, and the last key at 2000 ms.
    int frames = durationMs / 40 + 1;
    b.AddVideo(frames, kT0, 40000, 25, 100);
    ASSERT_TRUE(b.WriteTo(path.string()));
}

std::string Day(const TempFolder &root, const char *name = "2026-03-07")
{
    // Creates the date folder and returns its path with a trailing '/', ready for a file name.
    fs::create_directories(root.Path() + name);
    return root.Path() + name + "/";
}

} // namespace

// Answers 0 for an accepted record path and 1 otherwise.
TEST(GrecNames, FileNameRule)
{
    struct Case {
        const char *path;
        int want;
    } cases[] = {
        {"/r/NN-260307-102030-000000-0050100.grec", 0},
        {"/r/NN-260307-102030-000000-00501000.grec", 0},
        {"/r/NN-260307-102030-000000-0050100.GREC", 0}, // letter case of the extension
        {"C:\\rec\\NN-260307-102030-000000-0050100.grec", 0},
        {"NN-260307-102030-000000-0050100.grec", 1}, // no folder part
        {"/r/NN-260307-102030-000000-0050100.grecx", 1},
        {"/r/NN-260307-102030-000000-0050100.h264", 1},
        {"/r/NN-260307-102030.000000.0050100.grec", 1}, // two "-" only
        {"/r/----.grec", 1},                            // shorter than the rules read
        {"/r/-----.grec", 1},
        {"/r/a-b-c-d-e.grec", 1},
        {"/r/.grec", 1},
        {"/r/", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Kzw().REELFMT_CheckFileName(c.path), c.want);
    }
    // A null path is refused like a malformed one.
    EXPECT_EQ(Kzw().REELFMT_CheckFileName(nullptr), 1);
}

TEST(GrecNames, DateFoldersOfTheDaySearch)
{
    struct Case {
        const char *name;
        bool folder;
        bool listed;
    } cases[] = {
        {"2015-03-07", true, true},   {"2015-03-07-extra", true, true}, {"2050-12-31", true, true},
        {"1970-01-01", true, true},   {"2015-03-07x", true, true},      {"2015-3-07", true, false},
        {"15-03-07", true, false},    {"2015-03-7", true, false},       {"2051-01-01", true, false},
        {"1969-12-31", true, false},  {"2015-13-01", true, false},      {"2015-00-01", true, false},
        {"2015-01-32", true, false},  {"2015-01-00", true, false},      {"2015-0a-01", true, false},
        {"2016-04-05", false, false}, // a file
    };
    TempFolder root;
    for (const Case &c : cases) {
        if (c.folder)
            fs::create_directories(root.Path() + c.name);
        else
            WriteFileBytes(root.Path() + c.name, {1, 2, 3});
    }
    // Lists only date folders in 1970 to 2050 whose first ten characters are a valid YYYY-MM-DD.
    // Any text after that is allowed, and plain files are never listed.
    std::vector<DayEntry> days = SearchDays(root.Path());
    std::vector<std::string> listed;
    for (const DayEntry &d : days)
        listed.push_back(fs::path(d.szPath).parent_path().filename().string());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool found = std::find(listed.begin(), listed.end(), c.name) != listed.end();
        EXPECT_EQ(found, c.listed);
    }
    ASSERT_FALSE(days.empty());
    const DayEntry &first = days.front(); // sorted listing: 1970-01-01 first
    EXPECT_EQ(first.nYear, 1970);
    EXPECT_EQ(first.nMonth, 1);
    EXPECT_EQ(first.nDay, 1);
    // The listed path is the root plus the folder name plus '/'.
    EXPECT_EQ(std::string(first.szPath), root.Path() + "1970-01-01/");
    for (const DayEntry &d : days) {
        if (std::string(d.szPath).find("2015-03-07-extra") != std::string::npos) {
            // A suffix such as "-extra" does not change the date read from the first ten
            // characters.
            EXPECT_EQ(d.nYear, 2015);
            EXPECT_EQ(d.nMonth, 3);
            EXPECT_EQ(d.nDay, 7);
        }
    }
    EXPECT_TRUE(SearchDays("/nonexistent/folder/").empty());
    // A missing folder with no callbacks answers 0.
    EXPECT_EQ(Kzw().REELFMT_SearchDay("/nonexistent/", nullptr, nullptr), 0);
}

TEST(GrecSearch, FolderCheck)
{
    {
        SCOPED_TRACE("a record file in a date folder fills the terminal texts");
        TempFolder root;
        // A file with dashes but no ".grec" extension must not count as a record.
        WriteFileBytes(root.Path() + "notes-a-b-c-d.txt", {1});
        WriteGrec(Day(root) + GrecName(2026, 3, 7, 10, 20, 30, 1));
        TerminalInfo terminal = {};
        IOName io;
        // Filled with 0x5A, so nCount reading 0 shows that the check writes it.
        std::memset(&io, 0x5A, sizeof io);
        EXPECT_EQ(Kzw().REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 0);
        EXPECT_STREQ(terminal.szText[0], "DEV-0001");
        EXPECT_EQ(io.nCount, 0);
    }
    {
        SCOPED_TRACE("a record file directly in the folder");
        TempFolder root;
        WriteGrec(root.Path() + GrecName(2026, 3, 7, 10, 20, 30, 1));
        TerminalInfo terminal = {};
        IOName io = {};
        EXPECT_EQ(Kzw().REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 0);
    }
    {
        // None of these counts: a file for another plug-in, a three-byte ".grec" that cannot open,
        // a record in a non-date folder, and one in a date folder outside the listed range. The
        // check answers 1.
        SCOPED_TRACE("only other plug-ins' files, a broken one and a non-date folder");
        TempFolder root;
        std::string day = Day(root);
        WriteFileBytes(day + "H20260307-102030-0001-x.svr", {1, 2});
        WriteFileBytes(day + GrecName(2026, 3, 7, 10, 20, 30, 1), {1, 2, 3});
        fs::create_directories(root.Path() + "misc");
        WriteGrec(root.Path() + "misc/" + GrecName(2026, 3, 7, 10, 20, 30, 1));
        fs::create_directories(root.Path() + "2051-01-01");
        WriteGrec(root.Path() + "2051-01-01/" + GrecName(2026, 3, 7, 10, 20, 30, 1));
        TerminalInfo terminal = {};
        IOName io = {};
        EXPECT_EQ(Kzw().REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 1);
    }
    {
        SCOPED_TRACE("empty or missing folder");
        TempFolder root;
        TerminalInfo terminal = {};
        IOName io = {};
        EXPECT_EQ(Kzw().REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 1);
        // A missing folder is refused like an empty one.
        EXPECT_EQ(Kzw().REELFMT_CheckFolder("/nonexistent/", nullptr, 0, 0, &terminal, &io), 1);
    }
}

TEST(GrecSearch, FolderCheckDoesNotFollowALinkLoop)
{
    TempFolder root;
    std::string day = Day(root);
    // 2026-03-07/2026-03-08 -> .. : a date folder that leads back up the tree.
    fs::create_directory_symlink(root.Path(), fs::path(day) / "2026-03-08");
    // A second link, from the day folder into itself, makes a loop at both levels.
    fs::create_directory_symlink(fs::path(day), fs::path(day) / "2026-03-09");
    TerminalInfo terminal = {};
    IOName io = {};
    // Returning at all shows that the links are not followed endlessly. The answer is 1 because no
    // record exists yet.
    EXPECT_EQ(Kzw().REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 1);
    // With a record file behind the loop it is still found.
    WriteGrec(fs::path(day) / GrecName(2026, 3, 7, 10, 20, 30, 1));
    // The same folder, now with a record, is accepted.
    EXPECT_EQ(Kzw().REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io), 0);
}

TEST(GrecSearch, GroupsChannelFilesIntoRecordings)
{
    TempFolder root;
    std::string day = Day(root);
    // 10:20:30: channels 3, 1, 2 (written out of order); 11:00:00: channel 1
    // twice (same start) and an alarm recording of channel 12.
    WriteGrec(day + GrecName(2026, 3, 7, 10, 20, 30, 3), 3000);
    WriteGrec(day + GrecName(2026, 3, 7, 10, 20, 30, 1), 2000);
    WriteGrec(day + GrecName(2026, 3, 7, 10, 20, 30, 2), 2000);
    WriteGrec(day + GrecName(2026, 3, 7, 11, 0, 0, 1), 1000);
    // By GrecName's format, "00500100" encodes rate 5, alarm 0 and channel 1 under the prefix
    // "NO-".
    WriteGrec(day + "NO-260307-110000-000000-00500100.grec", 1000); // channel 1 again
    WriteGrec(day + GrecName(2026, 3, 7, 12, 0, 0, 12, '2'), 1000);

    // Four recordings: 10:20:30 with three channels, two single files at 11:00 for channel 1, and
    // the channel-12 alarm file.
    std::vector<FileGroup> groups = SearchFiles(day);
    ASSERT_EQ(groups.size(), 4u);

    const FileGroup &g = groups[0];
    EXPECT_EQ(g.nCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Channels are counted from 0 in the group, so name channels 1 to 3 become 0 to 2, sorted
        // by channel whatever the writing order.
        EXPECT_EQ(g.nChannel[i], i);
        EXPECT_EQ(std::string(g.szPath[i]), day + GrecName(2026, 3, 7, 10, 20, 30, i + 1));
    }
    // Slots past nCount stay zeroed, with an empty path, up to the 16 slots checked.
    for (int i = 3; i < 16; ++i) {
        EXPECT_EQ(g.nChannel[i], 0);
        EXPECT_EQ(g.szPath[i][0], 0);
    }
    // The first file with a duration describes the recording; it lasts as
    // long as its longest channel, as the player plays it.
    EXPECT_EQ(g.nDuration, 3000);
    EXPECT_EQ(g.stStart.wYear, 2026);
    EXPECT_EQ(g.stStart.wHour, 10); // from the file's header
    EXPECT_EQ(g.nAlarm, 0);

    // The two channel-1 files of 11:00:00 are two recordings (sorted names:
    // "NN-" 11:00, "NN-" 12:00, then "NO-" 11:00).
    EXPECT_EQ(groups[1].nCount, 1);
    EXPECT_EQ(groups[3].nCount, 1);
    EXPECT_EQ(std::string(groups[1].szPath[0]), day + GrecName(2026, 3, 7, 11, 0, 0, 1));
    EXPECT_EQ(std::string(groups[3].szPath[0]), day + "NO-260307-110000-000000-00500100.grec");
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(groups[1].szPath[i][0], 0);

    EXPECT_EQ(groups[2].nCount, 1);
    // Name channel 12 becomes 11, and alarm '2' gives nAlarm 1.
    EXPECT_EQ(groups[2].nChannel[0], 11);
    EXPECT_EQ(groups[2].nAlarm, 1);
}

TEST(GrecSearch, TheListingTracesOneLineAFolder)
{
    // A day folder holds thousands of files: a line each would cost the
    // traced search a write each.
    TempFolder root;
    std::string day = Day(root);
    // Five records 200 ms long. Each has a single key, so each lasts until its last picture (5 *
    // 40 ms).
    for (int minute = 0; minute < 5; ++minute)
        WriteGrec(day + GrecName(2026, 3, 7, 10, minute, 0, 1), 200);
    setenv("CORVANE_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    const size_t found = SearchFiles(day).size();
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("CORVANE_TRACE");
    EXPECT_EQ(found, 5u);
    size_t lines = 0;
    for (size_t at = err.find("ListFolder"); at != std::string::npos;
         at = err.find("ListFolder", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << err;
    // The single line carries the total count of files in the folder.
    EXPECT_NE(err.find("ListFolder file count:5\n"), std::string::npos) << err;
}

TEST(GrecSearch, NearTimeTolerance)
{
    struct Case {
        const char *what;
        // Channels named at exactly 10:20:30 form the first recording.
        std::vector<int> exactChannels;          // channels named at 10:20:30
        std::vector<std::pair<int, int>> others; // channel, seconds after 10:20:30
        std::vector<int> wantFirstGroup;
    } cases[] = {
        {"three exact files take a file 6 s later", {1, 2, 3}, {{4, 6}}, {0, 1, 2, 3}},
        {"but not one 7 s later", {1, 2, 3}, {{4, 7}}, {0, 1, 2}},
        {"four exact files take no near file", {1, 2, 3, 4}, {{5, 1}}, {0, 1, 2, 3}},
        {"near files are taken for free channels only", {1}, {{1, 2}, {2, 3}}, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        std::string day = Day(root);
        for (int ch : c.exactChannels)
            WriteGrec(day + GrecName(2026, 3, 7, 10, 20, 30, ch));
        for (auto [ch, later] : c.others)
            WriteGrec(day + GrecName(2026, 3, 7, 10, 20, 30 + later, ch));
        std::vector<FileGroup> groups = SearchFiles(day);
        ASSERT_FALSE(groups.empty());
        // The first group's channels, in order, as zero-based numbers.
        std::vector<int> channels(groups[0].nChannel, groups[0].nChannel + groups[0].nCount);
        EXPECT_EQ(channels, c.wantFirstGroup);
        size_t total = 0;
        for (const FileGroup &g : groups)
            total += size_t(g.nCount);
        // Every file lands in exactly one recording, whether or not it joined the first.
        EXPECT_EQ(total, c.exactChannels.size() + c.others.size());
    }
}

TEST(GrecSearch, UnreadableFilesAndOddChannels)
{
    TempFolder root;
    std::string day = Day(root);
    // A recording one of whose files does not open is reported with all its
    // files; the one that opens describes it.
    WriteFileBytes(day + GrecName(2026, 3, 7, 10, 20, 30, 1), {0, 1, 2});
    WriteGrec(day + GrecName(2026, 3, 7, 10, 20, 30, 2));
    // Channel 17 (outside 0..15) alone: nothing to report.
    WriteGrec(day + GrecName(2026, 3, 7, 11, 0, 0, 17));
    // Channel digit that is no digit: the name gives no channel.
    WriteGrec(day + "NN-260307-120000-000000-00500x00.grec");
    // A single good recording.
    WriteGrec(day + GrecName(2026, 3, 7, 13, 0, 0, 16));
    std::vector<FileGroup> groups = SearchFiles(day);
    // Only two recordings: the channel 1 and 2 pair, and channel 16. The channel-17 file and the
    // non-digit one are not reported.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].nCount, 2);
    EXPECT_EQ(groups[0].nChannel[0], 0);
    EXPECT_EQ(groups[0].nDuration, 2000);
    EXPECT_EQ(groups[1].nCount, 1);
    // Channel 16, the highest name channel accepted, becomes 15.
    EXPECT_EQ(groups[1].nChannel[0], 15);
    // With null callbacks, the file and event searches answer 0.
    EXPECT_EQ(Kzw().REELFMT_SearchFile("/nonexistent/", nullptr, nullptr), 0);
    EXPECT_EQ(Kzw().REELFMT_SearchEvent(day.c_str(), nullptr, nullptr), 0);
}

TEST(GrecSearch, PathsTooLongForTheRecordsAreSkipped)
{
    TempFolder root;
    // A day folder deep enough that its files' paths need more than 259 bytes.
    fs::path deep = root.Path();
    // Grows the folder path until a record name under a date folder pushes the full path past 259
    // bytes.
    while (deep.string().size() < 230)
        deep /= "dddddddddddddddddddd";
    fs::path longDay = deep / "2026-03-07";
    fs::create_directories(longDay);
    WriteGrec(longDay / GrecName(2026, 3, 7, 10, 20, 30, 1));
    ASSERT_GT((longDay / GrecName(2026, 3, 7, 10, 20, 30, 1)).string().size(), 259u);
    // A record whose path is too long is left out of the search, not truncated.
    EXPECT_TRUE(SearchFiles(longDay.string() + "/").empty());
    TerminalInfo terminal = {};
    IOName io = {};
    // Searching from the deep root finds no record it can report, so the folder check answers 1.
    EXPECT_EQ(
        Kzw().REELFMT_CheckFolder((deep.string() + "/").c_str(), nullptr, 0, 0, &terminal, &io), 1);
    // A day folder whose own path does not fit is not listed.
    fs::path deeper = deep;
    // At 262 bytes or more, even the day folder's own path is over the limit.
    while (deeper.string().size() < 262)
        deeper /= "e";
    fs::create_directories(deeper / "2026-03-08");
    EXPECT_TRUE(SearchDays(deeper.string() + "/").empty());
    // Opening a path longer than the record field fails cleanly.
    ReaderHandle reader((longDay / GrecName(2026, 3, 7, 10, 20, 30, 1)).string());
    EXPECT_EQ(reader.OpenResult(), 1);
}

TEST(GrecSearch, CopyFileAndWatermark)
{
    TempFolder root;
    fs::path source = root.Path() + "a.grec";
    fs::path target = root.Path() + "b.grec";
    WriteGrec(source);
    // With TRUE, the copy succeeds while the target does not exist yet. The sizes then match.
    EXPECT_EQ(Kzw().REELFMT_FECopyFile(source.c_str(), target.c_str(), TRUE), 0);
    EXPECT_EQ(fs::file_size(source), fs::file_size(target));
    // With TRUE, an existing target is refused. With FALSE, it is copied over.
    EXPECT_EQ(Kzw().REELFMT_FECopyFile(source.c_str(), target.c_str(), TRUE), 1);
    EXPECT_EQ(Kzw().REELFMT_FECopyFile(source.c_str(), target.c_str(), FALSE), 0);
    EXPECT_EQ(Kzw().REELFMT_FECopyFile("/nonexistent/a", target.c_str(), FALSE), 1);

    // The last word minus (length - 4) carries the tag in its three low bytes.
    std::vector<uint8_t> block(20, 0);
    // The block is 20 bytes long, so the last word at offset 16 holds the tag word plus 20 - 4 =
    // 16.
    uint32_t word = (uint32_t('C') | uint32_t('V') << 8 | uint32_t('W') << 16 | 0x7Fu << 24) + 16;
    PutLE32(block, 16, word);
    EXPECT_EQ(Kzw().REELFMT_CheckWaterMark(block.data(), 20), 0);
    // Flipping one bit of the tag makes the check fail.
    block[16] ^= 1;
    EXPECT_EQ(Kzw().REELFMT_CheckWaterMark(block.data(), 20), 1);
    // A length of 3 leaves no room for a 32-bit word, and a null block is refused.
    EXPECT_EQ(Kzw().REELFMT_CheckWaterMark(block.data(), 3), 1);
    EXPECT_EQ(Kzw().REELFMT_CheckWaterMark(nullptr, 20), 1);
}
