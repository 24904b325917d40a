/*
 * Checks four things: the fixed input-to-sample tables of CADECG711, mode selection and an
 * encode-decode round trip for CADECHis, the factory's choice of decoder from the codec number and
 * the first frame's third byte, and output rate, channels and bounds for CADECFaad. Throughout,
 * Decode takes the output room in bytes through count and gives back in count the samples it
 * wrote.
 */
#include "AudioDecoder.h"

#include "AudioDecoderFaad.h"
#include "AudioDecoderG711.h"
#include "AudioDecoderVoice.h"
#include "TestMedia.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

TEST(AudioDecoderG711, EdgeValues)
{
    struct Case {
        int codec;
        uint8_t code;
        int16_t pcm;
    } cases[] = {
        {5, 0xFF, 2}, {5, 0x7F, -2}, {5, 0x00, -32124}, {5, 0x80, 32124},
        {6, 0xD5, 8}, {6, 0x55, -8}, {6, 0xAA, 32256},  {6, 0x2A, -32256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.codec << " " << int(c.code));
        CADECG711 dec(c.codec);
        int16_t out = 0;
        // Room for exactly one sample, so each code must decode to one value and count must drop
        // to 1.
        int count = 2;
        EXPECT_EQ(dec.Decode(&c.code, 1, &out, &count), 1);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(out, c.pcm);
    }
}

TEST(AudioDecoderG711, WritesNoMoreThanTheOutputSpace)
{
    CADECG711 dec(6);
    std::vector<uint8_t> in(320, 0xD5);
    std::vector<int16_t> out(200, 0x7777);
    int count = 100 * 2; // room for 100 samples
    EXPECT_EQ(dec.Decode(in.data(), int(in.size()), out.data(), &count), 100);
    EXPECT_EQ(count, 100);
    // Only 100 of the 320 inputs are decoded, and index 100 must still hold the 0x7777 filler.
    EXPECT_EQ(out[99], 8);
    EXPECT_EQ(out[100], 0x7777);

    CADECG711 other(7);
    count = 400;
    // A CADECG711 made with codec 7 decodes nothing and reports zero samples.
    EXPECT_EQ(other.Decode(in.data(), 10, out.data(), &count), 0);
    EXPECT_EQ(count, 0);
}

TEST(AudioDecoderVoice, ModesAndRoundTrip)
{
    struct Case {
        int codec, parameter, mode;
    } cases[] = {{3, 4, 37}, {2, 9, 7},  {5, 1, 0},  {0, 0, 7}, {1, 0, 3}, {2, 2, 4},
                 {2, 5, 6},  {3, 2, 36}, {3, 7, 39}, {7, 0, 2}, {8, 0, 1}, {9, 0, 35}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.codec << "," << c.parameter);
        CADECHis dec(c.codec, c.parameter);
        // Init answers 1 for every case with a nonzero mode, and 0 for the one case (codec 5,
        // parameter 1) whose mode is 0.
        EXPECT_EQ(dec.Init(), c.mode != 0 ? 1 : 0);
        EXPECT_EQ(dec.GetMode(), c.mode);
    }

    // A frame made by the encode side comes back as the tone it was made from.
    HiVoiceState enc;
    ASSERT_EQ(HI_VOICE_EncReset(&enc, voice::kAdpcmDvi4), 0);
    std::vector<int16_t> tone(160);
    for (int i = 0; i < 160; ++i)
        tone[i] = int16_t(6000 * std::sin(2 * M_PI * 440 * i / 8000.0));
    uint8_t frame[voice::kMaxFrameBytes];
    const int len = HI_VOICE_EncodeFrame(&enc, tone.data(), 160, frame, sizeof(frame));
    ASSERT_EQ(len, 88);
    CADECHis dec(1, 1);
    ASSERT_EQ(dec.Init(), 1);
    std::vector<int16_t> out(1000);
    int count = int(out.size() * 2);
    EXPECT_EQ(dec.Decode(frame, len, out.data(), &count), 1);
    ASSERT_EQ(count, 160);
    double err = 0;
    // Only samples 20 onward are compared, and each must lie within 1500 of the tone.
    for (int i = 20; i < 160; ++i)
        err = std::max(err, std::abs(double(out[i] - tone[i])));
    EXPECT_LT(err, 1500);

    // Not enough room: nothing is written.
    count = 100;
    // 100 bytes hold 50 samples, fewer than the frame's 160, so the whole frame is refused.
    EXPECT_EQ(dec.Decode(frame, len, out.data(), &count), 0);
    EXPECT_EQ(count, 0);
}

TEST(AudioDecoderFactory, DetectionFromTheFirstFrame)
{
    struct Case {
        int codec;
        uint8_t third;
        int wantCodec; // -1: no decoder; 100: CADECFaad
        int wantParameter;
    } cases[] = {
        {0, 42, 1, 1},   {0, 82, 1, 1},  {0, 50, 2, 1}, {0, 100, 2, 1},
        {0, 10, 100, 3}, {1, 10, 1, 1},  {2, 50, 2, 1}, {2, 51, 2, 2},
        {3, 0, 3, 5},    {4, 0, 100, 2}, {5, 0, -1, 0}, {-1, 0, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.codec << " third " << int(c.third));
        // Only the codec and the third byte vary. Codec 0 with third byte 42 or 82 gives CADECHis
        // codec 1 parameter 1, with 50 or 100 gives codec 2, and with 10 gives CADECFaad parameter
        // 3.
        const uint8_t frame[4] = {0x00, 0x01, c.third, 0x00};
        auto dec = DetectAudioDecoder(c.codec, frame, 4);
        // Codecs 5 and -1 must produce no decoder from a frame, though CreateAudioDecoder below
        // builds CADECG711 for 5 and CADECHis for -1.
        if (c.wantCodec == -1) {
            EXPECT_EQ(dec, nullptr);
            continue;
        }
        ASSERT_NE(dec, nullptr);
        if (c.wantCodec >= 100) {
            EXPECT_NE(dynamic_cast<CADECFaad *>(dec.get()), nullptr);
            EXPECT_EQ(dec->GetParameter(), c.wantParameter);
        } else {
            ASSERT_NE(dynamic_cast<CADECHis *>(dec.get()), nullptr);
            EXPECT_EQ(dec->GetCodec(), c.wantCodec);
            EXPECT_EQ(dec->GetParameter(), c.wantParameter);
        }
    }
    // A frame too short to carry a length byte is read as length 4.
    EXPECT_NE(dynamic_cast<CADECFaad *>(DetectAudioDecoder(0, nullptr, 0).get()), nullptr);

    EXPECT_NE(dynamic_cast<CADECFaad *>(CreateAudioDecoder(4, 0).get()), nullptr);
    EXPECT_NE(dynamic_cast<CADECG711 *>(CreateAudioDecoder(5, 0).get()), nullptr);
    EXPECT_NE(dynamic_cast<CADECHis *>(CreateAudioDecoder(-1, 0).get()), nullptr);
}

TEST(AudioDecoderFaad, KeepsTheStreamsRateAndChannels)
{
    struct Case {
        int rate, channels;
    } cases[] = {{8000, 1}, {16000, 1}, {22050, 2}, {44100, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz x" << c.channels);
        auto frames = testmedia::EncodeAac(c.rate, c.channels, 6);
        // GTEST_SKIP returns from the whole test, so the remaining rates are not checked either.
        if (frames.empty())
            GTEST_SKIP() << "no AAC encoder";
        CADECFaad dec(0);
        ASSERT_EQ(dec.Init(), 1);
        std::vector<int16_t> out(8192);
        int produced = 0;
        double peak = 0;
        for (const auto &f : frames) {
            int count = int(out.size() * 2);
            // Decode answers 0 for every frame. Frames that give no samples yet leave count at 0
            // and are skipped.
            EXPECT_EQ(dec.Decode(f.data(), int(f.size()), out.data(), &count), 0);
            if (count == 0)
                continue;
            // samples cover every channel: 1024 per channel.
            EXPECT_EQ(count, 1024 * c.channels);
            EXPECT_EQ(dec.GetSampleRate(), unsigned(c.rate));
            EXPECT_EQ(dec.GetChannels(), c.channels);
            for (int i = 0; i < count; ++i)
                peak = std::max(peak, std::abs(double(out[i])));
            ++produced;
        }
        // At least 4 of the 6 frames must yield samples.
        EXPECT_GE(produced, 4);
        EXPECT_GT(peak, 5000); // the 0.3 full-scale tone, not silence
    }
}

TEST(AudioDecoderFaad, BoundsItsOutput)
{
    auto frames = testmedia::EncodeAac(44100, 2, 4);
    if (frames.empty())
        GTEST_SKIP() << "no AAC encoder";
    CADECFaad dec(0);
    ASSERT_EQ(dec.Init(), 1);
    // 0x5555 fills the buffer so that any write beyond the 500 samples shows at index 500.
    std::vector<int16_t> out(4096, 0x5555);
    for (const auto &f : frames) {
        int count = 1000; // bytes: 500 samples
        dec.Decode(f.data(), int(f.size()), out.data(), &count);
        EXPECT_LE(count, 500);
    }
    EXPECT_EQ(out[500], 0x5555);
    // Garbage is refused without output.
    std::vector<uint8_t> junk(300, 0x42);
    // A new decoder, so no state left from the AAC frames above affects the junk input.
    CADECFaad fresh(0);
    ASSERT_EQ(fresh.Init(), 1);
    int count = 8192;
    EXPECT_EQ(fresh.Decode(junk.data(), int(junk.size()), out.data(), &count), 0);
    EXPECT_EQ(count, 0);
}
