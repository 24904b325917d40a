#include "MulPlayFixture.h"

#include <array>
#include <numeric>
#include <set>

namespace
{

void EndCounter(int, void *user)
{
    ++*static_cast<int *>(user);
}

void EndReason(int reason, void *user)
{
    static_cast<std::vector<int> *>(user)->push_back(reason);
}

} // namespace

TEST_F(MulPlayFixture, OpenTakesEarliestStartAndLongestReach)
{
    std::vector<std::shared_ptr<FakeRecording>> recs;
    const int offsets[] = {0, 2, 5};
    const int durations[] = {60000, 60000, 50000};
    for (int i = 0; i < 3; ++i) {
        auto rec = MakeRecording(kStart + offsets[i] * 1000000ull, 1);
        rec->info.nDuration = durations[i];
        recs.push_back(rec);
    }
    ASSERT_EQ(Open(recs), 0);
    EXPECT_EQ(player->GetEarliestStart(), kStart);
    EXPECT_EQ(player->GetDuration(), 62000);
    EXPECT_EQ(player->GetEnd(), kStart + 62000000ull);
    FileInfo info = {};
    player->GetFileInfo(&info);
    EXPECT_EQ(info.nDuration, 62000);
    EXPECT_EQ(uint64_t(info.llLastStamp), kStart + 62000000ull);

    // A channel that needs a password fails the whole open.
    auto locked = MakeRecording(kStart, 1);
    locked->openResult = 2;
    EXPECT_EQ(Open({MakeRecording(kStart, 1), locked}), 2);
    EXPECT_EQ(player->GetChannel(0), nullptr);
    EXPECT_EQ(Open({}), 1);
}

TEST_F(MulPlayFixture, AChannelThatDoesNotOpenLeavesItsSlotEmpty)
{
    for (int bad = 0; bad < 4; ++bad) {
        SCOPED_TRACE(bad);
        ClearLogs();
        std::vector<std::shared_ptr<FakeRecording>> recs;
        for (int i = 0; i < 4; ++i)
            recs.push_back(MakeRecording(kStart, 2));
        recs[size_t(bad)]->openResult = 1;
        ASSERT_EQ(Open(recs), 0);
        EXPECT_EQ(player->GetChannelCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(player->GetChannel(i) == nullptr, i == bad) << i;
        EXPECT_EQ(player->GetEarliestStart(), kStart);
        EXPECT_EQ(player->GetDuration(), recs[0]->info.nDuration);
        FileInfo info = {};
        player->GetFileInfo(&info);
        EXPECT_EQ(info.nDuration, recs[0]->info.nDuration);

        // The others play to their end, and the recording ends.
        int ends = 0;
        player->SetEndCallBack(&ends, EndCounter);
        SeekAndWait(*player, 0);
        for (int i = 0; i < 1000 && ends == 0; ++i)
            Run(1);
        EXPECT_EQ(ends, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Pictures(i).empty(), i == bad) << i;
    }

    // With no channel open the open fails.
    auto broken = MakeRecording(kStart, 1);
    broken->openResult = 1;
    EXPECT_EQ(Open({broken, broken}), 1);
    EXPECT_EQ(player->GetChannel(0), nullptr);
}

TEST_F(MulPlayFixture, ClockStepPerRateAndFrameMode)
{
    ASSERT_EQ(OpenChannels(1, 1), 0);
    struct Case {
        int frameMode, rate;
        int64_t deltaUs; // per 100 ms
    } cases[] = {
        {0, 0, 100000},  {0, 1, 200000},  {0, 6, 700000},  {0, 10, 1100000}, {0, 20, 2100000},
        {0, 11, 110000}, {0, 15, 150000}, {0, 19, 190000}, {0, -1, 50000},   {0, -6, 14285},
        {1, 0, -100000}, {1, 4, -100000}, {2, 5, 100000},  {3, 0, 0},        {7, -2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.frameMode << " rate " << c.rate);
        player->SetFrameMode(c.frameMode);
        player->SetPlayRate(c.rate);
        CMulPlayTestPeer::SetClock(*player, kStart + 10000000);
        CMulPlayTestPeer::StepClockBy(*player, 100);
        EXPECT_EQ(int64_t(player->GetClock() - (kStart + 10000000)), c.deltaUs);
    }
}

TEST_F(MulPlayFixture, SlowAndTenthsRatesKeepTheirSpeedOverAMinute)
{
    ASSERT_EQ(OpenChannels(1, 1), 0);
    std::vector<int> rates = {-1, -2, -3, -4, -5, -6};
    for (int r = 11; r <= 19; ++r)
        rates.push_back(r);
    for (int rate : rates) {
        SCOPED_TRACE(rate);
        const double speed = rate < 0 ? 1.0 / (1 - rate) : rate / 10.0;
        player->SetPlayRate(rate);
        CMulPlayTestPeer::SetClock(*player, kStart);
        // A minute of steps as the clock thread takes them: mostly 10 ms,
        // now and then one tick more or less.
        const DWORD steps[] = {10, 10, 11, 10, 9, 10, 10, 12, 8, 10};
        DWORD elapsed = 0;
        for (int i = 0; elapsed < 60000; ++i) {
            CMulPlayTestPeer::StepClockBy(*player, steps[i % 10]);
            elapsed += steps[i % 10];
        }
        const double moved = double(player->GetClock() - kStart);
        EXPECT_NEAR(moved, speed * elapsed * 1000, speed * elapsed * 1000 * 0.01);
    }
}

TEST_F(MulPlayFixture, KeyFrameOnlyRule)
{
    ASSERT_EQ(OpenChannels(2, 1), 0);
    struct Case {
        int frameMode, playMode, selected, minRate, rate, channel;
        bool keyOnly;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, false},  {0, 0, 0, 0, 1, 0, true},   {0, 0, 0, 0, 6, 1, true},
        {0, 0, 0, 0, 15, 0, false}, {0, 0, 0, 0, -3, 0, false}, {0, 0, 0, 3, 3, 0, false},
        {0, 0, 0, 3, 4, 0, true},   {0, 1, 1, 0, 0, 0, true},   {0, 1, 1, 0, 0, 1, false},
        {1, 0, 0, 0, 0, 0, true},   {3, 0, 0, 6, 0, 0, true},   {0, 0, 0, -2, -1, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameMode << " " << c.playMode << " " << c.selected
                                        << " " << c.minRate << " " << c.rate << " " << c.channel);
        player->SetFrameMode(c.frameMode);
        player->SetPlayMode(c.selected, c.playMode);
        player->SetMinPlayRate(c.minRate);
        player->SetPlayRate(c.rate);
        EXPECT_EQ(player->IsKeyFrameOnly(c.channel), c.keyOnly);
    }
    player->SetMinPlayRate(2);
    player->SetMinPlayRate(7); // out of range: kept at 2
    EXPECT_EQ(player->GetMinPlayRate(), 2);
}

// Through slow, tenths and fast rates and back, every picture shows once and
// in order: a rate change passes over no picture and never goes back. Fast
// rates show key frames only; back from them, play goes on from the clock's
// own picture, not from the next key frame.
TEST_F(MulPlayFixture, RateChangesShowEveryPictureInOrder)
{
    ASSERT_EQ(OpenChannels(2, 30), 0);
    SeekAndWait(*player, 2000);
    Run(10);
    const int rates[] = {-1, 0, -3, 0, 11, -2, 0, 1, 0, 3, -1, 0};
    for (int rate : rates) {
        SCOPED_TRACE(testing::Message() << "to rate " << rate);
        const bool keyOnlyBefore = player->IsKeyFrameOnly(0);
        std::array<size_t, 2> before{Pictures(0).size(), Pictures(1).size()};
        const uint64_t clockAtChange = player->GetClock();
        player->SetPlayRate(rate);
        player->WaitForSeeks(); // back to every picture: the seek to the clock's
        Run(60);
        for (int c = 0; c < 2; ++c) {
            const auto shown = Pictures(c);
            ASSERT_GT(shown.size(), before[c]) << "channel " << c;
            for (size_t i = std::max<size_t>(before[c], 1); i < shown.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "channel " << c << ": " << shown[i - 1].number
                                                << " then " << shown[i].number);
                if (player->IsKeyFrameOnly(c)) {
                    EXPECT_GT(shown[i].number, shown[i - 1].number);
                    EXPECT_EQ(shown[i].number % 25, 0);
                } else if (i == before[c] && keyOnlyBefore) {
                    EXPECT_GT(shown[i].number, shown[i - 1].number);
                    EXPECT_LE(shown[i].time, clockAtChange + CPlayer::kDueWindowUs);
                    EXPECT_GE(shown[i].time + 2 * kUsPerFrame, clockAtChange);
                } else {
                    EXPECT_EQ(shown[i].number, shown[i - 1].number + 1);
                }
            }
        }
    }
}

TEST_F(MulPlayFixture, SeekShowsTheKeyFrameAndDeliversOnlyLaterStatus)
{
    ASSERT_EQ(OpenChannels(2, 6), 0);
    player->Pause(1);
    SeekAndWait(*player, 2000);
    int ms = 0;
    player->GetPlayTime(&ms);
    EXPECT_EQ(ms, 2000);
    // The key frame at the target is shown at once, while paused.
    auto shown = Pictures(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].number, 50);
    EXPECT_EQ(shown[0].time, kStart + 2000000);
    EXPECT_EQ(Pictures(1).size(), 1u);

    player->Pause(0);
    Run(150); // 1.5 s
    auto status = Statuses();
    ASSERT_FALSE(status.empty());
    std::set<uint64_t> seen;
    uint64_t last = kStart + 2000000;
    for (const auto &s : status) {
        EXPECT_GT(s.time, last); // later than the target, each stamp once
        EXPECT_TRUE(seen.insert(s.time).second);
        last = s.time;
    }
    // Both channels carry the same stamps: each stamp went out once in all.
    EXPECT_LE(status.back().time, player->GetClock() + CPlayer::kDueWindowUs + 1000);
    // The thread goes on from the picture after the target: every picture
    // is decoded and shown once, in turn.
    auto pics = Pictures(0);
    ASSERT_GE(pics.size(), 30u);
    EXPECT_EQ(pics[1].number, 51);
    for (size_t i = 2; i < pics.size(); ++i)
        EXPECT_EQ(pics[i].number, pics[i - 1].number + 1);

    // The same stamp again is not delivered.
    const size_t before = Statuses().size();
    const uint8_t record[4] = {0, 0, 0, 0};
    player->DeliverStatus(0, record, 4, last);
    EXPECT_EQ(Statuses().size(), before);
}

TEST_F(MulPlayFixture, PicturesDecodedAheadShowInTurnWithTheStatusRecordsBetweenThem)
{
    ASSERT_EQ(OpenChannels(1, 4), 0);
    SeekAndWait(*player, 0);
    ClearLogs();
    int mostAhead = 0;
    for (int i = 0; i < 300; ++i) {
        Run(1);
        mostAhead = std::max(mostAhead, CPlayerTestPeer::DecodedAhead(*player->GetChannel(0)));
    }
    EXPECT_GT(mostAhead, 0);
    std::vector<std::pair<char, int>> seen;
    {
        std::lock_guard<std::mutex> guard(mutex);
        seen = order;
    }
    // Every picture once and in turn, each when due (the seek showed the
    // first); a status record between the picture it follows and the next.
    int lastPicture = 0, statuses = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        if (seen[i].first == 'p') {
            EXPECT_EQ(seen[i].second, lastPicture + 1);
            lastPicture = seen[i].second;
        } else {
            EXPECT_EQ(seen[i].second, lastPicture);
            ++statuses;
        }
    }
    EXPECT_GE(lastPicture, 70);
    EXPECT_GE(statuses, 14);
    for (const auto &p : Pictures(0))
        EXPECT_LE(int64_t(p.time - p.clock), int64_t(CPlayer::kDueWindowUs) + 1000);
}

TEST_F(MulPlayFixture, SingleStepsForwardAndBack)
{
    ASSERT_EQ(OpenChannels(1, 6), 0);
    EXPECT_EQ(player->PlayOneFrame(9, 2), 1); // empty slot: only pauses
    EXPECT_EQ(player->IsPaused(), 1);
    SeekAndWait(*player, 3000);
    // The seek left the picture after the target queued: a step goes to it.
    const uint64_t clock = player->GetClock();
    EXPECT_EQ(player->PlayOneFrame(0, 2), 1);
    EXPECT_EQ(player->GetClock(), clock + kUsPerFrame - CPlayer::kDueWindowUs);

    CPlayer *ch = player->GetChannel(0);
    for (int i = 0; i < 5; ++i)
        CPlayerTestPeer::Step(*ch); // the thread fills and shows what is due
    // Each step shows one picture, however many passes follow; the fifth
    // picture carries a status record behind it.
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        ClearLogs();
        const uint64_t next = ch->PeekNextVideoTime();
        ASSERT_NE(next, 0u);
        EXPECT_EQ(player->PlayOneFrame(0, 2), 1);
        EXPECT_EQ(player->GetClock(), next - CPlayer::kDueWindowUs);
        for (int i = 0; i < 5; ++i)
            CPlayerTestPeer::Step(*ch);
        const auto pics = Pictures(0);
        ASSERT_EQ(pics.size(), 1u);
        EXPECT_LE(pics[0].time, player->GetClock() + CPlayer::kDueWindowUs);
    }

    // Back: to the key frame before the clock, shown at once.
    ClearLogs();
    EXPECT_EQ(player->PlayOneFrame(0, 1), 1);
    EXPECT_EQ(player->GetClock(), kStart + 3000000);
    ASSERT_EQ(Pictures(0).size(), 1u);
    EXPECT_EQ(Pictures(0)[0].number, 75);
    EXPECT_EQ(player->PlayOneFrame(0, 1), 1);
    EXPECT_EQ(player->GetClock(), kStart + 2000000);
    EXPECT_EQ(Pictures(0).back().number, 50);
}

// A reader whose step back hands out the same key frame, not before the
// clock, every time: the step asks no further and leaves the clock.
TEST_F(MulPlayFixture, StepBackStopsWhereTheReaderGivesNoEarlierKey)
{
    auto rec = MakeRecording(kStart, 6);
    for (size_t i = 0; i < rec->frames.size(); ++i) {
        if (rec->frames[i].type == 0 && rec->frames[i].stamp == kStart + 4000000)
            rec->previousKeyStaysAt = i;
    }
    ASSERT_NE(rec->previousKeyStaysAt, SIZE_MAX);
    ASSERT_EQ(Open({rec}), 0);
    SeekAndWait(*player, 3000);
    const uint64_t clock = player->GetClock();
    rec->previousKeySteps = 0;
    EXPECT_EQ(player->PlayOneFrame(0, 1), 1);
    EXPECT_LE(rec->previousKeySteps.load(), 2);
    EXPECT_EQ(player->GetClock(), clock);
}

TEST_F(MulPlayFixture, EveryRatePlaysInOrderAndFastRatesOnlyKeyFrames)
{
    ASSERT_EQ(OpenChannels(2, 10), 0);
    for (int rate = -6; rate <= 6; ++rate) {
        SCOPED_TRACE(rate);
        player->SetPlayRate(0);
        SeekAndWait(*player, 1000);
        player->SetPlayRate(rate);
        ClearLogs();
        const uint64_t startClock = player->GetClock();
        Run(100);
        // Microseconds the clock moves in 100 steps of 10 ms.
        const uint64_t expectedUs = rate > 0   ? 1000000 * uint64_t(rate + 1)
                                    : rate < 0 ? 1000000 / uint64_t(1 - rate)
                                               : 1000000;
        EXPECT_EQ(player->GetClock() - startClock, expectedUs);
        const uint64_t expected = expectedUs / 1000;
        for (int c = 0; c < 2; ++c) {
            auto pics = Pictures(c);
            ASSERT_FALSE(pics.empty());
            for (size_t i = 0; i < pics.size(); ++i) {
                if (i > 0) {
                    EXPECT_GT(pics[i].number, pics[i - 1].number);
                }
                if (rate > 0) {
                    EXPECT_EQ(pics[i].number % 25, 0) << pics[i].number;
                }
                // Due less than a millisecond past the window, also where a
                // status record comes between two pictures.
                EXPECT_LE(int64_t(pics[i].time - pics[i].clock),
                          int64_t(CPlayer::kDueWindowUs) + 1000);
            }
            if (rate <= 0) {
                EXPECT_GE(pics.size(), size_t(expected / 40) - 2);
            }
        }
    }
}

// Turned backward, from a paused seek or while playing forward with the next
// key frame read ahead, the channel shows earlier key frames only, down to
// the file's first; the end comes once that one has been shown, in a
// recording of any length.
TEST_F(MulPlayFixture, BackwardPlayShowsEarlierKeyFramesUntilTheStartAndEndsThere)
{
    struct Case {
        const char *how;
        int seconds;
        int fromMs;
        bool playing;
    };
    const Case cases[] = {{"paused, short", 4, 3500, false}, {"playing, long", 40, 2950, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_EQ(OpenChannels(1, c.seconds), 0);
        struct EndSeen {
            std::function<size_t()> countPictures;
            size_t picturesShown = 0;
            int ends = 0;
        } end{[this] { return Pictures(0).size(); }};
        player->SetEndCallBack(&end, [](int, void *user) {
            auto *seen = static_cast<EndSeen *>(user);
            seen->picturesShown = seen->countPictures();
            ++seen->ends;
        });
        player->Pause(c.playing ? 0 : 1);
        SeekAndWait(*player, c.fromMs);
        Run(c.playing ? 8 : 1); // forward play reads the next key frame ahead
        ClearLogs();
        player->SetFrameMode(1);
        player->WaitForSeeks();
        player->Pause(0);
        for (int i = 0; i < 1000 && end.ends == 0; ++i)
            Run(1);
        Run(20);
        const auto pics = Pictures(0);
        ASSERT_GE(pics.size(), 2u);
        EXPECT_LE(pics.front().number, c.fromMs / 40 + 2);
        for (size_t i = 1; i < pics.size(); ++i)
            EXPECT_LT(pics[i].number, pics[i - 1].number);
        EXPECT_EQ(pics.back().number, 0);
        EXPECT_EQ(end.ends, 1);
        EXPECT_EQ(end.picturesShown, pics.size()) << "ended before the first picture showed";
        player->SetEndCallBack(nullptr, nullptr);
        player.reset();
        ClearLogs();
    }
}

TEST_F(MulPlayFixture, EndCallbackOnceWithinThirtySecondsOfTheEnd)
{
    std::vector<std::shared_ptr<FakeRecording>> recs;
    for (int i = 0; i < 2; ++i) {
        auto rec = MakeRecording(kStart, 2);
        rec->info.nDuration = 60000; // the file says 60 s, its frames last 2 s
        recs.push_back(rec);
    }
    ASSERT_EQ(Open(recs), 0);
    int ends = 0;
    SeekAndWait(*player, 0);
    Run(1, 0);
    CMulPlayTestPeer::SetClock(*player, kStart + 20000000); // 40 s before the end
    for (int i = 0; i < 200; ++i)
        for (int c = 0; c < 2; ++c)
            CPlayerTestPeer::Step(*player->GetChannel(c));
    ASSERT_TRUE(player->GetChannel(0)->IsAtEnd());
    ASSERT_TRUE(player->GetChannel(1)->IsAtEnd());
    EXPECT_EQ(CMulPlayTestPeer::CheckEnd(*player), 0); // no callback registered: the clock runs on
    player->SetEndCallBack(&ends, EndCounter);
    Run(10);
    EXPECT_EQ(ends, 0); // still more than 30 s before the end
    CMulPlayTestPeer::SetClock(*player, kStart + 30000001);
    const uint64_t stopped = player->GetClock();
    Run(50);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->GetClock(), stopped); // the clock stands after the end

    SeekAndWait(*player, 0); // a seek back re-arms it
    Run(1);
    // The time the clock stood at the end is not made up for.
    EXPECT_EQ(player->GetClock(), kStart + 10000);
    CMulPlayTestPeer::SetClock(*player, kStart + 31000000);
    for (int i = 0; i < 200; ++i)
        Run(1);
    EXPECT_EQ(ends, 2);
}

TEST_F(MulPlayFixture, ReadErrorStopsTheClockAtTheLastPictureAndSaysWhy)
{
    // Channel 1's card fails 4 s in; channel 0 could play 10 s.
    std::vector<std::shared_ptr<FakeRecording>> recs = {MakeRecording(kStart, 10),
                                                        MakeRecording(kStart, 10)};
    const auto &frames = recs[1]->frames;
    for (size_t i = 0; i < frames.size() && recs[1]->readErrorAt == SIZE_MAX; ++i)
        if (frames[i].stamp >= kStart + 4000000)
            recs[1]->readErrorAt = i;
    ASSERT_EQ(Open(recs), 0);
    std::vector<int> reasons;
    player->SetEndCallBack(&reasons, EndReason);
    SeekAndWait(*player, 0);
    for (int i = 0; i < 1200 && reasons.empty(); ++i)
        Run(1);
    ASSERT_EQ(reasons, std::vector<int>{CLIPTURN_END_READ_ERROR});
    EXPECT_TRUE(player->GetChannel(1)->ReadFailed());
    ASSERT_FALSE(Pictures(1).empty());
    const uint64_t lastShown = Pictures(1).back().time;
    EXPECT_EQ(lastShown, kStart + 4000000 - kUsPerFrame);
    // The clock stands within a picture's time of the last picture shown.
    const uint64_t stopped = player->GetClock();
    EXPECT_GE(stopped, lastShown);
    EXPECT_LE(stopped, lastShown + kUsPerFrame + 10000);
    Run(100);
    EXPECT_EQ(player->GetClock(), stopped);
    EXPECT_EQ(reasons.size(), 1u);
}

TEST_F(MulPlayFixture, InformationReads)
{
    ASSERT_EQ(OpenChannels(2, 2), 0);
    GpsInfo gps = {};
    EXPECT_EQ(player->GetChannel(0)->ReadFirstGps(3, &gps), 1); // no status in 3 reads
    EXPECT_EQ(player->GetChannel(0)->ReadFirstGps(100, &gps), 0);
    EXPECT_EQ(gps.nValid, 1);
    EXPECT_EQ(gps.wSpeed, 4); // the first status record, after picture 4
    player->ReadInfoFrames();
    // Channel 0 reads on after its first-GPS reads and delivers first; channel
    // 1 carries the same stamps, which are then no longer new.
    auto status = Statuses();
    ASSERT_EQ(status.size(), 9u);
    EXPECT_EQ(status.front().channel, 0);
    EXPECT_EQ(status.front().speed, 9);
    EXPECT_EQ(status.back().speed, 49);
    int w = 0, h = 0;
    player->GetChannel(0)->GetVideoSize(&w, &h);
    EXPECT_EQ(w, 0); // no picture decoded yet
    player->PlayFirstFrame();
    player->GetChannel(0)->GetVideoSize(&w, &h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(Pictures(0).front().number, 0);
}

TEST_F(MulPlayFixture, SlowChannelKeepsUpAndSkipsToAKeyFrameWhenFarBehind)
{
    ASSERT_EQ(OpenChannels(2, 20), 0);
    SeekAndWait(*player, 0);
    ClearLogs();
    auto lastShown = [&](int c) { return Pictures(c).empty() ? kStart : Pictures(c).back().time; };
    auto spread = [&] { return std::llabs(int64_t(lastShown(0) - lastShown(1))); };
    // One clock step of 10 ms; channel 1 gets its pass only every passEvery
    // steps, as a channel whose decoder takes that long per picture.
    auto step = [&](int i, int passEvery) {
        CMulPlayTestPeer::StepClockBy(*player, 10);
        CPlayerTestPeer::Step(*player->GetChannel(0));
        if (i % passEvery == passEvery - 1)
            CPlayerTestPeer::Step(*player->GetChannel(1));
    };

    // Three seconds of a decoder that takes 100 ms per picture.
    for (int i = 0; i < 300; ++i) {
        step(i, 10);
        ASSERT_LE(spread(), 1000000) << "step " << i;
    }
    auto slow = Pictures(1);
    ASSERT_FALSE(slow.empty());
    EXPECT_LT(slow.size(), Pictures(0).size() / 2); // what it passed was not drawn
    for (size_t i = 1; i < slow.size(); ++i)
        EXPECT_GT(slow[i].number, slow[i - 1].number);
    EXPECT_LE(int64_t(slow.back().clock - slow.back().time), int64_t(kUsPerFrame));

    // The load ends: one frame of spread again.
    for (int i = 0; i < 20; ++i)
        step(i, 1);
    EXPECT_LE(spread(), int64_t(kUsPerFrame));

    // A stall of 1.5 s: the channel goes on from the next key frame at or
    // after the clock instead of decoding everything it missed.
    ClearLogs();
    for (int i = 0; i < 150; ++i)
        step(i, 1000);
    const uint64_t clockAfterStall = player->GetClock();
    for (int i = 0; i < 40; ++i)
        step(i, 1);
    slow = Pictures(1);
    ASSERT_FALSE(slow.empty());
    EXPECT_EQ(slow.front().number % 25, 0) << slow.front().number;
    EXPECT_GE(slow.front().time, clockAfterStall);
    EXPECT_LE(spread(), int64_t(kUsPerFrame));
}

TEST_F(MulPlayFixture, ChannelThatCannotCatchUpStillShowsItsKeyFrames)
{
    // Every picture read moves the clock on 42 ms, longer than its
    // interval: the channel never catches up, as on a machine with too
    // little processor time for it. It still shows a picture at every key
    // frame (one a second) or, where it falls too far behind, skips to the
    // next one after the clock.
    auto recording = MakeRecording(kStart, 30);
    ASSERT_EQ(Open({recording}), 0);
    SeekAndWait(*player, 0);
    ClearLogs();
    recording->onRead = [this](int type) {
        if (type == REELFMT_FRAME_VIDEO_KEY || type == REELFMT_FRAME_VIDEO_DELTA)
            CMulPlayTestPeer::AdvanceTime(*player, 42);
    };
    const int64_t until = int64_t(kStart) + 20000000;
    for (int i = 0; int64_t(player->GetClock()) < until; ++i) {
        ASSERT_LT(i, 100000);
        CMulPlayTestPeer::StepClockBy(*player, 10);
        CPlayerTestPeer::Step(*player->GetChannel(0));
    }
    recording->onRead = nullptr;
    const auto shown = Pictures(0);
    int64_t last = int64_t(kStart);
    int keys = 0;
    for (const PictureRecord &p : shown) {
        EXPECT_LE(int64_t(p.clock) - last, 2500000) << "no picture before number " << p.number;
        last = int64_t(p.clock);
        keys += p.number % 25 == 0 ? 1 : 0;
    }
    EXPECT_LE(until - last, 2500000) << "no picture for the last " << (until - last) << " us";
    EXPECT_GE(keys, 10);
}

TEST_F(MulPlayFixture, ChannelThatDecodesTooSlowlyShowsEveryKeyFrame)
{
    // Every picture decoded, shown or not, moves the clock on by longer than
    // its interval: the channel's share of the processors is too small for
    // it, however slow. It still shows every key frame (one a second),
    // within a decode of its time, its pictures in order, and most of what
    // it decodes.
    for (const int decodeMs : {45, 100, 250}) {
        SCOPED_TRACE(decodeMs);
        ASSERT_EQ(Open({MakeRecording(kStart, 30)}), 0);
        CPlayer &channel = *player->GetChannel(0);
        SeekAndWait(*player, 0);
        ClearLogs();
        int decoded = 0;
        CPlayerTestPeer::OnDecoded(channel, [this, decodeMs, &decoded] {
            ++decoded;
            CMulPlayTestPeer::AdvanceTime(*player, DWORD(decodeMs));
        });
        const uint64_t until = kStart + 20000000;
        for (int i = 0; player->GetClock() < until; ++i) {
            ASSERT_LT(i, 100000);
            CMulPlayTestPeer::StepClockBy(*player, 10);
            CPlayerTestPeer::Step(channel);
        }
        CPlayerTestPeer::OnDecoded(channel, nullptr);
        std::vector<int> keys;
        int64_t latest = 0;
        const auto shown = Pictures(0);
        for (size_t i = 0; i < shown.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(shown[i].number, shown[i - 1].number);
            }
            const int second = shown[i].number / 25;
            if (shown[i].number % 25 == 0 && second >= 1 && second <= 19) {
                keys.push_back(second);
                latest = std::max(latest, int64_t(shown[i].clock - shown[i].time));
            }
        }
        // The key frames of seconds 1 to 19.
        std::vector<int> expected(19);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(keys, expected);
        EXPECT_LE(latest, (decodeMs + 10) * 1000);
        // Its processor time goes mostly into pictures shown.
        EXPECT_GE(int(shown.size()) * 2, decoded);
    }
}

TEST_F(MulPlayFixture, ChannelFarBehindWithoutAKeyFrameAheadDecodesOn)
{
    // A stall leaves the channel far behind the clock with no key frame to
    // go on from: near the end of the recording, or where the next one lies
    // further ahead than the queue holds. It decodes on from where it stood,
    // every delta after its reference, catches up and plays to the end.
    struct Case {
        int seconds, gop, stallAtMs, stallMs;
    } cases[] = {{6, 25, 4500, 1200}, {80, 2000, 2000, 1200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        ASSERT_EQ(Open({MakeRecording(kStart, c.seconds, 128, 64, c.gop)}), 0);
        CPlayer &channel = *player->GetChannel(0);
        SeekAndWait(*player, 0);
        while (player->GetClock() < kStart + uint64_t(c.stallAtMs) * 1000) {
            CMulPlayTestPeer::StepClockBy(*player, 10);
            CPlayerTestPeer::Step(channel);
        }
        ClearLogs();
        CMulPlayTestPeer::StepClockBy(*player, DWORD(c.stallMs));
        for (int i = 0; i < 100; ++i) {
            CMulPlayTestPeer::StepClockBy(*player, 10);
            CPlayerTestPeer::Step(channel);
        }
        const auto shown = Pictures(0);
        ASSERT_FALSE(shown.empty());
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_GT(shown[i].number, shown[i - 1].number);
        const int last = c.seconds * 25 - 1;
        const uint64_t due = player->GetClock() + CPlayer::kDueWindowUs - kStart;
        EXPECT_GE(shown.back().number, std::min(last, int(due / kUsPerFrame) - 1));
    }
}

// Key frames five seconds apart, longer than a channel waits before it
// goes to the clock's key frame: that search lands on the key frame shown
// last, which is passed over, not shown again.
TEST_F(MulPlayFixture, KeyFrameOnlyPlayShowsEachKeyFrameOnce)
{
    for (int rate : {1, 3}) {
        SCOPED_TRACE(rate);
        ASSERT_EQ(Open({MakeRecording(kStart, 40, 128, 64, 125)}), 0);
        SeekAndWait(*player, 0);
        player->SetPlayRate(rate);
        ClearLogs();
        Run(800);
        const auto shown = Pictures(0);
        ASSERT_GE(shown.size(), 3u);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].number % 125, 0) << shown[i].number;
            if (i > 0) {
                EXPECT_GT(shown[i].number, shown[i - 1].number);
            }
        }
    }
}

TEST_F(MulPlayFixture, KeyFrameOnlyRatesKeepWithinAKeyFrameIntervalOfTheClock)
{
    // At 7x every picture read moves the clock on 70 ms: a channel reading
    // through all the pictures between its key frames cannot keep up. It
    // shows the key frame at the clock instead of one ever further behind.
    auto recording = MakeRecording(kStart, 120);
    ASSERT_EQ(Open({recording}), 0);
    CPlayer &channel = *player->GetChannel(0);
    SeekAndWait(*player, 0);
    Run(120); // the key-frame interval is known from here
    player->SetPlayRate(6);
    SeekAndWait(*player, 2000);
    ClearLogs();
    recording->onRead = [this](int type) {
        if (type == REELFMT_FRAME_VIDEO_KEY || type == REELFMT_FRAME_VIDEO_DELTA)
            CMulPlayTestPeer::AdvanceTime(*player, 10);
    };
    for (int i = 0; i < 250; ++i) {
        CMulPlayTestPeer::StepClockBy(*player, 10);
        CPlayerTestPeer::Step(channel);
    }
    recording->onRead = nullptr;
    ASSERT_LT(player->GetClock(), player->GetEnd());
    const auto shown = Pictures(0);
    ASSERT_GE(shown.size(), 20u);
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].number);
        EXPECT_EQ(shown[i].number % 25, 0);
        if (i > 0) {
            EXPECT_GT(shown[i].number, shown[i - 1].number);
        }
        // Within a key-frame interval, and what the read of that picture
        // moved the clock on.
        EXPECT_LE(int64_t(shown[i].clock - shown[i].time), 1000000 + 70000);
    }
}
