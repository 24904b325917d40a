#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool IsDebugTraceEnabled()
{
    const char *value = std::getenv("CORVANE_TRACE");
    return value && std::strcmp(value, "1") == 0;
}

void OutputDebugStringA(const char *text)
{
    if (!text || !IsDebugTraceEnabled())
        return;
    std::fputs(text, stderr);
}
