#include "corvane/search/RecordRoom.h"

#include "corvane/foundation/FileGroupRecord.h"

#include <cstring>
#include <gtest/gtest.h>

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
