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
    // Bytes blue, green, red, unused: the layout of the picture canvas.
    bool IsBgrx() const { return redShift == 16 && greenShift == 8 && blueShift == 0; }
};

// Stretches the source rectangle of a 32-bit blue-green-red-unused picture
// (stride in pixels) onto dest of a 32-bit target (stride in pixels) by
// nearest pixel, mirrored left-right and/or flipped up-down. Target rows that
// repeat a source row are copied from the row above; parts of dest outside
// the target are cut.
void StretchPixels(const uint32_t *source, int sourceStride, const RECT &sourceRect,
                   bool mirrorLeftRight, bool flipUpDown, uint32_t *target, int targetWidth,
                   int targetHeight, int targetStride, const RECT &dest,
                   const PixelPacking &packing);

// Sets every pixel of a width x height target outside keep to black.
void ClearOutside(uint32_t *target, int width, int height, int stride, const RECT &keep);

} // namespace glasspan
