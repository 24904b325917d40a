// Picture handling shared by every video decoder: drawing through the
// channel's draw wrapper, a packed copy of the last picture for redraws,
// captures and the picture callback. The copy is made only when one of them
// needs it: until then the planes stay where the decoder left them.
#pragma once

#include "common/MutexLock.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CDraw;

#include "EngineCallbacks.h"

enum class BmpWrite { Written, NotConverted, NotOpened, NotWritten };
// Writes a 4:2:0 picture as a 24-bit BMP file (what the captures write).
BmpWrite WritePictureBmp(const char *path, const uint8_t *y, int yStride, const uint8_t *u,
                         const uint8_t *v, int uvStride, int width, int height);

// Asked to post the init-draw message when drawing is (re)initialised.
class IVideoOwner
{
public:
    virtual ~IVideoOwner() = default;
    virtual void PostInitDraw() = 0;
};

class CVDEC
{
public:
    CVDEC() = default;
    virtual ~CVDEC() = default;
    CVDEC(const CVDEC &) = delete;
    CVDEC &operator=(const CVDEC &) = delete;

    virtual int Init() = 0;
    // 1 when a picture came out and was handled.
    virtual int Decode(int type, const uint8_t *data, int length, uint32_t timeLow,
                       uint32_t timeHigh, int draw) = 0;
    virtual int Close() { return 1; }

    void SetDraw(CDraw *draw) { m_pDraw = draw; }
    // The owning channel and its index (handed to the picture callback).
    void SetOwner(IVideoOwner *owner, int channel)
    {
        m_pOwner = owner;
        m_nChannel = channel;
    }
    // Callback and user value change together.
    void SetPictureCallback(DecCallBack callback, void *user);

    void OnPicture(bool keyFrame, int width, int height, const uint8_t *y, int yStride,
                   const uint8_t *u, const uint8_t *v, int uvStride, uint64_t time);
    void Redraw();
    bool IsDrawingReady() const { return m_bDrawingReady.load(); }
    void GetPictureSize(int *width, int *height);
    void CaptureBMP(const char *path);
    int CaptureJPEG(const char *path);

protected:
    // The planes of the last picture handed to OnPicture belong to the
    // decoder, which keeps them valid until it calls this: before it frees
    // or reuses them, with the planes of the picture that replaces them
    // (y), or NULL when none does. Planes not replaced are copied first.
    void ReleasePlanes(const uint8_t *y);

    std::atomic<bool> m_bWaitingForKey{true};

private:
    // Brings the packed copy up to the last picture (m_planeLock held).
    void CopyPlanesLocked();
    // Packed BGR rows of the last picture, top row first; false without one.
    bool ConvertToBgr(std::vector<uint8_t> &bgr);

    CDraw *m_pDraw = nullptr;
    std::atomic<bool> m_bDrawingReady{false};
    IVideoOwner *m_pOwner = nullptr;
    int m_nChannel = 0;
    // Names this decoder's steps in the start-up traces.
    const int m_nTraceNumber = NextTraceNumber();
    static int NextTraceNumber();

    CMutexLock m_planeLock;
    int m_nWidth = 0;                   // m_planeLock
    int m_nHeight = 0;                  // m_planeLock
    DecCallBack m_pfnPicture = nullptr; // m_planeLock
    void *m_pPictureUser = nullptr;     // m_planeLock
    std::vector<uint8_t> m_y, m_u, m_v; // m_planeLock
    // The decoder's planes of the last picture while the copy lags behind.
    const uint8_t *m_pHeldY = nullptr; // m_planeLock
    const uint8_t *m_pHeldU = nullptr; // m_planeLock
    const uint8_t *m_pHeldV = nullptr; // m_planeLock
    int m_nHeldYStride = 0;            // m_planeLock
    int m_nHeldUVStride = 0;           // m_planeLock
};
