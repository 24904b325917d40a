// The engine on recordings written by the recording writer and read by the
// ".grec" plug-in: pictures checked against the time stamp drawn into them,
// sound against the tone that was recorded.
#include "EngineTestPeer.h"
#include "MulPlay.h"
#include "ReelfmtMgr.h"
#include "TempFolder.h"
#include "TestMedia.h"
#include "TestOutput.h"
#include "WaitFor.h"
#include "recwriter/BlockRow.h"
#include "recwriter/Damage.h"
#include "recwriter/RecWriter.h"
#include "recwriter/VoiceAudio.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

constexpr int kSeconds = 10;

struct Shown {
    int channel;
    uint64_t time;
    bool readable;
    int64_t drawn; // stamp read from the picture's block rows
};

class RecordingFixture : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        UseTestOutput();
        folder.emplace();
        root = folder->Root();
        CReelfmtMgr::GetInstance()->LoadPlugins(CORVANE_BIN_DIR "/");
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(root / "main", {2026, 3, 7, 9, 5, 0}, kSeconds, 4);
        plan.audio = recwriter::AudioKind::G711Mu;
        plan.statusIntervalMs = 200;
        fourChannels = recwriter::WriteGrecRecording(plan);
    }
    static void TearDownTestSuite()
    {
        CReelfmtMgr::DeleteInstance(); // each plug-in's uninitialise, then unload
        folder.reset();
    }
    void SetUp() override
    {
        UseTestOutput();
        if (CReelfmtMgr::GetInstance()->GetPluginNames().find("libreelfmt_kzw.so") ==
            std::string::npos)
            GTEST_SKIP() << "the .grec plug-in is not built";
    }
    void TearDown() override { player.reset(); }

    int Open(const recwriter::PathList &files, const char *plugin = nullptr)
    {
        std::vector<std::array<char, MAX_PATH>> paths(files.size());
        std::vector<int> numbers(files.size());
        std::vector<HWND> windows(files.size(), 0);
        for (size_t i = 0; i < files.size(); ++i) {
            snprintf(paths[i].data(), MAX_PATH, "%s", files[i].c_str());
            numbers[i] = int(i);
        }
        player = std::make_unique<CMulPlay>();
        const int result =
            player->Open(plugin, reinterpret_cast<const char(*)[MAX_PATH]>(paths.data()),
                         numbers.data(), windows.data(), int(files.size()), nullptr, 0, 0);
        if (result == 0) {
            player->SetBFrameCallBack(this, OnStatus);
            for (int c = 0; c < player->GetChannelCount(); ++c)
                if (CPlayer *channel = player->GetChannel(c))
                    channel->SetDecCallBack(this, OnPicture);
        }
        return result;
    }

    static int OnPicture(int channel, const uint8_t *y, int yStride, const uint8_t *,
                         const uint8_t *, int, int width, int height, uint32_t lo, uint32_t hi, int,
                         void *user)
    {
        auto self = static_cast<RecordingFixture *>(user);
        int64_t drawn = 0;
        const bool readable = recwriter::DecodeBlockRow(y, yStride, width, height, &drawn);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->shown.push_back({channel, (uint64_t(hi) << 32) | lo, readable, drawn});
        return 0;
    }
    static void OnStatus(int, const GpsStatusRecord *, int, uint32_t lo, uint32_t hi, void *user)
    {
        auto self = static_cast<RecordingFixture *>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->statusTimes.push_back((uint64_t(hi) << 32) | lo);
    }
    // From the start, channel 0 step by step on a clock of 10 ms steps,
    // until the end callback has counted or 10 s of the clock have passed.
    void PlayChannelZeroUntilTheEnd(const std::atomic<int> &ends)
    {
        SeekAndWait(*player, 0);
        for (int i = 0; i < 1000 && ends.load() == 0; ++i) {
            CMulPlayTestPeer::ClockPass(*player, 10);
            CPlayerTestPeer::Step(*player->GetChannel(0));
        }
    }
    std::vector<Shown> Pictures(int channel = -1)
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<Shown> out;
        for (const Shown &s : shown)
            if (channel < 0 || s.channel == channel)
                out.push_back(s);
        return out;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> guard(mutex);
        shown.clear();
        statusTimes.clear();
    }
    // Paused, the channels still show what was due. Each channel makes passes
    // here, under its locks as its thread does, until one shows nothing: then
    // nothing more is due at the standing clock, however slow its thread is.
    void WaitQuiet()
    {
        for (int c = 0; c < player->GetChannelCount(); ++c) {
            for (size_t count = SIZE_MAX; count != Pictures(c).size();) {
                count = Pictures(c).size();
                CPlayerTestPeer::Step(*player->GetChannel(c));
            }
        }
    }
    // Paused at clock: what was shown since the last Forget lies in the due
    // window from there (one channel, or all).
    void ExpectPicturesWithinDueWindowOf(uint64_t clock, int channel = -1)
    {
        for (const Shown &s : Pictures(channel)) {
            EXPECT_GE(s.time, clock) << "channel " << s.channel;
            EXPECT_LE(s.time, clock + CPlayer::kDueWindowUs) << "channel " << s.channel;
        }
    }
    // Every picture shown so far carries the time stamp it was shown with.
    void ExpectPicturesMatchTheirTimes()
    {
        for (const Shown &s : Pictures()) {
            ASSERT_TRUE(s.readable) << "channel " << s.channel;
            EXPECT_EQ(uint64_t(s.drawn), s.time) << "channel " << s.channel;
        }
    }

    static std::optional<TempFolder> folder;
    static fs::path root;
    static recwriter::PathList fourChannels;
    std::unique_ptr<CMulPlay> player;
    std::mutex mutex;
    std::vector<Shown> shown;          // mutex
    std::vector<uint64_t> statusTimes; // mutex
};

std::optional<TempFolder> RecordingFixture::folder;
fs::path RecordingFixture::root;
recwriter::PathList RecordingFixture::fourChannels;

void CountEnd(int, void *user)
{
    ++*static_cast<std::atomic<int> *>(user);
}

} // namespace

TEST_F(RecordingFixture, PluginRecognisesTheRecording)
{
    char name[CLIPTURN_PLUGIN_NAME_BYTES] = {};
    EXPECT_EQ(CReelfmtMgr::GetInstance()->CheckFileName(fourChannels[0].c_str(), name), 0);
    EXPECT_STREQ(name, "libreelfmt_kzw.so");
    ASSERT_EQ(Open(fourChannels), 0); // every plug-in asked in turn
    EXPECT_EQ(player->GetChannelCount(), 4);
    EXPECT_EQ(player->GetDuration(), kSeconds * 1000);
}

TEST_F(RecordingFixture, AnEmptyChannelFileLeavesOnlyItsCellEmpty)
{
    // A recorder leaves an empty file for a camera that is unplugged.
    struct Case {
        const char *plugin;
        recwriter::Format format;
    } cases[] = {
        {"libreelfmt_kzw.so", recwriter::Format::Grec},
        {"libreelfmt_vrel.so", recwriter::Format::H264},
        {"libreelfmt_zosk.so", recwriter::Format::Svr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plugin);
        if (CReelfmtMgr::GetInstance()->GetPluginNames().find(c.plugin) == std::string::npos)
            GTEST_SKIP() << c.plugin << " is not built";
        recwriter::RecordingPlan plan =
            recwriter::MakePlan(root / c.plugin, {2026, 3, 7, 9, 5, 0}, 2, 4);
        plan.width = 176;
        plan.height = 144;
        const recwriter::PathList files = recwriter::WriteRecording(c.format, plan);
        ASSERT_EQ(files.size(), 4u);
        for (size_t empty = 0; empty < files.size(); ++empty) {
            SCOPED_TRACE(testing::Message() << "channel file " << empty << " empty");
            const fs::path kept = root / "kept";
            fs::rename(files[empty], kept);
            std::ofstream(files[empty]).close();
            Forget();
            ASSERT_EQ(Open(files, c.plugin), 0);
            EXPECT_EQ(player->GetChannelCount(), 4);
            EXPECT_EQ(player->GetDuration(), 2000);
            player->PlayFirstFrame();
            for (int ch = 0; ch < 4; ++ch) {
                const bool isEmpty = size_t(ch) == empty;
                EXPECT_EQ(player->GetChannel(ch) == nullptr, isEmpty) << ch;
                EXPECT_EQ(Pictures(ch).size(), isEmpty ? 0u : 1u) << ch;
            }
            ExpectPicturesMatchTheirTimes();
            player.reset();
            fs::remove(files[empty]);
            fs::rename(kept, files[empty]);
        }
    }
}

TEST_F(RecordingFixture, FourChannelsPlayPauseSeekStepAndEnd)
{
    ASSERT_EQ(Open(fourChannels, "libreelfmt_kzw.so"), 0);
    const uint64_t start = player->GetEarliestStart();

    player->PlayFirstFrame();
    for (int c = 0; c < 4; ++c) {
        auto first = Pictures(c);
        ASSERT_EQ(first.size(), 1u) << c;
        EXPECT_EQ(first[0].time, start);
    }
    ExpectPicturesMatchTheirTimes();

    std::atomic<int> ends{0};
    player->SetEndCallBack(&ends, CountEnd);
    Forget();
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return Pictures(3).size() >= 10; }));
    player->Pause(1);
    WaitQuiet();
    ExpectPicturesMatchTheirTimes();

    // Seek while paused: the key frame at the target shows at once; then
    // the threads show what the standing clock makes due, and nothing they
    // read before the seek. Status records that follow are later than the
    // target.
    Forget();
    SeekAndWait(*player, 5000);
    for (int c = 0; c < 4; ++c) {
        auto pics = Pictures(c);
        ASSERT_FALSE(pics.empty());
        EXPECT_EQ(pics.front().time, start + 5000000);
    }
    WaitQuiet();
    ExpectPicturesWithinDueWindowOf(start + 5000000);
    player->Pause(0);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> guard(mutex);
        return statusTimes.size() >= 3;
    }));
    player->Pause(1);
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (size_t i = 0; i < statusTimes.size(); ++i) {
            EXPECT_GT(statusTimes[i], start + 5000000);
            if (i > 0) {
                EXPECT_GT(statusTimes[i], statusTimes[i - 1]);
            }
        }
    }
    ExpectPicturesMatchTheirTimes();

    // Frame by frame forward on channel 0, then back to key frames.
    WaitQuiet();
    uint64_t last = Pictures(0).back().time;
    for (int step = 0; step < 4; ++step) {
        const size_t before = Pictures(0).size();
        EXPECT_EQ(player->PlayOneFrame(0, 2), 1);
        ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() > before; }));
        const uint64_t now = Pictures(0).back().time;
        EXPECT_EQ(now, last + 40000);
        last = now;
    }
    Forget();
    EXPECT_EQ(player->PlayOneFrame(0, 1), 1);
    ASSERT_FALSE(Pictures(0).empty());
    const uint64_t back = Pictures(0).front().time;
    EXPECT_LT(back, last);
    EXPECT_EQ((back - start) % 1000000, 0u); // key frames every second
    WaitQuiet();
    ExpectPicturesWithinDueWindowOf(back, 0);
    ExpectPicturesMatchTheirTimes();

    // Every rate for a moment: pictures keep matching their times, fast
    // rates show key frames only.
    player->Pause(0);
    for (int rate = -6; rate <= 6; ++rate) {
        SCOPED_TRACE(rate);
        // The seek after the rate change empties the queues, so nothing read
        // at the previous rate is shown at this one.
        player->SetPlayRate(rate);
        SeekAndWait(*player, 3000);
        Forget();
        std::this_thread::sleep_for(120ms);
        ASSERT_TRUE(WaitFor([&] { return !Pictures().empty(); })) << "no picture at this rate";
        for (const Shown &s : Pictures()) {
            EXPECT_TRUE(s.readable);
            EXPECT_EQ(uint64_t(s.drawn), s.time);
            if (rate > 0) {
                EXPECT_EQ((s.time - start) % 1000000, 0u);
            }
        }
    }
    player->SetPlayRate(0);

    // The end: one callback, and the clock stands.
    SeekAndWait(*player, kSeconds * 1000 - 1500);
    ASSERT_TRUE(WaitFor([&] { return ends.load() == 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ends.load(), 1);
    player->Stop();
    player->CloseAll();
}

// Reading reaches the end of the file as many pictures early as a channel
// reads ahead; playback ends only once the last picture (at fast rates the
// last key frame) has been shown and the last picture's interval is over,
// with every status record delivered.
TEST_F(RecordingFixture, PlayEndsOnceTheLastPictureHadItsInterval)
{
    struct Case {
        int fps, rate;
    } cases[] = {{5, 0}, {25, 0}, {25, 1}};
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, rate " << c.rate);
        recwriter::RecordingPlan plan = recwriter::MakePlan(root / ("end" + std::to_string(index)),
                                                            {2026, 3, 7, 11, index++, 0}, 3, 1);
        plan.fps = c.fps;
        plan.keyInterval = 20; // the last picture is no key frame
        plan.statusIntervalMs = 200;
        ASSERT_EQ(Open(recwriter::WriteGrecRecording(plan)), 0);
        const int64_t pictures = recwriter::VideoFrameCount(plan);
        const uint64_t period = 1000000 / c.fps;
        const auto lastPicture = uint64_t(recwriter::VideoStamp(plan, pictures - 1));
        const auto lastKeyFrame = uint64_t(
            recwriter::VideoStamp(plan, (pictures - 1) / plan.keyInterval * plan.keyInterval));
        player->ReadInfoFrames();
        uint64_t lastStatus = 0;
        {
            std::lock_guard<std::mutex> guard(mutex);
            ASSERT_FALSE(statusTimes.empty());
            lastStatus = statusTimes.back();
        }
        Forget();

        std::atomic<int> ends{0};
        player->SetEndCallBack(&ends, CountEnd);
        SeekAndWait(*player, 0);
        player->SetPlayRate(c.rate);
        for (int i = 0; i < 1000 && ends.load() == 0; ++i) {
            CMulPlayTestPeer::ClockPass(*player, 10);
            CPlayerTestPeer::Step(*player->GetChannel(0));
        }
        ASSERT_EQ(ends.load(), 1);
        const uint64_t clock = player->GetClock();
        EXPECT_GE(clock, lastPicture + period);
        EXPECT_LE(clock, lastPicture + period + 25000);
        const std::vector<Shown> shown = Pictures(0);
        ASSERT_FALSE(shown.empty());
        ASSERT_TRUE(shown.back().readable);
        EXPECT_EQ(uint64_t(shown.back().drawn), c.rate == 0 ? lastPicture : lastKeyFrame);
        {
            std::lock_guard<std::mutex> guard(mutex);
            ASSERT_FALSE(statusTimes.empty());
            EXPECT_EQ(statusTimes.back(), lastStatus);
        }
        player.reset();
    }
}

// A key frame lost to damage (its chunk's length has a flipped bit): the
// pictures after it wait for a key frame that never comes, and the end comes
// once the last picture read has had its interval, in every format.
TEST_F(RecordingFixture, ALostKeyFrameNearTheEndDoesNotDelayTheEnd)
{
    const recwriter::Format formats[] = {recwriter::Format::Grec, recwriter::Format::H264,
                                         recwriter::Format::Svr};
    const char *plugins[] = {"libreelfmt_kzw.so", "libreelfmt_vrel.so", "libreelfmt_zosk.so"};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(plugins[f]);
        recwriter::RecordingPlan plan = recwriter::MakePlan(root / ("lostkey" + std::to_string(f)),
                                                            {2026, 3, 7, 12, f, 0}, 3, 1);
        plan.keyInterval = 50; // key frames at 0 s and 2 s
        plan.statusIntervalMs = 200;
        recwriter::Damage damage;
        damage.flipLengthOfPicture = 50;
        ASSERT_EQ(Open(recwriter::WriteDamagedRecording(formats[f], plan, damage), plugins[f]), 0);
        const int64_t pictures = recwriter::VideoFrameCount(plan);
        const uint64_t lastPicture = uint64_t(recwriter::VideoStamp(plan, pictures - 1));
        const uint64_t period = 1000000 / plan.fps;
        std::atomic<int> ends{0};
        player->SetEndCallBack(&ends, CountEnd);
        PlayChannelZeroUntilTheEnd(ends);
        ASSERT_EQ(ends.load(), 1);
        EXPECT_LE(player->GetClock(), lastPicture + period + 25000);
        player.reset();
    }
}

// Key frames every 4 s: the readers land on the key frame nearest a time,
// or (".svr") the first at or after it. Every paused seek shows the last
// picture stamped at or before its target, in every format, and the
// channel plays on from there picture by picture: a key frame before the
// target is not taken for a channel fallen behind.
TEST_F(RecordingFixture, SeekBetweenDistantKeyFramesShowsTheTargetAndPlaysOn)
{
    struct Case {
        recwriter::Format format;
        const char *plugin;
        bool grecIndex;
        uint64_t shownUs; // the seek's picture
    } cases[] = {{recwriter::Format::Grec, "libreelfmt_kzw.so", true, 2600000},
                 {recwriter::Format::Grec, "libreelfmt_kzw.so", false, 2600000},
                 {recwriter::Format::H264, "libreelfmt_vrel.so", true, 2600000},
                 {recwriter::Format::Svr, "libreelfmt_zosk.so", true, 2600000}};
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.plugin << (c.grecIndex ? "" : " without index"));
        recwriter::RecordingPlan plan = recwriter::MakePlan(root / ("seek" + std::to_string(index)),
                                                            {2026, 3, 7, 12, index++, 0}, 8, 1);
        plan.keyInterval = 100;
        plan.grecIndex = c.grecIndex;
        plan.width = 176;
        plan.height = 144;
        ASSERT_EQ(Open(recwriter::WriteRecording(c.format, plan), c.plugin), 0);
        player->Pause(1);
        for (int ms : {100, 1000, 2000, 3000, 3500, 3900, 4100}) {
            SCOPED_TRACE(ms);
            Forget();
            SeekAndWait(*player, ms);
            const auto seen = Pictures(0);
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(uint64_t(seen[0].drawn),
                      player->GetEarliestStart() + uint64_t(ms) * 1000 / 40000 * 40000);
        }
        Forget();
        player->Pause(0);
        const uint64_t target = player->GetEarliestStart() + c.shownUs;
        SeekAndWait(*player, 2600);
        auto shown = Pictures(0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(uint64_t(shown[0].drawn), target);
        for (int i = 0; i < 250; ++i) {
            CMulPlayTestPeer::ClockPass(*player, 10);
            CPlayerTestPeer::Step(*player->GetChannel(0));
        }
        shown = Pictures(0);
        ASSERT_GE(shown.size(), 20u);
        for (size_t i = 1; i < shown.size(); ++i) {
            ASSERT_TRUE(shown[i].readable);
            EXPECT_EQ(uint64_t(shown[i].drawn), shown[i].time);
            EXPECT_GE(shown[i].time, target);
            EXPECT_LE(shown[i].time, shown[i - 1].time + 40000) << "a gap after " << i;
        }
        EXPECT_GE(shown.back().time + 40000, player->GetClock());
        Forget();
        player.reset();
    }
}

// A recorder that sets its clock from GPS jumps its stamps inside a
// recording. Every picture plays in order, each at its place on the
// recording's own time line, and play ends once the last one had its time:
// no hour of still picture, nothing lost behind a jump back.
TEST_F(RecordingFixture, PlayPassesOverAJumpOfTheRecordersClock)
{
    struct Case {
        recwriter::Format format;
        const char *plugin;
        int64_t jumpUs;
    } cases[] = {{recwriter::Format::Grec, "libreelfmt_kzw.so", 3600000000},
                 {recwriter::Format::Grec, "libreelfmt_kzw.so", -3600000000},
                 {recwriter::Format::H264, "libreelfmt_vrel.so", 3600000000},
                 {recwriter::Format::H264, "libreelfmt_vrel.so", -3600000000},
                 {recwriter::Format::Svr, "libreelfmt_zosk.so", 3600000000},
                 {recwriter::Format::Svr, "libreelfmt_zosk.so", -3600000000}};
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.plugin << " jump " << c.jumpUs);
        recwriter::RecordingPlan plan = recwriter::MakePlan(root / ("jump" + std::to_string(index)),
                                                            {2026, 3, 7, 13, index++, 0}, 3, 1);
        plan.width = 176;
        plan.height = 144;
        plan.clockJumpAtMs = 1500;
        plan.clockJumpUs = c.jumpUs;
        ASSERT_EQ(Open(recwriter::WriteRecording(c.format, plan), c.plugin), 0);
        EXPECT_EQ(player->GetEarliestStart(), uint64_t(recwriter::VideoStamp(plan, 0)));
        std::atomic<int> ends{0};
        player->SetEndCallBack(&ends, CountEnd);
        PlayChannelZeroUntilTheEnd(ends);
        ASSERT_EQ(ends.load(), 1) << "play did not end within 10 s";
        const std::vector<Shown> shown = Pictures(0);
        const int64_t pictures = recwriter::VideoFrameCount(plan);
        ASSERT_EQ(int64_t(shown.size()), pictures);
        for (int64_t i = 0; i < pictures; ++i) {
            const int64_t own = recwriter::VideoStamp(plan, i);
            ASSERT_TRUE(shown[size_t(i)].readable);
            EXPECT_EQ(shown[size_t(i)].drawn, recwriter::RecorderStamp(plan, own)) << i;
            EXPECT_EQ(shown[size_t(i)].time, uint64_t(own)) << i;
        }
        Forget();
        player.reset();
    }
}

TEST_F(RecordingFixture, CapturesShowTheShownPicture)
{
    ASSERT_EQ(Open(fourChannels), 0);
    SeekAndWait(*player, 2000);
    player->PlayOneFrame(1, 2);
    CPlayerTestPeer::Step(*player->GetChannel(1));
    const Shown shownLast = Pictures(1).back();
    const fs::path bmp = root / "shot.bmp", jpg = root / "shot.jpg";
    player->GetChannel(1)->CaptureBMP(bmp.c_str());
    EXPECT_EQ(player->GetChannel(1)->CaptureJPEG(jpg.c_str()), 1);
    EXPECT_EQ(testmedia::ProbeSize(bmp), "352,288");
    EXPECT_EQ(testmedia::ProbeSize(jpg), "352,288");

    // Luma from the green channel of each picture, then its block rows.
    auto check = [&](const std::vector<uint8_t> &bgr, int stride, bool bottomUp) {
        std::vector<uint8_t> luma(352 * 288);
        for (int row = 0; row < 288; ++row)
            for (int col = 0; col < 352; ++col)
                luma[row * 352 + col] = bgr[(bottomUp ? 287 - row : row) * stride + col * 3 + 1];
        int64_t stamp = 0;
        ASSERT_TRUE(recwriter::DecodeBlockRow(luma.data(), 352, 352, 288, &stamp));
        EXPECT_EQ(uint64_t(stamp), shownLast.time);
    };
    std::ifstream in(bmp, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(file.size(), 54u + 352 * 288 * 3);
    check(std::vector<uint8_t>(file.begin() + 54, file.end()), 352 * 3, true);
    check(testmedia::DecodeJpegBgr(jpg), 352 * 3, false);
}

TEST_F(RecordingFixture, SoundOfEveryCodec)
{
    struct Case {
        const char *name;
        recwriter::AudioKind kind;
        int rate;
        int voiceMode;
    } cases[] = {
        {"G.711 mu-law", recwriter::AudioKind::G711Mu, 8000, 0},
        {"G.711 A-law", recwriter::AudioKind::G711A, 8000, 0},
        {"AAC", recwriter::AudioKind::Aac, 16000, 0},
        {"G.726 40 kbit/s", recwriter::AudioKind::Voice, 8000, recwriter::kVoiceModeG726_40},
        {"IMA ADPCM", recwriter::AudioKind::Voice, 8000, recwriter::kVoiceModeDvi4},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recwriter::RecordingPlan plan = recwriter::MakePlan(
            root / ("sound" + std::to_string(index)), {2026, 3, 7, 10, index++, 0}, 4, 1);
        plan.width = 176;
        plan.height = 144;
        plan.audio = c.kind;
        plan.audioRate = c.rate;
        plan.toneHz = 1000.0;
        if (c.kind == recwriter::AudioKind::Voice)
            plan.voice = recwriter::ChipVoiceEncoder(c.voiceMode);
        ASSERT_EQ(Open(recwriter::WriteGrecRecording(plan)), 0);
        SeekAndWait(*player, 0);
        CPlayer *ch = player->GetChannel(0);
        CMulPlayTestPeer::SetClock(*player, player->GetEnd());
        for (int i = 0; i < 400 && !ch->IsAtEnd(); ++i)
            CPlayerTestPeer::Step(*ch);
        std::vector<int16_t> pcm;
        std::vector<uint8_t> buffer(1280);
        // A frame that yields no sound (the AAC decoder's first) ends a pull
        // early; the next pull goes on with the queue.
        for (int pulls = 0; pulls < 10000 && CPlayerTestPeer::AudioCount(*ch) > 0; ++pulls) {
            const int n = ch->Wave().FillBuffer(buffer.data(), int(buffer.size()));
            pcm.insert(pcm.end(), reinterpret_cast<int16_t *>(buffer.data()),
                       reinterpret_cast<int16_t *>(buffer.data() + n));
        }
        // About the recording's length of sound at its own rate.
        ASSERT_GT(pcm.size(), size_t(c.rate * 3));
        EXPECT_LT(pcm.size(), size_t(c.rate * 4.5));
        // The 1 kHz tone: two zero crossings per period, and clearly audible.
        int crossings = 0, peak = 0;
        const size_t from = pcm.size() / 4, to = from + c.rate;
        for (size_t i = from + 1; i < to; ++i) {
            crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
            peak = std::max(peak, std::abs(int(pcm[i])));
        }
        EXPECT_NEAR(crossings, 2000, 100);
        EXPECT_GT(peak, 2000);
        player.reset();
    }
}
