// Seeking and key-frame stepping, with the index and by scanning without it.
#include "GrecBuilder.h"
#include "KzwPlugin.h"

#include <gtest/gtest.h>

namespace
{

constexpr int64_t kT0 = 1772878830LL * 1000000;
constexpr int64_t kFrameUs = 40000;
// 10 s with a key frame every 2 s: a time on a key frame has no second key
// frame within one second, so both seek paths must land on it.
constexpr int kFrames = 250;
constexpr int kKeyInterval = 50;

struct IndexCase {
    const char *what;
    GrecBuilder::Index index;
};
const IndexCase kIndexCases[] = {
    {"with index", GrecBuilder::Index::Valid},
    {"without index", GrecBuilder::Index::None},
};

class GrecNavigation : public testing::Test
{
protected:
    void Open(GrecBuilder::Index index, int frames = kFrames)
    {
        m_reader.reset();
        GrecBuilder b;
        b.index = index;
        b.dataStart = 100;
        b.AddVideo(frames, kT0, kFrameUs, kKeyInterval);
        // Audio between the frames, as recordings carry it.
        for (int n = 0; n < frames; n += 5)
            b.chunks.insert(b.chunks.begin() + (n + n / 5 + 1),
                            GrecChunk{GrecChunk::Audio, kT0 + n * kFrameUs + 10,
                                      std::vector<uint8_t>(160, 0x66)});
        m_path = m_dir.Path() + GrecName(2026, 3, 7, 10, 20, 30, 1);
        ASSERT_TRUE(b.WriteTo(m_path));
        m_reader = std::make_unique<ReaderHandle>(m_path);
        ASSERT_EQ(m_reader->OpenResult(), 0);
    }
    void *H() const { return m_reader->Get(); }

    int Seek(int64_t time)
    {
        return Kzw().REELFMT_FESeekIFrame(H(), DWORD(uint64_t(time) & 0xFFFFFFFF),
                                          DWORD(uint64_t(time) >> 32));
    }
    // Frame number of the next video frame read (-1 at the end).
    int NextVideo()
    {
        for (;;) {
            FileFrame first = {}, second = {};
            if (Kzw().REELFMT_FEReadFrame(H(), &first, &second) != 0)
                return -1;
            if (first.dwLength && first.dwType <= 1)
                return int(FrameNumberOf(first.pData));
        }
    }
    // Frame number of the key frame a step delivers (-1 when it answers 1).
    int Step(PFN_REELFMT_FEBackwardIFrame fn)
    {
        FileFrame first = {}, second = {};
        if (fn(H(), &first, &second) != 0)
            return -1;
        EXPECT_EQ(first.dwType, 0u);
        EXPECT_EQ(second.dwLength, 0u);
        EXPECT_EQ(StampOf(first), kT0 + int64_t(FrameNumberOf(first.pData)) * kFrameUs);
        return int(FrameNumberOf(first.pData));
    }
    int Later() { return Step(Kzw().REELFMT_FEBackwardIFrame); }
    int Earlier() { return Step(Kzw().REELFMT_FEForwardIFrame); }

    TempFolder m_dir;
    std::string m_path;
    std::unique_ptr<ReaderHandle> m_reader;
};

} // namespace

TEST_F(GrecNavigation, SeekLandsOnTheNearestKeyFrame)
{
    for (const IndexCase &ic : kIndexCases) {
        Open(ic.index);
        FileInfo info = {};
        Kzw().REELFMT_FEGetFileInfo(H(), &info);
        // With an index the last stamp is the last key frame's.
        EXPECT_EQ(int64_t{info.llLastStamp}, ic.index == GrecBuilder::Index::Valid
                                                 ? kT0 + 200 * kFrameUs
                                                 : kT0 + (kFrames - 1) * kFrameUs);
        struct Target {
            const char *what;
            int64_t time;
            int wantResult;
            int wantFrame; // next video frame after the seek
        } targets[] = {
            {"first stamp", info.llFirstStamp, 0, 0},
            {"last stamp", info.llLastStamp, 0, 200},
            {"middle, on a key frame", kT0 + 100 * kFrameUs, 0, 100},
            {"middle, just after a key frame", kT0 + 101 * kFrameUs, 0, 100},
            {"less than a second before a key frame", kT0 + 130 * kFrameUs, 0, 150},
            {"one microsecond before the first", info.llFirstStamp - 1, 1, -1},
            {"one microsecond past the last", info.llLastStamp + 1, 1, -1},
        };
        for (const Target &t : targets) {
            SCOPED_TRACE(testing::Message() << ic.what << ", " << t.what);
            Open(ic.index);
            EXPECT_EQ(Seek(t.time), t.wantResult);
            if (t.wantResult == 0) {
                EXPECT_EQ(NextVideo(), t.wantFrame);
            }
        }
    }
}

TEST_F(GrecNavigation, SeekThenPlaysOnInOrder)
{
    for (const IndexCase &ic : kIndexCases) {
        SCOPED_TRACE(ic.what);
        Open(ic.index);
        ASSERT_EQ(Seek(kT0 + 150 * kFrameUs), 0);
        for (int n = 150; n < kFrames; ++n)
            ASSERT_EQ(NextVideo(), n);
        EXPECT_EQ(NextVideo(), -1);
        // At the end a step back finds the last key frame (the index search
        // stays inside the index).
        EXPECT_EQ(Earlier(), 200);
        // A seek back after the end works again.
        ASSERT_EQ(Seek(kT0 + 30 * kFrameUs), 0);
        EXPECT_EQ(NextVideo(), 50);
    }
}

TEST_F(GrecNavigation, StepsLaterAndEarlier)
{
    for (const IndexCase &ic : kIndexCases) {
        SCOPED_TRACE(ic.what);
        Open(ic.index);
        ASSERT_EQ(Kzw().REELFMT_FESeekBegin(H()), 0);
        for (int n = 0; n <= 110; ++n)
            ASSERT_EQ(NextVideo(), n);
        // The first step back delivers a key frame at the current place (the
        // index entry of the last stamp; without an index the key frame at or
        // after the current chunk), the next ones the key frames before it.
        std::vector<int> earlier;
        for (int i = 0; i < 5; ++i)
            earlier.push_back(Earlier());
        if (ic.index == GrecBuilder::Index::Valid)
            EXPECT_EQ(earlier, (std::vector<int>{100, 50, 0, -1, -1}));
        else
            EXPECT_EQ(earlier, (std::vector<int>{150, 100, 50, 0, -1}));
        // Stepping later is refused until the next read or seek.
        EXPECT_EQ(Later(), -1);

        ASSERT_EQ(Seek(kT0 + 150 * kFrameUs), 0);
        std::vector<int> later;
        for (int i = 0; i < 4; ++i)
            later.push_back(Later());
        EXPECT_EQ(later, (std::vector<int>{150, 200, -1, -1}));
    }
}

TEST_F(GrecNavigation, ReadAfterStepDeliversTheKeyFrameAgain)
{
    for (const IndexCase &ic : kIndexCases) {
        SCOPED_TRACE(ic.what);
        Open(ic.index);
        ASSERT_EQ(Seek(kT0 + 100 * kFrameUs), 0);
        EXPECT_EQ(Later(), 100);
        EXPECT_EQ(Later(), 150);
        EXPECT_EQ(NextVideo(), 150);
        // After the read both steps are allowed again.
        EXPECT_EQ(Earlier(), 150);
        EXPECT_EQ(Earlier(), 100);
        EXPECT_EQ(NextVideo(), 100);
        EXPECT_EQ(NextVideo(), 101);
        EXPECT_EQ(NextVideo(), 102);
        ASSERT_EQ(Seek(kT0 + 100 * kFrameUs), 0);
        EXPECT_EQ(NextVideo(), 100);
        EXPECT_EQ(Later(), 100);
    }
}

TEST_F(GrecNavigation, StepAfterSeekStartsAtTheSeekPosition)
{
    for (const IndexCase &ic : kIndexCases) {
        SCOPED_TRACE(ic.what);
        Open(ic.index);
        ASSERT_EQ(Seek(kT0 + 50 * kFrameUs), 0);
        EXPECT_EQ(Later(), 50);
        EXPECT_EQ(Later(), 100);
        // A seek while stepping later: the next step starts from the new place.
        ASSERT_EQ(Seek(kT0 + 200 * kFrameUs), 0);
        EXPECT_EQ(Later(), 200);
        ASSERT_EQ(Seek(kT0 + 100 * kFrameUs), 0);
        EXPECT_EQ(Earlier(), 100);
        EXPECT_EQ(Earlier(), 50);
        // Back at the beginning, after reading or stepping elsewhere, a step
        // starts there too.
        for (int n = 0; n < 3; ++n)
            NextVideo();
        ASSERT_EQ(Kzw().REELFMT_FESeekBegin(H()), 0);
        EXPECT_EQ(Later(), 0);
        EXPECT_EQ(Later(), 50);
        ASSERT_EQ(Seek(kT0 + 150 * kFrameUs), 0);
        EXPECT_EQ(Earlier(), 150);
        ASSERT_EQ(Kzw().REELFMT_FESeekBegin(H()), 0);
        EXPECT_EQ(Earlier(), 0);
        EXPECT_EQ(Earlier(), -1);
    }
}

TEST_F(GrecNavigation, SingleFrameFileSeeksWithoutDividingByZero)
{
    for (const IndexCase &ic : kIndexCases) {
        SCOPED_TRACE(ic.what);
        Open(ic.index, 1);
        FileInfo info = {};
        Kzw().REELFMT_FEGetFileInfo(H(), &info);
        ASSERT_EQ(int64_t{info.llFirstStamp}, int64_t{info.llLastStamp});
        EXPECT_EQ(Seek(kT0), 0);
        EXPECT_EQ(NextVideo(), 0);
        EXPECT_EQ(Seek(kT0 + 1), 1);
        EXPECT_EQ(Earlier(), 0);
        EXPECT_EQ(Earlier(), -1);
    }
}

TEST(GrecNavigationDamage, StepsPassOverKeyFramesTheyCannotUse)
{
    // 125 frames, a key frame every 25 (0, 25, 50, 75, 100); the key frame
    // at 50 or the way to it is damaged. A step passes over what it cannot
    // use, later and earlier, never stops short of the key frames around
    // it, and hands out no stamp outside the recording.
    constexpr size_t kBackDistanceAt = 12; // in a video chunk's header
    struct Damage {
        const char *what;
        std::vector<uint32_t> later;   // steps from the first key frame on
        std::vector<uint32_t> earlier; // steps back from the last key frame
    };
    const Damage damages[] = {
        {"key chunk too large to read", {0, 25, 75, 100}, {100, 75, 25, 0}},
        // One stamp an hour off inside the chain is the recorder's slip: the
        // key frame keeps its place on the time line.
        {"key frame stamped an hour early", {0, 25, 50, 75, 100}, {100, 75, 50, 25, 0}},
        {"index entry on a delta", {0, 25, 75, 100}, {100, 75, 25, 0}},
        {"back distance into a delta", {0, 25, 50, 75, 100}, {100, 75, 50, 25, 0}},
    };
    for (const IndexCase &ic : kIndexCases) {
        for (const Damage &d : damages) {
            SCOPED_TRACE(testing::Message() << ic.what << ", " << d.what);
            TempFolder dir;
            GrecBuilder b;
            b.index = ic.index;
            b.AddVideo(125, kT0, kFrameUs, 25);
            const std::string what = d.what;
            if (what == "key chunk too large to read")
                b.chunks[50].data.assign(600000, 0xEE);
            if (what == "key frame stamped an hour early")
                b.chunks[50].stamp = kT0 - 3600 * 1000000LL;
            std::vector<uint8_t> bytes = b.Build();
            if (what == "index entry on a delta") {
                if (ic.index == GrecBuilder::Index::None)
                    continue;
                const size_t entry2 = bytes.size() - 5 * 64 + 2 * 64;
                PutLE32(bytes, entry2 + 4, uint32_t(b.chunks[51].offset));
            }
            if (what == "back distance into a delta") {
                // Key 75 points back at frame 60.
                const int64_t key75 = b.chunks[75].offset;
                PutLE32(bytes, size_t(key75) + kBackDistanceAt,
                        uint32_t(key75 - b.chunks[60].offset));
            }
            const std::string path = dir.Path() + GrecName(2026, 3, 7, 10, 20, 30, 1);
            ASSERT_TRUE(WriteFileBytes(path, bytes));
            ReaderHandle reader(path);
            ASSERT_EQ(reader.OpenResult(), 0);
            auto steps = [&](int64_t from, PFN_REELFMT_FEBackwardIFrame step) {
                std::vector<uint32_t> keys;
                EXPECT_EQ(Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(from), DWORD(from >> 32)),
                          0);
                FileFrame first = {}, second = {};
                while (keys.size() < 8 && step(reader.Get(), &first, &second) == 0) {
                    EXPECT_EQ(first.dwType, 0u);
                    EXPECT_GE(StampOf(first), kT0);
                    EXPECT_LE(StampOf(first), kT0 + 124 * kFrameUs);
                    keys.push_back(FrameNumberOf(first.pData));
                }
                return keys;
            };
            EXPECT_EQ(steps(kT0, Kzw().REELFMT_FEBackwardIFrame), d.later);
            // The last stamp: key frame 100's with the index, else less than a
            // second behind it.
            FileInfo info = {};
            Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
            EXPECT_EQ(steps(info.llLastStamp, Kzw().REELFMT_FEForwardIFrame), d.earlier);
        }
    }
}

TEST(GrecNavigationDamage, SeeksAndStepsNeverGoOnFromAnotherRecordingsKeyFrame)
{
    // Without an index a seek scans for key tags. Each delta's data holds a
    // whole key chunk of another recording, an hour later, as a reused card
    // can leave one: no seek lands on it, and no step that finds none of the
    // recording's leaves reading to go on from it.
    GrecBuilder stray;
    stray.AddChunk(GrecChunk::Key, kT0 + 3600 * 1000000LL, VideoPayload(999, 200));
    stray.AddChunk(GrecChunk::Delta, kT0 + 3600 * 1000000LL + kFrameUs, VideoPayload(999, 10));
    const std::vector<uint8_t> strayBytes = stray.Build();
    const std::vector<uint8_t> strayKey(strayBytes.begin() + stray.chunks[0].offset,
                                        strayBytes.begin() + stray.chunks[1].offset);
    TempFolder dir;
    GrecBuilder b;
    b.index = GrecBuilder::Index::None;
    b.AddVideo(125, kT0, kFrameUs, 25);
    for (GrecChunk &chunk : b.chunks)
        if (chunk.kind == GrecChunk::Delta)
            chunk.data.insert(chunk.data.begin() + 500, strayKey.begin(), strayKey.end());
    const std::string path = dir.Path() + GrecName(2026, 3, 7, 10, 20, 30, 1);
    ASSERT_TRUE(WriteFileBytes(path, b.Build()));
    ReaderHandle reader(path);
    ASSERT_EQ(reader.OpenResult(), 0);
    FileInfo info = {};
    Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
    ASSERT_EQ(int64_t{info.llFirstStamp}, kT0);
    const auto inRecording = [&](const FileFrame &frame) {
        return StampOf(frame) >= kT0 && StampOf(frame) <= kT0 + 124 * kFrameUs;
    };
    FileFrame first = {}, second = {};
    for (int n = 0; n < 125; n += 3) {
        SCOPED_TRACE(n);
        const int64_t at = kT0 + n * kFrameUs;
        ASSERT_EQ(Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(at), DWORD(at >> 32)), 0);
        ASSERT_EQ(Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second), 0);
        EXPECT_TRUE(inRecording(first)) << StampOf(first) - kT0;
        // Later key frames until there are none; reading goes on from the
        // last one handed out.
        while (Kzw().REELFMT_FEBackwardIFrame(reader.Get(), &first, &second) == 0)
            EXPECT_TRUE(inRecording(first)) << StampOf(first) - kT0;
        if (Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second) == 0) {
            EXPECT_TRUE(inRecording(first)) << StampOf(first) - kT0;
        }
    }
}

TEST(GrecNavigationDamage, IndexEntriesPointingAnywhere)
{
    // Index entries whose offsets lie past the end or on non-key chunks:
    // the index ends before them, and the key frames behind its last entry
    // are found along the chain; nothing crashes.
    TempFolder dir;
    GrecBuilder b;
    b.AddVideo(75, kT0, kFrameUs, 25);
    std::vector<uint8_t> bytes = b.Build();
    size_t indexAt = bytes.size() - 3 * 64;
    PutLE32(bytes, indexAt + 64 + 4, 0xFFFFFF00u); // entry 1 past the end
    PutLE32(bytes, indexAt + 128 + 4, 600);        // entry 2 inside a frame
    std::string path = dir.Path() + GrecName(2026, 3, 7, 10, 20, 30, 1);
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    ReaderHandle reader(path);
    ASSERT_EQ(reader.OpenResult(), 0);
    FileFrame first = {}, second = {};
    ASSERT_EQ(Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(kT0), DWORD(kT0 >> 32)), 0);
    for (const uint32_t key : {0u, 25u, 50u}) {
        ASSERT_EQ(Kzw().REELFMT_FEBackwardIFrame(reader.Get(), &first, &second), 0);
        EXPECT_EQ(FrameNumberOf(first.pData), key);
    }
    EXPECT_EQ(Kzw().REELFMT_FEBackwardIFrame(reader.Get(), &first, &second), 1);
    EXPECT_EQ(Kzw().REELFMT_FEBackwardIFrame(reader.Get(), &first, &second), 1);
    // A seek behind the entry past the end reads on from the key frame at or
    // before the time.
    int64_t t = kT0 + 35 * kFrameUs;
    ASSERT_EQ(Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(t), DWORD(t >> 32)), 0);
    FileFrame f = {}, g = {};
    ASSERT_EQ(Kzw().REELFMT_FEReadFrame(reader.Get(), &f, &g), 0);
    EXPECT_EQ(FrameNumberOf(f.pData), 25u);
}

TEST(GrecNavigationDamage, StampsTooCloseForFloatingPointSeekInsideTheData)
{
    // Stamps near 2^62 that differ by less than a double can resolve there: a floating-point
    // estimate divides 0 by 0 and converts NaN to an offset.
    constexpr int64_t kFar = int64_t{1} << 62;
    constexpr int64_t kStepUs = 20;
    TempFolder dir;
    GrecBuilder b;
    b.index = GrecBuilder::Index::None;
    b.AddVideo(20, kFar, kStepUs, 5);
    std::string path = dir.Path() + GrecName(2026, 3, 7, 10, 20, 30, 1);
    ASSERT_TRUE(b.WriteTo(path));
    ReaderHandle reader(path);
    ASSERT_EQ(reader.OpenResult(), 0);
    FileInfo info = {};
    Kzw().REELFMT_FEGetFileInfo(reader.Get(), &info);
    ASSERT_EQ(int64_t{info.llFirstStamp}, kFar);
    ASSERT_GT(int64_t{info.llLastStamp}, kFar);
    for (int frame : {0, 7, 12, 15}) {
        SCOPED_TRACE(frame);
        const int64_t t = kFar + frame * kStepUs;
        ASSERT_EQ(Kzw().REELFMT_FESeekIFrame(reader.Get(), DWORD(t), DWORD(t >> 32)), 0);
        FileFrame first = {}, second = {};
        ASSERT_EQ(Kzw().REELFMT_FEReadFrame(reader.Get(), &first, &second), 0);
        // All stamps lie within a second of each other: any key frame is a fair landing.
        EXPECT_EQ(first.dwType, 0u);
        EXPECT_EQ(FrameNumberOf(first.pData) % 5, 0u);
    }
}
