// The start of the playing record as a curve window keeps it: its start time,
// that time's second of the day and the record's first time stamp, so that a
// record time stamp can be placed on the day axis and the cursor second
// shown as a full date and time.
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <QString>

class CCurveRecordStart
{
public:
    // The local time of construction, second 0, first stamp 0.
    CCurveRecordStart();

    void Set(const FileInfo &info);
    const SYSTEMTIME &GetStart() const { return m_stStart; }
    int GetStartSecond() const { return m_nStartSecond; }
    INT64 GetFirstStamp() const { return m_llFirstStamp; }

    // Seconds from the start day's midnight to a record time stamp
    // (microseconds), not cut to whole seconds.
    double SecondsAt(INT64 stamp) const;
    // The start day at 00:00:00 plus the whole seconds, "YYYY-MM-DD hh:mm:ss".
    QString DateTimeText(INT64 seconds) const;

    static int SecondOfDay(const SYSTEMTIME &st);
    // The same day at 00:00:00.000.
    static SYSTEMTIME Midnight(const SYSTEMTIME &st);

private:
    SYSTEMTIME m_stStart{};
    int m_nStartSecond = 0;
    INT64 m_llFirstStamp = 0;
};
