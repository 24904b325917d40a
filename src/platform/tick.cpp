#include "platform/tick.h"

#include <atomic>
#include <time.h>

namespace
{
std::atomic<DWORD> g_tickOffset{0};
}

DWORD GetTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    // Truncation to 32 bits gives the same wrap as the Windows counter.
    return DWORD(ms) + g_tickOffset.load(std::memory_order_relaxed);
}

void SetTickCountOffsetForTest(DWORD offset)
{
    g_tickOffset.store(offset, std::memory_order_relaxed);
}
