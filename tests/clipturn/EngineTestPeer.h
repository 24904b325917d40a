// What the engine tests drive directly, without the threads: the clock of a
// player, one pass of a channel, a channel's queues. The engine's classes
// name these peers as friends; nothing else reaches their internals.
#pragma once

#include "MulPlay.h"
#include "Player.h"
#include "SoundDeviceOpener.h"
#include "WaitFor.h"

// A seek, as the tests that look at its result want it: made when this
// returns.
inline void SeekAndWait(CMulPlay &player, int ms)
{
    player.SetPlayTime(ms);
    player.WaitForSeeks();
}

class CMulPlayTestPeer
{
public:
    static void SetClock(CMulPlay &player, uint64_t clock)
    {
        CAutoLock guard(&player.m_playLock);
        player.m_clock.Set(clock);
    }
    // The clock moves by elapsed milliseconds of time at its speed. The test
    // takes the place of the clock thread: from here on the clock runs on
    // time that only this moves.
    static void StepClockBy(CMulPlay &player, DWORD elapsed)
    {
        CAutoLock guard(&player.m_playLock);
        TakeClock(player);
        player.m_clock.AdvanceManualTime(std::chrono::milliseconds(elapsed));
    }
    static int CheckEnd(CMulPlay &player)
    {
        CAutoLock guard(&player.m_playLock);
        return player.CheckEnd();
    }
    // One pass of the clock thread (the end test, which may hold the clock),
    // then elapsed milliseconds of time.
    static void ClockPass(CMulPlay &player, DWORD elapsed)
    {
        CAutoLock guard(&player.m_playLock);
        TakeClock(player);
        player.WatchEnd();
        player.m_clock.AdvanceManualTime(std::chrono::milliseconds(elapsed));
    }

    // The clock runs on time that only AdvanceTime moves, threads or not.
    static void UseManualTime(CMulPlay &player)
    {
        CAutoLock guard(&player.m_playLock);
        player.m_clock.UseManualTime();
    }
    static void AdvanceTime(CMulPlay &player, DWORD elapsed)
    {
        player.m_clock.AdvanceManualTime(std::chrono::milliseconds(elapsed));
    }

private:
    static void TakeClock(CMulPlay &player)
    {
        player.m_clock.UseManualTime();
        if (!player.m_bClockRunning) {
            player.m_bClockRunning = true;
            player.UpdateClockSpeed();
        }
    }
};

class CPlayerTestPeer
{
public:
    // One pass of the channel loop, under the channel lock.
    static void Step(CPlayer &channel) { channel.StepLocked(); }
    static void Push(CPlayer &channel, const FileFrame &record) { channel.PushFrame(record); }
    static bool IsDue(CPlayer &channel) { return channel.IsDue(); }
    static int VideoCount(CPlayer &channel) { return channel.m_videoQueue.GetCount(); }
    static int AudioCount(CPlayer &channel) { return channel.m_audioQueue.GetCount(); }
    static CFrameQueue &AudioQueue(CPlayer &channel) { return channel.m_audioQueue; }
    // Stamp of the last sound frame the channel read.
    static uint64_t LastSoundRead(CPlayer &channel) { return channel.m_nLastAudioStamp.load(); }
    // Pictures the channel's decoder holds decoded ahead of their time.
    static int DecodedAhead(CPlayer &channel)
    {
        return channel.m_pVideoDec ? channel.m_pVideoDec->AheadCount() : 0;
    }
    // Called after each picture the channel decodes, shown or not.
    static void OnDecoded(CPlayer &channel, std::function<void()> hook)
    {
        channel.m_onDecoded = std::move(hook);
    }
    // Passes the channel's thread made so far.
    static int Passes(CPlayer &channel) { return channel.m_nPasses.load(); }
    // Until the sound opener has made every open asked of it.
    static bool WaitForSoundDevice(CPlayer &channel)
    {
        return WaitFor([&] { return CSoundDeviceOpener::Instance().IsDoneWith(&channel); },
                       std::chrono::seconds(30));
    }
    // The output library's player behind the channel's sound.
    static CWavePlayer *WavePlayer(CPlayer &channel)
    {
        return channel.m_pWave->m_pStream->m_pPlayer;
    }
};
