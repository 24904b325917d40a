// Audio frames: framing and timing as the decoders expect, and the test tone inside.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "LittleEndian.h"
#include "RecordWalk.h"
#include "TempFolderTest.h"
#include "TestDecoders.h"
#include "lib/libvoice/VoiceEngine.h"
#include "recwriter/RecWriter.h"
#include "recwriter/VoiceAudio.h"

namespace
{

using namespace recwriter;

class AudioFrameTest : public TempFolderTest
{
};

// Keeps only the audio chunks, in file order.
std::vector<walk::Chunk> AudioChunks(const walk::Walk &w)
{
    std::vector<walk::Chunk> audio;
    for (const auto &c : w.chunks) {
        if (c.kind == walk::Kind::Audio)
            audio.push_back(c);
    }
    return audio;
}

TEST_F(AudioFrameTest, GrecAudioDecodesToTheToneInTime)
{
    // Each case gives the codec, the FFmpeg decoder name, the audio type expected in the grec
    // header, the samples per frame and the sample rate.
    struct Case {
        AudioKind kind;
        const char *decoder;
        uint32_t headerType;
        int frameSamples;
        int rate;
    } cases[] = {
        {AudioKind::G711Mu, "pcm_mulaw", 18, 320, 8000},
        {AudioKind::G711A, "pcm_alaw", 17, 320, 8000},
        {AudioKind::Aac, "aac", 12, 1024, 8000},
        {AudioKind::Aac, "aac", 12, 1024, 16000},
    };
    for (const Case &c : cases) {
        RecordingPlan plan =
            MakePlan(m_root / std::to_string(c.rate) / c.decoder, {2026, 2, 2, 7, 0, 0}, 3, 1);
        plan.audio = c.kind;
        plan.audioRate = c.rate;
        plan.toneHz = 1000;
        const walk::Walk w = walk::WalkGrec(WriteGrecRecording(plan).front());
        SCOPED_TRACE(c.decoder);
        // The audio type is read from file offset 180 and the sample rate from offset 192, both
        // little-endian 32-bit words.
        EXPECT_EQ(GetLe32(&w.file[180]), c.headerType);
        EXPECT_EQ(GetLe32(&w.file[192]), static_cast<uint32_t>(c.rate));
        const auto audio = AudioChunks(w);
        ASSERT_FALSE(audio.empty());
        // For example, 320 samples at 8000 Hz last 40000 us, and 1024 samples at 16000 Hz last
        // 64000 us.
        const int64_t frameUs = int64_t{c.frameSamples} * 1000000 / c.rate;
        const int64_t lastVideo = ToStamp(plan.start) + 3000000;
        // The last frame starts at or before the final picture, three seconds in, and ends after
        // it.
        EXPECT_GT(audio.back().stamp + frameUs, lastVideo); // sound covers the pictures
        EXPECT_LE(audio.back().stamp, lastVideo);

        // G.711 decoders are given 8000 Hz, while AAC gets 0 in place of a rate.
        testdec::Decoder decoder(c.decoder, c.kind == AudioKind::Aac ? 0 : 8000);
        ASSERT_TRUE(decoder.ok());
        std::vector<int16_t> pcm;
        for (size_t i = 0; i < audio.size(); ++i) {
            const auto &data = audio[i].data;
            // Stamps are evenly spaced from the start with no gap, so frame i begins at start + i
            // * frameUs.
            EXPECT_EQ(audio[i].stamp, ToStamp(plan.start) + static_cast<int64_t>(i) * frameUs);
            if (c.kind == AudioKind::Aac) {
                ASSERT_GE(data.size(), 7u);
                EXPECT_EQ(data[0], 0xFF);
                // ADTS begins with a 12-bit sync of all ones. The mask 0xF6 keeps the sync bits
                // and the two layer bits, which must be zero, and ignores the version and
                // protection bits.
                EXPECT_EQ(data[1] & 0xF6, 0xF0); // sync, layer 0
                // The 13-bit ADTS frame length spans bytes 3 to 5 and counts header and payload,
                // so it must equal the chunk size.
                const size_t length = ((data[3] & 3u) << 11) | (data[4] << 3) | (data[5] >> 5);
                EXPECT_EQ(length, data.size());
            } else {
                // G.711 stores one byte per sample, so 320 samples make 320 bytes.
                EXPECT_EQ(data.size(), 320u);
            }
            ASSERT_TRUE(decoder.Decode(
                data, [&](const AVFrame &f) { testdec::AppendMonoSamples(f, &pcm); }));
        }
        ASSERT_GT(pcm.size(), 4096u);
        // Skip the coder's start-up; the rest must be the 1 kHz tone.
        const std::span<const int16_t> steady(pcm.data() + 2048, pcm.size() - 2048);
        EXPECT_NEAR(testdec::ToneFrequency(steady, c.rate), 1000.0, 15.0);
    }
}

TEST_F(AudioFrameTest, VoiceFramesComeFromTheHookAndOtherKindsStayOutOfVoiceFormats)
{
    RecordingPlan plan = MakePlan(m_root, {2026, 2, 2, 8, 0, 0}, 2, 1);
    plan.audio = AudioKind::Voice;
    plan.voice.samplesPerFrame = 160;
    int calls = 0;
    // The fake encoder writes a 4-byte header whose third byte is a quarter of the sample count.
    // It pads half a byte per sample with a running call counter. For 160 samples that is 4 + 80 =
    // 84 bytes with 40 in the third byte.
    plan.voice.newStream = [&calls]() -> VoiceFrameEncoder {
        return [&calls](std::span<const int16_t> pcm) {
            std::vector<uint8_t> frame{0x00, 0x01, static_cast<uint8_t>(pcm.size() / 4), 0x00};
            frame.resize(4 + pcm.size() / 2, static_cast<uint8_t>(calls++));
            return frame;
        };
    };
    // The same voice plan must give the same framing in all three formats.
    for (Format format : {Format::H264, Format::Svr, Format::Grec}) {
        SCOPED_TRACE(FormatExtension(format));
        calls = 0;
        const auto path = WriteRecording(format, plan).front();
        const walk::Walk w = format == Format::H264  ? walk::WalkH264(path)
                             : format == Format::Svr ? walk::WalkSvr(path)
                                                     : walk::WalkGrec(path);
        const auto audio = AudioChunks(w);
        // 20 ms frames from the start up to the last picture at 2 s.
        ASSERT_EQ(audio.size(), 101u);
        // At least one encoder call is made for each stored frame.
        EXPECT_GE(calls, 101);
        for (size_t i = 0; i < audio.size(); ++i) {
            ASSERT_EQ(audio[i].data.size(), 84u);
            EXPECT_EQ(audio[i].data[2] * 2 + 4, 84);
            // The counter restarts for each format, so frame i carries the value i.
            EXPECT_EQ(audio[i].data[83], static_cast<uint8_t>(i)); // in the order made
        }
    }

    plan.audio = AudioKind::G711Mu;
    // A non-voice kind leaves the Svr file without audio.
    EXPECT_TRUE(AudioChunks(walk::WalkSvr(WriteSvrRecording(plan).front())).empty());
    plan.audio = AudioKind::Voice;
    plan.voice.newStream = nullptr;
    // Voice audio with no encoder hook makes the writer throw.
    EXPECT_THROW(WriteH264Recording(plan), std::runtime_error);
}

TEST_F(AudioFrameTest, ChipVoiceFramesDecodeToTheToneInTheModeTheReadersSelect)
{
    RecordingPlan plan = MakePlan(m_root, {2026, 2, 2, 9, 0, 0}, 2, 1);
    plan.audio = AudioKind::Voice;
    plan.voice = ChipVoiceEncoder(kVoiceModeG726_40);
    EXPECT_EQ(plan.voice.grecAudioType, 1); // codec 2, parameter 1: the same mode
    const auto audio = AudioChunks(walk::WalkSvr(WriteSvrRecording(plan).front()));
    // Two seconds in 40 ms steps is 50 intervals, plus the frame at 0, gives 51.
    ASSERT_EQ(audio.size(), 51u); // 40 ms frames from 0 to 2 s

    HiVoiceState state;
    ASSERT_EQ(HI_VOICE_DecReset(&state, kVoiceModeG726_40), 0);
    std::vector<int16_t> pcm;
    for (const auto &chunk : audio) {
        // 320 samples at 5 bits is 1600 bits, or 200 bytes, and the 4-byte header makes 204.
        ASSERT_EQ(chunk.data.size(), 204u); // 320 samples at 5 bits, behind the 4-byte header
        // The length read from the frame header must cover the whole chunk.
        ASSERT_EQ(voice::FrameLength(chunk.data.data(), static_cast<int>(chunk.data.size())), 204);
        int16_t out[2048];
        int count = sizeof out;
        ASSERT_EQ(HI_VOICE_DecodeFrame(&state, chunk.data.data(),
                                       static_cast<int>(chunk.data.size()), out, &count),
                  0);
        // Each frame decodes to 40 ms at 8000 Hz, which is 320 samples.
        ASSERT_EQ(count, 320);
        pcm.insert(pcm.end(), out, out + count);
    }
    // The first 800 samples (100 ms) are skipped as decoder start-up.
    const std::span<const int16_t> steady(pcm.data() + 800, pcm.size() - 800);
    EXPECT_NEAR(testdec::ToneFrequency(steady, 8000), 1000.0, 15.0);
}

} // namespace
