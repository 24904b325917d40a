// The record of one picture going through the software frame effects
// (mosaics, digital zoom with pan, rotation, mirror) and the constants the
// effects share. Coordinates are per mille (0..1000) of the picture, x to the
// right and y downwards, unless a field says pixels.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Mirror flags (GLASSPAN_DWSetMirrorMode). Only one rotation applies
// (0x04 before 0x02 before 0x08) and only one mirror (0x01 before 0x10).
enum MirrorFlag : int {
    kMirrorLeftRight = 0x01,
    kRotate180 = 0x02,
    kRotate90 = 0x04,
    kRotate270 = 0x08,
    kMirrorUpDown = 0x10,
    kKeepAspect = 0x20,
};

// Zoom factors: 1 off, 2..8 integer zoom (1000 / f per mille visible across
// each axis), 101..799 percentage zoom (100000 / p per mille visible).
constexpr int kZoomOff = 1;
constexpr int kZoomIntegerMax = 8;
constexpr int kZoomPercentMin = 101;
constexpr int kZoomPercentMax = 799;

// Per mille of the picture visible across an axis at a zoom factor (1000 when off).
int ZoomSpan(int factor);

constexpr int kMosaicCell = 16;

// One draw. The displayer fills it (FrameEffectsState::FillFrameJob copies the
// user's settings, the displayer adds the picture, buffers and surface) and
// hands it to ProcessFrameJob on its drawing thread. The job owns nothing but
// the mosaic copy; keep one job per displayer so that copy reuses its storage.
struct FrameJob {
    // Window and its client size in pixels, for ComputePresentRects.
    HWND window = 0;
    int clientWidth = 0;
    int clientHeight = 0;

    // Picture size in pixels.
    int width = 0;
    int height = 0;

    // Two work buffers of workBufferBytes each: FrameWorkBufferBytes(width,
    // height, surfacePitch) when allocated; ProcessFrameJob needs at least
    // FrameSurfaceBytes(height, surfacePitch).
    uint8_t *workBuffer1 = nullptr;
    uint8_t *workBuffer2 = nullptr;
    size_t workBufferBytes = 0;

    int mirrorFlags = 0;

    // Pan while zoomed: the visible origin is shifted by (start - current).
    int panActive = 0;
    int panStartX = 0;
    int panStartY = 0;
    int panCurrentX = 0;
    int panCurrentY = 0;

    int zoomFactor = kZoomOff;
    int originX = 0;
    int originY = 0;

    // The mosaic being drawn by the user (used when valid), then the stored ones.
    RECT currentMosaic = {0, 0, 0, 0};
    int currentMosaicValid = 0;
    std::vector<RECT> mosaics;
    int mosaicCellWidth = kMosaicCell;
    int mosaicCellHeight = kMosaicCell;

    // Carried along for the displayer; the effects do not read them.
    POINT rightClickPoint = {0, 0};
    int selectedMosaic = -1;
    int splitMode = 0;

    // Source planes with their strides (U and V at half size both ways).
    const uint8_t *srcY = nullptr;
    int srcYStride = 0;
    const uint8_t *srcU = nullptr;
    int srcUStride = 0;
    const uint8_t *srcV = nullptr;
    int srcVStride = 0;

    // Destination: a YV12 picture at pitch P: height rows of Y (P bytes), then
    // height / 2 rows of V and height / 2 rows of U (P / 2 bytes each);
    // surfaceBytes at least FrameSurfaceBytes(height, surfacePitch).
    int surfacePitch = 0;
    uint8_t *surface = nullptr;
    size_t surfaceBytes = 0;
};

// Bytes of the YV12 picture at pitch P that ProcessFrameJob writes: P * h * 3 / 2.
size_t FrameSurfaceBytes(int height, int pitch);
// Bytes each work buffer needs: max(3 * w * h, P * h * 3 / 2).
size_t FrameWorkBufferBytes(int width, int height, int pitch);
