// How long a recording of several channel files lasts: from the earliest
// first stamp of the channels that open to the latest end among them. The
// engine plays a recording over this span and the search lists it with it,
// so that both always agree.
#pragma once

#include <cstdint>
#include <limits>

// One channel that opened: its first stamp (microseconds, taken unsigned as
// the engine's clock takes it) and its length (milliseconds, as FileInfo
// gives it).
struct ReelfmtChannelSpan {
    uint64_t firstStamp = 0;
    int durationMs = 0;
};

// Milliseconds from the earliest first stamp to the latest channel end; 0
// for no channel.
inline int RecordingSpanMs(const ReelfmtChannelSpan *channels, int count)
{
    if (!channels || count <= 0)
        return 0;
    uint64_t earliest = channels[0].firstStamp;
    for (int i = 1; i < count; ++i)
        earliest = channels[i].firstStamp < earliest ? channels[i].firstStamp : earliest;
    // Stamps come from files: the sum is taken wide.
    __int128 span = 0;
    for (int i = 0; i < count; ++i) {
        const __int128 end = static_cast<__int128>((channels[i].firstStamp - earliest) / 1000) +
                             channels[i].durationMs;
        span = end > span ? end : span;
    }
    return span > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                  : static_cast<int>(span);
}
