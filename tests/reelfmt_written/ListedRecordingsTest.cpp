// A day folder's list as the search makes it on its workers: every recording
// in the order of the folder's names, with its files in channel order and the
// length the player plays, those left out for damage missing; the same in a
// folder of a few recordings, which the search lists without workers.
#include "PluginFixture.h"
#include "SearchCollect.h"
#include "SmallRecordingPlan.h"
#include "TempFolder.h"
#include "recwriter/RecWriter.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using recwriter::RecordingPlan;

// A test's name from the names of its format and its case.
template <typename Param> std::string PairName(const ::testing::TestParamInfo<Param> &info)
{
    std::string name =
        std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

struct ListedFormat {
    const char *name;
    const char *plugin;
    recwriter::Format format;
};

const ListedFormat kListedFormats[] = {
    {"grec", "reelfmt_kzw", recwriter::Format::Grec},
    {"h264", "reelfmt_vrel", recwriter::Format::H264},
    {"svr", "reelfmt_zosk", recwriter::Format::Svr},
};

// A day folder of count recordings 30 s apart; lengths, channels and which
// recording loses a camera (an empty file) or is damaged vary with its number.
struct ListedFolder {
    const char *name;
    int count;
    bool oneChannel;  // every recording of one channel
    int emptyEvery;   // recording i with i % emptyEvery == 3 has an empty file; 0 none
    int damagedEvery; // recording i with i % damagedEvery == 5 holds no recording; 0 none
};

const ListedFolder kListedFolders[] = {
    {"a few recordings", 5, false, 4, 0},
    {"many recordings", 60, false, 7, 11},
    {"many one-channel recordings", 48, true, 0, 9},
};

struct ListedWrite {
    recwriter::PathList paths; // in channel order
    RecordingPlan plan;
    bool damaged = false;
    bool empty = false; // its one file is empty: no recording, and no damage
};

std::string ListedName(const fs::path &path)
{
    return path.filename().string();
}

class ListedRecordings
    : public PluginFixture,
      public ::testing::WithParamInterface<std::tuple<ListedFormat, ListedFolder>>
{
protected:
    ListedRecordings() : PluginFixture(BuiltPluginPath(std::get<0>(GetParam()).plugin)) {}

    std::vector<ListedWrite> Write(const fs::path &root) const
    {
        const ListedFolder &folder = std::get<1>(GetParam());
        std::vector<ListedWrite> written;
        for (int i = 0; i < folder.count; ++i) {
            RecordingPlan plan = SmallRecordingPlan(root, 1, folder.oneChannel ? 1 : 1 + i % 4);
            plan.start.hour = 9;
            plan.start.minute = i / 2;
            plan.start.second = i % 2 * 30;
            plan.fps = 5;
            // Every picture a key frame: a length from the index is the whole recording's.
            plan.keyInterval = 1;
            plan.durationMs = 600 + 200 * (i % 7);
            plan.firstChannel = i % 5 == 2 ? 1 : 0;
            ListedWrite w{recwriter::WriteRecording(std::get<0>(GetParam()).format, plan), plan};
            if (folder.damagedEvery > 0 && i % folder.damagedEvery == 5) {
                w.damaged = true;
                for (const fs::path &path : w.paths)
                    std::ofstream(path, std::ios::binary | std::ios::trunc)
                        << std::string(70000, '\x5a');
            } else if (folder.emptyEvery > 0 && i % folder.emptyEvery == 3) {
                std::ofstream(w.paths.front(), std::ios::trunc).close();
                w.empty = w.paths.size() == 1;
            }
            written.push_back(std::move(w));
        }
        return written;
    }
};

} // namespace

TEST_P(ListedRecordings, EveryRecordingInNameOrderWithTheLengthItPlays)
{
    TempFolder root;
    std::vector<ListedWrite> written = Write(root.Root());
    // The search groups from the first file of the sorted listing not yet
    // in a recording: the recordings come in the order of their first names.
    const auto firstName = [](const ListedWrite &w) {
        std::vector<std::string> names;
        for (const fs::path &path : w.paths)
            names.push_back(ListedName(path));
        return *std::min_element(names.begin(), names.end());
    };
    std::stable_sort(
        written.begin(), written.end(),
        [&](const ListedWrite &a, const ListedWrite &b) { return firstName(a) < firstName(b); });
    std::vector<const ListedWrite *> expected;
    bool anyDamaged = false;
    for (const ListedWrite &w : written) {
        anyDamaged |= w.damaged;
        if (!w.damaged && !w.empty)
            expected.push_back(&w);
    }

    const std::string day = written.front().paths.front().parent_path().string() + "/";
    for (int search = 0; search < 2; ++search) {
        SCOPED_TRACE(testing::Message() << "search " << search + 1);
        std::vector<FileGroup> groups;
        EXPECT_EQ(m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup),
                  anyDamaged ? REELFMT_DAMAGED_LEFT_OUT : REELFMT_OK);
        ASSERT_EQ(groups.size(), expected.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            const FileGroup &group = groups[i];
            const ListedWrite &want = *expected[i];
            SCOPED_TRACE(testing::Message() << "recording " << i << ": " << want.paths.front());
            ASSERT_EQ(group.nCount, static_cast<int>(want.paths.size()));
            for (int c = 0; c < group.nCount; ++c) {
                EXPECT_EQ(std::string(group.szPath[c]), want.paths[size_t(c)].string());
                EXPECT_EQ(group.nChannel[c], want.plan.firstChannel + c);
            }
            EXPECT_EQ(group.nDuration, want.plan.durationMs);
            EXPECT_EQ(group.stStart.wHour, want.plan.start.hour);
            EXPECT_EQ(group.stStart.wMinute, want.plan.start.minute);
            EXPECT_EQ(group.stStart.wSecond, want.plan.start.second);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FormatsAndFolders, ListedRecordings,
                         ::testing::Combine(::testing::ValuesIn(kListedFormats),
                                            ::testing::ValuesIn(kListedFolders)),
                         PairName<ListedRecordings::ParamType>);

namespace
{

// What changes in the day folder between the check of the card and the
// search of the day.
enum class Change { None, RecordingAdded, RecordingRemoved, FileRenamedAway };

struct ChangeCase {
    const char *name;
    Change change;
};

const ChangeCase kChanges[] = {
    {"nothing", Change::None},
    {"a recording added", Change::RecordingAdded},
    {"a recording removed", Change::RecordingRemoved},
    {"a file renamed out of the pattern", Change::FileRenamedAway},
};

class ListingAfterCheck : public PluginFixture,
                          public ::testing::WithParamInterface<std::tuple<ListedFormat, ChangeCase>>
{
protected:
    ListingAfterCheck() : PluginFixture(BuiltPluginPath(std::get<0>(GetParam()).plugin)) {}

    recwriter::PathList WriteAt(const fs::path &root, int second) const
    {
        RecordingPlan plan = SmallRecordingPlan(root, 1, 1);
        plan.start.hour = 9;
        plan.start.minute = second / 60;
        plan.start.second = second % 60;
        plan.fps = 5;
        plan.keyInterval = 1;
        return recwriter::WriteRecording(std::get<0>(GetParam()).format, plan);
    }
};

} // namespace

// The check lists the day folder to find the first recording; the search
// that follows lists it as it is then, whatever changed in between.
TEST_P(ListingAfterCheck, TheSearchListsTheDayFolderAsItIsNow)
{
    TempFolder root;
    std::vector<fs::path> files;
    for (int second : {0, 30, 60})
        files.push_back(WriteAt(root.Root(), second).at(0));
    const fs::path day = files.front().parent_path();
    // Names no search takes, and a folder, among the recordings.
    std::ofstream(day / "notes.txt") << "x";
    fs::create_directory(day / "2026-03-07-sub");
    // A folder last changed an hour ago, as on a card taken from a recorder.
    fs::last_write_time(day, fs::file_time_type::clock::now() - std::chrono::hours(1));

    TerminalInfo terminal{};
    IOName io{};
    ASSERT_EQ(m_plugin->REELFMT_CheckFolder(root.Path().c_str(), nullptr, 0, 0, &terminal, &io),
              REELFMT_OK);
    switch (std::get<1>(GetParam()).change) {
    case Change::None:
        break;
    case Change::RecordingAdded:
        files.push_back(WriteAt(root.Root(), 90).at(0));
        break;
    case Change::RecordingRemoved:
        fs::remove(files[1]);
        files.erase(files.begin() + 1);
        break;
    case Change::FileRenamedAway:
        fs::rename(files[2], day / "away.bak");
        files.pop_back();
        break;
    }

    std::vector<FileGroup> groups;
    const std::string dayPath = day.string() + "/";
    EXPECT_EQ(m_plugin->REELFMT_SearchFile(dayPath.c_str(), &groups, &CollectGroup), REELFMT_OK);
    std::vector<std::string> listed;
    for (const FileGroup &group : groups)
        listed.emplace_back(group.szPath[0]);
    std::vector<std::string> want;
    for (const fs::path &file : files)
        want.push_back(file.string());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(listed, want);
}

INSTANTIATE_TEST_SUITE_P(FormatsAndChanges, ListingAfterCheck,
                         ::testing::Combine(::testing::ValuesIn(kListedFormats),
                                            ::testing::ValuesIn(kChanges)),
                         PairName<ListingAfterCheck::ParamType>);
