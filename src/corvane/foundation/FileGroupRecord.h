// The main program's record of a found recording (FileGroupEx: a FileGroup and
// the path of its thumbnail picture).
#pragma once

#include "reelfmt_api.h"

#include <QString>

static_assert(sizeof(FileGroupEx) == 4856, "FileGroupEx layout");

// Copies the recording (every channel path as a terminated text, channel
// numbers, count, start, duration, alarm mask, I/O names); the destination's
// thumbnail path is emptied.
void CopyFileGroupEx(FileGroupEx &destination, const FileGroupEx &source);

// Names of the recording's alarm types (GetAlarmTypeNamesOfMask of its mask);
// empty for a null record.
QString GetAlarmTypeNames(const FileGroupEx *record);
