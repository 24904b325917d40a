/*
 * Implements the GPU displayer. Init prepares buffers and GL objects for one picture size.
 * DrawYUV420 runs each frame through the CPU effects into a YV12 surface, uploads it and draws it
 * with the OSD overlay. Free releases everything but keeps the size. All of this runs under
 * m_drawLock, and the EGL context is current only inside CreateDeviceLocked, FreeLocked and
 * DrawYUV420, each of which unbinds it again. m_ready gates drawing: it is set only after a
 * complete device creation and cleared first in FreeLocked. When a draw finds the context lost,
 * the device is rebuilt at the same size.
 */
#include "GlesDisplayer.h"

#include "core/FrameEffects.h"
#include "glasspan_api.h"

#include <algorithm>
#include <cstring>

namespace glasspan
{
namespace
{

constexpr int kSkippedSide = 16; // decoders report 16 before the real size is known
// These multiply OsdFontSize's quotients by 320 and 240. For example, a 640 x 480 picture gives a
// font 40 high and 16 wide.
constexpr int kOsdHeightFactor = 20;
constexpr int kOsdWidthFactor = 8;

// Joins rectangles that overlap until none do, so that no pixel is blended
// twice.
void MergeOverlapping(std::vector<RECT> &parts)
{
    // The scan restarts after every merge, because the grown rectangle may now overlap ones
    // already passed. For example, {0,0,10,10} and {5,5,20,20} become {0,0,20,20}.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; ++i)
            for (size_t j = i + 1; j < parts.size() && !merged; ++j) {
                RECT &a = parts[i];
                const RECT &b = parts[j];
                // The comparisons are strict, so rectangles that only share an edge stay separate.
                if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) {
                    a = RECT{std::min(a.left, b.left), std::min(a.top, b.top),
                             std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
                    parts.erase(parts.begin() + j);
                    merged = true;
                }
            }
    }
}

} // namespace

D3DDisplayer::~D3DDisplayer()
{
    CAutoLock lock(&m_drawLock);
    FreeLocked();
}

void D3DDisplayer::OsdFontSize(int width, int height, int &fontHeight, int &fontWidth)
{
    // This is integer division: a picture under 320 wide gives height 0, and one under 240 high
    // gives width 0.
    fontHeight = (width / 320) * kOsdHeightFactor;
    fontWidth = (height / 240) * kOsdWidthFactor;
}

int D3DDisplayer::Init(HWND window, int width, int height)
{
    CAutoLock lock(&m_drawLock);
    // The window is stored even when the size below turns out to be a no-op, which is how SetHwnd
    // only records it.
    if (window)
        m_window = window;
    if (width <= 0 || height <= 0 || width == kSkippedSide || height == kSkippedSide)
        return 0;
    if (width == m_width && height == m_height)
        return 0;
    // Old objects go before the size check, so an oversized request leaves the displayer not
    // ready.
    FreeLocked();
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return GLASSPAN_GPU_NOT_CREATED;
    return CreateDeviceLocked(width, height);
}

int D3DDisplayer::CreateDeviceLocked(int width, int height)
{
    // The pitch equals the width, matching the surfacePitch that DrawYUV420 sets. Both work
    // buffers share one size.
    const int pitch = width;
    const size_t workBytes = FrameWorkBufferBytes(width, height, pitch);
    m_work1.assign(workBytes, 0);
    m_work2.assign(workBytes, 0);
    m_surface.assign(FrameSurfaceBytes(height, pitch), 0);

    // The buffers are sized first, and FreeLocked frees them again when EGL setup fails.
    if (!m_egl.Create(m_window.load())) {
        FreeLocked();
        return GLASSPAN_GPU_NOT_CREATED;
    }
    bool lost = false;
    // The renderer's GL objects can only be made with the context current, so Bind comes first.
    if (!m_egl.Bind(&lost) || !m_renderer.Create(width, height)) {
        m_egl.Unbind();
        FreeLocked();
        return GLASSPAN_GPU_NOT_CREATED;
    }
    m_egl.Unbind();
    // Kept only now: a failed attempt must not make the same size a no-op.
    m_width = width;
    m_height = height;
    m_ready = 1;
    return 0;
}

int D3DDisplayer::Free()
{
    CAutoLock lock(&m_drawLock);
    // FreeLocked zeroes the size, so it is saved and put back. m_ready stays 0, so draws answer
    // not-ready until a device is made again.
    const int width = m_width, height = m_height;
    FreeLocked();
    // The size stays as the last one prepared.
    m_width = width;
    m_height = height;
    return 0;
}

void D3DDisplayer::FreeLocked()
{
    m_ready = 0;
    // GL deletions need the context current, so Release runs only when Bind succeeds.
    if (m_egl.IsCreated() && m_egl.Bind(nullptr)) {
        m_renderer.Release();
        m_egl.Unbind();
    } else {
        m_renderer.Forget(); // the context goes, and its objects with it
    }
    m_egl.Destroy();
    m_font.reset();
    // Clearing the flag lets the next device build a font sized for its own picture.
    m_fontTried = false;
    m_overlay.clear();
    // After this reset, any snapshot version other than 0 redraws the text into the new buffer.
    m_overlayVersion = 0;
    m_overlayParts.clear();
    m_work1.clear();
    // shrink_to_fit gives the memory back rather than only emptying the vectors.
    m_work1.shrink_to_fit();
    m_work2.clear();
    m_work2.shrink_to_fit();
    m_surface.clear();
    m_surface.shrink_to_fit();
    m_width = m_height = 0;
}

bool D3DDisplayer::RenderOverlayLocked()
{
    // The font is tried once per device. A failed creation is not retried until FreeLocked clears
    // m_fontTried.
    if (!m_font && !m_fontTried) {
        m_fontTried = true;
        int fontHeight = 0, fontWidth = 0;
        OsdFontSize(m_width, m_height, fontHeight, fontWidth);
        m_font = OsdFont::Create(kOsdFace, fontHeight, fontWidth);
        // A new font invalidates the overlay drawn earlier.
        m_overlayVersion = 0;
    }
    if (!m_font) {
        m_overlayParts.clear();
        return false;
    }
    uint64_t version = 0;
    const OsdSnapshot lines = m_osd.Snapshot(&version);
    // Unchanged text keeps the earlier overlay and parts, and false tells the caller there is
    // nothing to upload.
    if (version == m_overlayVersion)
        return false;
    m_overlayVersion = version;
    // The overlay covers the whole picture at 4 bytes a pixel and is zeroed on each redraw. For
    // example, 704 x 576 gives 1,622,016 bytes.
    m_overlay.assign(size_t(m_width) * m_height * 4, 0);
    Canvas canvas;
    canvas.bits = m_overlay.data();
    canvas.width = m_width;
    canvas.height = m_height;
    canvas.stride = m_width * 4;
    canvas.format = CanvasFormat::Rgba32;
    m_overlayParts.clear();
    for (const OSDLine &line : lines) {
        if (line.text.empty())
            continue;
        // fromBottom 1 measures y up from the bottom of the picture. For example, y 30 on a
        // 576-high picture draws at row 546.
        const int top = line.fromBottom == 1 ? m_height - line.y : line.y;
        const RECT covered = m_font->Draw(canvas, line.x, top, line.text, line.colour);
        // Empty boxes are dropped, so only real text areas are blended.
        if (covered.right > covered.left && covered.bottom > covered.top)
            m_overlayParts.push_back(covered);
    }
    MergeOverlapping(m_overlayParts);
    return true;
}

int D3DDisplayer::DrawYUV420(const uint8_t *y, int yStride, const uint8_t *u, int uStride,
                             const uint8_t *v, int vStride)
{
    CAutoLock lock(&m_drawLock);
    if (!m_ready)
        return GLASSPAN_GPU_NOT_READY;

    // lost tells a lost context, which gets rebuilt, from other bind failures, which just fail
    // this draw.
    bool lost = false;
    if (!m_egl.Bind(&lost)) {
        if (!lost)
            return GLASSPAN_GPU_DRAW_FAILED;
        // A lost context is made again for the same window and size.
        const int width = m_width, height = m_height;
        FreeLocked();
        const int code = CreateDeviceLocked(width, height);
        if (code != 0)
            return code;
        // CreateDeviceLocked leaves the new context unbound, so it is bound again here.
        if (!m_egl.Bind(nullptr))
            return GLASSPAN_GPU_DRAW_FAILED;
    }
    // This unbinds on every return path below, so the context is never left current on this
    // thread.
    struct Unbinder {
        EglWindowContext &egl;
        ~Unbinder() { egl.Unbind(); }
    } unbinder{m_egl};

    int clientWidth = 0, clientHeight = 0;
    if (!m_egl.WindowSize(clientWidth, clientHeight))
        return GLASSPAN_GPU_DRAW_FAILED; // the window went away

    // The effects settings are copied into the reused job first, then the per-frame fields are set
    // over them.
    m_effects.FillFrameJob(m_job);
    m_job.window = m_egl.window();
    m_job.clientWidth = clientWidth;
    m_job.clientHeight = clientHeight;
    m_job.width = m_width;
    m_job.height = m_height;
    m_job.workBuffer1 = m_work1.data();
    m_job.workBuffer2 = m_work2.data();
    m_job.workBufferBytes = m_work1.size();
    m_job.srcY = y;
    m_job.srcYStride = yStride;
    m_job.srcU = u;
    m_job.srcUStride = uStride;
    m_job.srcV = v;
    m_job.srcVStride = vStride;
    m_job.surfacePitch = m_width;
    m_job.surface = m_surface.data();
    m_job.surfaceBytes = m_surface.size();
    if (!ProcessFrameJob(m_job))
        return GLASSPAN_GPU_DRAW_FAILED;
    RECT source = {0, 0, 0, 0}, dest = {0, 0, 0, 0};
    // dest places the picture within the window for the renderer.
    ComputePresentRects(m_job, &source, &dest);

    if (!m_renderer.UploadPicture(m_surface.data()))
        return GLASSPAN_GPU_DRAW_FAILED;
    // The overlay is uploaded only when the text changed and something was drawn. Otherwise the
    // texture keeps its last contents, which m_overlayParts still describes.
    if (RenderOverlayLocked() && !m_overlayParts.empty() &&
        !m_renderer.UploadOverlay(m_overlay.data()))
        return GLASSPAN_GPU_DRAW_FAILED;
    // The text is blended only where it is, not over the whole picture.
    if (!m_renderer.Draw(clientWidth, clientHeight, dest, m_overlayParts))
        return GLASSPAN_GPU_DRAW_FAILED;
    // As with a present, the outcome of the swap is not looked at.
    m_egl.SwapBuffers();
    return 0;
}

} // namespace glasspan
