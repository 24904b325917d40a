// Debugger output: written to stderr only when CORVANE_TRACE=1 is set.
#pragma once

void OutputDebugStringA(const char *text);
bool IsDebugTraceEnabled();
