/*
 * Converts a record's time stamps to seconds from its start day's midnight, and whole seconds back
 * to a date text.
 */
#include "corvane/curves/CurveRecordStart.h"

#include "common/CommonFunc.h"
#include "corvane/foundation/TimeFormat.h"

CCurveRecordStart::CCurveRecordStart()
{
    GetLocalTime(&m_stStart);
}

int CCurveRecordStart::SecondOfDay(const SYSTEMTIME &st)
{
    // For example, 01:02:03 gives 3723.
    return st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
}

SYSTEMTIME CCurveRecordStart::Midnight(const SYSTEMTIME &st)
{
    SYSTEMTIME midnight = st;
    midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
    return midnight;
}

void CCurveRecordStart::Set(const FileInfo &info)
{
    m_stStart = info.stStart;
    m_nStartSecond = SecondOfDay(info.stStart);
    m_llFirstStamp = info.llFirstStamp;
}

double CCurveRecordStart::SecondsAt(INT64 stamp) const
{
    // The difference as a signed 64-bit count: a stamp before the first one
    // gives a negative offset, never a huge one.
    const INT64 micro =
        static_cast<INT64>(static_cast<UINT64>(stamp) - static_cast<UINT64>(m_llFirstStamp));
    // Example: with start second 3723, a stamp 2,500,000 µs after the first stamp gives 3725.5.
    return static_cast<double>(micro) / 1e6 + m_nStartSecond;
}

QString CCurveRecordStart::DateTimeText(INT64 seconds) const
{
    // The count runs from midnight, so seconds is a second of the day like SecondsAt's result, not
    // an offset from the start.
    return FormatDateTime(AddSecondsToSystemTime(Midnight(m_stStart), seconds));
}
