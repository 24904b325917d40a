#include "corvane/search/RecordCalendarModel.h"

#include <QDate>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{
DayEntry Day(int y, int m, int d, const char *path = "")
{
    DayEntry day{};
    day.nYear = y;
    day.nMonth = m;
    day.nDay = d;
    std::snprintf(day.szPath, sizeof(day.szPath), "%s", path);
    return day;
}

FileGroupEx Record(int y, int m, int d, const char *path)
{
    FileGroupEx record{};
    record.group.nCount = 1;
    record.group.stStart =
        SYSTEMTIME{static_cast<WORD>(y), static_cast<WORD>(m), 0, static_cast<WORD>(d), 8, 0, 0, 0};
    std::snprintf(record.group.szPath[0], REELFMT_PATH_LEN, "%s", path);
    return record;
}

std::vector<int> Keys(const CRecordCalendarModel &model)
{
    std::vector<int> keys;
    for (const CalendarDate &d : model.GetDates())
        keys.push_back(d.nYear * 10000 + d.nMonth * 100 + d.nDay);
    return keys;
}

int Key(const CalendarDate &d)
{
    return d.nYear * 10000 + d.nMonth * 100 + d.nDay;
}
} // namespace

TEST(CalendarModel, StartsWithTheCurrentMonthAndTodayInTheGrid)
{
    CRecordCalendarModel model;
    const QDate today = QDate::currentDate();
    ASSERT_EQ(static_cast<int>(model.GetDates().size()), today.daysInMonth());
    EXPECT_EQ(Key(model.GetSelection()), today.year() * 10000 + today.month() * 100 + 1);
    EXPECT_EQ(model.GetDate().nYear, QDateTime::currentDateTimeUtc().date().year());
}

TEST(CalendarModel, DaysAreKeptAscendingAndUniqueAndTheEarliestIsSelected)
{
    CRecordCalendarModel model;
    // File days first, then the day search's days, in the plug-in's order.
    std::vector<DayEntry> days{Day(2024, 1, 5), Day(2023, 12, 30), Day(2024, 1, 2)};
    const std::vector<DayEntry> fileDays{Day(2024, 1, 2), Day(2024, 1, 5)};
    model.SetDays(days, {}, fileDays);
    EXPECT_EQ(Keys(model), (std::vector<int>{20231230, 20240102, 20240105}));
    EXPECT_EQ(Key(model.GetSelection()), 20231230);
    EXPECT_EQ(Key(model.GetDate()), 20231230);
    EXPECT_EQ(model.GetDayMask(2024, 1), (1u << 2) | (1u << 5));
    EXPECT_EQ(days.size(), 3u); // the day list is not touched
}

TEST(CalendarModel, WithoutDaySearchTheRecordsGiveTheDaysAndTheirFolders)
{
    CRecordCalendarModel model;
    std::vector<DayEntry> days;
    const std::vector<FileGroupEx> records{
        Record(2026, 5, 4, "/r/2026-05-04/a.grec"), Record(2026, 5, 1, "C:\\rec\\b.grec"),
        Record(2026, 5, 4, "/r/2026-05-04/c.grec"), Record(2026, 13, 4, "/bad/month.grec")};
    model.SetDays(days, records, {});
    EXPECT_EQ(Keys(model), (std::vector<int>{20260501, 20260504}));
    ASSERT_EQ(days.size(), 2u);
    EXPECT_STREQ(days[0].szPath, "/r/2026-05-04/");
    EXPECT_STREQ(days[1].szPath, "C:\\rec\\");
    EXPECT_EQ(Key(model.GetDate()), 20260501);

    // An empty result empties the calendar; the grid keeps its date.
    std::vector<DayEntry> none;
    model.SetDays(none, {}, {});
    EXPECT_TRUE(model.IsEmpty());
    EXPECT_EQ(Key(model.GetDate()), 20260501);
}

TEST(CalendarModel, SelectedDateMovesTheGridAndGivesTheDayRange)
{
    CRecordCalendarModel model;
    model.SetSelectedDate({2024, 2, 29});
    EXPECT_EQ(Key(model.GetDate()), 20240229);
    model.SetSelectedDate({2023, 2, 29}); // no such day: nothing changes
    EXPECT_EQ(Key(model.GetDate()), 20240229);
    EXPECT_FALSE(model.SetGridDate({2024, 2, 29}));
    EXPECT_TRUE(model.SetGridDate({2024, 3, 1}));

    SYSTEMTIME start{}, end{};
    model.GetDayStart(&start);
    model.GetDayEnd(&end);
    EXPECT_EQ((std::vector<int>{start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute,
                                start.wSecond, start.wMilliseconds, start.wDayOfWeek}),
              (std::vector<int>{2024, 3, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{end.wYear, end.wMonth, end.wDay, end.wHour, end.wMinute,
                                end.wSecond, end.wMilliseconds}),
              (std::vector<int>{2024, 3, 1, 23, 59, 59, 0}));
}
