/*
 * Encodes a 440 Hz tone frame by frame in each voice mode, decodes it again, and checks the frame
 * layout, the lengths and the signal-to-noise ratio. Further tests check that damaged frames, too
 * little output space, unknown modes and payloads of odd or excessive size are refused. Every
 * frame starts with a four-byte header: bytes 0 and 1 are 0x00 and 0x01, and byte 2 counts the
 * payload in 16-bit words. Encoder and decoder states are set up with HI_VOICE_EncReset and
 * HI_VOICE_DecReset before any frame is handled.
 */
#include "lib/libvoice/VoiceEngine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// 440 Hz sampled at 8000 Hz gives about 18.2 samples per period; amplitude 8000 is about a quarter
// of the int16 range.
std::vector<int16_t> Tone(int samples, double amplitude)
{
    std::vector<int16_t> pcm(samples);
    for (int i = 0; i < samples; ++i)
        pcm[i] = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * 440.0 * i / 8000.0));
    return pcm;
}

double SnrDb(const std::vector<int16_t> &ref, const std::vector<int16_t> &got, size_t skip)
{
    double signal = 0, noise = 0;
    for (size_t i = skip; i < ref.size(); ++i) {
        signal += double(ref[i]) * ref[i];
        noise += double(ref[i] - got[i]) * (ref[i] - got[i]);
    }
    // Noise is at least 1, so an exact round trip gives a finite ratio instead of a division by
    // zero; the first skip samples are left out.
    return 10.0 * std::log10(signal / std::max(noise, 1.0));
}

// For G.726, 16 to 40 kbit/s at 8000 samples a second is 2 to 5 bits a sample, so 160 samples give
// 40 to 100 bytes; A-law and µ-law take one byte a sample.
struct ModeCase {
    int mode;
    int samplesPerFrame;
    int payloadBytes;
    double minSnrDb;
};

// 160 samples (20 ms) per frame is what the recorders write; the payload of
// each mode follows from its bit rate.
const ModeCase kModes[] = {
    {voice::kAlaw, 160, 160, 30},        {voice::kUlaw, 160, 160, 30},
    {voice::kAdpcmDvi4, 160, 84, 18},    {voice::kAdpcmIma, 161, 84, 18},
    {voice::kG726_16, 160, 40, 6},       {voice::kG726_24, 160, 60, 12},
    {voice::kG726_32, 160, 80, 18},      {voice::kG726_40, 160, 100, 22},
    {voice::kG726_16Right, 160, 40, 6},  {voice::kG726_24Right, 160, 60, 12},
    {voice::kG726_32Right, 160, 80, 18}, {voice::kG726_40Right, 160, 100, 22},
};

} // namespace

TEST(VoiceEngine, RoundTripEveryMode)
{
    for (const ModeCase &c : kModes) {
        SCOPED_TRACE(c.mode);
        HiVoiceState enc, dec;
        ASSERT_EQ(HI_VOICE_EncReset(&enc, c.mode), 0);
        ASSERT_EQ(HI_VOICE_DecReset(&dec, c.mode), 0);
        const int frames = 20;
        std::vector<int16_t> ref = Tone(c.samplesPerFrame * frames, 8000);
        std::vector<int16_t> got;
        for (int f = 0; f < frames; ++f) {
            uint8_t frame[voice::kMaxFrameBytes];
            const int len = HI_VOICE_EncodeFrame(&enc, ref.data() + f * c.samplesPerFrame,
                                                 c.samplesPerFrame, frame, sizeof(frame));
            ASSERT_EQ(len, c.payloadBytes + voice::kHeaderBytes);
            EXPECT_EQ(frame[0], 0x00);
            EXPECT_EQ(frame[1], 0x01);
            // For G.726-32, 80 payload bytes are 40 words, and 40 × 2 + 4 = 84.
            EXPECT_EQ(frame[2] * 2 + 4, len);
            EXPECT_EQ(voice::FrameLength(frame, len), len);

            int16_t pcm[voice::kMaxFrameSamples];
            // On input count is the output space in bytes; on return it holds the number of
            // decoded samples.
            int count = sizeof(pcm);
            ASSERT_EQ(HI_VOICE_DecodeFrame(&dec, frame, len, pcm, &count), 0);
            ASSERT_EQ(count, c.samplesPerFrame);
            got.insert(got.end(), pcm, pcm + count);
        }
        // Two frames are skipped, so the comparison starts at sample 2 × samplesPerFrame.
        EXPECT_GT(SnrDb(ref, got, c.samplesPerFrame * 2), c.minSnrDb);
    }
}

TEST(VoiceEngine, RefusesDamagedFramesAndSmallOutput)
{
    HiVoiceState enc, dec;
    ASSERT_EQ(HI_VOICE_EncReset(&enc, voice::kG726_32), 0);
    ASSERT_EQ(HI_VOICE_DecReset(&dec, voice::kG726_32), 0);
    std::vector<int16_t> ref = Tone(160, 4000);
    uint8_t frame[voice::kMaxFrameBytes];
    const int len = HI_VOICE_EncodeFrame(&enc, ref.data(), 160, frame, sizeof(frame));
    ASSERT_EQ(len, 84);

    int16_t pcm[voice::kMaxFrameSamples];
    // The third case offers 318 bytes, two short of the 320 that 160 samples need.
    struct Case {
        const char *what;
        int bytes;
        int space;
        uint8_t first;
    } cases[] = {
        {"header promises more than the frame holds", len - 1, int(sizeof(pcm)), 0x00},
        {"shorter than a header", 3, int(sizeof(pcm)), 0x00},
        {"output space one sample short", len, 159 * 2, 0x00},
        {"not a voice frame", len, int(sizeof(pcm)), 0x7F},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t copy[voice::kMaxFrameBytes];
        std::copy(frame, frame + len, copy);
        copy[0] = c.first;
        pcm[0] = 0x1234;
        // Every case must fail with count 0 and leave the output untouched, which the 0x1234
        // sentinel shows.
        int count = c.space;
        EXPECT_EQ(HI_VOICE_DecodeFrame(&dec, copy, c.bytes, pcm, &count), -1);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(pcm[0], 0x1234);
    }
}

TEST(VoiceEngine, UnknownModeDecodesNothing)
{
    HiVoiceState dec;
    // Modes 0 and 8 are refused.
    EXPECT_EQ(HI_VOICE_DecReset(&dec, 0), -1);
    EXPECT_EQ(HI_VOICE_DecReset(&dec, 8), -1);
    const uint8_t frame[8] = {0x00, 0x01, 0x02, 0x00, 1, 2, 3, 4};
    int16_t pcm[64];
    int count = sizeof(pcm);
    // The frame's header matches its 8 bytes (2 × 2 + 4), yet the decoder left by a failed reset
    // decodes nothing.
    EXPECT_EQ(HI_VOICE_DecodeFrame(&dec, frame, sizeof(frame), pcm, &count), -1);
    EXPECT_EQ(count, 0);
}

TEST(VoiceEngine, EncoderRefusesOddPayloads)
{
    HiVoiceState enc;
    ASSERT_EQ(HI_VOICE_EncReset(&enc, voice::kG726_24), 0);
    std::vector<int16_t> pcm = Tone(8, 1000); // 8 samples x 3 bits = 3 bytes
    uint8_t frame[voice::kMaxFrameBytes];
    // Three payload bytes cannot be counted in whole 16-bit words.
    EXPECT_EQ(HI_VOICE_EncodeFrame(&enc, pcm.data(), 8, frame, sizeof(frame)), -1);
    std::vector<int16_t> tooLong = Tone(1100, 1000); // 1100 bytes of A-law
    ASSERT_EQ(HI_VOICE_EncReset(&enc, voice::kAlaw), 0);
    // 1100 bytes is more than the one-byte word count can describe, which is at most 255 × 2 = 510
    // bytes.
    EXPECT_EQ(HI_VOICE_EncodeFrame(&enc, tooLong.data(), 1100, frame, sizeof(frame)), -1);
}

TEST(VoiceEngine, BitPackingsDiffer)
{
    std::vector<int16_t> pcm = Tone(160, 8000);
    HiVoiceState left, right;
    ASSERT_EQ(HI_VOICE_EncReset(&left, voice::kG726_32), 0);
    ASSERT_EQ(HI_VOICE_EncReset(&right, voice::kG726_32Right), 0);
    uint8_t a[voice::kMaxFrameBytes], b[voice::kMaxFrameBytes];
    const int la = HI_VOICE_EncodeFrame(&left, pcm.data(), 160, a, sizeof(a));
    const int lb = HI_VOICE_EncodeFrame(&right, pcm.data(), 160, b, sizeof(b));
    ASSERT_EQ(la, lb);
    // The lengths are equal but the payload bytes after the four-byte header differ between the
    // two packings.
    EXPECT_NE(std::vector<uint8_t>(a + 4, a + la), std::vector<uint8_t>(b + 4, b + lb));
}
