// The GLASSPAN_ functions of the library and its draw handles. Each export
// finds the handle's displayer and dispatches; what a mode does not offer is
// answered by the displayer interface.
#include "DisplayChoice.h"
#include "GlesDisplayer.h"
#include "SoftwareDisplayer.h"
#include "common/ExportGuard.h"
#include "glasspan_api.h"

#include <memory>

// Callers see only the incomplete type of the public header.
struct DrawHandle {
    // Owns the displayer, so deleting the handle destroys the displayer and everything it holds.
    std::unique_ptr<glasspan::IDisplayerF> displayer;
};

using glasspan::IDisplayerF;

namespace
{

// A null handle yields null, which WithDisplayer answers with GLASSPAN_FAIL, just as it does for a
// handle whose displayer is empty.
IDisplayerF *DisplayerOf(DrawHandle *handle)
{
    return handle ? handle->displayer.get() : nullptr;
}

// Runs call(displayer) for a handle that has one; 1 otherwise.
template <typename Call> int WithDisplayer(const char *name, DrawHandle *handle, Call &&call)
{
    // The fallback given to GuardedExport is also GLASSPAN_FAIL, so a failure inside the call and
    // a missing displayer answer alike; otherwise the call's own result is returned unchanged.
    return GuardedExport(name, GLASSPAN_FAIL, [&] {
        IDisplayerF *displayer = DisplayerOf(handle);
        return displayer ? call(*displayer) : GLASSPAN_FAIL;
    });
}

} // namespace

extern "C" {

// Decides GPU or software for the draw handles opened after it, from the environment, the device
// nodes and an EGL probe; both the call and the fallback answer GLASSPAN_OK.
CORVANE_EXPORT int GLASSPAN_Initialize(void)
{
    return GuardedExport(__func__, GLASSPAN_OK, [] {
        glasspan::ChooseDisplay();
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_UnInitialize(void)
{
    return GuardedExport(__func__, GLASSPAN_FAIL, [] { return GLASSPAN_FAIL; });
}

CORVANE_EXPORT int GLASSPAN_IsSupport(void)
{
    // The flag starts at 0, so before GLASSPAN_Initialize this answers 1; GLASSPAN_SetDdrawMode
    // does not change the answer, while one failed GPU draw turns it to 0 for good.
    return GuardedExport(__func__, 0, [] { return glasspan::IsGpuOff() ? 0 : 1; });
}

CORVANE_EXPORT int GLASSPAN_SetDdrawMode(int32_t force)
{
    return GuardedExport(__func__, GLASSPAN_OK, [force] {
        // Only handles opened afterwards follow this, and open ones keep their displayer; any
        // nonzero force means software and 0 lifts the force, but a GPU switched off by
        // ChooseDisplay or a failed draw stays off.
        glasspan::SetSoftwareForced(force != 0);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWOpenDraw(DrawHandle **out)
{
    return GuardedExport(__func__, GLASSPAN_FAIL, [out] {
        if (!out)
            return GLASSPAN_FAIL;
        // The handle stays owned by the unique_ptr until its displayer exists, so a throwing
        // constructor frees it and leaves *out unwritten.
        auto handle = std::make_unique<DrawHandle>();
        // The mode is read once here, so the handle keeps this displayer type for its whole life.
        if (glasspan::ModeForNewHandle() == GLASSPAN_MODE_GPU)
            handle->displayer = std::make_unique<glasspan::D3DDisplayer>();
        else
            handle->displayer = std::make_unique<glasspan::CDirectDraw>();
        *out = handle.release();
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWCloseDraw(DrawHandle *handle)
{
    // Only a handle with a displayer is deleted; the reference passed in is not touched after the
    // delete, and the displayer's destructor runs on this calling thread.
    return WithDisplayer(__func__, handle, [handle](IDisplayerF &) {
        delete handle;
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetHwnd(DrawHandle *handle, HWND window)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        d.SetHwnd(window);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetHwndEx(DrawHandle *handle, HWND window, const RECT *rect,
                                        int32_t enable)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        d.SetHwndEx(window, rect, enable);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetIndex(DrawHandle *handle, int32_t index)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        d.SetIndex(index);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetDisplayCB(DrawHandle *handle, void *user, DisplayCallBack callback)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        d.SetDisplayCallBack(user, callback);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetDecCB(DrawHandle *handle, void *user, DWDecCallBack callback)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        d.SetDecCallBack(user, callback);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWInitDraw(DrawHandle *handle, int32_t width, int32_t height,
                                       int32_t forceGdi)
{
    // May come again for a new size or after a failed draw; InitDraw reports nothing back, so this
    // answers GLASSPAN_OK whenever the handle has a displayer.
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        d.InitDraw(width, height, forceGdi);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWFreeDraw(DrawHandle *handle)
{
    return WithDisplayer(__func__, handle, [](IDisplayerF &d) {
        d.FreeDraw();
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWAdjustedWnd(DrawHandle *handle)
{
    return WithDisplayer(__func__, handle, [](IDisplayerF &d) {
        d.AdjustedWnd();
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWDrawYUV420(DrawHandle *handle, const unsigned char *y,
                                         int32_t yStride, const unsigned char *u,
                                         const unsigned char *v, int32_t uvStride,
                                         int32_t /*spare*/, uint32_t timeLow, uint32_t timeHigh)
{
    // The spare argument is dropped here, and the displayer's own code goes back to the caller
    // unchanged.
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        const int code = d.Draw(y, yStride, u, v, uvStride, timeLow, timeHigh);
        // This handle and the other open ones keep their GPU displayer after a failure; a software
        // displayer's nonzero code changes nothing library-wide.
        if (code != 0 && d.Mode() == GLASSPAN_MODE_GPU)
            glasspan::SetGpuOff(true); // handles opened from now on draw in software
        return code;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetOSDText(DrawHandle *handle, int32_t line, const char *text,
                                         int32_t x, int32_t y, int32_t fromBottom, COLORREF colour)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        d.SetOSDText(line, text, x, y, fromBottom, colour);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetPlayRect(DrawHandle *handle, const RECT *rect)
{
    // Unlike most setters, the displayer's answer, such as a refusal, is passed through; the
    // interface default answers 0.
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) { return d.SetPlayRect(rect); });
}

CORVANE_EXPORT int GLASSPAN_DWSetZoom(DrawHandle *handle, int32_t x, int32_t y, int32_t factor)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        // A displayer that does not offer zoom ignores the call, yet the export still answers
        // GLASSPAN_OK.
        d.SetZoom(x, y, factor);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetMirrorMode(DrawHandle *handle, int32_t flags)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        d.SetMirrorMode(flags);
        return GLASSPAN_OK;
    });
}

CORVANE_EXPORT int GLASSPAN_SetColorParams(DrawHandle *handle, int32_t brightness, int32_t contrast,
                                           int32_t saturation, int32_t hue, int32_t monochrome)
{
    // The interface default answers GLASSPAN_FAIL for a displayer without colour controls.
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        return d.SetColorParams(brightness, contrast, saturation, hue, monochrome);
    });
}

CORVANE_EXPORT int GLASSPAN_GetColorParams(DrawHandle *handle, int32_t *brightness,
                                           int32_t *contrast, int32_t *saturation, int32_t *hue)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        return d.GetColorParams(brightness, contrast, saturation, hue);
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetMosaics(DrawHandle *handle, RECT rect)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        // The rectangle arrives by value and is passed on as its four edges; displayers without
        // mosaics refuse with GLASSPAN_FAIL.
        return d.SetMosaics(rect.left, rect.top, rect.right, rect.bottom);
    });
}

CORVANE_EXPORT int GLASSPAN_DWSetRClickPt(DrawHandle *handle, int32_t x, int32_t y)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) { return d.SetRClickPt(x, y); });
}

CORVANE_EXPORT int GLASSPAN_DWUpdateMosaics(DrawHandle *handle, int32_t add)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) { return d.UpdateMosaics(add); });
}

CORVANE_EXPORT int GLASSPAN_DWSetOffsetStart(DrawHandle *handle, int32_t start, int32_t x,
                                             int32_t y)
{
    return WithDisplayer(__func__, handle,
                         [=](IDisplayerF &d) { return d.SetOffsetStart(start, x, y); });
}

CORVANE_EXPORT int GLASSPAN_DWSetOffsetEnd(DrawHandle *handle, int32_t x, int32_t y)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) { return d.SetOffsetEnd(x, y); });
}

CORVANE_EXPORT int GLASSPAN_SplitScreen(DrawHandle *handle, int32_t mode)
{
    return WithDisplayer(__func__, handle, [=](IDisplayerF &d) {
        // As with zoom, a mode without split screen ignores the call and still answers
        // GLASSPAN_OK.
        d.SplitScreen(mode);
        return GLASSPAN_OK;
    });
}

} // extern "C"
