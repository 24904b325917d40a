// What tests read inside a wave player: where the device's output stands
// against the bytes the player gave it, where it was flushed, and whether
// its feed fell short. The player names this peer as a friend. Read it once
// the player has stopped, or while it plays (it takes the refill lock).
#pragma once

#include "core/CWavePlayer.h"

#include <cstdint>
#include <mutex>

class CWavePlayerTestPeer
{
public:
    // The size of each buffer of the open (or last open) device.
    static int BufferBytes(CWavePlayer &player)
    {
        std::lock_guard<std::mutex> refill(player.m_refillLock);
        return player.m_playBytes;
    }
    // Bytes the device took from the player since its last Play.
    static int64_t PulledBytes(CWavePlayer &player)
    {
        std::lock_guard<std::mutex> refill(player.m_refillLock);
        return player.m_pulledBytes;
    }
    // The bytes the device had taken when the player was last flushed since
    // its last Play: from there on it played what was written after the
    // flush. -1 when it was not flushed.
    static int64_t FlushedAt(CWavePlayer &player)
    {
        std::lock_guard<std::mutex> refill(player.m_refillLock);
        return player.m_flushedAt;
    }
    // Refills in a row that got fewer bytes than a buffer holds: above 0
    // while the feed has run dry.
    static int ShortRefills(CWavePlayer &player)
    {
        std::lock_guard<std::mutex> refill(player.m_refillLock);
        return player.m_underruns;
    }
};
