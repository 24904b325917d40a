// Millisecond tick count as a 32-bit value that wraps after ~49.7 days.
#pragma once

#include "platform/wintypes.h"

DWORD GetTickCount();

// Tests move the tick base to just before the wrap; 0 restores the real count.
void SetTickCountOffsetForTest(DWORD offset);
