#include "SoftwareDisplayer.h"

#include "SoftwareBlit.h"
#include "core/Yv12ToRgb24.h"

#include <algorithm>
#include <cstring>

namespace glasspan
{
namespace
{

constexpr const char *kOsdFace = "Tahoma";
// Largest picture accepted: keeps width * height * 3 far from overflow.
constexpr int kMaxPictureSide = 16384;

} // namespace

CDirectDraw::~CDirectDraw()
{
    CAutoLock lock(&m_drawLock);
    m_presenter.Release();
}

void CDirectDraw::SetHwnd(HWND window)
{
    CAutoLock lock(&m_drawLock);
    if (m_window.load() != window)
        m_presenter.Release();
    m_window = window;
}

void CDirectDraw::SetHwndEx(HWND window, const RECT *rect, int enable)
{
    SetHwnd(window);
    CAutoLock lock(&m_drawLock);
    m_explicitDestination = rect != nullptr;
    if (rect)
        m_destination = *rect;
    m_enabled = enable;
}

void CDirectDraw::InitDraw(int width, int height, int /*forceGdi*/)
{
    CAutoLock lock(&m_drawLock);
    m_explicitDestination = false;
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        m_ready = 0;
        m_width = m_height = 0;
        m_frame.clear();
        return;
    }
    m_width = width;
    m_height = height;
    m_frame.assign(size_t(width) * size_t(height) * 3, 0);
    m_ready = 1;
}

void CDirectDraw::FreeDraw()
{
    // The picture buffer stays: drawing on this path needs no surfaces.
    CAutoLock lock(&m_drawLock);
    m_presenter.Release();
}

void CDirectDraw::AdjustedWnd()
{
    CAutoLock lock(&m_drawLock);
    m_explicitDestination = false;
}

int CDirectDraw::SetPlayRect(const RECT *rect)
{
    CAutoLock lock(&m_playRectLock);
    m_playRectEnabled = false;
    if (!rect)
        return 0;
    if (rect->left > rect->right || rect->top > rect->bottom)
        return 1;
    const int width = m_width, height = m_height;
    const bool inside = rect->left >= 0 && rect->left < width && rect->right >= 0 &&
                        rect->right < width && rect->top >= 0 && rect->top < height &&
                        rect->bottom >= 0 && rect->bottom < height;
    if (inside) {
        m_playRect = *rect;
        m_playRectEnabled = true;
    }
    return 0;
}

void CDirectDraw::SetDisplayCallBack(void *user, DisplayCallBack callback)
{
    CAutoLock lock(&m_callbackLock);
    m_displayUser = user;
    m_displayCallBack = callback;
}

void CDirectDraw::SetDecCallBack(void *user, DWDecCallBack callback)
{
    CAutoLock lock(&m_callbackLock);
    m_decUser = user;
    m_decCallBack = callback;
}

int CDirectDraw::Draw(const uint8_t *y, int yStride, const uint8_t *u, const uint8_t *v,
                      int uvStride, uint32_t timeLow, uint32_t timeHigh)
{
    CAutoLock lock(&m_drawLock);
    const HWND window = m_window;
    if (!window || !m_ready || !m_enabled)
        return GLASSPAN_SW_NOT_READY;
    if (m_frame.empty())
        return GLASSPAN_SW_NO_SURFACES;
    if (!y || !u || !v)
        return GLASSPAN_SW_NOT_READY;

    const int width = m_width, height = m_height;
    Yv12ToRgb24(m_frame.data(), width, y, u, v, yStride, uvStride, width, height);

    Canvas canvas;
    canvas.bits = m_frame.data();
    canvas.width = width;
    canvas.height = height;
    canvas.stride = width * 3;
    canvas.format = CanvasFormat::Bgr24;
    DrawOSD(canvas);

    if (!m_presenter.Begin(window)) {
        // Nothing to show into (window gone, no display): the overlay still runs.
        GlasspanDrawContext context = {m_frame.data(), width, height, width * 3, 3};
        CallDisplayCallBack(context, 0, 0, timeLow, timeHigh);
        return 0;
    }
    int areaWidth = m_presenter.width(), areaHeight = m_presenter.height();
    if (m_explicitDestination) {
        areaWidth = std::max<int>(0, m_destination.right - m_destination.left - 2);
        areaHeight = std::max<int>(0, m_destination.bottom - m_destination.top - 2);
    }
    GlasspanDrawContext context = {m_frame.data(), width, height, width * 3, 3};
    CallDisplayCallBack(context, areaWidth, areaHeight, timeLow, timeHigh);
    Present(window);
    return 0;
}

void CDirectDraw::DrawOSD(const Canvas &canvas)
{
    if (!m_osd.AnyText())
        return;
    if (!m_font && !m_fontTried) {
        m_fontTried = true;
        m_font = OsdFont::Create(kOsdFace, 0, 0);
    }
    if (!m_font)
        return;
    const OsdSnapshot lines = m_osd.Snapshot();
    for (const OSDLine &line : lines) {
        if (line.text.empty())
            continue;
        const int top = line.fromBottom == 1 ? canvas.height - line.y : line.y;
        m_font->Draw(canvas, line.x, top, line.text, line.colour);
    }
}

void CDirectDraw::CallDisplayCallBack(GlasspanDrawContext &context, int windowWidth,
                                      int windowHeight, uint32_t timeLow, uint32_t timeHigh)
{
    CAutoLock lock(&m_callbackLock);
    if (!m_displayCallBack)
        return;
    m_displayCallBack(m_index, static_cast<HDC>(&context), context.width, context.height, timeLow,
                      timeHigh, windowWidth, windowHeight, m_mirrorFlags, m_displayUser);
}

void CDirectDraw::Present(HWND window)
{
    const int width = m_width, height = m_height;
    int areaWidth = m_presenter.width(), areaHeight = m_presenter.height();
    if (m_explicitDestination) {
        areaWidth =
            std::min(areaWidth, std::max<int>(0, m_destination.right - m_destination.left - 2));
        areaHeight =
            std::min(areaHeight, std::max<int>(0, m_destination.bottom - m_destination.top - 2));
    }
    const int flags = m_mirrorFlags;
    const bool turned180 = (flags & GLASSPAN_ROTATE_180) && !(flags & GLASSPAN_ROTATE_90);
    const bool mirror = ((flags & GLASSPAN_MIRROR_LEFT_RIGHT) != 0) != turned180;
    const bool flipOnly = (flags & GLASSPAN_FLIP_UP_DOWN) && !(flags & GLASSPAN_MIRROR_LEFT_RIGHT);
    const bool flip = flipOnly != turned180;

    RECT source = {0, 0, width, height};
    bool playRect = false;
    {
        CAutoLock lock(&m_playRectLock);
        // A rectangle taken for an earlier, larger picture is not used.
        if (m_playRectEnabled && m_playRect.right < width && m_playRect.bottom < height) {
            source = m_playRect;
            playRect = true;
        }
        const bool keepAspect = !playRect && (flags & GLASSPAN_KEEP_ASPECT);
        const RECT dest =
            ComputeSoftwareDestination(areaWidth, areaHeight, width, height, keepAspect);

        // Whatever the picture does not cover is black.
        uint32_t *pixels = m_presenter.pixels();
        const int stride = m_presenter.stridePixels();
        for (int row = 0; row < m_presenter.height(); ++row) {
            uint32_t *line = pixels + int64_t(row) * stride;
            if (row < dest.top || row >= dest.bottom) {
                std::fill(line, line + m_presenter.width(), 0u);
                continue;
            }
            std::fill(line, line + std::min<int>(dest.left, m_presenter.width()), 0u);
            if (dest.right < m_presenter.width())
                std::fill(line + std::max<int>(0, dest.right), line + m_presenter.width(), 0u);
        }
        StretchBgr24ToPixels(m_frame.data(), width * 3, source, mirror, flip, pixels,
                             m_presenter.width(), m_presenter.height(), stride, dest,
                             m_presenter.packing());
    }
    m_presenter.Put(window);
}

} // namespace glasspan
