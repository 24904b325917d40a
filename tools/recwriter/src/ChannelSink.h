// Receiver of one channel's frames in stamp order; one per record-file format.
#pragma once

#include "recwriter/SyntheticDrive.h"

#include <cstdint>
#include <span>

namespace recwriter
{

struct VideoFrameInfo {
    int64_t stampUs;
    bool key;
    std::span<const uint8_t> data;
    // The drive at this stamp, given for key frames and where a status or G-sensor record is due.
    const DriveSample *drive;
    bool statusDue;
    // The picture after a status picture. A format that keeps the G-sensor in a record of its
    // own stores it here: a status record takes the stamp of the picture before it, and the
    // player passes on only records later than the last one.
    bool sensorDue;
};

class ChannelSink
{
public:
    virtual ~ChannelSink() = default;
    virtual void Video(const VideoFrameInfo &frame) = 0;
    virtual void Audio(int64_t stampUs, std::span<const uint8_t> data) = 0;
    // Writes headers and index; the file is complete afterwards.
    virtual void Finish() = 0;
};

} // namespace recwriter
