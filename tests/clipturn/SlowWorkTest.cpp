// Slow work of the engine (a sound device that takes long to close, a seek
// that decodes many pictures, a channel that decodes slower than its
// pictures come) on the real threads: no command waits for it, and what is
// shown stays whole and in order.
#include "MulPlayFixture.h"
#include "ThreadGate.h"
#include "WaitFor.h"
#include "WaveStreamCloser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

// A sound device whose close never ends until the test lets it: the rate
// changes, the sound switch and the stop of a recording (Page Down) all come
// back, and the pictures go on meanwhile.
TEST_F(MulPlayFixture, ASoundDeviceSlowToCloseHoldsUpNoCommandAndNoPicture)
{
    ASSERT_EQ(OpenChannels(2, 20), 0);
    player->Play();
    CPlayer &sound = *player->GetChannel(0);
    ASSERT_EQ(sound.SoundOn(), 0);
    ASSERT_TRUE(WaitFor([] { return TestOutput().pulledBytes.load() > 0; }, kPatience));
    // Commands run on threads of their own; one that waits for the close
    // comes back once the test lets the close end, below.
    std::vector<std::future<void>> commands;
    const auto returnsWhileHeld = [&commands](std::function<void()> command) {
        commands.push_back(std::async(std::launch::async, std::move(command)));
        return commands.back().wait_for(kPatience) == std::future_status::ready;
    };
    Gate closing;
    TestOutput().onWaveStop = [&closing] { closing.Pass(); };
    // However the test ends, the held close ends before the gate goes.
    struct LetCloseEnd {
        Gate &gate;
        ~LetCloseEnd()
        {
            gate.Open();
            CWaveStreamCloser::Instance().WaitUntilClosed();
            TestOutput().onWaveStop = nullptr;
        }
    } letCloseEnd{closing};
    const auto picturesGoOn = [&] {
        const size_t before = Pictures(1).size();
        return WaitFor([&] { return Pictures(1).size() >= before + 5; }, kPatience);
    };

    EXPECT_TRUE(returnsWhileHeld([&] {
        player->SetPlayRate(1);
        player->SetPlayRate(0);
    })) << "rate change";
    EXPECT_TRUE(returnsWhileHeld([&] { sound.SoundOff(); })) << "sound off";
    EXPECT_TRUE(picturesGoOn()) << "after the sound went off";
    EXPECT_TRUE(returnsWhileHeld([&] { EXPECT_EQ(sound.SoundOn(), 0); })) << "sound on again";
    EXPECT_TRUE(returnsWhileHeld([&] { player->Pause(1); })) << "pause";
    EXPECT_TRUE(returnsWhileHeld([&] { player->Pause(0); })) << "resume";
    EXPECT_TRUE(picturesGoOn()) << "with a close under way";
    EXPECT_TRUE(returnsWhileHeld([&] { player->Stop(); })) << "stop";
    EXPECT_TRUE(closing.WaitReached(0ms)) << "no device was closed";
}

// A sound device that does not open until the test lets it (the first sound
// of a desktop session can take a second): the sound switch, Play, a rate
// change, a pause and a stop all come back, and the pictures go on; once
// open, the device plays.
TEST_F(MulPlayFixture, ASoundDeviceSlowToOpenHoldsUpNoCommandAndNoPicture)
{
    ASSERT_EQ(OpenChannels(2, 20), 0);
    CPlayer &sound = *player->GetChannel(0);
    Gate opening;
    TestOutput().onWavePlay = [&opening] { opening.Pass(); };
    struct LetOpenEnd {
        Gate &gate;
        CPlayer &channel;
        ~LetOpenEnd()
        {
            gate.Open();
            CPlayerTestPeer::WaitForSoundDevice(channel);
            TestOutput().onWavePlay = nullptr;
        }
    } letOpenEnd{opening, sound};
    const auto returnsWhileHeld = [](std::function<void()> command) {
        auto done = std::async(std::launch::async, std::move(command));
        return done.wait_for(kPatience) == std::future_status::ready;
    };
    const auto picturesGoOn = [&] {
        const size_t before = Pictures(1).size();
        return WaitFor([&] { return Pictures(1).size() >= before + 5; }, kPatience);
    };

    player->Play();
    EXPECT_TRUE(returnsWhileHeld([&] { EXPECT_EQ(sound.SoundOn(), 0); })) << "sound on";
    ASSERT_TRUE(opening.WaitReached(kPatience)) << "the device was never opened";
    EXPECT_TRUE(picturesGoOn()) << "while the device opens";
    EXPECT_TRUE(returnsWhileHeld([&] {
        player->SetPlayRate(1);
        player->SetPlayRate(0);
    })) << "rate change";
    EXPECT_TRUE(returnsWhileHeld([&] { player->Pause(1); })) << "pause";
    EXPECT_TRUE(returnsWhileHeld([&] { player->Pause(0); })) << "resume";
    EXPECT_TRUE(returnsWhileHeld([&] { player->Stop(); })) << "stop";
    EXPECT_TRUE(returnsWhileHeld([&] { player->Play(); })) << "play again";
    EXPECT_TRUE(picturesGoOn()) << "after play again; awaiting first pictures "
                                << player->IsAwaitingFirstPictures() << ", clock "
                                << player->GetClock();
    // The stop switched the sound off; on again, as the view does after Play.
    EXPECT_TRUE(returnsWhileHeld([&] { EXPECT_EQ(sound.SoundOn(), 0); })) << "sound on again";
    // Let go, the open ends and the sound plays.
    opening.Open();
    ASSERT_TRUE(CPlayerTestPeer::WaitForSoundDevice(sound));
    EXPECT_TRUE(WaitFor([] { return TestOutput().pulledBytes.load() > 0; }, kPatience))
        << "the sound never played";
    player->Stop();
}

// A paused seek across a key-frame interval of slow pictures: the post comes
// back while the seek stands at its first picture, a command from another thread waits at most for
// the picture being decoded, the position read is the target at once, and a newer target stops the
// seek under way; the pictures shown at the end are the newer target's.
TEST_F(MulPlayFixture, ASeekUnderWayHoldsUpNoCommandAndGivesWayToANewerOne)
{
    ASSERT_EQ(OpenChannels(2, 30), 0);
    player->Pause(1);
    SeekAndWait(*player, 0);
    // Each picture decoded counts, per channel, and takes 15 ms; the first
    // after the post waits at the gate, so that the seek is surely under way
    // and far from done when the post is judged.
    std::array<std::atomic<int>, 2> decoded{};
    Gate firstPicture;
    for (int c = 0; c < 2; ++c) {
        CPlayerTestPeer::OnDecoded(*player->GetChannel(c), [&decoded, &firstPicture, c] {
            ++decoded[size_t(c)];
            firstPicture.Pass(kPatience);
            std::this_thread::sleep_for(15ms);
        });
    }
    const auto total = [&decoded] { return decoded[0].load() + decoded[1].load(); };
    // The last picture of a key-frame interval: 24 pictures to decode.
    constexpr int kFirst = 10960;
    constexpr int kNewer = 20960;
    player->SetPlayTime(kFirst);
    // Back from the post while the seek stands at its first picture.
    EXPECT_LE(total(), 2) << "the post waited for the seek";
    ASSERT_TRUE(firstPicture.WaitReached(kPatience));
    int ms = 0;
    player->GetPlayTime(&ms);
    EXPECT_EQ(ms, kFirst);
    firstPicture.Open();
    ASSERT_TRUE(WaitFor([&] { return total() >= 6; }, kPatience));

    // A command waits at most for the picture each channel it touches is
    // decoding, counted in pictures, not in time, so that a loaded machine
    // judges the same. The sound switch reads the sound ahead and opens the
    // device between two of the seek's pictures, which a starved machine
    // stretches: it is judged by not waiting for the seek (24 pictures).
    struct Command {
        const char *name;
        std::function<void()> run;
        bool bothChannels; // else channel 0, the one the command is for
        int pictures;      // at most, in each channel judged
    };
    const Command commands[] = {
        {"pause", [&] { player->Pause(1); }, true, 2},
        {"sound on", [&] { player->GetChannel(0)->SoundOn(); }, false, 12},
        {"sound off", [&] { player->GetChannel(0)->SoundOff(); }, false, 12},
        {"rate", [&] { player->SetPlayRate(2); }, true, 2},
        {"rate back", [&] { player->SetPlayRate(0); }, true, 2},
    };
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        const std::array<int, 2> at{decoded[0].load(), decoded[1].load()};
        command.run();
        for (int c = 0; c < (command.bothChannels ? 2 : 1); ++c)
            EXPECT_LE(decoded[size_t(c)].load() - at[size_t(c)], command.pictures)
                << "channel " << c;
    }

    const std::array<int, 2> beforeNewer{decoded[0].load(), decoded[1].load()};
    player->SetPlayTime(kNewer);
    player->GetPlayTime(&ms);
    EXPECT_EQ(ms, kNewer);
    ClearLogs();
    player->WaitForSeeks();
    // The first seek was stopped: the newer one decoded its own interval
    // (24 pictures in each channel) and little more.
    for (int c = 0; c < 2; ++c)
        EXPECT_LE(decoded[size_t(c)].load() - beforeNewer[size_t(c)], 25 + 1) << c;
    for (int c = 0; c < 2; ++c) {
        const auto shown = Pictures(c);
        ASSERT_FALSE(shown.empty()) << c;
        EXPECT_EQ(shown.back().number, kNewer / 40) << c;
        for (const auto &picture : shown)
            EXPECT_NE(picture.number, kFirst / 40) << c;
        CPlayerTestPeer::OnDecoded(*player->GetChannel(c), nullptr);
    }
    player->GetPlayTime(&ms);
    EXPECT_EQ(ms, kNewer);
}

// Two channels on their threads, one decoding each picture in 60 ms against
// 40 ms pictures, through rate changes between every picture and key frames
// only, tenths and slow rates and back: every picture shown is whole (the
// picture decoded is the one its stamp names) and play never goes back.
TEST_F(MulPlayFixture, RateChangesWithALaggingChannelShowOnlyWholePicturesInOrder)
{
    ASSERT_EQ(OpenChannels(2, 30), 0);
    CPlayerTestPeer::OnDecoded(*player->GetChannel(1), [] { std::this_thread::sleep_for(60ms); });
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return Pictures(1).size() >= 3; }, kPatience));
    struct Change {
        int rate;
        std::chrono::milliseconds hold;
    };
    const Change changes[] = {{1, 300ms}, {0, 150ms}, {1, 500ms},  {0, 300ms}, {2, 200ms},
                              {0, 400ms}, {1, 150ms}, {-1, 300ms}, {0, 250ms}, {12, 300ms},
                              {3, 300ms}, {0, 500ms}, {1, 200ms},  {0, 300ms}};
    for (const Change &change : changes) {
        player->SetPlayRate(change.rate);
        std::this_thread::sleep_for(change.hold);
    }
    player->Stop();
    player->WaitForSeeks(); // the last seek to the clock decodes with the hook
    for (int c = 0; c < 2; ++c) {
        const auto shown = Pictures(c);
        ASSERT_GE(shown.size(), 3u) << c;
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "channel " << c << ", picture " << i);
            EXPECT_EQ(shown[i].time, kStart + uint64_t(shown[i].number) * kUsPerFrame)
                << "stamped #" << (shown[i].time - kStart) / kUsPerFrame << ", reads #"
                << shown[i].number;
            if (i > 0) {
                EXPECT_GE(shown[i].number, shown[i - 1].number)
                    << "went back from #" << shown[i - 1].number;
            }
        }
    }
    CPlayerTestPeer::OnDecoded(*player->GetChannel(1), nullptr);
}

// Play after Stop starts the recording again, pictures and clock together;
// the first picture during play does the same.
TEST_F(MulPlayFixture, PlayAfterStopAndFirstPictureDuringPlayStartAgainWithTheClock)
{
    ASSERT_EQ(OpenChannels(2, 10), 0);
    for (const char *how : {"play after stop", "first picture during play"}) {
        SCOPED_TRACE(how);
        player->Play();
        ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() >= 25; }, kPatience));
        ClearLogs();
        if (how[0] == 'p') {
            player->Stop();
            player->Play();
            // Until the first pictures are shown the clock stands at the start.
            EXPECT_LE(player->GetClock(), kStart);
        } else {
            player->PlayFirstFrame();
            player->WaitForSeeks();
        }
        ASSERT_TRUE(WaitFor([&] { return Pictures(0).size() >= 15; }, kPatience));
        for (int c = 0; c < 2; ++c) {
            // Passes before the seek thread got to the channels drew on from
            // the old place: what counts begins with the first picture.
            const auto all = Pictures(c);
            const auto first = std::find_if(all.begin(), all.end(),
                                            [](const PictureRecord &p) { return p.number == 0; });
            ASSERT_NE(first, all.end()) << c;
            const std::vector<PictureRecord> shown(first, all.end());
            for (size_t i = 1; i < shown.size(); ++i) {
                EXPECT_GT(shown[i].number, shown[i - 1].number) << c;
                // Shown in its time, not passed over behind a clock that
                // went on from the old place.
                EXPECT_LE(int64_t(shown[i].clock - shown[i].time), 500000) << c;
            }
        }
        player->Stop();
    }
}
