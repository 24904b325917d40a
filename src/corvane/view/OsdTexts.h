// The texts of the playback view's OSD lines: the I/O alarm (line 0), the
// vehicle status (line 1) and the driver (line 2), from a recording's status
// block, input names and header texts.
#pragma once

#include "reelfmt_api.h"

#include <QString>

// For each set bit of input byte 7, lowest first: the input's name from the
// recording, or "IN<n>" where it has none; joined by text 10033.
QString IoAlarmOsdText(const IoStatusInfo &io, const IOName &names);
// Text 10027 or 10028 (ACC on or off), then text 10034 for byte 1 and texts
// 10029 to 10032 for bits 0 to 3 of byte 2, each after text 10033.
QString StatusOsdText(const IoStatusInfo &io);
// Header slot 1, then ", " when it is not empty, then slot 3.
QString DriverOsdText(const TerminalInfo &info);
// Header slot 2 (the plate).
QString PlateOsdText(const TerminalInfo &info);
