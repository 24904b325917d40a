// Makes one channel's frames (pictures, sound, drive) in stamp order and hands them to sinks.
#pragma once

#include "ChannelSink.h"
#include "recwriter/RecordingSpec.h"

#include <vector>

namespace recwriter
{

struct SinkTarget {
    ChannelSink *sink;
    AudioKind audio; // what this sink stores (None where its format cannot carry the spec's)
};

void ProduceChannel(const RecordingSpec &spec, int channel, const std::vector<SinkTarget> &sinks);

// Number of video frames a spec yields: start to start + duration, both included.
int64_t VideoFrameCount(const RecordingSpec &spec);
int64_t VideoStamp(const RecordingSpec &spec, int64_t frameIndex);

} // namespace recwriter
