/*
 * Writes one channel of a ".h264" recording. The constructor rejects channels outside 0..15 and
 * zero-fills the first 65,536 bytes. Video and Audio append chunks from there, and Finish patches
 * the 592-byte header at offset 0 and closes the file. The header goes last because it may carry
 * the final write position. Back distances between key frames come from the last key offset kept
 * in the writer, not from an index.
 */
#include "H264ChannelWriter.h"

#include "ByteOrder.h"
#include "StatusEncoding.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace recwriter
{

H264ChannelWriter::H264ChannelWriter(const std::filesystem::path &path, const RecordingPlan &plan,
                                     int channel)
    : m_file(path), m_plan(plan), m_channel(channel)
{
    // Tags carry the channel as the single character '0' + channel.
    if (channel < 0 || channel > 15)
        throw std::runtime_error(".h264 channel numbers run from 0 to 15");
    m_file.WriteZeros(kDataStart);
}

void H264ChannelWriter::Video(const VideoFrameInfo &frame)
{
    // 24-byte header: tag, frame number, video length, extension length, stamp.
    const uint64_t offset = m_file.Position();
    // A 48-byte status extension follows the header on key frames and on frames with a status due,
    // but only when a drive sample exists.
    const bool extended = frame.drive && (frame.statusDue || frame.key);
    uint32_t back = 0;
    // Only key frames carry a back distance to the previous key chunk; the first key frame gets 0.
    if (frame.key) {
        if (m_haveKey)
            back = static_cast<uint32_t>(offset - m_lastKeyOffset);
        m_lastKeyOffset = offset;
        m_haveKey = true;
    }
    std::array<uint8_t, 24 + kH264ExtensionBytes> h{};
    const uint8_t channelChar = static_cast<uint8_t>('0' + m_channel);
    Put32(&h[0], Tag(channelChar, frame.key ? "0ip" : "1ip"));
    Put32(&h[4], m_frameNumber++);
    Put32(&h[8], static_cast<uint32_t>(frame.data.size()));
    // The extension length field tells readers whether the extension follows.
    Put16(&h[12], extended ? kH264ExtensionBytes : 0);
    Put64(&h[16], static_cast<uint64_t>(frame.stampUs));
    if (extended)
        PutH264Extension(&h[24], *frame.drive, back);
    // Without an extension, only the first 24 bytes of the array are written.
    m_file.Write({h.data(), extended ? h.size() : size_t{24}});
    m_file.Write(frame.data);
}

void H264ChannelWriter::Audio(int64_t, std::span<const uint8_t> data)
{
    // Audio chunks carry no stamp; they belong to the picture before them.
    std::array<uint8_t, 8> h{};
    Put32(&h[0], Tag(static_cast<uint8_t>('0' + m_channel), "1aa"));
    // Audio header: the tag, a 16-bit length, then two zero bytes.
    Put16(&h[4], static_cast<unsigned>(data.size()));
    m_file.Write(h);
    m_file.Write(data);
}

void H264ChannelWriter::Finish()
{
    std::array<uint8_t, kHeaderBytes> h{};
    const DateTime &t = m_plan.start;
    char text[24];
    Put8(&h[37], static_cast<unsigned>(t.year - 2000));
    Put8(&h[38], static_cast<unsigned>(t.month));
    Put8(&h[39], static_cast<unsigned>(t.day));
    Put8(&h[40], static_cast<unsigned>(t.hour));
    Put8(&h[41], static_cast<unsigned>(t.minute));
    Put8(&h[42], static_cast<unsigned>(t.second));
    // Where the data ends, or 0: it runs to the end of the file.
    Put32(&h[68], m_plan.h264DataEnd ? static_cast<uint32_t>(m_file.Position()) : 0);
    PutText(&h[80], m_plan.h264DeviceTag, 31);
    PutText(&h[372], m_plan.deviceId, 15);
    PutText(&h[388], "REC 1.0", 19);
    std::snprintf(text, sizeof text, "CH%02d", m_channel + 1);
    // These two text fields lie past the 512th byte, inside the 592-byte header.
    PutText(&h[512], text, 19);
    std::snprintf(text, sizeof text, "VEH-%04d", m_plan.serial % 10000);
    PutText(&h[532], text, 19);
    m_file.Patch(0, h);
    m_file.Close();
}

} // namespace recwriter
