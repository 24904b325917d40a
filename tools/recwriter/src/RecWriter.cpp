/*
 * Writes one recording to one or more formats at once. WriteRecordingSet checks the plan, works
 * out every channel file path up front, then encodes the channels in parallel. Each worker takes
 * the next channel from a shared atomic counter, builds one sink per target and lets
 * ProduceChannel feed them all, so a channel is produced once however many formats are written.
 * The first exception from any worker is kept, stops further channels from being taken, and is
 * rethrown after all threads join. The single-format functions wrap a one-target call.
 */
#include "recwriter/RecWriter.h"

#include "ChannelProducer.h"
#include "GrecChannelWriter.h"
#include "H264ChannelWriter.h"
#include "SvrChannelWriter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

namespace recwriter
{
namespace
{

void CheckPlan(const RecordingPlan &plan)
{
    // firstChannel plus channelCount may not pass 16. For example, starting at 12, four channels
    // pass and five fail.
    if (plan.channelCount < 1 || plan.firstChannel < 0 ||
        plan.firstChannel + plan.channelCount > 16)
        throw std::invalid_argument("channels must lie within 0..15");
    if (plan.fps < 1 || plan.fps > 60 || plan.width < 64 || plan.height < 64 || plan.width % 2 ||
        plan.height % 2 || plan.durationMs < 1 || plan.keyInterval < 1)
        throw std::invalid_argument("unusable picture size, rate or duration");
    if (plan.start.year < 2000 || plan.start.year > 2050)
        throw std::invalid_argument("start year must lie within 2000..2050");
    // The id is the first dash-separated field of the ".grec" name and becomes part of file paths,
    // so '/', '\', '.' and '-' are refused.
    if (plan.deviceId.empty() || plan.deviceId.size() > 19 ||
        plan.deviceId.find_first_of("/\\.-") != std::string::npos)
        throw std::invalid_argument("device id must be 1 to 19 characters without / \\ . -");
    // Typed ".grec" G-sensor records go behind the picture after each status picture.
    if (plan.statusLayout == GrecStatusLayout::Typed && plan.statusIntervalMs > 0 &&
        int64_t{plan.statusIntervalMs} * plan.fps < 2000)
        throw std::invalid_argument("typed status records need two pictures per status interval");
}

// ".h264" and ".svr" files store the recorder chip's voice frames only.
AudioKind StoredAudio(Format format, AudioKind wanted)
{
    // ".grec" keeps whatever kind is wanted; the other formats keep only voice.
    if (format == Format::Grec || wanted == AudioKind::Voice)
        return wanted;
    return AudioKind::None;
}

std::unique_ptr<ChannelSink> MakeSink(Format format, const std::filesystem::path &path,
                                      const RecordingPlan &plan, int channel, AudioKind audio)
{
    switch (format) {
    case Format::Grec:
        return std::make_unique<GrecChannelWriter>(path, plan, channel, audio);
    case Format::H264:
        return std::make_unique<H264ChannelWriter>(path, plan, channel);
    case Format::Svr:
        return std::make_unique<SvrChannelWriter>(path, plan, channel);
    }
    // Reached only for a value outside the three enum cases.
    throw std::invalid_argument("unknown format");
}

} // namespace

std::vector<PathList> WriteRecordingSet(const RecordingPlan &plan,
                                        const std::vector<RecordingTarget> &targets)
{
    CheckPlan(plan);
    // The encoders report every stream at info level; keep the callers' output readable.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_ERROR);
    // The paths are filled before any thread starts, so the workers only read them.
    std::vector<PathList> paths(targets.size());
    for (size_t t = 0; t < targets.size(); ++t) {
        for (int i = 0; i < plan.channelCount; ++i)
            paths[t].push_back(
                ChannelFilePath(targets[t].format, targets[t].root, plan, plan.firstChannel + i));
    }

    // Channels are independent: encode them side by side.
    std::atomic<int> next{0};
    std::mutex errorLock;
    std::exception_ptr error;
    const auto worker = [&] {
        // Each fetch increments the counter, so each channel index goes to exactly one worker.
        for (int i = next++; i < plan.channelCount; i = next++) {
            try {
                const int channel = plan.firstChannel + i;
                std::vector<std::unique_ptr<ChannelSink>> sinks;
                std::vector<SinkTarget> sinkTargets;
                for (size_t t = 0; t < targets.size(); ++t) {
                    // A target's own audio choice overrides the plan's, and StoredAudio then
                    // filters it for the format.
                    const AudioKind audio =
                        StoredAudio(targets[t].format, targets[t].audio.value_or(plan.audio));
                    sinks.push_back(MakeSink(targets[t].format, paths[t][static_cast<size_t>(i)],
                                             plan, channel, audio));
                    sinkTargets.push_back({sinks.back().get(), audio});
                }
                ProduceChannel(plan, channel, sinkTargets);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorLock);
                if (!error)
                    error = std::current_exception();
                // Pushing the counter to channelCount makes every worker stop before taking
                // another channel; channels already in progress still finish.
                next = plan.channelCount;
            }
        }
    };
    // hardware_concurrency may report 0, hence the floor of 1. The calling thread is one of the
    // workers, so 4 channels on 8 cores start 3 extra threads.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int threadCount = std::min<int>(plan.channelCount, static_cast<int>(cores));
    std::vector<std::thread> threads;
    for (int i = 1; i < threadCount; ++i)
        threads.emplace_back(worker);
    worker();
    for (std::thread &t : threads)
        t.join();
    if (error)
        std::rethrow_exception(error);
    return paths;
}

PathList WriteRecording(Format format, const RecordingPlan &plan)
{
    // One target at plan.root with no audio override, so the plan's audio applies.
    return WriteRecordingSet(plan, {{format, plan.root, std::nullopt}}).front();
}

PathList WriteGrecRecording(const RecordingPlan &plan)
{
    return WriteRecording(Format::Grec, plan);
}
PathList WriteH264Recording(const RecordingPlan &plan)
{
    return WriteRecording(Format::H264, plan);
}
PathList WriteSvrRecording(const RecordingPlan &plan)
{
    return WriteRecording(Format::Svr, plan);
}

} // namespace recwriter
