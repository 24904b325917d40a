#include "corvane/search/RecordRoom.h"

#include "corvane/foundation/FileGroupRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

TEST(RecordRoom, AFoundRecordIsKeptAsACopiedOneIs)
{
    // What a plug-in may leave in a record: bytes behind a path's end, a path
    // that fills its field, a slot beyond the count with bytes in it.
    FileGroup group;
    std::memset(&group, 'x', sizeof(group));
    std::memcpy(group.szPath[0], "/card/a.grec\0stale", 18);
    group.szPath[1][5] = '\0';
    group.nCount = 3;
    group.stStart = SYSTEMTIME{2026, 5, 1, 4, 10, 20, 30, 0};
    group.nDuration = 61000;
    group.nAlarm = 8;

    FileGroupEx found;
    std::memset(&found, 'y', sizeof(found));
    MakeFileGroupEx(found, group);
    FileGroupEx source{};
    source.group = group;
    FileGroupEx copied{};
    CopyFileGroupEx(copied, source);
    EXPECT_EQ(std::memcmp(&found, &copied, sizeof(FileGroupEx)), 0);
    EXPECT_STREQ(found.group.szPath[0], "/card/a.grec");
    EXPECT_EQ(std::strlen(found.group.szPath[2]), size_t{REELFMT_PATH_LEN - 1});
    EXPECT_EQ(found.szThumbPath[0], '\0');
}

TEST(RecordRoom, GrowingALongListKeepsItsRecordsInOrder)
{
    // Past the size from which the room is asked for in huge pages.
    std::vector<FileGroupEx> list(1500);
    for (size_t i = 0; i < list.size(); ++i)
        list[i].group.nDuration = static_cast<int>(i);
    ReserveRecords(list, 4000);
    ASSERT_GE(list.capacity(), size_t{4000});
    ASSERT_EQ(list.size(), size_t{1500});
    for (size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i].group.nDuration, static_cast<int>(i));
    // Room that is there already is not made again.
    const FileGroupEx *data = list.data();
    ReserveRecords(list, 2000);
    EXPECT_EQ(list.data(), data);

    std::vector<FileGroupEx> odd;
    AppendRecords(odd, list, [](const FileGroupEx &r) { return r.group.nDuration % 2 == 1; });
    ASSERT_EQ(odd.size(), size_t{750});
    EXPECT_EQ(odd.capacity(), size_t{750});
    EXPECT_EQ(odd.front().group.nDuration, 1);
    EXPECT_EQ(odd.back().group.nDuration, 1499);
}

namespace
{
// Pages of [start, start + bytes) that are in memory.
size_t PagesIn(const void *start, size_t bytes)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(start) + bytes;
    std::vector<unsigned char> in((to - from + page - 1) / page);
    if (mincore(reinterpret_cast<void *>(from), to - from, in.data()) != 0)
        return 0;
    return static_cast<size_t>(
        std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; }));
}
} // namespace

TEST(RecordRoom, RoomIsBroughtInAheadOfTheRecordsAndNoFurther)
{
    constexpr size_t kAhead = size_t{1} << 20;
    std::vector<FileGroupEx> list;
    ReserveRecords(list, 20000); // 97 MB, far more than the records fill
    for (int i = 0; i < 300; ++i) {
        FileGroupEx record{};
        record.group.nDuration = i;
        list.push_back(record);
    }
    const size_t filled = list.size() * sizeof(FileGroupEx);
    const auto *end = reinterpret_cast<const char *>(list.data()) + filled;
    const size_t farOff = size_t{16} << 20;
    ASSERT_EQ(PagesIn(end + farOff, farOff), 0u) << "the room was in before it was asked for";

    RoomAhead state;
    if (!MakeRoomAhead(list.data(), list.size(), list.capacity(), kAhead, state))
        GTEST_SKIP() << "the system brings in no pages ahead";
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Huge pages may bring in up to 2 MB around what was asked for.
    EXPECT_GE(PagesIn(end, kAhead), kAhead / page - 1);
    EXPECT_EQ(PagesIn(end + farOff, farOff), 0u) << "room brought in that the list never fills";
    for (size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i].group.nDuration, static_cast<int>(i));

    // Further on as the list grows; a room of its own after it moved.
    list.resize(list.size() + 400);
    const size_t before = state.made;
    ASSERT_TRUE(MakeRoomAhead(list.data(), list.size(), list.capacity(), kAhead, state));
    EXPECT_EQ(state.made, list.size() * sizeof(FileGroupEx) + kAhead);
    EXPECT_GT(state.made, before);
    std::vector<FileGroupEx> other(10);
    ASSERT_TRUE(MakeRoomAhead(other.data(), other.size(), other.capacity(), kAhead, state));
    EXPECT_EQ(state.room, other.data());
    EXPECT_EQ(state.made, other.size() * sizeof(FileGroupEx)) << "no room past the capacity";
}
