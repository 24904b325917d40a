/*
 * Draws the record calendar panel into an offscreen image and lays it out from the model's dates.
 * There is one cell per year, in the order the dates come, then one cell per month of the selected
 * year, each month with a bit mask of its record days. A CCalendarFrm child shows the day grid and
 * sits under the month cells. The model's change hook and every resize rebuild the layout. A click
 * on another year or month picks that month's first record day, moves the grid there with
 * notification, and only then stores the selection in the model.
 */
#include "corvane/search/WndCalendar.h"

#include "corvane/foundation/DrawHelpers.h"
#include "corvane/foundation/Language.h"
#include "corvane/widgets/Calendar.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace
{
constexpr int kTextHeader = 11101;
constexpr int kTextFirstMonth = 11141;
constexpr COLORREF kBackground = 0xFBFDFE; // RGB(254,253,251)
constexpr COLORREF kLine = 0x7F7F7F;
constexpr COLORREF kCornerMarks = 0xE6E6E6;
constexpr COLORREF kCellText = 0xFF6300; // RGB(0,99,255)
// 54 pixels, so the month cells start one free line below the last line of year cells; PlaceGrid
// keeps the same gap under the months.
constexpr int kMonthsBelowYears = 2 * CWndCalendar::kLineHeight;
} // namespace

CWndCalendar::CWndCalendar(CRecordCalendarModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    // The grid is a child widget, so Qt deletes it with the panel; it stays at the top left until
    // PlaceGrid moves it under the month cells.
    m_pGrid = new CCalendarFrm(this);
    m_pGrid->setProperty("controlId", kGridId);
    m_pGrid->move(0, 0);
    m_pGrid->show();
    // A day picked in the grid is the date the main window filters by.
    m_pGrid->SetDateHook([this] {
        const CCalendar &day = m_pGrid->GetCalendar();
        m_model.SetGridDate({day.GetYear(), day.GetMonth(), day.GetDay()});
    });
    // The model may outlive the panel or go first (a member of the panel's
    // parent dies before the parent's children): the hook checks, and the
    // destructor leaves the model alone.
    m_model.SetChangedHook([self = QPointer<CWndCalendar>(this)] {
        if (self)
            self->Refresh();
    });
    // Lays out and fills the grid at once, so the panel shows the model's dates before any change
    // is reported.
    Refresh();
}

CWndCalendar::~CWndCalendar() = default;

QString CWndCalendar::GetMonthName(int month)
{
    // Months 1 to 12 map to consecutive language texts from kTextFirstMonth: month 3 reads
    // kTextFirstMonth + 2. Any other value except 0 gives an empty name.
    if (month >= 1 && month <= 12)
        return LangText(kTextFirstMonth + month - 1);
    return month == 0 ? QStringLiteral("00") : QString();
}

int CWndCalendar::FirstDay(DWORD mask)
{
    // Bit n of the mask stands for day n, and bit 0 is skipped. For a mask with bits 5 and 12 set
    // this returns 5; a mask with no bit from 1 to 31 returns 0.
    for (int day = 1; day < 32; ++day)
        if ((mask >> day) & 1)
            return day;
    return 0;
}

void CWndCalendar::Refresh()
{
    // The layout goes first because UpdateDayGrid ends in PlaceGrid, which reads the freshly built
    // rows.
    RecalcLayout();
    const CalendarDate selection = m_model.GetSelection();
    // The day mask comes from the model for the selected year and month, not from the month cells,
    // and notify is false so the grid is not asked to report its date change.
    UpdateDayGrid(m_model.GetDate(), m_model.GetDayMask(selection.nYear, selection.nMonth), false);
    update();
}

void CWndCalendar::RecalcLayout()
{
    // Rows are cleared before the size check, so a panel with no width or height paints no cells.
    m_rows.clear();
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    m_header = QRect(10, 10, w - 10, 25);
    m_cellArea = QRect(QPoint(10, 37), QPoint(w - 10, h - 10) - QPoint(1, 1));
    // Seven narrow columns across the cell area, less a 2-pixel gap; each cell spans two of them.
    // With a width of 300 the cell area is 280 wide, cellWidth is 38, a cell is 76 wide and cells
    // repeat every 80 pixels.
    const int cellWidth = static_cast<int>(m_cellArea.width() / 7.0 - 2);
    auto place = [&](int n, int top) {
        const int x = m_cellArea.left() + (n % 3) * (cellWidth + 2) * 2;
        return QRect(x, top + (n / 3) * kLineHeight, 2 * cellWidth, kCellHeight);
    };
    const std::vector<CalendarDate> &dates = m_model.GetDates();
    for (const CalendarDate &date : dates) {
        // A new year row starts at each change of year in the model's order.
        if (m_rows.empty() || m_rows.back().year != date.nYear) {
            YearRow row;
            row.year = date.nYear;
            row.cell = place(static_cast<int>(m_rows.size()), m_cellArea.top());
            m_rows.push_back(row);
        }
    }
    if (m_rows.empty())
        return;
    // The months of every year start at the same height under the years.
    const int monthTop = m_rows.back().cell.top() + kMonthsBelowYears;
    for (const CalendarDate &date : dates) {
        // Every date's year got a row in the first pass, so this search always finds one and row
        // is never null below.
        YearRow *row = nullptr;
        for (YearRow &candidate : m_rows)
            if (candidate.year == date.nYear) {
                row = &candidate;
                break;
            }
        // A month cell starts when the month differs from the last cell of its year, so the cells
        // follow the dates' order within that year.
        if (row->months.empty() || row->months.back().month != date.nMonth) {
            MonthCell cell;
            cell.month = date.nMonth;
            cell.cell = place(static_cast<int>(row->months.size()), monthTop);
            row->months.push_back(cell);
        }
        // Each date sets its day's bit in the current month cell; nDay % 32 keeps the shift within
        // the 32 bits of the mask.
        row->months.back().dayMask |= 1u << (date.nDay % 32);
    }
}

const CWndCalendar::YearRow *CWndCalendar::SelectedRow() const
{
    // Looks the selected year's row up by value; null when the model's selected year has no row.
    const int year = m_model.GetSelection().nYear;
    for (const YearRow &row : m_rows)
        if (row.year == year)
            return &row;
    return nullptr;
}

void CWndCalendar::PlaceGrid()
{
    const YearRow *row = SelectedRow();
    // With no row or no months for the selected year, the grid is hidden so no day grid shows
    // without month cells above it.
    if (!row || row->months.empty()) {
        m_pGrid->hide();
        return;
    }
    // The grid goes at x = 1, two line pitches under the top of the last month cell, the same gap
    // the months keep under the years.
    m_pGrid->move(1, row->months.back().cell.top() + kMonthsBelowYears);
    m_pGrid->show();
}

void CWndCalendar::UpdateDayGrid(const CalendarDate &date, DWORD mask, bool notify)
{
    CCalendar &grid = m_pGrid->GetCalendar();
    // The record-day marks go in before the date, so both are in place when SetDate runs; notify
    // is passed on to SetDate.
    grid.SetRecordDays(mask);
    grid.SetDate(date.nYear, date.nMonth, date.nDay, notify ? TRUE : FALSE);
    grid.update();
    // PlaceGrid runs last because the selected year's row decides where the grid goes, or whether
    // it shows.
    PlaceGrid();
}

void CWndCalendar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cell positions depend on the width, so the rows are rebuilt on every resize and the grid is
    // moved after them.
    RecalcLayout();
    PlaceGrid();
}

void CWndCalendar::DrawSelectedLook(QPainter &painter, const QRect &cell)
{
    // A top-to-bottom grey gradient, lighter at the top, under a 2-pixel rounded frame in the line
    // color; used for both the selected year and the selected month.
    QLinearGradient gradient(cell.topLeft(), cell.bottomLeft());
    gradient.setColorAt(0, QColor(225, 225, 225));
    gradient.setColorAt(1, QColor(187, 187, 187));
    painter.fillRect(cell, gradient);
    DrawRoundRectFrame(painter, cell.left(), cell.top(), cell.left() + cell.width(),
                       cell.top() + cell.height(), 2, 2, kLine);
}

void CWndCalendar::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    // Everything is painted into an image first and put on the widget in one call. The inner block
    // ends the image's painter before the widget's painter starts.
    QImage buffer(size(), QImage::Format_RGB32);
    {
        QPainter painter(&buffer);
        FillSolidRect(painter, 0, 0, width(), height(), kBackground);
        DrawRoundRectFrame(painter, 0, 0, width(), height(), 7, 7, kLine);
        DrawCornerMarks(painter, 0, 0, width(), height(), kCornerMarks, true, true, true, true);
        painter.setFont(CreateUiFont(14, 400));
        painter.setPen(Qt::black);
        painter.drawText(m_header, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         LangText(kTextHeader));
        // A one-pixel line in the line color under the header, across the whole width.
        FillSolidRect(painter, 0, m_header.bottom(), width(), m_header.bottom() + 1, kLine);

        const CalendarDate selection = m_model.GetSelection();
        // Every year is drawn, only the selected one with the selected look; months are drawn only
        // for the selected year.
        for (const YearRow &row : m_rows) {
            if (row.year == selection.nYear)
                DrawSelectedLook(painter, row.cell);
            painter.setPen(ColorFromRef(kCellText));
            painter.drawText(row.cell, Qt::AlignCenter, QString::number(row.year));
        }
        if (const YearRow *row = SelectedRow())
            for (const MonthCell &month : row->months) {
                if (month.month == selection.nMonth)
                    DrawSelectedLook(painter, month.cell);
                painter.setPen(ColorFromRef(kCellText));
                painter.drawText(month.cell, Qt::AlignCenter, GetMonthName(month.month));
            }
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

void CWndCalendar::mousePressEvent(QMouseEvent *event)
{
    // Only left clicks inside the cell area count; clicks on the header or the margins do nothing.
    if (event->button() == Qt::LeftButton && m_cellArea.contains(event->position().toPoint()))
        SelectAt(event->position().toPoint());
}

void CWndCalendar::SelectAt(QPoint point)
{
    // An unset busy check counts as not busy.
    if (m_isBusy && m_isBusy())
        return;
    const CalendarDate selection = m_model.GetSelection();
    CalendarDate chosen;
    DWORD mask = 0;
    for (const YearRow &row : m_rows) {
        // A click on the selected year, or on a year with no months, changes nothing. Another year
        // picks its first month cell and that month's first record day.
        if (row.cell.contains(point)) {
            if (row.year == selection.nYear || row.months.empty())
                return;
            mask = row.months.front().dayMask;
            chosen = {row.year, row.months.front().month, FirstDay(mask)};
            break;
        }
        // Month cells are tested only in the selected year's row, the only one whose months are
        // drawn.
        if (row.year != selection.nYear)
            continue;
        for (const MonthCell &month : row.months)
            if (month.cell.contains(point)) {
                if (month.month == selection.nMonth)
                    return;
                mask = month.dayMask;
                chosen = {row.year, month.month, FirstDay(mask)};
            }
    }
    // The click is dropped unless chosen passes IsValidCalendarDate. A click on no cell leaves
    // chosen default-constructed, and a month whose mask has no day bit gives day 0.
    if (!IsValidCalendarDate(chosen))
        return;
    // The grid first, so its date changes and the main window is told; the
    // model's refresh then finds the grid already there.
    UpdateDayGrid(chosen, mask, true);
    m_model.SetSelectedDate(chosen);
    // Repaints the cell area so the new selection gets its look.
    update(m_cellArea);
}
