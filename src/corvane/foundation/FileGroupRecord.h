// The main program's record of a found recording (FileGroupEx: a FileGroup and
// the path of its thumbnail picture).
#pragma once

#include "reelfmt_api.h"

#include <QString>

static_assert(sizeof(FileGroupEx) == 4856, "FileGroupEx layout");

// The found recording as the lists keep it: every channel path ends in
// zeros (a path that fills its field is cut by a byte), and no thumbnail
// yet; the rest as found.
void MakeFileGroupEx(FileGroupEx &record, const FileGroup &group);

// Copies the recording as MakeFileGroupEx keeps it; the destination's
// thumbnail path is emptied.
void CopyFileGroupEx(FileGroupEx &destination, const FileGroupEx &source);

// Names of the recording's alarm types (GetAlarmTypeNamesOfMask of its mask);
// empty for a null record.
QString GetAlarmTypeNames(const FileGroupEx *record);
