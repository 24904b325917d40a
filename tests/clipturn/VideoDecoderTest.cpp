/*
 * Feeds H.264 clips, encoded on the fly by the test media helpers, to the video decoder and checks
 * what comes out. It counts draws and init-draws through the test output and posts to the owner,
 * and it logs the pictures handed to a callback and the BMP and JPEG captures. VideoFixture
 * encodes a 128x64 clip of 30 frames and attaches a CDraw and a counting owner on channel 3. It
 * requires Init to answer 1 before each test, and it skips the test when no H.264 encoder exists.
 * Each encoded frame carries a number in its picture, which the helpers read back to tell which
 * frame arrived.
 */
#include "Draw.h"
#include "TempFolderTest.h"
#include "TestMedia.h"
#include "TestOutput.h"
#include "VideoDecoderH264.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Owner that only counts PostInitDraw calls, so a test can check how often the decoder announced a
// new drawing setup.
struct CountingOwner : IVideoOwner {
    int posts = 0;
    void PostInitDraw() override { ++posts; }
};

// Keeps the call count and the arguments of the latest picture callback; the starting values of -1
// and 0 make a missing call visible.
struct PictureLog {
    int calls = 0;
    int channel = -1, yStride = 0, uvStride = 0, width = 0, height = 0, number = -1;
    uint64_t time = 0;
};

// Picture callback with the decoder's signature. The user pointer must be a PictureLog; the chroma
// planes are ignored and only the luma plane is read.
int OnPicture(int channel, const uint8_t *y, int yStride, const uint8_t *, const uint8_t *,
              int uvStride, int width, int height, uint32_t lo, uint32_t hi, int, void *user)
{
    auto log = static_cast<PictureLog *>(user);
    ++log->calls;
    log->channel = channel;
    log->yStride = yStride;
    log->uvStride = uvStride;
    log->width = width;
    log->height = height;
    // Rejoins the two 32-bit halves that DecodeFrame split, so 1000009 comes back as 1000009.
    log->time = (uint64_t(hi) << 32) | lo;
    // The number read from the luma plane tells which frame this picture was decoded from.
    log->number = testmedia::DecodeNumber(y, yStride, width);
    return 0;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector because the
// iterator starts at end.
std::vector<uint8_t> ReadFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct VideoFixture : TempFolderTest {
    void SetUp() override
    {
        UseTestOutput();
        // An empty clip means no encoder is available, so the test is skipped before any decoder
        // setup.
        clip = testmedia::EncodeH264(128, 64, 30, 25);
        if (clip.empty())
            GTEST_SKIP() << "no H.264 encoder";
        draw = std::make_unique<CDraw>();
        dec.SetDraw(draw.get());
        // Channel 3 is the value the picture callback later reports back.
        dec.SetOwner(&owner, 3);
        ASSERT_EQ(dec.Init(), 1);
    }
    // Feeds one encoded frame, passing 0 for key frames and 1 otherwise, and splits the 64-bit
    // time into low and high halves. The tests read an answer of 1 as a picture produced and 0 as
    // the packet dropped.
    int DecodeFrame(const testmedia::EncodedFrame &f, uint64_t time = 0)
    {
        return dec.Decode(f.key ? 0 : 1, f.data.data(), int(f.data.size()), uint32_t(time),
                          uint32_t(time >> 32), 1);
    }

    // Temporary folder from TempFolderTest, where the capture tests write their files.
    const fs::path dir = m_root;
    std::vector<testmedia::EncodedFrame> clip;
    std::unique_ptr<CDraw> draw;
    CountingOwner owner;
    CVDECH264 dec;
};

} // namespace

TEST_F(VideoFixture, WaitsForAKeyFrameThenDrawsEveryPicture)
{
    ASSERT_TRUE(clip[0].key);
    EXPECT_EQ(DecodeFrame(clip[1]), 0); // a delta frame first: dropped
    EXPECT_EQ(TestOutput().draws, 0);
    PictureLog log;
    // The callback is set after the dropped delta, so its count covers only the ten frames fed
    // from the key frame on.
    dec.SetPictureCallback(OnPicture, &log);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(DecodeFrame(clip[i], 1000000 + i), 1) << i; // one packet, one picture
    // The size never changes, so only the first key frame prepares drawing and the owner is told
    // once.
    EXPECT_EQ(TestOutput().initDraw, 1);
    EXPECT_EQ(TestOutput().draws, 10);
    EXPECT_EQ(owner.posts, 1);
    EXPECT_EQ(log.calls, 10);
    EXPECT_EQ(log.channel, 3);
    EXPECT_EQ(log.yStride, 128);
    EXPECT_EQ(log.uvStride, 64);
    EXPECT_EQ(log.width, 128);
    EXPECT_EQ(log.height, 64);
    // The last frame's time, 1000000 + 9, survives the split into halves.
    EXPECT_EQ(log.time, 1000009u);
    // Frame 9 carries number 9, which shows the last picture handed over came from the last frame
    // fed.
    EXPECT_EQ(log.number, 9);
    int w = 0, h = 0;
    dec.GetPictureSize(&w, &h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64);
}

TEST_F(VideoFixture, NewSizeOrFailedDrawPreparesAgainAtTheNextKeyFrame)
{
    // A key frame then a delta frame: drawing is prepared once.
    DecodeFrame(clip[0]);
    DecodeFrame(clip[1]);
    EXPECT_EQ(TestOutput().initDraw, 1);
    // Makes the next draw fail, after which the decoder frees its drawing and reports it is not
    // ready.
    TestOutput().failNextDraws = 1;
    DecodeFrame(clip[2]);
    EXPECT_EQ(TestOutput().freeDraw, 1);
    EXPECT_FALSE(dec.IsDrawingReady());
    DecodeFrame(clip[3]); // delta: copied, not drawn
    EXPECT_EQ(TestOutput().initDraw, 1);
    DecodeFrame(clip[25]); // key frame
    // Only a key frame prepares drawing again, which brings a second init-draw and a second owner
    // post.
    EXPECT_EQ(TestOutput().initDraw, 2);
    EXPECT_EQ(owner.posts, 2);

    // A smaller clip on the same decoder: its key frame brings a third preparation at 64 pixels
    // wide, and the reported picture size follows the stream.
    auto small = testmedia::EncodeH264(64, 32, 2, 25);
    ASSERT_TRUE(small[0].key);
    EXPECT_EQ(DecodeFrame(small[0]), 1);
    EXPECT_EQ(TestOutput().initDraw, 3);
    EXPECT_EQ(TestOutput().lastWidth, 64);
    EXPECT_EQ(owner.posts, 3);
    int w = 0, h = 0;
    dec.GetPictureSize(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
}

TEST_F(VideoFixture, CapturesNeedAPicture)
{
    // Before any frame is decoded there is no picture, so neither capture writes a file and the
    // JPEG capture answers 0.
    dec.CaptureBMP((dir / "none.bmp").c_str());
    EXPECT_EQ(dec.CaptureJPEG((dir / "none.jpg").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "none.bmp"));
    EXPECT_FALSE(fs::exists(dir / "none.jpg"));
}

TEST_F(VideoFixture, CapturesShowTheDecodedPicture)
{
    struct Case {
        int width, height;
    } cases[] = {{128, 64}, {162, 64}, {98, 48}}; // rows of 384, 486 and 294 bytes
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Frame numbers start at 500, so the sixth frame decoded (index 5) carries 505.
        auto frames = testmedia::EncodeH264(c.width, c.height, 8, 25, 500);
        // A fresh decoder with no draw or owner attached; the captures work from decoded pictures
        // alone.
        CVDECH264 local;
        for (int i = 0; i < 6; ++i)
            local.Decode(frames[i].key ? 0 : 1, frames[i].data.data(), int(frames[i].data.size()),
                         0, 0, 1);
        const fs::path bmp = dir / ("shot" + std::to_string(c.width) + ".bmp");
        const fs::path jpg = dir / ("shot" + std::to_string(c.width) + ".jpg");
        local.CaptureBMP(bmp.c_str());
        EXPECT_EQ(local.CaptureJPEG(jpg.c_str()), 1);
        const std::string size = std::to_string(c.width) + "," + std::to_string(c.height);
        // ProbeSize reports "width,height" for both picture files.
        EXPECT_EQ(testmedia::ProbeSize(bmp), size);
        EXPECT_EQ(testmedia::ProbeSize(jpg), size);

        // BMP: rows padded to 4 bytes, bottom row first.
        const size_t stride = (size_t(c.width) * 3 + 3) & ~size_t(3);
        auto file = ReadFile(bmp);
        // The file is the 54-byte header plus the padded rows. For example, width 162 gives 486
        // bytes a row, padded to 488, so the file is 54 + 488 * 64 = 31286 bytes.
        ASSERT_EQ(file.size(), 54 + stride * c.height);
        std::vector<uint8_t> topDown(stride * c.height);
        // The BMP stores the bottom row first, so row height-1-row of the file is copied into
        // place to rebuild a top-down image for the number reader.
        for (int row = 0; row < c.height; ++row)
            std::copy_n(&file[54 + (c.height - 1 - row) * stride], stride, &topDown[row * stride]);
        EXPECT_EQ(testmedia::DecodeNumberBgr(topDown.data(), int(stride), c.width), 505);

        // The JPEG decodes to packed BGR with rows of width * 3 bytes and no padding.
        auto pixels = testmedia::DecodeJpegBgr(jpg);
        ASSERT_EQ(pixels.size(), size_t(c.width) * c.height * 3);
        EXPECT_EQ(testmedia::DecodeNumberBgr(pixels.data(), c.width * 3, c.width), 505);
    }
}

TEST_F(VideoFixture, FullRangeStreamsAreShownToo)
{
    // Three frames of a full-range stream, numbered 77 to 79, so the last picture must read 79.
    auto full = testmedia::EncodeH264(128, 64, 3, 25, 77, true);
    ASSERT_FALSE(full.empty());
    PictureLog log;
    dec.SetPictureCallback(OnPicture, &log);
    for (const auto &f : full)
        EXPECT_EQ(DecodeFrame(f), 1);
    EXPECT_EQ(log.calls, 3);
    EXPECT_EQ(log.number, 79);
}
