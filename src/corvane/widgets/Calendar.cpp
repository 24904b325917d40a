/*
 * Draws one month of day cells and tracks a selected day plus a kept mark on a recording day. It
 * posts WM_CALENDAR_CHANGE to the parent on a click on a new day, or from SetDate when notify is
 * set. LeadCells places days for both DayCellOrigin and HitTest. CCalendarFrm catches the report,
 * runs its hook, tells the main window and repaints the calendar.
 */
#include "corvane/widgets/Calendar.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/widgets/PrivateMessages.h"
#include "uiskin/GlobalFont.h"

#include <QDate>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

namespace
{
constexpr int kHeaderHeight = 21;
constexpr int kColumns = 7;
constexpr int kRows = 6;
// Weekday names from the first column (Sunday) to the last.
constexpr int kWeekdayTextIds[kColumns] = {20507, 20501, 20502, 20503, 20504, 20505, 20506};
} // namespace

CCalendar::CCalendar(QWidget *parent) : QWidget(parent)
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    m_nYear = static_cast<quint16>(today.year());
    m_nMonth = static_cast<quint16>(today.month());
    m_nDay = static_cast<quint16>(today.day());
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

bool CCalendar::IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int CCalendar::DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

int CCalendar::Weekday(int year, int month, int day)
{
    // Sakamoto's method on the proleptic Gregorian calendar.
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12)
        return 0;
    if (month < 3)
        --year;
    // C++ % keeps the dividend's sign, so the next line maps any negative remainder into 0..6.
    const int w = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
    return w < 0 ? w + 7 : w;
}

int CCalendar::LeadCells() const
{
    // If the 1st is a Sunday (0), lead is 6 and day 1 falls in cell 7, the first column of the
    // second row; if it is a Monday (1), lead is 0 and day 1 sits in cell 1.
    return (Weekday(m_nYear, m_nMonth, 1) + 6) % 7;
}

int CCalendar::SetDate(int year, int month, int day, BOOL notify)
{
    if (year < 0 || year > kMaxYear || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return 0;
    if (year == m_nYear && month == m_nMonth && day == m_nDay)
        return 0;
    m_nYear = static_cast<quint16>(year);
    m_nMonth = static_cast<quint16>(month);
    m_nDay = static_cast<quint16>(day);
    // A new date drops any kept mark, even within the same month.
    m_nMarkDay = -1;
    if (notify)
        PostWndMessage(parentWidget(), WM_CALENDAR_CHANGE,
                       static_cast<WPARAM>((year << 16) | month), day);
    return 1;
}

QPoint CCalendar::DayCellOrigin(int day) const
{
    const int cell = LeadCells() + day;
    return {kGridLeft + cell % kColumns * kCellWidth, kGridTop + cell / kColumns * kCellHeight};
}

int CCalendar::HitTest(const QPoint &point) const
{
    // Left of the first column or above the first row is no cell, even though
    // truncating division would map it onto column or row 0.
    if (point.x() < kGridLeft || point.y() < kGridTop)
        return 0;
    const int column = (point.x() - kGridLeft) / kCellWidth;
    const int row = (point.y() - kGridTop) / kCellHeight;
    if (column >= kColumns || row >= kRows)
        return 0;
    // The inverse of DayCellOrigin: with lead 6, row 1 column 0 is cell 7, day 1; cells before the
    // 1st or past the month's end give 0.
    const int day = row * kColumns + column - LeadCells();
    return day >= 1 && day <= DaysInMonth(m_nYear, m_nMonth) ? day : 0;
}

void CCalendar::mousePressEvent(QMouseEvent *event)
{
    // Focus is taken on any button, before the left-button check.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const int day = HitTest(event->position().toPoint());
    if (day == 0 || day == m_nDay)
        return;
    // Clicking a recording day drops the mark; leaving a recording day for a plain one keeps the
    // old day marked, so both stay highlighted; otherwise the mark is unchanged.
    if (HasRecords(day))
        m_nMarkDay = -1;
    else if (HasRecords(m_nDay))
        m_nMarkDay = static_cast<qint16>(m_nDay);
    m_nDay = static_cast<quint16>(day);
    // No repaint here; CCalendarFrm repaints in OnCalendarDate once this posted message arrives.
    PostWndMessage(parentWidget(), WM_CALENDAR_CHANGE,
                   static_cast<WPARAM>((m_nYear << 16) | m_nMonth), day);
}

void CCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FillSolidRect(painter, 0, 0, width(), height(), m_crGridBack);
    painter.setFont(CGlobalFont::GetNormalFont());
    DrawHeader(painter);
    DrawDays(painter);
}

void CCalendar::DrawHeader(QPainter &painter) const
{
    FillSolidRect(painter, 1, 1, width() - 1, kHeaderHeight, m_crHeaderBack);
    painter.setPen(ColorFromRef(m_crHeaderText));
    for (int column = 0; column < kColumns; ++column) {
        const int left = kGridLeft + column * kCellWidth;
        painter.drawText(QRect(left, 3, kCellWidth, kHeaderHeight - 3), Qt::AlignCenter,
                         LangText(kWeekdayTextIds[column]));
    }
}

void CCalendar::DrawDays(QPainter &painter) const
{
    const int days = DaysInMonth(m_nYear, m_nMonth);
    for (int day = 1; day <= days; ++day) {
        const QPoint origin = DayCellOrigin(day);
        const int x = origin.x();
        const int y = origin.y();
        COLORREF text = m_crGridText;
        // Highlight order: a selected or marked recording day first, then any recording day, then
        // the selected plain day.
        if (HasRecords(day) && (day == m_nMarkDay || day == m_nDay)) {
            FillSolidRect(painter, x, y, x + kCellWidth, y + kCellHeight, m_crSelectedRecordBack);
            text = m_crSelectedRecordText;
        } else if (HasRecords(day)) {
            FillSolidRect(painter, x, y, x + kCellWidth, y + kCellHeight, m_crRecordBack);
            text = m_crRecordText;
        } else if (day == m_nDay) {
            FillSolidRect(painter, x, y, x + kCellWidth, y + kCellHeight, m_crSelectedBack);
            text = m_crSelectedText;
        }
        painter.setPen(ColorFromRef(text));
        painter.drawText(QRect(x + 4, y + 2, kCellWidth - 4, kCellHeight - 2),
                         Qt::AlignLeft | Qt::AlignTop, QString::asprintf("%2d", day));
    }
}

CCalendarFrm::CCalendarFrm(QWidget *parent) : QWidget(parent)
{
    setFixedSize(CCalendar::kWidth, CCalendar::kHeight);
    m_pCalendar = new CCalendar(this);
    m_pCalendar->setProperty("controlId", kCalendarId);
    m_pCalendar->move(0, 0);
    m_pCalendar->show();
}

bool CCalendarFrm::event(QEvent *event)
{
    // The calendar's date report is consumed here; every other event goes on to QWidget.
    if (GetWndMessage(event) == WM_CALENDAR_CHANGE) {
        OnCalendarDate();
        return true;
    }
    return QWidget::event(event);
}

void CCalendarFrm::OnCalendarDate()
{
    if (m_dateHook)
        m_dateHook();
    // QPointer falls back to the top-level window once the set main window is destroyed.
    QObject *receiver = m_pMainWindow ? m_pMainWindow.data() : window();
    PostWndMessage(receiver, WM_CALENDAR_DAY, kCalendarDayParam, 0);
    m_pCalendar->update();
}
