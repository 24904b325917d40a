// The record filter of the search: day range, alarm types and hours.
#include "corvane/search/RecordRoom.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/search/RecordTime.h"

namespace
{

bool PassesAlarm(int recordMask, int alarmMask, bool alarmOnly)
{
    if (alarmOnly && alarmMask == -1)
        return recordMask != 0; // any alarm type
    if (alarmMask == 0)
        return recordMask == 0;
    return (recordMask & alarmMask) != 0;
}
} // namespace

void CRecordSearch::FilterRecords(const std::vector<FileGroupEx> &source,
                                  std::vector<FileGroupEx> &target, const SYSTEMTIME *start,
                                  const SYSTEMTIME *end, int alarmMask, int hourMask,
                                  bool alarmOnly)
{
    const bool timeTest = start && end;
    // With the alarm item alone, recordings without alarm never pass, also
    // when every alarm type is chosen.
    const bool alarmTest = alarmMask != -1 || alarmOnly;
    const bool hourTest = hourMask != -1;
    const INT64 first = timeTest ? RecordTimeKey(*start) : 0;
    const INT64 last = timeTest ? RecordTimeKey(*end) : 0;
    target.clear();
    AppendRecords(target, source, [&](const FileGroupEx &record) {
        const SYSTEMTIME &t = record.group.stStart;
        if (timeTest) {
            const INT64 key = RecordTimeKey(t);
            if (key < first || key > last)
                return false;
        }
        if (hourTest && (t.wHour > 23 || (hourMask & (1 << t.wHour)) == 0))
            return false;
        return !alarmTest || PassesAlarm(record.group.nAlarm, alarmMask, alarmOnly);
    });
}
