// The record filter of the search: day range, alarm types and hours.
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
    if (!timeTest && !alarmTest && !hourTest) {
        target = source;
        return;
    }
    target.clear();
    target.reserve(source.size());
    for (const FileGroupEx &record : source) {
        const SYSTEMTIME &t = record.group.stStart;
        if (timeTest) {
            const INT64 key = RecordTimeKey(t);
            if (key < RecordTimeKey(*start) || key > RecordTimeKey(*end))
                continue;
        }
        if (hourTest && (t.wHour > 23 || (hourMask & (1 << t.wHour)) == 0))
            continue;
        if (alarmTest && !PassesAlarm(record.group.nAlarm, alarmMask, alarmOnly))
            continue;
        target.push_back(record);
    }
}
