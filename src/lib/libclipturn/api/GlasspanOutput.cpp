/*
 * Fills one static table of output entry points with the GLASSPAN_ functions and hands its address
 * to SetOutputApi. The entry points cover drawing pictures and text, wave sound, screen splitting
 * and YV12-to-RGB24 conversion. The table is a function-local static const, so it is built on the
 * first call and its address stays valid after the function returns.
 */
#include "GlasspanOutput.h"

#include "OutputApi.h"

void BindGlasspanOutput()
{
    static const OutputApi api = {
        .DWOpenDraw = GLASSPAN_DWOpenDraw,
        .DWCloseDraw = GLASSPAN_DWCloseDraw,
        .DWSetHwnd = GLASSPAN_DWSetHwnd,
        .DWSetIndex = GLASSPAN_DWSetIndex,
        .DWSetDisplayCB = GLASSPAN_DWSetDisplayCB,
        .DWInitDraw = GLASSPAN_DWInitDraw,
        .DWFreeDraw = GLASSPAN_DWFreeDraw,
        .DWAdjustedWnd = GLASSPAN_DWAdjustedWnd,
        .DWDrawYUV420 = GLASSPAN_DWDrawYUV420,
        .DWSetOSDText = GLASSPAN_DWSetOSDText,
        .DWSetPlayRect = GLASSPAN_DWSetPlayRect,
        .DWSetZoom = GLASSPAN_DWSetZoom,
        .DWSetMirrorMode = GLASSPAN_DWSetMirrorMode,
        .DWSetMosaics = GLASSPAN_DWSetMosaics,
        .DWSetRClickPt = GLASSPAN_DWSetRClickPt,
        .DWUpdateMosaics = GLASSPAN_DWUpdateMosaics,
        .DWSetOffsetStart = GLASSPAN_DWSetOffsetStart,
        .DWSetOffsetEnd = GLASSPAN_DWSetOffsetEnd,
        .SplitScreen = GLASSPAN_SplitScreen,
        .WVOpenWave = GLASSPAN_WVOpenWave,
        .WVCloseWave = GLASSPAN_WVCloseWave,
        .WVSetWaveFormat = GLASSPAN_WVSetWaveFormat,
        .WVSetWriteWaveCB = GLASSPAN_WVSetWriteWaveCB,
        .WVPlayWave = GLASSPAN_WVPlayWave,
        .WVStopWave = GLASSPAN_WVStopWave,
        .WVPauseWave = GLASSPAN_WVPauseWave,
        .WVSetVolume = GLASSPAN_WVSetVolume,
        .yv12_to_rgb24 = GLASSPAN_yv12_to_rgb24_c,
        .WVFlushWave = GLASSPAN_WVFlushWave,
        .WVCheckDevice = GLASSPAN_WVCheckDevice,
        .WVThreadEnd = GLASSPAN_WVThreadEnd,
    };
    // Only the table's address is passed, and every call passes the same one.
    SetOutputApi(&api);
}
