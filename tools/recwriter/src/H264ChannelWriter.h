// One ".h264" channel file: 592-byte header, chunks from 65,536; video chunks carry the drive
// in a status extension (key frames and wherever a status record is due).
#pragma once

#include "ChannelSink.h"
#include "OutputFile.h"
#include "recwriter/RecordingPlan.h"

#include <filesystem>

namespace recwriter
{

class H264ChannelWriter : public ChannelSink
{
public:
    H264ChannelWriter(const std::filesystem::path &path, const RecordingPlan &plan, int channel);

    void Video(const VideoFrameInfo &frame) override;
    void Audio(int64_t stampUs, std::span<const uint8_t> data) override;
    void Finish() override;

    static constexpr int kHeaderBytes = 592;
    static constexpr int kDataStart = 65536;

private:
    OutputFile m_file;
    const RecordingPlan &m_plan;
    int m_channel;
    uint64_t m_lastKeyOffset = 0;
    bool m_haveKey = false;
    uint32_t m_frameNumber = 0;
};

} // namespace recwriter
