/*
 * Turns a found FileGroup into the FileGroupEx record the lists keep. MakeFileGroupEx copies the
 * group raw, then tidies each channel path, and CopyFileGroupEx rebuilds through it so copies get
 * the same treatment.
 */
#include "corvane/foundation/FileGroupRecord.h"

#include "corvane/foundation/AlarmTypeNames.h"

#include <cstring>

void MakeFileGroupEx(FileGroupEx &record, const FileGroup &group)
{
    std::memcpy(&record.group, &group, sizeof(group));
    // Each slot is zeroed from its first NUL to its end; with no NUL, the last byte becomes the
    // terminator.
    for (char(&path)[REELFMT_PATH_LEN] : record.group.szPath) {
        // A path that fills its slot without a terminator is cut, never overrun.
        const void *end = std::memchr(path, 0, sizeof(path));
        const size_t length =
            end ? static_cast<size_t>(static_cast<const char *>(end) - path) : sizeof(path) - 1;
        std::memset(path + length, 0, sizeof(path) - length);
    }
    std::memset(record.szThumbPath, 0, sizeof(record.szThumbPath));
}

void CopyFileGroupEx(FileGroupEx &destination, const FileGroupEx &source)
{
    // Copying a record onto itself skips the overlapping copy and only empties the thumbnail path.
    if (&destination == &source) {
        std::memset(destination.szThumbPath, 0, sizeof(destination.szThumbPath));
        return;
    }
    MakeFileGroupEx(destination, source.group);
}

QString GetAlarmTypeNames(const FileGroupEx *record)
{
    if (!record)
        return QString();
    return GetAlarmTypeNamesOfMask(static_cast<DWORD>(record->group.nAlarm));
}
