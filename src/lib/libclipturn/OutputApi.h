// The output library's calls the engine makes, gathered in one table so that
// the engine core can run against the real library (the shared engine binds
// it at start) or against a null output in tests and headless runs.
#pragma once

#include "glasspan_api.h"

struct OutputApi {
    int (*DWOpenDraw)(DrawHandle **out);
    int (*DWCloseDraw)(DrawHandle *handle);
    int (*DWSetHwnd)(DrawHandle *handle, HWND window);
    int (*DWSetIndex)(DrawHandle *handle, int32_t index);
    int (*DWSetDisplayCB)(DrawHandle *handle, void *user, DisplayCallBack callback);
    int (*DWInitDraw)(DrawHandle *handle, int32_t width, int32_t height, int32_t forceGdi);
    int (*DWFreeDraw)(DrawHandle *handle);
    int (*DWAdjustedWnd)(DrawHandle *handle);
    int (*DWDrawYUV420)(DrawHandle *handle, const unsigned char *y, int32_t yStride,
                        const unsigned char *u, const unsigned char *v, int32_t uvStride,
                        int32_t spare, uint32_t timeLow, uint32_t timeHigh);
    int (*DWSetOSDText)(DrawHandle *handle, int32_t line, const char *text, int32_t x, int32_t y,
                        int32_t fromBottom, COLORREF colour);
    int (*DWSetPlayRect)(DrawHandle *handle, const RECT *rect);
    int (*DWSetZoom)(DrawHandle *handle, int32_t x, int32_t y, int32_t factor);
    int (*DWSetMirrorMode)(DrawHandle *handle, int32_t flags);
    int (*DWSetMosaics)(DrawHandle *handle, RECT rect);
    int (*DWSetRClickPt)(DrawHandle *handle, int32_t x, int32_t y);
    int (*DWUpdateMosaics)(DrawHandle *handle, int32_t add);
    int (*DWSetOffsetStart)(DrawHandle *handle, int32_t start, int32_t x, int32_t y);
    int (*DWSetOffsetEnd)(DrawHandle *handle, int32_t x, int32_t y);
    int (*SplitScreen)(DrawHandle *handle, int32_t mode);
    int (*WVOpenWave)(CWavePlayer **out);
    int (*WVCloseWave)(CWavePlayer *player);
    int (*WVSetWaveFormat)(CWavePlayer *player, const WAVEFORMATEX *format, int32_t bufferBytes);
    int (*WVSetWriteWaveCB)(CWavePlayer *player, void *user, WriteWaveCallBack callback);
    int (*WVPlayWave)(CWavePlayer *player);
    int (*WVStopWave)(CWavePlayer *player);
    int (*WVPauseWave)(CWavePlayer *player, int32_t pause);
    int (*WVSetVolume)(CWavePlayer *player, int32_t percent);
    int (*yv12_to_rgb24)(unsigned char *dst, int32_t dstStride, const unsigned char *y,
                         const unsigned char *u, const unsigned char *v, int32_t yStride,
                         int32_t uvStride, int32_t width, int32_t height);
    int (*WVFlushWave)(CWavePlayer *player);
    int (*WVCheckDevice)(char *text, int32_t size);
    // A thread that opened or closed sound devices frees what the sound
    // library keeps for it, before it ends.
    int (*WVThreadEnd)();
};

// The table in use. Until one is set it is the null output: handles exist,
// nothing is shown or heard, conversions are refused (a capture writes no
// file).
const OutputApi &Output();
// Sets the table (NULL: the null output). Call before any player is made.
void SetOutputApi(const OutputApi *api);
