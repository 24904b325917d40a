// Debugger output: written to stderr only when CORVANE_TRACE=1 is set.
#pragma once

void OutputDebugStringA(const char *text);
bool IsDebugTraceEnabled();

// Marks a step of the program's start in the traces: "startup step at <ms>
// ms: <step>", once per step text and library, <ms> being CLOCK_MONOTONIC in
// milliseconds, so that the process that started the program can place the
// steps on its own time line.
void TraceStartupStep(const char *step);
