// What a draw handle asks of its displayer. Both displayers implement it; the
// exports only dispatch. An operation a displayer does not offer keeps the
// answer given here: the settings of the other mode have no effect (0), the
// mosaic, pan and colour calls are refused (1).
//
// Lifecycle of a displayer: made by GLASSPAN_DWOpenDraw, given a window
// (SetHwnd / SetHwndEx) and a picture size (InitDraw), then drawn (Draw) until
// FreeDraw; InitDraw may come again at any time, for a new size or after a
// failed draw. The destructor releases everything, on whichever thread closes
// the handle.
//
// Threads: drawing and InitDraw/FreeDraw come from the engine's channel
// threads (and a seek or redraw on the caller's thread); settings come from
// the UI thread at any time. Each displayer serialises its own work.
#pragma once

#include "glasspan_api.h"

#include <cstdint>

namespace glasspan
{

class IDisplayerF
{
public:
    IDisplayerF() = default;
    virtual ~IDisplayerF() = default;
    IDisplayerF(const IDisplayerF &) = delete;
    IDisplayerF &operator=(const IDisplayerF &) = delete;

    // GLASSPAN_MODE_GPU or GLASSPAN_MODE_SOFTWARE; fixed for the object's life.
    virtual int Mode() const = 0;

    // A window of 0 keeps the one stored before.
    virtual void SetHwnd(HWND window) = 0;
    virtual void SetHwndEx(HWND, const RECT *, int /*enable*/) {}
    // Prepares for a picture size; what the displayer reports shows at the
    // next draw.
    virtual void InitDraw(int width, int height, int forceGdi) = 0;
    virtual void FreeDraw() {}
    virtual void AdjustedWnd() {}
    // One picture (U and V share uvStride; the time is in microseconds). The
    // displayer's own code: 0 or one of GLASSPAN_GPU_* / GLASSPAN_SW_*.
    virtual int Draw(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                     int uvStride, uint32_t timeLow, uint32_t timeHigh) = 0;

    virtual void SetOSDText(int line, const char *text, int x, int y, int fromBottom,
                            COLORREF colour) = 0;
    virtual void SetMirrorMode(int flags) = 0;
    virtual void SetIndex(int) {}
    virtual void SetDisplayCallBack(void *, DisplayCallBack) {}
    virtual void SetDecCallBack(void *, DWDecCallBack) {}
    virtual int SetPlayRect(const RECT *) { return GLASSPAN_OK; }
    virtual void SetZoom(int, int, int) {}
    virtual void SplitScreen(int) {}

    virtual int SetColorParams(int, int, int, int, int) { return GLASSPAN_FAIL; }
    virtual int GetColorParams(int *, int *, int *, int *) { return GLASSPAN_FAIL; }
    virtual int SetMosaics(int, int, int, int) { return GLASSPAN_FAIL; }
    virtual int SetRClickPt(int, int) { return GLASSPAN_FAIL; }
    virtual int UpdateMosaics(int) { return GLASSPAN_FAIL; }
    virtual int SetOffsetStart(int, int, int) { return GLASSPAN_FAIL; }
    virtual int SetOffsetEnd(int, int) { return GLASSPAN_FAIL; }
};

} // namespace glasspan
