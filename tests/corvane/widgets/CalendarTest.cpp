// The month calendar: placement of the days, date checks, clicks and the
// colours of the marked days, read back as pixels.
#include "corvane/widgets/Calendar.h"

#include "FoundationTestEnv.h"
#include "MessageRecorder.h"
#include "PeripheryTestUtil.h"
#include "corvane/foundation/Language.h"
#include "corvane/widgets/PrivateMessages.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class CalendarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitSettingsInProgramFolder(folders.ProgramFolder());
        frame.SetMainWindow(&mainWindow);
        // The calendar starts on today's date; a date no test sets, so that
        // every date a test sets is a change whatever day it runs on.
        Calendar().SetDate(1, 1, 1, FALSE);
    }
    void TearDown() override { CLanguage::DestroyInstance(); }

    CCalendar &Calendar() { return frame.GetCalendar(); }
    // Delivers what the calendar posted to the frame and the frame to the main window.
    void Deliver()
    {
        QCoreApplication::sendPostedEvents(); // to the frame
        QCoreApplication::sendPostedEvents(); // on to the main window
    }
    void ClickAt(QPoint point) { QTest::mouseClick(&Calendar(), Qt::LeftButton, {}, point); }
    void ClickDay(int day) { ClickAt(Calendar().DayCellOrigin(day) + QPoint(11, 10)); }
    QColor PixelOfDay(int day)
    {
        const QImage image = Calendar().grab().toImage();
        return image.pixelColor(Calendar().DayCellOrigin(day) + QPoint(1, 1));
    }

    ScopedUserFolders folders;
    CMessageRecorder mainWindow;
    CCalendarFrm frame;
};

TEST_F(CalendarTest, DateRulesAndPlacement)
{
    EXPECT_EQ(CCalendar::Weekday(2026, 12, 1), 2); // a Tuesday
    EXPECT_EQ(CCalendar::Weekday(2026, 2, 1), 0);  // a Sunday
    EXPECT_EQ(CCalendar::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(CCalendar::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(CCalendar::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(CCalendar::DaysInMonth(2026, 0), 0);
    EXPECT_EQ(CCalendar::DaysInMonth(2026, 13), 0);

    struct Case {
        int year, month;
        int column, row; // of day 1
    } cases[] = {
        {2026, 12, 2, 0}, // the 1st in the first row, third column
        {2026, 2, 0, 1},  // a Sunday start leaves the first row empty
        {2026, 8, 6, 0},  // a Saturday start
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        ASSERT_EQ(Calendar().SetDate(c.year, c.month, 15, FALSE), 1);
        const QPoint origin = Calendar().DayCellOrigin(1);
        EXPECT_EQ(origin, QPoint(CCalendar::kGridLeft + c.column * CCalendar::kCellWidth,
                                 CCalendar::kGridTop + c.row * CCalendar::kCellHeight));
        EXPECT_EQ(Calendar().HitTest(origin + QPoint(3, 3)), 1);
        // The cell before the 1st holds no day.
        EXPECT_EQ(Calendar().HitTest(origin + QPoint(3 - CCalendar::kCellWidth, 3)), 0);
    }
}

TEST_F(CalendarTest, SetDateRefusesInvalidAndUnchangedDates)
{
    ASSERT_EQ(Calendar().SetDate(2026, 4, 30, FALSE), 1);
    struct Case {
        int year, month, day;
    } refused[] = {{2026, 4, 31}, {2026, 0, 5},  {2026, 5, 0}, {2026, 13, 1},
                   {5001, 1, 1},  {2026, 4, 30}, {2025, 2, 29}};
    for (const Case &c : refused) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(Calendar().SetDate(c.year, c.month, c.day, TRUE), 0);
    }
    Deliver();
    EXPECT_TRUE(mainWindow.messages.empty());
    EXPECT_EQ(Calendar().GetMonth(), 4);
    EXPECT_EQ(Calendar().GetDay(), 30);

    EXPECT_EQ(Calendar().SetDate(2024, 2, 29, TRUE), 1);
    Deliver();
    ASSERT_EQ(mainWindow.Count(WM_CALENDAR_DAY), 1);
    EXPECT_EQ(mainWindow.messages[0].wParam, CCalendarFrm::kCalendarDayParam);
    EXPECT_EQ(mainWindow.messages[0].lParam, 0);
}

TEST_F(CalendarTest, ClicksReportNewDaysOnly)
{
    frame.show();
    ASSERT_EQ(Calendar().SetDate(2026, 12, 10, FALSE), 1);
    ClickDay(10); // the selected day again
    // Header band and the margin left of the first column.
    ClickAt(QPoint(CCalendar::kGridLeft + 50, 10));
    ClickAt(QPoint(CCalendar::kGridLeft + 50, CCalendar::kGridTop - 3));
    ClickAt(QPoint(CCalendar::kGridLeft - 4, Calendar().DayCellOrigin(7).y() + 5));
    ClickAt(Calendar().DayCellOrigin(1) - QPoint(10, 0)); // empty cell before the 1st
    Deliver();
    EXPECT_TRUE(mainWindow.messages.empty());
    EXPECT_EQ(Calendar().GetDay(), 10);

    ClickDay(24);
    Deliver();
    EXPECT_EQ(Calendar().GetDay(), 24);
    EXPECT_EQ(mainWindow.Count(WM_CALENDAR_DAY), 1);
}

TEST_F(CalendarTest, RecordDayStaysMarkedWhenAPlainDayIsSelected)
{
    frame.show();
    ASSERT_EQ(Calendar().SetDate(2026, 12, 3, FALSE), 1);
    Calendar().SetRecordDays((1u << 3) | (1u << 9));
    const QColor selectedRecord(255, 0, 0); // COLORREF 0x0000FF
    const QColor record(0, 255, 255);       // COLORREF 0xFFFF00
    const QColor selectedPlain(0xD3, 0xD1, 0xCF);
    const QColor plain(255, 255, 255);
    EXPECT_EQ(PixelOfDay(3), selectedRecord);
    EXPECT_EQ(PixelOfDay(9), record);
    EXPECT_EQ(PixelOfDay(5), plain);

    ClickDay(5); // from a record day to a plain one: day 3 stays marked
    EXPECT_EQ(Calendar().GetMarkDay(), 3);
    EXPECT_EQ(PixelOfDay(3), selectedRecord);
    EXPECT_EQ(PixelOfDay(5), selectedPlain);

    ClickDay(9); // a record day drops the kept mark
    EXPECT_EQ(Calendar().GetMarkDay(), -1);
    EXPECT_EQ(PixelOfDay(3), record);
    EXPECT_EQ(PixelOfDay(9), selectedRecord);
}
} // namespace
