// What tests read inside a wave player: where its short refills left earlier
// bytes to be played again, and where it was flushed. The player names this peer as a friend. Read
// it once the player has stopped, or while it plays (it takes the refill lock).
#pragma once

#include "core/CWavePlayer.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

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
    // Every kept tail since the last Play; false when there were more than
    // the player notes.
    static bool KeptTails(CWavePlayer &player, std::vector<CWavePlayer::KeptTail> *out)
    {
        std::lock_guard<std::mutex> refill(player.m_refillLock);
        const int noted = std::min(player.m_keptTailCount, CWavePlayer::kKeptTailsNoted);
        out->assign(player.m_keptTails, player.m_keptTails + noted);
        return player.m_keptTailCount <= CWavePlayer::kKeptTailsNoted;
    }
};
