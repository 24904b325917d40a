/*
 * Writes debug traces to stderr, gated by the CORVANE_TRACE variable, which is read on every call.
 * Startup steps are printed once per text, stamped with CLOCK_MONOTONIC milliseconds.
 */
#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

bool IsDebugTraceEnabled()
{
    const char *value = std::getenv("CORVANE_TRACE");
    // Only the exact text "1" enables tracing; "true" or "01" do not.
    return value && std::strcmp(value, "1") == 0;
}

void OutputDebugStringA(const char *text)
{
    if (!text || !IsDebugTraceEnabled())
        return;
    std::fputs(text, stderr);
}

void TraceStartupStep(const char *step)
{
    if (!step || !IsDebugTraceEnabled())
        return;
    timespec now{};
    // The clock is read before the lock, so waiting for another thread does not move the stamp.
    clock_gettime(CLOCK_MONOTONIC, &now);
    static std::mutex lock;
    // Static, so each text prints once per copy of this code in a process.
    static std::set<std::string> traced;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!traced.insert(step).second)
            return;
    }
    const double ms =
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    std::fprintf(stderr, "startup step at %.3f ms: %s\n", ms, step);
}
