#include "SeekEstimate.h"

#include <algorithm>

int64_t EstimateSeekOffset(int64_t begin, int64_t length, int64_t first, int64_t last, int64_t time)
{
    if (last <= first || length <= 0)
        return begin;
    time = std::clamp(time, first, last);
    // length < 2^63 and the stamp distance < 2^64: the product fits in 127 bits.
    const __int128 share = static_cast<__int128>(length) * (static_cast<__int128>(time) - first) /
                           (static_cast<__int128>(last) - first);
    // share <= length, and begin + length is where the data ends.
    return static_cast<int64_t>(static_cast<__int128>(begin) + share);
}
