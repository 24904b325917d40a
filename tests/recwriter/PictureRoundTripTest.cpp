// Every stored picture decodes (libavcodec) and shows the stamp of its own chunk, on the light
// picture and on the textured one, which also codes to about its chosen bitrate.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "RecordWalk.h"
#include "TempFolderTest.h"
#include "TestDecoders.h"
#include "recwriter/BlockRow.h"
#include "recwriter/RecWriter.h"

namespace
{

using namespace recwriter;

// Adds nothing to TempFolderTest; each case writes under m_root.
class PictureRoundTripTest : public TempFolderTest
{
};

TEST_F(PictureRoundTripTest, EveryPictureCarriesItsChunkStamp)
{
    struct Case {
        Format format;
        int width, height, fps;
        // By default the picture is Light, no bitrate is checked (kbps 0) and the recording runs 2
        // seconds.
        PictureKind picture = PictureKind::Light;
        int kbps = 0;
        int seconds = 2;
    } cases[] = {
        {Format::Grec, 352, 288, 25},
        {Format::H264, 352, 288, 25},
        {Format::Svr, 352, 288, 25},
        {Format::Grec, 640, 480, 30},
        {Format::Svr, 704, 576, 25, PictureKind::Textured, 2000, 6},
    };
    for (const Case &c : cases) {
        // Each format gets its own subfolder. The start is one second before midnight, so the
        // stamps run into the next day.
        RecordingPlan plan =
            MakePlan(m_root / FormatExtension(c.format), {2026, 5, 1, 23, 59, 59}, c.seconds, 1);
        // Channel 0 of the plan is written as channel 2, and the block row in every picture must
        // say 2.
        plan.firstChannel = 2;
        plan.width = c.width;
        plan.height = c.height;
        plan.fps = c.fps;
        // One key frame per second.
        plan.keyInterval = c.fps;
        plan.picture = c.picture;
        plan.videoKbps = c.kbps;
        const auto path = WriteRecording(c.format, plan).front();
        SCOPED_TRACE(path.string());
        const walk::Walk w = c.format == Format::Grec   ? walk::WalkGrec(path)
                             : c.format == Format::H264 ? walk::WalkH264(path)
                                                        : walk::WalkSvr(path);
        // A new decoder for each case, so no state is carried over from another file.
        testdec::Decoder decoder("h264");
        ASSERT_TRUE(decoder.ok());
        int pictures = 0;
        int64_t pictureBytes = 0;
        for (const auto &chunk : w.chunks) {
            if (chunk.kind != walk::Kind::Key && chunk.kind != walk::Kind::Delta)
                continue;
            // Adds up the payload bytes only, without chunk headers, for the bitrate estimate.
            pictureBytes += static_cast<int64_t>(chunk.data.size());
            // One packet per picture and no delay: the picture comes out of its own chunk.
            int got = 0;
            ASSERT_TRUE(decoder.Decode(chunk.data, [&](const AVFrame &frame) {
                ++got;
                EXPECT_EQ(frame.width, c.width);
                EXPECT_EQ(frame.height, c.height);
                int64_t stamp = -1;
                int channel = -1;
                EXPECT_TRUE(DecodeBlockRow(frame.data[0], frame.linesize[0], frame.width,
                                           frame.height, &stamp, &channel));
                EXPECT_EQ(stamp, chunk.stamp);
                EXPECT_EQ(channel, 2);
            }));
            EXPECT_EQ(got, 1) << "chunk at " << chunk.offset;
            pictures += got;
        }
        // Both ends are included, so a 2 s recording at 25 fps gives 51 pictures.
        EXPECT_EQ(pictures, c.seconds * c.fps + 1);
        if (c.kbps > 0) {
            // The average bits per picture times the frame rate gives the rate. For 6 s at 25 fps
            // (151 pictures) and 1,500,000 bytes, 1.5e6 * 8 * 25 / 151 / 1000 ≈ 1987 kbps, which
            // is inside the 1600 to 2400 band allowed for 2000.
            const double kbps = static_cast<double>(pictureBytes) * 8 * c.fps / pictures / 1000;
            EXPECT_NEAR(kbps, c.kbps, c.kbps * 0.2);
        }
    }
}

} // namespace
