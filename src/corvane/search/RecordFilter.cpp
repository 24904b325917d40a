// The record filter of the search: day range, alarm types and hours.
#include "corvane/search/RecordRoom.h"
#include "corvane/search/RecordSearch.h"
#include "corvane/search/RecordTime.h"

#include <algorithm>
#include <cstring>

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
// Whether a copy holds the records of list, in its order (a record of a
// search is known by its start, length and files).
bool SameRecords(const std::vector<FileGroupEx> &copy, const std::vector<FileGroupEx> &list)
{
    if (copy.size() != list.size())
        return false;
    for (size_t i = 0; i < list.size(); ++i) {
        const FileGroup &a = copy[i].group;
        const FileGroup &b = list[i].group;
        if (std::memcmp(&a.stStart, &b.stStart, sizeof(a.stStart)) != 0 ||
            a.nDuration != b.nDuration || a.nAlarm != b.nAlarm || a.nCount != b.nCount ||
            std::strncmp(a.szPath[0], b.szPath[0], sizeof(a.szPath[0])) != 0)
            return false;
    }
    return true;
}
} // namespace

void CRecordSearch::FilterRecords(const std::vector<FileGroupEx> &source,
                                  std::vector<FileGroupEx> &target, const SYSTEMTIME *start,
                                  const SYSTEMTIME *end, int alarmMask, int hourMask,
                                  bool alarmOnly, std::vector<FileGroupEx> *copy)
{
    const bool timeTest = start && end;
    // With the alarm item alone, recordings without alarm never pass, also
    // when every alarm type is chosen.
    const bool alarmTest = alarmMask != -1 || alarmOnly;
    const bool hourTest = hourMask != -1;
    const INT64 first = timeTest ? RecordTimeKey(*start) : 0;
    const INT64 last = timeTest ? RecordTimeKey(*end) : 0;
    const auto keep = [&](const FileGroupEx &record) {
        const SYSTEMTIME &t = record.group.stStart;
        if (timeTest) {
            const INT64 key = RecordTimeKey(t);
            if (key < first || key > last)
                return false;
        }
        if (hourTest && (t.wHour > 23 || (hourMask & (1 << t.wHour)) == 0))
            return false;
        return !alarmTest || PassesAlarm(record.group.nAlarm, alarmMask, alarmOnly);
    };
    if (copy && SameRecords(*copy, source) && std::all_of(source.begin(), source.end(), keep)) {
        target = std::move(*copy);
        copy->clear();
        return;
    }
    target.clear();
    AppendRecords(target, source, keep);
}
