#include "recwriter/RecordingPlan.h"

#include <ctime>

namespace recwriter
{

int64_t ToStamp(const DateTime &t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return static_cast<int64_t>(timegm(&tm)) * 1000000;
}

DateTime FromStamp(int64_t stampUs)
{
    std::time_t seconds = static_cast<std::time_t>(stampUs / 1000000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t VideoFrameCount(const RecordingPlan &spec)
{
    // With whole-second durations and key intervals the recording ends on a key frame, so
    // readers that take the last stamp from the key-frame index still see the full duration.
    return static_cast<int64_t>(spec.durationMs) * spec.fps / 1000 + 1;
}

int64_t VideoStamp(const RecordingPlan &spec, int64_t frameIndex)
{
    return ToStamp(spec.start) + frameIndex * 1000000 / spec.fps;
}

RecordingPlan MakePlan(const std::filesystem::path &root, const DateTime &start, int seconds,
                       int channels)
{
    RecordingPlan spec;
    spec.root = root;
    spec.start = start;
    spec.durationMs = seconds * 1000;
    spec.channelCount = channels;
    return spec;
}

} // namespace recwriter
