// Recordings as damaged and reused cards hold them, read back through each
// plug-in: what belongs to the recording is its file's chain of chunks from
// the data start; a jump of the recorder's clock inside it loses nothing, and
// reading goes on behind a damaged picture length, its pictures at the next
// key frame (those between refer to the lost one).
#include "FrameStamp.h"
#include "PluginFixture.h"
#include "ReadFault.h"
#include "SearchCollect.h"
#include "SmallRecordingPlan.h"
#include "TempFolder.h"
#include "recwriter/Damage.h"
#include "recwriter/VoiceAudio.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{

using recwriter::DateTime;
using recwriter::Format;
using recwriter::RecordingPlan;

constexpr int64_t kSecond = 1000000;
constexpr int64_t kHour = 3600 * kSecond;
constexpr int kSeconds = 4;
constexpr int64_t kFrameUs = 40000;
constexpr int kPictures = kSeconds * 25 + 1;

struct Layout {
    const char *name;
    const char *plugin;
    Format format;
    bool grecIndex;
    bool h264DataEnd;
    bool svrHeaderFinished;
    bool markedEnd; // the header tells where the recording ends
};

const Layout kLayouts[] = {
    {"grec with index", "reelfmt_kzw", Format::Grec, true, false, true, true},
    {"grec without index", "reelfmt_kzw", Format::Grec, false, false, true, false},
    {"h264", "reelfmt_vrel", Format::H264, true, false, true, false},
    {"h264 with data end", "reelfmt_vrel", Format::H264, true, true, true, true},
    {"svr", "reelfmt_zosk", Format::Svr, true, false, true, true},
    {"svr with unfinished header", "reelfmt_zosk", Format::Svr, true, false, false, false},
};

struct Case {
    const char *what;
    int jumpAtMs;
    int64_t jumpUs;
    std::optional<DateTime> behind;
    int flipPicture;
    // The other recording's chunks start right at this one's end: only a header that marks the
    // end tells them apart from a jump of the clock.
    bool behindAtChunk = false;
    int flipStampPicture = -1; // one bit of this picture's stamp flipped
    int flipStampBit = 40;
    // A reused cluster of another recording of the camera, started then, over these bytes.
    std::optional<DateTime> clusterFrom = std::nullopt;
    size_t clusterBytes = 0;
    double clusterAt = 0;
};

constexpr DateTime kOlder{2026, 3, 1, 10, 20, 30};
constexpr DateTime kLater{2026, 3, 7, 10, 21, 10}; // 40 s after this one's start

// A cluster of another recording: the pictures it covers are lost, and those behind them up to
// the next key frame (they refer to a lost one); nothing of the other recording plays.
constexpr Case Cluster(const char *what, DateTime from, size_t bytes, double at)
{
    return {.what = what,
            .jumpAtMs = -1,
            .jumpUs = 0,
            .behind = std::nullopt,
            .flipPicture = -1,
            .clusterFrom = from,
            .clusterBytes = bytes,
            .clusterAt = at};
}

const Case kCases[] = {
    {"an older recording behind, 6 days earlier", -1, 0, DateTime{2026, 3, 1, 10, 20, 30}, -1},
    {"a later-stamped recording behind, 46.7 h later", -1, 0, DateTime{2026, 3, 9, 9, 0, 0}, -1},
    {"the clock jumps back 1 h", 2000, -kHour, std::nullopt, -1},
    {"the clock jumps forward 1 h", 2000, kHour, std::nullopt, -1},
    {"the clock jumps back 1 h right after a key frame", 2040, -kHour, std::nullopt, -1},
    {"the clock jumps forward 1 h right after a key frame", 2040, kHour, std::nullopt, -1},
    {"the 51st picture's length damaged (a key frame)", -1, 0, std::nullopt, 50},
    {"the 61st picture's length damaged (a delta)", -1, 0, std::nullopt, 60},
    {"an older recording's chunks right behind", -1, 0, DateTime{2026, 3, 1, 10, 20, 30}, -1, true},
    // A correction of the recorder's clock of any size, either way, is no gap and no overlap.
    {"the clock steps back 0.1 s", 2000, -100000, std::nullopt, -1},
    {"the clock steps back 0.5 s", 2000, -500000, std::nullopt, -1},
    {"the clock steps back 1.5 s", 2000, -1500000, std::nullopt, -1},
    {"the clock steps back 1.99 s", 2000, -1990000, std::nullopt, -1},
    {"the clock steps back 2.1 s", 2000, -2100000, std::nullopt, -1},
    {"the clock steps forward 0.9 s", 2000, 900000, std::nullopt, -1},
    {"the clock steps forward 1.5 s", 2000, 1500000, std::nullopt, -1},
    {"the clock steps forward 9.9 s", 2000, 9900000, std::nullopt, -1},
    {"the clock steps forward 10.1 s", 2000, 10100000, std::nullopt, -1},
    {"the clock steps back 1.5 s right after a key frame", 2040, -1500000, std::nullopt, -1},
    // One damaged stamp moves nothing but its picture, which takes its place in line.
    {"a flipped high bit in the first picture's stamp", -1, 0, std::nullopt, -1, false, 0, 40},
    {"a flipped high bit in a key picture's stamp", -1, 0, std::nullopt, -1, false, 50, 40},
    {"a flipped high bit in a delta picture's stamp", -1, 0, std::nullopt, -1, false, 60, 40},
    {"a flipped low bit in the first picture's stamp", -1, 0, std::nullopt, -1, false, 0, 20},
    {"a flipped low bit in a delta picture's stamp", -1, 0, std::nullopt, -1, false, 60, 20},
    Cluster("4 KiB of an older recording at the data start", kOlder, 4096, 0),
    Cluster("256 KiB of a recording 40 s later at the data start", kLater, 256 << 10, 0),
    Cluster("4 KiB of an older recording at 40 %", kOlder, 4096, 0.4),
    Cluster("256 KiB of an older recording at 40 %", kOlder, 256 << 10, 0.4),
    Cluster("4 KiB of a recording 40 s later at 40 %", kLater, 4096, 0.4),
    Cluster("256 KiB of a recording 40 s later at 40 %", kLater, 256 << 10, 0.4),
    Cluster("4 KiB of an older recording right behind the last chunk", kOlder, 4096, 1),
    Cluster("256 KiB of a recording 40 s later right behind the last chunk", kLater, 256 << 10, 1),
};

class DamagedRecording : public PluginFixture, public ::testing::WithParamInterface<Layout>
{
protected:
    DamagedRecording() : PluginFixture(BuiltPluginPath(GetParam().plugin)) {}

    void Check(const Layout &layout, const Case &c);
};

} // namespace

void DamagedRecording::Check(const Layout &layout, const Case &c)
{
    TempFolder root;
    RecordingPlan plan = SmallRecordingPlan(root.Path(), kSeconds, 1);
    plan.grecIndex = layout.grecIndex;
    plan.h264DataEnd = layout.h264DataEnd;
    plan.svrHeaderFinished = layout.svrHeaderFinished;
    plan.clockJumpAtMs = c.jumpAtMs;
    plan.clockJumpUs = c.jumpUs;
    if (c.clusterFrom) {
        // A cluster of 256 KiB covers about a second.
        plan.videoKbps = 2000;
        plan.picture = recwriter::PictureKind::Textured;
    }
    if (c.flipPicture >= 0) {
        plan.audio = layout.format == Format::Grec ? recwriter::AudioKind::G711Mu
                                                   : recwriter::AudioKind::Voice;
        plan.voice = recwriter::ChipVoiceEncoder();
    }
    recwriter::Damage damage;
    damage.behindStart = c.behind;
    damage.behindAtChunk = c.behindAtChunk;
    damage.flipLengthOfPicture = c.flipPicture;
    damage.flipStampOfPicture = c.flipStampPicture;
    damage.flipStampBit = c.flipStampBit;
    damage.clusterFrom = c.clusterFrom;
    damage.clusterBytes = c.clusterBytes;
    damage.clusterAt = c.clusterAt;
    const std::filesystem::path plain = recwriter::WriteRecording(layout.format, plan).at(0);
    const uint64_t plainSize = std::filesystem::file_size(plain);
    std::vector<bool> lost(kPictures, false);
    if (c.clusterFrom) {
        const auto [begin, end] = recwriter::ClusterPlace(layout.format, plain, damage);
        const std::vector<recwriter::PictureChunk> chunks =
            recwriter::PictureChunks(layout.format, plain);
        ASSERT_EQ(chunks.size(), size_t{kPictures});
        // A picture whose header the cluster covers is lost; one whose data alone it covers
        // still shows (nothing in the file tells its bytes are another's).
        const size_t header = layout.format == Format::H264 ? 24 : 32;
        bool awaitKey = false;
        for (size_t i = 0; i < chunks.size(); ++i) {
            const bool covered = chunks[i].at < end && chunks[i].at + header > begin;
            awaitKey = covered || (awaitKey && !chunks[i].key);
            lost[i] = awaitKey;
        }
        ASSERT_FALSE(lost.back()) << "the cluster covers the end";
    }
    const recwriter::PathList paths = recwriter::WriteDamagedRecording(layout.format, plan, damage);
    if (c.behind) {
        ASSERT_GT(std::filesystem::file_size(paths.at(0)), plainSize) << "nothing behind";
    }

    // The pictures the recording holds, on its own time line; behind a lost
    // one, from the next key frame on.
    const int64_t t0 = recwriter::ToStamp(plan.start);
    const int nextKey = (c.flipPicture / plan.keyInterval + 1) * plan.keyInterval;
    std::vector<int64_t> want;
    for (int i = 0; i < kPictures; ++i) {
        if ((c.flipPicture < 0 || i < c.flipPicture || i >= nextKey) && !lost[size_t(i)])
            want.push_back(t0 + i * kFrameUs);
    }

    ASSERT_EQ(Open(paths.at(0).string()), 0);
    FileInfo info{};
    m_plugin->REELFMT_FEGetFileInfo(m_handle, &info);
    // A cluster at the data start takes the first pictures with it.
    const int playedMs = static_cast<int>((want.back() - want.front()) / 1000);
    EXPECT_EQ(int64_t{info.llFirstStamp}, want.front());
    EXPECT_EQ(int64_t{info.llLastStamp}, want.back());
    EXPECT_EQ(info.nDuration, playedMs);

    // The search lists it as long as it plays, whatever lies behind it.
    std::vector<FileGroup> groups;
    const std::string day = paths.at(0).parent_path().string() + "/";
    m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup);
    const auto listed = std::find_if(groups.begin(), groups.end(), [&](const FileGroup &g) {
        return paths.at(0).string() == g.szPath[0];
    });
    ASSERT_NE(listed, groups.end()) << groups.size() << " recordings listed";
    EXPECT_EQ(listed->nDuration, playedMs);

    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    std::vector<int64_t> pictures;
    int outside = 0;
    std::optional<DWORD> firstTypeBehindLoss;
    int soundsWhilePicturesWait = 0;
    for (Frames f = Read(); f.result == 0 && pictures.size() < 1000; f = Read()) {
        const int64_t stamp = StampOf(f.first);
        if (f.first.dwLength != 0 && (stamp < t0 || stamp > want.back() + kSecond))
            ++outside;
        if (f.first.dwType == REELFMT_FRAME_AUDIO && stamp > t0 + c.flipPicture * kFrameUs &&
            stamp < t0 + nextKey * kFrameUs)
            ++soundsWhilePicturesWait;
        if (f.first.dwType > REELFMT_FRAME_VIDEO_DELTA || f.first.dwLength == 0)
            continue;
        pictures.push_back(stamp);
        if (c.flipPicture >= 0 && !firstTypeBehindLoss && stamp > t0 + c.flipPicture * kFrameUs)
            firstTypeBehindLoss = f.first.dwType;
    }
    const size_t same = static_cast<size_t>(
        std::mismatch(pictures.begin(), pictures.end(), want.begin(), want.end()).first -
        pictures.begin());
    EXPECT_TRUE(pictures == want) << pictures.size() << " pictures read of " << want.size()
                                  << ", the first " << same << " as recorded";
    EXPECT_EQ(outside, 0) << "frames that are not the recording's";
    if (c.flipPicture >= 0) {
        // A delta behind a lost picture would be decoded against the last
        // picture before the damage: a picture mixed of two.
        ASSERT_TRUE(firstTypeBehindLoss.has_value());
        EXPECT_EQ(*firstTypeBehindLoss, DWORD{REELFMT_FRAME_VIDEO_KEY})
            << "the first picture behind the lost one is not a key frame";
        // The sound goes on meanwhile.
        EXPECT_GT(soundsWhilePicturesWait, 0);
        // So would a seek into the group that lost a picture.
        ASSERT_EQ(Seek(t0 + c.flipPicture * kFrameUs + kSecond / 2), 0);
        Frames f = Read();
        while (f.result == 0 &&
               (f.first.dwType > REELFMT_FRAME_VIDEO_DELTA || f.first.dwLength == 0))
            f = Read();
        ASSERT_EQ(f.result, 0);
        EXPECT_EQ(f.first.dwType, DWORD{REELFMT_FRAME_VIDEO_KEY})
            << "a seek into the damaged group hands out a delta at " << StampOf(f.first) - t0;
    }

    // A seek behind the middle lands there, not an hour away or on a frozen picture.
    const int64_t target = t0 + 3 * kSecond;
    ASSERT_EQ(Seek(target), 0);
    Frames landed = Read();
    while (landed.result == 0 && landed.first.dwType > REELFMT_FRAME_VIDEO_DELTA)
        landed = Read();
    ASSERT_EQ(landed.result, 0);
    EXPECT_LE(std::llabs(StampOf(landed.first) - target), kSecond);
}

TEST_P(DamagedRecording, EveryPictureOfTheRecordingReadsInOrderToItsEndAndNothingBehindIt)
{
    for (const Case &c : kCases) {
        // Without a header that marks the end, the pictures' own count tells where another
        // recording starts; the unfinished ".svr" keeps none.
        if (c.behindAtChunk && !GetParam().markedEnd && GetParam().format != Format::H264)
            continue;
        SCOPED_TRACE(c.what);
        Check(GetParam(), c);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DamagedRecording, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A card that cannot read the last tenth of a file: the recording opens with what the readable
// part, the header and the index tell, plays up to the failure and then says the read failed;
// the search lists it and says a read failed.
TEST_P(DamagedRecording, ARecordingWhoseLastTenthCannotBeReadOpensAndPlaysUpToIt)
{
    const Layout &layout = GetParam();
    TempFolder root;
    RecordingPlan plan = SmallRecordingPlan(root.Path(), kSeconds, 1);
    plan.grecIndex = layout.grecIndex;
    plan.h264DataEnd = layout.h264DataEnd;
    plan.svrHeaderFinished = layout.svrHeaderFinished;
    plan.videoKbps = 1000;
    plan.picture = recwriter::PictureKind::Textured;
    const std::filesystem::path path = recwriter::WriteRecording(layout.format, plan).at(0);
    const auto size = static_cast<long long>(std::filesystem::file_size(path));
    const int64_t t0 = recwriter::ToStamp(plan.start);

    ScopedReadFault fault(path.string().c_str(), size - size / 10, -1);
    ASSERT_EQ(Open(path.string()), 0) << "the readable part does not open";
    FileInfo info{};
    m_plugin->REELFMT_FEGetFileInfo(m_handle, &info);
    EXPECT_EQ(int64_t{info.llFirstStamp}, t0);
    EXPECT_GT(info.nDuration, kSeconds * 1000 / 2);
    EXPECT_LE(info.nDuration, kSeconds * 1000);

    std::vector<FileGroup> groups;
    const std::string day = path.parent_path().string() + "/";
    EXPECT_EQ(m_plugin->REELFMT_SearchFile(day.c_str(), &groups, &CollectGroup),
              REELFMT_READ_ERROR);
    ASSERT_EQ(groups.size(), 1u) << "the search leaves the recording out";
    EXPECT_EQ(groups[0].nDuration, info.nDuration);

    ASSERT_EQ(m_plugin->REELFMT_FESeekBegin(m_handle), 0);
    int64_t expected = t0;
    int pictures = 0;
    Frames f = Read();
    for (; f.result == 0 && pictures < 1000; f = Read()) {
        if (f.first.dwType > REELFMT_FRAME_VIDEO_DELTA || f.first.dwLength == 0)
            continue;
        EXPECT_EQ(StampOf(f.first), expected) << "picture " << pictures;
        expected += kFrameUs;
        ++pictures;
    }
    EXPECT_GT(pictures, kPictures / 2);
    EXPECT_LT(pictures, kPictures);
    EXPECT_EQ(f.result, REELFMT_READ_ERROR) << "the end of the readable part is no end";
}
