// What the engine tests drive directly, without the threads: the clock of a
// player, one pass of a channel, a channel's queues. The engine's classes
// name these peers as friends; nothing else reaches their internals.
#pragma once

#include "MulPlay.h"
#include "Player.h"

class CMulPlayTestPeer
{
public:
    static void SetClock(CMulPlay &player, uint64_t clock) { player.m_nClock = clock; }
    // One clock step of elapsed milliseconds, under the play lock as the
    // clock thread takes it.
    static void StepClockBy(CMulPlay &player, DWORD elapsed)
    {
        CAutoLock guard(&player.m_playLock);
        player.StepClockBy(elapsed);
    }
    static int CheckEnd(CMulPlay &player)
    {
        CAutoLock guard(&player.m_playLock);
        return player.CheckEnd();
    }
    // One pass of the clock thread: the end test, and a step unless it holds.
    static void ClockPass(CMulPlay &player, DWORD elapsed)
    {
        CAutoLock guard(&player.m_playLock);
        if (player.CheckEnd() != 1)
            player.StepClockBy(elapsed);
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
};
