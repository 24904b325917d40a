// The software displayer's present step without X: where the picture lands
// in the window and the nearest-pixel stretch with flips.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

namespace glasspan
{

// Destination of the picture inside a drawn area of areaWidth x areaHeight:
// the whole area, or with keepAspect the centred part of the picture's shape
// (integer arithmetic, the offsets rounded down).
RECT ComputeSoftwareDestination(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight,
                                bool keepAspect);

// Pixel layout of the target image.
struct PixelPacking {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
};

// Stretches the source rectangle of a BGR24 picture onto dest of a 32-bit
// target (stride in pixels) by nearest pixel, mirrored left-right and/or
// flipped up-down. Parts of dest outside the target are cut.
void StretchBgr24ToPixels(const uint8_t *source, int sourceStride, const RECT &sourceRect,
                          bool mirrorLeftRight, bool flipUpDown, uint32_t *target, int targetWidth,
                          int targetHeight, int targetStride, const RECT &dest,
                          const PixelPacking &packing);

} // namespace glasspan
