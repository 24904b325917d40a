// The sound stream through the exported functions, on SDL's disk driver:
// the pull callback is called once playing, never while paused, and not
// after the stream stopped.
#include "WaitFor.h"
#include "glasspan_api.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

// Counts every callback; atomic, as the test reads it while the player calls WriteTone.
std::atomic<int> g_pulls{0};

// Pull callback: fills the whole request with one byte value, stores the requested size into the
// atomic passed as user, and reports all bytes as written.
int32_t WriteTone(void *buffer, int32_t bytes, void *user)
{
    g_pulls++;
    memset(buffer, 0x20, static_cast<size_t>(bytes));
    static_cast<std::atomic<int> *>(user)->store(bytes);
    return bytes;
}

bool WaitForPulls(int atLeast)
{
    return WaitFor([atLeast] { return g_pulls.load() >= atLeast; }, std::chrono::seconds(3));
}

TEST(WaveInterfaceTest, PullsWhilePlayingOnly)
{
    const std::string output = ::testing::TempDir() + "glasspan_wave_" + std::to_string(getpid());
    // SDL's disk driver writes the sound to the file instead of a device; these must be set before
    // the player opens.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);

    CWavePlayer *player = nullptr;
    ASSERT_EQ(GLASSPAN_WVOpenWave(&player), 0);
    ASSERT_NE(player, nullptr);
    // 8000 samples a second of mono 16-bit PCM: 2 bytes a block, 16000 bytes a second. The 640
    // passed next is the size each pull is expected to ask for, 320 samples or 40 ms.
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 8000;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 16000;
    std::atomic<int> lastAsked{0};
    EXPECT_EQ(GLASSPAN_WVSetWaveFormat(player, &format, 640), 0);
    EXPECT_EQ(GLASSPAN_WVSetWriteWaveCB(player, &lastAsked, WriteTone), 0);
    EXPECT_EQ(GLASSPAN_WVSetVolume(player, 50), 0);
    EXPECT_EQ(GLASSPAN_WVPlayWave(player), 0);
    ASSERT_TRUE(WaitForPulls(3)) << "the device never asked for sound";
    EXPECT_EQ(lastAsked.load(), 640);

    EXPECT_EQ(GLASSPAN_WVPauseWave(player, 1), 0);
    // Snapshot taken after the pause returns; any pull during the next 150 ms means the pause did
    // not hold.
    const int whilePaused = g_pulls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(g_pulls.load(), whilePaused);
    EXPECT_EQ(GLASSPAN_WVPauseWave(player, 0), 0);
    ASSERT_TRUE(WaitForPulls(whilePaused + 2));
    EXPECT_EQ(GLASSPAN_WVFlushWave(player), 0);
    // After a flush the count must still grow by two.
    ASSERT_TRUE(WaitForPulls(g_pulls.load() + 2)) << "a flush stops nothing";

    EXPECT_EQ(GLASSPAN_WVStopWave(player), 0);
    // After stop the count must stay put, and a flush and a close must still return 0 on the
    // stopped stream.
    const int afterStop = g_pulls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g_pulls.load(), afterStop);
    EXPECT_EQ(GLASSPAN_WVFlushWave(player), 0);
    EXPECT_EQ(GLASSPAN_WVCloseWave(player), 0);
    unlink(output.c_str());
}

} // namespace
