/*
 * Exercises CRecordCalendarModel: the month grid and selection a new model starts with, and how
 * SetDays turns the day search's list, the days with found files and the search's records into
 * ascending unique dates plus a selected day. It also covers how a selected date moves the grid
 * and yields the day's start and end times. Dates are compared as yyyymmdd integers made by small
 * helpers, and each case builds its own model so no state carries over.
 */
#include "corvane/search/RecordCalendarModel.h"

#include <QDate>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{
// Builds a day with every other field zeroed; snprintf cuts the path to the buffer and always ends
// it with a zero.
DayEntry Day(int y, int m, int d, const char *path = "")
{
    DayEntry day{};
    day.nYear = y;
    day.nMonth = m;
    day.nDay = d;
    std::snprintf(day.szPath, sizeof(day.szPath), "%s", path);
    return day;
}

// A one-file group starting at 08:00 on the given date, with its day-of-week left 0 and its path
// in the first slot, cut to REELFMT_PATH_LEN.
FileGroupEx Record(int y, int m, int d, const char *path)
{
    FileGroupEx record{};
    record.group.nCount = 1;
    record.group.stStart =
        SYSTEMTIME{static_cast<WORD>(y), static_cast<WORD>(m), 0, static_cast<WORD>(d), 8, 0, 0, 0};
    std::snprintf(record.group.szPath[0], REELFMT_PATH_LEN, "%s", path);
    return record;
}

// Each date becomes year*10000 + month*100 + day, so 2026-05-04 gives 20260504 and dates in
// ascending order give keys in ascending order.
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
    // A new model's grid holds every day of the current month, for example 31 in May, and the
    // selection starts on its first day.
    ASSERT_EQ(static_cast<int>(model.GetDates().size()), today.daysInMonth());
    EXPECT_EQ(Key(model.GetSelection()), today.year() * 10000 + today.month() * 100 + 1);
    EXPECT_EQ(model.GetDate().nYear, QDateTime::currentDateTimeUtc().date().year());
}

TEST(CalendarModel, DaysAreKeptAscendingAndUniqueAndTheFirstFoundDayIsSelected)
{
    // fileDays are days where recordings were found, days is the day search's own list, dates the
    // expected ascending keys and selected the expected selection, which the grid date must follow
    // too.
    struct Case {
        const char *name;
        std::vector<DayEntry> fileDays, days;
        std::vector<int> dates;
        int selected;
    };
    const Case cases[] = {
        // An earlier date folder without recordings must not hide the day
        // whose recordings were found.
        {"recordings only in the later folder",
         {Day(2026, 5, 4)},
         {Day(2026, 5, 3), Day(2026, 5, 4)},
         {20260503, 20260504},
         20260504},
        {"across a year, file days first",
         {Day(2024, 1, 2), Day(2024, 1, 5)},
         {Day(2024, 1, 5), Day(2023, 12, 30), Day(2024, 1, 2)},
         {20231230, 20240102, 20240105},
         20240102},
        {"no file days: the day search's first day",
         {},
         {Day(2024, 1, 5), Day(2023, 12, 30)},
         {20231230, 20240105},
         20240105},
        {"an impossible first day is passed over",
         {Day(2024, 2, 30)},
         {Day(2024, 3, 9), Day(2024, 3, 1)},
         {20240301, 20240309},
         20240309},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CRecordCalendarModel model;
        // SetDays takes the day list by non-const reference and can fill it, so each case passes a
        // copy.
        std::vector<DayEntry> days = c.days;
        model.SetDays(days, {}, c.fileDays);
        EXPECT_EQ(Keys(model), c.dates);
        EXPECT_EQ(Key(model.GetSelection()), c.selected);
        EXPECT_EQ(Key(model.GetDate()), c.selected);
        EXPECT_EQ(days.size(), c.days.size()); // the day list is not touched
    }
    CRecordCalendarModel model;
    std::vector<DayEntry> days{Day(2024, 1, 5), Day(2024, 1, 2)};
    model.SetDays(days, {}, {});
    // Bit n stands for day n of the month: days 2 and 5 give 0x24.
    EXPECT_EQ(model.GetDayMask(2024, 1), (1u << 2) | (1u << 5));
}

TEST(CalendarModel, WithoutDaySearchTheRecordsGiveTheDaysAndTheirFolders)
{
    CRecordCalendarModel model;
    std::vector<DayEntry> days;
    const std::vector<FileGroupEx> records{
        Record(2026, 5, 4, "/r/2026-05-04/a.grec"), Record(2026, 5, 1, "C:\\rec\\b.grec"),
        Record(2026, 5, 4, "/r/2026-05-04/c.grec"), Record(2026, 13, 4, "/bad/month.grec")};
    // With an empty day list the records fill it: one entry per valid date, in the order first
    // seen, with the path up to and including its last slash or backslash; the second 05-04 record
    // and the month-13 record add nothing.
    model.SetDays(days, records, {});
    EXPECT_EQ(Keys(model), (std::vector<int>{20260501, 20260504}));
    ASSERT_EQ(days.size(), 2u);
    // The filled list keeps first-seen order (05-04, then 05-01) while the model's dates are
    // ascending.
    EXPECT_STREQ(days[0].szPath, "/r/2026-05-04/");
    EXPECT_STREQ(days[1].szPath, "C:\\rec\\");
    EXPECT_EQ(Key(model.GetDate()), 20260504) << "the first record's day";

    // An empty result empties the calendar; the grid keeps its date.
    std::vector<DayEntry> none;
    model.SetDays(none, {}, {});
    EXPECT_TRUE(model.IsEmpty());
    EXPECT_EQ(Key(model.GetDate()), 20260504);
}

TEST(CalendarModel, SelectedDateMovesTheGridAndGivesTheDayRange)
{
    CRecordCalendarModel model;
    model.SetSelectedDate({2024, 2, 29});
    EXPECT_EQ(Key(model.GetDate()), 20240229);
    model.SetSelectedDate({2023, 2, 29}); // no such day: nothing changes
    EXPECT_EQ(Key(model.GetDate()), 20240229);
    // SetGridDate reports false when the grid already shows that date and true when it moves.
    EXPECT_FALSE(model.SetGridDate({2024, 2, 29}));
    EXPECT_TRUE(model.SetGridDate({2024, 3, 1}));

    SYSTEMTIME start{}, end{};
    model.GetDayStart(&start);
    model.GetDayEnd(&end);
    // The day runs from 00:00:00.000 to 23:59:59.000 on the selected date, with the start's
    // day-of-week left 0.
    EXPECT_EQ((std::vector<int>{start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute,
                                start.wSecond, start.wMilliseconds, start.wDayOfWeek}),
              (std::vector<int>{2024, 3, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{end.wYear, end.wMonth, end.wDay, end.wHour, end.wMinute,
                                end.wSecond, end.wMilliseconds}),
              (std::vector<int>{2024, 3, 1, 23, 59, 59, 0}));
}
