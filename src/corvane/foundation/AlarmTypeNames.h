// Names of the alarm types of a recording's alarm mask.
#pragma once

#include "platform/wintypes.h"

#include <QString>

// Empty for 0; exactly 1 (a plain alarm recording) gives the general alarm
// text; any other mask gives the texts of its set bits 1 to 31 in ascending
// order, joined with ",".
QString GetAlarmTypeNamesOfMask(DWORD mask);
