// Structure of the written files: headers, chunk sequence, key-frame index and back distances.
#include "LittleEndian.h"
#include "RecordWalk.h"
#include "TempFolderTest.h"
#include "recwriter/RecWriter.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

using namespace recwriter;
using walk::Kind;

// Adds nothing to TempFolderTest; the tests write into its m_root.
class FileLayoutTest : public TempFolderTest
{
};

// A shared start time whose bytes the header checks below compare at offset 37.
const DateTime kStart{2026, 12, 14, 8, 15, 0};

// Keeps key and delta chunks in file order and drops audio and status, so index i is frame number
// i.
std::vector<walk::Chunk> VideoChunks(const walk::Walk &w)
{
    std::vector<walk::Chunk> video;
    for (const auto &c : w.chunks) {
        if (c.kind == Kind::Key || c.kind == Kind::Delta)
            video.push_back(c);
    }
    return video;
}

// Video stamps step by the frame time from the start to the end, both included; key frames
// sit every keyInterval frames.
void ExpectVideoTiming(const std::vector<walk::Chunk> &video, const RecordingPlan &plan)
{
    // Both ends are counted, so a 3000 ms plan at 25 fps gives 3 * 25 + 1 = 76 pictures.
    // durationMs / 1000 drops any part second.
    ASSERT_EQ(video.size(), static_cast<size_t>(plan.durationMs / 1000 * plan.fps + 1));
    for (size_t i = 0; i < video.size(); ++i) {
        SCOPED_TRACE(i);
        // Each stamp is computed from the start rather than summed from the one before. At 30 fps,
        // frame 1 is 33333 and frame 3 is exactly 100000, so rounding does not build up.
        EXPECT_EQ(video[i].stamp,
                  ToStamp(plan.start) + static_cast<int64_t>(i) * 1000000 / plan.fps);
        EXPECT_EQ(video[i].kind == Kind::Key, i % plan.keyInterval == 0);
    }
}

TEST_F(FileLayoutTest, GrecFilesLandWhereNamedAndIndexEveryKeyFrame)
{
    // Three seconds on two channels, with a key frame every 10 frames, so each file holds several
    // key frames to chain.
    RecordingPlan plan = MakePlan(m_root, kStart, 3, 2);
    plan.keyInterval = 10;
    plan.audio = AudioKind::G711Mu;
    plan.statusLayout = GrecStatusLayout::Typed;
    const PathList files = WriteGrecRecording(plan);
    ASSERT_EQ(files.size(), 2u);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(files[ch].string());
        // The writer's returned path must equal ChannelFilePath for the same plan and channel.
        EXPECT_EQ(files[ch], ChannelFilePath(Format::Grec, m_root, plan, ch));
        const walk::Walk w = walk::WalkGrec(files[ch]);
        ASSERT_TRUE(w.complete);
        const auto &f = w.file;
        // Fixed header fields at byte offsets 0, 37, 180 and 184 carry the magic value, the start
        // time, the audio kind and the status layout.
        EXPECT_EQ(GetLe32(&f[0]), 0x12345678u);
        EXPECT_EQ(0, std::memcmp(&f[37], "\x1a\x0c\x0e\x08\x0f\x00", 6));
        EXPECT_EQ(GetLe32(&f[180]), 18u); // mu-law
        EXPECT_EQ(GetLe32(&f[184]), 14u); // typed status chunks
        const auto video = VideoChunks(w);
        ExpectVideoTiming(video, plan);

        std::vector<walk::IndexEntry> keys;
        for (const auto &c : video) {
            if (c.kind == Kind::Key) {
                // A key chunk's back distance is its byte offset minus the previous key chunk's
                // offset. The first key chunk stores 0.
                EXPECT_EQ(c.backDistance, keys.empty() ? 0u : c.offset - keys.back().offset);
                keys.push_back({c.offset, c.stamp});
            }
        }
        // The trailing index must list exactly the key chunks, in file order, with the same
        // offsets and stamps.
        ASSERT_EQ(w.index.size(), keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(w.index[i].offset, keys[i].offset);
            EXPECT_EQ(w.index[i].stamp, keys[i].stamp);
        }
        // Every chunk carries the channel in its first byte.
        for (const auto &c : w.chunks)
            EXPECT_EQ(f[c.offset], ch);
    }
}

TEST_F(FileLayoutTest, GrecWithoutIndexRunsChunksToTheEnd)
{
    RecordingPlan plan = MakePlan(m_root, kStart, 2, 1);
    plan.grecIndex = false;
    const walk::Walk w = walk::WalkGrec(WriteGrecRecording(plan).front());
    // Offset 68 holds the index offset. Zero means there is no index, and the walker then treats
    // the whole rest of the file as chunk data.
    EXPECT_EQ(GetLe32(&w.file[68]), 0u);
    EXPECT_TRUE(w.complete);
    EXPECT_TRUE(w.index.empty());
    ExpectVideoTiming(VideoChunks(w), plan);
}

TEST_F(FileLayoutTest, H264KeyChunksChainByBackDistance)
{
    RecordingPlan plan = MakePlan(m_root, kStart, 3, 2);
    plan.keyInterval = 10;
    const PathList files = WriteH264Recording(plan);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(files[ch].string());
        const walk::Walk w = walk::WalkH264(files[ch]);
        ASSERT_TRUE(w.complete);
        // Compares the bytes at 80 as a NUL-terminated string, so the header must have a zero byte
        // after it.
        EXPECT_STREQ(reinterpret_cast<const char *>(&w.file[80]), "JXB_DVR_10XX");
        EXPECT_EQ(0, std::memcmp(&w.file[37], "\x1a\x0c\x0e\x08\x0f\x00", 6));
        const auto video = VideoChunks(w);
        ExpectVideoTiming(video, plan);
        uint64_t previousKey = 0;
        for (const auto &c : video) {
            // Here the chunk starts with the channel as an ASCII digit, where .grec chunks store
            // the raw channel number.
            EXPECT_EQ(w.file[c.offset], '0' + ch);
            if (c.kind != Kind::Key)
                continue;
            // Each key frame carries a 48-byte extension. The walker reads the back distance from
            // bytes 32 to 35 of it.
            ASSERT_EQ(c.extension.size(), 48u);
            EXPECT_EQ(c.backDistance, previousKey ? c.offset - previousKey : 0u);
            previousKey = c.offset;
        }
    }
}

TEST_F(FileLayoutTest, SvrIndexPointsAtEveryKeyFrameHeader)
{
    RecordingPlan plan = MakePlan(m_root, kStart, 3, 2);
    plan.keyInterval = 10;
    const PathList files = WriteSvrRecording(plan);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(files[ch].string());
        const walk::Walk w = walk::WalkSvr(files[ch]);
        ASSERT_TRUE(w.complete);
        // The header holds a magic value at 52 and 25 at 12, and bytes 32 and 40 must equal the
        // first and last video stamps.
        EXPECT_EQ(GetLe32(&w.file[52]), 0xAA55AA55u);
        EXPECT_EQ(GetLe32(&w.file[12]), 25u);
        const auto video = VideoChunks(w);
        ExpectVideoTiming(video, plan);
        EXPECT_EQ(static_cast<int64_t>(GetLe64(&w.file[32])), video.front().stamp);
        EXPECT_EQ(static_cast<int64_t>(GetLe64(&w.file[40])), video.back().stamp);
        std::vector<walk::IndexEntry> keys;
        for (const auto &c : video) {
            if (c.kind == Kind::Key)
                keys.push_back({c.offset, c.stamp});
        }
        ASSERT_EQ(w.index.size(), keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(w.index[i].offset, keys[i].offset);
            EXPECT_EQ(w.index[i].stamp, keys[i].stamp);
        }
    }
}

// Tests compare players' output with what was written: the same plan must give the same bytes
// (no stray memory in headers, no clock or thread dependence).
TEST_F(FileLayoutTest, SameSpecGivesSameBytes)
{
    // The same plan is written under the separate roots "a" and "b", and each pair of files must
    // match byte for byte. AAC audio is switched on so the audio path is covered as well.
    for (Format format : {Format::Grec, Format::H264, Format::Svr}) {
        SCOPED_TRACE(FormatExtension(format));
        RecordingPlan plan = MakePlan(m_root / "a", kStart, 1, 2);
        plan.audio = AudioKind::Aac;
        const PathList first = WriteRecording(format, plan);
        plan.root = m_root / "b";
        const PathList second = WriteRecording(format, plan);
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(walk::ReadAll(first[i]), walk::ReadAll(second[i]));
    }
}

} // namespace
