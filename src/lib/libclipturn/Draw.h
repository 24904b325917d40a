// One picture window of a channel: a draw handle of the output library and
// thin forwarders to it.
#pragma once

#include "OutputApi.h"

// Owns one draw handle for its whole lifetime and forwards every call to the output library with
// it.
class CDraw
{
public:
    CDraw();
    virtual ~CDraw();
    // Copying is deleted because two copies would close the same handle twice.
    CDraw(const CDraw &) = delete;
    CDraw &operator=(const CDraw &) = delete;

    int SetWindow(HWND window);
    int SetIndex(int index);
    int SetDisplayCallBack(void *user, DisplayCallBack callback);
    int InitDraw(int width, int height);
    int FreeDraw();
    int AdjustedWnd();
    int DrawYUV420(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v, int uvStride,
                   int spare, uint32_t timeLow, uint32_t timeHigh);
    int SetOSDText(int line, const char *text, int x, int y, int fromBottom, COLORREF colour);
    int SetWatermarkLine(const char *text, int valid);
    int SetPlayRect(const RECT *rect);
    int SetMirrorMode(int flags);
    int SetZoom(int x, int y, int factor);
    int SetMosaics(int left, int top, int right, int bottom);
    int SetRClickPt(int x, int y);
    int UpdateMosaics(int add);
    int SetOffsetStart(int start, int x, int y);
    int SetOffsetEnd(int x, int y);
    int SplitScreen(int mode);

private:
    // Null when the output library refused to open a handle; it is still passed to every call.
    DrawHandle *m_hDraw = nullptr;
};
