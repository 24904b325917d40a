/*
 * Each decoded picture passes through OnPicture, which sets drawing up or frees it, draws the
 * picture and keeps pointers to its planes instead of copying them. CopyPlanesLocked packs those
 * held planes into the Y, U and V vectors only when the picture callback, Redraw, a capture or
 * ReleasePlanes needs them, and then clears the pointers. All of this shares m_planeLock.
 * WritePictureBmp and CaptureJPEG turn the packed copy into BGR rows and then into a file.
 */
#include "VideoDecoder.h"

#include "Draw.h"
#include "OutputApi.h"
#include "common/CommonFunc.h"
#include "platform/trace.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <turbojpeg.h>

int CVDEC::NextTraceNumber()
{
    // The counter is shared by every decoder and is atomic, so decoders made on different threads
    // get distinct numbers, starting at 1.
    static std::atomic<int> count{0};
    return ++count;
}

void CVDEC::SetPictureCallback(DecCallBack callback, void *user)
{
    CAutoLock guard(&m_planeLock);
    m_pfnPicture = callback;
    m_pPictureUser = user;
}

void CVDEC::OnPicture(bool keyFrame, int width, int height, const uint8_t *y, int yStride,
                      const uint8_t *u, const uint8_t *v, int uvStride, uint64_t time)
{
    // A picture with no area is dropped whole: it is not drawn, held or passed to the callback.
    if (width <= 0 || height <= 0)
        return;
    int oldWidth, oldHeight;
    GetPictureSize(&oldWidth, &oldHeight);
    const bool sizeChanged = width != oldWidth || height != oldHeight;
    // A new size frees drawing, which is set up again only at a key frame. After 640x480, for
    // example, a 1280x720 non-key picture is not drawn until the next key frame.
    if (m_bDrawingReady && sizeChanged) {
        if (m_pDraw)
            m_pDraw->FreeDraw();
        m_bDrawingReady = false;
    }
    if (!m_bDrawingReady && keyFrame) {
        if (m_pOwner)
            m_pOwner->PostInitDraw();
        if (m_pDraw)
            m_pDraw->InitDraw(width, height);
        m_bDrawingReady = true;
    }
    const uint32_t timeLow = static_cast<uint32_t>(time);
    const uint32_t timeHigh = static_cast<uint32_t>(time >> 32);
    const bool traced = IsDebugTraceEnabled();
    char step[64];
    if (traced) {
        std::snprintf(step, sizeof(step), "first picture decoded, channel %d (decoder %d)",
                      m_nChannel, m_nTraceNumber);
        TraceStartupStep(step);
    }
    if (m_bDrawingReady && m_pDraw) {
        // A failed draw frees drawing and clears the flag, so the next key frame sets drawing up
        // again.
        if (m_pDraw->DrawYUV420(y, yStride, u, v, uvStride, 0, timeLow, timeHigh) != 0) {
            m_pDraw->FreeDraw();
            m_bDrawingReady = false;
        } else if (traced) {
            std::snprintf(step, sizeof(step), "first picture drawn, channel %d (decoder %d)",
                          m_nChannel, m_nTraceNumber);
            TraceStartupStep(step);
        }
    }

    CAutoLock guard(&m_planeLock);
    // Size and planes change together, so a capture never sees one without
    // the other.
    m_nWidth = width;
    m_nHeight = height;
    // Only pointers are kept here; the decoder keeps the planes valid until ReleasePlanes, and
    // CopyPlanesLocked packs them on demand.
    m_pHeldY = y;
    m_pHeldU = u;
    m_pHeldV = v;
    m_nHeldYStride = yStride;
    m_nHeldUVStride = uvStride;
    // The callback gets the packed copy, so the strides it receives are width and width / 2, not
    // the decoder's own strides.
    if (m_pfnPicture) {
        CopyPlanesLocked();
        m_pfnPicture(m_nChannel, m_y.data(), width, m_u.data(), m_v.data(), width / 2, width,
                     height, timeLow, timeHigh, 0, m_pPictureUser);
    }
}

void CVDEC::CopyPlanesLocked()
{
    if (m_pHeldY == nullptr)
        return;
    const int width = m_nWidth, height = m_nHeight;
    const size_t ySize = static_cast<size_t>(width) * height;
    // For 640x480 this gives 307200 luma bytes and 320 x 240 = 76800 bytes for each chroma plane;
    // for a width of 641, each chroma row holds 320 bytes.
    const size_t cSize = static_cast<size_t>(width / 2) * (height / 2);
    // U and V are always resized together, so checking U also covers V.
    if (m_y.size() != ySize || m_u.size() != cSize) {
        m_y.resize(ySize);
        m_u.resize(cSize);
        m_v.resize(cSize);
    }
    for (int row = 0; row < height; ++row)
        std::memcpy(&m_y[static_cast<size_t>(row) * width],
                    m_pHeldY + static_cast<ptrdiff_t>(row) * m_nHeldYStride, width);
    for (int row = 0; row < height / 2; ++row) {
        std::memcpy(&m_u[static_cast<size_t>(row) * (width / 2)],
                    m_pHeldU + static_cast<ptrdiff_t>(row) * m_nHeldUVStride, width / 2);
        std::memcpy(&m_v[static_cast<size_t>(row) * (width / 2)],
                    m_pHeldV + static_cast<ptrdiff_t>(row) * m_nHeldUVStride, width / 2);
    }
    m_pHeldY = m_pHeldU = m_pHeldV = nullptr;
}

void CVDEC::ReleasePlanes(const uint8_t *y)
{
    CAutoLock guard(&m_planeLock);
    // When called after OnPicture has held the replacing picture, y matches and nothing is copied.
    // Planes of a picture that was not replaced, or any held planes when y is NULL, are copied
    // before the decoder frees them.
    if (m_pHeldY != nullptr && m_pHeldY != y)
        CopyPlanesLocked();
}

void CVDEC::Redraw()
{
    CAutoLock guard(&m_planeLock);
    CopyPlanesLocked();
    // Drawing uses the packed copy, because the decoder's planes may already be released. Without
    // a picture or ready drawing, nothing is drawn.
    if (!m_bDrawingReady || m_y.empty() || m_pDraw == nullptr)
        return;
    m_pDraw->DrawYUV420(m_y.data(), m_nWidth, m_u.data(), m_v.data(), m_nWidth / 2, 1, 0, 0);
}

void CVDEC::GetPictureSize(int *width, int *height)
{
    CAutoLock guard(&m_planeLock);
    *width = m_nWidth;
    *height = m_nHeight;
}

namespace
{

bool ConvertPicture(std::vector<uint8_t> &bgr, const uint8_t *y, int yStride, const uint8_t *u,
                    const uint8_t *v, int uvStride, int width, int height)
{
    // The buffer is first zeroed to width * height * 3 bytes; the result is true only when
    // yv12_to_rgb24 returns 0.
    bgr.assign(static_cast<size_t>(width) * height * 3, 0);
    return Output().yv12_to_rgb24(bgr.data(), width, y, u, v, yStride, uvStride, width, height) ==
           0;
}

void PutLe16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t *p, uint32_t v)
{
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};

} // namespace

bool CVDEC::ConvertToBgr(std::vector<uint8_t> &bgr)
{
    // The caller must hold m_planeLock, as CaptureJPEG does; the copy and the size are read here
    // without locking.
    CopyPlanesLocked();
    if (m_y.empty() || m_u.empty() || m_v.empty())
        return false;
    return ConvertPicture(bgr, m_y.data(), m_nWidth, m_u.data(), m_v.data(), m_nWidth / 2, m_nWidth,
                          m_nHeight);
}

BmpWrite WritePictureBmp(const char *path, const uint8_t *y, int yStride, const uint8_t *u,
                         const uint8_t *v, int uvStride, int width, int height)
{
    std::vector<uint8_t> bgr;
    if (!ConvertPicture(bgr, y, yStride, u, v, uvStride, width, height))
        return BmpWrite::NotConverted;
    std::unique_ptr<FILE, FileCloser> file(path ? fopen(path, "wb") : nullptr);
    if (!file)
        return BmpWrite::NotOpened;
    // Rows are padded to 4 bytes and stored bottom row first.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // Each row is rounded up to a multiple of 4: a width of 3 gives 9 pixel bytes and a stride of
    // 12, with the last 3 bytes left zero.
    const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
    const size_t imageBytes = stride * height;
    // A 14-byte file header is followed by a 40-byte info header holding total size, pixel offset
    // 54, info size 40, width, height, one plane, 24 bits and image size.
    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLe32(header + 2, static_cast<uint32_t>(54 + imageBytes));
    PutLe32(header + 10, 54);
    PutLe32(header + 14, 40);
    PutLe32(header + 18, static_cast<uint32_t>(width));
    PutLe32(header + 22, static_cast<uint32_t>(height));
    PutLe16(header + 26, 1);
    PutLe16(header + 28, 24);
    PutLe32(header + 34, static_cast<uint32_t>(imageBytes));
    std::vector<uint8_t> pixels(imageBytes, 0);
    for (int row = 0; row < height; ++row)
        std::memcpy(&pixels[(height - 1 - row) * stride], &bgr[row * rowBytes], rowBytes);
    const bool whole = fwrite(header, 1, sizeof(header), file.get()) == sizeof(header) &&
                       fwrite(pixels.data(), 1, pixels.size(), file.get()) == pixels.size();
    // The file is released so the deleter does not close it again. A failing fclose counts as
    // NotWritten even when both writes were whole.
    return fclose(file.release()) == 0 && whole ? BmpWrite::Written : BmpWrite::NotWritten;
}

void CVDEC::CaptureBMP(const char *path)
{
    CAutoLock guard(&m_planeLock);
    CopyPlanesLocked();
    if (m_y.empty() || m_u.empty() || m_v.empty()) {
        TraceDebug("CVDEC::CaptureBMP[yuv] no picture yet");
        return;
    }
    // Only a file that cannot be opened is traced; a failed conversion or write passes silently.
    if (WritePictureBmp(path, m_y.data(), m_nWidth, m_u.data(), m_v.data(), m_nWidth / 2, m_nWidth,
                        m_nHeight) == BmpWrite::NotOpened)
        TraceDebug("CVDEC::CaptureBMP open file faild[%s]", path ? path : "");
}

int CVDEC::CaptureJPEG(const char *path)
{
    CAutoLock guard(&m_planeLock);
    std::vector<uint8_t> bgr;
    if (path == nullptr || !ConvertToBgr(bgr))
        return 0;
    tjhandle handle = tjInitCompress();
    if (handle == nullptr)
        return 0;
    unsigned char *jpeg = nullptr;
    unsigned long jpegSize = 0;
    // The rows are packed: the pitch is the real row length.
    const int rc = tjCompress2(handle, bgr.data(), m_nWidth, m_nWidth * 3, m_nHeight, TJPF_BGR,
                               &jpeg, &jpegSize, TJSAMP_420, 75, 0);
    int ok = 0;
    if (rc == 0) {
        std::unique_ptr<FILE, FileCloser> file(fopen(path, "wb"));
        if (file && fwrite(jpeg, 1, jpegSize, file.get()) == jpegSize)
            ok = 1;
    }
    // The JPEG buffer and the handle are freed whether or not the file was written.
    tjFree(jpeg);
    tjDestroy(handle);
    return ok;
}
