/*
 * Keeps an ascending, duplicate-free list of days that hold recordings, plus two dates: the
 * selection and the date the day grid shows. SetDays rebuilds the list from day entries (file days
 * first, then search days) or from found records, filling the caller's day list as it goes. It
 * then points the selection and the grid at the first valid date met, in input order, and calls
 * the change hook. SetSelectedDate moves both dates and calls the hook; SetGridDate moves only the
 * grid and calls nothing.
 */
#include "corvane/search/RecordCalendarModel.h"

#include "corvane/foundation/TimeFormat.h"

#include <QDate>
#include <algorithm>
#include <cstring>

namespace
{
CalendarDate DateOf(const QDate &date)
{
    return {date.year(), date.month(), date.day()};
}

// The folder part of a channel path: up to and including its last '/', or its
// last backslash when it has no '/'; empty when it has neither.
void CopyFolderPart(const char *path, size_t size, char *out, size_t outSize)
{
    // strnlen keeps the scan inside the fixed buffer even when the path fills it without a
    // terminator. For "rec/ch1/a.mp4" end becomes 8 and "rec/ch1/" is copied; the backslash pass
    // runs only when no '/' was found.
    const size_t length = strnlen(path, size);
    size_t end = 0;
    for (size_t i = 0; i < length; ++i)
        if (path[i] == '/')
            end = i + 1;
    if (end == 0)
        for (size_t i = 0; i < length; ++i)
            if (path[i] == '\\')
                end = i + 1;
    const size_t copy = std::min(end, outSize - 1);
    std::memcpy(out, path, copy);
    out[copy] = '\0';
}
} // namespace

int CompareCalendarDates(const CalendarDate &a, const CalendarDate &b)
{
    // Months differ by at most 11 and days by at most 30, so each difference fits in two decimal
    // places and the weighted sum orders by year, then month, then day. Example: a = (Y, 3, 5) and
    // b = (Y, 4, 1) give (0*100 + 1)*100 + 1 - 5 = 96, which is positive, so a comes first.
    return ((b.nYear - a.nYear) * 100 + b.nMonth - a.nMonth) * 100 + b.nDay - a.nDay;
}

bool IsValidCalendarDate(const CalendarDate &date)
{
    return date.nYear >= 1 && date.nYear <= 5000 && date.nMonth >= 1 && date.nMonth <= 12 &&
           date.nDay >= 1 && date.nDay <= GetDaysInMonth(date.nYear, date.nMonth);
}

CRecordCalendarModel::CRecordCalendarModel()
{
    const QDate today = QDate::currentDate();
    // The first InsertDate call also sets the selection. The grid takes the UTC date, which near
    // midnight can be a different day from the local month filled here.
    for (int day = 1; day <= today.daysInMonth(); ++day)
        InsertDate({today.year(), today.month(), day});
    m_selection = {today.year(), today.month(), 1};
    m_grid = DateOf(QDateTime::currentDateTimeUtc().date());
}

bool CRecordCalendarModel::InsertDate(const CalendarDate &date)
{
    // Stops at the first stored date later than the new one and inserts before it, so the list
    // stays ascending. For example, inserting day 2 into [1, 3] stops at 3.
    auto later = m_dates.begin();
    for (; later != m_dates.end(); ++later) {
        const int order = CompareCalendarDates(date, *later);
        if (order == 0)
            return false;
        if (order > 0)
            break;
    }
    const bool wasEmpty = m_dates.empty();
    m_dates.insert(later, date);
    if (wasEmpty)
        m_selection = date;
    return true;
}

void CRecordCalendarModel::Clear()
{
    m_dates.clear();
    // The grid is left as it was, and SelectFirstDate falls back to it when nothing gets inserted.
    m_selection = {};
}

void CRecordCalendarModel::SetDays(std::vector<DayEntry> &days,
                                   const std::vector<FileGroupEx> &records,
                                   const std::vector<DayEntry> &fileDays)
{
    // An empty days means the search reported no days, so FillFromRecords appends one entry per
    // record date to it.
    if (!days.empty()) {
        std::vector<DayEntry> all(fileDays);
        all.insert(all.end(), days.begin(), days.end());
        FillFromDays(all);
    } else {
        FillFromRecords(records, days);
    }
    NotifyChanged();
}

void CRecordCalendarModel::FillFromDays(const std::vector<DayEntry> &days)
{
    Clear();
    CalendarDate first;
    for (const DayEntry &day : days) {
        const CalendarDate date{day.nYear, day.nMonth, day.nDay};
        if (!IsValidCalendarDate(date))
            continue;
        // first is the first valid entry in input order, not the earliest date.
        if (m_dates.empty())
            first = date;
        InsertDate(date);
    }
    SelectFirstDate(first);
}

void CRecordCalendarModel::FillFromRecords(const std::vector<FileGroupEx> &records,
                                           std::vector<DayEntry> &days)
{
    Clear();
    CalendarDate first;
    for (const FileGroupEx &record : records) {
        const SYSTEMTIME &start = record.group.stStart;
        const CalendarDate date{start.wYear, start.wMonth, start.wDay};
        if (!IsValidCalendarDate(date))
            continue;
        if (m_dates.empty())
            first = date;
        // A repeated date is skipped, so days gains one entry per date, carrying the folder of the
        // first record met on that date.
        if (!InsertDate(date))
            continue;
        DayEntry entry{};
        entry.nYear = date.nYear;
        entry.nMonth = date.nMonth;
        entry.nDay = date.nDay;
        CopyFolderPart(record.group.szPath[0], sizeof(record.group.szPath[0]), entry.szPath,
                       sizeof(entry.szPath));
        days.push_back(entry);
    }
    // With no records, the selection keeps the empty date that Clear set and the grid is
    // untouched.
    if (!records.empty())
        SelectFirstDate(first);
}

void CRecordCalendarModel::SelectFirstDate(const CalendarDate &first)
{
    if (m_dates.empty()) {
        m_selection = m_grid;
        return;
    }
    // The dates are kept in order for the cells, but the day to show is the
    // first one found: the days of the found recordings come first, and an
    // earlier date folder may hold nothing.
    m_selection = first;
    m_grid = first;
}

void CRecordCalendarModel::SetSelectedDate(const CalendarDate &date)
{
    if (!IsValidCalendarDate(date))
        return;
    m_selection = date;
    m_grid = date;
    NotifyChanged();
}

void CRecordCalendarModel::NotifyChanged() const
{
    if (m_changed)
        m_changed();
}

bool CRecordCalendarModel::SetGridDate(const CalendarDate &date)
{
    // Calls no change hook; the return value tells the caller whether the grid actually moved.
    if (!IsValidCalendarDate(date) || CompareCalendarDates(date, m_grid) == 0)
        return false;
    m_grid = date;
    return true;
}

void CRecordCalendarModel::GetDate(CalendarDate *out) const
{
    if (out)
        *out = m_grid;
}

void CRecordCalendarModel::GetDayStart(SYSTEMTIME *out) const
{
    if (!out)
        return;
    *out = SYSTEMTIME{};
    out->wYear = static_cast<WORD>(m_grid.nYear);
    out->wMonth = static_cast<WORD>(m_grid.nMonth);
    out->wDay = static_cast<WORD>(m_grid.nDay);
}

void CRecordCalendarModel::GetDayEnd(SYSTEMTIME *out) const
{
    if (!out)
        return;
    GetDayStart(out);
    out->wHour = 23;
    out->wMinute = 59;
    out->wSecond = 59;
}

DWORD CRecordCalendarModel::GetDayMask(int year, int month) const
{
    DWORD mask = 0;
    for (const CalendarDate &date : m_dates)
        if (date.nYear == year && date.nMonth == month)
            mask |= 1u << (date.nDay % 32);
    return mask;
}
