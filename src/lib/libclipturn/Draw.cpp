/*
 * Wraps one draw handle of the output library: the constructor opens it, the destructor closes it,
 * and each other method forwards its arguments with that handle to the matching Output() call and
 * returns its result unchanged.
 */
#include "Draw.h"

CDraw::CDraw()
{
    DrawHandle *handle = nullptr;
    // The handle is kept only when the open returns 0; otherwise m_hDraw stays null and every
    // forwarder passes null to the library.
    if (Output().DWOpenDraw(&handle) == 0)
        m_hDraw = handle;
}

CDraw::~CDraw()
{
    // Closes only a handle that was opened, so a failed open is never closed.
    if (m_hDraw != nullptr)
        Output().DWCloseDraw(m_hDraw);
    m_hDraw = nullptr;
}

int CDraw::SetWindow(HWND window)
{
    return Output().DWSetHwnd(m_hDraw, window);
}
int CDraw::SetIndex(int index)
{
    return Output().DWSetIndex(m_hDraw, index);
}
int CDraw::SetDisplayCallBack(void *user, DisplayCallBack callback)
{
    return Output().DWSetDisplayCB(m_hDraw, user, callback);
}
int CDraw::InitDraw(int width, int height)
{
    return Output().DWInitDraw(m_hDraw, width, height, 0);
}
int CDraw::FreeDraw()
{
    return Output().DWFreeDraw(m_hDraw);
}
int CDraw::AdjustedWnd()
{
    return Output().DWAdjustedWnd(m_hDraw);
}
int CDraw::DrawYUV420(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                      int uvStride, int spare, uint32_t timeLow, uint32_t timeHigh)
{
    return Output().DWDrawYUV420(m_hDraw, y, yStride, u, v, uvStride, spare, timeLow, timeHigh);
}
int CDraw::SetOSDText(int line, const char *text, int x, int y, int fromBottom, COLORREF colour)
{
    return Output().DWSetOSDText(m_hDraw, line, text, x, y, fromBottom, colour);
}
int CDraw::SetWatermarkLine(const char *text, int valid)
{
    return SetOSDText(5, text, 20, 10, 0, valid ? 0xFFFFFF : 0x0000FF);
}
int CDraw::SetPlayRect(const RECT *rect)
{
    return Output().DWSetPlayRect(m_hDraw, rect);
}
int CDraw::SetMirrorMode(int flags)
{
    return Output().DWSetMirrorMode(m_hDraw, flags);
}
int CDraw::SetZoom(int x, int y, int factor)
{
    return Output().DWSetZoom(m_hDraw, x, y, factor);
}
int CDraw::SetMosaics(int left, int top, int right, int bottom)
{
    // The four edges are packed into a RECT and passed by value.
    RECT rect = {left, top, right, bottom};
    return Output().DWSetMosaics(m_hDraw, rect);
}
int CDraw::SetRClickPt(int x, int y)
{
    return Output().DWSetRClickPt(m_hDraw, x, y);
}
int CDraw::UpdateMosaics(int add)
{
    return Output().DWUpdateMosaics(m_hDraw, add);
}
int CDraw::SetOffsetStart(int start, int x, int y)
{
    return Output().DWSetOffsetStart(m_hDraw, start, x, y);
}
int CDraw::SetOffsetEnd(int x, int y)
{
    return Output().DWSetOffsetEnd(m_hDraw, x, y);
}
int CDraw::SplitScreen(int mode)
{
    return Output().SplitScreen(m_hDraw, mode);
}
