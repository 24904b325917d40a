// The player with its clock and channel threads running, and under control
// calls from another thread (run this suite under TSan).
#include "MulPlayFixture.h"
#include "TempFolder.h"
#include "ThreadGate.h"
#include "WaitFor.h"
#include "WaveStreamCloser.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace
{

void CountEnd(int, void *user)
{
    ++*static_cast<std::atomic<int> *>(user);
}

} // namespace

TEST_F(MulPlayFixture, FourChannelsPlayPauseAndResumeOnTheirThreads)
{
    ASSERT_EQ(OpenChannels(4, 4), 0);
    player->Play();
    player->GetChannel(0)->SoundOn();
    ASSERT_TRUE(WaitFor([&] { return Pictures(3).size() >= 10; }, kPatience));
    // The clock stands from the pause on.
    player->Pause(1);
    const uint64_t paused = player->GetClock();
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(player->GetClock(), paused);
    // The pause was not counted: the clock resumes from where it stood. The
    // first reading that moved is taken, not one after a wait a busy machine
    // may stretch.
    const auto resumedAt = std::chrono::steady_clock::now();
    player->Pause(0);
    uint64_t resumed = paused;
    ASSERT_TRUE(WaitFor([&] { return (resumed = player->GetClock()) > paused; }, kPatience));
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - resumedAt);
    EXPECT_LE(resumed - paused, uint64_t(waited.count()));
    player->Stop();
    for (int c = 0; c < 4; ++c) {
        auto pics = Pictures(c);
        ASSERT_FALSE(pics.empty()) << c;
        for (size_t i = 1; i < pics.size(); ++i) {
            // A picture is passed over only by a channel that fell behind
            // (a slow machine, a sanitizer build), and it catches up: the
            // one it shows is not far behind the clock (the clock moves on
            // while a slow build decodes, hence the margin).
            EXPECT_GT(pics[i].number, pics[i - 1].number) << c;
            if (pics[i].number != pics[i - 1].number + 1) {
                EXPECT_LE(int64_t(pics[i].clock - pics[i].time), 500000) << c;
            }
            EXPECT_LE(int64_t(pics[i].time - pics[i].clock),
                      int64_t(CPlayer::kDueWindowUs) + 1000 + int64_t(kUsPerFrame));
        }
    }
    EXPECT_GT(TestOutput().pulledBytes.load(), 0);
}

TEST_F(MulPlayFixture, ChannelThreadsSleepUntilTheirNextPictureIsDue)
{
    ASSERT_EQ(OpenChannels(4, 10), 0);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return Pictures(3).size() >= 5; }, kPatience));
    auto passes = [&] {
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += CPlayerTestPeer::Passes(*player->GetChannel(c));
        return sum;
    };
    // Two seconds of clock at 25 pictures a second: about 50 passes per
    // channel, against 200 for a thread that looks every 10 ms. A busy
    // machine makes fewer passes, never more.
    int before = passes();
    uint64_t clock = player->GetClock();
    ASSERT_TRUE(WaitFor([&] { return player->GetClock() >= clock + 2000000; }, 20000ms));
    EXPECT_LE(passes() - before, 4 * 75);
    // Paused, a channel wakes only to redraw its window.
    player->Pause(1);
    before = passes();
    const auto pausedAt = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pausedAt).count();
    EXPECT_LE(passes() - before, 4 * (int(seconds * 2) + 3));
    player->Stop();
}

// Play starts the channels one after another, then the clock. A channel
// whose thread looked before the clock ran saw no picture due and slept until
// its next redraw, half a second in, while the others played. A slow medium
// (each channel takes 30 ms to go back to its start) makes that certain, in
// every round; a busy machine that keeps a thread from running that long does
// so now and then, so a round without a gap is enough.
TEST_F(MulPlayFixture, EveryChannelPlaysFromTheStart)
{
    std::string gaps;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::shared_ptr<FakeRecording>> recordings;
        for (int c = 0; c < 9; ++c) {
            recordings.push_back(MakeRecording(kStart, 4));
            recordings.back()->seekBeginMs = 30;
        }
        ClearLogs();
        ASSERT_EQ(Open(recordings), 0);
        player->Play();
        const uint64_t until = kStart + 800000;
        ASSERT_TRUE(WaitFor([&] { return player->GetClock() >= until; }, 10000ms));
        player->Stop();
        gaps.clear();
        for (int c = 0; c < 9; ++c) {
            uint64_t lastClock = kStart;
            for (const PictureRecord &picture : Pictures(c)) {
                if (picture.clock > until)
                    break;
                // A frame is 40 ms; the margin is for a busy machine.
                if (picture.clock - std::min(picture.clock, lastClock) > 300000u) {
                    gaps += "channel " + std::to_string(c) + ": no picture from clock " +
                            std::to_string(int64_t(lastClock - kStart)) + " us\n";
                }
                lastClock = picture.clock;
            }
            if (lastClock < kStart + 500000)
                gaps +=
                    "channel " + std::to_string(c) + ": no picture after the first half second\n";
        }
        if (gaps.empty())
            return;
    }
    ADD_FAILURE() << "in every round:\n" << gaps;
}

// The first decode and draw of a channel take a while; here channel 3's first
// read takes half a second, and time goes on meanwhile. The clock waits for
// every channel's first picture and runs from there: each channel shows every
// picture from its first, none before it is due.
TEST_F(MulPlayFixture, PlayShowsEveryChannelsFirstPictureBeforeTheClockRuns)
{
    std::vector<std::shared_ptr<FakeRecording>> recordings;
    for (int c = 0; c < 4; ++c)
        recordings.push_back(MakeRecording(kStart, 2));
    recordings[3]->firstReadMs = 500;
    ASSERT_EQ(Open(recordings), 0);
    CMulPlayTestPeer::UseManualTime(*player);
    player->Play();
    player->GetChannel(0)->SoundOn();
    CMulPlayTestPeer::AdvanceTime(*player, 300);
    auto lastShown = [&](int c) {
        const auto pics = Pictures(c);
        return pics.empty() ? -1 : pics.back().number;
    };
    auto allShown = [&](int number) {
        for (int c = 0; c < 4; ++c)
            if (lastShown(c) < number)
                return false;
        return true;
    };
    ASSERT_TRUE(WaitFor([&] { return allShown(0); }, 10000ms));
    // The clock thread lets the clock go once it sees the last of them; time
    // stepped before that would not move it, and no step would wait for a
    // picture.
    ASSERT_TRUE(WaitFor([&] { return !player->IsAwaitingFirstPictures(); }, 10000ms));
    // Then the clock in steps of 10 ms, each once the channels show what it
    // makes due (a picture is due from the due window before its time).
    for (int step = 0; step < 40; ++step) {
        CMulPlayTestPeer::AdvanceTime(*player, 10);
        const uint64_t clock = player->GetClock() + CPlayer::kDueWindowUs;
        const int due = clock < kStart ? 0 : int((clock - kStart) / kUsPerFrame);
        ASSERT_TRUE(WaitFor([&] { return allShown(due); }, 10000ms)) << "step " << step;
    }
    player->Stop();
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const auto pics = Pictures(c);
        ASSERT_GE(pics.size(), 10u);
        std::vector<int> numbers, expected;
        for (const PictureRecord &picture : pics) {
            expected.push_back(int(numbers.size()));
            numbers.push_back(picture.number);
            EXPECT_LE(int64_t(picture.time - picture.clock), int64_t(CPlayer::kDueWindowUs))
                << "picture " << picture.number << " shown early";
        }
        EXPECT_EQ(numbers, expected) << "pictures passed over";
    }
}

// Stop while the clock still waits for a channel's first picture (the user
// stops or turns to another file at once after opening it): the clock thread
// looks at every channel's thread while they are stopped. Channel 1's first
// read here is held until the stop has begun. A fault shows under TSan.
TEST_F(MulPlayFixture, StopWhileTheClockWaitsForTheFirstPictures)
{
    auto slow = MakeRecording(kStart, 2);
    ASSERT_EQ(Open({MakeRecording(kStart, 2), slow}), 0);
    Gate gate;
    gate.HoldFirstRead(*slow);
    player->Play();
    ASSERT_TRUE(gate.WaitReached(10s));
    ASSERT_TRUE(WaitFor([&] { return !Pictures(0).empty(); }, 10000ms));
    EXPECT_TRUE(player->IsAwaitingFirstPictures());
    auto stopped = std::async(std::launch::async, [&] { player->Stop(); });
    gate.Open();
    stopped.get();
    EXPECT_FALSE(player->GetChannel(0)->IsRunning());
    EXPECT_FALSE(player->GetChannel(1)->IsRunning());
    slow->onRead = nullptr;
}

// On a slow machine a first decode can take longer than the clock waits for a
// slow channel. While no channel shows anything the clock stands, so that the
// recording starts at its first picture; once one channel shows, a slow one
// holds the others up only so long. The first read of the slow channel here
// is held past that wait.
TEST_F(MulPlayFixture, ClockStandsUntilAnyChannelShowsAndForASlowOneOnlySoLong)
{
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::vector<std::shared_ptr<FakeRecording>> recordings;
        for (int c = 0; c < channels; ++c)
            recordings.push_back(MakeRecording(kStart, 2));
        auto slow = recordings.back();
        ASSERT_EQ(Open(recordings), 0);
        Gate gate;
        gate.HoldFirstRead(*slow);
        player->Play();
        ASSERT_TRUE(gate.WaitReached(10s));
        if (channels == 1) {
            std::this_thread::sleep_for(CMulPlay::kFirstPictureWait + 500ms);
            EXPECT_TRUE(player->IsAwaitingFirstPictures()) << "the clock ran before any picture";
        } else {
            EXPECT_TRUE(WaitFor([&] { return !player->IsAwaitingFirstPictures(); }, 20s))
                << "a slow channel held the clock";
        }
        gate.Open();
        ASSERT_TRUE(WaitFor([&] { return !Pictures(channels - 1).empty(); }, 10s));
        if (channels == 1) {
            EXPECT_EQ(Pictures(0).front().number, 0);
        }
        player->Stop();
        slow->onRead = nullptr;
        player->CloseAll();
    }
}

// Sound switched on while the channel's thread is busy with a picture does
// not wait for that picture: the picture callback here holds the thread's
// first decode until the switch has returned.
// The switch has read the sound ahead meanwhile.
TEST_F(MulPlayFixture, SoundOnDoesNotWaitForAPictureBeingDecoded)
{
    Gate gate;
    auto holdPicture = [](int, const uint8_t *, int, const uint8_t *, const uint8_t *, int, int,
                          int, uint32_t, uint32_t, int, void *user) {
        static_cast<Gate *>(user)->Pass();
        return 0;
    };
    ASSERT_EQ(OpenChannels(1, 4), 0);
    CPlayer &channel = *player->GetChannel(0);
    channel.SetDecCallBack(&gate, holdPicture);
    player->Play();
    ASSERT_TRUE(gate.WaitReached(kPatience));
    auto switched = std::async(std::launch::async, [&] { return channel.SoundOn(); });
    const bool returned = switched.wait_for(kPatience) == std::future_status::ready;
    const uint64_t soundRead = CPlayerTestPeer::LastSoundRead(channel);
    const uint64_t clock = player->GetClock();
    gate.Open();
    EXPECT_TRUE(returned) << "the sound switch waited for the decode";
    EXPECT_EQ(switched.get(), 0);
    EXPECT_TRUE(channel.IsSoundOn());
    EXPECT_GE(soundRead, clock + CPlayer::kSoundReadAheadUs);
    player->Stop();
}

// The sound device may take a while to open (the first sound of a process):
// the channel shows its pictures on meanwhile. Here the device opens only
// once the channel has shown five more pictures.
TEST_F(MulPlayFixture, ChannelPlaysOnWhileItsSoundDeviceOpens)
{
    Gate gate;
    ASSERT_EQ(OpenChannels(1, 4), 0);
    CPlayer &channel = *player->GetChannel(0);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() >= 2; }, kPatience));
    TestOutput().onWavePlay = [&gate] { gate.Pass(); };
    auto switched = std::async(std::launch::async, [&] { return channel.SoundOn(); });
    ASSERT_TRUE(gate.WaitReached(kPatience));
    const size_t before = Pictures(0).size();
    const bool playedOn = WaitFor([&] { return Pictures(0).size() >= before + 5; }, kPatience);
    gate.Open();
    EXPECT_TRUE(playedOn) << "the channel stood while its sound device opened";
    EXPECT_EQ(switched.get(), 0);
    player->Stop();
    TestOutput().onWavePlay = nullptr;
}

// The view switches the sound on right after Play: the device may still be
// opening when the first pictures come, and the clock thread then resumes
// the sound. Neither that nor a pause waits for the device, and the sound
// channel plays on beside the other.
TEST_F(MulPlayFixture, SoundDeviceOpeningAcrossTheFirstPicturesHoldsNothingUp)
{
    Gate gate;
    ASSERT_EQ(OpenChannels(2, 4), 0);
    CPlayer &channel = *player->GetChannel(0);
    TestOutput().onWavePlay = [&gate] { gate.Pass(); };
    player->Play();
    auto switched = std::async(std::launch::async, [&] { return channel.SoundOn(); });
    ASSERT_TRUE(gate.WaitReached(kPatience));
    const bool bothPlayed =
        WaitFor([&] { return Pictures(0).size() >= 5 && Pictures(1).size() >= 5; }, kPatience);
    auto paused = std::async(std::launch::async, [&] { player->Pause(1); });
    const bool pauseReturned = paused.wait_for(kPatience) == std::future_status::ready;
    gate.Open();
    EXPECT_TRUE(bothPlayed) << "channel 0 showed " << Pictures(0).size() << ", channel 1 "
                            << Pictures(1).size() << " while the device opened";
    EXPECT_TRUE(pauseReturned) << "the pause waited for the sound device";
    EXPECT_EQ(switched.get(), 0);
    EXPECT_TRUE(channel.IsSoundOn());
    ASSERT_TRUE(CPlayerTestPeer::WaitForSoundDevice(channel));
    EXPECT_EQ(TestOutput().wavesRunning.load(), 1);
    player->Stop();
    TestOutput().onWavePlay = nullptr;
}

// Reading the first position moves the file: on a playing channel it would
// take its pictures away.
TEST_F(MulPlayFixture, FirstPositionIsNotReadFromAPlayingChannel)
{
    ASSERT_EQ(OpenChannels(1, 4), 0);
    CPlayer &channel = *player->GetChannel(0);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() >= 3; }, kPatience));
    GpsInfo gps{};
    EXPECT_EQ(channel.ReadFirstGps(100, &gps), 1);
    ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() >= 30; }, kPatience));
    player->Stop();
    // The reader went on where it was: no picture again, none skipped ahead
    // (a channel starved on a loaded machine passes pictures over only to
    // keep up with the clock).
    const std::vector<PictureRecord> shown = Pictures(0);
    for (size_t i = 1; i < shown.size(); ++i) {
        ASSERT_GT(shown[i].number, shown[i - 1].number) << "at picture " << i;
        if (shown[i].number != shown[i - 1].number + 1) {
            EXPECT_LE(int64_t(shown[i].clock - shown[i].time), 500000) << "at picture " << i;
        }
    }
    EXPECT_EQ(channel.ReadFirstGps(100, &gps), 0);
}

// A channel held up for a second and a half while the clock runs on (a
// step lock held, as a slow device open once did) catches up: whatever it
// passes over, every picture it shows after is whole and none goes back.
// Skipping, it lands on a key frame; a delta after a gap was decoded in
// turn and only not drawn (a machine loaded besides makes it late again).
TEST_F(MulPlayFixture, AChannelBackFromAStallShowsOnlyWholePicturesInOrder)
{
    ASSERT_EQ(OpenChannels(2, 6), 0);
    CPlayer &channel = *player->GetChannel(0);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() >= 5; }, kPatience));
    {
        std::unique_lock<CMutexLock> stalled(channel.StepLock());
        const size_t other = Pictures(1).size();
        ASSERT_TRUE(WaitFor([&] { return Pictures(1).size() >= other + 37; }, kPatience));
    }
    const size_t before = Pictures(0).size();
    ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() >= before + 30; }, kPatience));
    player->Stop();
    const auto shown = Pictures(0);
    for (size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(shown[i].number, 0) << "a broken picture";
        EXPECT_GT(shown[i].number, shown[i - 1].number)
            << shown[i - 1].number << " then " << shown[i].number;
    }
}

// A paused seek shows the last picture at or before its target and nothing
// after it, though the next lies within the due window; play goes on from
// the picture after it.
TEST_F(MulPlayFixture, PausedSeekShowsTheTargetsPictureAndHoldsIt)
{
    ASSERT_EQ(OpenChannels(2, 6), 0);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() >= 3; }, kPatience));
    player->Pause(1);
    // A pass that was under way at the pause may still draw a picture due
    // then; a first paused seek waits for it (it takes the step locks) and
    // leaves nothing due, so that what each seek below shows is its own.
    SeekAndWait(*player, 1000);
    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto shown = Pictures(c);
                return !shown.empty() && shown.back().number == 1000 / 40;
            },
            kPatience));
    }
    for (int ms : {2030, 2010, 3990}) {
        SCOPED_TRACE(ms);
        ClearLogs();
        SeekAndWait(*player, ms);
        std::this_thread::sleep_for(300ms);
        for (int c = 0; c < 2; ++c) {
            const auto shown = Pictures(c);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].number, ms / 40);
        }
    }
    ClearLogs();
    player->Pause(0);
    ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() >= 5; }, kPatience));
    player->Stop();
    const auto shown = Pictures(0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].number, 3990 / 40 + 1);
    // A channel starved on a loaded machine passes pictures over to keep up
    // with the clock; the one it shows then is not far behind the clock.
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i].number, shown[i - 1].number);
        if (shown[i].number != shown[i - 1].number + 1) {
            EXPECT_LE(int64_t(shown[i].clock - shown[i].time), 500000) << shown[i].number;
        }
    }
}

// The sound switches and a rate change from two threads: here the rate
// change starts the stream again and is held while its device opens, and the
// sound is switched off meanwhile. The stream plays exactly while the switch
// says so, and one that plays is not started again under its pull.
TEST_F(MulPlayFixture, SoundSwitchWhileTheDeviceOpensAndRateChanges)
{
    ASSERT_EQ(OpenChannels(1, 4), 0);
    CPlayer &channel = *player->GetChannel(0);
    SeekAndWait(*player, 0);
    Gate gate;
    TestOutput().onWavePlay = [&gate] { gate.Pass(); };
    auto on = std::async(std::launch::async, [&] { return channel.SoundOn(); });
    ASSERT_TRUE(gate.WaitReached(10s));
    auto off = std::async(std::launch::async, [&] { return channel.SoundOff(); });
    // Returns at once unless it waits for the device to open.
    off.wait_for(200ms);
    gate.Open();
    EXPECT_EQ(on.get(), 0);
    EXPECT_EQ(off.get(), 0);
    TestOutput().onWavePlay = nullptr;
    EXPECT_FALSE(channel.IsSoundOn());
    ASSERT_TRUE(CPlayerTestPeer::WaitForSoundDevice(channel));
    CWaveStreamCloser::Instance().WaitUntilClosed();
    EXPECT_EQ(TestOutput().wavesRunning.load(), 0);

    ASSERT_EQ(channel.SoundOn(), 0);
    ASSERT_TRUE(WaitFor([] { return TestOutput().pulledBytes.load() > 0; }, 10000ms));
    const int plays = TestOutput().wavePlays.load();
    player->SetPlayRate(1);
    player->SetPlayRate(0);
    EXPECT_EQ(TestOutput().wavePlays.load(), plays);
    EXPECT_EQ(TestOutput().wavesRunning.load(), 1);
}

TEST_F(MulPlayFixture, EndCallbackExactlyOnceOnThreads)
{
    ASSERT_EQ(OpenChannels(4, 1), 0);
    std::atomic<int> ends{0};
    player->SetEndCallBack(&ends, CountEnd);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return ends.load() == 1; }, kPatience));
    const uint64_t clock = player->GetClock();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(player->GetClock(), clock);
    player->Stop();
    player->CloseAll();
}

TEST_F(MulPlayFixture, ControlFromAnotherThreadWhilePlaying)
{
    ASSERT_EQ(OpenChannels(4, 6), 0);
    std::atomic<int> ends{0};
    player->Play();
    const TempFolder folder;
    const std::string shot = (folder.Root() / "stress").string();
    std::thread controller([&] {
        std::mt19937 rng(7);
        const auto until = std::chrono::steady_clock::now() + 1500ms;
        while (std::chrono::steady_clock::now() < until) {
            const int channel = int(rng() % 4);
            switch (rng() % 12) {
            case 0:
                player->SetPlayRate(int(rng() % 13) - 6);
                break;
            case 1:
                player->SetPlayRate(11 + int(rng() % 9));
                break;
            case 2:
                player->SetFrameMode(int(rng() % 3));
                break;
            case 3:
                player->SetPlayMode(channel, int(rng() % 2));
                player->SetMinPlayRate(int(rng() % 7));
                break;
            case 4:
                player->Pause(int(rng() % 2));
                break;
            case 5:
                if (rng() % 2)
                    player->GetChannel(channel)->SoundOn();
                else
                    player->GetChannel(channel)->SoundOff();
                break;
            case 6:
                if (rng() % 2)
                    player->SetBFrameCallBack(this, &MulPlayFixture::OnStatus);
                else
                    player->SetBFrameCallBack(nullptr, nullptr);
                player->SetEndCallBack(&ends, rng() % 2 ? CountEnd : nullptr);
                break;
            case 7:
                player->SetPlayTime(int(rng() % 6000));
                break;
            case 8:
                player->PlayOneFrame(channel, 1 + int(rng() % 2));
                break;
            case 9:
                if (rng() % 2)
                    player->GetChannel(channel)->SetDecCallBack(this, &MulPlayFixture::OnPicture);
                else
                    player->GetChannel(channel)->SetDecCallBack(nullptr, nullptr);
                break;
            case 10:
                player->GetChannel(channel)->CaptureBMP((shot + ".bmp").c_str());
                player->GetChannel(channel)->CaptureJPEG((shot + ".jpg").c_str());
                break;
            default: {
                int w, h, ms;
                player->GetChannel(channel)->GetVideoSize(&w, &h);
                player->GetPlayTime(&ms);
                break;
            }
            }
            std::this_thread::sleep_for(2ms);
        }
    });
    controller.join();
    player->Stop();
    player->SetFrameMode(0);
    player->SetPlayRate(0);
    player->Pause(0);
    SeekAndWait(*player, 0);
    player->Play();
    ClearLogs();
    for (int c = 0; c < 4; ++c)
        player->GetChannel(c)->SetDecCallBack(this, &MulPlayFixture::OnPicture);
    EXPECT_TRUE(WaitFor([&] { return Pictures(2).size() >= 3; }, kPatience));
    player->CloseAll();
}

// A day folder played on by itself, as the view does it: each recording's
// end callback posts a message, and the controlling thread stops that
// recording, opens the next, plays it at the rate it had and switches the
// sound on. Through hundreds of short recordings every one plays to its end
// and hands over to the next; none is left standing.
TEST_F(MulPlayFixture, PlayRunsOnThroughHundredsOfShortRecordings)
{
    constexpr int kRecordings = 200;
    constexpr int kPictures = 4;
    struct Ends {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<int> posted; // the generation of each end message
    } ends;
    struct EndUser {
        Ends *ends;
        int generation;
    };
    auto onEnd = [](int, void *user) {
        auto *end = static_cast<EndUser *>(user);
        std::lock_guard<std::mutex> guard(end->ends->mutex);
        end->ends->posted.push_back(end->generation);
        end->ends->changed.notify_all();
    };
    std::vector<EndUser> users(kRecordings);
    for (int i = 0; i < kRecordings; ++i) {
        SCOPED_TRACE(i);
        const uint64_t start = kStart + uint64_t(i) * 10000000;
        std::vector<std::shared_ptr<FakeRecording>> channels;
        for (int c = 0; c < 2; ++c) {
            auto recording = MakeRecording(start, 1);
            // Pictures, their sound and status records of the first few pictures.
            std::erase_if(recording->frames, [&](const FakeFrame &f) {
                return f.stamp >= start + kPictures * kUsPerFrame;
            });
            recording->info.nDuration = int((kPictures - 1) * kUsPerFrame / 1000);
            recording->info.llLastStamp = INT64(start + (kPictures - 1) * kUsPerFrame);
            channels.push_back(recording);
        }
        if (player)
            player->Stop();
        ASSERT_EQ(Open(channels), 0);
        users[size_t(i)] = {&ends, i};
        player->SetEndCallBack(&users[size_t(i)], onEnd);
        player->Play();
        player->SetPlayRate(0);
        player->GetChannel(0)->SoundOn();
        std::unique_lock<std::mutex> wait(ends.mutex);
        const bool ended = ends.changed.wait_for(wait, kPatience, [&] {
            return std::find(ends.posted.begin(), ends.posted.end(), i) != ends.posted.end();
        });
        ASSERT_TRUE(ended) << "clock " << player->GetClock() - start << " us into the recording";
        EXPECT_EQ(std::count(ends.posted.begin(), ends.posted.end(), i), 1);
    }
    player->Stop();
    // Each channel drew its recordings (a starved one passes pictures over
    // to keep up, but not whole recordings).
    for (int c = 0; c < 2; ++c) {
        std::set<uint64_t> drawn;
        for (const PictureRecord &picture : Pictures(c))
            drawn.insert((picture.time - kStart) / 10000000);
        EXPECT_GE(drawn.size(), size_t(kRecordings) * 95 / 100) << "channel " << c;
    }
}
