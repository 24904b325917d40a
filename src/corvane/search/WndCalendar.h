// The record calendar panel: a cell per year of the found recording days,
// a cell per month of the selected year, and under them the day grid of the
// selected month with its record days marked. Choosing a year or a month
// moves the grid to that month's first record day and tells the main window
// (WM_CALENDAR_DAY through the grid's frame).
#pragma once

#include "corvane/search/RecordCalendarModel.h"

#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

class CCalendarFrm;

class CWndCalendar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGridId = 4042;
    static constexpr int kLineHeight = 27;
    static constexpr int kCellHeight = 25;

    struct MonthCell {
        int month = 0;
        QRect cell;
        DWORD dayMask = 0;
    };
    struct YearRow {
        int year = 0;
        QRect cell;
        std::vector<MonthCell> months;
    };

    // Shows model's dates; the model tells the panel when they change.
    explicit CWndCalendar(CRecordCalendarModel &model, QWidget *parent = nullptr);
    ~CWndCalendar() override;

    // Clicks are ignored while this answers true (the main window's busy popup).
    void SetBusyCheck(std::function<bool()> busy) { m_isBusy = std::move(busy); }
    // Lays the cells out from the model again and gives the grid the
    // selected month and its record days, without telling anyone.
    void Refresh();

    const std::vector<YearRow> &GetYearRows() const { return m_rows; }
    CCalendarFrm *GetGrid() const { return m_pGrid; }
    QRect GetHeaderArea() const { return m_header; }
    QRect GetCellArea() const { return m_cellArea; }
    // The name of a month cell: months 1 to 12 from the language, 0 "00".
    static QString GetMonthName(int month);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void RecalcLayout();
    void PlaceGrid();
    void UpdateDayGrid(const CalendarDate &date, DWORD mask, bool notify);
    void SelectAt(QPoint point);
    const YearRow *SelectedRow() const;
    static int FirstDay(DWORD mask);
    static void DrawSelectedLook(QPainter &painter, const QRect &cell);

    CRecordCalendarModel &m_model;
    std::vector<YearRow> m_rows;
    QRect m_header;
    QRect m_cellArea;
    CCalendarFrm *m_pGrid = nullptr; // child, owned by Qt
    std::function<bool()> m_isBusy;
};
