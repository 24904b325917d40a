/*
 * Writes one channel of a ".grec" recording. The constructor reserves the 512-byte header area
 * with zeros. Video and Audio then append tagged chunks in call order, and Video remembers where
 * each key-frame chunk starts. Finish appends the key-frame index when the plan asks for it,
 * patches the header at offset 0 with the index position and closes the file. Finish must come
 * last, because the header depends on the final write position. The plan is held by reference and
 * must outlive the writer.
 */
#include "GrecChannelWriter.h"

#include "ByteOrder.h"
#include "StatusEncoding.h"

#include <array>
#include <cstdio>

namespace recwriter
{

// Maps the audio kind to the header's audio type code. The voice kind takes its code from the
// encoder, and no audio gives 0.
int GrecAudioType(AudioKind audio, const VoiceEncoder &voice)
{
    switch (audio) {
    case AudioKind::G711Mu:
        return 18;
    case AudioKind::G711A:
        return 17;
    case AudioKind::Aac:
        return 12;
    case AudioKind::Voice:
        return voice.grecAudioType;
    case AudioKind::None:
        break;
    }
    return 0;
}

GrecChannelWriter::GrecChannelWriter(const std::filesystem::path &path, const RecordingPlan &plan,
                                     int channel, AudioKind audio)
    : m_file(path), m_plan(plan), m_channel(channel), m_audio(audio)
{
    m_file.WriteZeros(kHeaderArea); // the header is written once the index offset is known
}

void GrecChannelWriter::WriteChunk(const char letters[4], int64_t stampUs,
                                   std::span<const uint8_t> data)
{
    // Generic 16-byte chunk header: a tag built from the channel's low six bits and the letters,
    // the payload length, then the 64-bit stamp in microseconds.
    std::array<uint8_t, 16> h{};
    Put32(&h[0], Tag(static_cast<uint8_t>(m_channel & 0x3F), letters));
    Put32(&h[4], static_cast<uint32_t>(data.size()));
    Put64(&h[8], static_cast<uint64_t>(stampUs));
    m_file.Write(h);
    m_file.Write(data);
}

void GrecChannelWriter::Video(const VideoFrameInfo &frame)
{
    // 32-byte video chunk header: tag, length, frame number, back distance to the previous key
    // chunk (key chunks only), stamp, and the picture size.
    const uint64_t offset = m_file.Position();
    // Only key frames get a back distance: the bytes from the previous key chunk's header to this
    // one. For example, a previous key at 512 and this one at 90,512 give 90,000. The first key
    // frame gets 0.
    uint32_t back = 0;
    if (frame.key && !m_index.empty())
        back = static_cast<uint32_t>(offset - m_index.back().offset);
    std::array<uint8_t, 32> h{};
    Put32(&h[0], Tag(static_cast<uint8_t>(m_channel & 0x3F), frame.key ? "0dc" : "1dc"));
    Put32(&h[4], static_cast<uint32_t>(frame.data.size()));
    Put32(&h[8], m_frameNumber++);
    Put32(&h[12], back);
    Put64(&h[16], static_cast<uint64_t>(frame.stampUs));
    Put16(&h[24], static_cast<unsigned>(m_plan.width));
    Put16(&h[26], static_cast<unsigned>(m_plan.height));
    m_file.Write(h);
    m_file.Write(frame.data);
    // The index keeps the chunk header's offset, not the picture's, and only key frames enter it,
    // so m_index.back() above is always the previous key chunk.
    if (frame.key)
        m_index.push_back({offset, frame.stampUs, static_cast<uint32_t>(frame.data.size())});

    // Status chunks need a drive sample; frames without one get only the picture.
    if (!frame.drive)
        return;
    // The typed layout writes the G-sensor data as its own "9dc" chunk ahead of the status chunk.
    // Both chunks carry the picture's stamp.
    if (frame.sensorDue && m_plan.statusLayout == GrecStatusLayout::Typed)
        WriteChunk("9dc", frame.stampUs, GrecSensorChunk(*frame.drive));
    if (frame.statusDue)
        WriteChunk("9dc", frame.stampUs, GrecStatusChunk(m_plan.statusLayout, *frame.drive));
}

void GrecChannelWriter::Audio(int64_t stampUs, std::span<const uint8_t> data)
{
    WriteChunk("2dc", stampUs, data);
}

void GrecChannelWriter::WriteHeader(uint64_t indexOffset)
{
    // Fields sit at fixed offsets in 200 bytes; the rest of the 512-byte area keeps the
    // constructor's zeros. The year is stored as one byte counted from 2000.
    std::array<uint8_t, 200> h{};
    const DateTime &t = m_plan.start;
    char text[24];
    Put32(&h[0], kMagic);
    PutText(&h[4], m_plan.deviceId, 19);
    Put8(&h[37], static_cast<unsigned>(t.year - 2000));
    Put8(&h[38], static_cast<unsigned>(t.month));
    Put8(&h[39], static_cast<unsigned>(t.day));
    Put8(&h[40], static_cast<unsigned>(t.hour));
    Put8(&h[41], static_cast<unsigned>(t.minute));
    Put8(&h[42], static_cast<unsigned>(t.second));
    Put32(&h[68], static_cast<uint32_t>(indexOffset));
    Put32(&h[72], 0); // chunks start right at 512
    PutText(&h[112], "REC 1.0", 19);
    std::snprintf(text, sizeof text, "VEH-%04d", m_plan.serial % 10000);
    PutText(&h[132], text, 19);
    std::snprintf(text, sizeof text, "CH%02d", m_channel + 1);
    PutText(&h[152], text, 19);
    Put32(&h[180], static_cast<uint32_t>(GrecAudioType(m_audio, m_plan.voice)));
    Put32(&h[184], static_cast<uint32_t>(GrecStatusType(m_plan.statusLayout)));
    Put32(&h[188], 1);
    // AAC states the plan's sample rate; every other audio kind states 8000.
    Put32(&h[192], static_cast<uint32_t>(m_audio == AudioKind::Aac ? m_plan.audioRate : 8000));
    Put32(&h[196], 16);
    m_file.Patch(0, h);
}

void GrecChannelWriter::Finish()
{
    uint64_t indexOffset = 0;
    // Without the index, the header's index offset stays 0.
    if (m_plan.grecIndex) {
        indexOffset = m_file.Position();
        std::array<uint8_t, 8> head{};
        Put32(&head[0], kIndexMagic);
        Put32(&head[4], static_cast<uint32_t>(m_index.size()));
        m_file.Write(head);
        // Each entry takes 64 bytes, of which only the first 20 are filled: the ordinal, the low
        // 32 bits of the chunk offset, the stamp and the picture length.
        std::vector<uint8_t> entries(m_index.size() * kIndexEntryBytes, 0);
        for (size_t i = 0; i < m_index.size(); ++i) {
            uint8_t *e = &entries[i * kIndexEntryBytes];
            Put32(e + 0, static_cast<uint32_t>(i));
            Put32(e + 4, static_cast<uint32_t>(m_index[i].offset));
            Put64(e + 8, static_cast<uint64_t>(m_index[i].stampUs));
            Put32(e + 16, m_index[i].length);
        }
        m_file.Write(entries);
    }
    // The header comes after the index so that its offset is known. Close flushes and reports a
    // failed write.
    WriteHeader(indexOffset);
    m_file.Close();
}

} // namespace recwriter
