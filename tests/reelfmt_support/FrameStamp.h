// The 64-bit time stamp of a frame, from its two halves.
#pragma once

#include "reelfmt_api.h"

#include <cstdint>

inline int64_t StampOf(const FileFrame &frame)
{
    return static_cast<int64_t>((static_cast<uint64_t>(frame.dwTimeHigh) << 32) | frame.dwTimeLow);
}
