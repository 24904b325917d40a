// The GLASSPAN_ functions of the library and its draw handles.
#include "CDirectDraw.h"
#include "D3DDisplayer.h"
#include "DisplayChoice.h"
#include "ExportGuard.h"
#include "glasspan_api.h"

#include <new>

using glasspan::CDirectDraw;
using glasspan::D3DDisplayer;
using glasspan::Guarded;

namespace
{

D3DDisplayer *Gpu(DrawHandle *handle)
{
    return handle && handle->mode == GLASSPAN_MODE_GPU
               ? static_cast<D3DDisplayer *>(handle->displayer)
               : nullptr;
}

CDirectDraw *Software(DrawHandle *handle)
{
    return handle && handle->mode == GLASSPAN_MODE_SOFTWARE
               ? static_cast<CDirectDraw *>(handle->displayer)
               : nullptr;
}

bool Usable(DrawHandle *handle)
{
    return handle && handle->displayer &&
           (handle->mode == GLASSPAN_MODE_GPU || handle->mode == GLASSPAN_MODE_SOFTWARE);
}

} // namespace

extern "C" {

CORVANE_EXPORT int GLASSPAN_Initialize(void)
{
    return Guarded(0, [] {
        glasspan::ChooseDisplay();
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_UnInitialize(void)
{
    return 1;
}

CORVANE_EXPORT int GLASSPAN_IsSupport(void)
{
    return glasspan::IsGpuOff() ? 0 : 1;
}

CORVANE_EXPORT int GLASSPAN_SetDdrawMode(int32_t force)
{
    glasspan::SetSoftwareForced(force != 0);
    return 0;
}

CORVANE_EXPORT int GLASSPAN_DWOpenDraw(DrawHandle **out)
{
    if (!out)
        return 1;
    return Guarded(1, [out] {
        auto *handle = new (std::nothrow) DrawHandle{0, nullptr};
        if (!handle)
            return 1;
        const int mode = glasspan::ModeForNewHandle();
        void *displayer = nullptr;
        try {
            if (mode == GLASSPAN_MODE_GPU)
                displayer = new D3DDisplayer();
            else
                displayer = new CDirectDraw();
        } catch (...) {
            displayer = nullptr;
        }
        if (!displayer) {
            delete handle;
            return 1;
        }
        handle->mode = mode;
        handle->displayer = displayer;
        *out = handle;
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_DWCloseDraw(DrawHandle *handle)
{
    if (!Usable(handle))
        return 1;
    return Guarded(1, [handle] {
        if (D3DDisplayer *gpu = Gpu(handle)) {
            gpu->Free();
            delete gpu;
        } else {
            delete Software(handle);
        }
        handle->displayer = nullptr;
        delete handle;
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetHwnd(DrawHandle *handle, HWND window)
{
    if (!Usable(handle))
        return 1;
    return Guarded(1, [=] {
        if (D3DDisplayer *gpu = Gpu(handle))
            gpu->Init(window, 0, 0);
        else
            Software(handle)->SetHwnd(window);
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetHwndEx(DrawHandle *handle, HWND window, const RECT *rect,
                                        int32_t enable)
{
    if (!Usable(handle))
        return 1;
    return Guarded(1, [=] {
        if (CDirectDraw *software = Software(handle))
            software->SetHwndEx(window, rect, enable);
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetIndex(DrawHandle *handle, int32_t index)
{
    if (!Usable(handle))
        return 1;
    if (CDirectDraw *software = Software(handle))
        software->SetIndex(index);
    return 0;
}

CORVANE_EXPORT int GLASSPAN_DWSetDisplayCB(DrawHandle *handle, void *user, DisplayCallBack callback)
{
    if (!Usable(handle))
        return 1;
    if (CDirectDraw *software = Software(handle))
        software->SetDisplayCallBack(user, callback);
    return 0;
}

CORVANE_EXPORT int GLASSPAN_DWSetDecCB(DrawHandle *handle, void *user, DWDecCallBack callback)
{
    if (!Usable(handle))
        return 1;
    if (CDirectDraw *software = Software(handle))
        software->SetDecCallBack(user, callback);
    return 0;
}

CORVANE_EXPORT int GLASSPAN_DWInitDraw(DrawHandle *handle, int32_t width, int32_t height,
                                       int32_t forceGdi)
{
    if (!Usable(handle))
        return 1;
    return Guarded(0, [=] {
        // What the displayer reports shows at the next draw.
        if (D3DDisplayer *gpu = Gpu(handle))
            gpu->Init(0, width, height);
        else
            Software(handle)->InitDraw(width, height, forceGdi);
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_DWFreeDraw(DrawHandle *handle)
{
    if (!Usable(handle))
        return 1;
    return Guarded(0, [=] {
        if (CDirectDraw *software = Software(handle))
            software->Free();
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_DWAdjustedWnd(DrawHandle *handle)
{
    if (!Usable(handle))
        return 1;
    if (CDirectDraw *software = Software(handle))
        software->AdjustedWnd();
    return 0;
}

CORVANE_EXPORT int GLASSPAN_DWDrawYUV420(DrawHandle *handle, const unsigned char *y,
                                         int32_t yStride, const unsigned char *u,
                                         const unsigned char *v, int32_t uvStride, int32_t spare,
                                         uint32_t timeLow, uint32_t timeHigh)
{
    if (!Usable(handle))
        return 1;
    if (D3DDisplayer *gpu = Gpu(handle)) {
        const int code = Guarded(GLASSPAN_GPU_DRAW_FAILED, [=] {
            return gpu->DrawYUV420(y, yStride, u, uvStride, v, uvStride);
        });
        if (code != 0)
            glasspan::SetGpuOff(true); // handles opened from now on draw in software
        return code;
    }
    return Guarded(GLASSPAN_SW_NOT_READY, [=] {
        return Software(handle)->Draw(y, yStride, u, v, uvStride, spare, timeLow, timeHigh);
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetOSDText(DrawHandle *handle, int32_t line, const char *text,
                                         int32_t x, int32_t y, int32_t fromBottom, COLORREF colour)
{
    if (!Usable(handle))
        return 1;
    return Guarded(1, [=] {
        if (D3DDisplayer *gpu = Gpu(handle))
            gpu->SetOSDText(line, text, x, y, fromBottom, colour);
        else
            Software(handle)->SetOSDText(line, text, x, y, fromBottom, colour);
        return 0;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetPlayRect(DrawHandle *handle, const RECT *rect)
{
    if (!Usable(handle))
        return 1;
    if (CDirectDraw *software = Software(handle))
        return software->SetPlayRect(rect);
    return 0;
}

CORVANE_EXPORT int GLASSPAN_DWSetZoom(DrawHandle *handle, int32_t x, int32_t y, int32_t factor)
{
    if (!Usable(handle))
        return 1;
    if (D3DDisplayer *gpu = Gpu(handle))
        gpu->SetZoom(x, y, factor); // its own code is not passed on
    return 0;
}

CORVANE_EXPORT int GLASSPAN_DWSetMirrorMode(DrawHandle *handle, int32_t flags)
{
    if (!Usable(handle))
        return 1;
    if (D3DDisplayer *gpu = Gpu(handle))
        gpu->SetMirrorMode(flags);
    else
        Software(handle)->SetMirrorMode(flags);
    return 0;
}

CORVANE_EXPORT int GLASSPAN_SetColorParams(DrawHandle *handle, int32_t brightness, int32_t contrast,
                                           int32_t saturation, int32_t hue, int32_t monochrome)
{
    CDirectDraw *software = Usable(handle) ? Software(handle) : nullptr;
    if (!software)
        return 1;
    return software->SetColorParams(brightness, contrast, saturation, hue, monochrome) ? 0 : 1;
}

CORVANE_EXPORT int GLASSPAN_GetColorParams(DrawHandle *handle, int32_t *brightness,
                                           int32_t *contrast, int32_t *saturation, int32_t *hue)
{
    CDirectDraw *software = Usable(handle) ? Software(handle) : nullptr;
    if (!software)
        return 1;
    return software->GetColorParams(brightness, contrast, saturation, hue) ? 0 : 1;
}

CORVANE_EXPORT int GLASSPAN_DWSetMosaics(DrawHandle *handle, RECT rect)
{
    D3DDisplayer *gpu = Usable(handle) ? Gpu(handle) : nullptr;
    if (!gpu)
        return 1;
    return Guarded(1,
                   [=] { return gpu->SetMosaics(rect.left, rect.top, rect.right, rect.bottom); });
}

CORVANE_EXPORT int GLASSPAN_DWSetRClickPt(DrawHandle *handle, int32_t x, int32_t y)
{
    D3DDisplayer *gpu = Usable(handle) ? Gpu(handle) : nullptr;
    if (!gpu)
        return 1;
    return gpu->SetRClickPt(x, y);
}

CORVANE_EXPORT int GLASSPAN_DWUpdateMosaics(DrawHandle *handle, int32_t add)
{
    D3DDisplayer *gpu = Usable(handle) ? Gpu(handle) : nullptr;
    if (!gpu)
        return 1;
    return Guarded(1, [=] { return gpu->UpdateMosaics(add); });
}

CORVANE_EXPORT int GLASSPAN_DWSetOffsetStart(DrawHandle *handle, int32_t start, int32_t x,
                                             int32_t y)
{
    D3DDisplayer *gpu = Usable(handle) ? Gpu(handle) : nullptr;
    if (!gpu)
        return 1;
    return gpu->SetOffsetStart(start, x, y);
}

CORVANE_EXPORT int GLASSPAN_DWSetOffsetEnd(DrawHandle *handle, int32_t x, int32_t y)
{
    D3DDisplayer *gpu = Usable(handle) ? Gpu(handle) : nullptr;
    if (!gpu)
        return 1;
    return gpu->SetOffsetEnd(x, y);
}

CORVANE_EXPORT int GLASSPAN_SplitScreen(DrawHandle *handle, int32_t mode)
{
    if (!handle)
        return 1;
    if (handle->mode == GLASSPAN_MODE_SOFTWARE)
        return 0; // no effect, even without displayer
    D3DDisplayer *gpu = Usable(handle) ? Gpu(handle) : nullptr;
    if (!gpu)
        return 1;
    gpu->SplitScreen(mode);
    return 0;
}

} // extern "C"
