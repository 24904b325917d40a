// Grouping a folder's channel files into recordings through the start-time
// index gives the groups of a walk over every remaining file, on a folder
// with exact, near, far, cross-midnight and undated starts mixed.
#include "common/CommonFunc.h"
#include "lib/libreelfmt/RecSearch.h"

#include <gtest/gtest.h>
#include <random>

namespace
{

class GroupingSearch : public CRecSearch
{
public:
    explicit GroupingSearch(int nearSeconds) : m_nNear(nearSeconds) {}
    std::unique_ptr<CRecFile> NewReader() override { return nullptr; }
    const char *MatchFileName(const char *) override { return nullptr; }
    bool GetChannels(const char *, std::vector<int> &) override { return false; }
    bool GetStartTime(const char *, SYSTEMTIME *) override { return false; }
    const char *SearchPattern() const override { return "*"; }
    // The base rule, or a plug-in's own window across dates.
    bool IsNearStart(const SYSTEMTIME &a, const SYSTEMTIME &b) const override
    {
        if (m_nNear == 0)
            return CRecSearch::IsNearStart(a, b);
        const LONGLONG diff = SysTimeSecondsFrom1601(&a) - SysTimeSecondsFrom1601(&b);
        return diff >= -m_nNear && diff <= m_nNear;
    }
    size_t MaxGroupFiles() const override { return 3; }

private:
    int m_nNear;
};

// The groups as file numbers, by the index.
std::vector<std::vector<int>> GroupWithIndex(GroupingSearch &search, const ChannelFileList &files)
{
    CChannelFileIndex index(files);
    std::vector<std::vector<int>> out;
    size_t first = 0;
    while (index.NextFree(&first)) {
        index.Take(first);
        ChannelFileList group{index.At(first)};
        search.BuildGroup(index.At(first), index, group);
        std::vector<int> numbers;
        for (const ChannelFileEntry &entry : group)
            numbers.push_back(std::atoi(entry.szPath));
        out.push_back(numbers);
    }
    return out;
}

// The same by a walk over every remaining file for each recording.
std::vector<std::vector<int>> GroupByWalk(const GroupingSearch &search, ChannelFileList remaining)
{
    std::vector<std::vector<int>> out;
    while (!remaining.empty()) {
        ChannelFileList group{remaining.front()};
        remaining.erase(remaining.begin());
        for (const bool exact : {true, false}) {
            if (!exact && group.size() >= 4)
                break;
            for (auto it = remaining.begin(); it != remaining.end() && group.size() < 3;) {
                const bool match = exact ? IsSameClockTime(it->stStart, group[0].stStart)
                                         : search.IsNearStart(it->stStart, group[0].stStart);
                const bool taken = std::any_of(group.begin(), group.end(), [&](const auto &m) {
                    return m.nChannel == it->nChannel;
                });
                if (match && !taken) {
                    group.push_back(*it);
                    it = remaining.erase(it);
                } else {
                    ++it;
                }
            }
        }
        std::vector<int> numbers;
        for (const ChannelFileEntry &entry : group)
            numbers.push_back(std::atoi(entry.szPath));
        out.push_back(numbers);
    }
    return out;
}

} // namespace

TEST(FileGrouping, IndexGroupsAsAWalkOverEveryFile)
{
    std::mt19937 random(7);
    for (const int nearSeconds : {0, 10, 80}) {
        SCOPED_TRACE(nearSeconds);
        ChannelFileList files(600);
        for (size_t i = 0; i < files.size(); ++i) {
            ChannelFileEntry &entry = files[i];
            std::snprintf(entry.szPath, sizeof entry.szPath, "%zu", i);
            entry.nChannel = int(random() % 4);
            const unsigned kind = random() % 10;
            if (kind == 0)
                continue; // no start in the name
            // Starts around midnight of two days, a few seconds to minutes apart.
            const int second = int(random() % 900) - 450;
            entry.stStart.wYear = 2026;
            entry.stStart.wMonth = 3;
            entry.stStart.wDay = WORD(second < 0 ? 6 : 7);
            const int ofDay = second < 0 ? 86400 + second : second;
            entry.stStart.wHour = WORD(ofDay / 3600);
            entry.stStart.wMinute = WORD(ofDay / 60 % 60);
            entry.stStart.wSecond = WORD(ofDay % 60);
            if (kind == 1)
                entry.stStart.wMonth = 13; // a date the calendar does not have
        }
        GroupingSearch search(nearSeconds);
        EXPECT_EQ(GroupWithIndex(search, files), GroupByWalk(search, files));
    }
}

// Channel files whose names give the same clock time belong together only on
// the same day: a folder may hold recordings of two days (a recorder whose
// clock was set anew), and channel 2 of the next morning is no channel of
// this one. A name without a usable date still groups by its clock time.
TEST(FileGrouping, SameClockTimeOnAnotherDayIsAnotherRecording)
{
    struct Case {
        WORD secondMonth, secondDay;
        size_t groups;
    };
    for (const Case &c : {Case{1, 1, 1}, Case{1, 2, 2}, Case{2, 1, 2}, Case{13, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.secondMonth << "-" << c.secondDay);
        ChannelFileList files(2);
        for (size_t i = 0; i < files.size(); ++i) {
            std::snprintf(files[i].szPath, sizeof files[i].szPath, "%zu", i);
            files[i].nChannel = int(i);
            files[i].stStart = {2026, 1, 0, 1, 8, 0, 0, 0};
        }
        files[1].stStart.wMonth = c.secondMonth;
        files[1].stStart.wDay = c.secondDay;
        for (const int nearSeconds : {0, 10}) {
            GroupingSearch search(nearSeconds);
            EXPECT_EQ(GroupWithIndex(search, files).size(), c.groups) << nearSeconds;
        }
    }
}
