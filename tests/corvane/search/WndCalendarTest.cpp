// The record calendar panel over its date model: year and month cells, the
// day grid moved under them, choices reported once.
#include "corvane/search/WndCalendar.h"

#include "FoundationTestEnv.h"
#include "MessageRecorder.h"
#include "PeripheryTestUtil.h"
#include "corvane/foundation/Language.h"
#include "corvane/widgets/Calendar.h"
#include "corvane/widgets/PrivateMessages.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Only year, month and day are set; every other field stays zero from the value initialisation.
DayEntry Day(int year, int month, int day)
{
    DayEntry entry{};
    entry.nYear = year;
    entry.nMonth = month;
    entry.nDay = day;
    return entry;
}

class WndCalendarTest : public ::testing::Test
{
protected:
    // The grid reports its choices to mainWindow, whose recorded messages the tests count.
    void SetUp() override
    {
        InitSettingsInProgramFolder(folders.ProgramFolder());
        panel.GetGrid()->SetMainWindow(&mainWindow);
        panel.resize(172, 520);
        panel.show();
    }
    void TearDown() override { CLanguage::DestroyInstance(); }

    // The panel is read only after the posted events are flushed.
    void SetDays(std::vector<DayEntry> days)
    {
        model.SetDays(days, {}, {});
        Deliver();
    }
    void Deliver()
    {
        // Three rounds, so events posted while earlier ones are handled are delivered too.
        for (int hop = 0; hop < 3; ++hop)
            QCoreApplication::sendPostedEvents();
    }
    void Click(const QRect &cell)
    {
        QTest::mouseClick(&panel, Qt::LeftButton, {}, cell.center());
        Deliver();
    }
    CalendarDate GridDate()
    {
        const CCalendar &grid = panel.GetGrid()->GetCalendar();
        return {grid.GetYear(), grid.GetMonth(), grid.GetDay()};
    }
    static std::tuple<int, int, int> Tuple(const CalendarDate &d)
    {
        return {d.nYear, d.nMonth, d.nDay};
    }

    // Members are built in declaration order and destroyed in reverse, so the panel, which takes
    // the model by reference, is built after the model and destroyed before it.
    ScopedUserFolders folders;
    CMessageRecorder mainWindow;
    CRecordCalendarModel model;
    CWndCalendar panel{model};
};

TEST_F(WndCalendarTest, YearChoiceMovesToItsFirstRecordDay)
{
    SetDays({Day(2023, 12, 30), Day(2024, 1, 2), Day(2024, 1, 5)});
    const auto &rows = panel.GetYearRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].year, 2023);
    EXPECT_EQ(rows[1].year, 2024);
    EXPECT_EQ(Tuple(model.GetSelection()), std::make_tuple(2023, 12, 30));
    EXPECT_EQ(Tuple(GridDate()), std::make_tuple(2023, 12, 30));
    // Record days are a mask indexed by day of month: 30 December sets bit 30.
    EXPECT_EQ(panel.GetGrid()->GetCalendar().GetRecordDays(), 1u << 30);
    EXPECT_TRUE(mainWindow.messages.empty()) << "a new search result is not a choice";
    EXPECT_TRUE(panel.GetGrid()->isVisible());
    // The grid sits at x 1, 54 pixels below the top of the last month cell of the first year row.
    EXPECT_EQ(panel.GetGrid()->pos(), QPoint(1, rows[0].months.back().cell.top() + 54));

    Click(rows[1].cell);
    EXPECT_EQ(Tuple(model.GetSelection()), std::make_tuple(2024, 1, 2));
    EXPECT_EQ(Tuple(model.GetDate()), std::make_tuple(2024, 1, 2));
    EXPECT_EQ(Tuple(GridDate()), std::make_tuple(2024, 1, 2));
    // January 2024 has records on the 2nd and 5th, giving bits 2 and 5.
    EXPECT_EQ(panel.GetGrid()->GetCalendar().GetRecordDays(), (1u << 2) | (1u << 5));
    ASSERT_EQ(mainWindow.Count(WM_CALENDAR_DAY), 1);
    EXPECT_EQ(mainWindow.messages[0].wParam, CCalendarFrm::kCalendarDayParam);

    // The selected year and month again: nothing happens.
    Click(panel.GetYearRows()[1].cell);
    // Clicking the current year and then its current month again sends no further WM_CALENDAR_DAY.
    Click(panel.GetYearRows()[1].months[0].cell);
    EXPECT_EQ(mainWindow.Count(WM_CALENDAR_DAY), 1);
}

TEST_F(WndCalendarTest, MonthChoiceAndDaysPickedInTheGrid)
{
    SetDays({Day(2026, 3, 9), Day(2026, 3, 20), Day(2026, 4, 1), Day(2026, 4, 17)});
    const auto &rows = panel.GetYearRows();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].months.size(), 2u);
    EXPECT_EQ(CWndCalendar::GetMonthName(rows[0].months[1].month), LangText(11144));
    Click(rows[0].months[1].cell);
    // Choosing April moves the grid to its first record day, 1 April, not to the day kept from
    // March.
    EXPECT_EQ(Tuple(GridDate()), std::make_tuple(2026, 4, 1)) << "a first record day of the 1st";
    EXPECT_EQ(mainWindow.Count(WM_CALENDAR_DAY), 1);

    // A day picked in the grid is the date the main window then reads.
    CCalendar &grid = panel.GetGrid()->GetCalendar();
    // An offset of 10,10 from the cell origin lands inside day 17's cell.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.DayCellOrigin(17) + QPoint(10, 10));
    Deliver();
    EXPECT_EQ(mainWindow.Count(WM_CALENDAR_DAY), 2);
    EXPECT_EQ(Tuple(model.GetDate()), std::make_tuple(2026, 4, 17));
    // A day picked in the grid changes the model's date but leaves its selection at the month's
    // first record day.
    EXPECT_EQ(Tuple(model.GetSelection()), std::make_tuple(2026, 4, 1));

    // The busy popup keeps choices out.
    panel.SetBusyCheck([] { return true; });
    Click(panel.GetYearRows()[0].months[0].cell);
    EXPECT_EQ(mainWindow.Count(WM_CALENDAR_DAY), 2);
    EXPECT_EQ(Tuple(model.GetSelection()), std::make_tuple(2026, 4, 1));
}

TEST_F(WndCalendarTest, SevenYearsTakeThreeLines)
{
    std::vector<DayEntry> days;
    for (int year = 2018; year < 2025; ++year)
        days.push_back(Day(year, 6, 15));
    days.push_back(Day(2018, 7, 1));
    SetDays(days);
    const auto &rows = panel.GetYearRows();
    ASSERT_EQ(rows.size(), 7u);
    const int top = panel.GetCellArea().top();
    const int lines[7] = {0, 0, 0, 1, 1, 1, 2};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].cell.top(), top + lines[i] * CWndCalendar::kLineHeight);
        EXPECT_EQ(rows[i].cell.left(), rows[i % 3].cell.left());
    }
    ASSERT_EQ(rows[0].months.size(), 2u);
    for (const auto &row : rows)
        EXPECT_EQ(row.months[0].cell.top(), rows[6].cell.top() + 54) << row.year;
}

TEST_F(WndCalendarTest, EmptyResultHidesTheGrid)
{
    SetDays({Day(2026, 5, 4)});
    EXPECT_TRUE(panel.GetGrid()->isVisible());
    std::vector<DayEntry> none;
    // No Deliver here: the rows clear and the grid hides without flushing posted events.
    model.SetDays(none, {}, {});
    EXPECT_TRUE(panel.GetYearRows().empty());
    EXPECT_FALSE(panel.GetGrid()->isVisible());
}

TEST(WndCalendarLifetime, ModelMayGoBeforeOrAfterThePanel)
{
    // As in the file panel: the model is a member, the panel a child window
    // that Qt deletes after the members are gone.
    auto model = std::make_unique<CRecordCalendarModel>();
    auto panel = std::make_unique<CWndCalendar>(*model);
    // The model goes first, as in the file panel.
    model.reset();
    panel.reset();

    CRecordCalendarModel kept;
    {
        // Destroying the panel before the model must detach it, so the SetDays call below reaches
        // no destroyed window.
        CWndCalendar gone(kept);
    }
    std::vector<DayEntry> days{Day(2026, 5, 4)};
    kept.SetDays(days, {}, {}); // the panel's hook must not run
    EXPECT_EQ(kept.GetDates().size(), 1u);
}
} // namespace
