// The software displayer (draw-handle mode 1): YV12 to 32-bit RGB on the CPU,
// OSD text, the owner's DisplayCallBack on the picture, then the picture is
// shown with XShmPutImage / XPutImage. When the window has the picture's size
// and nothing is cut or turned, the picture is converted into the
// shared-memory image; otherwise it is converted into a frame of its own and
// scaled into the image, row by row. The image is written with ordinary or
// streaming stores, whichever has cost less lately. Mirror and the 180-degree
// turn are flips; 90/270 turns are not offered here. Zoom and pan take the
// GPU displayer's steps and limits; the visible part is cut from the picture
// and scaled up on its way into the image.
#pragma once

#include "BaseDisplayer.h"
#include "CheaperWay.h"
#include "OsdFont.h"
#include "XImagePresenter.h"
#include "Yv12ToBgrx.h"
#include "common/MutexLock.h"
#include "core/FrameEffectsState.h"
#include "core/FrameJob.h"
#include "glasspan_api.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace glasspan
{

class CDirectDraw : public BaseDisplayer
{
public:
    CDirectDraw() = default;
    ~CDirectDraw() override;

    int Mode() const override { return GLASSPAN_MODE_SOFTWARE; }
    void SetHwnd(HWND window) override;
    void SetHwndEx(HWND window, const RECT *rect, int enable) override;
    // forceGdi is accepted and ignored: this is the only path.
    void InitDraw(int width, int height, int forceGdi) override;
    // Releases the X image; the next draw makes it again.
    void FreeDraw() override;
    void AdjustedWnd() override;
    int Draw(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v, int uvStride,
             uint32_t timeLow, uint32_t timeHigh) override;

    // 0 stored or disabled; 1 refused (left > right or top > bottom).
    int SetPlayRect(const RECT *rect) override;
    void SetIndex(int index) override { m_index = index; }
    void SetMirrorMode(int flags) override;
    void SetZoom(int x, int y, int factor) override { m_effects.SetZoom(x, y, factor); }
    int SetOffsetStart(int start, int x, int y) override
    {
        return m_effects.SetOffsetStart(start, x, y);
    }
    int SetOffsetEnd(int x, int y) override { return m_effects.SetOffsetEnd(x, y); }
    void SetDisplayCallBack(void *user, DisplayCallBack callback) override;
    // Stored only: no surface here hands out its memory.
    void SetDecCallBack(void *user, DWDecCallBack callback) override;

private:
    // Where one picture goes in the X image.
    struct Placement {
        int areaWidth = 0, areaHeight = 0; // the destination's size
        RECT source = {0, 0, 0, 0};        // picture pixels
        RECT dest = {0, 0, 0, 0};          // image pixels
        bool mirror = false;
        bool flip = false;
        bool direct = false; // the picture can be made in the image as it is
    };
    Placement PlaceLocked(int flags);
    // Narrows source to the part the zoom shows; false when the zoom is off.
    bool ZoomLocked(RECT &source);
    // One entry per picture row: 1 where the row shows in place.dest.
    const std::vector<uint8_t> &RowsShownLocked(const Placement &place);
    void DrawOSD(const Canvas &canvas);
    // With m_callbackLock held.
    void CallDisplayCallBackLocked(GlasspanDrawContext &context, int windowWidth, int windowHeight,
                                   int flags, uint32_t timeLow, uint32_t timeHigh);

    // Serialises drawing with the calls that change what drawing uses.
    CMutexLock m_drawLock;
    // Destination: the window's current size, or an explicit rectangle whose
    // size less 2 is drawn (SetHwndEx). Guarded by m_drawLock.
    bool m_explicitDestination = false;
    RECT m_destination = {0, 0, 0, 0};
    // The picture when it cannot be made in the X image directly: bytes blue,
    // green, red, unused, rows top first. Guarded by m_drawLock.
    std::vector<uint32_t> m_frame;
    // A few rows on their way into the X image. Guarded by m_drawLock.
    ScaleScratch m_scratch;
    std::vector<uint8_t> m_rowsShown; // guarded by m_drawLock
    CheaperWay m_writeWay;            // guarded by m_drawLock
    FrameJob m_zoomJob;               // guarded by m_drawLock
    XImagePresenter m_presenter;      // guarded by m_drawLock
    std::unique_ptr<OsdFont> m_font;  // guarded by m_drawLock
    bool m_fontTried = false;         // guarded by m_drawLock

    // Zoom and pan, with the flags as this displayer shows them so that
    // window points map onto the picture that is seen. Its own lock.
    FrameEffectsState m_effects;

    CMutexLock m_callbackLock;
    DisplayCallBack m_displayCallBack = nullptr; // guarded by m_callbackLock
    void *m_displayUser = nullptr;               // guarded by m_callbackLock
    DWDecCallBack m_decCallBack = nullptr;       // guarded by m_callbackLock
    void *m_decUser = nullptr;                   // guarded by m_callbackLock

    CMutexLock m_playRectLock;
    bool m_playRectEnabled = false; // guarded by m_playRectLock
    RECT m_playRect = {0, 0, 0, 0}; // guarded by m_playRectLock

    std::atomic<int> m_index{0};
    std::atomic<int> m_mirrorFlags{0};
    std::atomic<int> m_enabled{1};
};

} // namespace glasspan
