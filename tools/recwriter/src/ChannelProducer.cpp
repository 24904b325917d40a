/*
 * Runs one channel from first to last video frame: it encodes each picture, decides when a status
 * record and the G-sensor record after it are due, samples the drive only when a sink can use it,
 * and gives the frame to every sink. After each picture it pulls the sound before the next
 * picture's stamp from one AudioSource per audio kind and passes each packet to the sinks storing
 * that kind; Finish ends every sink.
 */
#include "ChannelProducer.h"

#include "AudioSource.h"
#include "VideoEncoder.h"
#include "recwriter/SyntheticDrive.h"

#include <memory>

namespace recwriter
{

void ProduceChannel(const RecordingPlan &plan, int channel, const std::vector<SinkTarget> &sinks)
{
    VideoEncoder encoder(plan.width, plan.height, plan.fps, plan.keyInterval, plan.picture,
                         plan.videoKbps);
    const SyntheticDrive drive(plan);

    // One sound source per distinct kind the sinks store.
    struct Sound {
        AudioKind kind;
        std::unique_ptr<AudioSource> source;
        std::vector<ChannelSink *> sinks;
    };
    std::vector<Sound> sounds;
    // Sinks storing the same kind share one source, so they receive identical packets.
    for (const SinkTarget &t : sinks) {
        if (t.audio == AudioKind::None)
            continue;
        Sound *found = nullptr;
        for (Sound &s : sounds) {
            if (s.kind == t.audio)
                found = &s;
        }
        if (!found) {
            sounds.push_back({t.audio, std::make_unique<AudioSource>(plan, t.audio, channel), {}});
            found = &sounds.back();
        }
        found->sinks.push_back(t.sink);
    }

    const int64_t frames = VideoFrameCount(plan);
    // A zero or negative interval falls back to one status per second.
    const int64_t statusStepUs =
        static_cast<int64_t>(plan.statusIntervalMs > 0 ? plan.statusIntervalMs : 1000) * 1000;
    int64_t nextStatusUs = VideoStamp(plan, 0);
    std::vector<AudioPacket> packets;
    bool previousStatusDue = false;
    for (int64_t i = 0; i < frames; ++i) {
        const int64_t stamp = VideoStamp(plan, i);
        const int64_t written = RecorderStamp(plan, stamp);
        const EncodedVideo video = encoder.Encode(channel, written);
        const bool statusDue = stamp >= nextStatusUs;
        if (statusDue) {
            // Skips every slot the stamp has passed, so a long gap gives one status rather than a
            // burst: with a 1 s step and slots from s, a picture at s + 2.5 s moves the next slot
            // to s + 3 s.
            while (nextStatusUs <= stamp)
                nextStatusUs += statusStepUs;
        }
        // Set on the picture right after a status picture.
        const bool sensorDue = previousStatusDue;
        previousStatusDue = statusDue;
        DriveSample sample;
        const bool needDrive = statusDue || sensorDue || video.key;
        if (needDrive)
            sample = drive.At(stamp);
        const VideoFrameInfo info{written,   video.key, video.data, needDrive ? &sample : nullptr,
                                  statusDue, sensorDue};
        for (const SinkTarget &t : sinks)
            t.sink->Video(info);

        // Sound up to the next picture goes behind this one.
        const int64_t until = i + 1 < frames ? VideoStamp(plan, i + 1) : stamp + 1;
        for (Sound &s : sounds) {
            packets.clear();
            s.source->PullBefore(until, &packets);
            for (const AudioPacket &p : packets) {
                for (ChannelSink *sink : s.sinks)
                    sink->Audio(RecorderStamp(plan, p.stampUs), p.data);
            }
        }
    }
    for (const SinkTarget &t : sinks)
        t.sink->Finish();
}

} // namespace recwriter
