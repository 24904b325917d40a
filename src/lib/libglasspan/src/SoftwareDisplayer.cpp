#include "SoftwareDisplayer.h"

#include "SoftwareBlit.h"
#include "core/FrameEffects.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace glasspan
{
namespace
{

// The way of m_writeWay that writes the X image with streaming stores; the
// other one uses ordinary stores.
constexpr int kStreamingStores = 1;

// The flags as this path shows them: no 90 or 270-degree turns, and no
// 180-degree turn where a 90-degree one was asked for.
int ShownFlags(int flags)
{
    if (flags & GLASSPAN_ROTATE_90)
        flags &= ~GLASSPAN_ROTATE_180;
    return flags & ~(GLASSPAN_ROTATE_90 | GLASSPAN_ROTATE_270);
}

// Source pixels a zoom shows of a side of size pixels, as the frame
// effects pick them: the last one is (size - 1) * num / den from the start.
int ZoomedSide(int size, int factor)
{
    const int num = factor > 100 ? 100 : 1;
    return static_cast<int>(int64_t(size - 1) * num / factor) + 1;
}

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
    // Every draw writes the whole picture before it is read, so a buffer of
    // the right size is kept as it is: a channel whose draws fail (no window)
    // comes back here at every key frame.
    const size_t pixels = size_t(width) * size_t(height);
    if (m_frame.size() != pixels)
        m_frame.assign(pixels, 0);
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

void CDirectDraw::SetMirrorMode(int flags)
{
    m_mirrorFlags = flags;
    m_effects.SetMirrorMode(ShownFlags(flags));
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
    const int flags = m_mirrorFlags;
    const bool shown = m_presenter.Begin(window);
    const Placement place = shown ? PlaceLocked(flags) : Placement{};
    // Shown 1:1 with nothing to cut, turn or repack, the picture is made in
    // the X image itself; otherwise in the frame, then scaled into it.
    uint32_t *canvasPixels = place.direct ? m_presenter.pixels() : m_frame.data();
    const int canvasStride = place.direct ? m_presenter.stridePixels() : width;
    uint8_t *bits = reinterpret_cast<uint8_t *>(canvasPixels);
    // The image is written with ordinary or streaming stores, whichever has
    // made the draws cheaper lately.
    const int writeWay = m_writeWay.Pick();
    const bool streaming = writeWay == kStreamingStores;
    const auto writeStart = std::chrono::steady_clock::now();
    {
        // Held from the choice of rows to the call, so that a callback set
        // meanwhile never sees a picture made in part.
        CAutoLock callbackLock(&m_callbackLock);
        bool converted = false;
        if (place.direct && streaming)
            converted = ConvertYv12ToBgrxStreamed(y, yStride, u, v, uvStride, width, height, bits,
                                                  canvasStride * 4, m_scratch.row);
        else if (place.direct)
            converted = ConvertYv12ToBgrx(y, yStride, u, v, uvStride, width, height, bits,
                                          canvasStride * 4);
        else if (shown && !m_displayCallBack)
            // Only the overlay callback sees the rows that do not show.
            converted = ConvertYv12ToBgrxRows(y, yStride, u, v, uvStride, width,
                                              RowsShownLocked(place), bits, canvasStride * 4);
        else
            converted = ConvertYv12ToBgrx(y, yStride, u, v, uvStride, width, height, bits,
                                          canvasStride * 4);
        if (!converted)
            return GLASSPAN_SW_LOCK_FAILED;

        Canvas canvas;
        canvas.bits = bits;
        canvas.width = width;
        canvas.height = height;
        canvas.stride = canvasStride * 4;
        canvas.format = CanvasFormat::Bgrx32;
        DrawOSD(canvas);
        // With nothing to show into (window gone, no display) the overlay still runs.
        GlasspanDrawContext context = {bits, width, height, canvasStride * 4, 4};
        CallDisplayCallBackLocked(context, place.areaWidth, place.areaHeight, flags, timeLow,
                                  timeHigh);
    }
    if (!shown)
        return 0;

    if (!place.direct) {
        uint32_t *pixels = m_presenter.pixels();
        const int stride = m_presenter.stridePixels();
        ClearOutside(pixels, m_presenter.width(), m_presenter.height(), stride, place.dest,
                     streaming);
        ScalePixels(m_frame.data(), width, height, width, place.source, place.mirror, place.flip,
                    pixels, m_presenter.width(), m_presenter.height(), stride, place.dest,
                    m_presenter.packing(), streaming, m_scratch);
    }
    // The put's wait counts too: after streaming stores the server reads
    // the picture from memory rather than from a cache.
    m_presenter.Put();
    m_writeWay.Took(writeWay, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now() - writeStart)
                                  .count());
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

void CDirectDraw::CallDisplayCallBackLocked(GlasspanDrawContext &context, int windowWidth,
                                            int windowHeight, int flags, uint32_t timeLow,
                                            uint32_t timeHigh)
{
    if (!m_displayCallBack)
        return;
    m_displayCallBack(m_index, static_cast<HDC>(&context), context.width, context.height, timeLow,
                      timeHigh, windowWidth, windowHeight, flags, m_displayUser);
}

const std::vector<uint8_t> &CDirectDraw::RowsShownLocked(const Placement &place)
{
    m_rowsShown.assign(size_t(m_height), 0);
    const int rows = place.dest.bottom - place.dest.top;
    const NearestRows nearest(place.source, rows, place.flip);
    for (int row = 0; row < rows; ++row) {
        const int shown = nearest(row);
        if (shown >= 0 && shown < m_height)
            m_rowsShown[size_t(shown)] = 1;
    }
    return m_rowsShown;
}

CDirectDraw::Placement CDirectDraw::PlaceLocked(int flags)
{
    const int width = m_width, height = m_height;
    const int imageWidth = m_presenter.width(), imageHeight = m_presenter.height();
    Placement place;
    // The callback is told the destination's size; what is drawn stays inside the image.
    place.areaWidth = imageWidth;
    place.areaHeight = imageHeight;
    if (m_explicitDestination) {
        place.areaWidth = std::max<int>(0, m_destination.right - m_destination.left - 2);
        place.areaHeight = std::max<int>(0, m_destination.bottom - m_destination.top - 2);
    }
    const int drawnWidth = std::min(imageWidth, place.areaWidth);
    const int drawnHeight = std::min(imageHeight, place.areaHeight);

    const bool turned180 = (flags & GLASSPAN_ROTATE_180) && !(flags & GLASSPAN_ROTATE_90);
    place.mirror = ((flags & GLASSPAN_MIRROR_LEFT_RIGHT) != 0) != turned180;
    const bool flipOnly = (flags & GLASSPAN_FLIP_UP_DOWN) && !(flags & GLASSPAN_MIRROR_LEFT_RIGHT);
    place.flip = flipOnly != turned180;

    place.source = RECT{0, 0, width, height};
    bool playRect = false;
    {
        CAutoLock lock(&m_playRectLock);
        // A rectangle taken for an earlier, larger picture is not used.
        if (m_playRectEnabled && m_playRect.right < width && m_playRect.bottom < height) {
            place.source = m_playRect;
            playRect = true;
        }
    }
    const bool zoomed = ZoomLocked(place.source);
    const bool keepAspect = !playRect && (flags & GLASSPAN_KEEP_ASPECT);
    place.dest = ComputeSoftwareDestination(drawnWidth, drawnHeight, width, height, keepAspect);
    place.direct = !playRect && !zoomed && !place.mirror && !place.flip && imageWidth == width &&
                   imageHeight == height && place.dest.left == 0 && place.dest.top == 0 &&
                   place.dest.right == width && place.dest.bottom == height &&
                   m_presenter.packing().IsBgrx();
    return place;
}

bool CDirectDraw::ZoomLocked(RECT &source)
{
    m_effects.FillFrameJob(m_zoomJob);
    const int factor = m_zoomJob.zoomFactor;
    if (ZoomSpan(factor) >= 1000)
        return false;
    const POINT origin = EffectiveZoomOrigin(m_zoomJob);
    const int width = source.right - source.left, height = source.bottom - source.top;
    const int left = source.left + static_cast<int>(int64_t(width) * origin.x / 1000);
    const int top = source.top + static_cast<int>(int64_t(height) * origin.y / 1000);
    source.left = left;
    source.top = top;
    source.right = std::min<LONG>(source.right, left + ZoomedSide(width, factor));
    source.bottom = std::min<LONG>(source.bottom, top + ZoomedSide(height, factor));
    return true;
}

} // namespace glasspan
