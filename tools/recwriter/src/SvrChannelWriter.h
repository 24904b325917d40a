// One ".svr" channel file: 56-byte header, key-frame index behind it, frames from 65,536.
#pragma once

#include "ChannelSink.h"
#include "OutputFile.h"
#include "recwriter/RecordingPlan.h"

#include <filesystem>
#include <vector>

namespace recwriter
{

class SvrChannelWriter : public ChannelSink
{
public:
    SvrChannelWriter(const std::filesystem::path &path, const RecordingPlan &plan, int channel);

    void Video(const VideoFrameInfo &frame) override;
    void Audio(int64_t stampUs, std::span<const uint8_t> data) override;
    void Finish() override;

    static constexpr uint32_t kMagic = 0x68686868;
    static constexpr uint32_t kIndexComplete = 0xAA55AA55;
    static constexpr int kHeaderBytes = 56;
    static constexpr int kDataStart = 65536;
    // The key-frame index fills the gap between the 56-byte header and the first frame at 65,536
    // in 16-byte slots: 65,480 / 16 = 4,092.5, truncated to whole slots.
    static constexpr int kMaxIndexEntries = (kDataStart - kHeaderBytes) / 16; // 4092

private:
    // One index slot holds two 8-byte fields, an offset and a stamp, which makes the 16 bytes that
    // kMaxIndexEntries divides by.
    struct IndexEntry {
        uint64_t offset;
        int64_t stampUs;
    };
    void WriteFrame(uint32_t kind, bool key, int64_t stampUs, std::span<const uint8_t> data);

    OutputFile m_file;
    const RecordingPlan &m_plan;
    int m_channel;
    std::vector<IndexEntry> m_index;
    int64_t m_firstVideoUs = -1;
    int64_t m_lastVideoUs = 0;
    uint32_t m_frameNumber = 0;
    bool m_hasAudio = false;
};

} // namespace recwriter
