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
    // The drive at this stamp, given for key frames and where a status record is due.
    const DriveSample *drive;
    bool statusDue;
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
