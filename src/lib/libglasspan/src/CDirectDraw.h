// The software displayer (draw-handle mode 1): YV12 to 24-bit RGB on the CPU,
// OSD text, the owner's DisplayCallBack on the picture, then the picture is
// stretched into the window with XShmPutImage / XPutImage. Mirror and the
// 180-degree turn are flips; 90/270 turns and zoom are not offered here.
#pragma once

#include "OsdFont.h"
#include "OsdLines.h"
#include "XImagePresenter.h"
#include "common/MutexLock.h"
#include "glasspan_api.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace glasspan
{

class CDirectDraw
{
public:
    CDirectDraw();
    virtual ~CDirectDraw();
    CDirectDraw(const CDirectDraw &) = delete;
    CDirectDraw &operator=(const CDirectDraw &) = delete;

    void SetHwnd(HWND window);
    void SetHwndEx(HWND window, const RECT *rect, int enable);
    int InitDraw(int width, int height, int forceGdi);
    void Free();
    void AdjustedWnd();
    int Draw(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v, int uvStride,
             int spare, uint32_t timeLow, uint32_t timeHigh);

    void SetOSDText(int line, const char *text, int x, int y, int fromBottom, COLORREF colour);
    // 0 stored or disabled; 1 refused (left > right or top > bottom).
    int SetPlayRect(const RECT *rect);
    void SetIndex(int index) { m_index = index; }
    void SetMirrorMode(int flags) { m_mirrorFlags = flags; }
    void SetDisplayCallBack(void *user, DisplayCallBack callback);
    void SetDecCallBack(void *user, DWDecCallBack callback);
    // No colour controls exist on this path: 0 (failure) from both.
    int SetColorParams(int brightness, int contrast, int saturation, int hue, int monochrome);
    int GetColorParams(int *brightness, int *contrast, int *saturation, int *hue);

private:
    void DrawOSD(const Canvas &canvas);
    void CallDisplayCallBack(GlasspanDrawContext &context, int windowWidth, int windowHeight,
                             uint32_t timeLow, uint32_t timeHigh);
    void Present(HWND window);

    // Serialises drawing with the calls that change what drawing uses.
    CMutexLock m_drawLock;
    std::atomic<HWND> m_window{0};
    // Destination: the window's current size, or an explicit rectangle whose
    // size less 2 is drawn (SetHwndEx). Guarded by m_drawLock.
    bool m_explicitDestination = false;
    RECT m_destination = {0, 0, 0, 0};
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_ready{0};
    std::vector<uint8_t> m_frame;    // BGR24 rows, top first; guarded by m_drawLock
    XImagePresenter m_presenter;     // guarded by m_drawLock
    std::unique_ptr<OsdFont> m_font; // guarded by m_drawLock
    bool m_fontTried = false;        // guarded by m_drawLock

    CMutexLock m_callbackLock;
    DisplayCallBack m_displayCallBack = nullptr; // guarded by m_callbackLock
    void *m_displayUser = nullptr;               // guarded by m_callbackLock
    DWDecCallBack m_decCallBack = nullptr;       // guarded by m_callbackLock
    void *m_decUser = nullptr;                   // guarded by m_callbackLock

    OsdLines m_osd;

    CMutexLock m_playRectLock;
    bool m_playRectEnabled = false; // guarded by m_playRectLock
    RECT m_playRect = {0, 0, 0, 0}; // guarded by m_playRectLock

    std::atomic<int> m_index{0};
    std::atomic<int> m_mirrorFlags{0};
    std::atomic<int> m_enabled{1};
    std::atomic<int> m_forceGdi{0};
};

} // namespace glasspan
