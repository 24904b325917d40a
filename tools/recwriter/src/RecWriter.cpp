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

void CheckSpec(const RecordingPlan &spec)
{
    if (spec.channelCount < 1 || spec.firstChannel < 0 ||
        spec.firstChannel + spec.channelCount > 16)
        throw std::invalid_argument("channels must lie within 0..15");
    if (spec.fps < 1 || spec.fps > 60 || spec.width < 64 || spec.height < 64 || spec.width % 2 ||
        spec.height % 2 || spec.durationMs < 1 || spec.keyInterval < 1)
        throw std::invalid_argument("unusable picture size, rate or duration");
    if (spec.start.year < 2000 || spec.start.year > 2050)
        throw std::invalid_argument("start year must lie within 2000..2050");
    if (spec.deviceId.empty() || spec.deviceId.size() > 19 ||
        spec.deviceId.find_first_of("/\\.-") != std::string::npos)
        throw std::invalid_argument("device id must be 1 to 19 characters without / \\ . -");
    // Typed ".grec" G-sensor records go behind the picture after each status picture.
    if (spec.statusLayout == GrecStatusLayout::Typed && spec.statusIntervalMs > 0 &&
        int64_t{spec.statusIntervalMs} * spec.fps < 2000)
        throw std::invalid_argument("typed status records need two pictures per status interval");
}

// ".h264" and ".svr" files store the recorder chip's voice frames only.
AudioKind StoredAudio(Format format, AudioKind wanted)
{
    if (format == Format::Grec || wanted == AudioKind::Voice)
        return wanted;
    return AudioKind::None;
}

std::unique_ptr<ChannelSink> MakeSink(Format format, const std::filesystem::path &path,
                                      const RecordingPlan &spec, int channel, AudioKind audio)
{
    switch (format) {
    case Format::Grec:
        return std::make_unique<GrecChannelWriter>(path, spec, channel, audio);
    case Format::H264:
        return std::make_unique<H264ChannelWriter>(path, spec, channel);
    case Format::Svr:
        return std::make_unique<SvrChannelWriter>(path, spec, channel);
    }
    throw std::invalid_argument("unknown format");
}

} // namespace

std::vector<PathList> WriteRecordingSet(const RecordingPlan &spec,
                                        const std::vector<RecordingTarget> &targets)
{
    CheckSpec(spec);
    // The encoders report every stream at info level; keep the callers' output readable.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_ERROR);
    std::vector<PathList> paths(targets.size());
    for (size_t t = 0; t < targets.size(); ++t) {
        for (int i = 0; i < spec.channelCount; ++i)
            paths[t].push_back(
                ChannelFilePath(targets[t].format, targets[t].root, spec, spec.firstChannel + i));
    }

    // Channels are independent: encode them side by side.
    std::atomic<int> next{0};
    std::mutex errorLock;
    std::exception_ptr error;
    const auto worker = [&] {
        for (int i = next++; i < spec.channelCount; i = next++) {
            try {
                const int channel = spec.firstChannel + i;
                std::vector<std::unique_ptr<ChannelSink>> sinks;
                std::vector<SinkTarget> sinkTargets;
                for (size_t t = 0; t < targets.size(); ++t) {
                    const AudioKind audio =
                        StoredAudio(targets[t].format, targets[t].audio.value_or(spec.audio));
                    sinks.push_back(MakeSink(targets[t].format, paths[t][static_cast<size_t>(i)],
                                             spec, channel, audio));
                    sinkTargets.push_back({sinks.back().get(), audio});
                }
                ProduceChannel(spec, channel, sinkTargets);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorLock);
                if (!error)
                    error = std::current_exception();
                next = spec.channelCount;
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int threadCount = std::min<int>(spec.channelCount, static_cast<int>(cores));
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

PathList WriteRecording(Format format, const RecordingPlan &spec)
{
    return WriteRecordingSet(spec, {{format, spec.root, std::nullopt}}).front();
}

PathList WriteGrecRecording(const RecordingPlan &spec)
{
    return WriteRecording(Format::Grec, spec);
}
PathList WriteH264Recording(const RecordingPlan &spec)
{
    return WriteRecording(Format::H264, spec);
}
PathList WriteSvrRecording(const RecordingPlan &spec)
{
    return WriteRecording(Format::Svr, spec);
}

} // namespace recwriter
