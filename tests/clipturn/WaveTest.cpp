/*
 * Checks how CWave pulls audio frames from a CFrameQueue into output buffers through FillBuffer.
 * It either decodes them with a G.711 decoder or, in raw mode, copies them unchanged. The fixture
 * makes a fresh queue and CWave for each test, and TearDown destroys the CWave while the queue
 * still exists. The cases cover whole buffers, PCM left over between pulls, frames split across
 * pulls, an empty queue and frames too large for CWave's frame buffer.
 */
#include "Wave.h"

#include "AudioDecoderG711.h"
#include "TestOutput.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

struct WaveFixture : testing::Test {
    void SetUp() override
    {
        UseTestOutput();
        queue.Create(1000, 512000);
        wave = std::make_unique<CWave>();
        wave->SetQueue(&queue);
    }
    void TearDown() override { wave.reset(); }
    // Pushes count frames of the given size; every byte of frame i equals firstValue + i, wrapping
    // at 256, and i goes in the 64-bit header field.
    void PushFrames(int count, int bytes, uint8_t firstValue)
    {
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> frame(bytes, uint8_t(firstValue + i));
            queue.Push({2, bytes, uint64_t(i)}, frame.data());
        }
    }
    CFrameQueue queue;
    std::unique_ptr<CWave> wave;
};

} // namespace

TEST_F(WaveFixture, G711FramesFillWholeBuffers)
{
    // Each 320-byte frame decodes to 640 bytes of PCM, so four frames make 2560 bytes: two full
    // 1280-byte buffers and then nothing.
    CADECG711 dec(6);
    wave->SetDecoder(&dec);
    PushFrames(4, 320, 0xD5);
    std::vector<uint8_t> buffer(1280);
    EXPECT_EQ(wave->FillBuffer(buffer.data(), 1280), 1280);
    // The first buffer used exactly two frames, which leaves two in the queue.
    EXPECT_EQ(queue.GetCount(), 2);
    EXPECT_EQ(wave->FillBuffer(buffer.data(), 1280), 1280);
    EXPECT_EQ(wave->FillBuffer(buffer.data(), 1280), 0);
}

TEST_F(WaveFixture, LeftoverPcmWaitsForTheNextPull)
{
    // Frames of 320 bytes give 640 bytes of PCM; a 1000-byte buffer takes one
    // and a half, and the rest of the second opens the next buffer.
    CADECG711 dec(5);
    wave->SetDecoder(&dec);
    // The 960 codes make three 320-byte frames; stepping by 7 varies them so that a misplaced
    // sample shows.
    std::vector<uint8_t> codes(960);
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = uint8_t(i * 7);
    for (int f = 0; f < 3; ++f)
        queue.Push({2, 320, uint64_t(f)}, codes.data() + f * 320);
    // Room for 100 extra samples preset to 0x3333, to show nothing is written past the decoded
    // data.
    std::vector<int16_t> pcm(960 + 100, 0x3333);
    uint8_t *bytes = reinterpret_cast<uint8_t *>(pcm.data());
    EXPECT_EQ(wave->FillBuffer(bytes, 1000), 1000);
    // The first pull took all 640 bytes of frame one and 360 of frame two. The remaining 280 bytes
    // plus frame three's 640 make 920.
    EXPECT_EQ(wave->FillBuffer(bytes + 1000, 1000), 920);
    for (size_t i = 0; i < codes.size(); ++i)
        ASSERT_EQ(pcm[i], CADECG711::ExpandUlaw(codes[i])) << i;
    EXPECT_EQ(pcm[960], 0x3333);
}

TEST_F(WaveFixture, RawFramesAreCopiedWithinTheBuffer)
{
    wave->SetRaw(1);
    PushFrames(2, 1280, 1);
    // 16 guard bytes of 0xAB past the 1280 asked for show the copy stops at the requested length.
    std::vector<uint8_t> buffer(1280 + 16, 0xAB);
    EXPECT_EQ(wave->FillBuffer(buffer.data(), 1280), 1280);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1279], 1);
    EXPECT_EQ(buffer[1280], 0xAB);
    // A frame larger than the buffer is split across pulls, not overrun.
    EXPECT_EQ(wave->FillBuffer(buffer.data(), 1000), 1000);
    // This pull took only frame two's first 1000 bytes, so byte 1000 still holds frame one's
    // value.
    EXPECT_EQ(buffer[1000], 1);
    EXPECT_EQ(wave->FillBuffer(buffer.data(), 1000), 280);
    EXPECT_EQ(buffer[0], 2);
    EXPECT_EQ(wave->FillBuffer(buffer.data(), 1000), 0);
}

TEST_F(WaveFixture, EmptyQueueGivesNothing)
{
    std::vector<uint8_t> buffer(1280);
    EXPECT_EQ(wave->FillBuffer(buffer.data(), 1280), 0);
}

TEST_F(WaveFixture, OversizedFramesAreSkipped)
{
    wave->SetRaw(1);
    // One byte more than kFrameBufferBytes: the frame is dropped, and the next frame's 100 bytes
    // are the only output.
    std::vector<uint8_t> big(CWave::kFrameBufferBytes + 1, 9);
    queue.Push({2, int(big.size()), 0}, big.data());
    PushFrames(1, 100, 3);
    std::vector<uint8_t> buffer(200);
    EXPECT_EQ(wave->FillBuffer(buffer.data(), 200), 100);
    EXPECT_EQ(buffer[0], 3);
}
