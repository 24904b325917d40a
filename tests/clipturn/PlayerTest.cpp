#include "MulPlayFixture.h"
#include "WaitFor.h"
#include "WaveStreamCloser.h"

namespace
{

FileFrame Record(int type, uint64_t stamp, const std::vector<uint8_t> &data)
{
    FileFrame f = {};
    f.dwTimeLow = uint32_t(stamp);
    f.dwTimeHigh = uint32_t(stamp >> 32);
    f.pData = const_cast<BYTE *>(data.data());
    f.dwLength = DWORD(data.size());
    f.dwType = DWORD(type);
    return f;
}

} // namespace

TEST_F(MulPlayFixture, DueUpToFiftyMillisecondsAhead)
{
    ASSERT_EQ(OpenChannels(1, 1), 0);
    CPlayer *ch = player->GetChannel(0);
    const std::vector<uint8_t> data(10, 0);
    struct Case {
        int frameMode;
        int64_t aheadUs;
        bool due;
    };
    constexpr int64_t window = CPlayer::kDueWindowUs;
    const Case cases[] = {
        {0, window, true}, {0, window + 999, true}, {0, window + 1000, false}, {0, -1, true},
        {1, 1, true},      {1, 0, false},           {1, -40000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameMode << " " << c.aheadUs);
        ch->FlushQueues();
        CPlayerTestPeer::Push(*ch,
                              Record(2, kStart, data)); // other queues and types are passed over
        CPlayerTestPeer::Push(*ch, Record(1, kStart + 10000000, data));
        player->SetFrameMode(c.frameMode);
        CMulPlayTestPeer::SetClock(*player, uint64_t(int64_t(kStart + 10000000) - c.aheadUs));
        EXPECT_EQ(CPlayerTestPeer::IsDue(*ch), c.due);
    }
    player->SetFrameMode(0);
    ch->FlushQueues();
    CPlayerTestPeer::Push(*ch, Record(7, kStart, data)); // only frames of other types: emptied
    EXPECT_FALSE(CPlayerTestPeer::IsDue(*ch));
    EXPECT_EQ(CPlayerTestPeer::VideoCount(*ch), 0);
}

TEST_F(MulPlayFixture, PushSplitsVoiceFramesAndSkipsOversizedFrames)
{
    ASSERT_EQ(OpenChannels(1, 1), 0);
    CPlayer *ch = player->GetChannel(0);
    struct Case {
        uint8_t third;
        int entries;
    } cases[] = {{40, 2}, {42, 1}, {82, 1}, {84, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.third));
        ch->FlushQueues();
        std::vector<uint8_t> voice(168, 0);
        voice[1] = 0x01;
        voice[2] = c.third;
        CPlayerTestPeer::Push(*ch, Record(2, kStart, voice));
        EXPECT_EQ(CPlayerTestPeer::AudioCount(*ch), c.entries);
    }
    ch->FlushQueues();
    CPlayerTestPeer::Push(
        *ch, Record(0, kStart, std::vector<uint8_t>(CPlayer::kDecodeBufferBytes + 1, 0)));
    CPlayerTestPeer::Push(*ch,
                          Record(2, kStart, std::vector<uint8_t>(CWave::kFrameBufferBytes + 1, 1)));
    CPlayerTestPeer::Push(*ch, Record(1, kStart, {}));
    EXPECT_EQ(CPlayerTestPeer::VideoCount(*ch), 0);
    EXPECT_EQ(CPlayerTestPeer::AudioCount(*ch), 0);
}

// A picture too long for the decode buffer is lost: the deltas after it
// would be decoded against a picture they do not follow, so none of them is
// shown before the next key frame.
TEST_F(MulPlayFixture, AfterALostPictureTheNextShownIsTheNextKeyFrame)
{
    auto recording = MakeRecording(kStart, 2, 128, 64, 25);
    for (FakeFrame &frame : recording->frames)
        if (frame.type == 1 && frame.stamp == kStart + 7 * kUsPerFrame)
            frame.data.resize(CPlayer::kDecodeBufferBytes + 1);
    ASSERT_EQ(Open({recording}), 0);
    SeekAndWait(*player, 0);
    Run(150); // 1.5 s
    std::vector<int> shown;
    for (const PictureRecord &p : Pictures(0))
        if (shown.empty() || shown.back() != p.number) // the seek showed picture 0
            shown.push_back(p.number);
    std::vector<int> expected;
    for (int n = 0; n < 7; ++n)
        expected.push_back(n);
    for (int n = 25; n <= 36; ++n)
        expected.push_back(n);
    ASSERT_GE(shown.size(), expected.size());
    shown.resize(expected.size());
    EXPECT_EQ(shown, expected);
}

TEST_F(MulPlayFixture, WatermarkLine)
{
    auto asks = MakeRecording(kStart, 1);
    reinterpret_cast<char *>(&asks->terminal)[90] = 1;
    asks->frames[2].data.back() = 0x5A; // picture 1 carries the mark
    auto silent = MakeRecording(kStart, 1);
    ASSERT_EQ(Open({asks, silent}), 0);
    auto line5 = [](int) {
        std::lock_guard<std::mutex> guard(TestOutput().mutex);
        return TestOutput().line5;
    };
    WatermarkSwitch() = 0;
    SeekAndWait(*player, 0);
    auto lines = line5(0);
    ASSERT_EQ(lines.size(), 2u);
    for (auto &[handle, text] : lines)
        EXPECT_EQ(text, "");

    WatermarkSwitch() = 1;
    {
        std::lock_guard<std::mutex> guard(TestOutput().mutex);
        TestOutput().line5.clear();
    }
    SeekAndWait(*player, 0); // picture 0: no mark
    lines = line5(0);
    ASSERT_EQ(lines.size(), 1u); // the file that does not ask keeps its line
    EXPECT_EQ(lines.begin()->second, "WaterMark: UnValid");
    EXPECT_EQ(TestOutput().line5Colour[lines.begin()->first], 0x0000FFu);
    Run(3);
    lines = line5(0);
    EXPECT_EQ(lines.begin()->second, "WaterMark: UnValid"); // picture 2 again unmarked
    WatermarkSwitch() = 0;
}

TEST_F(MulPlayFixture, SoundFollowsRateAndPause)
{
    ASSERT_EQ(OpenChannels(2, 2), 0);
    SeekAndWait(*player, 0);
    CPlayer *ch = player->GetChannel(1);
    Run(20);
    ASSERT_GT(CPlayerTestPeer::AudioCount(*ch), 0);
    // Paused, the device opens paused and pulls nothing from the queue.
    player->Pause(1);
    EXPECT_EQ(ch->SoundOn(), 0);
    EXPECT_EQ(ch->SoundOn(), 1);
    ASSERT_TRUE(CPlayerTestPeer::WaitForSoundDevice(*ch));
    EXPECT_EQ(TestOutput().wavePlays, 1);
    // Audio up to the clock, and the first frame after it, was dropped.
    uint64_t head = 0;
    CPlayerTestPeer::AudioQueue(*ch).PeekHeadStamp(&head);
    EXPECT_GT(head, player->GetClock());
    player->Pause(0);
    // Away from 1x the stream stays open, silent; back at 1x it plays on,
    // with no device closed or opened on the way.
    player->SetPlayRate(2);
    EXPECT_TRUE(ch->IsSoundOn());
    const long pulled = TestOutput().pulledBytes.load();
    player->SetPlayRate(-1);
    EXPECT_EQ(TestOutput().pulledBytes.load(), pulled);
    player->SetPlayRate(0);
    player->WaitForSeeks(); // back from key frames only, the channels go to the clock
    EXPECT_TRUE(WaitFor([&] { return TestOutput().pulledBytes.load() > pulled; }, 10000ms));
    EXPECT_EQ(TestOutput().wavePlays, 1);
    EXPECT_EQ(TestOutput().waveStops, 0);
    EXPECT_EQ(ch->SoundOff(), 0);
    EXPECT_EQ(ch->SoundOff(), 1);
    // Stop on a channel whose thread never ran leaves the sound flag alone.
    ch->SoundOn();
    ASSERT_TRUE(CPlayerTestPeer::WaitForSoundDevice(*ch));
    EXPECT_EQ(ch->Stop(), 1);
    EXPECT_TRUE(ch->IsSoundOn());
    // Closing stops that sound before the decoder it pulls through is freed.
    CWaveStreamCloser::Instance().WaitUntilClosed();
    const int stops = TestOutput().waveStops;
    ch->Close();
    EXPECT_FALSE(ch->IsSoundOn());
    CWaveStreamCloser::Instance().WaitUntilClosed();
    EXPECT_EQ(TestOutput().waveStops, stops + 1);
}
