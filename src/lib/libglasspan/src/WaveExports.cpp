// The GLASSPAN_WV functions: thin wrappers over the wave player.
#include "common/ExportGuard.h"
#include "core/CWavePlayer.h"
#include "glasspan_api.h"

#include <cstdio>
#include <memory>
#include <string>

extern "C" {

// A null out returns 1 and allocates nothing. The unique_ptr frees the player if Reset throws;
// once it is released, the caller owns the player and must free it with GLASSPAN_WVCloseWave.
CORVANE_EXPORT int GLASSPAN_WVOpenWave(CWavePlayer **out)
{
    return GuardedExport(__func__, 1, [out] {
        if (!out)
            return 1;
        auto player = std::make_unique<CWavePlayer>();
        player->Reset();
        *out = player.release();
        return 0;
    });
}

// Close runs before delete. After a 0 result the pointer is freed and must not be passed to any
// GLASSPAN_WV function again.
CORVANE_EXPORT int GLASSPAN_WVCloseWave(CWavePlayer *player)
{
    return GuardedExport(__func__, 1, [player] {
        if (!player)
            return 1;
        player->Close();
        delete player;
        return 0;
    });
}

// The format and buffer size go to SetFormat without checks, and the result is 0 whatever
// SetFormat does with them.
CORVANE_EXPORT int GLASSPAN_WVSetWaveFormat(CWavePlayer *player, const WAVEFORMATEX *format,
                                            int32_t bufferBytes)
{
    return GuardedExport(__func__, 1, [=] {
        if (!player)
            return 1;
        player->SetFormat(format, bufferBytes);
        return 0;
    });
}

// The user pointer is stored alongside the callback.
CORVANE_EXPORT int GLASSPAN_WVSetWriteWaveCB(CWavePlayer *player, void *user,
                                             WriteWaveCallBack callback)
{
    return GuardedExport(__func__, 1, [=] {
        if (!player)
            return 1;
        player->SetWriteCallback(user, callback);
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVPlayWave(CWavePlayer *player)
{
    return GuardedExport(__func__, 0, [player] {
        if (!player)
            return 1;
        player->Play(); // a device that does not open stays silent; 0 all the same
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVStopWave(CWavePlayer *player)
{
    return GuardedExport(__func__, 1, [player] {
        if (!player)
            return 1;
        player->Stop();
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVPauseWave(CWavePlayer *player, int32_t pause)
{
    return GuardedExport(__func__, 1, [=] {
        if (!player)
            return 1;
        player->SetPause(pause);
        return 0;
    });
}

// Returns 0 when the device checks out. Otherwise returns 1 and, when a buffer is given, copies
// the error message into it; snprintf cuts it to size - 1 bytes and always ends it with a NUL.
// Passing the text through "%s" keeps it from being read as a format string.
CORVANE_EXPORT int GLASSPAN_WVCheckDevice(char *text, int32_t size)
{
    return GuardedExport(__func__, 1, [=] {
        std::string error;
        if (CWavePlayer::CheckDevice(&error))
            return 0;
        if (text && size > 0)
            std::snprintf(text, size_t(size), "%s", error.c_str());
        return 1;
    });
}

// Takes no player: it acts on the CWavePlayer class as a whole.
CORVANE_EXPORT int GLASSPAN_WVThreadEnd(void)
{
    return GuardedExport(__func__, 0, [] {
        CWavePlayer::ReleaseThreadData();
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVFlushWave(CWavePlayer *player)
{
    return GuardedExport(__func__, 1, [player] {
        if (!player)
            return 1;
        player->Flush();
        return 0;
    });
}

// The percentage goes to SetVolume as it comes, without range checks here.
CORVANE_EXPORT int GLASSPAN_WVSetVolume(CWavePlayer *player, int32_t percent)
{
    return GuardedExport(__func__, 1, [=] {
        if (!player)
            return 1;
        player->SetVolume(percent);
        return 0;
    });
}

} // extern "C"
