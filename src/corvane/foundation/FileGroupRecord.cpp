#include "corvane/foundation/FileGroupRecord.h"

#include "corvane/foundation/AlarmTypeNames.h"

#include <cstring>

void CopyFileGroupEx(FileGroupEx &destination, const FileGroupEx &source)
{
    if (&destination == &source) {
        std::memset(destination.szThumbPath, 0, sizeof(destination.szThumbPath));
        return;
    }
    FileGroup &to = destination.group;
    const FileGroup &from = source.group;
    std::memset(to.szPath, 0, sizeof(to.szPath));
    for (size_t i = 0; i < REELFMT_MAX_CHANNELS; ++i) {
        // A path that fills its slot without a terminator is cut, never overrun.
        const void *end = std::memchr(from.szPath[i], 0, sizeof(from.szPath[i]));
        const size_t length =
            end ? static_cast<size_t>(static_cast<const char *>(end) - from.szPath[i])
                : sizeof(from.szPath[i]) - 1;
        std::memcpy(to.szPath[i], from.szPath[i], length);
    }
    std::memcpy(to.nChannel, from.nChannel, sizeof(to.nChannel));
    to.nCount = from.nCount;
    to.stStart = from.stStart;
    to.nDuration = from.nDuration;
    to.nAlarm = from.nAlarm;
    to.ioName = from.ioName;
    std::memset(destination.szThumbPath, 0, sizeof(destination.szThumbPath));
}

QString GetAlarmTypeNames(const FileGroupEx *record)
{
    if (!record)
        return QString();
    return GetAlarmTypeNamesOfMask(static_cast<DWORD>(record->group.nAlarm));
}
