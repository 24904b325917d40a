// A small month calendar: one month of day cells under a weekday header, the
// days that hold recordings marked, and the day the user clicks reported to
// the parent (WM_CALENDAR_CHANGE: wParam (year << 16) | month, lParam day).
#pragma once

#include "platform/wintypes.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class CCalendar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 170;
    static constexpr int kHeight = 150;
    // Day cells: seven columns from the left margin, six rows under the header.
    static constexpr int kCellWidth = 22;
    static constexpr int kCellHeight = 20;
    static constexpr int kGridLeft = 8;
    static constexpr int kGridTop = 26;
    static constexpr int kMaxYear = 5000;

    // Starts on today's date (UTC), nothing marked.
    explicit CCalendar(QWidget *parent = nullptr);

    // 0 and nothing changes when the date is invalid (year past 5000, month
    // outside 1..12, day 0 or past the month's end) or is the shown one;
    // otherwise the date is taken, the kept mark dropped, the parent told
    // when notify is set, and 1. The caller repaints.
    int SetDate(int year, int month, int day, BOOL notify);
    int GetYear() const { return m_nYear; }
    int GetMonth() const { return m_nMonth; }
    int GetDay() const { return m_nDay; }
    int GetMarkDay() const { return m_nMarkDay; }

    // Bit d set: day d of the shown month holds recordings.
    void SetRecordDays(DWORD mask) { m_dwRecordDays = mask; }
    DWORD GetRecordDays() const { return m_dwRecordDays; }

    // The day in the cell under point, 0 for none (margins, header, empty cells).
    int HitTest(const QPoint &point) const;
    // Top-left corner of day's cell in the shown month.
    QPoint DayCellOrigin(int day) const;

    // The control's own date rules (Gregorian).
    static bool IsLeap(int year);
    // 0 for a month outside 1..12.
    static int DaysInMonth(int year, int month);
    // 0 = Sunday .. 6 = Saturday.
    static int Weekday(int year, int month, int day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Weekday of the day before the 1st: day d lies in cell lead + d.
    int LeadCells() const;
    bool HasRecords(int day) const { return day > 0 && day < 32 && (m_dwRecordDays >> day) & 1; }
    void DrawHeader(QPainter &painter) const;
    void DrawDays(QPainter &painter) const;

    quint16 m_nYear = 0;
    quint16 m_nMonth = 0;
    quint16 m_nDay = 0;
    qint16 m_nMarkDay = -1; // a record day kept marked while a plain day is selected
    DWORD m_dwRecordDays = 0;
    COLORREF m_crGridBack = 0xFFFFFF;
    COLORREF m_crGridText = 0x000000;
    COLORREF m_crSelectedBack = 0xCFD1D3;
    COLORREF m_crSelectedText = 0xE9551A;
    COLORREF m_crHeaderBack = 0x7B7C7D;
    COLORREF m_crHeaderText = 0xFFFFFF;
    COLORREF m_crRecordBack = 0xFFFF00;
    COLORREF m_crRecordText = 0xFFFFFF;
    COLORREF m_crSelectedRecordBack = 0x0000FF;
    COLORREF m_crSelectedRecordText = 0x00FFFF;
};

// The frame that hosts a CCalendar (id 1536) and passes its date reports on
// to the main window as WM_CALENDAR_DAY (wParam 1026); the date itself is read
// back from the calendar.
class CCalendarFrm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCalendarId = 1536;
    static constexpr WPARAM kCalendarDayParam = 1026;

    explicit CCalendarFrm(QWidget *parent = nullptr);

    CCalendar &GetCalendar() { return *m_pCalendar; }
    const CCalendar &GetCalendar() const { return *m_pCalendar; }
    // Receiver of WM_CALENDAR_DAY; the top-level window when none is set.
    void SetMainWindow(QObject *mainWindow) { m_pMainWindow = mainWindow; }
    // Runs on every date report, before the main window is told.
    void SetDateHook(std::function<void()> hook) { m_dateHook = std::move(hook); }

protected:
    bool event(QEvent *event) override;

private:
    void OnCalendarDate();

    CCalendar *m_pCalendar = nullptr; // child, owned by Qt
    QPointer<QObject> m_pMainWindow;
    std::function<void()> m_dateHook;
};
