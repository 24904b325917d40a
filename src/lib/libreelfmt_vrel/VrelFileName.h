// Name rules of ".h264" channel files: a 32-character name such as
// "xxx-c1-HHMMSS-xxxxxx-xxxxra....." with "-" at 3, 6, 13 and 20, the
// channel digit at 5, the start time at 7, the frame-rate letter at 24 and
// the alarm mark at 25. The names carry no date.
#pragma once

#include "platform/wintypes.h"

namespace vrel
{
constexpr int kNameLength = 32;
}

// The name part when it follows the naming rule, else nullptr.
const char *VrelMatchFileName(const char *path);

// Channel number of the name (position 5 minus "1"); false for a name that
// does not follow the rule.
bool VrelGetChannel(const char *path, int *channel);

// Start time of the name on the fixed date 2012-01-01; false for a name that
// does not follow the rule.
bool VrelGetStartTime(const char *path, SYSTEMTIME *start);

// 1 when the alarm mark is not "0", else 0.
int VrelGetAlarmType(const char *path);

// Frame rate from the rate letter ("a" = 1); 25 below "`", 30 for 0x7F.
int VrelGetFrameRate(const char *path);
