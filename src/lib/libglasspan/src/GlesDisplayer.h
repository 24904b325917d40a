// The displayer of draw-handle mode 0, on OpenGL ES 2 through EGL. Each
// picture goes through the CPU frame effects (mosaics, zoom with pan,
// rotation, mirror) into a YV12 picture; the GPU converts it, stretches it
// onto the window (letterboxed with keep-aspect) and lays the OSD text over
// it.
//
// Threads: Init, Free and DrawYUV420 come from channel threads, seeks on the
// caller's thread and redraws; they are serialised by the draw lock, and the
// GL context is made current on the calling thread only while it is held.
// Zoom, pan, mosaics, mirror and OSD text may be set from any thread at any
// time; they survive Free and Init.
#pragma once

#include "BaseDisplayer.h"
#include "EglWindowContext.h"
#include "GlesPictureRenderer.h"
#include "OsdFont.h"
#include "common/MutexLock.h"
#include "core/FrameEffectsState.h"
#include "core/FrameJob.h"

#include <memory>
#include <vector>

namespace glasspan
{

class D3DDisplayer : public BaseDisplayer
{
public:
    D3DDisplayer() = default;
    ~D3DDisplayer() override;

    // window != 0 replaces the stored one. A width or height of 0 (or below),
    // exactly 16, or the size already prepared does nothing (0). Otherwise the
    // GL objects are made for the stored window; the size is kept only when
    // that succeeds. 0, or GLASSPAN_GPU_NOT_CREATED.
    int Init(HWND window, int width, int height);
    // Releases the GL objects; the prepared size stays.
    int Free();
    int DrawYUV420(const uint8_t *y, int yStride, const uint8_t *u, int uStride, const uint8_t *v,
                   int vStride);

    int Mode() const override { return GLASSPAN_MODE_GPU; }
    // The GL objects are made for the window at the next size change.
    void SetHwnd(HWND window) override { Init(window, 0, 0); }
    void InitDraw(int width, int height, int /*forceGdi*/) override { Init(0, width, height); }
    int Draw(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v, int uvStride,
             uint32_t /*timeLow*/, uint32_t /*timeHigh*/) override
    {
        return DrawYUV420(y, yStride, u, uvStride, v, uvStride);
    }
    void SetMirrorMode(int flags) override { m_effects.SetMirrorMode(flags); }

    // The zoom's own code (always "no change") is not passed on.
    void SetZoom(int x, int y, int factor) override { m_effects.SetZoom(x, y, factor); }
    int SetMosaics(int left, int top, int right, int bottom) override
    {
        return m_effects.SetMosaics(left, top, right, bottom);
    }
    int SetRClickPt(int x, int y) override { return m_effects.SetRClickPt(x, y); }
    int UpdateMosaics(int add) override { return m_effects.UpdateMosaics(add); }
    int SetOffsetStart(int start, int x, int y) override
    {
        return m_effects.SetOffsetStart(start, x, y);
    }
    int SetOffsetEnd(int x, int y) override { return m_effects.SetOffsetEnd(x, y); }
    void SplitScreen(int mode) override { m_effects.SplitScreen(mode); }

    const FrameEffectsState &effects() const { return m_effects; }
    // Font size the OSD gets for a picture size: (width / 320) x 20 high,
    // (height / 240) x 8 wide.
    static void OsdFontSize(int width, int height, int &fontHeight, int &fontWidth);

private:
    void FreeLocked();
    int CreateDeviceLocked(int width, int height);
    // Draws the OSD lines into the overlay when they changed (true then) and
    // keeps the parts of the picture the text covers.
    bool RenderOverlayLocked();

    CMutexLock m_drawLock;
    FrameEffectsState m_effects;

    // Guarded by m_drawLock:
    EglWindowContext m_egl;
    GlesPictureRenderer m_renderer;
    std::vector<uint8_t> m_work1, m_work2, m_surface;
    FrameJob m_job;
    std::unique_ptr<OsdFont> m_font;
    bool m_fontTried = false;
    std::vector<uint8_t> m_overlay;
    uint64_t m_overlayVersion = 0;
    std::vector<RECT> m_overlayParts; // picture pixels, none overlapping
};

} // namespace glasspan
