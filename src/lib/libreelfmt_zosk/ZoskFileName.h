// Name rules of ".svr" channel files: "H" + yyyyMMdd-HHmmss + three
// characters + the channel character ("1" = channel 0 ... "@" = channel 15)
// + more characters + ".svr".
#pragma once

#include "platform/wintypes.h"

// The name part when it follows the naming rule, else nullptr.
const char *ZoskMatchFileName(const char *path);

// The channel of the name; false when the name gives none.
bool ZoskGetChannel(const char *path, int *channel);

// Start time of the name, written only when all six numbers are read; true
// for every name that follows the rule.
bool ZoskGetStartTime(const char *path, SYSTEMTIME *start);
