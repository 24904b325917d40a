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

int64_t VideoFrameCount(const RecordingPlan &plan)
{
    // With whole-second durations and key intervals the recording ends on a key frame, so
    // readers that take the last stamp from the key-frame index still see the full duration.
    return static_cast<int64_t>(plan.durationMs) * plan.fps / 1000 + 1;
}

int64_t VideoStamp(const RecordingPlan &plan, int64_t frameIndex)
{
    return ToStamp(plan.start) + frameIndex * 1000000 / plan.fps;
}

int64_t RecorderStamp(const RecordingPlan &plan, int64_t ownTimeUs)
{
    if (plan.clockJumpAtMs < 0 ||
        ownTimeUs < ToStamp(plan.start) + int64_t{plan.clockJumpAtMs} * 1000)
        return ownTimeUs;
    return ownTimeUs + plan.clockJumpUs;
}

RecordingPlan MakePlan(const std::filesystem::path &root, const DateTime &start, int seconds,
                       int channels)
{
    RecordingPlan plan;
    plan.root = root;
    plan.start = start;
    plan.durationMs = seconds * 1000;
    plan.channelCount = channels;
    return plan;
}

} // namespace recwriter
