/*
 * Tests CRecordSearch::FilterRecords. It takes a source list, an optional day range, alarm and
 * hour bit masks and an alarm-only flag, and replaces the target list with the records that pass,
 * in source order. Record builds one-file groups on days of May 2026, and KeptOf maps a filtered
 * list back to source positions. The second test checks when a copy made ahead is taken over as
 * the target.
 */
#include "corvane/search/RecordSearch.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace
{
FileGroupEx Record(int day, int hour, int minute, int second, int alarm)
{
    // Zero-initialized, so fields not set here match across records and KeptOf's byte comparison
    // sees only the differences given.
    FileGroupEx record{};
    record.group.nCount = 1;
    record.group.stStart = SYSTEMTIME{2026,
                                      5,
                                      0,
                                      static_cast<WORD>(day),
                                      static_cast<WORD>(hour),
                                      static_cast<WORD>(minute),
                                      static_cast<WORD>(second),
                                      0};
    record.group.nAlarm = alarm;
    return record;
}

// Which of the source's records a filtered list holds, by their places in the source.
std::vector<int> KeptOf(const std::vector<FileGroupEx> &source,
                        const std::vector<FileGroupEx> &target)
{
    std::vector<int> kept;
    // Each target record adds the index of every byte-equal source record, so duplicate source
    // records would each be listed.
    for (const FileGroupEx &r : target)
        for (size_t i = 0; i < source.size(); ++i)
            if (std::memcmp(&r, &source[i], sizeof(FileGroupEx)) == 0)
                kept.push_back(static_cast<int>(i));
    return kept;
}
} // namespace

TEST(RecordFilter, DayRangeHoursAndAlarms)
{
    // 0: 4th 00:00:00 normal, 1: 4th 01:30 alarm type 3, 2: 4th 22:10 plain
    // alarm, 3: 4th 23:59:59 normal, 4: 5th 00:00:00 normal.
    const std::vector<FileGroupEx> source{Record(4, 0, 0, 0, 0), Record(4, 1, 30, 0, 8),
                                          Record(4, 22, 10, 0, 1), Record(4, 23, 59, 59, 0),
                                          Record(5, 0, 0, 0, 0)};
    // The end bound is inclusive to the second: record 3 at 23:59:59 passes, while record 4 at
    // 00:00:00 on the 5th falls outside.
    const SYSTEMTIME start{2026, 5, 0, 4, 0, 0, 0, 0}, end{2026, 5, 0, 4, 23, 59, 59, 0};
    struct Case {
        const char *name;
        bool withRange;
        int alarmMask;
        int hourMask;
        bool alarmOnly;
        std::vector<int> kept;
    };
    // Bit h of the hour mask stands for hour h, so 0x3 | 0xC00000 lets hours 0, 1, 22 and 23
    // through. Alarm mask 1 + 8 + 32 passes nAlarm 8 (record 1) and nAlarm 1 (record 2). Mask 32
    // matches neither, and mask 0 keeps only records with nAlarm 0.
    const Case cases[] = {
        {"no test", false, -1, -1, false, {0, 1, 2, 3, 4}},
        {"the day: 23:59:59 in, next 00:00:00 out", true, -1, -1, false, {0, 1, 2, 3}},
        {"hours 0-2 and 22-24", true, -1, 0x3 | 0xC00000, false, {0, 1, 2, 3}},
        {"hours 0-2 only", false, -1, 0x3, false, {0, 1, 4}},
        {"normal item: mask 0", true, 0, -1, false, {0, 3}},
        {"alarm types 3 and 5", true, 1 + 8 + 32, -1, true, {1, 2}},
        {"alarm type 5 only", true, 32, -1, true, {}},
        {"alarm item alone, all types", true, -1, -1, true, {1, 2}},
        {"alarm item alone never passes mask 0", false, -1, 0x3, true, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FileGroupEx> target{Record(9, 9, 9, 9, 9)}; // replaced, not appended to
        // Null bounds switch the day range off; -1 masks let every hour and alarm value through.
        CRecordSearch::FilterRecords(source, target, c.withRange ? &start : nullptr,
                                     c.withRange ? &end : nullptr, c.alarmMask, c.hourMask,
                                     c.alarmOnly);
        EXPECT_EQ(KeptOf(source, target), c.kept);
    }
}

// A new result's list made ahead on the search thread stands in for the copy
// only when it holds the very records and every one of them passes.
TEST(RecordFilter, ACopyMadeAheadIsTakenOnlyWhenItIsTheWholeResult)
{
    const std::vector<FileGroupEx> source{Record(4, 0, 0, 0, 0), Record(4, 1, 30, 0, 8),
                                          Record(4, 22, 10, 0, 1)};
    const SYSTEMTIME start{2026, 5, 0, 4, 0, 0, 0, 0}, end{2026, 5, 0, 4, 23, 59, 59, 0};
    struct Case {
        const char *name;
        // With hour mask 0x3, record 2 at 22:10 is dropped, so the result is shorter than any
        // copy.
        int hourMask;                                           // -1: every record passes
        std::function<void(std::vector<FileGroupEx> &)> change; // of the copy
        // Whether target ends up holding the copy's own buffer rather than a new one.
        bool taken;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"the whole result", -1, [](std::vector<FileGroupEx> &) {}, true, {0, 1, 2}},
        {"a record filtered out", 0x3, [](std::vector<FileGroupEx> &) {}, false, {0, 1}},
        {"a record short", -1, [](std::vector<FileGroupEx> &c) { c.pop_back(); }, false, {0, 1, 2}},
        {"another record's start",
         -1,
         [](std::vector<FileGroupEx> &c) { c[1].group.stStart.wSecond = 1; },
         false,
         {0, 1, 2}},
        {"another length",
         -1,
         [](std::vector<FileGroupEx> &c) { c[2].group.nDuration = 5; },
         false,
         {0, 1, 2}},
        {"another file",
         -1,
         [](std::vector<FileGroupEx> &c) { c[0].group.szPath[0][0] = 'x'; },
         false,
         {0, 1, 2}},
        {"records swapped",
         -1,
         [](std::vector<FileGroupEx> &c) { std::swap(c[0], c[2]); },
         false,
         {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FileGroupEx> copy = source;
        c.change(copy);
        // The buffer address is taken before the call, so equal data pointers afterwards show the
        // copy's storage was moved into target.
        const FileGroupEx *copyRecords = copy.data();
        std::vector<FileGroupEx> target{Record(9, 9, 9, 9, 9)};
        // Whether or not the copy is taken, the kept records must still be the filtered source
        // ones.
        CRecordSearch::FilterRecords(source, target, &start, &end, -1, c.hourMask, false, &copy);
        EXPECT_EQ(target.data() == copyRecords, c.taken);
        EXPECT_EQ(KeptOf(source, target), c.kept);
    }
}
