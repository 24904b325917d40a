// One ".grec" channel file: 512-byte header area, tagged chunks, key-frame index at the end.
#pragma once

#include "ChannelSink.h"
#include "OutputFile.h"
#include "recwriter/RecordingPlan.h"

#include <filesystem>
#include <vector>

namespace recwriter
{

// A channel sink that turns one channel's frames into a ".grec" file. The plan it gets by
// reference must outlive it, and Finish must be its last call.
class GrecChannelWriter : public ChannelSink
{
public:
    GrecChannelWriter(const std::filesystem::path &path, const RecordingPlan &plan, int channel,
                      AudioKind audio);

    void Video(const VideoFrameInfo &frame) override;
    void Audio(int64_t stampUs, std::span<const uint8_t> data) override;
    void Finish() override;

    static constexpr int kHeaderArea = 512;
    static constexpr uint32_t kMagic = 0x12345678;
    static constexpr uint32_t kIndexMagic = 0x08070620;
    static constexpr int kIndexEntryBytes = 64;

private:
    // One key-frame chunk: where its header starts, its stamp and its picture length, as Finish
    // writes them into the index.
    struct IndexEntry {
        uint64_t offset;
        int64_t stampUs;
        uint32_t length;
    };
    void WriteChunk(const char letters[4], int64_t stampUs, std::span<const uint8_t> data);
    void WriteHeader(uint64_t indexOffset);

    OutputFile m_file;
    const RecordingPlan &m_plan;
    int m_channel;
    AudioKind m_audio;
    std::vector<IndexEntry> m_index;
    // Counts video chunks only, starting at 0; audio and status chunks leave it alone.
    uint32_t m_frameNumber = 0;
};

int GrecAudioType(AudioKind audio, const VoiceEncoder &voice);

} // namespace recwriter
