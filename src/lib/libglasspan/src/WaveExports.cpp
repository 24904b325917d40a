// The GLASSPAN_WV functions: thin wrappers over the wave player.
#include "ExportGuard.h"
#include "core/CWavePlayer.h"
#include "glasspan_api.h"

#include <new>

using glasspan::Guarded;

extern "C" {

CORVANE_EXPORT int GLASSPAN_WVOpenWave(CWavePlayer **out)
{
    if (!out)
        return 1;
    return Guarded(1, [out] {
        auto *player = new (std::nothrow) CWavePlayer();
        if (!player)
            return 1;
        player->Reset();
        *out = player;
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVCloseWave(CWavePlayer *player)
{
    if (!player)
        return 1;
    return Guarded(1, [player] {
        player->Close();
        delete player;
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVSetWaveFormat(CWavePlayer *player, const WAVEFORMATEX *format,
                                            int32_t bufferBytes)
{
    if (!player)
        return 1;
    return Guarded(1, [=] {
        player->SetFormat(format, bufferBytes);
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVSetWriteWaveCB(CWavePlayer *player, void *user,
                                             WriteWaveCallBack callback)
{
    if (!player)
        return 1;
    return Guarded(1, [=] {
        player->SetWriteCallback(user, callback);
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVPlayWave(CWavePlayer *player)
{
    if (!player)
        return 1;
    return Guarded(0, [player] {
        player->Play(); // a device that does not open stays silent; 0 all the same
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVStopWave(CWavePlayer *player)
{
    if (!player)
        return 1;
    return Guarded(1, [player] {
        player->Stop();
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVPauseWave(CWavePlayer *player, int32_t pause)
{
    if (!player)
        return 1;
    return Guarded(1, [=] {
        player->SetPause(pause);
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_WVSetVolume(CWavePlayer *player, int32_t percent)
{
    if (!player)
        return 1;
    return Guarded(1, [=] {
        player->SetVolume(percent);
        return 0;
    });
}

} // extern "C"
