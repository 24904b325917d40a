// The dates behind the record calendar: which days hold recordings, the
// selected year, month and day, and the date the day grid shows. The search
// reads the grid's date to pick the day it lists; the calendar window draws
// and changes what this model holds.
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <functional>
#include <vector>

struct CalendarDate {
    int nYear = 0;
    int nMonth = 0; // 1..12
    int nDay = 0;   // 1..31
};

// Negative when a lies after b, 0 when equal, positive when a lies before b.
int CompareCalendarDates(const CalendarDate &a, const CalendarDate &b);
bool IsValidCalendarDate(const CalendarDate &date);

class CRecordCalendarModel
{
public:
    // Every day of the current month; the selection is its first day and
    // the grid shows today.
    CRecordCalendarModel();

    // After a by-day search: with day-search results the dates are those of
    // fileDays and days; without, those of the records, and every new date
    // is appended to days (with the folder of the record's first path). The
    // first valid date given (fileDays before days) becomes the selection and
    // the grid's date; with no date at all the selection follows the grid.
    void SetDays(std::vector<DayEntry> &days, const std::vector<FileGroupEx> &records,
                 const std::vector<DayEntry> &fileDays);
    // Makes the date the selection and the grid's date. An impossible date
    // changes nothing.
    void SetSelectedDate(const CalendarDate &date);
    // The grid moved by itself (a day picked in it). False for an impossible
    // date or no change.
    bool SetGridDate(const CalendarDate &date);

    // The date the grid shows (not the selection).
    void GetDate(CalendarDate *out) const;
    CalendarDate GetDate() const { return m_grid; }
    // The grid's date at 00:00:00 and at 23:59:59 (milliseconds and day of
    // week 0).
    void GetDayStart(SYSTEMTIME *out) const;
    void GetDayEnd(SYSTEMTIME *out) const;

    CalendarDate GetSelection() const { return m_selection; }
    // Ascending, each date once.
    const std::vector<CalendarDate> &GetDates() const { return m_dates; }
    // Bit d set when day d of that month holds recordings.
    DWORD GetDayMask(int year, int month) const;
    bool IsEmpty() const { return m_dates.empty(); }

    // Adds a date in its place; false when it is already there. The first
    // date of an empty model becomes the selection.
    bool InsertDate(const CalendarDate &date);
    void Clear();

    // Called after SetDays and SetSelectedDate, so the calendar window shows
    // the new dates.
    void SetChangedHook(std::function<void()> hook) { m_changed = std::move(hook); }

private:
    void FillFromDays(const std::vector<DayEntry> &days);
    void FillFromRecords(const std::vector<FileGroupEx> &records, std::vector<DayEntry> &days);
    void SelectFirstDate(const CalendarDate &first);
    void NotifyChanged() const;

    std::vector<CalendarDate> m_dates;
    CalendarDate m_selection;
    CalendarDate m_grid;
    std::function<void()> m_changed;
};
