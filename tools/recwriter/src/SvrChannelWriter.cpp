/*
 * Writes one channel of a ".svr" recording. The constructor zero-fills the area up to kDataStart,
 * and each frame appended after it gets a 32-byte header: kind 1 for video, 2 for audio and 3 for
 * status. Key-frame positions are collected up to kMaxIndexEntries. Finish builds the header and
 * the index as one block, patches it at offset 0 and closes the file, so it must be the last call.
 */
#include "SvrChannelWriter.h"

#include "ByteOrder.h"
#include "StatusEncoding.h"

#include <array>

namespace recwriter
{

SvrChannelWriter::SvrChannelWriter(const std::filesystem::path &path, const RecordingPlan &plan,
                                   int channel)
    : m_file(path), m_plan(plan), m_channel(channel)
{
    m_file.WriteZeros(kDataStart);
}

void SvrChannelWriter::WriteFrame(uint32_t kind, bool key, int64_t stampUs,
                                  std::span<const uint8_t> data)
{
    // 32-byte frame header: kind, key flag, channel, frame number, payload length, stored
    // length, stamp.
    std::array<uint8_t, 32> h{};
    Put32(&h[0], kind);
    Put32(&h[4], key ? 1 : 0);
    Put32(&h[8], static_cast<uint32_t>(m_channel));
    Put32(&h[12], m_frameNumber++);
    // The payload length goes into both length fields, since payloads are stored as they are.
    Put32(&h[16], static_cast<uint32_t>(data.size()));
    Put32(&h[20], static_cast<uint32_t>(data.size()));
    Put64(&h[24], static_cast<uint64_t>(stampUs));
    m_file.Write(h);
    m_file.Write(data);
}

void SvrChannelWriter::Video(const VideoFrameInfo &frame)
{
    // Once the cap is reached, further key frames are still written but not indexed.
    if (frame.key && m_index.size() < static_cast<size_t>(kMaxIndexEntries))
        m_index.push_back({m_file.Position(), frame.stampUs});
    // A negative value means no video yet; the header then gets a first stamp of 0.
    if (m_firstVideoUs < 0)
        m_firstVideoUs = frame.stampUs;
    m_lastVideoUs = frame.stampUs;
    WriteFrame(1, frame.key, frame.stampUs, frame.data);
    // A status frame follows its picture directly and shares the picture's stamp.
    if (frame.statusDue && frame.drive)
        WriteFrame(3, false, frame.stampUs, SvrStatusData(*frame.drive));
}

void SvrChannelWriter::Audio(int64_t stampUs, std::span<const uint8_t> data)
{
    m_hasAudio = true;
    WriteFrame(2, false, stampUs, data);
}

void SvrChannelWriter::Finish()
{
    std::vector<uint8_t> h(kHeaderBytes + m_index.size() * 16, 0);
    Put32(&h[0], kMagic);
    // Width in the high 16 bits, height in the low; for example, 1280 by 720 gives 0x050002D0.
    Put32(&h[4], static_cast<uint32_t>(m_plan.width) << 16 | static_cast<uint32_t>(m_plan.height));
    Put32(&h[12], static_cast<uint32_t>(m_plan.fps));
    Put32(&h[20], m_hasAudio ? 1 : 0);
    Put32(&h[28], static_cast<uint32_t>(m_index.size()));
    Put64(&h[32], static_cast<uint64_t>(m_firstVideoUs < 0 ? 0 : m_firstVideoUs));
    // Power lost while recording leaves the last stamp and the index state unwritten.
    if (m_plan.svrHeaderFinished) {
        Put64(&h[40], static_cast<uint64_t>(m_lastVideoUs));
        Put32(&h[52], kIndexComplete);
    }
    // Each 16-byte entry holds the low 32 bits of the frame offset, its ordinal and its stamp,
    // directly after the header.
    for (size_t i = 0; i < m_index.size(); ++i) {
        uint8_t *e = &h[kHeaderBytes + i * 16];
        Put32(e + 0, static_cast<uint32_t>(m_index[i].offset));
        Put32(e + 4, static_cast<uint32_t>(i));
        Put64(e + 8, static_cast<uint64_t>(m_index[i].stampUs));
    }
    m_file.Patch(0, h);
    m_file.Close();
}

} // namespace recwriter
