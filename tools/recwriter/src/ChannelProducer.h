// Makes one channel's frames (pictures, sound, drive) in stamp order and hands them to sinks.
#pragma once

#include "ChannelSink.h"
#include "recwriter/RecordingPlan.h"

#include <vector>

namespace recwriter
{

struct SinkTarget {
    ChannelSink *sink;
    AudioKind
        audio; // what this sink stores (None where its format cannot carry the RecordingPlan's)
};

void ProduceChannel(const RecordingPlan &plan, int channel, const std::vector<SinkTarget> &sinks);

} // namespace recwriter
